// The catchment layer "[QUAT]" as the start-up and the unit commands read it.
#include "program_folder_paths.h"

#include "platform/gdal_init.h"

#include <gdal_priv.h>
#include <geodesic.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The attributes the unit commands copy, field names exact.
const std::vector<std::string> kFields = {
    "NAME", "ZONE", "AREA_KM2", "LEVEL_MBGL", "DSL_M", "S_YIELD", "Q_LPS", "Q_LPS_KM2", "USE_LPS",
    "RE_DEF_PER", "RE_GRA_PER", "RE_LIM_MM", "MAP_MM", "MAR_MM", "MAE_MM", "BF_DEFAULT", "BF_HUGHES",
    "BF_PITMAN", "BF_SCHULTZ", "BF_VTONDER", "NOFLOW_PER", "ET_EXT_M", "ET_RIP_PER", "ET_JAN_MM",
    "ET_FEB_MM", "ET_MAR_MM", "ET_APR_MM", "ET_MAY_MM", "ET_JUN_MM", "ET_JUL_MM", "ET_AUG_MM",
    "ET_SEP_MM", "ET_OCT_MM", "ET_NOV_MM", "ET_DEC_MM", "RD_POP", "RD_BHN_LPD", "RD_DEP_PER"};

// One catchment feature as read during suite set-up. It holds its two text attributes and every
// numeric kFields attribute the layer has, keyed by field name. It also owns a copy of its
// geometry, which stays null when the feature had none.
struct Quat {
    std::string name, zone;
    std::map<std::string, double> value;
    std::unique_ptr<OGRGeometry> geometry;
};

// The shapefile is opened once for the whole suite, and its name, flattened geometry type, datum
// check, field list and every feature are cached in static members, so each test only reads those
// members. A failing ASSERT in set-up returns early and leaves the later members at their
// defaults.
class CatchmentLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGdalRegistered();
        const std::string path = ProgramDir() + "/Database/[QUAT].shp";
        std::unique_ptr<GDALDataset> ds(
            GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
        ASSERT_TRUE(ds) << path;
        ASSERT_EQ(ds->GetLayerCount(), 1);
        OGRLayer* layer = ds->GetLayer(0);
        layerName_ = layer->GetName();
        // wkbFlatten drops the Z and M flags, so a 2.5D polygon layer still compares equal to
        // wkbPolygon.
        geometryType_ = wkbFlatten(layer->GetGeomType());
        const OGRSpatialReference* srs = layer->GetSpatialRef();
        // True only for a geographic (latitude/longitude) reference whose DATUM attribute contains
        // both "WGS" and "84"; a layer with no spatial reference gives false.
        geographicWgs84_ = srs && srs->IsGeographic() && std::string(srs->GetAttrValue("DATUM")).find("WGS") != std::string::npos &&
                           std::string(srs->GetAttrValue("DATUM")).find("84") != std::string::npos;
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        // Names and types are kept in layer order, so the first test can check the order as well
        // as the names.
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            fields_.emplace_back(defn->GetFieldDefn(i)->GetNameRef(), defn->GetFieldDefn(i)->GetType());
        for (auto& feature : *layer) {
            Quat q;
            q.name = feature->GetFieldAsString("NAME");
            q.zone = feature->GetFieldAsString("ZONE");
            // NAME and ZONE are read as strings. A numeric field absent from the layer is left out
            // of the map, so a later value.at() for it throws.
            for (const auto& name : kFields)
                if (name != "NAME" && name != "ZONE" && defn->GetFieldIndex(name.c_str()) >= 0)
                    q.value[name] = feature->GetFieldAsDouble(name.c_str());
            // The geometry belongs to the feature, which the loop frees on each step, so a clone
            // is kept.
            if (feature->GetGeometryRef())
                q.geometry.reset(feature->GetGeometryRef()->clone());
            quats_.push_back(std::move(q));
        }
    }
    // Frees the cloned geometries after the last test; the other statics keep their values.
    static void TearDownTestSuite() { quats_.clear(); }

    static inline std::string layerName_;
    static inline OGRwkbGeometryType geometryType_ = wkbUnknown;
    static inline bool geographicWgs84_ = false;
    static inline std::vector<std::pair<std::string, OGRFieldType>> fields_;
    static inline std::vector<Quat> quats_;
};

