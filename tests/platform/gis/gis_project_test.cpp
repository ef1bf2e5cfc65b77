// The GIS project text: file layers in drawing order with paths relative to
// the project, their switches kept; layers made in memory left out.
#include "platform/gis/gis_project.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/viewer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gis;

TEST(GisProject, LayersReadBackFromTheProjectsFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("maps/sub"));
    const auto writeLayer = [&](const char* name, const char* relative) {
        LayerVector layer(name);
        layer.setCs(CoordinateSystem::FromEpsg(4326));
        layer.createShape(ShapeType::Point).addPoint({28.5, -26.0});
        const std::string path = dir.filePath(QString::fromLatin1(relative)).toStdString();
        EXPECT_EQ(SaveLayer(layer, path), 1);
        return path;
    };
    const std::string wells = writeLayer("wells", "maps/sub/my wells.shp");
    const std::string roads = writeLayer("roads", "roads.geojson");

    Viewer viewer;
    std::unique_ptr<Layer> first = OpenLayer(wells);
    first->setName("Wells [2020]");
    first->setTransparency(40);
    viewer.addLayer(std::move(first));
    viewer.addLayer(std::make_unique<LayerVector>("[UNIT]"));  // made in memory
    std::unique_ptr<Layer> second = OpenLayer(roads);
    second->setActive(false);
    viewer.addLayer(std::move(second));

    const QString project = dir.filePath(QStringLiteral("maps/p.ttkgp"));
    SaveProject(viewer, project);
    EXPECT_EQ(ProjectText(viewer, project),
              QByteArray("[Layer1]\nName=Wells [2020]\nPath=sub/my wells.shp\nActive=1\nTransparency=40\n"
                         "[Layer2]\nName=roads\nPath=../roads.geojson\nActive=0\nTransparency=0\n"));

    const auto layers = ReadProject(project);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->name(), "Wells [2020]");
    EXPECT_EQ(layers[0]->transparency(), 40);
    EXPECT_TRUE(layers[0]->isActive());
    EXPECT_EQ(layers[0]->path(), wells);
    EXPECT_EQ(layers[1]->name(), "roads");
    EXPECT_FALSE(layers[1]->isActive());
    EXPECT_EQ(layers[1]->path(), roads);

    QFile::remove(QString::fromStdString(roads));
    EXPECT_ANY_THROW(ReadProject(project));
}
