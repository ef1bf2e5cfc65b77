// A new monitoring database takes the place of the old one without pulling
// the file from under another connection to it: that connection either sees
// the new contents or, while it is writing, makes the import refuse.
#include "database_fixtures.h"

#include "platform/db/error.h"

#include <QDir>

#include <sqlite3.h>

namespace {

using Kind = workbook::SheetColumn::Kind;

std::vector<Sheet> Sites(const std::vector<std::string>& names)
{
    Sheet sheet{"Site Info", {{"SiteName"}, {"Xcoord", Kind::Number}}, {}};
    for (const std::string& name : names)
        sheet.rows.push_back({QString::fromStdString(name), 18.5});
    return {sheet};
}

// Another program's connection to the database, through SQLite directly.
class OtherConnection {
public:
    explicit OtherConnection(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
    }
    ~OtherConnection() { sqlite3_close_v2(handle_); }
    int exec(const char* sql) { return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr); }
    QStringList sites()
    {
        QStringList names;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(handle_, "SELECT SiteName FROM [Site Info] ORDER BY rowid", -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return names;
    }

private:
    sqlite3* handle_ = nullptr;
};

QStringList SitesInFile(const QString& path)
{
    OtherConnection reader(path);
    return reader.sites();
}

struct ImportFixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};
    QString workbook = dir.filePath(QStringLiteral("wells.xlsx"));
    QString database = dir.filePath(QStringLiteral("wells.sqlite"));

    ImportFixture()
    {
        WriteWorkbook(workbook, Sites({"BH1"}));
        dm.ImportWorkbook(workbook);
        dm.DatabaseDisconnectAccess();
        WriteWorkbook(workbook, Sites({"BH2", "BH3"}));
    }
    QStringList filesLeft() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

}  // namespace

TEST(DatabaseInstall, AnImportWhileAnotherConnectionWritesIsRefusedAndItsRowKept)
{
    ImportFixture f;
    OtherConnection other(f.database);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; INSERT INTO [Site Info] (SiteName) VALUES ('OTHER')"), SQLITE_OK);
    try {
        f.dm.ImportWorkbook(f.workbook);
        ADD_FAILURE() << "imported over a database in use";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("The database %1 is in use").arg(f.database))) << e.message().toStdString();
    }
    EXPECT_FALSE(f.dm.adoAccess.connected());
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(SitesInFile(f.database), (QStringList{QStringLiteral("BH1"), QStringLiteral("OTHER")}));
    EXPECT_EQ(f.filesLeft(), (QStringList{QStringLiteral("wells.sqlite"), QStringLiteral("wells.xlsx")}));
}

TEST(DatabaseInstall, AnotherConnectionLeftOpenSeesTheNewDatabaseAndItsLaterWritesStayInTheFile)
{
    ImportFixture f;
    OtherConnection other(f.database);
    ASSERT_EQ(other.sites(), QStringList{QStringLiteral("BH1")});

    EXPECT_EQ(f.dm.ImportWorkbook(f.workbook), f.database);
    EXPECT_TRUE(f.dm.adoAccess.connected());
    f.dm.DatabaseDisconnectAccess();

    // The same file, not one renamed over it: the open connection reads the
    // import and what it writes next is in the database on disk.
    EXPECT_EQ(other.sites(), (QStringList{QStringLiteral("BH2"), QStringLiteral("BH3")}));
    ASSERT_EQ(other.exec("INSERT INTO [Site Info] (SiteName) VALUES ('LATER')"), SQLITE_OK);
    EXPECT_EQ(SitesInFile(f.database),
              (QStringList{QStringLiteral("BH2"), QStringLiteral("BH3"), QStringLiteral("LATER")}));
    EXPECT_EQ(f.filesLeft(), (QStringList{QStringLiteral("wells.sqlite"), QStringLiteral("wells.xlsx")}));
}

// A refused import changes nothing the user sees: the database connected
// before (the one imported into, or another) is connected again, whole.
TEST(DatabaseInstall, AnImportRefusedAsInUseLeavesTheDatabaseBeforeConnected)
{
    for (const bool sameFile : {true, false}) {
        SCOPED_TRACE(sameFile ? "connected to the database imported into" : "connected to another database");
        ImportFixture f;
        const QString before = sameFile ? f.database : f.dir.filePath(QStringLiteral("other.sqlite"));
        if (!sameFile)
            WriteMonitoringDatabase(before);
        f.dm.DatabaseConnectAccess(before);
        const int sitesBefore = f.dm.tblSiteInfo.recordCount();
        OtherConnection other(f.database);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_THROW(f.dm.ImportWorkbook(f.workbook), db::Error);
        EXPECT_TRUE(f.dm.adoAccess.connected());
        EXPECT_EQ(f.dm.adoAccess.path(), before);
        EXPECT_TRUE(f.dm.tblSiteInfo.active());
        EXPECT_EQ(f.dm.tblSiteInfo.recordCount(), sitesBefore);
        ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
        EXPECT_EQ(SitesInFile(f.database), QStringList{QStringLiteral("BH1")});
    }
}
