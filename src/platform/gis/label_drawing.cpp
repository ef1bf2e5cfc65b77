#include "platform/gis/label_drawing.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include <cmath>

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

// The outline of the letters on the baseline, for a picture kept and stamped:
// each glyph where the line's layout puts it (as the letters are drawn), its
// shape taken from a fresh copy of the font at a large size and scaled down.
// The font engine gives a small size's shapes a 64th of a pixel differently
// from one call to the next (as its caches fill), which would shade a halo's
// soft edge differently in a picture than in a later fresh drawing.
QPainterPath SteadyOutline(const QFont& letters, QPointF baseline, const QString& text)
{
    constexpr double kShapeSize = 1024;
    QTextLayout layout(text, letters);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QPainterPath outline;
    if (!line.isValid())
        return outline;
    const QPointF origin = baseline - QPointF(0, line.ascent());
    for (const QGlyphRun& run : line.glyphRuns()) {
        QRawFont shapes = run.rawFont();
        const double scale = shapes.pixelSize() / kShapeSize;
        shapes.setPixelSize(kShapeSize);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            QTransform place;
            place.translate(origin.x() + positions[i].x(), origin.y() + positions[i].y());
            place.scale(scale, scale);
            outline.addPath(place.map(shapes.pathForGlyph(glyphs[i])));
        }
    }
    return outline;
}

QPainterPath PlainOutline(const QFont& letters, QPointF baseline, const QString& text)
{
    QPainterPath outline;
    outline.addText(baseline, letters, text);
    return outline;
}

using OutlineMaker = QPainterPath (*)(const QFont&, QPointF, const QString&);

void DrawLetters(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look,
                 OutlineMaker outlineOf)
{
    // The line in the middle of the box, its baseline on a whole pixel: the
    // glyph cache draws letters between pixels a shade differently the
    // first time, and a picture must match every later drawing.
    const QFontMetricsF metrics(look.font);
    const QPointF baseline(box.left(),
                           box.top() + std::round((box.height() - metrics.height()) / 2 + metrics.ascent()));
    if (look.halo.isValid() && look.haloWidth > 0) {
        // The letters' outline stroked as wide as the halo reaches on either
        // side, round at every corner: one path whatever the resolution, and
        // the letters over it cover its inner half.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.strokePath(outlineOf(look.font, baseline, text),
                           QPen(look.halo, 2 * look.haloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.restore();
    }
    painter.setFont(look.font);
    painter.setPen(look.color);
    painter.drawText(baseline, text);
}

}  // namespace

void DrawLabelText(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look)
{
    DrawLetters(painter, box, text, look, PlainOutline);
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
        DrawLetters(p, QRectF(made.origin, size), text, look, SteadyOutline);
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
