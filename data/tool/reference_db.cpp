#include "program_folder.h"

#include "sqlite_db.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace datagen {

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SchemaSection(const std::string& schemaText, const std::string& section)
{
    const std::string marker = "-- @" + section + "\n";
    const size_t start = schemaText.find(marker);
    if (start == std::string::npos)
        throw std::runtime_error("schema has no section " + section);
    const size_t begin = start + marker.size();
    const size_t end = schemaText.find("-- @", begin);
    return schemaText.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

namespace {

std::string InsertSql(const std::string& table, const std::vector<std::string>& columns)
{
    std::string sql = "INSERT INTO [" + table + "] (";
    std::string values;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ",[" : "[") + columns[i] + "]";
        values += i ? ",?" : "?";
    }
    return sql + ") VALUES (" + values + ")";
}

// Copies a CSV whose header names the table's columns (all of them, in any
// order); numbers go into FLOAT and INTEGER columns, text elsewhere.
void InsertCsv(Database& db, const std::string& table, const CsvTable& csv)
{
    const auto columns = db.Columns(table);
    std::vector<std::string> names;
    for (const auto& [name, type] : columns) {
        if (!csv.HasColumn(name))
            throw std::runtime_error("source of " + table + " lacks the column " + name);
        names.push_back(name);
    }
    sqlite3_stmt* statement = db.Prepare(InsertSql(table, names));
    for (size_t r = 0; r < csv.RowCount(); ++r) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto& [name, type] = columns[i];
            const int index = static_cast<int>(i) + 1;
            if (type == "INTEGER")
                sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(csv.Number(r, name)));
            else if (type == "FLOAT")
                sqlite3_bind_double(statement, index, csv.Number(r, name));
            else
                sqlite3_bind_text(statement, index, csv.Text(r, name).c_str(), -1, SQLITE_TRANSIENT);
        }
        db.Step(statement);
    }
    sqlite3_finalize(statement);
}

void InsertMonthly(Database& db, const std::string& table, const std::string& keyColumn,
                   const std::string& prefix, const std::vector<MonthlyRecord>& records)
{
    static const char* kMonths[12] = {"OCT", "NOV", "DEC", "JAN", "FEB", "MAR",
                                      "APR", "MAY", "JUN", "JUL", "AUG", "SEP"};
    std::vector<std::string> names = {"YEAR", keyColumn};
    for (const char* month : kMonths)
        names.push_back(prefix + month);
    sqlite3_stmt* statement = db.Prepare(InsertSql(table, names));
    for (const auto& record : records) {
        sqlite3_bind_double(statement, 1, record.year);
        sqlite3_bind_text(statement, 2, record.key.c_str(), -1, SQLITE_TRANSIENT);
        for (int m = 0; m < 12; ++m)
            sqlite3_bind_double(statement, m + 3, record.values[m]);
        db.Step(statement);
    }
    sqlite3_finalize(statement);
}

} // namespace

void WriteReferenceDatabase(const std::string& dataDir, const std::vector<MonthlyRecord>& rain,
                            const std::vector<MonthlyRecord>& flow, const std::string& path)
{
    const std::string schema = SchemaSection(ReadTextFile(dataDir + "/schema.sql"), "reference");
    const std::string temporary = path + ".tmp";
    std::remove(temporary.c_str());
    {
        Database db(temporary);
        db.Exec(schema);
        db.Exec("BEGIN");
        InsertCsv(db, "Standard", CsvTable::Load(dataDir + "/reference/Standard.csv"));
        InsertMonthly(db, "WR_Rain", "ZONE", "PER_", rain);
        InsertMonthly(db, "WR_Flow", "NAME", "VAL_", flow);
        InsertCsv(db, "SusInputs", CsvTable::Load(dataDir + "/reference/SusInputs.csv"));
        InsertCsv(db, "SusRules", CsvTable::Load(dataDir + "/reference/SusRules.csv"));
        db.Exec("COMMIT");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
}

} // namespace datagen
