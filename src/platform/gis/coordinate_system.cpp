/*
 * Wraps GDAL's OGRSpatialReference in a shared, immutable CoordinateSystem, converts points,
 * extents and geometries between two systems, and measures distance, length and area in metres.
 * Every reference built here is set to traditional GIS axis order, so x is the longitude or
 * easting, and the geodesic code passes y before x to GeographicLib's C routines, which take
 * latitude first. GDAL calls run under QuietErrors, so failures become GisError messages built
 * from GDAL's last error message. Measures are geodesic on the ellipsoid for geographic systems
 * and planar times the linear unit otherwise.
 */
#include "platform/gis/coordinate_system.h"

#include "platform/gdal_init.h"

#include <geodesic.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <string>
#include <utility>

namespace gis {

namespace {

// Keeps GDAL's own messages off stderr; the caller reports CPLGetLastErrorMsg.
struct QuietErrors {
    // Resetting clears any earlier message, so LastGdalError reports only what failed inside this
    // scope.
    QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); CPLErrorReset(); }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

std::string LastGdalError()
{
    const char* message = CPLGetLastErrorMsg();
    // Both a null and an empty message give an empty string, which callers use to leave out the
    // parenthesised reason.
    return message && *message ? std::string(message) : std::string();
}

std::shared_ptr<OGRSpatialReference> NewReference()
{
    auto srs = std::make_shared<OGRSpatialReference>();
    // Set here and again after each import, copy or clone below, so that every CoordinateSystem
    // made in this file reads x first.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

}  // namespace

CoordinateSystem CoordinateSystem::FromEpsg(int code)
{
    platform::EnsureGdalRegistered();
    QuietErrors quiet;
    auto srs = NewReference();
    // The code is looked up in PROJ's database; a code it does not know fails and is named in the
    // error.
    if (srs->importFromEPSG(code) != OGRERR_NONE)
        throw GisError("Unknown coordinate system EPSG:" + std::to_string(code));
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return CoordinateSystem(std::move(srs));
}

CoordinateSystem CoordinateSystem::FromWkt(std::string_view text)
{
    const std::string input(text);
    // Empty or whitespace-only text yields the unknown system instead of an error.
    if (input.find_first_not_of(" \t\r\n") == std::string::npos)
        return CoordinateSystem();
    platform::EnsureGdalRegistered();
    QuietErrors quiet;
    auto srs = NewReference();
    // SetFromUserInput reads WKT (also the ESRI dialect), "EPSG:n" and PROJ strings;
    // no network or file look-ups are wanted from typed text.
    if (srs->SetFromUserInput(input.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) != OGRERR_NONE) {
        std::string reason = LastGdalError();
        // Only the first 80 characters are quoted, so a long WKT text does not swamp the message.
        throw GisError("Not a coordinate system: " + input.substr(0, 80) + (reason.empty() ? "" : " (" + reason + ")"));
    }
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return CoordinateSystem(std::move(srs));
}

CoordinateSystem CoordinateSystem::FromOgr(const OGRSpatialReference* source)
{
    if (!source)
        return CoordinateSystem();
    // Clone gives this system its own copy, so the caller may free or change its reference
    // afterwards.
    auto srs = std::shared_ptr<OGRSpatialReference>(source->Clone());
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return CoordinateSystem(std::move(srs));
}

CoordinateSystem CoordinateSystem::TransverseMercator(const CoordinateSystem& base, double centralMeridian,
                                                      double latitudeOfOrigin, double scaleFactor,
                                                      double falseEasting, double falseNorthing)
{
    if (base.isUnknown())
        throw GisError("A Transverse Mercator system needs a known datum");
    QuietErrors quiet;
    auto srs = NewReference();
    // Only the geographic part of the base is kept and any projection it has is dropped: a UTM
    // base, for example, yields a Transverse Mercator on the same datum with the given parameters.
    std::unique_ptr<OGRSpatialReference> geographic(base.srs_->CloneGeogCS());
    if (!geographic)
        throw GisError("The coordinate system has no geographic base");
    if (srs->CopyGeogCSFrom(geographic.get()) != OGRERR_NONE)
        throw GisError("Cannot build a Transverse Mercator system: " + LastGdalError());
    srs->SetProjCS("Transverse_Mercator");
    // SetTM takes the latitude of origin before the central meridian, the reverse of this
    // function's parameter order.
    srs->SetTM(latitudeOfOrigin, centralMeridian, scaleFactor, falseEasting, falseNorthing);
    // Metres with factor 1, so linearUnits() of the result is 1.
    srs->SetLinearUnits(SRS_UL_METER, 1.0);
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return CoordinateSystem(std::move(srs));
}

bool CoordinateSystem::isGeographic() const
{
    return srs_ && srs_->IsGeographic();
}

bool CoordinateSystem::isProjected() const
{
    return srs_ && srs_->IsProjected();
}

namespace {

// The authority and code of the system itself (not of a part of it); either may be null.
std::pair<const char*, const char*> AuthorityOf(const OGRSpatialReference& srs)
{
    // The authority is read from the root node of the system's own kind, so a projected system
    // reports its own code and not that of its geographic base.
    const char* key = srs.IsProjected() ? "PROJCS" : srs.IsGeographic() ? "GEOGCS" : nullptr;
    return {srs.GetAuthorityName(key), srs.GetAuthorityCode(key)};
}

}  // namespace

int CoordinateSystem::epsg() const
{
    if (!srs_)
        return 0;
    const auto [name, code] = AuthorityOf(*srs_);
    if (name && code && std::string(name) == "EPSG")
        return std::atoi(code);
    return 0;
}

std::string CoordinateSystem::authorityCode() const
{
    if (!srs_)
        return {};
    const auto [name, code] = AuthorityOf(*srs_);
    if (name && code && *name && *code)
        return std::string(name) + ':' + code;
    return {};
}

std::string CoordinateSystem::wkt() const
{
    if (!srs_)
        return {};
    char* text = nullptr;
    // WKT1_GDAL is tried first; when the system cannot be written in that form, the default export
    // is tried, and the result is empty only when both fail. The GDAL-allocated text is freed with
    // CPLFree on every path.
    const char* options[] = {"FORMAT=WKT1_GDAL", nullptr};
    if (srs_->exportToWkt(&text, options) != OGRERR_NONE || !text) {
        CPLFree(text);
        text = nullptr;
        if (srs_->exportToWkt(&text) != OGRERR_NONE || !text) {
            CPLFree(text);
            return {};
        }
    }
    std::string out(text);
    CPLFree(text);
    return out;
}

std::string CoordinateSystem::name() const
{
    if (!srs_)
        return "UNKNOWN";
    const char* raw = srs_->GetName();
    // "WGS 84" becomes "WGS_84"; a missing or empty name gives "UNKNOWN", as the unknown system
    // does.
    std::string out = raw && *raw ? raw : "UNKNOWN";
    for (char& c : out)
        if (c == ' ')
            c = '_';
    return out;
}

CoordinateSystem CoordinateSystem::geographic() const
{
    if (!srs_)
        return {};
    // A geographic system returns itself and shares the same reference.
    if (srs_->IsGeographic())
        return *this;
    std::shared_ptr<OGRSpatialReference> geog(srs_->CloneGeogCS());
    if (!geog)
        return {};
    geog->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return CoordinateSystem(std::move(geog));
}

double CoordinateSystem::linearUnits() const
{
    // GetLinearUnits gives metres per unit, for example 0.3048 for feet; geographic and unknown
    // systems give 1.
    return srs_ && srs_->IsProjected() ? srs_->GetLinearUnits() : 1.0;
}

bool CoordinateSystem::isSame(const CoordinateSystem& other) const
{
    // When exactly one side is unknown the result is false; when both are unknown it is true.
    if (!srs_ || !other.srs_)
        return !srs_ && !other.srs_;
    // Copies of one CoordinateSystem share a reference, so the full comparison is skipped for
    // them.
    if (srs_ == other.srs_)
        return true;
    // The axis mapping is ignored, so only the definitions themselves are compared.
    const char* options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", nullptr};
    return srs_->IsSame(other.srs_.get(), options);
}

// ---------------------------------------------------------------------------

CoordinateTransform::CoordinateTransform(const CoordinateSystem& from, const CoordinateSystem& to)
{
    // Leaving transform_ null makes every apply an identity, and that null is what isIdentity
    // reports.
    if (from.isUnknown() || to.isUnknown() || from.isSame(to))
        return;
    QuietErrors quiet;
    transform_.reset(OGRCreateCoordinateTransformation(from.ogr(), to.ogr()));
    if (!transform_)
        throw GisError("No conversion from " + from.name() + " to " + to.name() +
                       (LastGdalError().empty() ? "" : ": " + LastGdalError()));
}

CoordinateTransform::~CoordinateTransform() = default;
CoordinateTransform::CoordinateTransform(CoordinateTransform&&) noexcept = default;
CoordinateTransform& CoordinateTransform::operator=(CoordinateTransform&&) noexcept = default;

bool CoordinateTransform::tryApply(Point& p) const
{
    // Identity: the point stays as it is and counts as converted.
    if (!transform_)
        return true;
    double x = p.x, y = p.y;
    QuietErrors quiet;
    // A point that fails, or converts to an infinite or NaN value (as points outside a
    // projection's area may), returns false and leaves p unchanged.
    if (!transform_->Transform(1, &x, &y) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    p = {x, y};
    return true;
}

Point CoordinateTransform::apply(Point p) const
{
    Point out = p;
    if (!tryApply(out))
        throw GisError("The point (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                       ") cannot be converted between the coordinate systems");
    return out;
}

Extent CoordinateTransform::apply(const Extent& e) const
{
    if (!transform_ || e.isEmpty() || e.isWholeWorld())
        return e;
    Extent out;
    QuietErrors quiet;
    // The last argument densifies each edge with 21 points, so edges that curve in the target
    // system still fall inside the bounds.
    if (transform_->TransformBounds(e.xmin, e.ymin, e.xmax, e.ymax, &out.xmin, &out.ymin, &out.xmax, &out.ymax, 21))
        return out;
    // Fall back to the corners and edge midpoints that do convert.
    for (int i = 0; i <= 20; ++i) {
        // i runs from 0 to 20, giving 21 evenly spaced positions along each edge: with xmin 0 and
        // xmax 10, fx steps by 0.5. Only points that convert are included, so the result covers
        // just the convertible part of the edges.
        const double fx = e.xmin + (e.xmax - e.xmin) * i / 20.0;
        const double fy = e.ymin + (e.ymax - e.ymin) * i / 20.0;
        for (Point p : {Point{fx, e.ymin}, Point{fx, e.ymax}, Point{e.xmin, fy}, Point{e.xmax, fy}})
            if (tryApply(p))
                out.include(p);
    }
    return out;
}

void CoordinateTransform::apply(OGRGeometry& geometry) const
{
    if (!transform_)
        return;
    QuietErrors quiet;
    if (geometry.transform(transform_.get()) != OGRERR_NONE)
        throw GisError("The geometry cannot be converted between the coordinate systems");
}

Point Transform(const CoordinateSystem& from, const CoordinateSystem& to, Point p)
{
    // A fresh transform is built on each call, so this throws the constructor's GisError when no
    // conversion exists and, from apply, when the point has no image.
    return CoordinateTransform(from, to).apply(p);
}

// ---------------------------------------------------------------------------

namespace {

struct Geodesic {
    // The ellipsoid that every geod_* call in this file measures on.
    geod_geodesic g{};
    double toDegrees = 1;  // angular unit in degrees
};

Geodesic GeodesicOf(const CoordinateSystem& cs)
{
    Geodesic out;
    const OGRSpatialReference* srs = cs.ogr();
    OGRErr err = OGRERR_NONE;
    const double a = srs->GetSemiMajor(&err);
    const double invf = srs->GetInvFlattening(&err);
    // Falls back to the WGS 84 semi-major axis when none is found; an inverse flattening of 0 or
    // less is taken as a sphere, with flattening 0.
    geod_init(&out.g, a > 0 ? a : SRS_WGS84_SEMIMAJOR, invf > 0 ? 1.0 / invf : 0.0);
    // GetAngularUnits gives radians per unit, so degrees give (pi/180)*180/pi = 1 and grads give
    // (pi/200)*180/pi = 0.9.
    out.toDegrees = srs->GetAngularUnits() * 180.0 / M_PI;
    return out;
}

double GeodesicLine(const Geodesic& geo, const OGRSimpleCurve& curve, bool close)
{
    const int n = curve.getNumPoints();
    double total = 0;
    // Adds the geodesic between each pair of neighbouring vertices. With close set, i == n adds
    // the leg from the last vertex back to the first (j is 0): a four-point ring has the legs 0-1,
    // 1-2, 2-3 and 3-0.
    for (int i = 1; i <= n; ++i) {
        if (i == n && !close)
            break;
        const int j = i == n ? 0 : i;
        double s = 0;
        // geod_inverse takes latitude before longitude, so y comes before x.
        geod_inverse(&geo.g, curve.getY(i - 1) * geo.toDegrees, curve.getX(i - 1) * geo.toDegrees,
                     curve.getY(j) * geo.toDegrees, curve.getX(j) * geo.toDegrees, &s, nullptr, nullptr);
        total += s;
    }
    return total;
}

double GeodesicRingArea(const Geodesic& geo, const OGRLinearRing& ring)
{
    const int n = ring.getNumPoints();
    // Fewer than three vertices enclose no area.
    if (n < 3)
        return 0;
    geod_polygon polygon;
    // 0 selects polygon mode, not polyline.
    geod_polygon_init(&polygon, 0);
    for (int i = 0; i < n; ++i)
        geod_polygon_addpoint(&geo.g, &polygon, ring.getY(i) * geo.toDegrees, ring.getX(i) * geo.toDegrees);
    double area = 0;
    // reverse 0 and sign 1 ask for a signed area; fabs drops the sign, which depends on the ring's
    // direction.
    geod_polygon_compute(&geo.g, &polygon, 0, 1, &area, nullptr);
    return std::fabs(area);
}

template <typename Fn>
void ForEachPart(const OGRGeometry& geometry, Fn&& fn)
{
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    // Multi-geometries and collections are walked recursively, so fn sees only single parts.
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *geometry.toGeometryCollection())
            ForEachPart(*part, fn);
    } else {
        fn(geometry);
    }
}

}  // namespace

