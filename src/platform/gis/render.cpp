#include "platform/gis/render.h"

#include "platform/gis/label_drawing.h"
#include "platform/gis/label_placement.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_list.h"
#include "platform/gis/markers.h"
#include "platform/gis/view_transform.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace gis {

double SizeToPixels(int value, double dpi)
{
    if (value < 0)
        return -static_cast<double>(value) * dpi / 96.0;
    return static_cast<double>(value) * dpi / 1440.0;
}

QColor ChartColor(int index)
{
    // The same order as the program's pie charts, so map pies match their legend.
    static const QColor colors[] = {
        QColor(255, 0, 0), QColor(0, 255, 0),   QColor(0, 0, 255),     QColor(255, 0, 255),
        QColor(0, 255, 255), QColor(0, 128, 0), QColor(255, 255, 255), QColor(0, 0, 0),
    };
    return colors[((index % 8) + 8) % 8];
}

namespace {

// Maps points of one layer to the screen, converting from the layer's system when it differs.
class Projector {
public:
    Projector(const ViewTransform& view, const CoordinateSystem& from, const CoordinateSystem& to)
        : view_(view), seen_(view.perspective())
    {
        try {
            convert_ = std::make_unique<CoordinateTransform>(from, to);
            if (convert_->isIdentity()) {
                convert_.reset();
            } else {
                back_ = std::make_unique<CoordinateTransform>(to, from);
                CPLPushErrorHandler(CPLQuietErrorHandler);
                batch_.reset(OGRCreateCoordinateTransformation(from.ogr(), to.ogr()));
                CPLPopErrorHandler();
                if (!batch_)
                    throw GisError("no conversion");
            }
        } catch (const GisError&) {
            // No conversion between the two: draw the coordinates as they are.
            convert_.reset();
            back_.reset();
            batch_.reset();
        }
    }

    // Map coordinates straight to the screen.
    explicit Projector(const ViewTransform& view) : view_(view), seen_(view.perspective()) {}

    const ViewTransform& view() const { return view_; }
    // The 3D view's perspective, or null in the flat view.
    const Perspective* seen() const { return seen_; }
    bool converts() const { return convert_ != nullptr; }

    // The parts in the target system (points without an image there are left out).
    void convertParts(const std::vector<Part>& parts, std::vector<Part>& out) const
    {
        out.clear();
        out.reserve(parts.size());
        for (const Part& part : parts) {
            Part converted;
            convertPart(part, converted);
            out.push_back(std::move(converted));
        }
    }

    // The point in the map's system; false when it has no image there.
    bool toMap(Point& p) const { return !convert_ || convert_->tryApply(p); }

    // False for a point without an image there, and in 3D for one outside the drawn region.
    bool toScreen(Point p, QPointF& out) const
    {
        if (convert_ && !convert_->tryApply(p))
            return false;
        if (seen_ && !seen_->inRegion(p))
            return false;
        out = view_.mapToScreen(p);
        return true;
    }

    // The visible extent in the layer's system (grown a little so that symbols
    // whose position lies just outside still show their visible half; the 3D
    // view's drawn region has that margin already).
    Extent visibleInLayer(double marginPixels) const
    {
        const double m = marginPixels / view_.zoom();
        const Extent e = seen_ ? seen_->groundExtent() : view_.visibleExtent().inflated(m, m);
        if (!back_)
            return e;
        try {
            return back_->apply(e);
        } catch (const GisError&) {
            return Extent::WholeWorld();
        }
    }

    // Screen polygon of a part; consecutive points less than `merge` pixels
    // apart in both directions are drawn as one, which keeps detailed outlines
    // cheap when zoomed out. The last point is always kept.
    void toScreen(const Part& part, QPolygonF& out, double merge = 1.0) const
    {
        if (seen_) {
            // In 3D the ring is cut to the drawn region first.
            const Part& ring = inMap(part);
            if (seen_->allInRegion(ring)) {
                project(ring, out, merge);
            } else {
                seen_->clipRing(ring, clipped_);
                project(clipped_, out, merge);
            }
            return;
        }
        const std::size_t n = part.size();
        out.resize(static_cast<qsizetype>(n));
        QPointF* dst = out.data();
        std::size_t kept = 0;
        if (!convert_) {
            // No conversion: the transform inline, on the hot path of every frame.
            const double z = view_.zoom();
            const double ox = view_.viewSize().width() / 2.0 - view_.center().x * z;
            const double oy = view_.viewSize().height() / 2.0 + view_.center().y * z;
            double lx = 0, ly = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double x = ox + part[i].x * z;
                const double y = oy - part[i].y * z;
                if (kept > 0 && i + 1 < n && std::abs(x - lx) < merge && std::abs(y - ly) < merge)
                    continue;
                dst[kept++] = QPointF(x, y);
                lx = x, ly = y;
            }
        } else {
            // Converted a whole part at a time: one call for all its points.
            xs_.resize(n);
            ys_.resize(n);
            ok_.assign(n, FALSE);
            for (std::size_t i = 0; i < n; ++i)
                xs_[i] = part[i].x, ys_[i] = part[i].y;
            if (n > 0) {
                CPLPushErrorHandler(CPLQuietErrorHandler);
                batch_->Transform(n, xs_.data(), ys_.data(), nullptr, ok_.data());
                CPLPopErrorHandler();
            }
            QPointF last;
            for (std::size_t i = 0; i < n; ++i) {
                if (!ok_[i] || !std::isfinite(xs_[i]) || !std::isfinite(ys_[i]))
                    continue;
                const QPointF s = view_.mapToScreen(Point{xs_[i], ys_[i]});
                if (kept > 0 && i + 1 < n && std::abs(s.x() - last.x()) < merge && std::abs(s.y() - last.y()) < merge)
                    continue;
                dst[kept++] = s;
                last = s;
            }
        }
        out.resize(static_cast<qsizetype>(kept));
    }

