/*
 * Checks the monitoring schema: the exact CREATE TABLE text of each of the fourteen tables in
 * creation order, and how the Time Chemistry statement grows with extra headers. It also checks
 * that CreateAccessDatabase and CreateAccessTables build a file with those tables, column types
 * and eleven indexes. The expected statements are written without collation, and WithNoCase adds
 * COLLATE NOCASE after each TEXT(n), so the collation rule is applied in one place. Chemistry
 * headers that are refused must fail with a db::Error naming the column and the sheet.
 */
#include "database_fixtures.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QRegularExpression>

namespace {

// The statements as given, with COLLATE NOCASE after every text type.
std::string WithNoCase(std::string sql)
{
    // Matches TEXT with a digit count in parentheses and keeps the count. For example, [SiteType]
    // TEXT(1) becomes [SiteType] TEXT(1) COLLATE NOCASE, while FLOAT and DATE are left as they
    // are.
    return QString::fromStdString(sql)
        .replace(QRegularExpression(R"(TEXT\((\d+)\))"), R"(TEXT(\1) COLLATE NOCASE)")
        .toStdString();
}

// Expected statements in creation order. Index i is compared with CreationOrder()[i], so
// reordering either side fails the test.
const char* kStatements[] = {
    "CREATE TABLE [Site Info] ([SiteName] TEXT(50),[AltName] TEXT(50),[Xcoord] FLOAT,[Ycoord] FLOAT,[Zcoord] FLOAT,[SiteType] TEXT(1),[Standard] TEXT(50),[Comment] TEXT(255))",
    "CREATE TABLE [Site Standard] ([Standard] TEXT(50),[Parameter] TEXT(50),[AbsHigh] FLOAT,[RecHigh] FLOAT,[RecLow] FLOAT,[AbsLow] FLOAT)",
    "CREATE TABLE [Time Chemistry] ([Flag] TEXT(1),[SiteName] TEXT(50),[DateTimeMeas] DATE,[pH] FLOAT,[EC mS/m] FLOAT,[TDS mg/L] FLOAT,[MAlk mg/L] FLOAT,[PAlk mg/L] FLOAT)",
    "CREATE TABLE [Time Waterlevel] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[WaterLevel mbgl] FLOAT,[Flag] TEXT(1),[Comment] TEXT(255))",
    "CREATE TABLE [Time Rainfall] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[Rainfall mm] FLOAT,[Flag] TEXT(1),[Comment] TEXT(255))",
    "CREATE TABLE [Time Flow] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[Flow m3] FLOAT,[Flag] TEXT(1),[Comment] TEXT(255))",
    "CREATE TABLE [Time Discharge] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[Discharge m3] FLOAT,[Flag] TEXT(1),[Comment] TEXT(255))",
    "CREATE TABLE [Meter Discharge] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[MeterReading] FLOAT,[ConversionFactor] FLOAT,[Flag] TEXT(1),[Comment] TEXT(255))",
    "CREATE TABLE [Time File] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[Title] TEXT(50),[Path] TEXT(255),[Flag] TEXT(1),[Comment] TEXT(255))",
    "CREATE TABLE [BH Info] ([SiteName] TEXT(50),[Collar m] FLOAT,[S] FLOAT,[T m2/d] FLOAT,[BlowYield L/s] FLOAT,[StaticLevel mbgl] FLOAT,[WaterStrike mbgl] FLOAT,[Abstraction L/s] FLOAT,[Increment L/s] FLOAT,[Time days] FLOAT,[Pump hrs/day] FLOAT,[Comment] TEXT(255))",
    "CREATE TABLE [BH Params] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[Depth mbgl] FLOAT,[DO] FLOAT,[ORP] FLOAT,[SPCOND] FLOAT,[Temp] FLOAT)",
    "CREATE TABLE [BH Geology] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[DepthTop m] FLOAT,[DepthBot m] FLOAT,[Lcode] TEXT(4))",
    "CREATE TABLE [BH Yield] ([SiteName] TEXT(50),[DateTimeMeas] DATE,[DepthTop m] FLOAT,[DepthBot m] FLOAT,[Yield L/s] TEXT(4))",
    "CREATE TABLE [Pump Test] ([SiteName] TEXT(50),[ObsSiteName] TEXT(50),[PumpMethod] TEXT(1),[DateTimeStart] DATE,[DateTimeMeas] DATE,[WaterLevel mbgl] FLOAT,[PumpRate L/s] FLOAT)",
};

TEST(MonitoringSchema, TheFourteenStatementsInTheirOrder)
{
    const auto& order = schema::CreationOrder();
    // The counts are checked first, so the loop below never indexes past kStatements.
    ASSERT_EQ(order.size(), std::size(kStatements));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(schema::CreateStatement(*schema::FindMonitoringTable(order[i])), WithNoCase(kStatements[i]));
    EXPECT_EQ(schema::MonitoringTables().size(), 14u);
    EXPECT_EQ(schema::MonitoringIndexStatements().size(), 11u); // all but "Site Info", "Site Standard", "BH Info"
}

TEST(MonitoringSchema, ChemistryColumnRule)
{
    // The fixed part of the chemistry statement, left open so that each case appends its extra
    // columns and the closing parenthesis.
    const std::string fixed = WithNoCase(
        "CREATE TABLE [Time Chemistry] ([Flag] TEXT(1),[SiteName] TEXT(50),[DateTimeMeas] DATE,[pH] FLOAT,"
        "[EC mS/m] FLOAT,[TDS mg/L] FLOAT,[MAlk mg/L] FLOAT,[PAlk mg/L] FLOAT");
    const schema::MonitoringTable& chem = *schema::FindMonitoringTable("Time Chemistry");
    // Headers that match a fixed column without regard to case add nothing. Others become FLOAT
    // columns after the fixed ones, in header order: SiteName, DateTimeMeas and pH are fixed, so
    // only Ca mg/L and Mg mg/L are added.
    struct Case {
        std::vector<std::string> fields;
        std::string expected;
    } cases[] = {
        {{"SiteName", "DateTimeMeas", "pH", "Ca mg/L", "Mg mg/L"}, fixed + ",[Ca mg/L] FLOAT,[Mg mg/L] FLOAT)"},
        {{"PH", "Ec mS/m", "flag"}, fixed + ")"},
        {{}, fixed + ")"},
        {{"Na mg/L"}, fixed + ",[Na mg/L] FLOAT)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schema::CreateStatement(chem, c.fields), c.expected);
}

TEST(MonitoringSchema, CreateAccessTablesMakesEveryTableWithItsTypesAndIndexes)
{
    QTemporaryDir dir;
    auto dialogs = MakeScriptedDialogs();
    TdmMain dm(*dialogs);
    const QString file = dir.filePath("m.sqlite");
    dm.CreateAccessDatabase(file);
    // SiteName is a fixed column, so only Ca mg/L is added to Time Chemistry, making nine columns
    // with it last, at index 8.
    dm.CreateAccessTables(file, {"SiteName", "Ca mg/L"});
    db::Connection c;
    c.open(file);
    QStringList expected;
    for (const std::string& name : schema::CreationOrder())
        expected.append(QString::fromStdString(name));
    // Table names come back in creation order.
    EXPECT_EQ(c.tableNames(), expected);
    const std::vector<db::ColumnInfo> chem = c.columns("Time Chemistry");
    ASSERT_EQ(chem.size(), 9u);
    EXPECT_EQ(chem[8].name, "Ca mg/L");
    EXPECT_EQ(chem[8].type.kind, db::ColumnKind::Float);
    const std::vector<db::ColumnInfo> yield = c.columns("BH Yield");
    // The declared width survives, so the yield column reads back as TEXT(4) rather than a float,
    // and DateTimeMeas reads back as a Date kind.
    EXPECT_EQ(yield[4].type, (db::ColumnType{db::ColumnKind::Text, 4}));
    EXPECT_EQ(yield[1].type.kind, db::ColumnKind::Date);

    db::Query q(&c);
    // Counts every index in the file; none of these statements declares a key that would add an
    // automatic index.
    q.addLine("SELECT count(*) FROM sqlite_master WHERE type = 'index'");
    q.open();
    EXPECT_EQ(q.asFloat(0), 11.0);

    // A second database over an existing file fails with the failure's class and message.
    dialogs->expectMessage(platform::MessageIcon::None, "EDatabaseError:Database " + file + " already exists");
    dm.CreateAccessDatabase(file);
}

TEST(MonitoringSchema, ChemistryHeadersThatCannotBeColumnsAreRefusedByName)
{
    QTemporaryDir dir;
    auto dialogs = MakeScriptedDialogs();
    TdmMain dm(*dialogs);
    // Duplicate headers are caught without regard to case, and the message quotes the later
    // spelling. A header containing "]" cannot sit inside a bracketed name and is refused.
    struct Case {
        QStringList fields;
        QString message;
    } cases[] = {
        {{"Ca mg/L", "CA MG/L"}, "The column name \"CA MG/L\" appears more than once in the sheet \"Time Chemistry\""},
        {{"Fe]"}, "The column name \"Fe]\" of the sheet \"Time Chemistry\" cannot be used: it contains \"]\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh file, c0 then c1, so a table left by one case cannot make the
        // next fail for another reason.
        const QString file = dir.filePath(QString("c%1.sqlite").arg(n++));
        dm.CreateAccessDatabase(file);
        try {
            dm.CreateAccessTables(file, c.fields);
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

} // namespace
