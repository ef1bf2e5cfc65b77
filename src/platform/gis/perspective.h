#pragma once
// The map's plane seen in perspective from a camera (the 3D view): where a
// ground point shows on the screen, which pixel looks at which ground point,
// and the parts of rings and lines inside the drawn region. Only ground in
// front of the camera and within a margin of the view's edges is in that
// region, so nothing behind the camera is ever projected and every projected
// point stays near the view.

#include "platform/gis/types.h"

#include <QPointF>
#include <QSize>
#include <QTransform>

#include <array>
#include <optional>
#include <vector>

namespace gis {

// A camera over the map: its position in map units (z: height above the
// map), the compass direction it looks in (degrees clockwise from north) and
// its tilt (degrees from looking straight down towards the horizon).
struct Camera {
    double x = 0;
    double y = 0;
    double z = 1;
    double heading = 0;
    double tilt = 45;
    bool operator==(const Camera&) const = default;

    // The ground point it looks at, shown at the view's centre.
    Point target() const;
    // Its distance from that point.
    double distance() const;
    // The camera that looks at `target` from `distance` away, facing and tilted so.
    static Camera Looking(Point target, double distance, double heading, double tilt);
};

class Perspective {
public:
    // Half the horizontal angle of view.
    static constexpr double kHalfFovDegrees = 30;
    // Pixels beyond the view's edges still inside the drawn region: symbols
    // and wide lines cut at the region's edge end out of sight.
    static constexpr double kMargin = 64;
    // Nearest ground drawn, along the view, as a fraction of the camera's height.
    static constexpr double kNear = 1e-3;
    // The ground farther than this many camera heights is left out: it would
    // show only as the horizon's line.
    static constexpr double kFar = 1000;

    Perspective(const Camera& camera, QSize viewSize);

    const Camera& camera() const { return camera_; }
    QSize viewSize() const { return size_; }

    // Whether the ground point lies in the drawn region.
    bool inRegion(Point p) const;
    // Where the ground point shows; meaningful only inside the drawn region.
    QPointF project(Point p) const
    {
        const double d = depth_.at(p);
        return {size_.width() / 2.0 + focal_ * right_.at(p) / d, size_.height() / 2.0 - focal_ * up_.at(p) / d};
    }
    // The ground point a pixel shows; none above the horizon.
    std::optional<Point> groundAt(QPointF screen) const;
    // The map-to-screen projection (exact for ground in front of the camera).
    QTransform transform() const;

    // The part of a closed ring inside the drawn region (one ring, maybe empty).
    void clipRing(const std::vector<Point>& ring, std::vector<Point>& out) const;
    // The pieces of a line inside the drawn region.
    void clipLine(const std::vector<Point>& line, std::vector<std::vector<Point>>& out) const;
    // Whether every point is inside the drawn region (nothing to clip).
    bool allInRegion(const std::vector<Point>& points) const;

    // The map rectangle around the drawn region, up to kFar heights away.
    Extent groundExtent() const;

private:
    // a x + b y + c at a ground point.
    struct Affine {
        double a = 0, b = 0, c = 0;
        double at(Point p) const { return a * p.x + b * p.y + c; }
        Affine operator*(double k) const { return {a * k, b * k, c * k}; }
        Affine operator+(const Affine& o) const { return {a + o.a, b + o.b, c + o.c}; }
        Affine operator-(const Affine& o) const { return {a - o.a, b - o.b, c - o.c}; }
    };

    Camera camera_;
    QSize size_;
    double focal_ = 1;
    // A ground point in the camera's frame: along the view, to the right, up the screen.
    Affine depth_, right_, up_;
    // The drawn region: where all of them are zero or more.
    std::array<Affine, 5> bounds_;
};

}  // namespace gis
