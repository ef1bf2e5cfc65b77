/*
 * Generates a seeded, repeatable catchment map and its monthly records. BuildCatchments jitters a
 * grid of vertices and gives every cell edge three wiggle points, shared by the cells on both
 * sides, then turns each attribute row into one closed polygon with its geodesic area.
 * WriteCatchmentLayer writes those polygons and their attribute columns as a WGS84 shapefile
 * layer. SynthesiseRainShares makes per-zone yearly rainfall as percentages of mean annual
 * precipitation. SynthesiseNaturalFlow turns those percentages into monthly flows scaled to each
 * catchment's MAR. BuildCatchments must run first, since the writer and the flow synthesis read
 * the ring, areaKm2 and csvRow it fills in.
 */
#include "program_folder.h"
#include "rng.h"

#include <gdal_priv.h>
#include <geodesic.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace datagen {

namespace {

// One WGS84 ellipsoid, set up on first use from its semi-major axis and flattening, serves both
// the area and the distance calculations.
const geod_geodesic& Wgs84()
{
    static const geod_geodesic geodesic = [] {
        geod_geodesic g;
        geod_init(&g, 6378137.0, 1.0 / 298.257223563);
        return g;
    }();
    return geodesic;
}

// Interior points of the edge between two grid vertices, from the first to
// the second. Each edge is keyed by its orientation and lower vertex, so the
// catchments on both sides draw the very same points.
std::vector<LonLat> EdgePoints(const LonLat& from, const LonLat& to, int orientation, int i, int j)
{
    constexpr int kInner = 3;
    // The key packs orientation, i and j into one number, for example orientation 1 at (3, 4)
    // gives 1003004, so a given edge always reseeds the same stream.
    Rng rng(Rng::SeedOf("edge", static_cast<uint64_t>(orientation * 1000000 + i * 1000 + j)));
    const double dx = to.first - from.first;
    const double dy = to.second - from.second;
    std::vector<LonLat> points;
    for (int k = 1; k <= kInner; ++k) {
        const double t = static_cast<double>(k) / (kInner + 1);
        // Each point is moved along (-dy, dx), the edge's normal scaled by its length, so the
        // wiggle stays proportional to the edge whatever its direction.
        const double offset = rng.Uniform(-0.07, 0.07);  // share of the edge length
        points.emplace_back(from.first + t * dx - offset * dy, from.second + t * dy + offset * dx);
    }
    return points;
}

// The ring must already end at a; only the interior points and b are appended. A reversed edge is
// drawn in its stored direction, from b to a, and then flipped, so the neighbouring cell sees the
// same points in the opposite order.
void AppendEdge(std::vector<LonLat>& ring, const LonLat& a, const LonLat& b, int orientation,
                int i, int j, bool reversed)
{
    auto points = reversed ? EdgePoints(b, a, orientation, i, j) : EdgePoints(a, b, orientation, i, j);
    if (reversed)
        std::reverse(points.begin(), points.end());
    ring.insert(ring.end(), points.begin(), points.end());
    ring.push_back(b);
}

} // namespace

