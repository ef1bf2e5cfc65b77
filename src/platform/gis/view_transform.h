#pragma once
// The screen/map transform of a view: a centre in map units, a zoom in pixels
// per map unit and a view size in pixels. Screen y grows downwards, map y upwards.
// The 3D view's transform is a camera's perspective of the map instead.

#include "platform/gis/perspective.h"
#include "platform/gis/types.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

#include <optional>

namespace gis {

class CoordinateSystem;

class ViewTransform {
public:
    ViewTransform() = default;
    // The transform that shows the extent whole and centred in a view of that size.
    static ViewTransform Fitted(const Extent& extent, QSize size);
    // The map as the camera sees it in a view of that size. Centre, zoom and
    // their changes belong to the flat view and mean nothing here.
    static ViewTransform Seen(const Camera& camera, QSize size);

    // The camera's perspective, for the 3D view's transform; else null.
    const Perspective* perspective() const { return perspective_ ? &*perspective_ : nullptr; }

    QSize viewSize() const { return size_; }
    // Keeps the centre and the zoom.
    void setViewSize(QSize size)
    {
        size_ = size;
        if (perspective_)
            perspective_.emplace(perspective_->camera(), size);
    }

    double zoom() const { return zoom_; }
    // About the centre; values that are not positive and finite are ignored.
    void setZoom(double zoom);
    Point center() const { return center_; }
    void setCenter(Point center) { center_ = center; }

    // The map rectangle the view shows (in 3D: around the ground it shows).
    Extent visibleExtent() const;
    // Shows the whole extent, centred; an empty extent changes nothing, and an
    // extent of no width or height keeps the zoom and only centres on it.
    void setVisibleExtent(const Extent& extent);
    // Multiplies the zoom by the factor, keeping the map point under the screen point fixed.
    void zoomBy(double factor, QPointF screen);
    // Moves the picture by a screen offset (the map follows the mouse).
    void pan(QPointF screenOffset);

    // In 3D, only for ground in the perspective's drawn region.
    QPointF mapToScreen(Point p) const
    {
        if (perspective_)
            return perspective_->project(p);
        return {(p.x - center_.x) * zoom_ + size_.width() / 2.0, size_.height() / 2.0 - (p.y - center_.y) * zoom_};
    }
    // In 3D, no number for a pixel above the horizon.
    Point screenToMap(QPointF s) const
    {
        if (perspective_)
            return groundAt(s);
        return {center_.x + (s.x() - size_.width() / 2.0) / zoom_, center_.y - (s.y() - size_.height() / 2.0) / zoom_};
    }
    QRectF mapToScreen(const Extent& e) const;
    // The map extent covered by a screen rectangle (corners in any order).
    Extent screenToMap(const QRectF& r) const;

    // The ratio of a distance on screen to the same distance on the ground
    // (1/50000 for 1:50000), at the given dots per inch and metres per map unit.
    double scale(double dpi, double metresPerUnit) const;

private:
    Point groundAt(QPointF screen) const;

    QSize size_{1, 1};
    Point center_{0, 0};
    double zoom_ = 1;
    std::optional<Perspective> perspective_;
};

// Metres per map unit of a system: its linear unit when projected, the length of
// one degree on the equator of its ellipsoid when geographic, 1 when unknown.
double MetresPerUnit(const CoordinateSystem& cs);

}  // namespace gis
