// The sample monitoring workbook, read the way the workbook import reads it:
// through GDAL's XLSX driver with the first row as column names.
#include "program_folder_paths.h"

#include "database/schema.h"
#include "base/day_count.h"
#include "platform/gdal_init.h"
#include "program_folder.h"
#include "sqlite_db.h"

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One cell as read. set is false for an empty or null cell, text is GDAL's string form, and number
// stays 0 for empty and text cells, so a test reading number sees 0 there.
struct Cell {
    bool set = false;
    std::string text;
    double number = 0;  // numbers as they are; dates as day counts
};

// A worksheet as plain data: fields keep GDAL's column order and types, and each row maps a column
// name to its cell.
struct Worksheet {
    std::string name;
    std::vector<std::pair<std::string, OGRFieldType>> fields;
    std::vector<std::map<std::string, Cell>> rows;

    // Returns pointers into rows, valid while the worksheet lives. Matching on the SiteName text
    // is exact, and a sheet without a SiteName column throws std::out_of_range from at.
    std::vector<const std::map<std::string, Cell>*> RowsOf(const std::string& site) const
    {
        std::vector<const std::map<std::string, Cell>*> result;
        for (const auto& row : rows)
            if (row.at("SiteName").text == site)
                result.push_back(&row);
        return result;
    }
};

