/*
 * Projects the ground plane through a tilted, headed camera onto the screen. The constructor turns
 * the camera into three affine functions of ground x and y (depth, right, up) and five affine
 * bounds. inRegion, allInRegion and both clippers test points against those bounds, project
 * divides by depth, and groundAt runs a pixel's ray back down to the ground.
 */
#include "platform/gis/perspective.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gis {

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Where the segment from p to q crosses the bound, given the bound's values there.
Point crossing(Point p, Point q, double vp, double vq)
{
    // t is where the bound's linear value reaches zero. Callers pass vp and vq of opposite signs,
    // so the denominator is never zero; for example, vp = -1 and vq = 3 give t = 0.25.
    const double t = vp / (vp - vq);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

}  // namespace

Point Camera::target() const
{
    // The view ray meets the ground z·tan(tilt) ahead, east by sin and north by cos of the
    // heading. For example, z 100, tilt 45 and heading 90 put the target 100 units east.
    const double ahead = z * std::tan(radians(tilt));
    return {x + std::sin(radians(heading)) * ahead, y + std::cos(radians(heading)) * ahead};
}

double Camera::distance() const
{
    return z / std::cos(radians(tilt));
}

Camera Camera::Looking(Point target, double distance, double heading, double tilt)
{
    // This is the inverse of target(): Looking(p, d, h, t).target() is p and distance() is d,
    // since z = d·cos t makes z·tan t = d·sin t.
    const double ahead = distance * std::sin(radians(tilt));
    return Camera{target.x - std::sin(radians(heading)) * ahead, target.y - std::cos(radians(heading)) * ahead,
                  distance * std::cos(radians(tilt)), heading, tilt};
}

Perspective::Perspective(const Camera& camera, QSize viewSize)
    : camera_(camera), size_(std::max(viewSize.width(), 1), std::max(viewSize.height(), 1))
{
    const double w = size_.width();
    const double h = size_.height();
    // The focal length is in pixels. For example, an 800-pixel-wide view at 30 degrees gives 400 /
    // tan 30 ≈ 693.
    focal_ = w / 2 / std::tan(radians(kHalfFovDegrees));
    const double sh = std::sin(radians(camera.heading));
    const double ch = std::cos(radians(camera.heading));
    const double st = std::sin(radians(camera.tilt));
    const double ct = std::cos(radians(camera.tilt));
    // The camera looks along (st sh, st ch, -ct); its right is (ch, -sh, 0)
    // and the screen's up (ct sh, ct ch, st). For a ground point, each is an
    // affine function of x and y.
    const double k = camera.x * sh + camera.y * ch;
    // Each component is the dot product of (ground point − camera) with one axis, expanded into
    // a·x + b·y + c.
    depth_ = {st * sh, st * ch, -st * k + camera.z * ct};
    right_ = {ch, -sh, -camera.x * ch + camera.y * sh};
    up_ = {ct * sh, ct * ch, -ct * k - camera.z * st};
    // A point in front shows within the grown view exactly where these hold
    // (the screen position times the depth is affine too).
    const double mx = w / 2 + kMargin;
    const double my = h / 2 + kMargin;
    // The first bound keeps ground at least kNear·z ahead. The other four demand
    // |focal·right/depth| ≤ mx and |focal·up/depth| ≤ my, multiplied through by the positive depth
    // so they stay affine; an 800×600 view gives mx 464 and my 364.
    bounds_ = {depth_ - Affine{0, 0, kNear * camera.z}, right_ * focal_ + depth_ * mx, depth_ * mx - right_ * focal_,
               depth_ * my - up_ * focal_, up_ * focal_ + depth_ * my};
}

bool Perspective::inRegion(Point p) const
{
    return std::all_of(bounds_.begin(), bounds_.end(), [p](const Affine& bound) { return bound.at(p) >= 0; });
}

bool Perspective::allInRegion(const std::vector<Point>& points) const
{
    for (const Point& p : points)
        for (const Affine& bound : bounds_)
            if (!(bound.at(p) >= 0))
                return false;
    return true;
}

