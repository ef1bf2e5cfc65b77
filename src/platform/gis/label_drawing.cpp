#include "platform/gis/label_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <QTransform>

#include <cmath>

namespace gis {

void DrawLabelText(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look)
{
    painter.setFont(look.font);
    // Laid out once for the letters and every point of the halo's rings; its
    // corner puts the line in the middle of the box.
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(painter.transform(), look.font);
    const QPointF corner(box.left(), box.top() + (box.height() - QFontMetricsF(look.font).height()) / 2);
    if (look.halo.isValid() && look.haloWidth > 0) {
        // The text in the halo colour at points around a circle of the halo's
        // width, then the letters over it: rings a pixel and a half apart,
        // each with points at most a pixel apart, leave no gap the letters'
        // strokes would show through.
        painter.save();
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(look.halo);
        for (double radius = look.haloWidth; radius > 0; radius -= 1.5) {
            const int steps = std::max(8, static_cast<int>(std::ceil(2 * M_PI * radius)));
            for (int k = 0; k < steps; ++k) {
                const double angle = 2 * M_PI * k / steps;
                painter.drawStaticText(corner + QPointF(radius * std::cos(angle), radius * std::sin(angle)), laid);
            }
        }
        painter.restore();
    }
    painter.setPen(look.color);
    painter.drawStaticText(corner, laid);
}

QSizeF LabelTextCache::measure(const QFont& font, const QString& text)
{
    // Callers keep one font object for a run of labels: comparing it with the
    // last one costs little, building its key does not.
    if (!lastFont_ || !(font == lastFontObject_)) {
        lastFontObject_ = font;
        lastFont_ = &measures_[font.key()];
    }
    auto it = lastFont_->constFind(text);
    if (it != lastFont_->constEnd())
        return *it;
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    lastFont_->insert(text, size);
    return size;
}

const LabelTextCache::Picture& LabelTextCache::picture(const QString& text, const QSizeF& size, const LabelLook& look)
{
    const bool halo = look.halo.isValid() && look.haloWidth > 0;
    const PictureKey key{text, look.font.pixelSize(), look.color.rgba(), halo ? look.halo.rgba() : 0u,
                         halo ? static_cast<int>(std::lround(look.haloWidth * 10)) : 0};
    auto it = pictures_.constFind(key);
    if (it != pictures_.constEnd())
        return *it;
    if (pictureBytes_ > budget_) {
        pictures_.clear();
        pictureBytes_ = 0;
    }
    // Room for the halo and for letters that reach a little beyond their advance.
    const double margin = (halo ? look.haloWidth : 0) + std::ceil(size.height() / 3) + 2;
    Picture made;
    made.origin = QPointF(margin, margin);
    made.image = QImage(static_cast<int>(std::ceil(size.width() + 2 * margin)),
                        static_cast<int>(std::ceil(size.height() + 2 * margin)), QImage::Format_ARGB32_Premultiplied);
    made.image.fill(Qt::transparent);
    {
        QPainter p(&made.image);
        DrawLabelText(p, QRectF(made.origin, size), text, look);
    }
    pictureBytes_ += made.image.sizeInBytes();
    return *pictures_.insert(key, std::move(made));
}

void LabelTextCache::draw(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look)
{
    // A picture gives the same pixels as drawing only where the painter merely moves.
    if (painter.deviceTransform().type() > QTransform::TxTranslate || look.font.pixelSize() <= 0) {
        DrawLabelText(painter, box, text, look);
        return;
    }
    const Picture& stamp = picture(text, box.size(), look);
    painter.drawImage(QPointF(std::round(box.left() - stamp.origin.x()), std::round(box.top() - stamp.origin.y())),
                      stamp.image);
}

void LabelTextCache::clear()
{
    measures_.clear();
    lastFont_ = nullptr;
    pictures_.clear();
    pictureBytes_ = 0;
}

}  // namespace gis
