#pragma once
// Coordinate systems (OGRSpatialReference, traditional GIS axis order: x is the
// longitude or easting), transforms between them, and metric measures.

#include "platform/gis/types.h"

#include <memory>
#include <string>
#include <string_view>

class OGRSpatialReference;
class OGRCoordinateTransformation;
class OGRGeometry;

namespace gis {

// A shared, immutable system; the default one is "no system" (name "UNKNOWN").
class CoordinateSystem {
public:
    CoordinateSystem() = default;

    // Each throws GisError naming the input when it does not describe a system.
    static CoordinateSystem FromEpsg(int code);
    // WKT (1 or 2, also the ESRI dialect), "EPSG:n" or a PROJ string; empty text gives no system.
    static CoordinateSystem FromWkt(std::string_view text);
    // A copy of the given reference; null gives no system.
    static CoordinateSystem FromOgr(const OGRSpatialReference* srs);
    // Transverse Mercator in metres on the datum of the given (geographic or
    // projected) system; throws when that system is unknown.
    static CoordinateSystem TransverseMercator(const CoordinateSystem& base, double centralMeridian,
                                               double latitudeOfOrigin = 0, double scaleFactor = 1,
                                               double falseEasting = 0, double falseNorthing = 0);

    bool isUnknown() const { return !srs_; }
    bool isGeographic() const;
    bool isProjected() const;
    // The EPSG code of the system itself, 0 when it has none.
    int epsg() const;
    // The system's own authority and code ("EPSG:4326", "ESRI:102022"), empty when it has none.
    std::string authorityCode() const;
    // WKT 1 text, empty when unknown.
    std::string wkt() const;
    // The system's name with blanks as underscores ("WGS_84"); "UNKNOWN" when none.
    std::string name() const;
    // The geographic system beneath (itself when geographic); unknown when unknown.
    CoordinateSystem geographic() const;
    // Metres per linear unit of a projected system (1 otherwise).
    double linearUnits() const;

    // Same definition (not just same name); two unknown systems are the same.
    bool isSame(const CoordinateSystem& other) const;

    // The reference itself (null when unknown); its axis order is traditional.
    const OGRSpatialReference* ogr() const { return srs_.get(); }

private:
    explicit CoordinateSystem(std::shared_ptr<const OGRSpatialReference> srs) : srs_(std::move(srs)) {}
    std::shared_ptr<const OGRSpatialReference> srs_;
};

// Point and extent conversion. Identity when the systems are the same or either is unknown.
class CoordinateTransform {
public:
    CoordinateTransform(const CoordinateSystem& from, const CoordinateSystem& to);
    ~CoordinateTransform();
    CoordinateTransform(CoordinateTransform&&) noexcept;
    CoordinateTransform& operator=(CoordinateTransform&&) noexcept;

    bool isIdentity() const { return !transform_; }
    // Throws GisError when the point has no image in the target system.
    Point apply(Point p) const;
    bool tryApply(Point& p) const;
    // The bounds of the converted extent (edges densified). Whole world and empty stay as they are.
    Extent apply(const Extent& e) const;
    // Converts the geometry in place; throws GisError on failure.
    void apply(OGRGeometry& geometry) const;

private:
    std::unique_ptr<OGRCoordinateTransformation> transform_;
};

// Convenience: one point from one system into another (unchanged when either is unknown).
Point Transform(const CoordinateSystem& from, const CoordinateSystem& to, Point p);

// Metric measures of coordinates in the given system: geodesic on the system's
// ellipsoid when geographic, planar times the linear unit when projected, and
// plain planar map units when the system is unknown.
double MetricDistance(const CoordinateSystem& cs, Point a, Point b);
// Length of lines, perimeter of areas (rings closed), 0 for points.
double MetricLength(const OGRGeometry& geometry, const CoordinateSystem& cs);
// Area of polygons in square metres (holes subtracted), 0 for others.
double MetricArea(const OGRGeometry& geometry, const CoordinateSystem& cs);

}  // namespace gis
