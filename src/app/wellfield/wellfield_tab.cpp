/*
 * Measures, for the well-field drawdown run, the metre distances between boreholes and from each
 * borehole to every no-flow and river boundary, and marks which borehole pairs have a boundary on
 * the straight line between them. It also reduces a value series to its minimum, maximum, average
 * and last value, and writes the comma-separated summary. Each boundary's text is parsed once by
 * BoundaryGeometry and measured against every well by PointToGeometry. The readable geometries are
 * then reused for every sight line. Numbers in the summary go through Fixed, so each row has the
 * same twenty fields as the header.
 */
#include "app/wellfield/wellfield_tab.h"

#include "map/coord_helpers.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "platform/gis/geometry_util.h"
#include "platform/gis/topology.h"

#include <ogr_geometry.h>

#include <cmath>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>

namespace {

// A boundary's geometry from its well-known text; null when it has none or
// the text cannot be read (its distances then cannot be had).
std::unique_ptr<OGRGeometry> BoundaryGeometry(const std::string& wkt)
{
    // An empty text, a parse that throws and a parse that yields an empty geometry are treated
    // alike, so the caller only sees null or a usable geometry.
    if (wkt.empty())
        return nullptr;
    try {
        std::unique_ptr<OGRGeometry> geometry = gis::GeometryFromWkt(wkt);
        if (!geometry || geometry->IsEmpty())
            return nullptr;
        return geometry;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Metres from the point to the geometry, measured as the map measures a
// point against a feature: the planar distance in degrees (0 inside an area),
// taken as a stretch of the reference system's equator.
std::optional<double> PointToGeometry(const gis::CoordinateSystem& cs, double x, double y,
                                      const OGRGeometry* geometry)
{
    if (!geometry)
        return std::nullopt;
    const gis::ShapeType type = gis::ShapeTypeOf(*geometry);
    const std::vector<gis::Part> parts = gis::PartsOf(*geometry);
    const gis::Point p{x, y};
    double planar = std::numeric_limits<double>::infinity();
    // A point inside a polygon's rings is at distance 0. Outside, or for lines and points, the
    // nearest part wins. With no parts the distance stays infinite and becomes empty below.
    if (type == gis::ShapeType::Polygon && gis::InsideRings(parts, p))
        planar = 0;
    else
        for (const gis::Part& part : parts)
            planar = std::min(planar, gis::PartDistance(part, p, type));
    if (!std::isfinite(planar))
        return std::nullopt;
    // The degree distance is converted by measuring from (0,0) to (planar,0) along the equator, so
    // 0.01 degrees becomes whatever the system gives for 0.01 degrees of longitude there. A
    // negative result is read as no distance.
    const double metres = gismap::CoordCalcDistance(cs, 0, 0, planar, 0);
    if (metres < 0)
        return std::nullopt;
    return metres;
}

std::optional<double> PointToPoint(const gis::CoordinateSystem& cs, double x0, double y0, double x1, double y1)
{
    const double metres = gismap::CoordCalcDistance(cs, x0, y0, x1, y1);
    if (metres < 0)
        return std::nullopt;
    return metres;
}

std::string Fixed(double value, int decimals)
{
    // Locale-free, so a decimal comma can never split a field.
    char buffer[400];
    // Fixed notation of the largest double needs about 309 integer digits, so 400 characters
    // leaves room for the few decimals asked for here.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

} // namespace

DrawdownGeometry WellfieldGeometry(const gis::CoordinateSystem& cs, const std::vector<TObjectBorehole*>& wells,
                                   const std::vector<TObjectNoflow*>& noflows,
                                   const std::vector<TObjectRiver*>& rivers)
{
    DrawdownGeometry g;
    std::vector<std::unique_ptr<OGRGeometry>> boundaries;
    auto addBoundaries = [&](const auto& list, std::vector<std::string>& names,
                             std::vector<std::vector<std::optional<double>>>& distances) {
        // Every boundary gets a name and a row of per-well distances, even an unreadable one, so
        // the rows stay aligned with the names. Only readable geometries join the list that the
        // sight lines are tested against.
        for (const auto* boundary : list) {
            names.push_back(boundary->ObjName);
            std::unique_ptr<OGRGeometry> geometry = BoundaryGeometry(boundary->WKT);
            std::vector<std::optional<double>> row;
            for (const TObjectBorehole* well : wells)
                row.push_back(PointToGeometry(cs, well->X, well->Y, geometry.get()));
            distances.push_back(std::move(row));
            if (geometry)
                boundaries.push_back(std::move(geometry));
        }
    };
    addBoundaries(noflows, g.NoflowNames, g.NoflowDistance);
    addBoundaries(rivers, g.RiverNames, g.RiverDistance);

    // Both orders of each pair are measured, so the matrices are full n by n. The diagonal stays
    // empty and unblocked.
    const std::size_t n = wells.size();
    g.WellDistance.assign(n, std::vector<std::optional<double>>(n));
    g.SightBlocked.assign(n, std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const TObjectBorehole& a = *wells[i];
            const TObjectBorehole& b = *wells[j];
            g.WellDistance[i][j] = PointToPoint(cs, a.X, a.Y, b.X, b.Y);
            OGRLineString sight;
            sight.addPoint(a.X, a.Y);
            sight.addPoint(b.X, b.Y);
            // No-flow and river boundaries block alike, and one intersection is enough.
            for (const auto& boundary : boundaries)
                if (gis::Relate(*boundary, sight, gis::Relation::Intersect)) {
                    g.SightBlocked[i][j] = true;
                    break;
                }
        }
    return g;
}

void SeriesStatistics(const TValueSeriesArray& series, double& AMin, double& AMax, double& AAvg, double& ALast)
{
    if (series.empty()) {
        AMin = AMax = AAvg = ALast = -1;
        return;
    }
    // Example: y values 3, 1, 5 give minimum 1, maximum 5, average 3 and last 5.
    AMin = AMax = series.front().y;
    double sum = series.front().y;
    ALast = series.back().y;
    for (std::size_t k = 1; k < series.size(); ++k) {
        const double y = series[k].y;
        sum += y;
        if (y < AMin)
            AMin = y;
        if (y > AMax)
            AMax = y;
    }
    AAvg = sum / static_cast<double>(series.size());
}

std::string WellfieldExportHeader()
{
    return "Name,Q (l/s),Q Step (L/s),Static WL (mbgl),Water Strike (mbgl),Blow Yield (L/s),"
           "Transmissivity (m2/d),Storativity,Effective Radius (m),Radius of Influence Drawdown (m),"
           "Parameter (X),X_Value,X_Minimum,X_Maximum,X_Average,X_Last,AbsHigh,RecHigh,RecLow,AbsLow";
}

std::string WellfieldExportRow(const TObjectBorehole& b)
{
    std::string row = b.ObjName;
    auto add = [&row](const std::string& field) { row.append(1, ',').append(field); };
    // The order follows the header: five inflow and level fields, then transmissivity, storativity
    // (six decimals), effective radius, radius of influence, the parameter name and its nine
    // values. With the name that makes twenty fields.
    for (double v : {b.Q, b.QInc, b.StatWL, b.Strike, b.Yield})
        add(Fixed(v, 2));
    add(Fixed(BoreholeT(b), 2));
    add(Fixed(BoreholeS(b), 6));
    add(Fixed(BoreholeRadius(b), 1));
    add(Fixed(b.RadiusDD, 3));
    add(b.Param);
    for (double v : {b.ParVal, b.ParMin, b.ParMax, b.ParAvg, b.ParLast, b.AbsHigh, b.RecHigh, b.RecLow, b.AbsLow})
        add(Fixed(v, 2));
    return row;
}
