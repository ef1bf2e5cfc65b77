// Connect through the window: the kind told by the file's content under any
// entry of the dialog, an Access monitoring database copied beside itself,
// and an Access file that is refused or crashes its reader leaving the
// database before connected, the window usable and nothing beside the file.
#include "app/shell/frm_main.h"
#include "database/access_fixtures.h"
#include "map/map_component.h"
#include "platform/db/connection.h"
#include "platform/ribbon/ribbon.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The caption and filter entries must match what the connect command passes to the open-file
// dialog, since ScriptedDialogs checks them against its expectations.
const QString kCaption = QStringLiteral("Connect to database...");
const QString kEveryKind = QStringLiteral("Karvelin Database (*.xlsx *.xls *.mdb *.accdb *.sqlite)");
const QString kXlsEntry = QStringLiteral("Karvelin Database (*.xls)");
const QString kMdbEntry = QStringLiteral("Karvelin Database (*.mdb)");

// The folder is declared before the window, so it is built first and destroyed after the window
// that uses it.
struct Window {
    Window()
    {
        window = std::make_unique<TfrmMain>(folder.context());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    TdmMain& dm() { return folder.dm; }
    // Connect... pressed, the dialog answered with path under entry.
    void connect(const QString& path, const QString& entry)
    {
        // The open-file answer is queued before the click, because the dialog is asked while the
        // ribbon command runs.
        dialogs().expectOpenFile(kCaption, path, entry);
        clicks::Click(*window->Ribbon(), "dx_btnDatabaseConnect");
    }
    // Hidden files are listed too, so any hidden file left beside the database also shows as a
    // change.
    QStringList folderFiles() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    ProgramFolder folder;
    std::unique_ptr<TfrmMain> window;
};

// A monitoring database with one site, written by the test.
QString WriteSitesDatabase(const QString& path)
{
    // The schema comes first, then one Site Info row is inserted, so a connect finds one site; the
    // path is returned for chaining.
    WriteMonitoringDatabase(path);
    db::Connection c;
    c.open(path);
    c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                          "VALUES ('A',25.1,-28.2,1200,'B')"));
    return path;
}

} // namespace

// In each case the file's name and the dialog entry contradict its content, so only the content
// can decide how the file is connected.
TEST(AccessConnect, TheKindIsToldByContentWhateverTheNameOrEntry)
{
    struct Case {
        const char* name;
        QString file;    // named against its content
        QString entry;
        std::function<void(Window&, const QString&)> write;
        // A workbook or an Access file is connected as a .sqlite beside it with the same base
        // name, while a real database is connected under its own name.
        QString connected; // the database connected: made beside it or the file itself
    };
    const std::vector<Case> cases = {
        {"a workbook named .mdb", QStringLiteral("wells.mdb"), kMdbEntry,
         [](Window&, const QString& path) {
             ASSERT_TRUE(QFile::copy(ProgramFolder::bundledFolder() + QStringLiteral("/Samples/Monitoring.xlsx"), path));
         },
         QStringLiteral("wells.sqlite")},
        {"a database named .xls", QStringLiteral("levels.xls"), kXlsEntry,
         [](Window&, const QString& path) { WriteSitesDatabase(path); }, QStringLiteral("levels.xls")},
        {"an Access database named .xlsx", QStringLiteral("access.xlsx"), kEveryKind,
         [](Window& w, const QString& path) {
             WriteAccessLookalike(path);
             std::vector<FakeTable> tables;
             for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
                 FakeTable fake{table.name, {}, {}};
                 for (const schema::Field& field : table.fields)
                     fake.columns.push_back(field.name);
                 if (table.name == "Site Info")
                     fake.rows = {{Text("A"), Null(), Number(25.1), Number(-28.2), Number(1200), Text("B"), Null(), Null()}};
                 tables.push_back(fake);
             }
             // The fake reader program is written into a folder of its own and set as the data
             // module's Access reader, so the import reads these fake tables.
             QDir().mkpath(w.folder.file(QStringLiteral("reader")));
             AccessReaderSettings settings;
             settings.program = WriteFakeAccessReader(w.folder.file(QStringLiteral("reader")), tables);
             w.dm().SetAccessReader(settings);
         },
         QStringLiteral("access.sqlite")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder and window, so files made by one case cannot reach the
        // next.
        Window w;
        const QString path = w.folder.file(c.file);
        c.write(w, path);
        w.connect(path, c.entry);
        EXPECT_TRUE(w.dialogs().allAnswered());
        ASSERT_TRUE(w.dm().adoAccess.connected());
        EXPECT_EQ(w.dm().adoAccess.path(), w.folder.file(c.connected));
        // The status panel shows the file the user chose, even when the connected database is the
        // copy beside it.
        EXPECT_EQ(w.window->StatusPanel(3), path);
        // After a connect the [DATA] layer is present on the map.
        EXPECT_GE(w.window->pelGIS->LayerGetIndex(QStringLiteral("[DATA]")), 0);
    }
}