std::string Upper(std::string text)
{
    // Passing each char through unsigned char keeps std::toupper defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

class SampleWorkbook : public ::testing::Test {
protected:
    // Reads the workbook once for the whole suite into sheets_, which every test then reads.
    static void SetUpTestSuite()
    {
        platform::EnsureGdalRegistered();
        const std::string path = ProgramDir() + "/Samples/Monitoring.xlsx";
        // OGR_XLSX_HEADERS=FORCE makes GDAL take the first row as column names. It is set only
        // around the open and cleared right after, so later GDAL opens on this thread read headers
        // the default way.
        CPLSetThreadLocalConfigOption("OGR_XLSX_HEADERS", "FORCE");
        std::unique_ptr<GDALDataset> ds(
            GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
        CPLSetThreadLocalConfigOption("OGR_XLSX_HEADERS", nullptr);
        // When the open fails, the ASSERT returns from SetUpTestSuite and sheets_ stays empty.
        ASSERT_TRUE(ds) << path;
        for (auto* layer : ds->GetLayers()) {
            Worksheet sheet;
            sheet.name = layer->GetName();
            OGRFeatureDefn* defn = layer->GetLayerDefn();
            for (int i = 0; i < defn->GetFieldCount(); ++i)
                sheet.fields.emplace_back(defn->GetFieldDefn(i)->GetNameRef(), defn->GetFieldDefn(i)->GetType());
            for (auto& feature : *layer) {
                std::map<std::string, Cell> row;
                for (int i = 0; i < defn->GetFieldCount(); ++i) {
                    Cell cell;
                    // IsFieldSetAndNotNull tells an empty cell apart from a zero.
                    cell.set = feature->IsFieldSetAndNotNull(i);
                    cell.text = feature->GetFieldAsString(i);
                    const OGRFieldType type = defn->GetFieldDefn(i)->GetType();
                    if (cell.set && (type == OFTDate || type == OFTDateTime)) {
                        int y = 0, mo = 0, d = 0, h = 0, mi = 0, tz = 0;
                        float s = 0;
                        // A date cell becomes the EncodeDate day count plus the time as a fraction
                        // of a day: 06:30:00 adds (21600 + 1800) / 86400 ≈ 0.271.
                        feature->GetFieldAsDateTime(i, &y, &mo, &d, &h, &mi, &s, &tz);
                        cell.number = EncodeDate(y, mo, d) + (h * 3600 + mi * 60 + s) / 86400.0;
                    } else if (cell.set && type != OFTString) {
                        cell.number = feature->GetFieldAsDouble(i);
                    }
                    // Cells are keyed by column name, so of two columns with one name only the
                    // last cell remains.
                    row[sheet.fields[i].first] = cell;
                }
                sheet.rows.push_back(std::move(row));
            }
            sheets_.push_back(std::move(sheet));
        }
    }
    static void TearDownTestSuite() { sheets_.clear(); }

    // Searches by exact sheet name; a missing sheet throws, which gtest reports as a failure of
    // the test that asked.
    static const Worksheet& Sheet(const std::string& name)
    {
        for (const auto& sheet : sheets_)
            if (sheet.name == name)
                return sheet;
        throw std::runtime_error("no worksheet " + name);
    }
    // Maps each site name to its type from "Site Info"; a repeated name keeps the type of its last
    // row.
    static std::map<std::string, std::string> SiteTypes()
    {
        std::map<std::string, std::string> types;
        for (const auto& row : Sheet("Site Info").rows)
            types[row.at("SiteName").text] = row.at("SiteType").text;
        return types;
    }

    // The boreholes with an abstraction rate, whatever their site type.
    static std::set<std::string> Pumped()
    {
        // An unset abstraction cell reads 0, so a hole with a blank rate is not counted as pumped.
        std::set<std::string> pumped;
        for (const auto& row : Sheet("BH Info").rows)
            if (row.at("Abstraction L/s").number > 0)
                pumped.insert(row.at("SiteName").text);
        return pumped;
    }
    // Demands exactly one row for the site, so callers read its fields without choosing among
    // several.
    static const std::map<std::string, Cell>& Row(const std::string& sheet, const std::string& site)
    {
        const auto rows = Sheet(sheet).RowsOf(site);
        if (rows.size() != 1)
            throw std::runtime_error(sheet + " has no single row of " + site);
        return *rows.front();
    }

    // Shared by every test in the suite: filled by SetUpTestSuite and emptied by
    // TearDownTestSuite.
    static inline std::vector<Worksheet> sheets_;
};

// A local plane in metres around the well field, near enough for distances
// of a few kilometres.
OGRPoint Metres(double lon, double lat)
{
    // The cosine is fixed at latitude -28.8, so one degree of longitude becomes about 111320 ×
    // 0.876 ≈ 97,550 m and one degree of latitude 110,570 m.
    constexpr double kLat = -28.8;
    return OGRPoint(lon * 111320.0 * std::cos(kLat * M_PI / 180), lat * 110570.0);
}
std::unique_ptr<OGRGeometry> InMetres(const OGRGeometry& geometry)
{
    std::unique_ptr<OGRGeometry> copy(geometry.clone());
    // Treats the geometry as a line string and rescales each vertex of the clone in place, leaving
    // the feature's own geometry as it was.
    OGRLineString* line = copy->toLineString();
    for (int i = 0; i < line->getNumPoints(); ++i) {
        const OGRPoint p = Metres(line->getX(i), line->getY(i));
        line->setPoint(i, p.getX(), p.getY());
    }
    return copy;
}

TEST_F(SampleWorkbook, HasTheFourteenWorksheetsShapedLikeTheMonitoringTables)
{
    ASSERT_EQ(sheets_.size(), schema::MonitoringTables().size());
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        SCOPED_TRACE(table.name);
        const Worksheet& sheet = Sheet(table.name);
        EXPECT_FALSE(sheet.rows.empty()) << "every table gets rows";
        // Time Chemistry carries the sample's extra analysis columns after the schema's own, each
        // a Float with size 0.
        std::vector<schema::Field> columns = table.fields;
        if (table.name == "Time Chemistry")
            for (const std::string& name : datagen::SampleChemistryColumns())
                columns.push_back({name, schema::FieldType::Float, 0});
        ASSERT_EQ(sheet.fields.size(), columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            const schema::Field& column = columns[i];
            const auto& [field, type] = sheet.fields[i];
            EXPECT_EQ(field, column.name);
            // A column with no set cell skips the type check, since the import has no value in it
            // to convert.
            bool anySet = false;
            for (const auto& row : sheet.rows)
                anySet = anySet || row.at(field).set;
            // A value the declared type cannot take would fail the import.
            if (column.type == schema::FieldType::Float && anySet) {
                EXPECT_TRUE(type == OFTReal || type == OFTInteger || type == OFTInteger64) << field;
            }
            if (column.type == schema::FieldType::Date && anySet) {
                EXPECT_TRUE(type == OFTDate || type == OFTDateTime) << field;
            }
            // Text lengths are checked on every row; an empty cell has empty text and passes.
            if (column.type == schema::FieldType::Text) {
                for (const auto& row : sheet.rows) {
                    EXPECT_LE(row.at(field).text.size(), static_cast<size_t>(column.size))
                        << field << " '" << row.at(field).text << "'";
                }
            }
        }
    }
}

TEST_F(SampleWorkbook, SitesOfEveryTypeLieInsideTheSampleCatchments)
{
    platform::EnsureGdalRegistered();
    const std::string layerPath = ProgramDir() + "/Database/[QUAT].shp";
    std::unique_ptr<GDALDataset> quat(
        GDALDataset::Open(layerPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    ASSERT_TRUE(quat);
    const Worksheet& info = Sheet("Site Info");
    EXPECT_GE(info.rows.size(), 25u);
    std::set<std::string> names, types, standards;
    for (const auto& row : Sheet("Site Standard").rows)
        standards.insert(row.at("Standard").text);
    for (const auto& row : info.rows) {
        const std::string name = row.at("SiteName").text;
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second);
        types.insert(row.at("SiteType").text);
        const std::string standard = row.at("Standard").text;
        // A site's standard may be blank, "DEFAULT" in any case, or a name listed on the Site
        // Standard sheet.
        EXPECT_TRUE(standard.empty() || Upper(standard) == "DEFAULT" || standards.count(standard)) << standard;
        // The coordinates are used as they stand, in the layer's own units. Each point must fall
        // in exactly one catchment polygon, so a point outside all of them, or inside two that
        // overlap, fails.
        OGRPoint point(row.at("Xcoord").number, row.at("Ycoord").number);
        int containing = 0;
        for (auto& feature : *quat->GetLayer(0))
            containing += feature->GetGeometryRef()->Contains(&point);
        EXPECT_EQ(containing, 1);
        EXPECT_GT(row.at("Zcoord").number, 0);
    }
    // All five site types that the other tests rely on must appear.
    EXPECT_EQ(types, (std::set<std::string>{"B", "P", "S", "R", "G"}));
    EXPECT_GE(standards.size(), 2u) << "site-specific standards";

    // Every row of the other sheets belongs to a known site.
    for (const auto& sheet : sheets_)
        for (const auto& row : sheet.rows) {
            // A row without the column passes; a row with it must name a site from Site Info.
            EXPECT_TRUE(!row.count("SiteName") || names.count(row.at("SiteName").text)) << sheet.name;
            EXPECT_TRUE(!row.count("ObsSiteName") || names.count(row.at("ObsSiteName").text)) << sheet.name;
        }
}

TEST_F(SampleWorkbook, EveryBoreholeHasItsHydraulicValuesAndTenYearsOfMonthlyLevels)
{
    // Maps each site name to its BH Info row; the pointers stay valid because sheets_ does not
    // change during the test.
    std::map<std::string, const std::map<std::string, Cell>*> info;
    for (const auto& row : Sheet("BH Info").rows)
        info[row.at("SiteName").text] = &row;
    for (const auto& [site, type] : SiteTypes()) {
        if (type != "B" && type != "P")
            continue;
        SCOPED_TRACE(site);
        ASSERT_TRUE(info.count(site));
        const auto& bh = *info.at(site);
        // Unset cells read 0 and fail these positive checks, so every hydraulic value must be
        // filled in.
        EXPECT_GT(bh.at("T m2/d").number, 0);
        EXPECT_GT(bh.at("S").number, 0);
        EXPECT_LT(bh.at("S").number, 0.3);
        EXPECT_GT(bh.at("BlowYield L/s").number, 0);
        EXPECT_GT(bh.at("StaticLevel mbgl").number, 0);
        // Both depths are measured below ground level, so the water strike must lie deeper than
        // the static level.
        EXPECT_GT(bh.at("WaterStrike mbgl").number, bh.at("StaticLevel mbgl").number);
        if (type == "P") {
            EXPECT_GT(bh.at("Abstraction L/s").number, 0);
        }
        // A hole that is not pumped does not step its rate up either.
        if (bh.at("Abstraction L/s").number == 0) {
            EXPECT_EQ(bh.at("Increment L/s").number, 0);
        }

        const auto levels = Sheet("Time Waterlevel").RowsOf(site);
        // At least 110 levels, and at least 3650 days between the earliest and the latest reading.
        ASSERT_GE(levels.size(), 110u);
        double first = 1e9, last = 0;
        for (const auto* row : levels) {
            first = std::min(first, row->at("DateTimeMeas").number);
            last = std::max(last, row->at("DateTimeMeas").number);
            EXPECT_GT(row->at("WaterLevel mbgl").number, 0);
        }
        EXPECT_GE(last - first, 10 * 365.0);
        EXPECT_FALSE(Sheet("BH Geology").RowsOf(site).empty());
        EXPECT_FALSE(Sheet("BH Yield").RowsOf(site).empty());
    }
}

TEST_F(SampleWorkbook, TheWellFieldsProductionHolesBecomeBoreholesThatAPumpedRunStresses)
{
    // Only sites of type "B" become boreholes of a well field; the cluster's
    // production holes must be among them, beside its observation holes.
    std::set<std::string> production, observation;
    for (const auto& row : Sheet("Site Info").rows) {
        const std::string name = row.at("SiteName").text;
        // Only KV- holes of type B form the well field. A hole counts as production when BH Info
        // gives it a positive abstraction rate, and as observation otherwise.
        if (name.rfind("KV-", 0) != 0 || row.at("SiteType").text != "B")
            continue;
        (Pumped().count(name) ? production : observation).insert(name);
    }
    EXPECT_GE(production.size(), 3u);
    EXPECT_GE(observation.size(), 3u);
    for (const std::string& site : production) {
        SCOPED_TRACE(site);
        const auto& bh = Row("BH Info", site);
        const double T = bh.at("T m2/d").number, S = bh.at("S").number, Q = bh.at("Abstraction L/s").number;
        const double available = bh.at("WaterStrike mbgl").number - bh.at("StaticLevel mbgl").number;
        // Pumped below the blow yield through a few steps up.
        EXPECT_GT(bh.at("Increment L/s").number, 0);
        // The rate must stay below the blow yield after two increments: Q of 2 L/s with an
        // increment of 0.5 needs a blow yield above 3.
        EXPECT_LT(Q + 2 * bh.at("Increment L/s").number, bh.at("BlowYield L/s").number);
        EXPECT_GT(bh.at("Pump hrs/day").number, 0);
        // A month at the abstraction rate (Cooper-Jacob at the default
        // borehole radius) uses a real share of the available drawdown: the
        // risk rating then has something between favourable and not to rate.
        const double month = 2.3 * Q * 86.4 / (4 * M_PI * T) * std::log10(2.25 * T * 30 / (0.08 * 0.08 * S));
        EXPECT_GT(month, 0.1 * available);
        EXPECT_LT(month, 0.6 * available);
    }
}

TEST_F(SampleWorkbook, TheBoundaryLayerHasARiverAndANoFlowLineBesideTheWellField)
{
    platform::EnsureGdalRegistered();
    const std::string path = ProgramDir() + "/Samples/Boundaries.shp";
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ds) << path;
    OGRLayer* layer = ds->GetLayer(0);
    // The layer must be geographic, because Metres converts its vertices from degrees.
    ASSERT_TRUE(layer->GetSpatialRef() && layer->GetSpatialRef()->IsGeographic());

    std::vector<OGRPoint> holes;  // the well field's boreholes, in metres
    std::vector<bool> pumped;
    for (const auto& row : Sheet("Site Info").rows)
        if (row.at("SiteName").text.rfind("KV-", 0) == 0 && row.at("SiteType").text == "B") {
            holes.push_back(Metres(row.at("Xcoord").number, row.at("Ycoord").number));
            // pumped[i] belongs to holes[i]; both vectors are filled together, in sheet order.
            pumped.push_back(Pumped().count(row.at("SiteName").text) > 0);
        }
    ASSERT_FALSE(holes.empty());

    std::set<std::string> kinds;
    for (auto& feature : *layer) {
        // Every feature needs a NAME, and the KIND values found must be exactly River and No-flow.
        const std::string name = feature->GetFieldAsString("NAME");
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        kinds.insert(feature->GetFieldAsString("KIND"));
        const std::unique_ptr<OGRGeometry> line = InMetres(*feature->GetGeometryRef());
        // Near enough to a borehole for its image well to show within a
        // month of pumping, never on one.
        double nearest = 1e12;
        for (const OGRPoint& hole : holes)
            nearest = std::min(nearest, line->Distance(&hole));
        EXPECT_GT(nearest, 150);
        EXPECT_LT(nearest, 800);
        // A pumped borehole sees every other past it: its interference is
        // not cut off.
        for (size_t i = 0; i < holes.size(); ++i)
            for (size_t j = i + 1; j < holes.size(); ++j) {
                // Pairs of two unpumped holes are skipped; every pair with a pumped hole must have
                // a straight sight line that the boundary does not cross.
                if (!pumped[i] && !pumped[j])
                    continue;
                OGRLineString sight;
                sight.addPoint(&holes[i]);
                sight.addPoint(&holes[j]);
                EXPECT_FALSE(line->Intersects(&sight)) << i << " " << j;
            }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"River", "No-flow"}));
}

