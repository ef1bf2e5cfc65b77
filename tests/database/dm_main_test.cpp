/*
 * Checks how TdmMain finds its tables and data sources by name, and how connecting to monitoring
 * and reference databases behaves, both when it fails and when it switches files. Each test gets
 * its own temporary directory and a TdmMain built over scripted dialogs. Messages the data module
 * must show are queued with expectMessage in the order they must appear, and allAnswered confirms
 * that every one was shown. The shared fixture writers make the databases, sometimes leaving out a
 * table or column, and the tests then check which tables ended up active.
 */
#include "database_fixtures.h"

#include "platform/db/error.h"

#include <QFile>

using platform::MessageIcon;

namespace {

// Text of the message shown when a table fails to open; in the failure cases below it always comes
// before kConnect.
const QString kOpenTables = "Unable to open tables. Make sure the database format is correct!";
// Prefix of the connection failure message; the tests append the file path straight after its
// trailing space.
const QString kConnect = "Unable to connect to database ";

// Fixture giving each test its own temporary directory and a data module with scripted dialogs;
// path() places a file name inside that directory.
struct DataModule : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(DataModule, GetTableTakesOnlyTheExactPlainNames)
{
    EXPECT_EQ(dm.GetTable("Site Info"), &dm.tblSiteInfo);
    EXPECT_EQ(dm.GetTable("Time File"), &dm.tblTimeFile);
    EXPECT_EQ(dm.GetDataSource("Meter Discharge"), &dm.srcMeterDisch);
    // A data source is tied to its table through dataSet.
    EXPECT_EQ(dm.srcMeterDisch.dataSet, &dm.tblMeterDisch);
    // Lookups match only the exact name. A different case, brackets, a trailing space, the empty
    // string and "Standard" all give null from both lookups, even though a tblStandard member
    // exists.
    for (const char* other : {"site info", "[Site Info]", "Standard", "", "Site Info "}) {
        EXPECT_EQ(dm.GetTable(other), nullptr) << other;
        EXPECT_EQ(dm.GetDataSource(other), nullptr) << other;
    }
}

TEST_F(DataModule, ConnectFailuresShowTheMessagesInOrderAndReachTheCaller)
{
    // A missing file: only the connection message, and no file appears.
    const QString missing = path("missing.sqlite");
    dialogs->expectMessage(MessageIcon::None, kConnect + missing);
    EXPECT_THROW(dm.DatabaseConnectAccess(missing), db::Error);
    // Connecting must not create the file it was given, so the missing path is still absent after
    // the failure.
    EXPECT_FALSE(QFile::exists(missing));

    // A file that is not a database fails at connect, not at the tables.
    const QString text = path("notes.sqlite");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so the failure comes from opening the connection
    // and only the connection message is shown.
    f.write(QByteArray(4096, 'x'));
    f.close();
    dialogs->expectMessage(MessageIcon::None, kConnect + text);
    EXPECT_THROW(dm.DatabaseConnectAccess(text), db::Error);

    // A missing monitoring table: both messages, the tables first.
    const QString noPumpTest = path("nopump.sqlite");
    // Writes the monitoring database without its Pump Test table, so tables opened before that one
    // are already active when the opening fails.
    WriteMonitoringDatabase(noPumpTest, "Pump Test");
    // Both messages are queued for this file: the table message first, then the connection message
    // with the path.
    dialogs->expectMessage(MessageIcon::None, kOpenTables).expectMessage(MessageIcon::None, kConnect + noPumpTest);
    EXPECT_THROW(dm.DatabaseConnectAccess(noPumpTest), db::Error);
    EXPECT_TRUE(dm.tblBHYield.active()); // opened before the failure
    EXPECT_FALSE(dm.tblPumpTest.active());

    // A reference table lacking a declared column fails to open.
    const QString reference = path("Karvelin.sqlite");
    // The reference table WR_Flow lacks VAL_MAR. The exception that reaches the caller names the
    // table and the missing field, not the text shown in the dialogs.
    WriteReferenceDatabase(reference, "WR_Flow", "VAL_MAR");
    dialogs->expectMessage(MessageIcon::None, kOpenTables).expectMessage(MessageIcon::None, kConnect + reference);
    try {
        dm.DatabaseConnectMain(reference);
        ADD_FAILURE() << "connected";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "WR_Flow: Field 'VAL_MAR' not found");
    }
    // Tables opened before the failing one stay open; tblFlow, the one that failed, does not.
    EXPECT_TRUE(dm.tblRain.active());
    EXPECT_FALSE(dm.tblFlow.active());
    // Every queued message was shown and none is left over.
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(DataModule, ConnectingTwiceKeepsOnlyTheSecondFilesTables)
{
    const QString reference = path("Karvelin.sqlite");
    // Reference tables keep their declared display widths after connecting: field 1 of Standard is
    // LongName, with width 68.
    WriteReferenceDatabase(reference);
    dm.DatabaseConnectMain(reference);
    EXPECT_EQ(dm.tblStandard.fieldCount(), 8);
    EXPECT_EQ(dm.tblStandard.field(1).name, "LongName");
    EXPECT_EQ(dm.tblStandard.field(1).displayWidth, 68); // declared widths stay

    const QString a = path("a.sqlite");
    const QString b = path("b.sqlite");
    WriteMonitoringDatabase(a);
    WriteMonitoringDatabase(b);
    {
        db::Connection c;
        c.open(a);
        c.exec("INSERT INTO [Site Info] ([SiteName]) VALUES ('from a')");
        c.open(b);
        c.exec("INSERT INTO [Site Info] ([SiteName]) VALUES ('from b'),('b2')");
    }
    dm.DatabaseConnectAccess(a);
    EXPECT_EQ(dm.tblSiteInfo.recordCount(), 1);
    dm.DatabaseConnectAccess(b);
    EXPECT_EQ(dm.adoAccess.path(), b);
    ASSERT_EQ(dm.tblSiteInfo.recordCount(), 2);
    dm.tblSiteInfo.first();
    EXPECT_EQ(dm.tblSiteInfo.asString("SiteName"), "from b");
    // After the reconnect, every monitoring table is active and each of its fields shows width 20,
    // unlike the declared reference widths above.
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        db::Table* t = dm.GetTable(QString::fromStdString(table.name));
        ASSERT_TRUE(t->active()) << table.name;
        for (int i = 0; i < t->fieldCount(); ++i)
            EXPECT_EQ(t->field(i).displayWidth, 20) << table.name;
    }
    dm.DatabaseDisconnectAccess();
    EXPECT_FALSE(dm.tblSiteInfo.active());
    dm.DatabaseDisconnectAccess(); // closing a closed connection does nothing
    // Disconnecting the monitoring database leaves the reference tables open; only
    // DatabaseDisconnectMain closes them.
    EXPECT_TRUE(dm.tblStandard.active());
    dm.DatabaseDisconnectMain();
    EXPECT_FALSE(dm.tblStandard.active());
}

} // namespace
