/*
 * Builds the reference SQLite database. Table and index definitions come from the shared schema.
 * Rows come either from CSV sources matched to schema fields by column name, or from the
 * synthesised monthly records. All inserts run in one transaction on a temporary file that is
 * renamed onto the target only after COMMIT, and the temporary is removed if any step throws.
 * InsertStatement builds the parameterised INSERT that both insert helpers prepare, and values are
 * bound by each field's position in the schema.
 */
#include "program_folder.h"

#include "sqlite_db.h"

#include "database/schema.h"
#include "platform/db/connection.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace datagen {

namespace {

std::string InsertStatement(const std::string& table, const std::vector<schema::Field>& fields)
{
    // Names are bracket-quoted so that fields with spaces or slashes are valid identifiers; fields
    // A and B of table T give INSERT INTO [T] ([A],[B]) VALUES (?,?).
    std::string sql = "INSERT INTO [" + table + "] (";
    std::string values;
    for (size_t i = 0; i < fields.size(); ++i) {
        sql += (i ? ",[" : "[") + fields[i].name + "]";
        values += i ? ",?" : "?";
    }
    return sql + ") VALUES (" + values + ")";
}

const schema::ReferenceTable& FindReferenceTable(const std::string& name)
{
    for (const schema::ReferenceTable& table : schema::ReferenceTables())
        if (table.table == name)
            return table;
    throw std::runtime_error("the schema has no reference table " + name);
}

// Copies a CSV whose header names every declared field of the table (in any
// order); numbers go into Float and Integer fields, text into Text fields.
void InsertCsv(Database& db, const std::string& table, const CsvTable& csv)
{
    // Only schema fields are inserted, so extra CSV columns are ignored. A missing column fails
    // before any row is written.
    const std::vector<schema::Field>& fields = FindReferenceTable(table).fields;
    for (const schema::Field& field : fields)
        if (!csv.HasColumn(field.name))
            throw std::runtime_error("source of " + table + " lacks the column " + field.name);
    sqlite3_stmt* statement = db.Prepare(InsertStatement(table, fields));
    for (size_t r = 0; r < csv.RowCount(); ++r) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const schema::Field& field = fields[i];
            // SQLite parameters are numbered from 1, matching the order of the ? marks that
            // InsertStatement wrote.
            const int index = static_cast<int>(i) + 1;
            switch (field.type) {
            case schema::FieldType::Integer:
                // The cast truncates toward zero, so 2.7 in the CSV is stored as 2.
                sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(csv.Number(r, field.name)));
                break;
            case schema::FieldType::Float:
            // Date fields go through Number, so their CSV text must be numeric; text such as
            // 2020-01-01 throws.
            case schema::FieldType::Date:
                sqlite3_bind_double(statement, index, csv.Number(r, field.name));
                break;
            case schema::FieldType::Text: {
                const std::string& text = csv.Text(r, field.name);
                // The limit compares the byte length of the text with the size the schema declares
                // for the field.
                if (static_cast<int>(text.size()) > field.size)
                    throw std::runtime_error("source of " + table + ", row " + std::to_string(r + 2) + ": '" + text +
                                             "' is longer than the " + std::to_string(field.size) +
                                             " characters of " + field.name);
                // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not rely on the
                // CSV's storage after the call.
                sqlite3_bind_text(statement, index, text.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            }
        }
        // Step resets the statement and clears its bindings, so each row starts with no values
        // bound.
        db.Step(statement);
    }
    sqlite3_finalize(statement);
}

// Rows of "WR_Rain" and "WR_Flow": YEAR, the key, then the twelve months in
// the table's declared order.
void InsertMonthly(Database& db, const std::string& table, const std::vector<MonthlyRecord>& records)
{
    const std::vector<schema::Field>& fields = FindReferenceTable(table).fields;
    // The fixed parameter positions below depend on this shape: YEAR at 1, the key at 2, and the
    // twelve months at 3 to 14.
    if (fields.size() != 14 || fields[0].name != "YEAR")
        throw std::runtime_error("the schema's " + table + " is not YEAR, a key and twelve months");
    sqlite3_stmt* statement = db.Prepare(InsertStatement(table, fields));
    for (const auto& record : records) {
        // values[0] is October, so month m goes to parameter m + 3; the schema must declare the
        // month fields in that October-first order.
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
    const std::string temporary = path + ".tmp";
    // A leftover temporary from an earlier failed run would otherwise be opened and added to
    // instead of starting empty.
    std::remove(temporary.c_str());
    try {
        Database db(temporary);
        // The program's own mark: the data module knows the file as one it made.
        db.Exec("PRAGMA application_id = " + std::to_string(db::kApplicationId));
        // One transaction makes the bulk insert all-or-nothing; nothing written after this point
        // stays unless COMMIT runs.
        db.Exec("BEGIN");
        for (const schema::ReferenceTable& table : schema::ReferenceTables())
            db.Exec(schema::ReferenceCreateStatement(table));
        // The indexes are created before the inserts, so they are filled as rows arrive.
        for (const std::string& index : schema::ReferenceIndexStatements())
            db.Exec(index);
        InsertCsv(db, "Standard", CsvTable::Load(dataDir + "/reference/Standard.csv"));
        InsertMonthly(db, "WR_Rain", rain);
        InsertMonthly(db, "WR_Flow", flow);
        InsertCsv(db, "SusInputs", CsvTable::Load(dataDir + "/reference/SusInputs.csv"));
        InsertCsv(db, "SusRules", CsvTable::Load(dataDir + "/reference/SusRules.csv"));
        db.Exec("COMMIT");
    } catch (...) {
        // db is scoped to the try block, so its destructor has already closed the connection when
        // this runs and the file can be removed.
        std::remove(temporary.c_str());
        throw;
    }
    // Only a file that was completely committed reaches path. If the rename fails, the temporary
    // stays on disk.
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
}

} // namespace datagen
