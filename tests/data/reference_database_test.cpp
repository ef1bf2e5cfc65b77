// The reference database as the data module and its readers use it.
#include "program_folder_paths.h"

#include "platform/db/connection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class ReferenceDatabase : public ::testing::Test {
protected:
    // If the open fails, the ASSERT ends the test before any query runs, and TearDown still closes
    // whatever handle sqlite3_open_v2 left in db_.
    void SetUp() override
    {
        const std::string path = ProgramDir() + "/Karvelin.sqlite";
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
    }
    void TearDown() override { sqlite3_close(db_); }

    // Every row of a query, each cell as text (NULL as "<null>").
    std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                               const std::vector<std::string>& params = {})
    {
        // A statement that fails to prepare records a test failure and stays null, so the loop
        // below never steps and the call returns no rows; sqlite3_finalize on a null statement
        // does nothing.
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_);
        // Parameters bind as text to the 1-based placeholders in order, so {"PH"} fills the first
        // "?"; SQLITE_TRANSIENT makes SQLite copy each string before the call returns.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::vector<std::string>> rows;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // SQLite converts every storage class to text here, so a REAL 5 comes back as
                // "5.0"; the tests that compare strings depend on that form.
                const auto* text = sqlite3_column_text(statement, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

    // Owned by the fixture: opened in SetUp and closed in TearDown, one connection per test.
    sqlite3* db_ = nullptr;
};

struct Column {
    std::string name;
    std::string type;
};

// The persistent fields of the five reference tables, in order.
const std::map<std::string, std::vector<Column>>& ExpectedTables()
{
    // Built once, on the first call, by the lambda; the map sorts the tables by name, while each
    // vector keeps column order, which the schema test compares position by position.
    static const std::map<std::string, std::vector<Column>> tables = [] {
        std::map<std::string, std::vector<Column>> t;
        t["Standard"] = {{"Parameter", "TEXT(10)"}, {"LongName", "TEXT(68)"}, {"ShortName", "TEXT(10)"},
                         {"Unit", "TEXT(12)"},      {"RecLow", "FLOAT"},      {"RecHigh", "FLOAT"},
                         {"AbsHigh", "FLOAT"},      {"AbsLow", "FLOAT"}};
        // Months run from October to September, so WR_Rain gets YEAR, ZONE, PER_OCT … PER_SEP (14
        // columns) and WR_Flow gets YEAR, NAME, VAL_OCT … VAL_SEP.
        const char* months[] = {"OCT", "NOV", "DEC", "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP"};
        t["WR_Rain"] = {{"YEAR", "FLOAT"}, {"ZONE", "TEXT(255)"}};
        t["WR_Flow"] = {{"YEAR", "FLOAT"}, {"NAME", "TEXT(255)"}};
        for (const char* m : months) {
            t["WR_Rain"].push_back({std::string("PER_") + m, "FLOAT"});
            t["WR_Flow"].push_back({std::string("VAL_") + m, "FLOAT"});
        }
        t["SusInputs"] = {{"ID", "INTEGER"},  {"Input", "TEXT(255)"}, {"Func", "TEXT(255)"},
                          {"Desc", "TEXT(100)"}, {"X0", "FLOAT"},     {"X1", "FLOAT"},
                          {"Favourable", "FLOAT"}, {"Unfavourable", "FLOAT"}};
        t["SusRules"] = {{"Drawdown", "TEXT(15)"},    {"BlowYield", "TEXT(15)"}, {"PumpingRate", "TEXT(15)"},
                         {"AquiferType", "TEXT(15)"}, {"Recharge", "TEXT(15)"},  {"Weight", "FLOAT"}};
        return t;
    }();
    return tables;
}

TEST_F(ReferenceDatabase, HasExactlyTheFivePersistentTablesWithCaseBlindTextAndTheProgramsId)
{
    // The application id comes back as text and is compared with the decimal form of
    // db::kApplicationId.
    EXPECT_EQ(Rows("PRAGMA application_id").at(0).at(0), std::to_string(db::kApplicationId));
    std::set<std::string> tables;
    // Only type='table' entries count, so indexes stay out of the set, while any extra table fails
    // the equality.
    for (const auto& row : Rows("SELECT name FROM sqlite_master WHERE type='table'"))
        tables.insert(row[0]);
    EXPECT_EQ(tables, (std::set<std::string>{"Standard", "WR_Rain", "WR_Flow", "SusInputs", "SusRules"}));

    for (const auto& [table, columns] : ExpectedTables()) {
        // In table_info rows, cell 1 is the column name and cell 2 the declared type; the brackets
        // quote the table name.
        const auto info = Rows("PRAGMA table_info([" + table + "])");
        ASSERT_EQ(info.size(), columns.size()) << table;
        for (size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(info[i][1], columns[i].name) << table;
            EXPECT_EQ(info[i][2], columns[i].type) << table << "." << columns[i].name;
            // Every column whose type starts with TEXT must declare the NOCASE collation; later
            // lookups such as a lower-cased ZONE depend on it.
            if (columns[i].type.rfind("TEXT", 0) == 0) {
                const char* collation = nullptr;
                ASSERT_EQ(sqlite3_table_column_metadata(db_, nullptr, table.c_str(), columns[i].name.c_str(),
                                                        nullptr, &collation, nullptr, nullptr, nullptr),
                          SQLITE_OK);
                EXPECT_STREQ(collation, "NOCASE") << table << "." << columns[i].name;
            }
        }
    }
}

