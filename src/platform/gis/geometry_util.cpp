/*
 * Converts OGR geometries into lists of parts (vectors of x,y points) and back, maps geometry
 * types onto the viewer's shape types, and measures parts in the plane. PartsOf walks any geometry
 * recursively and drops Z. Collections and multipoints are flattened, and curves are replaced by
 * their linear approximation. BuildGeometry does the reverse for one shape type, skipping empty
 * parts and closing polygon rings. The distance and inside tests work on parts directly, without
 * building any OGR object.
 */
#include "platform/gis/geometry_util.h"

#include <ogr_geometry.h>

#include <cmath>
#include <limits>

namespace gis {

namespace {

// Copies only x and y of each vertex into one new part, so Z and M never reach the shape.
void AddCurve(const OGRSimpleCurve& curve, std::vector<Part>& out)
{
    Part part;
    part.reserve(static_cast<std::size_t>(curve.getNumPoints()));
    for (int i = 0; i < curve.getNumPoints(); ++i)
        part.push_back({curve.getX(i), curve.getY(i)});
    out.push_back(std::move(part));
}

// The flag is shared by reference through the recursion so that every point inside a multipoint
// appends to the one part the multipoint opened.
void Collect(const OGRGeometry& geometry, std::vector<Part>& out, bool& pointsInOnePart)
{
    if (geometry.IsEmpty())
        return;
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbPoint) {
        const OGRPoint* p = geometry.toPoint();
        // The points of a multipoint share one part.
        if (pointsInOnePart && !out.empty())
            out.back().push_back({p->getX(), p->getY()});
        else
            out.push_back({{p->getX(), p->getY()}});
        return;
    }
    if (type == wkbLineString || type == wkbLinearRing) {
        AddCurve(*geometry.toSimpleCurve(), out);
        return;
    }
    if (type == wkbPolygon) {
        for (const OGRLinearRing* ring : *geometry.toPolygon())
            AddCurve(*ring, out);
        return;
    }
    // The empty part pushed first is what the member points append to: MULTIPOINT((0 0),(1 1))
    // yields one part [(0,0),(1,1)]. An empty multipoint never gets here, because the IsEmpty
    // check returns first. The saved flag is restored afterwards for the enclosing collection.
    if (type == wkbMultiPoint) {
        const bool saved = pointsInOnePart;
        pointsInOnePart = true;
        out.emplace_back();
        for (const OGRGeometry* member : *geometry.toGeometryCollection())
            Collect(*member, out, pointsInOnePart);
        pointsInOnePart = saved;
        return;
    }
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* member : *geometry.toGeometryCollection())
            Collect(*member, out, pointsInOnePart);
        return;
    }
    // Curves, surfaces and the rest: their linear approximation.
    std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
    // The type check stops endless recursion when the approximation comes back as the same
    // unhandled type.
    if (linear && wkbFlatten(linear->getGeometryType()) != type)
        Collect(*linear, out, pointsInOnePart);
}

// Repeats the first point at the end unless the part already ends on it; an empty part gives an
// empty ring.
std::unique_ptr<OGRLinearRing> Ring(const Part& part)
{
    auto ring = std::make_unique<OGRLinearRing>();
    for (Point p : part)
        ring->addPoint(p.x, p.y);
    if (!part.empty() && !(part.front() == part.back()))
        ring->addPoint(part.front().x, part.front().y);
    return ring;
}

// Projects p onto the segment, with t clamped to [0,1]. For p(1,1), a(0,0) and b(2,0), t = 0.5,
// the nearest point is (1,0) and the distance is 1. A zero-length segment measures to a.
double SegmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

std::vector<Part> PartsOf(const OGRGeometry& geometry)
{
    std::vector<Part> out;
    bool pointsInOnePart = false;
    Collect(geometry, out, pointsInOnePart);
    return out;
}

ShapeType ShapeTypeOf(const OGRGeometry& geometry)
{
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: return ShapeType::Point;
    case wkbMultiPoint: return ShapeType::MultiPoint;
    case wkbLineString: case wkbMultiLineString: case wkbCircularString: case wkbCompoundCurve:
    case wkbMultiCurve: case wkbLinearRing:
        return ShapeType::Arc;
    case wkbPolygon: case wkbMultiPolygon: case wkbCurvePolygon: case wkbMultiSurface:
    case wkbTriangle: case wkbTIN: case wkbPolyhedralSurface:
        return ShapeType::Polygon;
    // A multipoint adds 2 so that it alone already counts as several points. POINT plus LINESTRING
    // gives Arc, and two POINTs give points = 2, which is MultiPoint.
    case wkbGeometryCollection: {
        // A collection counts as the highest dimension among its members.
        bool area = false, line = false;
        int points = 0;
        for (const OGRGeometry* member : *geometry.toGeometryCollection()) {
            switch (ShapeTypeOf(*member)) {
            case ShapeType::Polygon: area = true; break;
            case ShapeType::Arc: line = true; break;
            case ShapeType::Point: points += 1; break;
            case ShapeType::MultiPoint: points += 2; break;
            case ShapeType::Unknown: break;
            }
        }
        return area ? ShapeType::Polygon : line ? ShapeType::Arc
             : points > 1 ? ShapeType::MultiPoint : points == 1 ? ShapeType::Point : ShapeType::Unknown;
    }
    default:
        return ShapeType::Unknown;
    }
}

