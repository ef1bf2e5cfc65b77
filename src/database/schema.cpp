/*
 * Describes a fixed set of reference and monitoring tables as lists of typed fields, and builds
 * their CREATE TABLE and CREATE INDEX statements from those lists. ColumnDefinition renders a
 * single field, CreateFrom joins the fields into a statement, and the table lists are built once
 * as function-local statics, so the returned references stay valid. Time Chemistry is the one
 * table whose columns grow at run time: CreateStatement appends the caller's extra chemistry names
 * as FLOAT columns.
 */
#include "database/schema.h"

#include <algorithm>

namespace schema {

namespace {

// Only text fields carry a size; the other kinds store 0, which ColumnDefinition ignores.
Field Text(const char* name, int size) { return {name, FieldType::Text, size}; }
Field Float(const char* name) { return {name, FieldType::Float, 0}; }
Field Date(const char* name) { return {name, FieldType::Date, 0}; }
Field Integer(const char* name) { return {name, FieldType::Integer, 0}; }

// Appends twelve float columns named prefix plus month, from October round to September, so "PER_"
// gives "PER_OCT" through "PER_SEP".
std::vector<Field> Floats(std::vector<Field> fields, const char* prefix)
{
    for (const char* month : {"OCT", "NOV", "DEC", "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP"})
        fields.push_back(Float((std::string(prefix) + month).c_str()));
    return fields;
}

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }

// A comma goes only between definitions, so an empty field list gives "CREATE TABLE [name] ()".
std::string CreateFrom(const std::string& table, const std::vector<Field>& fields)
{
    std::string sql = "CREATE TABLE " + Bracketed(table) + " (";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            sql += ",";
        sql += ColumnDefinition(fields[i]);
    }
    return sql + ")";
}

} // namespace

// Folds only A to Z, so bytes outside ASCII must match exactly, and strings of different lengths
// are never equal.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

const std::vector<ReferenceTable>& ReferenceTables()
{
    // The third string is the table that gets created and indexed, and the fourth is the column to
    // index, empty for none.
    static const std::vector<ReferenceTable> tables = {
        {"tblStandard", "srcStandard", "Standard", "",
         {Text("Parameter", 10), Text("LongName", 68), Text("ShortName", 10), Text("Unit", 12), Float("RecLow"),
          Float("RecHigh"), Float("AbsHigh"), Float("AbsLow")}},
        {"tblRain", "srcRain", "WR_Rain", "ZONE", Floats({Float("YEAR"), Text("ZONE", 255)}, "PER_")},
        {"tblFlow", "srcFlow", "WR_Flow", "NAME", Floats({Float("YEAR"), Text("NAME", 255)}, "VAL_")},
        {"tblSusInputs", "srcSusInputs", "SusInputs", "",
         {Integer("ID"), Text("Input", 255), Text("Func", 255), Text("Desc", 100), Float("X0"), Float("X1"),
          Float("Favourable"), Float("Unfavourable")}},
        {"tblSusRules", "srcSusRules", "SusRules", "",
         {Text("Drawdown", 15), Text("BlowYield", 15), Text("PumpingRate", 15), Text("AquiferType", 15),
          Text("Recharge", 15), Float("Weight")}},
    };
    return tables;
}