TEST_F(SampleWorkbook, GaugesAndMetersHaveTheirSeries)
{
    for (const auto& [site, type] : SiteTypes()) {
        SCOPED_TRACE(site);
        if (type == "R") {
            // Rain gauges (R) and flow gauges (G) need at least 120 rows each in their series.
            EXPECT_GE(Sheet("Time Rainfall").RowsOf(site).size(), 120u);
        }
        if (type == "G") {
            EXPECT_GE(Sheet("Time Flow").RowsOf(site).size(), 120u);
        }
        // The meter checks apply to every pumped site, whatever its type.
        if (!Pumped().count(site))
            continue;
        // The discharge rebuild needs readings that only grow with time.
        auto readings = Sheet("Meter Discharge").RowsOf(site);
        ASSERT_GE(readings.size(), 120u);
        // Sorting by time first makes the checks compare neighbours in time rather than in sheet
        // order.
        std::sort(readings.begin(), readings.end(), [](auto* a, auto* b) {
            return a->at("DateTimeMeas").number < b->at("DateTimeMeas").number;
        });
        for (size_t i = 1; i < readings.size(); ++i) {
            EXPECT_GT(readings[i]->at("DateTimeMeas").number, readings[i - 1]->at("DateTimeMeas").number);
            EXPECT_GE(readings[i]->at("MeterReading").number, readings[i - 1]->at("MeterReading").number);
            EXPECT_GT(readings[i]->at("ConversionFactor").number, 0);
        }
        EXPECT_GE(Sheet("Time Discharge").RowsOf(site).size(), 120u);
    }
}