std::vector<Catchment> BuildCatchments(const CsvTable& attributes, const CatchmentGrid& grid)
{
    // Vertex (i, j): column i from the west, row j from the north. Interior
    // vertices move by up to 18 % of a cell; the outer border stays straight
    // apart from its edge points.
    std::vector<std::vector<LonLat>> vertex(grid.cols + 1, std::vector<LonLat>(grid.rows + 1));
    Rng rng(Rng::SeedOf("vertices"));
    for (int i = 0; i <= grid.cols; ++i) {
        for (int j = 0; j <= grid.rows; ++j) {
            double lon = grid.west + i * grid.cellLon;
            double lat = grid.north - j * grid.cellLat;
            // Both offsets are drawn for every vertex, even on the border where they are
            // discarded, so each vertex takes a fixed place in the random stream.
            const double jx = rng.Uniform(-0.18, 0.18);
            const double jy = rng.Uniform(-0.18, 0.18);
            if (i > 0 && i < grid.cols)
                lon += jx * grid.cellLon;
            if (j > 0 && j < grid.rows)
                lat += jy * grid.cellLat;
            vertex[i][j] = {lon, lat};
        }
    }

    std::vector<Catchment> catchments;
    for (size_t r = 0; r < attributes.RowCount(); ++r) {
        Catchment c;
        c.name = attributes.Text(r, "NAME");
        c.zone = attributes.Text(r, "ZONE");
        c.col = static_cast<int>(attributes.Number(r, "COL"));
        c.row = static_cast<int>(attributes.Number(r, "ROW"));
        c.csvRow = r;
        // COL and ROW are cast to int, so fractional values are truncated before this range check.
        if (c.col < 0 || c.col >= grid.cols || c.row < 0 || c.row >= grid.rows)
            throw std::runtime_error("catchment " + c.name + " lies outside the grid");
        // Each row is compared with every earlier catchment, so two rows naming one cell are
        // caught whatever their order.
        for (const auto& other : catchments)
            if (other.col == c.col && other.row == c.row)
                throw std::runtime_error("catchments " + other.name + " and " + c.name +
                                         " share a grid cell");
        // Horizontal edges (orientation 0) are stored by their western vertex and vertical ones
        // (1) by their northern vertex. The southern edge of cell (i, j) is therefore the northern
        // edge of cell (i, j + 1) and is taken reversed. The ring starts and ends at tl and holds
        // 1 + 4 × 4 = 17 points.
        const int i = c.col, j = c.row;
        const LonLat tl = vertex[i][j], tr = vertex[i + 1][j];
        const LonLat br = vertex[i + 1][j + 1], bl = vertex[i][j + 1];
        c.ring.push_back(tl);
        AppendEdge(c.ring, tl, tr, 0, i, j, false);          // northern edge, eastwards
        AppendEdge(c.ring, tr, br, 1, i + 1, j, false);      // eastern edge, southwards
        AppendEdge(c.ring, br, bl, 0, i, j + 1, true);       // southern edge, westwards
        AppendEdge(c.ring, bl, tl, 1, i, j, true);           // western edge, northwards
        c.areaKm2 = GeodesicAreaKm2(c.ring);
        catchments.push_back(std::move(c));
    }
    return catchments;
}

// Expects a ring whose last point repeats the first, as BuildCatchments makes it. That point is
// dropped because geod_polygonarea closes the polygon itself. The sign of its area follows the
// winding, so the absolute value is taken, and square metres become km².
double GeodesicAreaKm2(const std::vector<LonLat>& ring)
{
    std::vector<double> lats, lons;
    for (size_t k = 0; k + 1 < ring.size(); ++k) {  // the closing point is implied
        lons.push_back(ring[k].first);
        lats.push_back(ring[k].second);
    }
    double area = 0, perimeter = 0;
    geod_polygonarea(&Wgs84(), lats.data(), lons.data(), static_cast<int>(lats.size()), &area,
                     &perimeter);
    return std::fabs(area) / 1e6;
}

// geod_inverse takes latitude before longitude, while LonLat holds longitude first, hence the
// swapped arguments. The result is in metres on the ellipsoid.
double GeodesicDistanceM(const LonLat& a, const LonLat& b)
{
    double distance = 0, azi1 = 0, azi2 = 0;
    geod_inverse(&Wgs84(), a.second, a.first, b.second, b.first, &distance, &azi1, &azi2);
    return distance;
}

// Even-odd ray cast eastwards in plain lon/lat coordinates, with no geodesic correction. b trails
// a and starts at the last point, so the closing edge is tested too. The crossing test ensures ya
// differs from yb before the division, so the zero-length edge of a closed ring is skipped.
bool RingContains(const std::vector<LonLat>& ring, const LonLat& p)
{
    bool inside = false;
    for (size_t a = 0, b = ring.size() - 1; a < ring.size(); b = a++) {
        const auto& [xa, ya] = ring[a];
        const auto& [xb, yb] = ring[b];
        if ((ya > p.second) != (yb > p.second) &&
            p.first < (xb - xa) * (p.second - ya) / (yb - ya) + xa)
            inside = !inside;
    }
    return inside;
}