double MetricDistance(const CoordinateSystem& cs, Point a, Point b)
{
    if (cs.isGeographic()) {
        const Geodesic geo = GeodesicOf(cs);
        double s = 0;
        geod_inverse(&geo.g, a.y * geo.toDegrees, a.x * geo.toDegrees, b.y * geo.toDegrees, b.x * geo.toDegrees,
                     &s, nullptr, nullptr);
        return s;
    }
    // Unknown systems also reach this line, and linearUnits gives 1 for them, so the result is in
    // plain map units.
    return std::hypot(b.x - a.x, b.y - a.y) * cs.linearUnits();
}

double MetricLength(const OGRGeometry& geometry, const CoordinateSystem& cs)
{
    if (!cs.isGeographic()) {
        double total = 0;
        ForEachPart(geometry, [&](const OGRGeometry& g) {
            const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
            // Curves add their planar length. Polygons add the length of each ring, so hole
            // boundaries count toward the perimeter.
            if (OGR_GT_IsCurve(type))
                total += g.toCurve()->get_Length();
            else if (OGR_GT_IsSurface(type) && type == wkbPolygon)
                for (const OGRLinearRing* ring : *g.toPolygon())
                    total += ring->get_Length();
        });
        return total * cs.linearUnits();
    }
    const Geodesic geo = GeodesicOf(cs);
    double total = 0;
    ForEachPart(geometry, [&](const OGRGeometry& g) {
        const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
        // Lines are measured open. Polygon rings are closed by the extra last-to-first leg. Other
        // part types, points among them, add nothing.
        if (type == wkbLineString || type == wkbLinearRing)
            total += GeodesicLine(geo, *g.toSimpleCurve(), false);
        else if (type == wkbPolygon)
            for (const OGRLinearRing* ring : *g.toPolygon())
                total += GeodesicLine(geo, *ring, true);
    });
    return total;
}

double MetricArea(const OGRGeometry& geometry, const CoordinateSystem& cs)
{
    if (!cs.isGeographic()) {
        double total = 0;
        ForEachPart(geometry, [&](const OGRGeometry& g) {
            if (wkbFlatten(g.getGeometryType()) == wkbPolygon)
                total += g.toPolygon()->get_Area();
        });
        const double unit = cs.linearUnits();
        // Area scales with the square of the unit: a system in feet (0.3048 m) multiplies by about
        // 0.0929.
        return total * unit * unit;
    }
    const Geodesic geo = GeodesicOf(cs);
    double total = 0;
    ForEachPart(geometry, [&](const OGRGeometry& g) {
        if (wkbFlatten(g.getGeometryType()) != wkbPolygon)
            return;
        const OGRPolygon* polygon = g.toPolygon();
        bool first = true;
        for (const OGRLinearRing* ring : *polygon) {
            const double area = GeodesicRingArea(geo, *ring);
            // The first ring is the outer boundary and the later rings are holes, so each hole's
            // area is subtracted.
            total += first ? area : -area;
            first = false;
        }
    });
    return total;
}

}  // namespace gis
