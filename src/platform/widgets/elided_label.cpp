#include "platform/widgets/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace platform {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    // Shrinks below its text: a long text is cut here, never clipped by the
    // window's edge or given room taken from the docks.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

void ElidedLabel::setWholeText(const QString& text)
{
    m_whole = text;
    updateGeometry();
    fit();
}

void ElidedLabel::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

void ElidedLabel::setLeastWidth(int width)
{
    m_leastWidth = width;
    updateGeometry();
}

int ElidedLabel::textWidth() const
{
    const QMargins m = contentsMargins();
    return fontMetrics().horizontalAdvance(m_whole) + m.left() + m.right() + 2 * margin() + 2;
}

QSize ElidedLabel::sizeHint() const
{
    return {std::max(textWidth(), m_preferredWidth), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The same whatever the text: a text that comes and goes (the mouse
    // position) never changes what the window asks of its docks.
    return {m_leastWidth, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::fit()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_whole, Qt::ElideRight, room);
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_whole ? QString() : m_whole);
}

} // namespace platform
