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
    whole_ = text;
    updateGeometry();
    fit();
}

void ElidedLabel::setPreferredWidth(int width)
{
    preferredWidth_ = width;
    updateGeometry();
}

void ElidedLabel::setLeastWidth(int width)
{
    leastWidth_ = width;
    updateGeometry();
}

int ElidedLabel::textWidth() const
{
    const QMargins m = contentsMargins();
    return fontMetrics().horizontalAdvance(whole_) + m.left() + m.right() + 2 * margin() + 2;
}

QSize ElidedLabel::sizeHint() const
{
    return {std::max(textWidth(), preferredWidth_), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The same whatever the text: a text that comes and goes (the mouse
    // position) never changes what the window asks of its docks.
    return {leastWidth_, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::fit()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(whole_, Qt::ElideRight, room);
    if (shown != text())
        setText(shown);
    setToolTip(shown == whole_ ? QString() : whole_);
}

} // namespace platform
