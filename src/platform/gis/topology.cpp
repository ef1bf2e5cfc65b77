/*
 * Wraps OGR's GEOS-backed relations and set operations for whole geometries. Each public call
 * except RectangleGeometry and RelateByCode silences CPL error output for its own duration through
 * a scoped handler. Intersection and Union repair both inputs with MakeValid first, and they and
 * Buffer turn a null or empty result into a null pointer; callers own every geometry returned.
 */
#include "platform/gis/topology.h"

#include <ogr_geometry.h>

namespace gis {

namespace {

// The handler is pushed on construction and popped on destruction, so it is restored on every
// return path, including the returns inside Relate's switch.
struct QuietErrors {
    QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

// Takes ownership of the raw OGR result at once, so an empty geometry is freed when null is
// answered.
std::unique_ptr<OGRGeometry> NonEmpty(OGRGeometry* geometry)
{
    std::unique_ptr<OGRGeometry> out(geometry);
    if (!out || out->IsEmpty())
        return nullptr;
    return out;
}

}  // namespace

// The ring repeats its first corner to close itself, and the polygon takes ownership of the ring.
std::unique_ptr<OGRGeometry> RectangleGeometry(const Extent& e)
{
    auto ring = new OGRLinearRing();
    ring->addPoint(e.xmin, e.ymin);
    ring->addPoint(e.xmax, e.ymin);
    ring->addPoint(e.xmax, e.ymax);
    ring->addPoint(e.xmin, e.ymax);
    ring->addPoint(e.xmin, e.ymin);
    auto polygon = std::make_unique<OGRPolygon>();
    polygon->addRingDirectly(ring);
    return polygon;
}

bool Relate(const OGRGeometry& a, const OGRGeometry& b, Relation relation)
{
    QuietErrors quiet;
    switch (relation) {
    case Relation::Equality: return a.Equals(&b);
    case Relation::Disjoint: return a.Disjoint(&b);
    case Relation::Intersect: return a.Intersects(&b);
    case Relation::Touch: return a.Touches(&b);
    case Relation::Overlap: return a.Overlaps(&b);
    case Relation::Cross: return a.Crosses(&b);
    case Relation::Within: return a.Within(&b);
    case Relation::Contains: return a.Contains(&b);
    case Relation::InteriorsIntersect:
        // DE-9IM "T********": they meet, and not only on their boundaries.
        return a.Intersects(&b) && !a.Touches(&b);
    }
    return false;
}

// Codes 0..7 are mapped onto Relation by the enumerators' numeric values.
bool RelateByCode(const OGRGeometry& a, const OGRGeometry& b, int code)
{
    if (code < 0 || code > 7)
        return false;
    return Relate(a, b, static_cast<Relation>(code));
}

// A valid input is cloned unchanged, and when repair gives null the unrepaired clone is answered,
// so the result is never null.
std::unique_ptr<OGRGeometry> MakeValid(const OGRGeometry& geometry)
{
    QuietErrors quiet;
    if (geometry.IsValid())
        return std::unique_ptr<OGRGeometry>(geometry.clone());
    std::unique_ptr<OGRGeometry> valid(geometry.MakeValid());
    if (!valid)
        return std::unique_ptr<OGRGeometry>(geometry.clone());
    return valid;
}

std::unique_ptr<OGRGeometry> Intersection(const OGRGeometry& a, const OGRGeometry& b)
{
    const auto va = MakeValid(a);
    const auto vb = MakeValid(b);
    QuietErrors quiet;
    return NonEmpty(va->Intersection(vb.get()));
}

std::unique_ptr<OGRGeometry> Union(const OGRGeometry& a, const OGRGeometry& b)
{
    const auto va = MakeValid(a);
    const auto vb = MakeValid(b);
    QuietErrors quiet;
    return NonEmpty(va->Union(vb.get()));
}

std::unique_ptr<OGRGeometry> Buffer(const OGRGeometry& geometry, double distance, int quadrantSegments)
{
    QuietErrors quiet;
    return NonEmpty(geometry.Buffer(distance, quadrantSegments));
}

}  // namespace gis