std::optional<Point> Perspective::groundAt(QPointF screen) const
{
    const double st = std::sin(radians(camera_.tilt));
    const double ct = std::cos(radians(camera_.tilt));
    const double sh = std::sin(radians(camera_.heading));
    const double ch = std::cos(radians(camera_.heading));
    const double a = (screen.x() - size_.width() / 2.0) / focal_;
    const double b = (size_.height() / 2.0 - screen.y()) / focal_;
    // The pixel's ray: the view's direction, a to the right and b up.
    const double dx = st * sh + a * ch + b * ct * sh;
    const double dy = st * ch - a * sh + b * ct * ch;
    const double dz = -ct + b * st;
    // A ray not pointing down, or a NaN, never meets the ground, so pixels at or above the horizon
    // return nothing.
    if (!(dz < -1e-12))
        return std::nullopt;
    const double s = camera_.z / -dz;
    return Point{camera_.x + s * dx, camera_.y + s * dy};
}

QTransform Perspective::transform() const
{
    const double w2 = size_.width() / 2.0;
    const double h2 = size_.height() / 2.0;
    // Screen x·depth and y·depth form a projective QTransform with depth as w. The arguments are
    // ordered so that each affine's a, b and c multiply x, y and 1.
    const Affine x = depth_ * w2 + right_ * focal_;
    const Affine y = depth_ * h2 - up_ * focal_;
    return QTransform(x.a, y.a, depth_.a, x.b, y.b, depth_.b, x.c, y.c, depth_.c);
}

void Perspective::clipRing(const std::vector<Point>& ring, std::vector<Point>& out) const
{
    // One bound after another; each cut keeps a single ring, as the region is convex.
    out = ring;
    std::vector<Point> next;
    // Each bound keeps the vertices inside it and adds a crossing wherever an edge enters or
    // leaves. For example, a square with one corner cut off becomes a pentagon.
    for (const Affine& bound : bounds_) {
        const std::size_t n = out.size();
        if (n == 0)
            return;
        next.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& prev = out[(i + n - 1) % n];
            const Point& cur = out[i];
            const double vp = bound.at(prev);
            const double vc = bound.at(cur);
            if (vc >= 0) {
                if (vp < 0)
                    next.push_back(crossing(prev, cur, vp, vc));
                next.push_back(cur);
            } else if (vp >= 0) {
                next.push_back(crossing(prev, cur, vp, vc));
            }
        }
        out.swap(next);
    }
}

void Perspective::clipLine(const std::vector<Point>& line, std::vector<std::vector<Point>>& out) const
{
    out.clear();
    bool open = false;  // the last piece ends where the next segment starts
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point p = line[i - 1];
        const Point q = line[i];
        double t0 = 0;
        double t1 = 1;
        for (const Affine& bound : bounds_) {
            const double vp = bound.at(p);
            const double vq = bound.at(q);
            if (vp < 0 && vq < 0) {
                t0 = 2;
                break;
            }
            if (vp < 0)
                t0 = std::max(t0, vp / (vp - vq));
            else if (vq < 0)
                t1 = std::min(t1, vp / (vp - vq));
        }
        if (!(t0 <= t1)) {
            open = false;
            continue;
        }
        const Point a{p.x + t0 * (q.x - p.x), p.y + t0 * (q.y - p.y)};
        const Point b{p.x + t1 * (q.x - p.x), p.y + t1 * (q.y - p.y)};
        // A new piece starts unless the previous segment ended inside and this one starts inside.
        // A line that leaves the region and returns therefore yields two pieces.
        if (!open || t0 > 0)
            out.push_back({a});
        out.back().push_back(b);
        open = t1 >= 1;
    }
}

Extent Perspective::groundExtent() const
{
    // The region clipped against this square gives the extent's points; if the clip is empty, the
    // Extent stays as default-built.
    const double far = kFar * camera_.z;
    const std::vector<Point> square{{camera_.x - far, camera_.y - far},
                                    {camera_.x + far, camera_.y - far},
                                    {camera_.x + far, camera_.y + far},
                                    {camera_.x - far, camera_.y + far}};
    std::vector<Point> seen;
    clipRing(square, seen);
    Extent extent;
    for (const Point& p : seen)
        extent.include(p);
    return extent;
}

}  // namespace gis