const std::vector<MonitoringTable>& MonitoringTables()
{
    // Wraps the given value columns as SiteName, DateTimeMeas, the values, Flag, Comment. For Time
    // Waterlevel that gives five columns, with "WaterLevel mbgl" in the middle.
    const auto dated = [](std::vector<Field> values) {
        std::vector<Field> fields = {Text("SiteName", 50), Date("DateTimeMeas")};
        fields.insert(fields.end(), values.begin(), values.end());
        fields.push_back(Text("Flag", 1));
        fields.push_back(Text("Comment", 255));
        return fields;
    };
    // The first string is both the lookup name for FindMonitoringTable and the table name used in
    // the CREATE and INDEX statements.
    static const std::vector<MonitoringTable> tables = {
        {"Site Info", "tblSiteInfo", "srcSiteInfo", true,
         {Text("SiteName", 50), Text("AltName", 50), Float("Xcoord"), Float("Ycoord"), Float("Zcoord"),
          Text("SiteType", 1), Text("Standard", 50), Text("Comment", 255)}},
        {"Site Standard", "tblSiteStd", "srcSiteStd", true,
         {Text("Standard", 50), Text("Parameter", 50), Float("AbsHigh"), Float("RecHigh"), Float("RecLow"),
          Float("AbsLow")}},
        {"Time Chemistry", "tblTimeChem", "srcTimeChem", true,
         {Text("Flag", 1), Text("SiteName", 50), Date("DateTimeMeas"), Float("pH"), Float("EC mS/m"),
          Float("TDS mg/L"), Float("MAlk mg/L"), Float("PAlk mg/L")}},
        {"Time Waterlevel", "tblTimeWL", "srcTimeWL", false, dated({Float("WaterLevel mbgl")})},
        {"Time Rainfall", "tblTimeRain", "srcTimeRain", false, dated({Float("Rainfall mm")})},
        {"Time Flow", "tblTimeFlow", "srcTimeFlow", false, dated({Float("Flow m3")})},
        {"Time File", "tblTimeFile", "srcTimeFile", false, dated({Text("Title", 50), Text("Path", 255)})},
        {"Time Discharge", "tblTimeDisch", "srcTimeDisch", false, dated({Float("Discharge m3")})},
        {"Meter Discharge", "tblMeterDisch", "srcMeterDisch", false,
         dated({Float("MeterReading"), Float("ConversionFactor")})},
        {"BH Info", "tblBHInfo", "srcBHInfo", true,
         {Text("SiteName", 50), Float("Collar m"), Float("S"), Float("T m2/d"), Float("BlowYield L/s"),
          Float("StaticLevel mbgl"), Float("WaterStrike mbgl"), Float("Abstraction L/s"), Float("Increment L/s"),
          Float("Time days"), Float("Pump hrs/day"), Text("Comment", 255)}},
        {"BH Params", "tblBHParams", "srcBHParams", false,
         {Text("SiteName", 50), Date("DateTimeMeas"), Float("Depth mbgl"), Float("DO"), Float("ORP"),
          Float("SPCOND"), Float("Temp")}},
        {"BH Geology", "tblBHGeology", "srcBHGeology", false,
         {Text("SiteName", 50), Date("DateTimeMeas"), Float("DepthTop m"), Float("DepthBot m"), Text("Lcode", 4)}},
        {"BH Yield", "tblBHYield", "srcBHYield", false,
         {Text("SiteName", 50), Date("DateTimeMeas"), Float("DepthTop m"), Float("DepthBot m"),
          Text("Yield L/s", 4)}},
        {"Pump Test", "tblPumpTest", "srcPumpTest", false,
         {Text("SiteName", 50), Text("ObsSiteName", 50), Text("PumpMethod", 1), Date("DateTimeStart"),
          Date("DateTimeMeas"), Float("WaterLevel mbgl"), Float("PumpRate L/s")}},
    };
    return tables;
}

const std::vector<std::string>& CreationOrder()
{
    // Lists the same fourteen names as MonitoringTables, but Time Discharge and Meter Discharge
    // come before Time File here.
    static const std::vector<std::string> order = {
        "Site Info",      "Site Standard",   "Time Chemistry", "Time Waterlevel", "Time Rainfall",
        "Time Flow",      "Time Discharge",  "Meter Discharge", "Time File",      "BH Info",
        "BH Params",      "BH Geology",      "BH Yield",       "Pump Test"};
    return order;
}

const MonitoringTable* FindMonitoringTable(const std::string& name)
{
    // The match is exact and case-sensitive; an unknown name gives nullptr.
    for (const MonitoringTable& table : MonitoringTables())
        if (table.name == name)
            return &table;
    return nullptr;
}

