/*
 * Maps between map coordinates and screen pixels, either for a flat view given by a centre and a
 * zoom in pixels per map unit, or for a perspective view built from a camera. In the flat view
 * screen y grows downward while map y grows upward, which is why pan and zoomBy add the y offset
 * and subtract the x one. Fitted sets the view size before the extent, because the zoom is derived
 * from the size. A zoom that would be non-finite or not positive is ignored.
 */
#include "platform/gis/view_transform.h"

#include "platform/gis/coordinate_system.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gis {

namespace {

bool usableZoom(double z)
{
    return std::isfinite(z) && z > 0;
}

}  // namespace

ViewTransform ViewTransform::Fitted(const Extent& extent, QSize size)
{
    ViewTransform t;
    t.setViewSize(size);
    t.setVisibleExtent(extent);
    return t;
}

ViewTransform ViewTransform::Seen(const Camera& camera, QSize size)
{
    ViewTransform t;
    t.setViewSize(size);
    t.perspective_.emplace(camera, size);
    return t;
}

// NaN coordinates answer a pixel under which the perspective finds no ground.
Point ViewTransform::groundAt(QPointF screen) const
{
    const std::optional<Point> ground = perspective_->groundAt(screen);
    return ground ? *ground : Point{std::nan(""), std::nan("")};
}

void ViewTransform::setZoom(double zoom)
{
    if (usableZoom(zoom))
        zoom_ = zoom;
}

// Flat view: half the view size divided by the zoom either side of the centre. Example: 800x600
// pixels at zoom 2 around (100,50) gives (-100,-100)-(300,200).
Extent ViewTransform::visibleExtent() const
{
    if (perspective_)
        return perspective_->groundExtent();
    const double hw = size_.width() / 2.0 / zoom_;
    const double hh = size_.height() / 2.0 / zoom_;
    return {center_.x - hw, center_.y - hh, center_.x + hw, center_.y + hh};
}

// Fits the extent whole by taking the smaller of the two axis zooms; a zero width or height leaves
// that axis out so the other decides, and a point extent gives zoom 0, which setZoom ignores while
// the centre still moves. Example: a 1000x500 extent in an 800x600 view gives zx 0.8 and zy 1.2,
// so zoom 0.8.
void ViewTransform::setVisibleExtent(const Extent& extent)
{
    if (extent.isEmpty())
        return;
    center_ = extent.center();
    const double w = extent.width();
    const double h = extent.height();
    const double zx = w > 0 ? size_.width() / w : 0;
    const double zy = h > 0 ? size_.height() / h : 0;
    double z;
    if (zx > 0 && zy > 0)
        z = std::min(zx, zy);
    else
        z = std::max(zx, zy);
    setZoom(z);
}

// Keeps the map point under the given pixel fixed: it is read before the zoom changes, then the
// centre is solved back from it with the new zoom.
void ViewTransform::zoomBy(double factor, QPointF screen)
{
    if (!usableZoom(factor) || !usableZoom(zoom_ * factor))
        return;
    const Point fixed = screenToMap(screen);
    zoom_ *= factor;
    center_.x = fixed.x - (screen.x() - size_.width() / 2.0) / zoom_;
    center_.y = fixed.y + (screen.y() - size_.height() / 2.0) / zoom_;
}

void ViewTransform::pan(QPointF offset)
{
    center_.x -= offset.x() / zoom_;
    center_.y += offset.y() / zoom_;
}

QRectF ViewTransform::mapToScreen(const Extent& e) const
{
    const QPointF a = mapToScreen(Point{e.xmin, e.ymax});
    const QPointF b = mapToScreen(Point{e.xmax, e.ymin});
    return QRectF(a, b);
}

Extent ViewTransform::screenToMap(const QRectF& r) const
{
    const Point a = screenToMap(r.topLeft());
    const Point b = screenToMap(r.bottomRight());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Example: zoom 10 at 96 dpi in metre units gives 10 / 96 * 0.0254, about 0.002646, a ratio of
// about 1:378.
double ViewTransform::scale(double dpi, double metresPerUnit) const
{
    if (dpi <= 0 || metresPerUnit <= 0)
        return 0;
    // zoom pixels show one map unit: zoom / dpi inches of screen for metresPerUnit metres.
    return zoom_ / dpi * 0.0254 / metresPerUnit;
}

// A geographic system gives the arc length of one angular unit on a circle of the semi-major axis,
// a times radians per unit; an unknown system, or a failed or non-positive lookup, gives 1, and a
// projected one its linear units.
double MetresPerUnit(const CoordinateSystem& cs)
{
    if (cs.isUnknown())
        return 1;
    if (cs.isGeographic()) {
        const OGRSpatialReference* srs = cs.ogr();
        OGRErr err = OGRERR_NONE;
        const double a = srs->GetSemiMajor(&err);
        const double radiansPerUnit = srs->GetAngularUnits(nullptr);
        if (err != OGRERR_NONE || !(a > 0) || !(radiansPerUnit > 0))
            return 1;
        return a * radiansPerUnit;
    }
    return cs.linearUnits();
}

}  // namespace gis