    // A line's pieces on screen: the line whole in the flat view, its parts
    // inside the drawn region in 3D.
    void lineToScreen(const Part& part, std::vector<QPolygonF>& out) const
    {
        if (!seen_) {
            out.resize(1);
            toScreen(part, out.front());
            return;
        }
        const Part& line = inMap(part);
        if (seen_->allInRegion(line)) {
            out.resize(1);
            project(line, out.front(), 1.0);
            return;
        }
        seen_->clipLine(line, pieces_);
        out.resize(pieces_.size());
        for (std::size_t i = 0; i < pieces_.size(); ++i)
            project(pieces_[i], out[i], 1.0);
    }

private:
    void convertPart(const Part& part, Part& out) const
    {
        const std::size_t n = part.size();
        xs_.resize(n);
        ys_.resize(n);
        ok_.assign(n, FALSE);
        for (std::size_t i = 0; i < n; ++i)
            xs_[i] = part[i].x, ys_[i] = part[i].y;
        if (n > 0 && batch_) {
            CPLPushErrorHandler(CPLQuietErrorHandler);
            batch_->Transform(n, xs_.data(), ys_.data(), nullptr, ok_.data());
            CPLPopErrorHandler();
        }
        out.clear();
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            if (ok_[i] && std::isfinite(xs_[i]) && std::isfinite(ys_[i]))
                out.push_back({xs_[i], ys_[i]});
    }

    // The part in the map's system: itself, or converted.
    const Part& inMap(const Part& part) const
    {
        if (!convert_)
            return part;
        convertPart(part, converted_);
        return converted_;
    }

    // Map points of the drawn region to the screen, merging points less than
    // `merge` pixels apart as the flat view does (the last one kept).
    void project(const Part& part, QPolygonF& out, double merge) const
    {
        const std::size_t n = part.size();
        out.resize(static_cast<qsizetype>(n));
        QPointF* dst = out.data();
        std::size_t kept = 0;
        QPointF last;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF s = seen_->project(part[i]);
            if (kept > 0 && i + 1 < n && std::abs(s.x() - last.x()) < merge && std::abs(s.y() - last.y()) < merge)
                continue;
            dst[kept++] = s;
            last = s;
        }
        out.resize(static_cast<qsizetype>(kept));
    }

    const ViewTransform& view_;
    const Perspective* seen_ = nullptr;
    mutable Part converted_, clipped_;
    mutable std::vector<Part> pieces_;
    std::unique_ptr<CoordinateTransform> convert_;
    std::unique_ptr<CoordinateTransform> back_;
    std::unique_ptr<OGRCoordinateTransformation> batch_;  // convert_ for whole parts
    mutable std::vector<double> xs_, ys_;
    mutable std::vector<int> ok_;
};

// Lines get round ends and joins; outlines of areas and markers, which have
// many short edges, get flat ends and bevelled joins (round ones cost a lot there).
QPen makePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    // One pixel or less: the hairline, which the raster engine draws fastest.
    QPen pen(color, width <= 1.0 ? 0.0 : width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(cap == Qt::RoundCap ? Qt::RoundJoin : Qt::BevelJoin);
    return pen;
}

// Points closer than the outline is wide are merged too: a wide outline hides
// them, and each join costs the stroker dearly.
QPainterPath areaPath(const std::vector<Part>& parts, const Projector& proj, double outlineWidth)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QPolygonF poly;
    for (const Part& part : parts) {
        proj.toScreen(part, poly, std::max(1.0, outlineWidth));
        if (poly.size() >= 2) {
            path.addPolygon(poly);
            path.closeSubpath();
        }
    }
    return path;
}