std::string ColumnDefinition(const Field& field)
{
    switch (field.type) {
    case FieldType::Text:
        // Text columns use NOCASE collation, so comparisons and indexes on them ignore ASCII case.
        return Bracketed(field.name) + " TEXT(" + std::to_string(field.size) + ") COLLATE NOCASE";
    case FieldType::Float:
        return Bracketed(field.name) + " FLOAT";
    case FieldType::Integer:
        return Bracketed(field.name) + " INTEGER";
    case FieldType::Date:
        return Bracketed(field.name) + " DATE";
    }
    // Reached only for a type outside the four above; it gives the bare bracketed name with no
    // type.
    return Bracketed(field.name);
}

// Keeps the caller's names, in their order, that are not among the fixed Time Chemistry columns,
// compared without ASCII case. So {"ph", "Ca mg/L"} gives {"Ca mg/L"}. Duplicates among the
// caller's names are kept.
std::vector<std::string> ChemistryColumns(const std::vector<std::string>& chemFields)
{
    static const char* fixed[] = {"Flag", "SiteName", "DateTimeMeas", "pH", "EC mS/m", "TDS mg/L", "MAlk mg/L", "PAlk mg/L"};
    std::vector<std::string> columns;
    for (const std::string& name : chemFields) {
        const bool isFixed = std::any_of(std::begin(fixed), std::end(fixed),
                                         [&](const char* f) { return EqualsIgnoringAsciiCase(name, f); });
        if (!isFixed)
            columns.push_back(name);
    }
    return columns;
}

std::string CreateStatement(const MonitoringTable& table, const std::vector<std::string>& chemFields)
{
    if (table.name != "Time Chemistry")
        return CreateFrom(table.name, table.fields);
    // Built as the rule states: every column followed by a comma, the last one replaced.
    std::string sql = "CREATE TABLE [Time Chemistry] (";
    for (const Field& field : table.fields)
        sql += ColumnDefinition(field) + ",";
    for (const std::string& name : ChemistryColumns(chemFields))
        sql += "[" + name + "] FLOAT,";
    // Time Chemistry always has fixed fields, so at least one trailing comma is present for the
    // ')' to replace.
    sql.back() = ')';
    return sql;
}

std::string ReferenceCreateStatement(const ReferenceTable& table) { return CreateFrom(table.table, table.fields); }

// Both names must match exactly. Site Info, Site Standard and BH Info lack DateTimeMeas, so 11 of
// the 14 tables are dated.
bool IsDated(const MonitoringTable& table)
{
    const auto has = [&](const char* name) {
        return std::any_of(table.fields.begin(), table.fields.end(), [&](const Field& f) { return f.name == name; });
    };
    return has("SiteName") && has("DateTimeMeas");
}

std::vector<std::string> MonitoringIndexStatements()
{
    std::vector<std::string> statements;
    for (const MonitoringTable& table : MonitoringTables())
        if (IsDated(table))
            statements.push_back("CREATE INDEX [" + table.name + " by site and date] ON [" + table.name +
                                 "] ([SiteName], [DateTimeMeas])");
    return statements;
}

std::vector<std::string> ReferenceIndexStatements()
{
    std::vector<std::string> statements;
    for (const ReferenceTable& table : ReferenceTables()) {
        // For example, WR_Rain gets "[WR_Rain by ZONE]". Standard and SusInputs have no
        // indexField, so their indexes are added by name below, and SusRules gets none.
        if (!table.indexField.empty())
            statements.push_back("CREATE INDEX [" + table.table + " by " + table.indexField + "] ON [" +
                                 table.table + "] ([" + table.indexField + "])");
        if (table.table == "Standard")
            statements.push_back("CREATE INDEX [Standard by Parameter] ON [Standard] ([Parameter])");
        if (table.table == "SusInputs")
            statements.push_back("CREATE INDEX [SusInputs by ID] ON [SusInputs] ([ID])");
    }
    return statements;
}

} // namespace schema
