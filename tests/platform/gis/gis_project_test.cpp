// The GIS project text: file layers in drawing order with paths relative to
// the project, their switches kept; layers made in memory left out.
#include "platform/gis/gis_project.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/viewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gis;

TEST(GisProject, LayersReadBackFromTheProjectsFolder)
{
    // The folder maps/sub is created so that one layer file sits below the project in maps and
    // another sits above it. The saved paths then show both directions: sub/... for the first and
    // ../... for the second.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("maps/sub"));
    // The lambda writes a one-point WGS 84 layer and returns its absolute path for comparison
    // after the reopen. SaveLayer returning 1 matches the single shape written.
    const auto writeLayer = [&](const char* name, const char* relative) {
        LayerVector layer(name);
        layer.setCs(CoordinateSystem::FromEpsg(4326));
        layer.createShape(ShapeType::Point).addPoint({28.5, -26.0});
        // The space in "my wells" must come back as written in the Path= line, with no quoting or
        // escaping.
        const std::string path = dir.filePath(QString::fromLatin1(relative)).toStdString();
        EXPECT_EQ(SaveLayer(layer, path), 1);
        return path;
    };
    const std::string wells = writeLayer("wells", "maps/sub/my wells.shp");
    const std::string roads = writeLayer("roads", "roads.geojson");

    Viewer viewer;
    std::unique_ptr<Layer> first = OpenLayer(wells);
    // The bracketed name checks that a name containing [ and ] is stored as given and read back as
    // a name, not as a section header.
    first->setName("Wells [2020]");
    first->setTransparency(40);
    viewer.addLayer(std::move(first));
    // This layer has no file behind it, so the project leaves it out. The numbering still runs
    // Layer1, Layer2 with no gap where it stood.
    viewer.addLayer(std::make_unique<LayerVector>("[UNIT]"));  // made in memory
    std::unique_ptr<Layer> second = OpenLayer(roads);
    second->setActive(false);
    viewer.addLayer(std::move(second));

    // The project lives in maps, so maps/sub/my wells.shp is stored as sub/my wells.shp and the
    // root's roads.geojson as ../roads.geojson.
    const QString project = dir.filePath(QStringLiteral("maps/p.ttkgp"));
    SaveProject(viewer, project);
    EXPECT_EQ(ProjectText(viewer, project),
              QByteArray("[Layer1]\nName=Wells [2020]\nPath=sub/my wells.shp\nActive=1\nTransparency=40\n"
                         "[Layer2]\nName=roads\nPath=../roads.geojson\nActive=0\nTransparency=0\n"));

    // ReadProject resolves each Path= against the project's own folder, so path() below equals the
    // absolute paths that writeLayer returned.
    const auto opened = ReadProject(project);
    const auto& layers = opened.layers;
    ASSERT_EQ(layers.size(), 2u);
    // With every file present, nothing fails and no section is set aside.
    EXPECT_TRUE(opened.failures.isEmpty());
    EXPECT_TRUE(opened.kept.empty());
    EXPECT_EQ(layers[0]->name(), "Wells [2020]");
    EXPECT_EQ(layers[0]->transparency(), 40);
    EXPECT_TRUE(layers[0]->isActive());
    EXPECT_EQ(layers[0]->path(), wells);
    EXPECT_EQ(layers[1]->name(), "roads");
    EXPECT_FALSE(layers[1]->isActive());
    EXPECT_EQ(layers[1]->path(), roads);
}