// This order is both the column order of the layer and the order in which each feature is filled.
const std::vector<std::string>& CatchmentFieldNames()
{
    static const std::vector<std::string> names = {
        "NAME", "ZONE", "AREA_KM2", "LEVEL_MBGL", "DSL_M", "S_YIELD", "Q_LPS", "Q_LPS_KM2",
        "USE_LPS", "RE_DEF_PER", "RE_GRA_PER", "RE_LIM_MM", "MAP_MM", "MAR_MM", "MAE_MM",
        "BF_DEFAULT", "BF_HUGHES", "BF_PITMAN", "BF_SCHULTZ", "BF_VTONDER", "NOFLOW_PER",
        "ET_EXT_M", "ET_RIP_PER", "ET_JAN_MM", "ET_FEB_MM", "ET_MAR_MM", "ET_APR_MM",
        "ET_MAY_MM", "ET_JUN_MM", "ET_JUL_MM", "ET_AUG_MM", "ET_SEP_MM", "ET_OCT_MM",
        "ET_NOV_MM", "ET_DEC_MM", "RD_POP", "RD_BHN_LPD", "RD_DEP_PER"};
    return names;
}

// AREA_KM2 comes from the computed ring area, rounded to 0.01. Q_LPS_KM2 is Q_LPS divided by that
// area, rounded to 0.0001; for example 12 l/s over 250 km² gives 0.048. Every other field is read
// from the attribute column of the same name at the catchment's csvRow, so the table must have all
// of them.
void WriteCatchmentLayer(const std::vector<Catchment>& catchments, const CsvTable& attributes,
                         const std::string& shpPath)
{
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver)
        throw std::runtime_error("GDAL has no shapefile driver");
    std::unique_ptr<GDALDataset> ds(driver->Create(shpPath.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        throw std::runtime_error("cannot create " + shpPath + ": " + CPLGetLastErrorMsg());
    OGRSpatialReference srs;
    srs.SetWellKnownGeogCS("WGS84");
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    char** options = CSLSetNameValue(nullptr, "ENCODING", "UTF-8");
    // The .dbf header holds a date; a fixed one keeps every build's layer the
    // same, byte for byte, whatever the day.
    options = CSLSetNameValue(options, "DBF_DATE_LAST_UPDATE", "2026-01-01");
    OGRLayer* layer = ds->CreateLayer("[QUAT]", &srs, wkbPolygon, options);
    CSLDestroy(options);
    if (!layer)
        throw std::runtime_error("cannot create the catchment layer: " + std::string(CPLGetLastErrorMsg()));
    for (const auto& name : CatchmentFieldNames()) {
        const bool text = name == "NAME" || name == "ZONE";
        OGRFieldDefn field(name.c_str(), text ? OFTString : OFTReal);
        // NAME and ZONE are strings 16 wide; all other fields are reals 18 wide with 6 decimals.
        field.SetWidth(text ? 16 : 18);
        if (!text)
            field.SetPrecision(6);
        if (layer->CreateField(&field) != OGRERR_NONE)
            throw std::runtime_error("cannot add field " + name);
    }
    for (const auto& c : catchments) {
        OGRFeature feature(layer->GetLayerDefn());
        for (const auto& name : CatchmentFieldNames()) {
            if (name == "NAME")
                feature.SetField(name.c_str(), c.name.c_str());
            else if (name == "ZONE")
                feature.SetField(name.c_str(), c.zone.c_str());
            else if (name == "AREA_KM2")
                feature.SetField(name.c_str(), std::round(c.areaKm2 * 100) / 100);
            else if (name == "Q_LPS_KM2")
                feature.SetField(name.c_str(),
                                 std::round(attributes.Number(c.csvRow, "Q_LPS") / c.areaKm2 * 1e4) / 1e4);
            else
                feature.SetField(name.c_str(), attributes.Number(c.csvRow, name));
        }
        // c.ring already repeats its first point, so the linear ring is written closed. addRing
        // and SetGeometry each copy, so these locals can go out of scope after CreateFeature.
        OGRLinearRing ring;
        for (const auto& [lon, lat] : c.ring)
            ring.addPoint(lon, lat);
        OGRPolygon polygon;
        polygon.addRing(&ring);
        feature.SetGeometry(&polygon);
        if (layer->CreateFeature(&feature) != OGRERR_NONE)
            throw std::runtime_error("cannot write catchment " + c.name);
    }
    // As with the boundary layer, only errors raised while closing are checked after GDALClose.
    CPLErrorReset();
    GDALClose(ds.release());
    if (CPLGetLastErrorType() >= CE_Failure)
        throw std::runtime_error("cannot finish " + shpPath + ": " + CPLGetLastErrorMsg());
}

// Reads each zone's twelve monthly columns, October to September, and returns kRecordYears records
// per zone in zone-then-year order. Each value is that month's percentage of mean annual
// precipitation for that year.
std::vector<MonthlyRecord> SynthesiseRainShares(const CsvTable& zones)
{
    static const char* kMonths[12] = {"OCT", "NOV", "DEC", "JAN", "FEB", "MAR",
                                      "APR", "MAY", "JUN", "JUL", "AUG", "SEP"};
    // One regional anomaly per year (wet and dry spells persist a little),
    // shared by all zones, plus each zone's own.
    std::vector<double> regional(kRecordYears);
    Rng common(Rng::SeedOf("regional rainfall"));
    // An AR(1) series: each year keeps 0.3 of the previous anomaly and adds fresh noise with sd
    // 0.2, and all zones share it.
    double previous = 0;
    for (int y = 0; y < kRecordYears; ++y) {
        previous = 0.3 * previous + common.Normal(0, 0.2);
        regional[y] = previous;
    }
    std::vector<MonthlyRecord> records;
    for (size_t z = 0; z < zones.RowCount(); ++z) {
        const std::string zone = zones.Text(z, "ZONE");
        std::array<double, 12> pattern{};
        double total = 0, largest = 0;
        for (int m = 0; m < 12; ++m) {
            pattern[m] = zones.Number(z, kMonths[m]);
            total += pattern[m];
            largest = std::max(largest, pattern[m]);
        }
        Rng rng(Rng::SeedOf(zone, 17));
        std::vector<MonthlyRecord> zoneRecords;
        double sum = 0;
        for (int y = 0; y < kRecordYears; ++y) {
            const double anomaly = regional[y] + rng.Normal(0, 0.08);
            // Subtracting half the summed variances of the regional and zone draws keeps the mean
            // of the lognormal factor close to 1.
            const double yearFactor = std::exp(anomaly - 0.5 * (0.2 * 0.2 + 0.08 * 0.08));
            MonthlyRecord record{zone, kFirstRecordYear + y, {}};
            for (int m = 0; m < 12; ++m) {
                // Dry-season months vary more, relative to their mean.
                const double sd = 0.25 + 0.4 * (1.0 - pattern[m] / largest);
                const double monthFactor = std::exp(rng.Normal(0, sd) - 0.5 * sd * sd);
                // pattern[m] / total × 100 is the month's mean share, for example 15 out of a
                // pattern total of 100 gives 15 %, before the two random factors are applied.
                record.values[m] = pattern[m] / total * 100.0 * yearFactor * monthFactor;
                sum += record.values[m];
            }
            zoneRecords.push_back(record);
        }
        // The record's mean year is exactly the mean annual precipitation.
        const double scale = 100.0 * kRecordYears / sum;
        for (auto& record : zoneRecords) {
            for (auto& v : record.values)
                v = std::round(v * scale * 100) / 100;
            records.push_back(record);
        }
    }
    return records;
}

// Returns one record per rainfall year for each catchment, in catchment order, with monthly flows
// in million m³. MAR mm × km² / 1000 gives million m³, for example 50 mm over 200 km² gives 10.
std::vector<MonthlyRecord> SynthesiseNaturalFlow(const std::vector<Catchment>& catchments,
                                                 const CsvTable& attributes,
                                                 const std::vector<MonthlyRecord>& rain)
{
    std::vector<MonthlyRecord> records;
    for (const auto& c : catchments) {
        const double map = attributes.Number(c.csvRow, "MAP_MM");
        const double mar = attributes.Number(c.csvRow, "MAR_MM");
        const double meanAnnualMcm = mar * c.areaKm2 / 1000.0;
        std::vector<const MonthlyRecord*> zoneRain;
        for (const auto& r : rain)
            if (r.key == c.zone)
                zoneRain.push_back(&r);
        if (zoneRain.empty())
            throw std::runtime_error("catchment " + c.name + ": no rainfall for zone " + c.zone);
        // Quick flow from the rain above a monthly threshold, plus a slow
        // store that drains between storms; scaled to the catchment's MAR.
        Rng rng(Rng::SeedOf(c.name, 29));
        // Monthly rain below 4.5 % of MAP gives no excess; with MAP 600 mm the threshold is 27 mm.
        const double threshold = 0.045 * map;
        double store = 0;
        std::vector<MonthlyRecord> own;
        double sum = 0;
        for (const auto* r : zoneRain) {
            MonthlyRecord record{c.name, r->year, {}};
            for (int m = 0; m < 12; ++m) {
                // 0.0072 is half of 0.12², so this local factor averages about 1.
                const double local = std::exp(rng.Normal(0, 0.12) - 0.0072);
                // The share values are percentages of MAP; 12 with MAP 600 gives 72 mm.
                const double rainMm = r->values[m] / 100.0 * map * local;
                const double excess = std::pow(std::max(0.0, rainMm - threshold), 1.5);
                // The store carries on across year boundaries within a catchment and starts at
                // zero for each new catchment.
                store = 0.8 * store + 0.2 * excess;
                record.values[m] = 0.6 * excess + 0.4 * store;
                sum += record.values[m];
            }
            own.push_back(record);
        }
        // The driest months fall dry: as many as the catchment's no-flow
        // percentage says, the rest lowered by the same cut-off.
        std::vector<double> all;
        for (const auto& record : own)
            all.insert(all.end(), record.values.begin(), record.values.end());
        std::sort(all.begin(), all.end());
        // The no-flow share is clamped to 0–95 %. At 20 % of 600 months, 120 are dry and the
        // cut-off is the 120th smallest value. Ties at the cut-off can zero more months, and with
        // no dry months the cut-off is 0 and nothing changes.
        const double noFlow = std::clamp(attributes.Number(c.csvRow, "NOFLOW_PER"), 0.0, 95.0) / 100.0;
        const size_t dry = static_cast<size_t>(std::floor(noFlow * static_cast<double>(all.size())));
        const double cutoff = dry > 0 ? all[dry - 1] : 0.0;
        sum = 0;
        for (auto& record : own)
            for (auto& v : record.values) {
                v = v > cutoff ? v - cutoff : 0.0;
                sum += v;
            }
        // The scale makes the mean year equal meanAnnualMcm; if every month is zero, the scale is
        // 0 and the records stay zero. Values are rounded to 0.0001.
        const double scale = sum > 0 ? meanAnnualMcm * static_cast<double>(own.size()) / sum : 0;
        for (auto& record : own) {
            for (auto& v : record.values)
                v = std::round(v * scale * 1e4) / 1e4;
            records.push_back(record);
        }
    }
    return records;
}

} // namespace datagen
