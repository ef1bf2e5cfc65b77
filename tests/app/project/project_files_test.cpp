// Project files: save and open give the same tree and map, a bad file leaves
// the window as it was, a failed write leaves the old file whole, export
// packs the layers with their companions and keeps the project open, and the
// recent-files list follows saves and opens.
#include "app/shell/frm_main.h"
#include "database/database_fixtures.h"
#include "map/map_component.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "model/object_borehole.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"
#include "test_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using test_files::fileBytes;
using test_files::writeFile;

using platform::MessageIcon;

// Holds a main window built on a ProgramFolder plus a temporary work folder for the projects a
// test saves. The window is initialised from folder.context(), and members are built in
// declaration order, so folder must stay declared before window.
struct ProjectWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};
    QTemporaryDir work;

    ProjectWindow()
    {
        // Clears the recent-files list before any test step, because the tests compare
        // pelMRU->Items() with exact lists. The loop removes the first item until Count() reaches
        // zero.
        clicks::ShowWindow(window);
        window.pelMRU->MenuClear();
        while (window.pelMRU->Count() > 0)
            window.pelMRU->RemoveItem(window.pelMRU->GetItem(0));
    }

    // The scripted dialogs the folder owns: each expectation queued on them answers the next
    // prompt the window shows, in order.
    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    QString path(const QString& name) const { return work.filePath(name); }

    // Creates an object of the kind, uses the kind as both its type and its image, and adds it
    // under the parent with a ticked checkbox. Returns the new node so calls can be nested.
    tree::Node* add(tree::Node* parent, std::int32_t kind, const char* name)
    {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjImage = kind;
        object->ObjName = name;
        return window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    }

    // Study area › scenario › unit (with values), and an unticked second scenario.
    void buildTree()
    {
        tree::Node* root = window.FTree->topLevel().front().get();
        tree::Node* scenario = add(root, okScenario, "Scenario A");
        tree::Node* unit = add(scenario, okUnit, "Unit 7");
        // The cast relies on CreateObject(okUnit) returning a TObjectUnit; the values set here
        // must survive a save and an open.
        auto& u = static_cast<TObjectUnit&>(*unit->object);
        u.Area = 12.5;
        u.Quat = "A21B";
        u.WKT = "POLYGON ((25 -30,25.1 -30,25.1 -29.9,25 -30))";
        tree::Node* second = add(root, okScenario, "Scenario B");
        // The second scenario is left unticked, so the outline comparison also checks that a check
        // state other than the default is kept.
        window.FTree->setCheckState(second, tree::CheckState::Unticked);
    }

    // Kind, name and tick of every node, depth first; with records, each
    // node's object record too (every value of the object).
    QStringList outline(bool records = false) const
    {
        // One line per node, for example "0 Study Area 0" for a lone root: no dashes at depth 0,
        // then kind, name and check state as an integer. A node without an object shows kind -1
        // and an empty name.
        QStringList lines;
        std::function<void(const tree::Node&, int)> walk = [&](const tree::Node& n, int depth) {
            lines << QStringLiteral("%1%2 %3 %4")
                         .arg(QString(depth, QLatin1Char('-')))
                         .arg(n.object ? n.object->ObjType : -1)
                         .arg(n.object ? QString::fromStdString(n.object->ObjName) : QString())
                         .arg(static_cast<int>(n.checkState));
            if (records) {
                // The node's saved record is appended as hex, so two outlines match only when
                // every stored value matches, not just kinds, names and ticks.
                const std::vector<std::uint8_t> record = TfrmMain::vstTreeSaveNode(n);
                lines.back() += QLatin1Char(' ') +
                                QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(record.data()),
                                                               static_cast<qsizetype>(record.size()))
                                                        .toHex());
            }
            // Children are walked in their stored order, so a reordered tree gives a different
            // outline.
            for (const auto& c : n.children)
                walk(*c, depth + 1);
        };
        for (const auto& r : window.FTree->topLevel())
            walk(*r, 0);
        return lines;
    }

    void saveAs(const QString& file)
    {
        // The chooser's answer is queued before the click, so the scripted dialogs can answer the
        // "Save As" prompt with the given path.
        dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), file);
        clicks::ClickApplicationMenu(*window.Ribbon(), "Save As...");
    }
    void open(const QString& file, bool twin = true)
    {
        dialogs().expectOpenFile(QStringLiteral("Open Project File..."), file);
        // Pass false when no "Connect data source?" question should follow the open; otherwise
        // that question is queued and answered No.
        if (twin)
            dialogs().expectYesNo(QStringLiteral("Connect data source?"), false);
        clicks::ClickApplicationMenu(*window.Ribbon(), "Open");
    }
    // The recent-files entry at the index clicked in the application menu's pane.
    void openRecent(int index)
    {
        ribbon::Ribbon& ribbon = *window.Ribbon();
        QAction* entry = ribbon.extraPane()->itemAction(index);
        // An ASSERT in a void helper only returns from the helper, so the test goes on after this
        // failure has been recorded.
        ASSERT_NE(entry, nullptr) << "no recent file " << index;
        clicks::ClickMenuEntry(*ribbon.applicationMenu(), *entry);
    }
    // Layer names in the map's drawing order, which the tests compare as exact lists.
    QStringList layerNames() const
    {
        QStringList names;
        for (int i = 0; i < window.gisMap->layerCount(); ++i)
            names << QString::fromStdString(window.gisMap->layerAt(i)->name());
        return names;
    }
};