TEST(AccessConnect, AnAccessDatabaseIsReportedOnTheLogPage)
{
    Window w;
    const QString path = w.folder.file(QStringLiteral("wells.mdb"));
    WriteAccessLookalike(path);
    std::vector<FakeTable> tables;
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        FakeTable fake{table.name, {}, {}};
        for (const schema::Field& field : table.fields)
            fake.columns.push_back(field.name);
        if (table.name == "Site Info")
            fake.rows = {{Text("A"), Null(), Number(25.1), Number(-28.2), Number(1200), Text("B"), Null(), Null()}};
        tables.push_back(fake);
    }
    // Photos is not a monitoring table, so the log must name it among the tables not copied.
    tables.push_back({"Photos", {"Picture"}, {}});
    QDir().mkpath(w.folder.file(QStringLiteral("reader")));
    AccessReaderSettings settings;
    settings.program = WriteFakeAccessReader(w.folder.file(QStringLiteral("reader")), tables);
    w.dm().SetAccessReader(settings);
    w.connect(path, kEveryKind);
    const QString log = w.window->memLogPri->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Import of ") + path)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("  \"Site Info\": 1 rows read, 1 imported, 0 skipped (empty)")));
    EXPECT_TRUE(log.contains(QStringLiteral("  Tables not named like any monitoring table, not copied: \"Photos\"")));
    // The summary counts the single Site Info row across the monitoring tables read.
    EXPECT_TRUE(log.contains(QStringLiteral("Imported 1 rows from 14 tables.")));
}

TEST(AccessConnect, AFailedAccessConnectNamesTheFileAndLeavesTheDatabaseBeforeAndTheWindowUsable)
{
    struct Case {
        const char* name;
        // The fault name is passed to the reader through the KARVELIN_ACCESS_READER_FAULT
        // environment variable.
        const char* fault; // made to happen in the reader, or none
        QStringList messages; // shown before the error
        QString error;        // the error dialog's text, %1 the file
    };
    const std::vector<Case> cases = {
        {"the reader crashes", "crash-on-open", {QStringLiteral("Unable to connect to database %1")},
         QStringLiteral("The Access database %1 could not be read: the reader of Access files stopped with the signal SIGSEGV "
                        "(Segmentation fault). The file may be damaged; open it in Access, use \"Compact and "
                        "Repair\" and connect it again.")},
        {"no monitoring tables", nullptr,
         {QStringLiteral("Unable to open tables. Make sure the database format is correct!"),
          QStringLiteral("Unable to connect to database %1")},
         QStringLiteral("%1 is not a monitoring database: it lacks the tables \"Site Info\", \"Site Standard\", "
                        "\"Time Chemistry\", \"Time Waterlevel\", \"Time Rainfall\", \"Time Flow\", \"Time File\", "
                        "\"Time Discharge\", \"Meter Discharge\", \"BH Info\", \"BH Params\", \"BH Geology\", "
                        "\"BH Yield\", \"Pump Test\"; it holds the tables \"Table1\", \"Table2\", \"Table3\", "
                        "\"Table4\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        // A good database is connected first, so the test can check that the failed connect leaves
        // it in place.
        const QString good = WriteSitesDatabase(w.folder.file(QStringLiteral("good.sqlite")));
        w.connect(good, kEveryKind);
        ASSERT_EQ(w.window->StatusPanel(3), good);

        const QString access = w.folder.file(QStringLiteral("wells.mdb"));
        // The real Access fixture holds only Table1 to Table4, which the not-a-monitoring-database
        // error lists.
        ASSERT_TRUE(QFile::copy(AccessFixture(QStringLiteral("testV1997.mdb")), access));
        // The snapshot is taken after the copy, so only files made by the connect attempt count as
        // a change.
        const QStringList before = w.folderFiles();
        if (c.fault)
            qputenv("KARVELIN_ACCESS_READER_FAULT", c.fault);
        w.dialogs().expectOpenFile(kCaption, access, kMdbEntry);
        for (const QString& message : c.messages)
            w.dialogs().expectMessage(platform::MessageIcon::None, QString(message).replace(QStringLiteral("%1"), access));
        w.dialogs().expectMessage(platform::MessageIcon::Error,
                                  QStringLiteral("EDatabaseError error raised:") + QChar(10) +
                                      QString(c.error).replace(QStringLiteral("%1"), access));
        clicks::Click(*w.window->Ribbon(), "dx_btnDatabaseConnect");
        // The variable is unset right after the click, so later connects and the next case run
        // without a fault.
        qunsetenv("KARVELIN_ACCESS_READER_FAULT");
        EXPECT_TRUE(w.dialogs().allAnswered());

        // Nothing beside the Access file, the database before still connected
        // and shown, and the window takes the next command.
        EXPECT_EQ(w.folderFiles(), before);
        EXPECT_TRUE(w.dm().adoAccess.connected());
        EXPECT_EQ(w.dm().adoAccess.path(), good);
        EXPECT_EQ(w.window->StatusPanel(3), good);
        EXPECT_GE(w.window->pelGIS->LayerGetIndex(QStringLiteral("[DATA]")), 0);
        // A second good database then connects normally, showing that the window still takes
        // commands after the failure.
        const QString other = WriteSitesDatabase(w.folder.file(QStringLiteral("other.sqlite")));
        w.connect(other, kEveryKind);
        EXPECT_EQ(w.dm().adoAccess.path(), other);
        EXPECT_EQ(w.window->StatusPanel(3), other);
    }
}
