// The sample monitoring workbook: one worksheet per monitoring table, named
// and shaped by the monitoring schema of the database code. Sites, standards and
// borehole data come from CSV sources; the time series are synthesised here
// from the sample catchments' rainfall (fixed seeds).
#include "program_folder.h"
#include "rng.h"

#include "database/schema.h"
#include "base/day_count.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <variant>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct DateTime {
    double dayCount = 0;  // days from 1899-12-30, time of day as the fraction
};
// The time of day becomes a fraction of 1440 minutes, so 9:30 adds 570/1440 = 0.3958 to the day
// count.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return {EncodeDate(year, month, day) + (hour * 60.0 + minute) / 1440.0};
}
DateTime ParseDate(const std::string& text)  // yyyy-mm-dd
{
    int y = 0, m = 0, d = 0;
    // All three numbers must be read and must pass IsValidDate; otherwise the text itself is named
    // in the error.
    if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || !IsValidDate(y, m, d))
        throw std::runtime_error("not a date: " + text);
    return At(y, m, d);
}

using Value = std::variant<std::monostate, std::string, double, DateTime>;
using Row = std::map<std::string, Value>;

// One worksheet: the schema's columns, with rows keyed by column name. A column missing from a
// row's map is left as an empty cell.
struct Sheet {
    std::string name;
    std::vector<schema::Field> columns;
    std::vector<Row> rows;
};