// The platform's error for a whole-file write to the path.
QString writeError(const QString& path)
{
    // Gets the platform's own wording for the failure, so the expected error message is not
    // written out by hand. A write that unexpectedly succeeds is reported as a failure and yields
    // an empty message.
    try {
        archive::WriteFileWhole(path, "x");
    } catch (const archive::ArchiveError& e) {
        return QString::fromUtf8(e.what());
    }
    ADD_FAILURE() << "the write did not fail";
    return {};
}

}  // namespace

TEST(ProjectFiles, SaveThenOpenGivesTheSameTreeAndMap)
{
    ProjectWindow w;
    w.buildTree();
    const QStringList outline = w.outline(true);
    const QString file = w.path(QStringLiteral("area one.kvn"));

    // No extension is given; the saved file is the same path with ".kvn" added, which is what file
    // names.
    w.saveAs(w.path(QStringLiteral("area one")));  // the default extension is added
    EXPECT_EQ(w.window.StatusPanel(1), file);
    EXPECT_EQ(w.window.pelMRU->Items(), QStringList{file});
    // The twin is the ".ttkgp" file written beside the project; it stores the map's layers by name
    // and path.
    const QString twin = fileBytes(w.path(QStringLiteral("area one.ttkgp")));
    EXPECT_TRUE(twin.contains(QStringLiteral("Name=[QUAT]\nPath=")));

    // "New" leaves only the root, shows "None" in panel 1 and keeps the catchment as the map's
    // only layer.
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");
    EXPECT_EQ(w.outline(), QStringList{QStringLiteral("0 Study Area 0")});
    EXPECT_EQ(w.window.StatusPanel(1), QStringLiteral("None"));
    EXPECT_EQ(w.layerNames(), QStringList{QStringLiteral("[QUAT]")});

    // The map is emptied first, so every layer present after Open must come from the twin or from
    // the tree.
    w.window.gisMap->clearLayers();
    w.open(file);
    EXPECT_EQ(w.outline(true), outline);
    // Root, then its first child "Scenario A", then that scenario's first child "Unit 7".
    const auto& unit = static_cast<const TObjectUnit&>(
        *w.window.FTree->topLevel().front()->children.front()->children.front()->object);
    EXPECT_EQ(unit.Area, 12.5);
    EXPECT_EQ(unit.Quat, "A21B");
    EXPECT_EQ(w.window.StatusPanel(1), file);
    // The map comes from the twin; the object layers are rebuilt from the tree.
    EXPECT_EQ(w.layerNames(), (QStringList{QStringLiteral("[QUAT]"), QStringLiteral("[UNIT]")}));

    // Save after Open writes beside the opened file; the list is not touched.
    QFile::remove(w.path(QStringLiteral("area one.ttkgp")));
    // Save after Open writes to the opened path, which recreates the twin just removed.
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save...");
    EXPECT_TRUE(QFile::exists(w.path(QStringLiteral("area one.ttkgp"))));
    EXPECT_EQ(w.window.pelMRU->Items(), QStringList{file});
}

TEST(ProjectFiles, BadFileShowsTheLoadErrorAndLeavesEverythingAsItWas)
{
    const QByteArray magic("\x45\x20\x56\x00\x54\x00\x02\x00\x20\x00\x46\x20", 12);
    QByteArray version3 = magic;
    version3[6] = 3;
    QByteArray wrongMagic = magic;
    wrongMagic[0] = 'X';
    QByteArray noAnchor = magic + QByteArray("\x01\x00\x00\x00", 4) + QByteArray("\x07\x00\x00\x00\x00\x00\x00\x00", 8);
    // Each case pairs the contents of a bad project file with the load error the open must show.
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {QByteArray(10, 'x'), "Unable to load tree structure, not enough data available."},
        {version3, "Unable to load tree structure, the version is unknown."},
        {wrongMagic, "Unable to load tree structure, the format is wrong."},
        {noAnchor, "Stream data corrupt. A node's anchor chunk is missing."},
    };
    ProjectWindow w;
    w.buildTree();
    w.saveAs(w.path(QStringLiteral("good.kvn")));
    const QStringList outline = w.outline();
    const QStringList layers = w.layerNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QString bad = w.path(QStringLiteral("bad.kvn"));
        // The same bad.kvn is overwritten on each pass. Its twin names a layer file that does not
        // exist, so any report about that layer would be an unexpected prompt and would fail the
        // test.
        writeFile(bad, c.bytes);
        writeFile(w.path(QStringLiteral("bad.ttkgp")), "[Layer1]\nName=x\nPath=nowhere.shp\n");
        w.dialogs()
            .expectOpenFile(QStringLiteral("Open Project File..."), bad)
            .expectMessage(MessageIcon::Error, QString::fromUtf8(c.message));
        clicks::ClickApplicationMenu(*w.window.Ribbon(), "Open");
        EXPECT_TRUE(w.dialogs().allAnswered());
        // Tree, map, panel 1 and the recent-files list must all still show good.kvn after the
        // failed open.
        EXPECT_EQ(w.outline(), outline);
        EXPECT_EQ(w.layerNames(), layers);
        EXPECT_EQ(w.window.StatusPanel(1), w.path(QStringLiteral("good.kvn")));
        EXPECT_EQ(w.window.pelMRU->Items(), QStringList{w.path(QStringLiteral("good.kvn"))});
    }
}