// Ellipsoidal area in km² of the exterior ring on the WGS84 ellipsoid (semi-major axis 6378137 m,
// flattening 1/298.257223563). Interior rings are ignored, and y is taken as latitude and x as
// longitude.
double GeodesicAreaKm2(const OGRPolygon& polygon)
{
    geod_geodesic g;
    geod_init(&g, 6378137.0, 1.0 / 298.257223563);
    const OGRLinearRing* ring = polygon.getExteriorRing();
    std::vector<double> lats, lons;
    // A closed ring repeats its first point at the end, so the last point is skipped;
    // geod_polygonarea closes the polygon itself.
    for (int i = 0; i + 1 < ring->getNumPoints(); ++i) {
        lons.push_back(ring->getX(i));
        lats.push_back(ring->getY(i));
    }
    double area = 0, perimeter = 0;
    geod_polygonarea(&g, lats.data(), lons.data(), static_cast<int>(lats.size()), &area, &perimeter);
    // The sign of the area follows ring direction, hence fabs; dividing by 1e6 turns m² into km²,
    // so 2.5e8 m² gives 250 km².
    return std::fabs(area) / 1e6;
}

TEST_F(CatchmentLayer, IsAGeographicPolygonLayerWithEveryAttributeTheUnitsCopy)
{
    for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) {
        EXPECT_TRUE(std::filesystem::exists(ProgramDir() + "/Database/[QUAT]" + extension)) << extension;
    }
    EXPECT_EQ(layerName_, "[QUAT]");
    EXPECT_EQ(geometryType_, wkbPolygon);
    EXPECT_TRUE(geographicWgs84_);
    // ASSERT rather than EXPECT, so the index loop below cannot read past the end of fields_.
    ASSERT_EQ(fields_.size(), kFields.size());
    for (size_t i = 0; i < kFields.size(); ++i) {
        EXPECT_EQ(fields_[i].first, kFields[i]);
        const bool text = kFields[i] == "NAME" || kFields[i] == "ZONE";
        EXPECT_EQ(fields_[i].second, text ? OFTString : OFTReal) << kFields[i];
    }
}

TEST_F(CatchmentLayer, CatchmentsAreNamedUniquelyAndGroupedIntoAFewRainZones)
{
    ASSERT_GE(quats_.size(), 24u);
    // The whole name must match one capital letter, two digits and one capital letter, as in
    // "Y12C".
    const std::regex style("[A-Z][0-9]{2}[A-Z]");
    std::set<std::string> names, zones;
    for (const auto& q : quats_) {
        EXPECT_TRUE(std::regex_match(q.name, style)) << q.name;
        // insert reports false in .second for a name already seen, which flags a duplicate.
        EXPECT_TRUE(names.insert(q.name).second) << q.name;
        EXPECT_FALSE(q.zone.empty()) << q.name;
        zones.insert(q.zone);
    }
    EXPECT_GE(zones.size(), 3u);
    EXPECT_LE(zones.size(), 8u);
}

TEST_F(CatchmentLayer, PolygonsTileTheAreaWithoutGapsOrOverlaps)
{
    double sum = 0;
    std::unique_ptr<OGRGeometry> all;
    for (const auto& q : quats_) {
        ASSERT_TRUE(q.geometry) << q.name;
        EXPECT_TRUE(q.geometry->IsValid()) << q.name;
        // get_Area is planar, in squared degrees. That is enough here because the union below is
        // measured in the same units.
        sum += q.geometry->toPolygon()->get_Area();
        // Union returns a new geometry owned by the caller. reset frees the previous running
        // union, and the first catchment seeds it with a clone.
        all.reset(all ? all->Union(q.geometry.get()) : q.geometry->clone());
    }
    // Overlaps would make the union smaller than the sum; gaps would leave
    // holes or several parts.
    ASSERT_EQ(wkbFlatten(all->getGeometryType()), wkbPolygon);
    EXPECT_EQ(all->toPolygon()->getNumInteriorRings(), 0);
    // The tolerance is relative: one part in a billion of the summed area.
    EXPECT_NEAR(all->toPolygon()->get_Area(), sum, sum * 1e-9);
    // Counts pairs whose shared boundary is a line. Touches means the boundaries meet but the
    // interiors do not, and an intersection of dimension 1 is linear, so a pair meeting only at a
    // corner point does not count.
    int neighbours = 0;
    for (size_t a = 0; a < quats_.size(); ++a)
        for (size_t b = a + 1; b < quats_.size(); ++b)
            if (quats_[a].geometry->Touches(quats_[b].geometry.get())) {
                std::unique_ptr<OGRGeometry> border(quats_[a].geometry->Intersection(quats_[b].geometry.get()));
                neighbours += border && border->getDimension() == 1;
            }
    // For example, 24 catchments need at least 24 pairs that share a border line.
    EXPECT_GE(neighbours, static_cast<int>(quats_.size()));  // borders are shared lines
}

