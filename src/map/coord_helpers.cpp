/*
 * Turns map coordinates into a sheet code and into metres. Every distance ends in
 * CoordCalcDistance, which projects both points onto a Transverse Mercator system made from the
 * map's geographic one. The point-to-point and point-to-shape helpers hand it a planar map
 * distance as a stretch of equator from the origin. Failures give -1.
 */
#include "map/coord_helpers.h"

#include "platform/gis/shape.h"

#include <cmath>

namespace gismap {

namespace {

// The letter of one subdivision: A lower left, B right, C upper, D upper right.
char Quadrant(double dx, double dy, double half)
{
    if (dy > half)
        return dx > half ? 'D' : 'C';
    return dx > half ? 'B' : 'A';
}

}  // namespace

std::string CoordTopoReference(double x, double y, const std::string& csName)
{
    if (csName != "WGS_84")
        return "N/A";
    // Signs are dropped, so (-12.7, 45.3) gives "4512". The half degree (dx 0.7, dy 0.3) gives B;
    // after 0.5 comes off dx, the quarter (dx 0.2, dy 0.3) gives C, making "4512BC".
    const double lon = std::fabs(x);
    const double lat = std::fabs(y);
    const double lonWhole = std::trunc(lon);
    const double latWhole = std::trunc(lat);
    std::string code = std::to_string(static_cast<long long>(latWhole)) +
                       std::to_string(static_cast<long long>(lonWhole));
    double dx = lon - lonWhole;
    double dy = lat - latWhole;
    code += Quadrant(dx, dy, 0.5);
    if (dx > 0.5)
        dx -= 0.5;
    if (dy > 0.5)
        dy -= 0.5;
    code += Quadrant(dx, dy, 0.25);
    return code;
}

double CoordCalcDistance(const gis::CoordinateSystem& cs, double x0, double y0, double x1, double y1)
{
    if (cs.isUnknown() || cs.name() == "UNKNOWN" || !cs.isGeographic())
        return -1;
    try {
        const gis::CoordinateSystem reference = gis::CoordinateSystem::TransverseMercator(cs, 0);
        const gis::CoordinateTransform toReference(cs, reference);
        const gis::Point a = toReference.apply(gis::Point{x0, y0});
        const gis::Point b = toReference.apply(gis::Point{x1, y1});
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        return std::isfinite(d) ? d : -1;
    } catch (const gis::GisError&) {
        return -1;
    }
}

double CoordPointToPoint(const gis::CoordinateSystem& cs, double x0, double y0, double x1, double y1)
{
    if (cs.isUnknown())
        return -1;
    // From (0,0) to (3,4) is 5 map units, measured as (0,0) to (5,0).
    return CoordCalcDistance(cs, 0, 0, std::hypot(x1 - x0, y1 - y0), 0);
}

double CoordPointToShape(const gis::CoordinateSystem& cs, double x, double y, const gis::Shape* shape)
{
    if (cs.isUnknown() || !shape)
        return -1;
    const double d = shape->distanceTo(gis::Point{x, y});
    if (d < 0)
        return -1;
    return CoordCalcDistance(cs, 0, 0, d, 0);
}

}  // namespace gismap