// Layer files that were moved or renamed are reported together and skipped;
// the rest open, and the next save writes the twin back unchanged, so the
// layers return once their files are back.
TEST(ProjectFiles, MissingLayerFilesAreSkippedReportedAndKeptInTheTwin)
{
    ProjectWindow w;
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Three one-point layers under "layers/", so the twin stores them with paths relative to the
    // project folder.
    for (const QString& name : names) {
        gis::LayerVector layer(name.toStdString());
        layer.createShape(gis::ShapeType::Point).addPoint({1, 1});
        const QString file = w.path(QStringLiteral("layers/%1.geojson").arg(name));
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_EQ(gis::SaveLayer(layer, file.toStdString()), 1);
        w.window.gisMap->addLayer(gis::OpenLayer(file.toStdString()));
    }
    const QString project = w.path(QStringLiteral("p.kvn"));
    const QString twin = w.path(QStringLiteral("p.ttkgp"));
    w.saveAs(project);
    const QByteArray saved = fileBytes(twin);
    // A path as stored in the twin: "layers/c.geojson", relative to the project's folder.
    ASSERT_TRUE(saved.contains("Name=c\nPath=layers/c.geojson"));

    // Which layer files are renamed away, and which layers the map must hold after the open; the
    // catchment always comes first.
    const struct {
        QStringList missing;
        QStringList opened;
    } cases[] = {
        {{}, {"[QUAT]", "a", "b", "c"}},
        {{"b"}, {"[QUAT]", "a", "c"}},
        {{"a", "c"}, {"[QUAT]", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing.join(QLatin1Char(',')).toStdString());
        QStringList reasons;
        // One reason line per missing file, in the order of the case's list; the files are renamed
        // to ".moved" rather than deleted so they can be put back.
        for (const QString& name : c.missing) {
            const QString file = w.path(QStringLiteral("layers/%1.geojson").arg(name));
            ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".moved")));
            reasons << QStringLiteral("The file %1 does not exist").arg(file);
        }
        clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");
        w.dialogs().expectOpenFile(QStringLiteral("Open Project File..."), project);
        // The message appears only when a file is missing; its lines are joined with '\r'. For
        // {"a","c"} it reads "File can't be open", a's line, c's line, then the closing sentence.
        if (!reasons.isEmpty())
            w.dialogs().expectMessage(MessageIcon::Error,
                                      QStringLiteral("File can't be open\r") + reasons.join(QLatin1Char('\r')) +
                                          QStringLiteral("\rThe project keeps these layers; they return once "
                                                         "their files are back."));
        w.dialogs().expectYesNo(QStringLiteral("Connect data source?"), false);
        clicks::ClickApplicationMenu(*w.window.Ribbon(), "Open");
        EXPECT_TRUE(w.dialogs().allAnswered());
        EXPECT_EQ(w.layerNames(), c.opened);

        clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save...");
        // Saving after a partial open must give a twin byte-for-byte equal to the first one, so
        // the missing layers' entries are kept.
        EXPECT_EQ(fileBytes(twin), saved);
        // The files are renamed back, so every case starts with all three layers present.
        for (const QString& name : c.missing) {
            const QString file = w.path(QStringLiteral("layers/%1.geojson").arg(name));
            ASSERT_TRUE(QFile::rename(file + QStringLiteral(".moved"), file));
        }
    }

    // The catchment is the program's: a stale stored path (the project or the
    // program moved) still opens it from the program folder.
    QByteArray stale = saved;
    // 17 is the length of "Name=[QUAT]\nPath=", so at is the first character of the catchment's
    // stored path, which is then replaced up to its newline.
    const qsizetype at = stale.indexOf("Name=[QUAT]\nPath=") + 17;
    stale.replace(at, stale.indexOf('\n', at) - at, "../elsewhere/Database/[QUAT].shp");
    writeFile(twin, stale);
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");
    w.open(project);
    EXPECT_EQ(w.layerNames(), (QStringList{"[QUAT]", "a", "b", "c"}));
    // Whatever the twin stored, the catchment is loaded from the program folder's copy.
    EXPECT_EQ(QString::fromStdString(w.window.gisMap->layerAt(0)->path()),
              w.folder.file(QStringLiteral("Database/[QUAT].shp")));

    // Saved into another folder while a layer is missing: the kept entry
    // still names the same file, so the layer returns with it there too.
    const QString b = w.path(QStringLiteral("layers/b.geojson"));
    ASSERT_TRUE(QFile::rename(b, b + QStringLiteral(".moved")));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");
    w.dialogs().expectOpenFile(QStringLiteral("Open Project File..."), project);
    w.dialogs().expectMessage(MessageIcon::Error,
                              QStringLiteral("File can't be open\rThe file %1 does not exist\rThe project keeps "
                                             "these layers; they return once their files are back.")
                                  .arg(b));
    w.dialogs().expectYesNo(QStringLiteral("Connect data source?"), false);
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Open");
    // The copy is saved two folders deeper than the layers, so its twin must rebase each relative
    // path, including the entry kept for the missing layer.
    ASSERT_TRUE(QDir().mkpath(w.path(QStringLiteral("copies/deeper"))));
    const QString copy = w.path(QStringLiteral("copies/deeper/p.kvn"));
    w.saveAs(copy);
    ASSERT_TRUE(QFile::rename(b + QStringLiteral(".moved"), b));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");
    w.open(copy);
    EXPECT_EQ(w.layerNames(), (QStringList{"[QUAT]", "a", "b", "c"}));
    // The kept entry for b is rebased too: "layers/b.geojson" becomes "../../layers/b.geojson"
    // from copies/deeper.
    EXPECT_TRUE(fileBytes(w.path(QStringLiteral("copies/deeper/p.ttkgp")))
                    .contains("Name=b\nPath=../../layers/b.geojson\n"));
    EXPECT_TRUE(w.dialogs().allAnswered());
}