TEST_F(ReferenceDatabase, LookupColumnsAreIndexed)
{
    // The columns the readers look rows up by.
    const std::vector<std::pair<std::string, std::string>> lookups = {
        {"Standard", "Parameter"}, {"WR_Rain", "ZONE"}, {"WR_Flow", "NAME"}, {"SusInputs", "ID"}};
    for (const auto& [table, column] : lookups) {
        bool found = false;
        // index_list gives one row per index, with its name in cell 1; index_info lists that
        // index's columns, with the name in cell 2. Only the first row is checked, so a composite
        // index counts when it leads with the lookup column.
        for (const auto& index : Rows("PRAGMA index_list([" + table + "])")) {
            const auto first = Rows("PRAGMA index_info([" + index[1] + "])");
            found = found || (!first.empty() && first[0][2] == column);
        }
        EXPECT_TRUE(found) << table << "." << column;
    }
}

TEST_F(ReferenceDatabase, StandardsAreFoundByTheUpperCasedFirstWordOfAChemistryColumn)
{
    // The keys the evaluation makes from "pH", "EC mS/m", "Ca mg/l" …
    for (const std::string key : {"PH", "EC", "TDS", "MALK", "PALK", "CA", "MG", "NA", "K", "CL", "SO4", "NO3", "F"}) {
        // Exactly one row per key; a missing or duplicated parameter fails here before any value
        // is read.
        const auto rows = Rows("SELECT AbsLow,RecLow,RecHigh,AbsHigh FROM [Standard] WHERE [Parameter]=?", {key});
        ASSERT_EQ(rows.size(), 1u) << key;
        const double absLow = std::stod(rows[0][0]), recLow = std::stod(rows[0][1]);
        const double recHigh = std::stod(rows[0][2]), absHigh = std::stod(rows[0][3]);
        // -1 marks a limit that does not apply; set limits nest.
        if (recHigh != -1 && absHigh != -1) {
            EXPECT_LT(recHigh, absHigh) << key;
        }
        if (recLow != -1 && absLow != -1) {
            EXPECT_GT(recLow, absLow) << key;
        }
        if (recLow != -1 && recHigh != -1) {
            EXPECT_LT(recLow, recHigh) << key;
        }
    }
    // The columns are asked for in another order than above and compared as text, so the stored
    // values must print as "5.0", "9.5", "10.0" and "4.0".
    const auto ph = Rows("SELECT RecLow,RecHigh,AbsHigh,AbsLow FROM [Standard] WHERE [Parameter]='PH'");
    EXPECT_EQ(ph.at(0), (std::vector<std::string>{"5.0", "9.5", "10.0", "4.0"}));
}

TEST_F(ReferenceDatabase, RainSharesCoverSeventyYearsPerZoneAndAverageTheMeanAnnualPrecipitation)
{
    // At least three distinct zones must exist. Each is then looked up in lower case, which finds
    // its rows only through the NOCASE collation of ZONE.
    const auto zones = Rows("SELECT DISTINCT ZONE FROM [WR_Rain]");
    ASSERT_GE(zones.size(), 3u);
    for (const auto& zone : zones) {
        std::string lower = zone[0];
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // The second column sums a year's twelve monthly shares; rowid order must give consecutive
        // years.
        const auto rows = Rows("SELECT YEAR, PER_OCT+PER_NOV+PER_DEC+PER_JAN+PER_FEB+PER_MAR+PER_APR+PER_MAY+"
                               "PER_JUN+PER_JUL+PER_AUG+PER_SEP, PER_JAN, PER_JUL FROM [WR_Rain] "
                               "WHERE ZONE=? ORDER BY rowid", {lower});
        ASSERT_GE(rows.size(), 70u) << zone[0];
        double sum = 0, january = 0, july = 0, low = 1e9, high = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            // Row r's YEAR must equal the first YEAR plus r, e.g. 1920, 1921, … with no gap or
            // repeat.
            EXPECT_EQ(std::stod(rows[r][0]), std::stod(rows[0][0]) + static_cast<double>(r)) << "years in order";
            const double year = std::stod(rows[r][1]);
            sum += year;
            low = std::min(low, year);
            high = std::max(high, year);
            january += std::stod(rows[r][2]);
            july += std::stod(rows[r][3]);
        }
        // The yearly totals must average 100 within 0.05, so a zone whose years total 60, 100 and
        // 140 passes.
        EXPECT_NEAR(sum / static_cast<double>(rows.size()), 100.0, 0.05) << zone[0];
        // Summed over all years, January must exceed four times July.
        EXPECT_GT(january, 4 * july) << "summer rainfall";
        EXPECT_LT(low, 75.0) << "dry years";
        EXPECT_GT(high, 130.0) << "wet years";
    }
}

