// Killing the program in the middle of a project save or a workbook import:
// a child process saves (or imports) over and over and is killed with
// SIGKILL at a random moment. The file it was replacing must be whole, and
// the temporary files it left must be gone after the next start.
#include "app/shell/frm_main.h"
#include "platform/archive/temporary_files.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "fixtures/kill_child.h"
#include "map/map_component.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/viewer.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_files::fileBytes;

constexpr int kRounds = 20;

using kill_child::RunUntilKilled;

// The next start, in a process of its own (it is newer than the leftovers).
void NextStart(const std::function<void()>& start)
{
    const pid_t child = ::fork();
    if (child == 0) {
        start();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A next start comes later than the kill; the system's record of a process's
// start is only as fine as its clock tick, so a leftover written in the last
// few milliseconds could pass for the new process's own. Date them back an
// hour, as the time between a crash and the next start would.
void AgeEntries(const QString& folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        timeval times[2];
        ::gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ::utimes(QFile::encodeName(entry.absoluteFilePath()).constData(), times);
    }
}

}  // namespace

TEST(KillFault, ProjectSaveLeavesTheOldFileWholeAndNoLeftover)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.FormShow();
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("p.kvn"));
    tree::Node* root = window.FTree->topLevel().front().get();

    // The two versions the child alternates between.
    folder.dialogs->expectSaveFile(QStringLiteral("Save Project File As..."), project);
    window.ProjectSaveAs();
    root->object->ObjName = "Version B";
    window.ProjectSave();
    const QByteArray versionB = fileBytes(project);
    root->object->ObjName = "Version A";
    window.ProjectSave();
    const QByteArray versionA = fileBytes(project);
    const QByteArray twin = fileBytes(work.filePath(QStringLiteral("p.ttkgp")));
    ASSERT_NE(versionA, versionB);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(1, 4000);
    for (int round = 0; round < kRounds; ++round) {
        const long microseconds = delay(random);
        SCOPED_TRACE(microseconds);
        int saves = 0;
        ASSERT_TRUE(RunUntilKilled(microseconds, [&] {
            root->object->ObjName = ++saves % 2 ? "Version B" : "Version A";
            window.ProjectSave();
        }));
        const QByteArray now = fileBytes(project);
        EXPECT_TRUE(now == versionA || now == versionB);
        EXPECT_EQ(fileBytes(work.filePath(QStringLiteral("p.ttkgp"))), twin);
    }
    // The project's folder is a recent one: the next start clears it.
    // What the killed rounds left behind (recorded for the benchmark notes).
    const int leftovers = static_cast<int>(Entries(work.path()).size()) - 3;
    RecordProperty("leftovers_before_next_start", leftovers);
    AgeEntries(work.path());
    NextStart([&] { window.RemoveLeftoverFiles(); });
    // The window still has the project open, so its lock file stays beside it.
    EXPECT_EQ(Entries(work.path()), (QStringList{".p.kvn.lock", "p.kvn", "p.ttkgp"}))
        << leftovers << " leftovers were seen";
}