TEST(ProjectFiles, UnreadableTwinLeavesAnEmptyMapAndGoesOn)
{
    ProjectWindow w;
    w.saveAs(w.path(QStringLiteral("p.kvn")));
    QFile::remove(w.path(QStringLiteral("p.ttkgp")));
    // A folder with the twin's name makes reading the twin fail while the project file itself
    // stays readable.
    QDir().mkpath(w.path(QStringLiteral("p.ttkgp")));  // a folder where the twin should be
    // The open reports the twin's error and then still asks the connect question: the tree opens
    // and only the map stays empty.
    w.dialogs()
        .expectOpenFile(QStringLiteral("Open Project File..."), w.path(QStringLiteral("p.kvn")))
        .expectMessage(MessageIcon::Error, QStringLiteral("File can't be open\rCannot open file \"%1\". file to open is a directory")
                                               .arg(w.path(QStringLiteral("p.ttkgp"))))
        .expectYesNo(QStringLiteral("Connect data source?"), false);
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Open");
    // Not even the catchment is added when the twin cannot be read.
    EXPECT_TRUE(w.layerNames().isEmpty());
    EXPECT_EQ(w.window.StatusPanel(1), w.path(QStringLiteral("p.kvn")));
}

// Yes to the question after Open runs "Connect...": its chooser opens at the
// database the project was last connected to, while that file is there, and
// where "Connect..." always opens otherwise; cancelling it connects nothing.
TEST(ProjectFiles, YesToConnectOpensTheChooserAtTheProjectsDatabase)
{
    ProjectWindow w;
    const QString database = w.path(QStringLiteral("data/monitoring.sqlite"));
    QDir().mkpath(QFileInfo(database).absolutePath());
    WriteMonitoringDatabase(database);
    // Connects through the ribbon button first, so connected.kvn records this database.
    w.dialogs().expectOpenFile(QStringLiteral("Connect to database..."), database);
    clicks::Click(*w.window.Ribbon(), "dx_btnDatabaseConnect");
    ASSERT_EQ(w.window.StatusPanel(3), database);
    // The ribbon's "Connect..." passes no start path to its chooser; the cases below compare with
    // this.
    EXPECT_EQ(w.dialogs().openStartPaths().last(), QString()) << "the ribbon's Connect... starts nowhere given";
    w.buildTree();
    const QString connected = w.path(QStringLiteral("connected.kvn"));
    w.saveAs(connected);
    // "New" disconnects, so plain.kvn is saved with no database recorded.
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");  // disconnects
    w.buildTree();
    const QString plain = w.path(QStringLiteral("plain.kvn"));
    w.saveAs(plain);

    // QChar(10) is a newline: the question names the recorded database on a second line.
    const QString named = QStringLiteral("Connect data source?") + QChar(10) + database;
    // The cases run in order, and the last one deletes the database for good, so it has to stay
    // last.
    const struct {
        const char* what;
        QString project;
        bool databaseGone;
        QString question;
        QString startAt;
    } cases[] = {
        {"never connected", plain, false, QStringLiteral("Connect data source?"), QString()},
        {"its database there", connected, false, named, database},
        {"its database gone", connected, true, named, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.databaseGone) {
            ASSERT_TRUE(QFile::remove(database));
        }
        // Each case answers Yes and then cancels the chooser with an empty path, so nothing is
        // connected.
        w.dialogs()
            .expectOpenFile(QStringLiteral("Open Project File..."), c.project)
            .expectYesNo(c.question, true)
            .expectOpenFile(QStringLiteral("Connect to database..."), QString());
        clicks::ClickApplicationMenu(*w.window.Ribbon(), "Open");
        EXPECT_TRUE(w.dialogs().allAnswered());
        // For connected.kvn the chooser starts at the database while the file exists, and at no
        // path once it is gone.
        EXPECT_EQ(w.dialogs().openStartPaths().last(), c.startAt);
        EXPECT_EQ(w.window.StatusPanel(1), c.project);
        EXPECT_EQ(w.window.StatusPanel(3), QStringLiteral("None"));
    }
}