// A layer whose file is gone is skipped and its section kept where it stood,
// so the next save writes it back; the program's layers come from where the
// program says, whatever path the project stores.
TEST(GisProject, MissingLayersAreKeptAndProgramLayersFoundByTheProgram)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("program"));
    // Unlike the first test's lambda, this one returns nothing; each call passes the absolute path
    // itself.
    const auto writeLayer = [&](const char* name, const QString& path) {
        LayerVector layer(name);
        layer.setCs(CoordinateSystem::FromEpsg(4326));
        layer.createShape(ShapeType::Point).addPoint({28.5, -26.0});
        EXPECT_EQ(SaveLayer(layer, path.toStdString()), 1);
    };
    writeLayer("a", dir.filePath(QStringLiteral("a.geojson")));
    writeLayer("own", dir.filePath(QStringLiteral("program/own.geojson")));
    const QString project = dir.filePath(QStringLiteral("p.ttkgp"));
    // The project is written by hand with five sections. Two name files that were never written,
    // one is found through the callback and one is marked by the callback as having no file.
    // Layer1 also carries a Colour key that must survive the rewrite.
    const QByteArray text("[Layer1]\nName=gone one\nPath=gone1.shp\nActive=0\nTransparency=5\nColour=red\n"
                          "[Layer2]\nName=a\nPath=a.geojson\nActive=1\nTransparency=0\n"
                          "[Layer3]\nName=[OWN]\nPath=../old/place/own.geojson\nActive=1\nTransparency=0\n"
                          "[Layer4]\nName=[BUILT]\nPath=built.shp\nActive=1\nTransparency=0\n"
                          "[Layer5]\nName=gone two\nPath=sub/gone2.geojson\nActive=1\nTransparency=0\n");
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    const QString own = dir.filePath(QStringLiteral("program/own.geojson"));
    // The callback decides by layer name. A path replaces the stored Path=, an empty string drops
    // the layer without a failure, and nullopt keeps the stored path. Here [OWN] maps to own,
    // [BUILT] to empty, and every other name to nullopt.
    const auto opened = ReadProject(project, [&](const QString& name) -> std::optional<QString> {
        if (name == QLatin1String("[OWN]"))
            return own;
        if (name == QLatin1String("[BUILT]"))
            return QString();
        return std::nullopt;
    });
    // Of the five sections, only a and [OWN] open: gone one and gone two fail, and [BUILT] is
    // dropped.
    ASSERT_EQ(opened.layers.size(), 2u);
    EXPECT_EQ(opened.layers[0]->name(), "a");
    EXPECT_EQ(opened.layers[1]->name(), "[OWN]");
    // The stored ../old/place path is ignored; the layer's path is the one the callback returned.
    EXPECT_EQ(QString::fromStdString(opened.layers[1]->path()), own);
    // Each failure names the absolute path tried, that is, the stored path resolved against the
    // project folder.
    ASSERT_EQ(opened.failures.size(), 2);
    EXPECT_TRUE(opened.failures[0].contains(dir.filePath(QStringLiteral("gone1.shp")))) << opened.failures[0].toStdString();
    EXPECT_TRUE(opened.failures[1].contains(dir.filePath(QStringLiteral("sub/gone2.geojson"))));

    // Saved again: the kept sections go back in their places, unchanged; the
    // program's own file is written where it is now; the built layer is left out.
    Viewer viewer;
    // opened is const, so the cast is needed to move the layers out into the viewer. The
    // moved-from pointers left in opened.layers are null.
    for (auto& layer : const_cast<OpenedProject&>(opened).layers)
        viewer.addLayer(std::move(layer));
    // The kept sections take their old places around the viewer's layers: gone one stays first and
    // gone two follows [OWN]. [BUILT] is gone, so gone two is renumbered Layer4.
    EXPECT_EQ(ProjectText(viewer, project, opened.kept),
              QByteArray("[Layer1]\nName=gone one\nPath=gone1.shp\nActive=0\nTransparency=5\nColour=red\n"
                         "[Layer2]\nName=a\nPath=a.geojson\nActive=1\nTransparency=0\n"
                         "[Layer3]\nName=[OWN]\nPath=program/own.geojson\nActive=1\nTransparency=0\n"
                         "[Layer4]\nName=gone two\nPath=sub/gone2.geojson\nActive=1\nTransparency=0\n"));

    QFile::remove(project);
    // Once the project file is removed, reading it throws rather than giving an empty project.
    EXPECT_THROW(ReadProject(project), std::exception);
}
