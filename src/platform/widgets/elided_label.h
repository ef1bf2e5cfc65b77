#pragma once
// A one-line label that never asks for more width than it is given: it shows
// what fits, ending in "…", and the whole text as its tooltip while cut. For
// status texts whose length the window does not control (messages, names).

#include <QLabel>
#include <QString>

namespace platform {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text; what shows is cut to the label's width.
    void setWholeText(const QString& text);
    const QString& wholeText() const { return whole_; }
    // The width asked for when the text is shorter (a panel's usual width).
    void setPreferredWidth(int width);
    // The width it keeps while others give way (nothing by default).
    void setLeastWidth(int width);
    // The whole text's width (or the preferred width): a layout gives it this
    // much when it can and less, down to nothing, when it cannot.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    int textWidth() const;
    QString whole_;
    int preferredWidth_ = 0;
    int leastWidth_ = 0;
};

} // namespace platform
