#include "platform/gis/label_drawing.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gis {

bool PaintsPixels(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster;
}

bool StampsMatchDrawing(const QPainter& painter)
{
    return PaintsPixels(painter) && painter.deviceTransform().type() <= QTransform::TxTranslate;
}

namespace {

// The line in the middle of the box, its baseline on a whole pixel: the glyph
// cache draws letters between pixels a shade differently the first time, and
// a picture must match every later drawing.
QPointF BaselineIn(const QRectF& box, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return {box.left(), box.top() + std::round((box.height() - metrics.height()) / 2 + metrics.ascent())};
}

bool HasHalo(const LabelLook& look)
{
    return look.halo.isValid() && look.haloWidth > 0;
}

// The coverage grown by `radius` pixels in every direction (a disc, each of
// its rows a run of the row's width): row runs are widened a pixel at a time
// and each taken into the rows it reaches.
QImage Grown(const QImage& coverage, double radius)
{
    const int w = coverage.width();
    const int h = coverage.height();
    const int reach = static_cast<int>(std::floor(radius));
    // Half the run of each row of the disc, from its middle row out.
    std::vector<int> halfRun(static_cast<std::size_t>(reach) + 1);
    for (int dy = 0; dy <= reach; ++dy)
        halfRun[static_cast<std::size_t>(dy)] =
            static_cast<int>(std::floor(std::sqrt(std::max(0.0, (radius + 0.5) * (radius + 0.5) - dy * dy))));
    QImage grown(w, h, QImage::Format_Alpha8);
    grown.fill(0);
    QImage runs = coverage.convertToFormat(QImage::Format_Alpha8);
    QImage wider(w, h, QImage::Format_Alpha8);
    for (int half = 0; half <= halfRun[0]; ++half) {
        if (half > 0) {
            for (int y = 0; y < h; ++y) {
                const uchar* from = runs.constScanLine(y);
                uchar* to = wider.scanLine(y);
                for (int x = 0; x < w; ++x)
                    to[x] = std::max({from[x], x > 0 ? from[x - 1] : uchar(0), x + 1 < w ? from[x + 1] : uchar(0)});
            }
            std::swap(runs, wider);
        }
        for (int dy = 0; dy <= reach; ++dy) {
            if (halfRun[static_cast<std::size_t>(dy)] != half)
                continue;
            for (const int sign : {1, -1}) {
                if (dy == 0 && sign < 0)
                    continue;
                for (int y = 0; y < h; ++y) {
                    const int source = y + sign * dy;
                    if (source < 0 || source >= h)
                        continue;
                    const uchar* from = runs.constScanLine(source);
                    uchar* to = grown.scanLine(y);
                    for (int x = 0; x < w; ++x)
                        to[x] = std::max(to[x], from[x]);
                }
            }
        }
    }
    return grown;
}

}  // namespace

void DrawLabelText(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look)
{
    const QPointF baseline = BaselineIn(box, look.font);
    if (HasHalo(look)) {
        // The letters' outline stroked as wide as the halo reaches on either
        // side, round at every corner: one path whatever the resolution (a
        // printer keeps it as a path), and the letters over it cover its
        // inner half.
        QPainterPath outline;
        outline.addText(baseline, look.font, text);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.strokePath(outline, QPen(look.halo, 2 * look.haloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.restore();
    }
    painter.setFont(look.font);
    painter.setPen(look.color);
    painter.drawText(baseline, text);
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
    const QPointF baseline = BaselineIn(QRectF(made.origin, size), look.font);
    if (halo) {
        // On pixels the halo is the letters' own coverage grown by its width:
        // the same band a stroked outline gives, at a fraction of its cost.
        QImage coverage(made.image.size(), QImage::Format_Alpha8);
        coverage.fill(0);
        {
            QPainter p(&coverage);
            p.setFont(look.font);
            p.drawText(baseline, text);
        }
        const QImage grown = Grown(coverage, look.haloWidth);
        const QRgb colour = look.halo.rgba();
        for (int y = 0; y < grown.height(); ++y) {
            const uchar* alpha = grown.constScanLine(y);
            auto* line = reinterpret_cast<QRgb*>(made.image.scanLine(y));
            for (int x = 0; x < grown.width(); ++x)
                if (alpha[x])
                    line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour),
                                                 qAlpha(colour) * alpha[x] / 255));
        }
    }
    {
        QPainter p(&made.image);
        p.setFont(look.font);
        p.setPen(look.color);
        p.drawText(baseline, text);
    }
    pictureBytes_ += made.image.sizeInBytes();
    return *pictures_.insert(key, std::move(made));
}

void LabelTextCache::draw(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look)
{
    if (!StampsMatchDrawing(painter) || look.font.pixelSize() <= 0) {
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