// The point a symbol, chart or label of the shape hangs on (screen).
// The centroid is taken in the layer's system and brought over by `layerProj`.
bool anchorOf(const Shape& shape, const std::vector<Part>& parts, const Projector& proj, const Projector& layerProj,
              QPointF& out)
{
    if (shape.type() == ShapeType::Point || shape.type() == ShapeType::MultiPoint) {
        for (const Part& part : parts)
            if (!part.empty())
                return proj.toScreen(part.front(), out);
        return false;
    }
    if (shape.isEmpty())
        return false;
    return layerProj.toScreen(shape.centroid(), out);
}

void drawArea(QPainter& painter, const std::vector<Part>& parts, const Projector& proj, const AreaParams& area,
              double dpi)
{
    const double outline = SizeToPixels(area.outlineWidth, dpi);
    painter.setPen(outline > 0 ? makePen(area.outlineColor, outline, Qt::FlatCap) : QPen(Qt::NoPen));
    painter.setBrush(area.pattern == AreaPattern::Solid ? QBrush(area.color) : QBrush(Qt::NoBrush));
    if (parts.size() == 1) {
        QPolygonF poly;
        proj.toScreen(parts.front(), poly, std::max(1.0, outline));
        if (poly.size() >= 2)
            painter.drawPolygon(poly);
        return;
    }
    painter.drawPath(areaPath(parts, proj, outline));
}

void drawLine(QPainter& painter, const std::vector<Part>& parts, const Projector& proj, const LineParams& line,
              double dpi)
{
    const double width = SizeToPixels(line.width, dpi);
    const double outline = SizeToPixels(line.outlineWidth, dpi);
    if (width <= 0 && outline <= 0)
        return;
    painter.setBrush(Qt::NoBrush);
    std::vector<QPolygonF> pieces;
    for (const Part& part : parts) {
        proj.lineToScreen(part, pieces);
        for (const QPolygonF& poly : pieces) {
            if (poly.size() < 2)
                continue;
            if (outline > 0) {
                painter.setPen(makePen(line.outlineColor, std::max(width, 0.0) + 2 * outline));
                painter.drawPolyline(poly);
            }
            if (width > 0) {
                painter.setPen(makePen(line.color, width));
                painter.drawPolyline(poly);
            }
        }
    }
}

// Markers repeat by the thousand: each distinct look is drawn once into a small
// picture, then stamped, where a stamp and a drawing give the same pixels.
class MarkerStamps {
public:
    explicit MarkerStamps(const QPainter& painter)
        : usable_(StampsMatchDrawing(painter)), hints_(painter.renderHints())
    {
    }

    void draw(QPainter& painter, QPointF c, const MarkerParams& m, double size, double outline)
    {
        if (!usable_) {
            DrawMarker(painter, c, m.style, size, m.color, m.outlineColor, outline);
            return;
        }
        const Key key{static_cast<int>(m.style), m.color.rgba(), m.outlineColor.rgba(), size, outline};
        auto it = stamps_.find(key);
        if (it == stamps_.end()) {
            const int side = static_cast<int>(std::ceil(size + 2 * std::max(outline, 0.0))) + 4;
            QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
            stamp.fill(Qt::transparent);
            QPainter p(&stamp);
            p.setRenderHints(hints_);
            DrawMarker(p, QPointF(side / 2.0, side / 2.0), m.style, size, m.color, m.outlineColor, outline);
            p.end();
            it = stamps_.emplace(key, std::move(stamp)).first;
        }
        const double half = it->second.width() / 2.0;
        painter.drawImage(QPointF(std::round(c.x() - half), std::round(c.y() - half)), it->second);
    }

private:
    using Key = std::tuple<int, QRgb, QRgb, double, double>;
    bool usable_;
    QPainter::RenderHints hints_;
    std::map<Key, QImage> stamps_;
};

void drawPoints(QPainter& painter, const std::vector<Part>& parts, const Projector& proj, const MarkerParams& marker,
                double dpi, MarkerStamps& stamps)
{
    const double size = SizeToPixels(marker.size, dpi);
    if (size <= 0)
        return;
    const double outline = SizeToPixels(marker.outlineWidth, dpi);
    for (const Part& part : parts)
        for (const Point& p : part) {
            QPointF s;
            if (proj.toScreen(p, s))
                stamps.draw(painter, s, marker, size, outline);
        }
}

void drawShape(QPainter& painter, const Shape& shape, const std::vector<Part>& parts, const Projector& proj, double dpi,
               MarkerStamps& stamps)
{
    const DrawParams& params = shape.params();
    switch (shape.type()) {
    case ShapeType::Point:
    case ShapeType::MultiPoint:
        drawPoints(painter, parts, proj, params.marker, dpi, stamps);
        break;
    case ShapeType::Arc:
        drawLine(painter, parts, proj, params.line, dpi);
        break;
    case ShapeType::Polygon:
        drawArea(painter, parts, proj, params.area, dpi);
        break;
    case ShapeType::Unknown:
        break;
    }
}