TEST(ProjectFiles, FailedSaveLeavesTheOldFileWhole)
{
    ProjectWindow w;
    // A name so long that no temporary file fits beside it.
    const QString file = w.path(QString(246, QLatin1Char('p')) + QStringLiteral(".kvn"));
    writeFile(file, "old project");

    // Save As: the old file stays, and neither panel 1 nor the list changes.
    w.dialogs()
        .expectSaveFile(QStringLiteral("Save Project File As..."), file)
        .expectMessage(MessageIcon::Error, writeError(file));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save As...");
    EXPECT_EQ(fileBytes(file), QByteArray("old project"));
    // The failed Save As neither sets panel 1 nor adds the file to the recent list.
    EXPECT_EQ(w.window.StatusPanel(1), QStringLiteral("None"));
    EXPECT_TRUE(w.window.pelMRU->Items().isEmpty());

    // Save to the file panel 1 names.
    w.window.SetStatusPanel(1, file);
    w.dialogs().expectMessage(MessageIcon::Error, writeError(file));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save...");
    EXPECT_EQ(fileBytes(file), QByteArray("old project"));

    // A name whose project file can be written but whose twin cannot (the
    // twin's name is two letters longer): neither is replaced, as on a disk
    // that fills between the two.
    QString pair;
    // Looks for the first length whose project file still has a temporary name that fits (at most
    // 254 bytes) while the twin's temporary name does not (over 255 bytes). The search stops as
    // soon as pair is set.
    for (int length = 200; length < 260 && pair.isEmpty(); ++length) {
        const QString candidate = w.path(QString(length, QLatin1Char('q')) + QStringLiteral(".kvn"));
        // The temporary names' lengths; 255 bytes is the most a name may have.
        const auto lengthOf = [](const QString& path) {
            return QFileInfo(archive::TemporaryPathFor(path)).fileName().toUtf8().size();
        };
        if (lengthOf(candidate) <= 254 && lengthOf(TfrmMain::ProjectTwinName(candidate)) > 255)
            pair = candidate;
    }
    ASSERT_FALSE(pair.isEmpty());
    const QString pairTwin = TfrmMain::ProjectTwinName(pair);
    writeFile(pair, "old tree");
    // The error that is shown is the twin's, since only the twin's temporary file cannot be
    // created.
    w.dialogs()
        .expectSaveFile(QStringLiteral("Save Project File As..."), pair)
        .expectMessage(MessageIcon::Error, writeError(pairTwin));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save As...");
    // Neither file is replaced: the project keeps its old bytes and no twin appears.
    EXPECT_EQ(fileBytes(pair), QByteArray("old tree"));
    EXPECT_FALSE(QFileInfo::exists(pairTwin));
    // Panel 1 still holds the name set earlier, and the list stays empty.
    EXPECT_EQ(w.window.StatusPanel(1), file);
    EXPECT_TRUE(w.window.pelMRU->Items().isEmpty());
    // No temporary file may be left in the work folder after the failed save.
    for (const QString& name : QDir(w.work.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(archive::IsTemporaryName(name)) << name.toStdString();
}

TEST(ProjectFiles, ExportPacksLayersWithCompanionsAndKeepsTheProjectOpen)
{
    ProjectWindow w;
    w.buildTree();
    const QString file = w.path(QStringLiteral("proj.kvn"));
    w.saveAs(file);
    const QStringList outline = w.outline();

    // The twin as saved holds the catchment; two more layers, one with blanks.
    QString twin = QString::fromUtf8(fileBytes(w.path(QStringLiteral("proj.ttkgp"))));
    // Takes the text after the first "Path=" up to its newline, which is the catchment's entry,
    // since the catchment is the twin's first layer.
    const QString catchmentPath = twin.section(QStringLiteral("Path="), 1).section(QLatin1Char('\n'), 0, 0);
    // Adds a layer whose name has a space and which sits in a subfolder, and a single-file GeoJSON
    // layer.
    twin += QStringLiteral("[Layer2]\nName=my wells\nPath=layers/my wells.shp\n"
                           "[Layer3]\nName=roads\nPath=roads.geojson\n");
    writeFile(w.path(QStringLiteral("proj.ttkgp")), twin.toUtf8());
    // A ".txt" file is written beside the shapefile; the expected archive contents below leave it
    // out.
    for (const char* ext : {"shp", "shx", "dbf", "prj", "txt"})
        writeFile(w.path(QStringLiteral("layers/my wells.") + QLatin1String(ext)), QByteArray("wells ") + ext);
    writeFile(w.path(QStringLiteral("roads.geojson")), "{}");

    const QString zip = w.path(QStringLiteral("out.zip"));
    // The chooser is answered without an extension; the archive is written as "out.zip".
    w.dialogs().expectSaveFile(QStringLiteral("Export Project File..."), w.path(QStringLiteral("out")));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Export");

    const auto entries = archive::ReadZip(zip);
    QStringList names;
    for (const auto& e : entries) {
        names << e.name;
        EXPECT_TRUE(e.deflated) << e.name.toStdString();
    }
    // The project file comes first and the twin last, stored as "FileName". The shapefile's
    // companions follow the ".shp" in the order shp, dbf, prj, shx.
    EXPECT_EQ(names, (QStringList{"proj.kvn", "my wells.shp", "my wells.dbf", "my wells.prj", "my wells.shx",
                                  "roads.geojson", "FileName"}));
    EXPECT_EQ(entries[0].data, fileBytes(file));
    // Index 4 is "my wells.shx"; comparing its bytes shows the companions are copied whole.
    EXPECT_EQ(entries[4].data, QByteArray("wells shx"));
    // The archived twin keeps the catchment's stored path but cuts the other layers' paths down to
    // bare file names, as they sit in the archive.
    const QString exported = QString::fromUtf8(entries.back().data);
    EXPECT_TRUE(exported.contains(QStringLiteral("Name=[QUAT]\nPath=") + catchmentPath + QLatin1Char('\n')));
    EXPECT_TRUE(exported.contains(QStringLiteral("Name=my wells\nPath=my wells.shp\n")));
    EXPECT_TRUE(exported.contains(QStringLiteral("Name=roads\nPath=roads.geojson\n")));

    // Nothing was closed.
    EXPECT_EQ(w.window.StatusPanel(1), file);
    EXPECT_EQ(w.outline(), outline);

    // A layer file that cannot be read: its error, no archive, still open.
    QFile::remove(w.path(QStringLiteral("roads.geojson")));
    const QString zip2 = w.path(QStringLiteral("out2.zip"));
    w.dialogs()
        .expectSaveFile(QStringLiteral("Export Project File..."), zip2)
        .expectMessage(MessageIcon::Error, QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                               .arg(w.path(QStringLiteral("roads.geojson"))));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Export");
    EXPECT_FALSE(QFile::exists(zip2));
    EXPECT_EQ(w.outline(), outline);
}

TEST(ProjectFiles, RecentEntryOpensWithoutReorderingAndAMissingOneLeaves)
{
    ProjectWindow w;
    w.buildTree();
    const QString a = w.path(QStringLiteral("a.kvn"));
    const QString b = w.path(QStringLiteral("b.kvn"));
    w.saveAs(a);
    w.saveAs(b);
    // The most recent save comes first.
    EXPECT_EQ(w.window.pelMRU->Items(), (QStringList{b, a}));
    const QStringList outline = w.outline();

    clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");
    w.dialogs().expectYesNo(QStringLiteral("Connect data source?"), false);
    // Index 1 is a, the older entry. Opening from the list keeps the order b, a.
    w.openRecent(1);
    EXPECT_EQ(w.outline(), outline);
    EXPECT_EQ(w.window.StatusPanel(1), a);
    EXPECT_EQ(w.window.pelMRU->Items(), (QStringList{b, a}));

    // Opening through the chooser moves the opened file to the top.
    w.open(a);  // Open moves it to the top
    EXPECT_EQ(w.window.pelMRU->Items(), (QStringList{a, b}));

    QFile::remove(b);
    // Index 1 is now b, whose file was deleted: the entry leaves the list without any prompt, and
    // a stays open.
    w.openRecent(1);
    EXPECT_EQ(w.window.pelMRU->Items(), QStringList{a});
    EXPECT_EQ(w.window.StatusPanel(1), a);
    EXPECT_EQ(w.outline(), outline);
}

// Two layers "wells.shp" from two folders: each keeps its own entries (the
// layer with its companions) and the archived twin points at each, so the
// project opens from the archive's contents with both layers as they were.
TEST(ProjectFiles, ExportKeepsSameNamedLayersApart)
{
    ProjectWindow w;
    for (const char* folder : {"north", "south"}) {
        gis::LayerVector layer("wells");
        layer.setCs(gis::CoordinateSystem::FromEpsg(4326));
        // The layers differ only in the point's place, x = y = 1 for north and 2 for south, so
        // each one can be told apart after reopening.
        const double x = QLatin1String(folder) == QLatin1String("north") ? 1 : 2;
        layer.createShape(gis::ShapeType::Point).addPoint({x, x});
        const QString file = w.path(QStringLiteral("%1/wells.shp").arg(QLatin1String(folder)));
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_EQ(gis::SaveLayer(layer, file.toStdString()), 1);
        std::unique_ptr<gis::Layer> opened = gis::OpenLayer(file.toStdString());
        // Distinct layer names, while both files are still called wells.shp.
        opened->setName(QStringLiteral("wells %1").arg(QLatin1String(folder)).toStdString());
        w.window.gisMap->addLayer(std::move(opened));
    }
    w.saveAs(w.path(QStringLiteral("proj.kvn")));
    w.dialogs().expectSaveFile(QStringLiteral("Export Project File..."), w.path(QStringLiteral("out.zip")));
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Export");

    const auto entries = archive::ReadZip(w.path(QStringLiteral("out.zip")));
    QStringList names;
    for (const auto& e : entries)
        names << e.name;
    // The second layer's files get "_2" before the extension, keeping each layer's companions
    // apart in the archive.
    EXPECT_EQ(names, (QStringList{"proj.kvn", "wells.shp", "wells.cpg", "wells.dbf", "wells.prj", "wells.shx",
                                  "wells_2.shp", "wells_2.cpg", "wells_2.dbf", "wells_2.prj", "wells_2.shx",
                                  "FileName"}));
    const QString twin = QString::fromUtf8(entries.back().data);
    EXPECT_TRUE(twin.contains(QStringLiteral("Name=wells north\nPath=wells.shp\n")));
    EXPECT_TRUE(twin.contains(QStringLiteral("Name=wells south\nPath=wells_2.shp\n")));

    // Unpacked into a new folder, the archive's twin opens both layers.
    const QString unpacked = w.path(QStringLiteral("unpacked/"));
    QDir().mkpath(unpacked);
    // The archive's "FileName" entry is written back as the twin beside the unpacked project.
    for (const auto& e : entries)
        writeFile(unpacked + (e.name == QLatin1String("FileName") ? QStringLiteral("proj.ttkgp") : e.name), e.data);
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "New");
    w.open(unpacked + QStringLiteral("proj.kvn"));
    ASSERT_EQ(w.layerNames(), (QStringList{"[QUAT]", "wells north", "wells south"}));
    // Layers 1 and 2 must hold the points of north (x = 1) and south (x = 2), so each twin entry
    // reaches its own file.
    for (int i : {1, 2}) {
        const gis::LayerVector* layer = w.window.gisMap->layerAt(i)->asVector();
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->shapeCount(), 1);
        EXPECT_EQ(layer->shapeAt(0).centroid().x, double(i));
    }
}