TEST(KillFault, ProjectSaveWithAChangedTwinOpensAsOneVersion)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.FormShow();
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("p.kvn"));
    tree::Node* root = window.FTree->topLevel().front().get();
    // A layer of the user's whose name the twin keeps: each version names it differently.
    gis::LayerVector wells("wells");
    wells.setCs(gis::CoordinateSystem::FromEpsg(4326));
    wells.createShape(gis::ShapeType::Point).addPoint({25, -28});
    gis::SaveLayer(wells, work.filePath(QStringLiteral("wells.shp")).toStdString());
    window.pelGIS->LayerOpen(work.filePath(QStringLiteral("wells.shp")), false, false);
    gis::Layer* layer = window.gisMap->layerAt(window.gisMap->layerCount() - 1);
    const auto makeVersion = [&](const char* mark) {
        root->object->ObjName = std::string("Version ") + mark;
        layer->setName(std::string("wells ") + mark);
    };
    makeVersion("A");
    folder.dialogs->expectSaveFile(QStringLiteral("Save Project File As..."), project);
    window.ProjectSaveAs();
    const QStringList files = kill_child::Entries(work.path());

    // What the program shows after opening the project: 10 for version A,
    // 11 for B, 1 for a tree of one and a map of the other.
    const auto opened = [&] {
        folder.dialogs->expectOpenFile(QStringLiteral("Open Project File..."), project);
        folder.dialogs->expectYesNo(QStringLiteral("Connect data source?"), false);
        window.ProjectOpen();
        const std::string tree = window.FTree->topLevel().front()->object->ObjName;
        std::string map;
        for (int i = 0; i < window.gisMap->layerCount(); ++i)
            if (window.gisMap->layerAt(i)->name().rfind("wells ", 0) == 0)
                map = window.gisMap->layerAt(i)->name();
        if (tree == "Version A" && map == "wells A")
            return 10;
        if (tree == "Version B" && map == "wells B")
            return 11;
        return 1;
    };
    ASSERT_EQ(kill_child::InNewProcess(opened), 10);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(1, 6000);
    for (int round = 0; round < 50; ++round) {
        const long microseconds = delay(random);
        SCOPED_TRACE(microseconds);
        int saves = 0;
        ASSERT_TRUE(kill_child::RunUntilKilled(microseconds, [&] {
            makeVersion(++saves % 2 ? "B" : "A");
            window.ProjectSave();
        }));
        kill_child::AgeEntries(work.path());
        const int version = kill_child::InNewProcess(opened);
        ASSERT_TRUE(version == 10 || version == 11) << "round " << round << " opened " << version;
        EXPECT_EQ(kill_child::Entries(work.path()), files) << "round " << round;
    }
}

TEST(KillFault, ImportLeavesTheOldDatabaseWholeAndNoLeftover)
{
    QTemporaryDir work;
    const QString workbook = work.filePath(QStringLiteral("wells.xlsx"));
    std::vector<QVariantList> levels;
    for (int i = 0; i < 2000; ++i)
        levels.push_back({QStringLiteral("BH%1").arg(i % 7), 42000.0 + i, 10.0 + i % 13});
    WriteWorkbook(workbook, {{"Site Info", {{"SiteName"}}, {{"BH0"}}},
                             {"Time Waterlevel",
                              {{"SiteName"},
                               {"DateTimeMeas", workbook::SheetColumn::Kind::Number},
                               {"WaterLevel mbgl", workbook::SheetColumn::Kind::Number}},
                              levels}});
    const QString database = work.filePath(QStringLiteral("wells.sqlite"));
    {
        auto dialogs = MakeScriptedDialogs();
        TdmMain dm(*dialogs);
        ASSERT_EQ(dm.ImportWorkbook(workbook), database);
    }
    const auto whole = [&] {
        db::Connection c;
        c.open(database);
        db::Query check(&c);
        check.addLine(QStringLiteral("PRAGMA integrity_check"));
        check.open();
        const QString integrity = check.value(0).toString();
        check.close();
        db::Query count(&c);
        count.addLine(QStringLiteral("SELECT count(*) FROM [Time Waterlevel]"));
        count.open();
        return integrity == QLatin1String("ok") && count.asFloat(0) == 2000;
    };
    ASSERT_TRUE(whole());

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(1, 80000);
    for (int round = 0; round < kRounds; ++round) {
        const long microseconds = delay(random);
        SCOPED_TRACE(microseconds);
        ASSERT_TRUE(RunUntilKilled(microseconds, [&] {
            auto dialogs = MakeScriptedDialogs();
            TdmMain dm(*dialogs);
            dm.ImportWorkbook(workbook);
        }));
        EXPECT_TRUE(db::IsOwnDatabaseFile(database));
        EXPECT_TRUE(whole());
    }
    // What the killed rounds left behind (recorded for the benchmark notes).
    const int leftovers = static_cast<int>(Entries(work.path()).size()) - 2;
    RecordProperty("leftovers_before_next_start", leftovers);
    // The next import clears what the killed ones left, then leaves nothing.
    AgeEntries(work.path());
    NextStart([&] {
        auto dialogs = MakeScriptedDialogs();
        TdmMain dm(*dialogs);
        dm.ImportWorkbook(workbook);
    });
    EXPECT_EQ(Entries(work.path()), (QStringList{"wells.sqlite", "wells.xlsx"})) << leftovers << " leftovers were seen";
    EXPECT_TRUE(whole());
}