// The shape again in the selection style, over its normal drawing.
void drawSelected(QPainter& painter, const Shape& shape, const std::vector<Part>& parts, const Projector& proj,
                  const SelectionStyle& style, double dpi, MarkerStamps* stamps = nullptr)
{
    if (style.transparency >= 100)
        return;
    const double width = std::max(SizeToPixels(style.width, dpi), 1.0);
    const double saved = painter.opacity();
    painter.setOpacity(saved * (100 - std::max(style.transparency, 0)) / 100.0);
    const QBrush fill = style.outlineOnly ? QBrush(Qt::NoBrush) : QBrush(style.color);
    switch (shape.type()) {
    case ShapeType::Point:
    case ShapeType::MultiPoint: {
        const MarkerParams& marker = shape.params().marker;
        const double size = std::max(SizeToPixels(marker.size, dpi), 1.0);
        for (const Part& part : parts)
            for (const Point& p : part) {
                QPointF s;
                if (!proj.toScreen(p, s))
                    continue;
                if (style.outlineOnly) {
                    painter.setPen(makePen(style.color, width, Qt::FlatCap));
                    painter.setBrush(Qt::NoBrush);
                    const double h = size / 2 + width / 2;
                    painter.drawRect(QRectF(s.x() - h, s.y() - h, 2 * h, 2 * h));
                } else if (stamps) {
                    MarkerParams look = marker;
                    look.color = style.color;
                    look.outlineColor = style.color;
                    stamps->draw(painter, s, look, size, 1);
                } else {
                    DrawMarker(painter, s, marker.style, size, style.color, style.color, 1);
                }
            }
        break;
    }
    case ShapeType::Arc: {
        const double lineWidth = SizeToPixels(shape.params().line.width, dpi);
        painter.setPen(makePen(style.color, std::max(width, lineWidth)));
        painter.setBrush(Qt::NoBrush);
        std::vector<QPolygonF> pieces;
        for (const Part& part : parts) {
            proj.lineToScreen(part, pieces);
            for (const QPolygonF& poly : pieces)
                if (poly.size() >= 2)
                    painter.drawPolyline(poly);
        }
        break;
    }
    case ShapeType::Polygon:
        painter.setPen(makePen(style.color, width, Qt::FlatCap));
        painter.setBrush(fill);
        painter.drawPath(areaPath(parts, proj, width));
        break;
    case ShapeType::Unknown:
        break;
    }
    painter.setOpacity(saved);
}

void drawChart(QPainter& painter, QPointF c, const ChartParams& chart, double dpi)
{
    const double size = SizeToPixels(chart.size, dpi);
    if (size <= 0 || chart.values.empty())
        return;
    ChartValues parsed;
    if (!ParseChartValues(chart.values, parsed))
        return;
    const std::vector<double>& values = parsed.values;
    painter.setPen(QPen(Qt::black, 1));
    if (chart.style == ChartStyle::Bar) {
        double top = parsed.maximum;
        if (!(top > 0))
            for (double v : values)
                top = std::max(top, v);
        if (!(top > 0))
            return;
        const double barWidth = size / static_cast<double>(values.size());
        const double bottom = c.y() + size / 2;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double h = std::clamp(values[i] / top, 0.0, 1.0) * size;
            if (h <= 0)
                continue;
            painter.setBrush(ChartColor(static_cast<int>(i)));
            painter.drawRect(QRectF(c.x() - size / 2 + barWidth * static_cast<double>(i), bottom - h, barWidth, h));
        }
        return;
    }
    double total = 0;
    for (double v : values)
        total += std::max(v, 0.0);
    if (!(total > 0))
        return;
    const QRectF box(c.x() - size / 2, c.y() - size / 2, size, size);
    // Slices run clockwise from twelve o'clock (Qt angles: 1/16 degree, counter-clockwise).
    double start = 90.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double sweep = std::max(values[i], 0.0) / total * 360.0;
        if (sweep <= 0)
            continue;
        painter.setBrush(ChartColor(static_cast<int>(i)));
        painter.drawPie(box, static_cast<int>(std::lround(start * 16)), -static_cast<int>(std::lround(sweep * 16)));
        start -= sweep;
    }
}

QFont labelFont(double dpi, int points = 0)
{
    QFont font;
    const double pixels = points > 0 ? points * dpi / 72.0 : 11 * dpi / 96.0;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

// The label's text: its own value, else the value of the field it names.
QString labelText(const Shape& shape, const LabelParams& label)
{
    if (!label.value.empty())
        return QString::fromStdString(label.value);
    if (label.field.empty() || shape.layer().fieldIndex(label.field) < 0)
        return {};
    return QString::fromStdString(shape.fieldText(label.field));
}

struct ConvertedShape {
    std::vector<Part> parts;
    Extent extent;
};

}  // namespace

struct RenderCache::Impl {
    struct Entry {
        std::uint64_t revision = 0;
        CoordinateSystem from;
        CoordinateSystem to;
        std::unordered_map<ShapeId, ConvertedShape> shapes;
    };
    std::map<const Layer*, Entry> layers;
    // Label texts measured, and drawn with their halo, once.
    LabelTextCache labelTexts;