TEST(ProjectFiles, OpenDrawsTheZonesEvaluationsAndLabelsTheRibbonShowsOn)
{
    ProjectWindow w;
    TfrmMain& m = w.window;
    // A borehole beyond its thresholds in a well field under a unit.
    tree::Node* unit = w.add(w.add(m.FTree->topLevel().front().get(), okScenario, "S"), okUnit, "U");
    static_cast<TObjectUnit&>(*unit->object).WKT = "POLYGON ((28 -26,29 -26,29 -25,28 -25,28 -26))";
    tree::Node* wellfield = w.add(unit, okWellfield, "WF");
    static_cast<TObjectWellfield&>(*wellfield->object).PumpHours = 24;
    auto& bh = static_cast<TObjectBorehole&>(*w.add(wellfield, okBorehole, "BH1")->object);
    bh.WKT = "POINT (28.5 -25.5)";
    bh.TDef = 10;
    bh.SDef = 0.001;
    // ParVal 9 lies above AbsHigh 8, and the borehole is expected to show the "exceed" status
    // colour.
    bh.ParVal = 9;
    bh.AbsHigh = 8, bh.RecHigh = 6, bh.RecLow = 2, bh.AbsLow = 1;
    // Two sites: conductivity within the standard and above it.
    const QString database = w.path(QStringLiteral("monitoring.sqlite"));
    WriteMonitoringDatabase(database);
    {
        db::Connection c;
        c.open(database);
        c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) VALUES "
                              "('Low', 28.2, -25.2, 1000, 'B'), ('High', 28.8, -25.8, 1000, 'B')"));
        // Conductivity 10 for "Low" and 400 for "High", which are checked against the comply and
        // exceed colours.
        c.exec(QStringLiteral("INSERT INTO [Time Chemistry] ([SiteName],[DateTimeMeas],[EC mS/m]) VALUES "
                              "('Low', 40000, 10), ('High', 40000, 400)"));
    }
    // Names the table and field the sites are evaluated on.
    m.FPriTable = QStringLiteral("Time Chemistry");
    m.FPriField = QStringLiteral("EC mS/m");
    const QString file = w.path(QStringLiteral("zones.kvn"));
    // The project is saved before the toggles are pressed, so the drawing checked after each Open
    // comes from the ribbon's state applied to the reopened project.
    w.saveAs(file);
    // The zone toggle is pressed in the tree's menu on the well field, the others on their ribbon tabs.
    clicks::TreeMenuCommand(m, wellfield, "dx_btnTreeZoneRadius");
    // The tree-menu command must leave the matching ribbon action checked.
    ASSERT_TRUE(m.Ribbon()->action(QStringLiteral("dx_btnTreeZoneRadius"))->isChecked());
    for (const char* toggle : {"dx_btnEvalStandard", "dx_btnParamsLabel", "dx_btnEvaluateStandard", "dx_btnParamLabel"})
        clicks::SetDown(*m.Ribbon(), toggle, true);

    // The zone around the borehole, its status colour and its label; the
    // sites against the standard, with their names.
    const auto checkDrawn = [&] {
        // Reads a colour setting from the ribbon by its key.
        const auto colour = [&](const char* key) {
            return m.Ribbon()->value(QString::fromLatin1(key)).value<QColor>();
        };
        ASSERT_NE(m.FInfluence, nullptr);
        EXPECT_EQ(m.FInfluence->shapeCount(), 1);
        // The borehole is looked up again in the reopened tree, because the open replaces the
        // nodes and objects built above.
        const tree::Node* unitNode = m.FTree->topLevel().front()->children.front()->children.front().get();
        const auto& opened =
            static_cast<const TObjectBorehole&>(*unitNode->children.front()->children.front()->object);
        // The borehole's map shape is found through the shape id its object holds.
        const gis::Shape* borehole = gis::FindShape(opened.Shape.id);
        ASSERT_NE(borehole, nullptr);
        EXPECT_EQ(borehole->params().marker.color, colour("dx_cmbStatusPointExceed"));
        EXPECT_TRUE(borehole->params().labels.visible);
        EXPECT_EQ(borehole->params().labels.value, "BH1");
        // The sites are drawn in the "[DATA]" layer; a negative index means that layer is missing.
        const int data = m.pelGIS->LayerGetIndex(QStringLiteral("[DATA]"));
        ASSERT_GE(data, 0);
        auto* sites = m.gisMap->layerAt(data)->asVector();
        // Sites are keyed by their SiteName field, so the checks do not depend on the order of
        // shapes.
        std::map<std::string, const gis::Shape*> byName;
        for (int i = 0; i < sites->shapeCount(); ++i)
            byName[sites->shapeAt(i).fieldText("SiteName")] = &sites->shapeAt(i);
        ASSERT_EQ(byName.size(), 2u);
        EXPECT_EQ(byName["Low"]->params().marker.color, colour("dx_cmbStatusPointComply"));
        EXPECT_EQ(byName["High"]->params().marker.color, colour("dx_cmbStatusPointExceed"));
        EXPECT_EQ(byName["Low"]->params().labels.value, "Low");
        EXPECT_EQ(byName["High"]->params().labels.value, "High");
    };

    // The first open answers Yes and picks the database in the chooser, which connects it.
    w.dialogs()
        .expectOpenFile(QStringLiteral("Open Project File..."), file)
        .expectYesNo(QStringLiteral("Connect data source?"), true)
        .expectOpenFile(QStringLiteral("Connect to database..."), database);
    clicks::ClickApplicationMenu(*m.Ribbon(), "Open");
    EXPECT_TRUE(w.dialogs().allAnswered());
    checkDrawn();

    // Opened again without connecting: the database still connected keeps its
    // sites, evaluated and labelled, on the map. The question names the
    // database the project was connected to.
    const QString question = QStringLiteral("Connect data source?") + QChar(10) + database;
    // Answering No leaves the database connected, so its sites stay drawn; the question names the
    // recorded database.
    w.dialogs()
        .expectOpenFile(QStringLiteral("Open Project File..."), file)
        .expectYesNo(question, false);
    clicks::ClickApplicationMenu(*m.Ribbon(), "Open");
    EXPECT_TRUE(w.dialogs().allAnswered());
    checkDrawn();

    // Yes runs "Connect...", where the user picks the database named.
    clicks::Click(*m.Ribbon(), "dx_btnDatabaseClose");
    w.dialogs()
        .expectOpenFile(QStringLiteral("Open Project File..."), file)
        .expectYesNo(question, true)
        .expectOpenFile(QStringLiteral("Connect to database..."), database);
    clicks::ClickApplicationMenu(*m.Ribbon(), "Open");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(m.StatusPanel(3), database);
    checkDrawn();
}
