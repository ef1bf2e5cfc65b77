/*
 * A combo box whose entries carry a QColor under kColourRole: the basic colours first, then a
 * "Custom..." entry whose index m_custom tracks as colours are inserted before it. m_last holds
 * the index of the colour chosen last, which colour() reads, so a cancelled custom dialog returns
 * the selection to it. setColour reuses an entry with the same RGB or adds one named by the
 * colour's hex name.
 */
#include "platform/ribbon/colour_combo.h"

#include <QColorDialog>
#include <QPixmap>

namespace ribbon {

namespace {
struct NamedColour {
    const char* name;
    QRgb rgb;
};
constexpr NamedColour kBasic[] = {
    {"Black", qRgb(0, 0, 0)},       {"Maroon", qRgb(128, 0, 0)},    {"Green", qRgb(0, 128, 0)},
    {"Olive", qRgb(128, 128, 0)},   {"Navy", qRgb(0, 0, 128)},      {"Purple", qRgb(128, 0, 128)},
    {"Teal", qRgb(0, 128, 128)},    {"Gray", qRgb(128, 128, 128)},  {"Silver", qRgb(192, 192, 192)},
    {"Red", qRgb(255, 0, 0)},       {"Lime", qRgb(0, 255, 0)},      {"Yellow", qRgb(255, 255, 0)},
    {"Blue", qRgb(0, 0, 255)},      {"Fuchsia", qRgb(255, 0, 255)}, {"Aqua", qRgb(0, 255, 255)},
    {"White", qRgb(255, 255, 255)},
};
// The "Custom..." entry has no data under this role, so indexOf never matches it.
constexpr int kColourRole = Qt::UserRole + 1;
} // namespace

ColourCombo::ColourCombo(QWidget* parent) : QComboBox(parent)
{
    for (const auto& c : kBasic)
        addColour(QString::fromLatin1(c.name), QColor(c.rgb));
    // m_custom is still -1 while the basic colours are added, so they append in order; this puts
    // "Custom..." at index 16.
    addItem(tr("Custom..."));
    m_custom = count() - 1;
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == m_custom) {
            // The dialog opens on the colour chosen last.
            const QColor chosen = QColorDialog::getColor(itemData(m_last, kColourRole).value<QColor>(), this);
            if (chosen.isValid())
                setColour(chosen);
            else
                setCurrentIndex(m_last);
            return;
        }
        m_last = index;
        emit colourChanged(colour());
    });
}

int ColourCombo::addColour(const QString& name, const QColor& colour)
{
    QPixmap swatch(12, 12);
    swatch.fill(colour);
    // New colours go just before "Custom...", which moves down one: with m_custom at 16 the colour
    // lands at 16 and "Custom..." becomes 17.
    const int at = m_custom < 0 ? count() : m_custom;
    insertItem(at, QIcon(swatch), name, QVariant());
    setItemData(at, colour, kColourRole);
    if (m_custom >= 0)
        ++m_custom;
    return at;
}

int ColourCombo::indexOf(const QColor& colour) const
{
    for (int i = 0; i < count(); ++i) {
        const QVariant v = itemData(i, kColourRole);
        // Matches by rgb(), so alpha is not compared.
        if (v.isValid() && v.value<QColor>().rgb() == colour.rgb())
            return i;
    }
    return -1;
}

QColor ColourCombo::colour() const { return itemData(m_last, kColourRole).value<QColor>(); }

void ColourCombo::setColour(const QColor& colour)
{
    int index = indexOf(colour);
    if (index < 0)
        index = addColour(colour.name(), colour);
    // Also true when the list still shows "Custom..." after the dialog, so choosing there the
    // colour already held still emits colourChanged.
    const bool changed = index != m_last || currentIndex() != index;
    m_last = index;
    setCurrentIndex(index);
    if (changed)
        emit colourChanged(this->colour());
}

} // namespace ribbon