TEST_F(CatchmentLayer, AttributesArePhysicallyPlausible)
{
    for (const auto& q : quats_) {
        const auto& v = q.value;
        // Adds the catchment name to every failure reported in this iteration.
        SCOPED_TRACE(q.name);
        // The stored area must agree with the geodesic area of the polygon to within 0.006 km².
        EXPECT_NEAR(v.at("AREA_KM2"), GeodesicAreaKm2(*q.geometry->toPolygon()), 0.006);
        EXPECT_GT(v.at("AREA_KM2"), 100);
        // Flow per unit area: Q_LPS 500 over AREA_KM2 250 must give 2.0, within 1e-4.
        EXPECT_NEAR(v.at("Q_LPS_KM2"), v.at("Q_LPS") / v.at("AREA_KM2"), 1e-4);
        EXPECT_GT(v.at("S_YIELD"), 0);
        EXPECT_LT(v.at("S_YIELD"), 0.3);
        EXPECT_GT(v.at("ET_EXT_M"), 0);
        EXPECT_GT(v.at("LEVEL_MBGL"), 0);
        EXPECT_GT(v.at("DSL_M"), 0);
        EXPECT_LT(v.at("USE_LPS"), v.at("Q_LPS"));
        EXPECT_GT(v.at("MAP_MM"), 200);
        EXPECT_LT(v.at("MAR_MM"), 0.25 * v.at("MAP_MM"));
        EXPECT_GT(v.at("MAE_MM"), v.at("MAP_MM"));  // semi-arid
        EXPECT_GT(v.at("RE_DEF_PER"), 0);
        EXPECT_LT(v.at("RE_DEF_PER"), 20);
        EXPECT_GE(v.at("NOFLOW_PER"), 0);
        EXPECT_LT(v.at("NOFLOW_PER"), 100);
        EXPECT_GT(v.at("RD_POP"), 0);
        EXPECT_GT(v.at("RD_BHN_LPD"), 0);
        // Baseflow is part of the runoff.
        const double runoffMcm = v.at("MAR_MM") * v.at("AREA_KM2") / 1000;
        // MAR_MM times AREA_KM2 over 1000 is runoff in million m³; for example, 20 mm over 300 km²
        // gives 6. Each baseflow estimate must be positive and below half of that.
        for (const char* bf : {"BF_DEFAULT", "BF_HUGHES", "BF_PITMAN", "BF_SCHULTZ", "BF_VTONDER"}) {
            EXPECT_GT(v.at(bf), 0) << bf;
            EXPECT_LT(v.at(bf), 0.5 * runoffMcm) << bf;
        }
        // Evaporation peaks in the southern summer.
        EXPECT_GT(v.at("ET_JAN_MM"), 1.5 * v.at("ET_JUN_MM"));
    }
}

TEST_F(CatchmentLayer, EveryCatchmentHasRainfallByZoneAndNaturalFlowMatchingItsRunoff)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((ProgramDir() + "/Karvelin.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Prepares the SQL and binds key to its single placeholder. It returns the first column of the
    // first row as a double, or -1 when there is no row, and finalizes the statement on every
    // call.
    const auto scalar = [&](const std::string& sql, const std::string& key) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        // SQLITE_TRANSIENT makes SQLite take its own copy of the key text.
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        const double value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    };
    for (const auto& q : quats_) {
        SCOPED_TRACE(q.name);
        // The number of rainfall rows for the catchment's zone, taken as years, must be at least
        // 70.
        const double rainYears = scalar("SELECT COUNT(*) FROM [WR_Rain] WHERE ZONE=?", q.zone);
        EXPECT_GE(rainYears, 70);
        // The flow table must hold as many rows for the catchment's name as the rain table holds
        // for its zone.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM [WR_Flow] WHERE NAME=?", q.name), rainYears);
        // Sums each row's months from October to September and averages the sums over the rows.
        // The mean must lie within 1% of the runoff volume worked out from MAR_MM and AREA_KM2.
        const double meanAnnual = scalar("SELECT AVG(VAL_OCT+VAL_NOV+VAL_DEC+VAL_JAN+VAL_FEB+VAL_MAR+VAL_APR+"
                                         "VAL_MAY+VAL_JUN+VAL_JUL+VAL_AUG+VAL_SEP) FROM [WR_Flow] WHERE NAME=?", q.name);
        const double runoffMcm = q.value.at("MAR_MM") * q.value.at("AREA_KM2") / 1000;
        EXPECT_NEAR(meanAnnual, runoffMcm, 0.01 * runoffMcm);
        EXPECT_GT(meanAnnual, q.value.at("BF_DEFAULT"));  // the separation target can be met
    }
    sqlite3_close(db);
}

} // namespace