// For example, Round(12.346, 2) scales to 1234.6, rounds to 1235 and returns 12.35.
double Round(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// --- the monthly climate of the sample period ---------------------------

constexpr int kFirstYear = 2010;
constexpr int kLastYear = 2021;
// Months from October 2009 (a warm-up quarter) to December 2021.
constexpr int kMonths = 3 + (kLastYear - kFirstYear + 1) * 12;
// k = 0 gives 2009 + 9/12 = 2009 and month 9 % 12 + 1 = 10 (October); k = 3 gives 2010 and month
// 1.
int YearOfMonth(int k) { return 2009 + (k + 9) / 12; }
int MonthOfMonth(int k) { return (k + 9) % 12 + 1; }
// October (10) maps to 0, January to 3 and September to 11, the order of the month columns in the
// rain zone table.
int HydroIndex(int month) { return (month + 2) % 12; }  // October 0 … September 11

// Rainfall of each hydrological year (October to September) relative to the
// mean: a wet 2010/11 and the 2015/16 drought, as a user would expect to see.
double HydroYearFactor(int hydroYear)
{
    static const std::map<int, double> factors = {
        {2009, 1.0}, {2010, 1.35}, {2011, 1.05}, {2012, 0.9},  {2013, 1.1},
        {2014, 0.8}, {2015, 0.55}, {2016, 0.85}, {2017, 1.0},  {2018, 0.9},
        {2019, 1.15}, {2020, 1.2}, {2021, 1.0}};
    const auto it = factors.find(hydroYear);
    // Hydrological years without an entry fall back to the mean, 1.0.
    return it == factors.end() ? 1.0 : it->second;
}
// A hydrological year is named by the year of its October, so January 2016 belongs to 2015.
int HydroYearOfMonth(int k) { return MonthOfMonth(k) >= 10 ? YearOfMonth(k) : YearOfMonth(k) - 1; }

struct Climate {
    std::map<std::string, std::vector<double>> zoneRain;  // mm per month, zone mean
    std::map<std::string, double> zoneMap;                 // mm/a
};

Climate MakeClimate(const CsvTable& zones, const std::vector<Catchment>& catchments,
                    const CsvTable& attributes)
{
    Climate climate;
    // A zone's mean annual precipitation is the average MAP_MM of its catchments; a zone with no
    // catchment is skipped below and has no climate.
    std::map<std::string, std::pair<double, int>> mapSum;
    for (const auto& c : catchments) {
        auto& [sum, count] = mapSum[c.zone];
        sum += attributes.Number(c.csvRow, "MAP_MM");
        ++count;
    }
    static const char* kNames[12] = {"OCT", "NOV", "DEC", "JAN", "FEB", "MAR",
                                     "APR", "MAY", "JUN", "JUL", "AUG", "SEP"};
    // One noise series shared by all zones makes wet and dry months coincide across zones, while
    // each zone's own stream adds local scatter.
    Rng common(Rng::SeedOf("monthly rainfall 2009-2021"));
    std::vector<double> commonNoise(kMonths);
    for (auto& n : commonNoise)
        n = common.Normal(0, 0.4);
    for (size_t z = 0; z < zones.RowCount(); ++z) {
        const std::string zone = zones.Text(z, "ZONE");
        if (!mapSum.count(zone))
            continue;
        const double map = mapSum[zone].first / mapSum[zone].second;
        climate.zoneMap[zone] = map;
        double total = 0;
        // The twelve month values are divided by their total, so they need not add up to 100.
        for (const char* name : kNames)
            total += zones.Number(z, name);
        Rng rng(Rng::SeedOf(zone, 2009));
        auto& rain = climate.zoneRain[zone];
        for (int k = 0; k < kMonths; ++k) {
            const double share = zones.Number(z, kNames[HydroIndex(MonthOfMonth(k))]) / total;
            // Subtracting half the summed variances (0.4² + 0.25²) keeps the expected noise factor
            // at 1, so long-run rain stays near share × MAP × year factor.
            const double noise = std::exp(commonNoise[k] + rng.Normal(0, 0.25) - 0.5 * (0.16 + 0.0625));
            rain.push_back(share * map * HydroYearFactor(HydroYearOfMonth(k)) * noise);
        }
    }
    return climate;
}

// --- sites -----------------------------------------------------------------

struct BoreholeData {
    double T = 0, S = 0, blowYield = 0, staticLevel = 0, strike = 0, abstraction = 0, pumpHours = 0;
    double depth = 0;
    DateTime drilled;
};

struct Site {
    std::string name, type, catchment, zone, waterType;
    LonLat position;
    double level = 0;  // base water level (mbgl) or a rain gauge's MAP (mm)
    // Both pointers point into the catchments vector and the boreholes map, which must outlive the
    // sites and must not change once the sites are built.
    const Catchment* polygon = nullptr;
    const BoreholeData* borehole = nullptr;
    // A production borehole: one with an abstraction rate, whatever its site
    // type (the well field's are of type "B", so they become boreholes).
    bool Pumped() const { return borehole && borehole->abstraction > 0; }
};

const Catchment& FindCatchment(const std::vector<Catchment>& catchments, const std::string& name)
{
    for (const auto& c : catchments)
        if (c.name == name)
            return c;
    throw std::runtime_error("no sample catchment " + name);
}

// Cooper-Jacob drawdown (m) at distance r after t days of pumping Q (m3/d).
double Drawdown(double Q, double T, double S, double r, double t)
{
    // With no pumping, or before pumping starts, there is no drawdown.
    if (Q <= 0 || t <= 0)
        return 0;
    // A u of 1 or less would give a log of zero or below, so such points report no drawdown. For
    // example, T = 100, S = 0.001, r = 100 and t = 1 give u = 22.5, and Q = 500 gives
    // 500/(4π·100)·ln 22.5 ≈ 1.24 m.
    const double u = 2.25 * T * t / (r * r * S);
    return u > 1 ? Q / (4 * kPi * T) * std::log(u) : 0;
}

// Abstraction demand relative to the licensed rate: more in summer and in
// the drought year.
double Demand(int k)
{
    const int month = MonthOfMonth(k);
    // November to February draw 1.12 of the licensed rate and the other months 0.95; the 2015
    // hydrological year adds a further 20%.
    double demand = (month >= 11 || month <= 2) ? 1.12 : 0.95;
    if (HydroYearOfMonth(k) == 2015)
        demand *= 1.2;
    return demand;
}
double PumpedM3PerDay(const BoreholeData& b, int k)
{
    // L/s × 3.6 gives m3 per hour, and times pump hours gives m3 per day: 5 L/s for 12 h is 216
    // m3/d before the demand factor.
    return b.abstraction * 3.6 * b.pumpHours * Demand(k);
}

// --- chemistry ---------------------------------------------------------------

struct WaterType {
    const char* name;
    double pH, Ca, Mg, Na, K, HCO3, Cl, SO4, NO3, F;
};
const WaterType& FindWaterType(const std::string& name)
{
    // mg/L; the cation and anion sums of each balance within a few per cent.
    static const WaterType kTypes[] = {
        {"CaHCO3", 7.6, 55, 25, 20, 2, 300, 20, 15, 8, 0.3},
        {"Nitrate", 7.4, 75, 28, 24, 3, 300, 25, 20, 70, 0.3},
        {"NaCl", 7.9, 90, 60, 280, 8, 350, 420, 160, 12, 0.9},
        {"Brine", 7.8, 160, 110, 520, 12, 380, 900, 300, 10, 1.1},
        {"CaMgSO4", 7.2, 180, 75, 60, 6, 200, 80, 560, 5, 0.4},
        {"NaHCO3", 8.35, 25, 10, 110, 3, 320, 40, 25, 4, 2.1},
        {"Mixed", 7.75, 72, 42, 150, 5, 325, 220, 88, 10, 0.6},
        {"Surface", 7.8, 25, 10, 18, 4, 110, 18, 20, 2, 0.2},
    };
    // Lookup is by exact name, and an unknown water type in sites.csv stops the build.
    for (const auto& type : kTypes)
        if (name == type.name)
            return type;
    throw std::runtime_error("unknown water type " + name);
}

// --- the sheets ----------------------------------------------------------------

// The worksheets in the order the import creates the tables, each with the
// table's columns; "Time Chemistry" adds the sample's parameters.
std::vector<Sheet> SheetsFromSchema()
{
    std::vector<Sheet> sheets;
    // The creation order fixes both which worksheets exist and their order in the workbook.
    for (const std::string& name : schema::CreationOrder()) {
        const schema::MonitoringTable* table = schema::FindMonitoringTable(name);
        if (!table)
            throw std::runtime_error("schema has no monitoring table " + name);
        Sheet sheet{name, table->fields, {}};
        if (name == "Time Chemistry") {
            // The check expects ChemistryColumns to give exactly one column per sample name; any
            // other count is reported as a clash with a fixed column.
            for (const std::string& column : schema::ChemistryColumns(SampleChemistryColumns()))
                sheet.columns.push_back({column, schema::FieldType::Float, 0});
            if (sheet.columns.size() != table->fields.size() + SampleChemistryColumns().size())
                throw std::runtime_error("a sample chemistry column repeats a fixed column of Time Chemistry");
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// The result refers into sheets. The vector is never resized after SheetsFromSchema, so the sheet
// references held below stay valid.
Sheet& FindSheet(std::vector<Sheet>& sheets, const std::string& name)
{
    for (auto& sheet : sheets)
        if (sheet.name == name)
            return sheet;
    throw std::runtime_error("schema has no monitoring table " + name);
}

// The schema's columns that a CSV source carries; other CSV columns are the
// generator's own hints and stay out of the workbook.
void AddCsvRows(Sheet& sheet, const CsvTable& csv)
{
    for (size_t r = 0; r < csv.RowCount(); ++r) {
        Row row;
        for (const schema::Field& field : sheet.columns) {
            const std::string& name = field.name;
            // Empty text leaves the cell out of the row, so optional numbers do not reach Number,
            // which would throw on them.
            if (!csv.HasColumn(name) || csv.Text(r, name).empty())
                continue;
            switch (field.type) {
            case schema::FieldType::Float:
            case schema::FieldType::Integer:
                row[name] = csv.Number(r, name);
                break;
            case schema::FieldType::Date:
                row[name] = ParseDate(csv.Text(r, name));
                break;
            case schema::FieldType::Text:
                row[name] = csv.Text(r, name);
                break;
            }
        }
        sheet.rows.push_back(std::move(row));
    }
}

void WriteXlsx(const std::vector<Sheet>& sheets, const std::string& path)
{
    // Lookup by name succeeds only after GDAL's drivers are registered.
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("XLSX");
    if (!driver)
        throw std::runtime_error("GDAL has no XLSX driver");
    // GDAL finds the archive in a path by its first ".xlsx", so the scratch
    // name must not repeat the extension.
    const std::string extension = ".xlsx";
    if (path.size() <= extension.size() || path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
        throw std::runtime_error("a workbook path must end in .xlsx: " + path);
    // For example, Samples/Monitoring.xlsx becomes Samples/Monitoring.tmp.xlsx, which keeps a
    // single .xlsx, at the end.
    const std::string temporary = path.substr(0, path.size() - extension.size()) + ".tmp.xlsx";
    std::remove(temporary.c_str());
    // Zero size and GDT_Unknown ask for a dataset with vector layers only.
    std::unique_ptr<GDALDataset> ds(driver->Create(temporary.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        throw std::runtime_error("cannot create " + temporary + ": " + CPLGetLastErrorMsg());
    for (const auto& sheet : sheets) {
        // wkbNone makes an attribute-only layer, which the driver writes as one worksheet.
        OGRLayer* layer = ds->CreateLayer(sheet.name.c_str(), nullptr, wkbNone, nullptr);
        if (!layer)
            throw std::runtime_error("cannot add the worksheet " + sheet.name);
        for (const schema::Field& column : sheet.columns) {
            // Text columns, and any type not listed, become string fields.
            OGRFieldType fieldType = OFTString;
            if (column.type == schema::FieldType::Float)
                fieldType = OFTReal;
            else if (column.type == schema::FieldType::Date)
                fieldType = OFTDateTime;
            else if (column.type == schema::FieldType::Integer)
                fieldType = OFTInteger;
            OGRFieldDefn field(column.name.c_str(), fieldType);
            if (layer->CreateField(&field) != OGRERR_NONE)
                throw std::runtime_error("cannot add column " + column.name + " to " + sheet.name);
        }
        for (const auto& row : sheet.rows) {
            OGRFeature feature(layer->GetLayerDefn());
            for (const auto& [name, value] : row) {
                // Every key of a row must be a sheet column, so a misspelt key throws instead of
                // silently dropping data.
                const int index = feature.GetFieldIndex(name.c_str());
                if (index < 0)
                    throw std::runtime_error("worksheet " + sheet.name + " has no column " + name);
                if (const auto* text = std::get_if<std::string>(&value)) {
                    // The field index equals the position in sheet.columns because the fields were
                    // created in that order.
                    const schema::Field& column = sheet.columns[static_cast<size_t>(index)];
                    if (column.type == schema::FieldType::Text && static_cast<int>(text->size()) > column.size)
                        throw std::runtime_error("worksheet " + sheet.name + ": '" + *text + "' is longer than the " +
                                                 std::to_string(column.size) + " characters of " + column.name);
                    feature.SetField(index, text->c_str());
                } else if (const auto* number = std::get_if<double>(&value)) {
                    feature.SetField(index, *number);
                } else if (const auto* date = std::get_if<DateTime>(&value)) {
                    const CalendarDate day = DecodeDate(date->dayCount);
                    // The fraction of the day is rounded to whole minutes: 0.3958 × 1440 gives
                    // 570, which is 9:30.
                    const double minutes = std::round((date->dayCount - std::floor(date->dayCount)) * 1440.0);
                    const int h = static_cast<int>(minutes) / 60, m = static_cast<int>(minutes) % 60;
                    feature.SetField(index, day.year, day.month, day.day, h, m, 0.0f, 0);
                }
            }
            if (layer->CreateFeature(&feature) != OGRERR_NONE)
                throw std::runtime_error("cannot write a row of " + sheet.name);
        }
    }
    // The error state is reset first, so only a failure raised while closing, which finishes the
    // archive, is caught by the check below.
    CPLErrorReset();
    GDALClose(ds.release());
    if (CPLGetLastErrorType() >= CE_Failure)
        throw std::runtime_error("cannot finish " + temporary + ": " + CPLGetLastErrorMsg());
    // The rename happens only after the dataset has closed without error, so path never holds a
    // partly written workbook.
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
}

} // namespace

const std::vector<std::string>& SampleChemistryColumns()
{
    static const std::vector<std::string> columns = {"Ca mg/l",  "Mg mg/l",  "Na mg/l",  "K mg/l",
                                                     "Cl mg/l",  "SO4 mg/l", "NO3 mg/l", "F mg/l"};
    return columns;
}

void WriteMonitoringWorkbook(const std::string& dataDir, const std::vector<Catchment>& catchments,
                             const CsvTable& attributes, const std::string& path)
{
    std::vector<Sheet> sheets = SheetsFromSchema();
    const CsvTable siteCsv = CsvTable::Load(dataDir + "/sites.csv");
    const CsvTable standardCsv = CsvTable::Load(dataDir + "/site_standards.csv");
    const CsvTable boreholeCsv = CsvTable::Load(dataDir + "/bh_info.csv");
    const Climate climate = MakeClimate(CsvTable::Load(dataDir + "/rain_zones.csv"), catchments, attributes);

    AddCsvRows(FindSheet(sheets, "Site Info"), siteCsv);
    AddCsvRows(FindSheet(sheets, "Site Standard"), standardCsv);
    AddCsvRows(FindSheet(sheets, "BH Info"), boreholeCsv);

    // Borehole data are keyed by SiteName, so a repeated name in bh_info.csv keeps its last row.
    std::map<std::string, BoreholeData> boreholes;
    for (size_t r = 0; r < boreholeCsv.RowCount(); ++r) {
        BoreholeData b;
        b.T = boreholeCsv.Number(r, "T m2/d");
        b.S = boreholeCsv.Number(r, "S");
        b.blowYield = boreholeCsv.Number(r, "BlowYield L/s");
        b.staticLevel = boreholeCsv.Number(r, "StaticLevel mbgl");
        b.strike = boreholeCsv.Number(r, "WaterStrike mbgl");
        b.abstraction = boreholeCsv.Number(r, "Abstraction L/s");
        b.pumpHours = boreholeCsv.Number(r, "Pump hrs/day");
        b.depth = boreholeCsv.Number(r, "Depth");
        b.drilled = ParseDate(boreholeCsv.Text(r, "DrillDate"));
        boreholes[boreholeCsv.Text(r, "SiteName")] = b;
    }

    std::vector<Site> sites;
    std::set<std::string> names;
    for (size_t r = 0; r < siteCsv.RowCount(); ++r) {
        Site s;
        s.name = siteCsv.Text(r, "SiteName");
        // Rows of every sheet are tied to sites by name, so a repeated site name is rejected.
        if (!names.insert(s.name).second)
            throw std::runtime_error("site " + s.name + " appears twice");
        s.type = siteCsv.Text(r, "SiteType");
        s.catchment = siteCsv.Text(r, "Catchment");
        s.waterType = siteCsv.Text(r, "WaterType");
        s.position = {siteCsv.Number(r, "Xcoord"), siteCsv.Number(r, "Ycoord")};
        // An empty Level leaves 0.
        if (!siteCsv.Text(r, "Level").empty())
            s.level = siteCsv.Number(r, "Level");
        s.polygon = &FindCatchment(catchments, s.catchment);
        s.zone = s.polygon->zone;
        // Xcoord and Ycoord are taken as longitude and latitude, the same order as the ring's
        // points.
        if (!RingContains(s.polygon->ring, s.position))
            throw std::runtime_error("site " + s.name + " lies outside catchment " + s.catchment);
        // Types B and P need a bh_info row; the check after this loop then rejects bh_info rows
        // whose name matches no site.
        if (s.type == "B" || s.type == "P") {
            const auto it = boreholes.find(s.name);
            if (it == boreholes.end())
                throw std::runtime_error("borehole " + s.name + " has no row in bh_info.csv");
            s.borehole = &it->second;
        }
        sites.push_back(s);
    }
    for (const auto& [name, data] : boreholes)
        if (!names.count(name))
            throw std::runtime_error("bh_info.csv names an unknown site " + name);

    // A site's catchment MAP comes from its catchment's attributes row.
    const auto catchmentMap = [&](const Site& s) { return attributes.Number(s.polygon->csvRow, "MAP_MM"); };
    const auto siteRain = [&](const Site& s, int k) {
        // The zone's monthly rain is scaled by the catchment's MAP over the zone mean, so a 660 mm
        // catchment in a 600 mm zone gets 1.1 times the zone rain.
        return climate.zoneRain.at(s.zone)[k] * catchmentMap(s) / climate.zoneMap.at(s.zone);
    };

    // Rainfall: monthly totals at the gauges, dated the first of the month.
    Sheet& rainSheet = FindSheet(sheets, "Time Rainfall");
    for (const auto& s : sites) {
        if (s.type != "R")
            continue;
        // The salt gives each purpose its own stream for the same site: 1 for rain, 2 for levels,
        // 3 for chemistry, 4 for meters, 5 for logs and 6 for the pumping test.
        Rng rng(Rng::SeedOf(s.name, 1));
        // The loop starts at k = 3, so the warm-up quarter in 2009 gets no rows.
        for (int k = 3; k < kMonths; ++k) {
            // A rain gauge's Level holds the gauge's MAP, so the catchment rain is rescaled to the
            // gauge. The -0.011 is about half of 0.15², which keeps the mean noise factor near 1.
            const double mm = siteRain(s, k) * s.level / catchmentMap(s) * std::exp(rng.Normal(0, 0.15) - 0.011);
            rainSheet.rows.push_back({{"SiteName", s.name},
                                      {"DateTimeMeas", At(YearOfMonth(k), MonthOfMonth(k), 1)},
                                      {"Rainfall mm", Round(mm, 1)}});
        }
    }

    // River flow: monthly volumes at the gauges from the catchment's runoff.
    Sheet& flowSheet = FindSheet(sheets, "Time Flow");
    for (const auto& s : sites) {
        if (s.type != "G")
            continue;
        const double map = catchmentMap(s);
        // 1 mm over 1 km² is 1000 m3, so a MAR of 50 mm over 200 km² gives 10 million m3 a year.
        const double meanAnnualM3 = attributes.Number(s.polygon->csvRow, "MAR_MM") * s.polygon->areaKm2 * 1000.0;
        std::vector<double> flow(kMonths);
        double store = 0, sum = 0;
        for (int k = 0; k < kMonths; ++k) {
            // Only rain above 4.5% of the MAP runs off: 27 mm for a 600 mm catchment. A month with
            // 91 mm then gives an excess of 64^1.5 = 512 before scaling.
            const double excess = std::pow(std::max(0.0, siteRain(s, k) - 0.045 * map), 1.5);
            // The store takes 20% of each month's excess and keeps 80% of its content, which
            // spreads runoff into later months as a lagged part.
            store = 0.8 * store + 0.2 * excess;
            flow[k] = 0.6 * excess + 0.4 * store;
            // The warm-up months fill the store but are left out of the total that sets the scale.
            if (k >= 3)
                sum += flow[k];
        }
        // The scale makes the twelve years' total equal twelve times the mean annual volume; with
        // no excess at all every flow is zero.
        const double scale = sum > 0 ? meanAnnualM3 * (kLastYear - kFirstYear + 1) / sum : 0;
        for (int k = 3; k < kMonths; ++k)
            flowSheet.rows.push_back({{"SiteName", s.name},
                                      {"DateTimeMeas", At(YearOfMonth(k), MonthOfMonth(k), 1)},
                                      {"Flow m3", std::round(flow[k] * scale)}});
    }

    // Water levels: recharge raises the level, the level recedes towards its
    // base between rains, and pumping in the same catchment draws it down.
    Sheet& levelSheet = FindSheet(sheets, "Time Waterlevel");
    for (const auto& s : sites) {
        if (!s.borehole)
            continue;
        Rng rng(Rng::SeedOf(s.name, 2));
        // The storage coefficient × 10 is clamped to between 0.01 and 0.04: S = 0.002 gives 0.02,
        // and S = 0.0005 is raised to 0.01.
        const double sy = std::clamp(s.borehole->S * 10.0, 0.01, 0.04);
        bool wellField = false;
        for (const auto& p : sites)
            wellField = wellField || (p.Pumped() && p.catchment == s.catchment);
        double depth = s.level;
        // Each site keeps one visit day, from the 12th to the 17th, derived from its name's seed.
        const int day = 12 + static_cast<int>(Rng::SeedOf(s.name) % 6);
        for (int k = 0; k < kMonths; ++k) {
            // Recharge is 8% of the rain above 40 mm, in metres. For example, 140 mm gives 0.008
            // m, and with a yield of 0.02 this lifts the level by 0.4 m.
            const double recharge = 0.08 * std::max(0.0, siteRain(s, k) - 40.0) / 1000.0;
            // Depths are metres below ground, so a larger value is a lower level. The level
            // recedes 6% a month towards the base + 2.5 m, and never rises above 1 m below ground.
            depth = std::max(1.0, depth + 0.06 * (s.level + 2.5 - depth) - recharge / sy);
            // The warm-up months advance the level state but write no rows.
            if (k < 3)
                continue;
            double pumping = 0;
            for (const auto& p : sites) {
                if (!p.Pumped() || p.catchment != s.catchment)
                    continue;
                const double q = PumpedM3PerDay(*p.borehole, k);
                const bool self = &p == &s;
                // A site's own pumping is evaluated at a radius of 0.08 m, and other boreholes at
                // a distance of at least 1 m.
                const double r = self ? 0.08 : std::max(1.0, GeodesicDistanceM(p.position, s.position));
                // Each month's drawdown is taken after 30 days of pumping at that month's rate.
                pumping += Drawdown(q, p.borehole->T, p.borehole->S, r, 30.0);
                if (self)
                    pumping += 2e-6 * q * q;  // well loss
            }
            // Sites in a well field fall by 0.15 m a year from January 2010.
            const double trend = wellField ? 0.15 * (k - 3) / 12.0 : 0.0;
            // The draws happen in a fixed order per month, so moving or adding one changes every
            // later value in the site's stream.
            if (rng.Uniform() < 0.03)
                continue;  // a missed visit
            const double level = depth + pumping + trend + rng.Normal(0, 0.05);
            Row row{{"SiteName", s.name},
                    {"DateTimeMeas", At(YearOfMonth(k), MonthOfMonth(k), day, 9, static_cast<int>(rng.Uniform(0, 50)))},
                    {"WaterLevel mbgl", Round(level, 2)}};
            // Only the pumped boreholes get the comment; observation holes in the well field get
            // none.
            if (s.Pumped())
                row["Comment"] = std::string("Pumping level");
            levelSheet.rows.push_back(std::move(row));
        }
    }

    // Chemistry: quarterly samples of the major ions.
    Sheet& chemSheet = FindSheet(sheets, "Time Chemistry");
    for (const auto& s : sites) {
        if (s.waterType.empty())
            continue;
        const WaterType& w = FindWaterType(s.waterType);
        Rng rng(Rng::SeedOf(s.name, 3));
        const bool surface = s.type == "S";
        for (int k = 3; k < kMonths; ++k) {
            const int month = MonthOfMonth(k);
            if (month % 3 != 2)
                continue;  // February, May, August, November
            if (rng.Uniform() < 0.04)
                continue;
            const double years = (k - 3) / 12.0;
            // Surface samples are diluted in February (0.7) and concentrated in August (1.25); the
            // 2015 drought adds a further 10% at every site.
            double concentration = surface ? (month == 2 ? 0.7 : month == 8 ? 1.25 : 1.0) : 1.0;
            if (HydroYearOfMonth(k) == 2015)
                concentration *= 1.1;
            const auto ion = [&](double base) { return base * concentration * std::exp(rng.Normal(0, 0.07)); };
            // k2 holds potassium, because k is already the month index.
            const double ca = ion(w.Ca), mg = ion(w.Mg), na = ion(w.Na), k2 = ion(w.K);
            double hco3 = ion(w.HCO3), cl = ion(w.Cl), so4 = ion(w.SO4);
            // Nitrate-type water rises linearly by 4% of its base per year since January 2010.
            double no3 = ion(w.NO3) * (std::string(w.name) == "Nitrate" ? 1 + 0.04 * years : 1.0);
            const double f = w.F * std::exp(rng.Normal(0, 0.05));
            const double ph = w.pH + rng.Normal(0, 0.08);
            // P-alkalinity appears only above pH 8.3: a pH of 8.5 gives 12.
            double palk = ph > 8.3 ? (ph - 8.3) * 60.0 : 0.0;
            // Anions scaled so the ion balance error stays within a good
            // laboratory's few per cent.
            const double cationMeq = ca / 20.04 + mg / 12.155 + na / 22.99 + k2 / 39.10;
            const double anionMeq = hco3 / 61.018 + palk / 30.005 + cl / 35.45 + so4 / 48.03 + no3 / 62.0 + f / 19.0;
            const double error = std::clamp(rng.Normal(0, 0.015), -0.04, 0.04);
            // All anions are scaled so that their meq equal the cations' meq × (1 - e)/(1 + e).
            // With e = 0.02 the anions come to 0.9608 of the cations, and e is clamped to ±4%.
            const double balance = cationMeq * (1 - error) / (1 + error) / anionMeq;
            hco3 *= balance;
            palk = Round(palk * balance, 1);
            cl *= balance;
            so4 *= balance;
            no3 *= balance;
            const double tds = ca + mg + na + k2 + cl + so4 + no3 + f + 0.4917 * hco3 + 18.0;
            chemSheet.rows.push_back({{"SiteName", s.name},
                                      {"DateTimeMeas", At(YearOfMonth(k), month, 8 + static_cast<int>(rng.Uniform(0, 6)), 10, 30)},
                                      {"pH", Round(ph, 2)},
                                      {"EC mS/m", Round(tds / 6.6, 1)},
                                      {"TDS mg/L", Round(tds, 0)},
                                      {"MAlk mg/L", Round(hco3, 1)},
                                      {"PAlk mg/L", palk},
                                      {"Ca mg/l", Round(ca, 1)},
                                      {"Mg mg/l", Round(mg, 1)},
                                      {"Na mg/l", Round(na, 1)},
                                      {"K mg/l", Round(k2, 1)},
                                      {"Cl mg/l", Round(cl, 1)},
                                      {"SO4 mg/l", Round(so4, 1)},
                                      {"NO3 mg/l", Round(no3, 1)},
                                      {"F mg/l", Round(f, 2)}});
        }
    }

    // Abstraction: cumulative meter readings early each month, and the
    // monthly volumes they give, dated the first day of the next month.
    Sheet& meterSheet = FindSheet(sheets, "Meter Discharge");
    Sheet& dischargeSheet = FindSheet(sheets, "Time Discharge");
    for (const auto& s : sites) {
        if (!s.Pumped())
            continue;
        Rng rng(Rng::SeedOf(s.name, 4));
        const double factor = s.name == "KV-PB03" ? 10.0 : 1.0;  // that meter counts tens of m3
        std::vector<double> start, rate;                        // month start (day count), m3/day
        for (int k = 3; k < kMonths; ++k) {
            // start holds the first day of each month from January 2010, and rate[m] is month m's
            // pumping in m3/day.
            start.push_back(EncodeDate(YearOfMonth(k), MonthOfMonth(k), 1));
            rate.push_back(PumpedM3PerDay(*s.borehole, k) * std::exp(rng.Normal(0, 0.05)));
        }
        // The closing boundary, 1 January 2022, bounds the last month and caps the meter readings.
        start.push_back(EncodeDate(kLastYear + 1, 1, 1));
        // The cumulative volume integrates the piecewise constant rate up to t: at 200 m3/d, ten
        // days into the first month gives 2000 m3.
        const auto cumulative = [&](double t) {
            double volume = 0;
            for (size_t m = 0; m + 1 < start.size() && start[m] < t; ++m)
                volume += rate[m] * (std::min(t, start[m + 1]) - start[m]);
            return volume;
        };
        // A random opening reading, so the meters do not start at zero.
        const double initial = std::round(rng.Uniform(20000, 400000));
        for (size_t m = 0; m + 1 < start.size(); ++m) {
            const CalendarDate next = DecodeDate(start[m + 1]);
            // Each month's volume is dated the first of the following month, so January 2010 is
            // recorded on 1 February 2010.
            dischargeSheet.rows.push_back({{"SiteName", s.name},
                                           {"DateTimeMeas", At(next.year, next.month, 1)},
                                           {"Discharge m3", Round(rate[m] * (start[m + 1] - start[m]), 2)},
                                           {"Flag", std::string("C")}});
        }
        // There is one more reading than there are monthly volumes, because the final boundary
        // month, January 2022, also gets a reading.
        for (size_t m = 0; m < start.size(); ++m) {
            const CalendarDate first = DecodeDate(start[m]);
            const DateTime when = At(first.year, first.month, 1 + static_cast<int>(rng.Uniform(0, 4)),
                                     8 + static_cast<int>(rng.Uniform(0, 3)), static_cast<int>(rng.Uniform(0, 60)));
            // The January 2022 reading would fall after the last boundary, where there is no rate,
            // so it is clamped to midnight on 1 January 2022.
            const double t = std::min(when.dayCount, start.back());
            meterSheet.rows.push_back({{"SiteName", s.name},
                                       {"DateTimeMeas", DateTime{t}},
                                       {"MeterReading", Round(initial + cumulative(t) / factor, 1)},
                                       {"ConversionFactor", factor}});
        }
    }

    // Borehole logs, field parameters, geology and water strikes.
    Sheet& fileSheet = FindSheet(sheets, "Time File");
    Sheet& paramSheet = FindSheet(sheets, "BH Params");
    Sheet& geologySheet = FindSheet(sheets, "BH Geology");
    Sheet& yieldSheet = FindSheet(sheets, "BH Yield");
    for (const auto& s : sites) {
        if (!s.borehole)
            continue;
        const BoreholeData& b = *s.borehole;
        Rng rng(Rng::SeedOf(s.name, 5));
        fileSheet.rows.push_back({{"SiteName", s.name},
                                  {"DateTimeMeas", b.drilled},
                                  {"Title", std::string("Borehole log")},
                                  {"Path", "Files/" + s.name + " borehole log.pdf"}});
        // Sites with NaHCO3 water get a granite profile, and all other boreholes the layered
        // sediment profile.
        const bool granite = s.waterType == "NaHCO3";
        std::vector<std::pair<double, std::string>> layers;  // bottom depth, code
        if (granite) {
            layers = {{1.0, "SOIL"}, {std::round(b.strike * 0.5), "WGRN"}, {b.depth, "GRAN"}};
        } else {
            layers = {{std::round(rng.Uniform(0.8, 1.8) * 10) / 10, "SOIL"},
                      {std::round(rng.Uniform(3, 6)), "CALC"},
                      {std::round(rng.Uniform(12, 18)), "WSHL"},
                      {b.strike - 4, "SHAL"},
                      {std::min(b.depth - 2, b.strike + 8), "DOLE"},
                      {b.depth, "SHAL"}};
        }
        // Each layer's top is the previous layer's bottom, starting at 0. The bottoms are written
        // as computed, without any check that they increase.
        double top = 0;
        for (const auto& [bottom, code] : layers) {
            geologySheet.rows.push_back({{"SiteName", s.name},
                                         {"DateTimeMeas", b.drilled},
                                         {"DepthTop m", top},
                                         {"DepthBot m", bottom},
                                         {"Lcode", code}});
            top = bottom;
        }
        char text[16];
        // A minor strike is placed at 60% of the main strike depth.
        const double minorDepth = std::round(b.strike * 0.6);
        yieldSheet.rows.push_back({{"SiteName", s.name},
                                   {"DateTimeMeas", b.drilled},
                                   {"DepthTop m", minorDepth},
                                   {"DepthBot m", minorDepth + 1},
                                   {"Yield L/s", std::string(b.blowYield < 1 ? "<0.1" : "0.2")}});
        // The buffer holds a one-decimal yield; snprintf truncates anything longer rather than
        // overrunning it.
        std::snprintf(text, sizeof text, "%.1f", b.blowYield);
        yieldSheet.rows.push_back({{"SiteName", s.name},
                                   {"DateTimeMeas", b.drilled},
                                   {"DepthTop m", b.strike},
                                   {"DepthBot m", b.strike + 1},
                                   {"Yield L/s", std::string(text)}});
        if (s.catchment == "Y12C") {  // the well field's two profiling surveys
            for (const DateTime when : {At(2014, 3, 12, 11, 0), At(2019, 3, 20, 10, 15)}) {
                for (const double below : {5.0, 20.0, 35.0}) {
                    // Profile depths are 5, 20 and 35 m below the static level, rounded to whole
                    // metres.
                    const double depth = std::round(b.staticLevel + below);
                    paramSheet.rows.push_back({{"SiteName", s.name},
                                               {"DateTimeMeas", when},
                                               {"Depth mbgl", depth},
                                               {"DO", Round(6.2 - below * 0.1 + rng.Normal(0, 0.3), 1)},
                                               {"ORP", Round(210 - below * 3 + rng.Normal(0, 10), 0)},
                                               {"SPCOND", Round(560 + below * 2 + rng.Normal(0, 15), 0)},
                                               {"Temp", Round(19.4 + depth * 0.025 + rng.Normal(0, 0.1), 1)}});
                }
            }
        }
    }
    fileSheet.rows.push_back({{"SiteName", std::string("KV-PB01")},
                              {"DateTimeMeas", At(2012, 6, 8)},
                              {"Title", std::string("Pumping test report")},
                              {"Path", std::string("Files/KV-PB01 pumping test.pdf")}});
    fileSheet.rows.push_back({{"SiteName", std::string("KV-FG01")},
                              {"DateTimeMeas", At(2015, 11, 3)},
                              {"Title", std::string("Weir photograph (drought)")},
                              {"Path", std::string("Files/KV-FG01 2015-11.jpg")}});

    // Pumping tests: a 48-hour constant-rate test at KV-PB01 with two
    // observation holes, and a four-step test at KV-PB02.
    Sheet& testSheet = FindSheet(sheets, "Pump Test");
    const std::vector<double> minutes = {1, 2, 3, 5, 7, 10, 15, 20, 30, 40, 60, 90, 120, 180, 240,
                                         360, 480, 720, 1080, 1440, 2160, 2880};
    // The returned reference points into sites, which no longer changes at this point.
    const auto findSite = [&](const std::string& name) -> const Site& {
        for (const auto& s : sites)
            if (s.name == name)
                return s;
        throw std::runtime_error("pumping test site " + name + " is not in sites.csv");
    };
    {
        const Site& pumped = findSite("KV-PB01");
        const BoreholeData& b = *pumped.borehole;
        const DateTime begin = At(2012, 5, 14, 8, 0);
        // 6 L/s × 86.4 = 518.4 m3/d.
        const double rateLs = 6.0, q = rateLs * 86.4;
        for (const std::string obsName : {"KV-PB01", "KV-OB01", "KV-OB02"}) {
            const Site& obs = findSite(obsName);
            const bool self = &obs == &pumped;
            // The pumped hole observes itself at 0.08 m and also gets the well loss; each
            // observation hole has its own seed.
            const double r = self ? 0.08 : GeodesicDistanceM(pumped.position, obs.position);
            Rng rng(Rng::SeedOf(obsName, 6));
            for (const double t : minutes) {
                // Minutes since the start are converted to days by dividing by 1440.
                const double s = Drawdown(q, b.T, b.S, r, t / 1440.0) + (self ? 2e-6 * q * q : 0.0);
                testSheet.rows.push_back({{"SiteName", pumped.name},
                                          {"ObsSiteName", obs.name},
                                          {"PumpMethod", std::string("C")},
                                          {"DateTimeStart", begin},
                                          {"DateTimeMeas", DateTime{begin.dayCount + t / 1440.0}},
                                          {"WaterLevel mbgl", Round(obs.borehole->staticLevel + s + rng.Normal(0, 0.01), 2)},
                                          {"PumpRate L/s", rateLs}});
            }
        }
    }
    {
        const Site& pumped = findSite("KV-PB02");
        const BoreholeData& b = *pumped.borehole;
        const DateTime begin = At(2012, 5, 21, 7, 30);
        const double steps[] = {2.0, 4.0, 6.0, 8.0};
        const double stepMinutes = 100;
        Rng rng(Rng::SeedOf("KV-PB02 step test"));
        for (int p = 0; p < 4; ++p) {
            for (const double dt : {1.0, 2.0, 5.0, 10.0, 20.0, 40.0, 60.0, 80.0, 100.0}) {
                const double t = p * stepMinutes + dt;
                double s = 0, previous = 0;
                for (int j = 0; j <= p; ++j) {
                    // Superposition: each step adds its increase in rate from its own start. At p
                    // = 2 and dt = 5 (t = 205 min), the three 2 L/s increments act for 205, 105
                    // and 5 minutes.
                    s += Drawdown((steps[j] - previous) * 86.4, b.T, b.S, 0.08, (t - j * stepMinutes) / 1440.0);
                    previous = steps[j];
                }
                // The well loss follows the current step's total rate, not the increments.
                s += 2e-6 * std::pow(steps[p] * 86.4, 2);
                testSheet.rows.push_back({{"SiteName", pumped.name},
                                          {"ObsSiteName", pumped.name},
                                          {"PumpMethod", std::string("S")},
                                          {"DateTimeStart", begin},
                                          {"DateTimeMeas", DateTime{begin.dayCount + t / 1440.0}},
                                          {"WaterLevel mbgl", Round(b.staticLevel + s + rng.Normal(0, 0.01), 2)},
                                          {"PumpRate L/s", steps[p]}});
            }
        }
    }

    // Every worksheet must have at least one row, so any schema table with no source or
    // synthesised data stops the build before the file is written.
    for (const auto& sheet : sheets)
        if (sheet.rows.empty())
            throw std::runtime_error("worksheet " + sheet.name + " would be empty");
    WriteXlsx(sheets, path);
}

} // namespace datagen
