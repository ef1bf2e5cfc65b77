/*
 * Extent arithmetic in which an empty extent (min above max) never satisfies a test: contains and
 * intersects are false for it, intersected gives the default empty extent, inflated returns it
 * unchanged and include skips it.
 */
#include "platform/gis/types.h"

#include <algorithm>

namespace gis {

namespace {
// The largest finite double; WholeWorld builds its bounds from exactly this value and isWholeWorld
// compares with it.
constexpr double kBig = std::numeric_limits<double>::max();
}

Extent Extent::WholeWorld()
{
    return Extent(-kBig, -kBig, kBig, kBig);
}

bool Extent::isWholeWorld() const
{
    return xmin == -kBig && ymin == -kBig && xmax == kBig && ymax == kBig;
}

bool Extent::contains(const Extent& e) const
{
    return !e.isEmpty() && !isEmpty() && e.xmin >= xmin && e.xmax <= xmax && e.ymin >= ymin && e.ymax <= ymax;
}

bool Extent::intersects(const Extent& e) const
{
    return !isEmpty() && !e.isEmpty() && e.xmin <= xmax && e.xmax >= xmin && e.ymin <= ymax && e.ymax >= ymin;
}

// Separate or empty inputs give the default empty extent; extents that only touch give one of zero
// width or height.
Extent Extent::intersected(const Extent& e) const
{
    if (!intersects(e))
        return Extent();
    return Extent(std::max(xmin, e.xmin), std::max(ymin, e.ymin), std::min(xmax, e.xmax), std::min(ymax, e.ymax));
}

Extent Extent::united(const Extent& e) const
{
    Extent out = *this;
    out.include(e);
    return out;
}

Extent Extent::inflated(double dx, double dy) const
{
    if (isEmpty())
        return *this;
    return Extent(xmin - dx, ymin - dy, xmax + dx, ymax + dy);
}

// Works from an empty extent too: the default bounds lose every min and max, so including (3,4)
// into an empty extent gives (3,4)-(3,4).
void Extent::include(Point p)
{
    xmin = std::min(xmin, p.x);
    ymin = std::min(ymin, p.y);
    xmax = std::max(xmax, p.x);
    ymax = std::max(ymax, p.y);
}

// An empty e leaves this extent unchanged.
void Extent::include(const Extent& e)
{
    if (e.isEmpty())
        return;
    xmin = std::min(xmin, e.xmin);
    ymin = std::min(ymin, e.ymin);
    xmax = std::max(xmax, e.xmax);
    ymax = std::max(ymax, e.ymax);
}

}  // namespace gis