    // The layer's entry, emptied when the layer or either system changed since.
    Entry& entry(const Layer& layer, const CoordinateSystem& to)
    {
        Entry& e = layers[&layer];
        if (e.revision != layer.revision() || e.from.ogr() != layer.cs().ogr() || e.to.ogr() != to.ogr()) {
            e.shapes.clear();
            e.revision = layer.revision();
            e.from = layer.cs();
            e.to = to;
        }
        return e;
    }
};

namespace {

// A shape as it is drawn: its parts, in the layer's system or converted beforehand.
struct DrawnShape {
    const Shape* shape;
    const std::vector<Part>* parts;
};

// The shapes of a vector layer that may show in the view, with the parts to draw.
struct VectorPass {
    VectorPass(const LayerVector& layer, const ViewTransform& view, const RenderOptions& options)
        : proj(view, layer.cs(), options.cs), direct(view)
    {
        // Symbols reach beyond their position by up to half their size.
        const double margin = 64 * options.dpi / 96;
        // Converted coordinates, when kept, are drawn straight; otherwise each
        // frame converts as it goes.
        const bool cached = proj.converts() && options.cache;
        parts = cached ? &direct : &proj;
        const Extent visible = parts->visibleInLayer(margin);
        RenderCache::Impl::Entry* entry = cached ? &options.cache->impl().entry(layer, options.cs) : nullptr;
        drawn.reserve(static_cast<std::size_t>(layer.shapeCount()));
        for (int i = 0; i < layer.shapeCount(); ++i) {
            const Shape& shape = layer.shapeAt(i);
            if (shape.isHidden() || !shape.params().visible || shape.isEmpty())
                continue;
            if (!entry) {
                if (shape.extent().intersects(visible))
                    drawn.push_back({&shape, &shape.parts()});
                continue;
            }
            auto it = entry->shapes.find(shape.id());
            if (it == entry->shapes.end()) {
                ConvertedShape converted;
                proj.convertParts(shape.parts(), converted.parts);
                for (const Part& part : converted.parts)
                    for (const Point& p : part)
                        converted.extent.include(p);
                it = entry->shapes.emplace(shape.id(), std::move(converted)).first;
            }
            if (it->second.extent.intersects(visible))
                drawn.push_back({&shape, &it->second.parts});
        }
    }

