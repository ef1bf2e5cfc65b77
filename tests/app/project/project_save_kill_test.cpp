// A project saved with an edited layer that lies in another folder is one
// save: killed at any moment, what is on disk in both folders (after the next
// start, or after opening the project) is wholly the previous save or wholly
// the new one, and nothing of the killed save is left. A save cut off once
// decided is completed by the next start, before any project is opened.
#include "app/shell/frm_main.h"
#include "app/program_folder.h"
#include "fixtures/kill_child.h"
#include "map/map_component.h"
#include "platform/archive/file_set.h"
#include "platform/archive/zip_archive.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/viewer.h"
#include "platform/tree/object_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 50;
constexpr int kShapes = 40;

// Every file of the folders with its bytes: two saves are told apart by
// it, and a leftover shows in it.
using FolderState = std::map<QString, QByteArray>;

FolderState StateOf(const QStringList& folders)
{
    FolderState state;
    for (const QString& folder : folders)
        for (const QString& name : kill_child::Entries(folder)) {
            QFile f(folder + QLatin1Char('/') + name);
            state[folder + QLatin1Char('/') + name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(folder)");
        }
    return state;
}

QStringList Names(const FolderState& state)
{
    QStringList names;
    for (const auto& [name, bytes] : state)
        names << name;
    return names;
}

// The records a shapefile's index and its attribute table hold.
int IndexRecords(const QString& shx) { return static_cast<int>((QFileInfo(shx).size() - 100) / 8); }
int TableRecords(const QString& dbf)
{
    QFile f(dbf);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = f.read(8);
    return header.size() < 8 ? -1 : static_cast<int>(qFromLittleEndian<quint32>(header.constData() + 4));
}

// A window with a project in one folder whose edited layer of points lies
// in another; version "A" has kShapes points, "B" one more.
struct ProjectWithLayerElsewhere {
    ProgramFolder folder;
    std::unique_ptr<TfrmMain> window = std::make_unique<TfrmMain>(folder.context());
    QTemporaryDir work;
    QString projectFolder = work.filePath(QStringLiteral("project"));
    QString layerFolder = work.filePath(QStringLiteral("layers"));
    QString project = projectFolder + QStringLiteral("/p.kvn");
    QString layerFile = layerFolder + QStringLiteral("/wells.shp");
    gis::LayerVector* layer = nullptr;

    ProjectWithLayerElsewhere()
    {
        window->FormShow();
        QDir().mkpath(projectFolder);
        QDir().mkpath(layerFolder);
        gis::LayerVector wells("wells");
        wells.setCs(gis::CoordinateSystem::FromEpsg(4326));
        wells.addField("Name", gis::FieldType::String, 20);
        for (int i = 0; i < kShapes; ++i) {
            gis::Shape& shape = wells.createShape(gis::ShapeType::Point);
            shape.addPoint({20 + i * 0.01, -25 - i * 0.01});
            shape.setField("Name", "well " + std::to_string(i));
        }
        gis::SaveLayer(wells, layerFile.toStdString());
        window->pelGIS->LayerOpen(layerFile, false, false);
        layer = window->gisMap->layerAt(window->gisMap->layerCount() - 1)->asVector();
        folder.dialogs->expectSaveFile(QStringLiteral("Save Project File As..."), project);
        window->ProjectSaveAs();
    }
    tree::Node* root() { return window->FTree->topLevel().front().get(); }

    // The tree and the layer changed to a version, the layer's edits unsaved.
    void makeVersion(char mark)
    {
        root()->object->ObjName = std::string("Version ") + mark;
        const bool longer = mark == 'B';
        if (longer && layer->shapeCount() == kShapes)
            layer->createShape(gis::ShapeType::Point).addPoint({19, -24});
        else if (!longer && layer->shapeCount() > kShapes)
            layer->removeShape(layer->shapeIds().back());
        layer->setUnsavedEdits(true);
    }
    FolderState state() const { return StateOf({projectFolder, layerFolder}); }
    void age() const
    {
        kill_child::AgeEntries(projectFolder);
        kill_child::AgeEntries(layerFolder);
    }

    // What opening the project shows: 10 for version A, 11 for B, 1 for a
    // tree of one save and a layer of the other.
    int opened()
    {
        folder.dialogs->expectOpenFile(QStringLiteral("Open Project File..."), project);
        folder.dialogs->expectYesNo(QStringLiteral("Connect data source?"), false);
        window->ProjectOpen();
        const std::string tree = window->FTree->topLevel().front()->object->ObjName;
        const gis::Layer* wells = window->gisMap->layer("wells");
        const int shapes = wells && wells->asVector() ? wells->asVector()->shapeCount() : -1;
        if (tree == "Version A" && shapes == kShapes)
            return 10;
        if (tree == "Version B" && shapes == kShapes + 1)
            return 11;
        return 1;
    }
};

}  // namespace

