#pragma once
// A ribbon file picker: the file name in a text field beside a "..." button
// that opens the file chooser. The picker "closes" (chosen) when the chooser
// returns, when Enter is pressed in the field, and when the field loses focus
// with a name other than the one last handed on, so a typed name is read as
// well as a chosen one.

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace ribbon {

class FilePicker : public QWidget {
    Q_OBJECT
public:
    explicit FilePicker(QWidget* parent = nullptr);

    QString fileName() const;
    // Sets the name without closing the picker.
    void setFileName(const QString& name);

    // The chooser the "..." button opens: answers a file name, empty when
    // cancelled. Without one, QFileDialog is used.
    using Chooser = std::function<QString(const QString& current)>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    QLineEdit* field() const { return field_; }
    QToolButton* browseButton() const { return browse_; }

    // Opens the chooser; a chosen name replaces the field's. The picker closes either way.
    void browse();

signals:
    void textChanged(const QString& text);
    // The picker closed: the name in the field is the one to use (possibly empty).
    void chosen();

private:
    void close();

    QLineEdit* field_ = nullptr;
    QToolButton* browse_ = nullptr;
    Chooser chooser_;
    QString lastClosed_;
};

}  // namespace ribbon