    const Projector proj;    // the layer's system to the screen
    const Projector direct;  // the map's system to the screen
    const Projector* parts;  // how the parts of `drawn` reach the screen
    std::vector<DrawnShape> drawn;
};

void drawVectorShapes(QPainter& painter, const VectorPass& pass, double dpi)
{
    MarkerStamps stamps(painter);
    for (const DrawnShape& d : pass.drawn)
        drawShape(painter, *d.shape, *d.parts, *pass.parts, dpi, stamps);
    // Charts over every shape of the layer.
    for (const DrawnShape& d : pass.drawn) {
        const ChartParams& chart = d.shape->params().chart;
        if (chart.values.empty() || chart.size == 0)
            continue;
        QPointF c;
        if (anchorOf(*d.shape, *d.parts, *pass.parts, pass.proj, c))
            drawChart(painter, c, chart, dpi);
    }
}

void drawVectorSelection(QPainter& painter, const VectorPass& pass, const SelectionStyle& style, double dpi)
{
    MarkerStamps stamps(painter);
    for (const DrawnShape& d : pass.drawn)
        if (d.shape->isSelected())
            drawSelected(painter, *d.shape, *d.parts, *pass.parts, style, dpi, &stamps);
}

bool hasLabel(const LabelParams& label)
{
    return label.visible && (!label.value.empty() || !label.field.empty());
}

// Places the layer's labels (in the layer's order) where they are free and draws those placed.
void placeVectorLabels(QPainter& painter, const VectorPass& pass, LabelPlacer& placer, LabelTextCache& texts,
                       double dpi, std::vector<PlacedLabel>& placed)
{
    const QRectF view(QPointF(0, 0), QSizeF(pass.direct.view().viewSize()));
    int fontPoints = -1;
    LabelLook look;
    for (const DrawnShape& d : pass.drawn) {
        const LabelParams& label = d.shape->params().labels;
        if (!hasLabel(label))
            continue;
        QPointF c;
        // A label whose anchor is out of view is neither measured nor placed.
        if (!anchorOf(*d.shape, *d.parts, *pass.parts, pass.proj, c) || !view.contains(c))
            continue;
        const QString text = labelText(*d.shape, label);
        if (text.isEmpty())
            continue;
        if (label.fontSize != fontPoints) {
            fontPoints = label.fontSize;
            look.font = labelFont(dpi, fontPoints);
        }
        look.color = label.color;
        look.halo = label.halo;
        look.haloWidth = label.halo.isValid() ? std::max(SizeToPixels(label.haloWidth, dpi), 0.0) : 0.0;
        const QSizeF size = texts.measure(look.font, text);
        const double halo = look.haloWidth;
        auto tryBox = [&](const QRectF& box) {
            const QRectF taken = box.adjusted(-halo, -halo, halo, halo);
            if (!placer.place(taken))
                return false;
            texts.draw(painter, box, text, look);
            placed.push_back({d.shape->id(), taken});
            return true;
        };
        if (d.shape->type() == ShapeType::Point || d.shape->type() == ShapeType::MultiPoint) {
            // Beside the marker: right of it first, then above, left, below.
            const double half = SizeToPixels(d.shape->params().marker.size, dpi) / 2;
            for (const QRectF& box : PointLabelCandidates(c, size, half))
                if (tryBox(box))
                    break;
        } else {
            tryBox(QRectF(QPointF(c.x() - size.width() / 2, c.y() - size.height() / 2), size));
        }
    }
}

// How much of a layer shows: 0 (nothing) to 1.
double layerOpacity(const Layer& layer)
{
    return (100 - std::clamp(layer.transparency(), 0, 100)) / 100.0;
}

bool isDrawn(const Layer& layer)
{
    return layer.isActive() && layer.transparency() < 100;
}

// --- pixel layers ---

struct BandStretch {
    GDALRasterBand* band = nullptr;
    double low = 0;
    double high = 255;
    bool hasNoData = false;
    double noData = 0;
};

BandStretch stretchOf(GDALRasterBand* band, bool straightBytes)
{
    BandStretch s;
    s.band = band;
    int has = 0;
    s.noData = band->GetNoDataValue(&has);
    s.hasNoData = has != 0;
    if (straightBytes && band->GetRasterDataType() == GDT_Byte)
        return s;
    double minMax[2] = {0, 0};
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const CPLErr err = band->ComputeRasterMinMax(TRUE, minMax);
    CPLPopErrorHandler();
    if (err == CE_None) {
        s.low = minMax[0];
        s.high = minMax[1];
    }
    return s;
}

int stretched(const BandStretch& s, double v)
{
    if (!(s.high > s.low))
        return v > s.low ? 255 : (v < s.low ? 0 : 128);
    return static_cast<int>(std::lround(std::clamp((v - s.low) / (s.high - s.low), 0.0, 1.0) * 255));
}

bool isNoData(const BandStretch& s, double v)
{
    return std::isnan(v) || (s.hasNoData && (v == s.noData || (std::isnan(s.noData) && std::isnan(v))));
}

void drawPixel(QPainter& painter, const LayerPixel& layer, const Projector& proj)
{
    GDALDataset* dataset = layer.dataset();
    if (!dataset || layer.width() <= 0 || layer.height() <= 0 || dataset->GetRasterCount() < 1)
        return;
    double gt[6];
    std::copy(layer.geoTransform().begin(), layer.geoTransform().end(), gt);
    double inv[6];
    if (!GDALInvGeoTransform(gt, inv))
        return;

    // The raster window under the visible extent.
    const Extent visible = proj.visibleInLayer(0);
    double colMin = layer.width(), colMax = 0, rowMin = layer.height(), rowMax = 0;
    if (visible.isWholeWorld()) {
        colMin = 0, colMax = layer.width(), rowMin = 0, rowMax = layer.height();
    } else {
        const Point corners[] = {{visible.xmin, visible.ymin}, {visible.xmax, visible.ymin},
                                 {visible.xmin, visible.ymax}, {visible.xmax, visible.ymax}};
        for (const Point& p : corners) {
            const double col = inv[0] + p.x * inv[1] + p.y * inv[2];
            const double row = inv[3] + p.x * inv[4] + p.y * inv[5];
            colMin = std::min(colMin, col), colMax = std::max(colMax, col);
            rowMin = std::min(rowMin, row), rowMax = std::max(rowMax, row);
        }
    }
    const int col0 = std::clamp(static_cast<int>(std::floor(colMin)), 0, layer.width());
    const int col1 = std::clamp(static_cast<int>(std::ceil(colMax)), 0, layer.width());
    const int row0 = std::clamp(static_cast<int>(std::floor(rowMin)), 0, layer.height());
    const int row1 = std::clamp(static_cast<int>(std::ceil(rowMax)), 0, layer.height());
    const int winW = col1 - col0;
    const int winH = row1 - row0;
    if (winW <= 0 || winH <= 0)
        return;

    // Screen positions of the window's corners give its size on screen and the
    // affine placement of the picture (a converted system is placed by its corners).
    // In 3D the corners go to the map's system, and the picture onto the ground.
    auto rasterToMap = [&](double col, double row, Point& out) {
        out = Point{gt[0] + col * gt[1] + row * gt[2], gt[3] + col * gt[4] + row * gt[5]};
        return proj.toMap(out);
    };
    auto rasterToScreen = [&](double col, double row, QPointF& out) {
        const Point p{gt[0] + col * gt[1] + row * gt[2], gt[3] + col * gt[4] + row * gt[5]};
        return proj.toScreen(p, out);
    };
    const Perspective* seen = proj.seen();
    QPointF s0, s1, s2;
    Point m0, m1, m2, m3;
    int bufW = 0;
    int bufH = 0;
    if (seen) {
        if (!rasterToMap(col0, row0, m0) || !rasterToMap(col1, row0, m1) || !rasterToMap(col0, row1, m2) ||
            !rasterToMap(col1, row1, m3))
            return;
        // No finer than twice the view's pixels: nearer ground is magnified anyway.
        bufW = std::clamp(2 * seen->viewSize().width(), 1, winW);
        bufH = std::clamp(2 * seen->viewSize().height(), 1, winH);
    } else {
        if (!rasterToScreen(col0, row0, s0) || !rasterToScreen(col1, row0, s1) || !rasterToScreen(col0, row1, s2))
            return;
        const double screenW = std::hypot(s1.x() - s0.x(), s1.y() - s0.y());
        const double screenH = std::hypot(s2.x() - s0.x(), s2.y() - s0.y());
        bufW = std::clamp(static_cast<int>(std::ceil(screenW)), 1, winW);
        bufH = std::clamp(static_cast<int>(std::ceil(screenH)), 1, winH);
    }

    const bool rgb = dataset->GetRasterCount() >= 3;
    std::vector<BandStretch> bands;
    for (int b = 1; b <= (rgb ? 3 : 1); ++b)
        bands.push_back(stretchOf(dataset->GetRasterBand(b), rgb));
    const std::size_t cells = static_cast<std::size_t>(bufW) * static_cast<std::size_t>(bufH);
    std::vector<std::vector<double>> values(bands.size(), std::vector<double>(cells));
    for (std::size_t b = 0; b < bands.size(); ++b) {
        GDALRasterIOExtraArg extra;
        INIT_RASTERIO_EXTRA_ARG(extra);
        extra.eResampleAlg = GRIORA_NearestNeighbour;
        if (bands[b].band->RasterIO(GF_Read, col0, row0, winW, winH, values[b].data(), bufW, bufH, GDT_Float64, 0, 0,
                                    &extra) != CE_None)
            return;
    }

    QImage image(bufW, bufH, QImage::Format_ARGB32);
    for (int y = 0; y < bufH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bufW; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(bufW) + static_cast<std::size_t>(x);
            bool empty = false;
            for (std::size_t b = 0; b < bands.size() && !empty; ++b)
                empty = isNoData(bands[b], values[b][i]);
            if (empty) {
                line[x] = qRgba(0, 0, 0, 0);
            } else if (rgb) {
                line[x] = qRgb(stretched(bands[0], values[0][i]), stretched(bands[1], values[1][i]),
                               stretched(bands[2], values[2][i]));
            } else {
                const int g = stretched(bands[0], values[0][i]);
                line[x] = qRgb(g, g, g);
            }
        }
    }
    if (seen) {
        // The picture as a texture of the window's ground, cut to the drawn region.
        const QTransform onMap((m1.x - m0.x) / bufW, (m1.y - m0.y) / bufW, (m2.x - m0.x) / bufH,
                               (m2.y - m0.y) / bufH, m0.x, m0.y);
        std::vector<Point> ground;
        seen->clipRing({m0, m1, m3, m2}, ground);
        if (ground.size() < 3)
            return;
        QPolygonF area;
        for (const Point& p : ground)
            area << seen->project(p);
        QBrush texture(image);
        texture.setTransform(onMap * seen->transform());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(texture);
        painter.drawPolygon(area);
        painter.restore();
        return;
    }
    const QTransform place((s1.x() - s0.x()) / bufW, (s1.y() - s0.y()) / bufW, (s2.x() - s0.x()) / bufH,
                           (s2.y() - s0.y()) / bufH, s0.x(), s0.y());
    painter.save();
    painter.setTransform(place, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

}  // namespace

RenderCache::RenderCache() : impl_(std::make_unique<Impl>()) {}
RenderCache::~RenderCache() = default;

void RenderCache::forget(const Layer* layer)
{
    impl_->layers.erase(layer);
}

void RenderCache::clear()
{
    impl_->layers.clear();
    impl_->labelTexts.clear();
}

LabelTextCache& RenderCache::labelTexts()
{
    return impl_->labelTexts;
}

void RenderLayerShapes(QPainter& painter, const Layer& layer, const ViewTransform& view, const RenderOptions& options)
{
    if (const LayerVector* vector = layer.asVector())
        drawVectorShapes(painter, VectorPass(*vector, view, options), options.dpi);
    else if (const LayerPixel* pixel = layer.asPixel())
        drawPixel(painter, *pixel, Projector(view, layer.cs(), options.cs));
}

bool RenderSelection(QPainter& painter, const LayerList& layers, const ViewTransform& view,
                     const RenderOptions& options)
{
    if (options.selection.transparency >= 100)
        return false;
    bool drawn = false;
    const double opacity = painter.opacity();
    for (int i = 0; i < layers.count(); ++i) {
        const LayerVector* vector = layers.at(i).asVector();
        if (!vector || !isDrawn(*vector))
            continue;
        bool any = false;
        for (int k = 0; k < vector->shapeCount() && !any; ++k)
            any = vector->shapeAt(k).isSelected();
        if (!any)
            continue;
        drawn = true;
        painter.setOpacity(opacity * layerOpacity(*vector));
        drawVectorSelection(painter, VectorPass(*vector, view, options), options.selection, options.dpi);
    }
    painter.setOpacity(opacity);
    return drawn;
}

std::vector<PlacedLabel> RenderLabels(QPainter& painter, const LayerList& layers, const ViewTransform& view,
                                 const RenderOptions& options)
{
    const QSize size = view.viewSize();
    LabelPlacer placer{QSizeF(size)};
    LabelTextCache local;
    LabelTextCache& texts = options.cache ? options.cache->labelTexts() : local;
    const double opacity = painter.opacity();
    std::vector<PlacedLabel> placed;
    painter.save();
    // The topmost layer's labels go first; within a layer, the shapes' order.
    for (int i = layers.count() - 1; i >= 0; --i) {
        const LayerVector* vector = layers.at(i).asVector();
        if (!vector || !isDrawn(*vector) || !HasLabels(*vector))
            continue;
        painter.setOpacity(opacity * layerOpacity(*vector));
        placeVectorLabels(painter, VectorPass(*vector, view, options), placer, texts, options.dpi, placed);
    }
    painter.restore();
    return placed;
}

bool HasLabels(const Layer& layer)
{
    const LayerVector* vector = layer.asVector();
    if (!vector)
        return false;
    if (hasLabel(vector->params().labels))
        return true;
    for (int i = 0; i < vector->shapeCount(); ++i) {
        const Shape& shape = vector->shapeAt(i);
        if (shape.hasOwnParams() && hasLabel(shape.params().labels))
            return true;
    }
    return false;
}

void RenderLayers(QPainter& painter, const LayerList& layers, const Extent& extent, QSize size,
                  const RenderOptions& options)
{
    RenderLayers(painter, layers, ViewTransform::Fitted(extent, size), options);
}

void RenderLayers(QPainter& painter, const LayerList& layers, const ViewTransform& view, const RenderOptions& options)
{
    const QSize size = view.viewSize();
    if (size.isEmpty())
        return;
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    for (int i = 0; i < layers.count(); ++i) {
        const Layer& layer = layers.at(i);
        if (!isDrawn(layer))
            continue;
        if (layer.transparency() <= 0) {
            RenderLayerShapes(painter, layer, view, options);
            continue;
        }
        if (!PaintsPixels(painter)) {
            // A printer or a PDF keeps the layer as vectors, each shape
            // drawn with the layer's opacity (where its own shapes overlap
            // they show through one another), rather than a sheet of pixels
            // as large as the page at the printer's resolution.
            painter.save();
            painter.setOpacity(painter.opacity() * layerOpacity(layer));
            RenderLayerShapes(painter, layer, view, options);
            painter.restore();
            continue;
        }
        // A transparent layer is drawn whole first, so that its own shapes do
        // not show through one another, then laid over the map.
        // At the target's own resolution (a printer or a high-density screen
        // scales the painter), so that the sheet is laid over pixel for pixel.
        const QTransform device = painter.deviceTransform();
        const double scale = device.type() <= QTransform::TxScale
                                 ? std::clamp(std::max(std::abs(device.m11()), std::abs(device.m22())), 1.0, 8.0)
                                 : 1.0;
        QImage sheet((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(scale);
        sheet.fill(Qt::transparent);
        {
            QPainter sub(&sheet);
            sub.setRenderHints(painter.renderHints());
            RenderLayerShapes(sub, layer, view, options);
        }
        painter.save();
        painter.setOpacity(painter.opacity() * layerOpacity(layer));
        painter.drawImage(QPointF(0, 0), sheet);
        painter.restore();
    }
    // The selection over every layer, then the labels over all.
    RenderSelection(painter, layers, view, options);
    RenderLabels(painter, layers, view, options);
    painter.restore();
}

void DrawShapeHighlight(QPainter& painter, const Shape& shape, const ViewTransform& view, const CoordinateSystem& mapCs,
                        const QColor& color, double dpi)
{
    const Projector proj(view, shape.layer().cs(), mapCs);
    SelectionStyle style;
    style.color = color;
    style.width = -3;
    painter.save();
    drawSelected(painter, shape, shape.parts(), proj, style, dpi);
    painter.restore();
}

}  // namespace gis