std::unique_ptr<OGRGeometry> BuildGeometry(ShapeType type, const std::vector<Part>& parts)
{
    switch (type) {
    // Takes the first point of the first non-empty part; with none, the point is empty.
    case ShapeType::Point: {
        for (const Part& part : parts)
            if (!part.empty())
                return std::make_unique<OGRPoint>(part.front().x, part.front().y);
        return std::make_unique<OGRPoint>();
    }
    case ShapeType::MultiPoint: {
        auto multi = std::make_unique<OGRMultiPoint>();
        for (const Part& part : parts)
            for (Point p : part)
                multi->addGeometryDirectly(new OGRPoint(p.x, p.y));
        return multi;
    }
    case ShapeType::Arc: {
        std::vector<const Part*> used;
        for (const Part& part : parts)
            if (!part.empty())
                used.push_back(&part);
        auto line = [](const Part& part) {
            auto l = std::make_unique<OGRLineString>();
            for (Point p : part)
                l->addPoint(p.x, p.y);
            return l;
        };
        // Exactly one non-empty part gives a LineString; none or several give a MultiLineString,
        // which is empty when there are none.
        if (used.size() == 1)
            return line(*used.front());
        auto multi = std::make_unique<OGRMultiLineString>();
        for (const Part* part : used)
            multi->addGeometryDirectly(line(*part).release());
        return multi;
    }
    case ShapeType::Polygon: {
        std::vector<const Part*> used;
        for (const Part& part : parts)
            if (!part.empty())
                used.push_back(&part);
        if (used.size() == 1) {
            auto polygon = std::make_unique<OGRPolygon>();
            polygon->addRingDirectly(Ring(*used.front()).release());
            return polygon;
        }
        if (used.empty())
            return std::make_unique<OGRPolygon>();
        // Several rings: holes and islands are found by nesting.
        std::vector<OGRGeometry*> polygons;
        // Each ring becomes its own polygon. These polygons are passed to organizePolygons, which
        // takes ownership of them, so only its result is owned here.
        for (const Part* part : used) {
            auto polygon = new OGRPolygon();
            polygon->addRingDirectly(Ring(*part).release());
            polygons.push_back(polygon);
        }
        int valid = 0;
        OGRGeometry* organized =
            OGRGeometryFactory::organizePolygons(polygons.data(), static_cast<int>(polygons.size()), &valid, nullptr);
        return std::unique_ptr<OGRGeometry>(organized);
    }
    // Unknown types give an empty geometry collection.
    case ShapeType::Unknown:
        break;
    }
    return std::make_unique<OGRGeometryCollection>();
}

std::unique_ptr<OGRGeometry> GeometryFromWkt(std::string_view wkt)
{
    // Copied into a std::string for a NUL-terminated buffer; the error message quotes at most 80
    // characters.
    const std::string text(wkt);
    const char* cursor = text.c_str();
    OGRGeometry* geometry = nullptr;
    if (OGRGeometryFactory::createFromWkt(&cursor, nullptr, &geometry) != OGRERR_NONE || !geometry)
        throw GisError("Not a well-known text geometry: " + text.substr(0, 80));
    return std::unique_ptr<OGRGeometry>(geometry);
}

std::string GeometryToWkt(const OGRGeometry& geometry)
{
    std::unique_ptr<OGRGeometry> flat;
    const OGRGeometry* g = &geometry;
    // Geometries with Z or M are cloned and flattened, so the text is always 2D and the caller's
    // geometry stays unchanged.
    if (OGR_GT_HasZ(geometry.getGeometryType()) || OGR_GT_HasM(geometry.getGeometryType())) {
        flat.reset(geometry.clone());
        flat->flattenTo2D();
        g = flat.get();
    }
    return g->exportToWkt();
}

double PartLength(const Part& part, bool closed)
{
    double total = 0;
    for (std::size_t i = 1; i < part.size(); ++i)
        total += std::hypot(part[i].x - part[i - 1].x, part[i].y - part[i - 1].y);
    // The closing segment is added only for more than two points, so a closed two-point part is
    // not counted twice. A closed unit square of 4 points gives 3 + 1 = 4.
    if (closed && part.size() > 2)
        total += std::hypot(part.front().x - part.back().x, part.front().y - part.back().y);
    return total;
}

double PartDistance(const Part& part, Point p, ShapeType type)
{
    double best = std::numeric_limits<double>::infinity();
    // Marker types and single-point parts measure to the nearest vertex; an empty part returns
    // infinity.
    if (type == ShapeType::Point || type == ShapeType::MultiPoint || part.size() == 1) {
        for (Point q : part)
            best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
        return best;
    }
    for (std::size_t i = 1; i < part.size(); ++i)
        best = std::min(best, SegmentDistance(p, part[i - 1], part[i]));
    if (type == ShapeType::Polygon && part.size() > 2)
        best = std::min(best, SegmentDistance(p, part.back(), part.front()));
    return best;
}

// Even-odd crossing test with a ray towards +x; fewer than 3 points is always outside.
bool InsideRing(const Part& ring, Point p)
{
    bool inside = false;
    const std::size_t n = ring.size();
    if (n < 3)
        return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point a = ring[i], b = ring[j];
        // The division only runs once the first test shows a.y and b.y on opposite sides of p.y,
        // so b.y - a.y is never zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Each containing ring flips the result, so a point inside an outer ring and one hole lies
// outside.
bool InsideRings(const std::vector<Part>& rings, Point p)
{
    bool inside = false;
    for (const Part& ring : rings)
        if (InsideRing(ring, p))
            inside = !inside;
    return inside;
}

}  // namespace gis
