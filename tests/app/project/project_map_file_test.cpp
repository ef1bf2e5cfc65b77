// The map a project opens with: a project whose GIS project is missing starts
// from the program's own layers and says so, and one unpacked from its
// export archive opens with the archive's "FileName" as its GIS project. In
// neither case does the map keep the project opened before, so the next save
// writes only the project's own layers.
#include "app/shell/frm_main.h"
#include "map/map_component.h"
#include "platform/archive/zip_archive.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using test_files::fileBytes;
using test_files::writeFile;

using platform::MessageIcon;

struct MapFileWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};
    QTemporaryDir work;

    MapFileWindow() { clicks::ShowWindow(window); }

    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    QString path(const QString& name) const { return work.filePath(name); }
    void menu(const char* caption) { clicks::ClickApplicationMenu(*window.Ribbon(), caption); }

    // A user's point layer saved as a shapefile and added to the map.
    void addLayer(const QString& name, const QString& file)
    {
        gis::LayerVector layer(name.toStdString());
        layer.setCs(gis::CoordinateSystem::FromEpsg(4326));
        layer.createShape(gis::ShapeType::Point).addPoint({1, 1});
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_EQ(gis::SaveLayer(layer, file.toStdString()), 1);
        std::unique_ptr<gis::Layer> opened = gis::OpenLayer(file.toStdString());
        opened->setName(name.toStdString());
        window.gisMap->addLayer(std::move(opened));
    }
    void saveAs(const QString& file)
    {
        dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), file);
        menu("Save As...");
    }
    // A project with one user layer of its own, saved and left open.
    void openProjectWithLayer(const QString& project, const QString& layer)
    {
        menu("New");
        addLayer(layer, path(layer + QStringLiteral(".shp")));
        saveAs(project);
        menu("New");
        dialogs()
            .expectOpenFile(QStringLiteral("Open Project File..."), project)
            .expectYesNo(QStringLiteral("Connect data source?"), false);
        menu("Open");
        ASSERT_EQ(layerNames(), (QStringList{"[QUAT]", layer}));
    }
    QStringList layerNames() const
    {
        QStringList names;
        for (int i = 0; i < window.gisMap->layerCount(); ++i)
            names << QString::fromStdString(window.gisMap->layerAt(i)->name());
        return names;
    }
};

}  // namespace

TEST(ProjectMapFile, MissingMapFileStartsFromTheProgramsLayersAndSaysWhichFile)
{
    MapFileWindow w;
    // A project saved without user layers, whose map file went astray.
    const QString bare = w.path(QStringLiteral("bare.kvn"));
    w.saveAs(bare);
    ASSERT_TRUE(QFile::remove(w.path(QStringLiteral("bare.ttkgp"))));

    // Opened while another project shows its layer "wells".
    w.openProjectWithLayer(w.path(QStringLiteral("other.kvn")), QStringLiteral("wells"));
    w.dialogs()
        .expectOpenFile(QStringLiteral("Open Project File..."), bare)
        .expectMessage(MessageIcon::Warning,
                       QStringLiteral("The map file %1 was not found: the map starts from the program's own layers, "
                                      "and \"Save...\" writes a new map file.")
                           .arg(w.path(QStringLiteral("bare.ttkgp"))));
    w.menu("Open");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(w.layerNames(), QStringList{"[QUAT]"});
    EXPECT_EQ(QString::fromStdString(w.window.gisMap->layerAt(0)->path()),
              w.folder.file(QStringLiteral("Database/[QUAT].shp")));
    EXPECT_EQ(w.window.StatusPanel(1), bare);

    // The next save writes the project's own map, without the other's layer.
    w.menu("Save...");
    const QByteArray twin = fileBytes(w.path(QStringLiteral("bare.ttkgp")));
    EXPECT_TRUE(twin.contains("Name=[QUAT]\n"));
    EXPECT_FALSE(twin.contains("wells"));
}

TEST(ProjectMapFile, ProjectUnpackedFromItsArchiveOpensWithItsLayers)
{
    MapFileWindow w;
    const QString project = w.path(QStringLiteral("field.kvn"));
    w.openProjectWithLayer(project, QStringLiteral("boreholes"));
    w.dialogs().expectSaveFile(QStringLiteral("Export Project File..."), w.path(QStringLiteral("field.zip")));
    w.menu("Export");

    // Unpacked into a new folder as it comes: the twin is the entry "FileName".
    const QString unpacked = w.path(QStringLiteral("unpacked/"));
    QStringList names;
    for (const auto& entry : archive::ReadZip(w.path(QStringLiteral("field.zip")))) {
        writeFile(unpacked + entry.name, entry.data);
        names << entry.name;
    }
    ASSERT_TRUE(names.contains(QStringLiteral("FileName")));
    ASSERT_FALSE(names.contains(QStringLiteral("field.ttkgp")));
    const QByteArray archived = fileBytes(unpacked + QStringLiteral("FileName"));

    // Opened while another project shows its layer "wells".
    w.openProjectWithLayer(w.path(QStringLiteral("other.kvn")), QStringLiteral("wells"));
    w.dialogs()
        .expectOpenFile(QStringLiteral("Open Project File..."), unpacked + QStringLiteral("field.kvn"))
        .expectYesNo(QStringLiteral("Connect data source?"), false);
    w.menu("Open");
    EXPECT_TRUE(w.dialogs().allAnswered());
    ASSERT_EQ(w.layerNames(), (QStringList{"[QUAT]", "boreholes"}));
    EXPECT_EQ(QString::fromStdString(w.window.gisMap->layerAt(1)->path()), unpacked + QStringLiteral("boreholes.shp"));

    // The next save writes the project's own twin beside it, naming the
    // unpacked layer file; the archive's entry stays as it came.
    w.menu("Save...");
    const QByteArray twin = fileBytes(unpacked + QStringLiteral("field.ttkgp"));
    EXPECT_TRUE(twin.contains("Name=boreholes\nPath=boreholes.shp\n"));
    EXPECT_FALSE(twin.contains("wells"));
    EXPECT_EQ(fileBytes(unpacked + QStringLiteral("FileName")), archived);
}