TEST_F(ReferenceDatabase, FuzzyInputsAndRulesAreComplete)
{
    // Rows come ordered by ID and row id must hold ID id, so the five IDs are exactly 0 to 4.
    const auto inputs = Rows("SELECT ID, Func, Favourable, Unfavourable, X1 FROM [SusInputs] ORDER BY ID");
    ASSERT_EQ(inputs.size(), 5u);
    for (int id = 0; id < 5; ++id) {
        EXPECT_EQ(std::stoi(inputs[id][0]), id);
        EXPECT_NE(std::stod(inputs[id][4]), 0.0) << "X1 of input " << id;
        // The power curve only exists for spans above 1.7 / 0.87.
        if (inputs[id][1] == "Power") {
            EXPECT_GT(std::fabs(std::stod(inputs[id][2]) - std::stod(inputs[id][3])), 1.7 / 0.87) << id;
        }
    }
    EXPECT_EQ(Rows("SELECT * FROM [SusInputs] WHERE ID = 3").size(), 1u);

    const auto rules = Rows("SELECT Drawdown, BlowYield, PumpingRate, AquiferType, Recharge, Weight FROM [SusRules]");
    // Five inputs with two verdicts each give 2^5 = 32 combinations; 32 rows that are each a
    // distinct combination cover them all.
    ASSERT_EQ(rules.size(), 32u);
    std::map<int, double> weightOf;  // bit j set: input j unfavourable
    for (const auto& rule : rules) {
        int bits = 0;
        for (int j = 0; j < 5; ++j) {
            ASSERT_TRUE(rule[j] == "Favourable" || rule[j] == "Unfavourable") << rule[j];
            // Input j being unfavourable sets bit j; e.g. Drawdown and PumpingRate unfavourable
            // give 0b00101 = 5.
            bits |= (rule[j] == "Unfavourable") << j;
        }
        const double weight = std::stod(rule[5]);
        EXPECT_GT(weight, 0.0);
        EXPECT_LT(weight, 1.0);
        EXPECT_TRUE(weightOf.emplace(bits, weight).second) << "each combination once";
    }
    // One more unfavourable input never lowers the risk.
    for (const auto& [bits, weight] : weightOf)
        for (int j = 0; j < 5; ++j)
            if (!(bits & (1 << j))) {
                // All 32 combinations are keys by now, so bits | (1 << j) is always found; e.g.
                // the weight of 5 must stay below that of 7, which adds input 1.
                EXPECT_GT(weightOf.at(bits | (1 << j)), weight);
            }
}

TEST(ReferenceDatabaseQt, OpensThroughQtSqlInUriModeAndFindsRowsCaseBlind)
{
    // The named connection "reference-test" stays apart from the default one; QSQLITE_OPEN_URI
    // lets the file: name with ?mode=ro open the file read-only.
    auto db = QSqlDatabase::addDatabase("QSQLITE", "reference-test");
    db.setConnectOptions("QSQLITE_OPEN_URI");
    db.setDatabaseName(QString::fromStdString("file:" + ProgramDir() + "/Karvelin.sqlite?mode=ro"));
    {
        // The inner block ends the QSqlQuery before close, so no live query remains on the
        // connection.
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("SELECT AbsLow,RecLow,RecHigh,AbsHigh FROM [Standard] WHERE [Parameter]='SO4'"));
        ASSERT_TRUE(query.next());
        // Value 2 is RecHigh in this column order.
        EXPECT_DOUBLE_EQ(query.value(2).toDouble(), 400.0);
        // NAME compares under its NOCASE collation, so the letter case of the literal does not
        // decide which rows match.
        ASSERT_TRUE(query.exec("SELECT COUNT(*) FROM [WR_Flow] WHERE NAME='y12c'"));
        ASSERT_TRUE(query.next());
        EXPECT_GE(query.value(0).toInt(), 70);
    }
    db.close();
    // Resetting db drops this handle to the connection, so removeDatabase does not find it still
    // in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("reference-test");
}

} // namespace
