#pragma once
// A colour picker list: the sixteen basic colours by name, any other colour
// added as its own entry when set, and "Custom..." to choose one.

#include <QColor>
#include <QComboBox>

namespace ribbon {

class ColourCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ColourCombo(QWidget* parent = nullptr);
    QColor colour() const;
    void setColour(const QColor& colour);

signals:
    void colourChanged(const QColor& colour);

private:
    int indexOf(const QColor& colour) const;
    int addColour(const QString& name, const QColor& colour);
    int m_custom = -1;
    int m_last = 0;
};

} // namespace ribbon
