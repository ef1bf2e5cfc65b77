// The GIS project twin and the layer configuration file fed damaged copies of
// files the program writes: each opens (whatever of it can be used) or is
// refused with an ArchiveError, never a crash.
#include "fixtures/fuzz/qt_fuzz.h"

#include "platform/archive/zip_archive.h"
#include "platform/gis/coordinate_system.h"
#include "platform/gis/gis_project.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/layer_look.h"
#include "platform/gis/viewer.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Layer files for the projects to name: points in a shapefile, a line in GeoJSON.
struct LayerFiles {
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    const QTemporaryDir& dir = *scratch;
    QString wells, roads;

    LayerFiles()
    {
        QDir(dir.path()).mkpath(QStringLiteral("maps"));
        wells = dir.filePath(QStringLiteral("maps/wells.shp"));
        roads = dir.filePath(QStringLiteral("roads.geojson"));
        gis::LayerVector points("wells");
        points.setCs(gis::CoordinateSystem::FromEpsg(4326));
        points.createShape(gis::ShapeType::Point).addPoint({28.5, -26.0});
        points.createShape(gis::ShapeType::Point).addPoint({28.6, -26.1});
        EXPECT_EQ(gis::SaveLayer(points, wells.toStdString()), 2);
        gis::LayerVector line("roads");
        line.setCs(gis::CoordinateSystem::FromEpsg(4326));
        gis::Shape& road = line.createShape(gis::ShapeType::Arc);
        road.addPoint({28.0, -26.0});
        road.addPoint({29.0, -26.5});
        EXPECT_EQ(gis::SaveLayer(line, roads.toStdString()), 1);
    }
};

// A look that differs from a new layer's in every key.
gis::LayerLook FullLook()
{
    gis::LayerLook look;
    look.active = false;
    look.transparency = 35;
    look.params.area.color = QColor(10, 200, 30, 128);
    look.params.area.outlineColor = QColor(1, 2, 3);
    look.params.area.outlineWidth = -3;
    look.params.line.color = QColor(200, 0, 0);
    look.params.line.width = -4;
    look.params.marker.style = gis::MarkerStyle::TriangleDown;
    look.params.marker.size = -12;
    look.params.marker.color = QColor(0, 0, 255);
    look.params.marker.outlineColor = QColor(255, 255, 0);
    look.params.labels.field = "Site Name";
    look.params.labels.fontSize = 12;
    look.params.labels.color = QColor(9, 9, 9);
    look.params.labels.halo = QColor(255, 255, 255);
    look.params.labels.haloWidth = -2;
    return look;
}

TEST(ReaderFuzz, ProjectTwin)
{
    const LayerFiles files;
    const QString project = files.dir.filePath(QStringLiteral("maps/project.ttkgp"));
    // Twins as the program writes them: plain layers, a full look, the
    // catchment the program supplies, and a section kept for a missing file.
    gis::Viewer viewer;
    viewer.addLayer(gis::OpenLayer(files.wells.toStdString()));
    std::unique_ptr<gis::Layer> roads = gis::OpenLayer(files.roads.toStdString());
    FullLook().applyTo(*roads);
    roads->setName("Roads [2020]");
    viewer.addLayer(std::move(roads));
    std::unique_ptr<gis::Layer> catchment = gis::OpenLayer(files.wells.toStdString());
    catchment->setName("[QUAT]");
    viewer.addLayer(std::move(catchment));
    const gis::KeptSection missing{{QStringLiteral("Name=gone"), QStringLiteral("Path=gone.shp"),
                                    QStringLiteral("Active=1"), QStringLiteral("Transparency=10")},
                                   1,
                                   QFileInfo(project).absolutePath()};

    fuzz::Campaign campaign;
    campaign.name = "project-twin";
    campaign.seeds = {fuzz::BytesOf(gis::ProjectText(viewer, project)),
                      fuzz::BytesOf(gis::ProjectText(viewer, project, {missing}))};
    campaign.addCorpus(campaign.name);
    campaign.inputs = 2000;
    campaign.setUp = fuzz::QuietLibraries;
    const QString catchmentFile = files.wells;
    campaign.read = [&](const fuzz::Bytes& input) {
        fuzz::WriteInput(project, input);
        // As the window asks: the catchment from the program folder, the
        // object layers built by the program.
        const auto programLayerFile = [&](const QString& name) -> std::optional<QString> {
            if (name == QLatin1String("[QUAT]"))
                return catchmentFile;
            if (name == QLatin1String("[UNIT]"))
                return QString();
            return std::nullopt;
        };
        try {
            gis::ReadProject(project, programLayerFile);
            return fuzz::Read();
        } catch (const archive::ArchiveError& error) {
            return fuzz::Refused(error);
        }
    };
    fuzz::RunInTest(campaign);
}

TEST(ReaderFuzz, LayerConfiguration)
{
    const LayerFiles files;
    const QString config = gis::LayerConfigPath(files.wells);
    fuzz::Campaign campaign;
    campaign.name = "layer-configuration";
    campaign.seeds = {fuzz::BytesOf((FullLook().toLines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()),
                      fuzz::BytesOf(gis::LayerLook().toLines().join(QStringLiteral("\r\n")).toUtf8())};
    campaign.addCorpus(campaign.name);
    campaign.setUp = fuzz::QuietLibraries;
    campaign.read = [&](const fuzz::Bytes& input) {
        fuzz::WriteInput(config, input);
        std::unique_ptr<gis::Layer> layer = gis::OpenLayer(files.wells.toStdString());
        try {
            if (!gis::ReadLayerConfig(*layer))
                throw std::runtime_error("the configuration file was not found");
            return fuzz::Read();
        } catch (const archive::ArchiveError& error) {
            return fuzz::Refused(error);
        }
    };
    fuzz::RunInTest(campaign);
}

}  // namespace