TEST_F(SampleWorkbook, ChemistryBalancesAndSomeSitesExceedTheReferenceStandard)
{
    const Worksheet& chem = Sheet("Time Chemistry");
    // The Piper diagram's columns, in milligrams per milliequivalent.
    const std::map<std::string, double> cations = {{"Ca mg/l", 20.04}, {"Mg mg/l", 12.155}, {"Na mg/l", 22.99}, {"K mg/l", 39.10}};
    const std::map<std::string, double> anions = {{"MAlk mg/L", 61.018}, {"PAlk mg/L", 30.005}, {"Cl mg/l", 35.45}, {"SO4 mg/l", 48.03},
                                                {"NO3 mg/l", 62.0}, {"F mg/l", 19.0}};
    std::set<std::string> sampled;
    for (const auto& row : chem.rows) {
        double plus = 0, minus = 0;
        for (const auto& [field, mgPerMeq] : cations)
            plus += row.at(field).number / mgPerMeq;
        for (const auto& [field, mgPerMeq] : anions)
            minus += row.at(field).number / mgPerMeq;
        // The charge balance error |cations − anions| / (cations + anions) must stay below 5%: 10
        // and 9.2 meq/l give 0.8 / 19.2 ≈ 4.2%.
        EXPECT_LT(std::fabs(plus - minus) / (plus + minus), 0.05) << row.at("SiteName").text;
        sampled.insert(row.at("SiteName").text);
    }
    EXPECT_GE(sampled.size(), 15u);

    // Evaluate each site's maximum against the reference standard, found by
    // the upper-cased first word of the column name.
    datagen::Database reference(ProgramDir() + "/Karvelin.sqlite");
    int exceed = 0, warning = 0, comply = 0;
    for (const auto& [field, type] : chem.fields) {
        if (field == "Flag" || field == "SiteName" || field == "DateTimeMeas")
            continue;
        // The key is the column name up to its first space, upper-cased: "SO4 mg/l" gives "SO4"
        // and "pH" gives "PH".
        const std::string key = Upper(field.substr(0, field.find(' ')));
        sqlite3_stmt* statement = reference.Prepare("SELECT RecHigh, AbsHigh FROM [Standard] WHERE [Parameter]=?");
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW) << key;
        const double recHigh = sqlite3_column_double(statement, 0), absHigh = sqlite3_column_double(statement, 1);
        sqlite3_finalize(statement);
        // A negative RecHigh marks a limit that does not apply, so that column is skipped.
        if (recHigh < 0)
            continue;
        for (const auto& site : sampled) {
            // highest starts at 0, so a site whose cells are all empty counts as complying.
            double highest = 0;
            for (const auto* row : chem.RowsOf(site))
                highest = std::max(highest, row->at(field).number);
            // With AbsHigh above RecHigh, each site and column lands in exactly one count; e.g.
            // with RecHigh 9.5 and AbsHigh 10, a highest value of 9.7 is a warning.
            exceed += highest > absHigh;
            warning += highest > recHigh && highest <= absHigh;
            comply += highest <= recHigh;
        }
    }
    EXPECT_GE(exceed, 2);
    EXPECT_GE(warning, 2);
    EXPECT_GT(comply, exceed + warning);
}

TEST_F(SampleWorkbook, PumpingTestDrawdownGrowsWhileTheRateHolds)
{
    // Only rows with PumpMethod "C" count, grouped by observation hole.
    std::map<std::string, std::vector<std::pair<double, double>>> series;  // observation hole: (time, level)
    for (const auto& row : Sheet("Pump Test").rows)
        if (row.at("PumpMethod").text == "C")
            series[row.at("ObsSiteName").text].emplace_back(row.at("DateTimeMeas").number,
                                                           row.at("WaterLevel mbgl").number);
    ASSERT_GE(series.size(), 2u);
    for (auto& [obs, points] : series) {
        // Pairs sort by time first, so front and back are the earliest and the latest reading.
        std::sort(points.begin(), points.end());
        ASSERT_GE(points.size(), 10u) << obs;
        // Levels are metres below ground, so a growing drawdown means the last level exceeds the
        // first by more than 0.5 m.
        EXPECT_GT(points.back().second, points.front().second + 0.5) << obs;
    }
}

} // namespace