TEST(ProjectSaveKill, TheTreeAndALayerElsewhereAreAlwaysFromOneSave)
{
    ProjectWithLayerElsewhere p;
    p.makeVersion('B');
    p.window->ProjectSave();
    const FolderState versionB = p.state();
    p.makeVersion('A');
    const auto started = std::chrono::steady_clock::now();
    p.window->ProjectSave();
    const FolderState versionA = p.state();
    ASSERT_NE(versionA, versionB);
    ASSERT_EQ(Names(versionA), Names(versionB));
    // Kill moments spread over a save and the start of the next, so that
    // they fall while files are written, while they are put in place and
    // between two saves.
    const long oneSave = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(1, oneSave + oneSave / 4 + 1);
    // Each round's saves start with the version the disk does not hold, so
    // that a kill in the first save shows as the old version or the new one.
    char onDisk = 'A';
    int kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        const long microseconds = delay(random);
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << microseconds << " µs");
        const char first = onDisk == 'A' ? 'B' : 'A';
        int saves = 0;
        ASSERT_TRUE(kill_child::RunUntilKilled(microseconds, [&] {
            p.makeVersion(saves++ % 2 ? onDisk : first);
            p.window->ProjectSave();
        }));
        p.age();
        char now = '?';
        if (round % 2 == 0) {
            // The next start, which opens nothing, completes or clears what
            // the killed save left in both folders.
            ASSERT_EQ(kill_child::InNewProcess([&] {
                          p.window->RemoveLeftoverFiles();
                          return 0;
                      }),
                      0);
            const FolderState state = p.state();
            ASSERT_TRUE(state == versionA || state == versionB) << Names(state).join(QLatin1Char(' ')).toStdString();
            now = state == versionA ? 'A' : 'B';
        } else {
            const int opened = kill_child::InNewProcess([&] { return p.opened(); });
            ASSERT_TRUE(opened == 10 || opened == 11) << "opened " << opened;
            now = opened == 10 ? 'A' : 'B';
            EXPECT_EQ(p.state(), now == 'A' ? versionA : versionB);
        }
        kept += now == onDisk;
        onDisk = now;
    }
    // How often the kill kept the old version (recorded for the benchmark notes).
    RecordProperty("old_version_kept", kept);
}

TEST(ProjectSaveKill, StartUpCompletesASaveCutOffInARecentProjectBeforeAnythingOpens)
{
    ProjectWithLayerElsewhere p;
    const QString shx = p.layerFolder + QStringLiteral("/wells.shx");
    const QString dbf = p.layerFolder + QStringLiteral("/wells.dbf");
    const QStringList files = Names(p.state());
    // The save stops (its process ends) once it is decided, before any file is replaced.
    p.makeVersion('B');
    ASSERT_EQ(kill_child::InNewProcess([&] {
                  archive::SetDecidedHook([] { ::_exit(7); });
                  p.window->ProjectSave();
                  return 0;
              }),
              7);
    ASSERT_EQ(IndexRecords(shx), kShapes);
    ASSERT_EQ(TableRecords(dbf), kShapes);
    ASSERT_NE(Names(p.state()), files) << "the cut-off save left its staged files";

    // The program ends (its recent-files list names the project) and starts again.
    p.window.reset();
    p.age();
    TfrmMain next(p.folder.context());
    next.FormShow();
    EXPECT_EQ(next.StatusPanel(1), QStringLiteral("None")) << "nothing was opened";
    EXPECT_EQ(IndexRecords(shx), kShapes + 1);
    EXPECT_EQ(TableRecords(dbf), kShapes + 1);
    const QByteArray tree = archive::ReadFileWhole(p.project);
    EXPECT_TRUE(tree.contains(QByteArray("V\0e\0r\0s\0i\0o\0n\0 \0B\0", 18)));
    QStringList expected = files;
    expected.removeAll(p.projectFolder + QStringLiteral("/.p.kvn.lock"));  // the first window let go of it
    EXPECT_EQ(Names(p.state()), expected);
}
