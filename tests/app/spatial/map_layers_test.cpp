// The legend's current layer however it becomes current, and the shapes a
// user draws or moves on a layer: written to the layer's own file with the
// project, and asked about before anything would drop them.
#include "app/spatial/layer_properties.h"
#include "map/map_status_bar.h"
#include "fixtures/file_size_limit.h"
#include "app/map_window.h"
#include "platform/archive/zip_archive.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/layer_look.h"
#include "platform/gis/shape.h"
#include "platform/ribbon/ribbon.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSpinBox>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <functional>

namespace {

using platform::MessageIcon;
using platform::SaveChoice;

class MapLayers : public ::testing::Test, public MapWindow {
protected:
    MapLayers() { window.gisMap->resize(400, 300); }

    QStringList FieldList(const char* key) const
    {
        QStringList items;
        if (auto* combo = qobject_cast<QComboBox*>(window.Ribbon()->editor(QString::fromLatin1(key))))
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        return items;
    }
    static QStringList FieldsOf(const gis::Layer* layer)
    {
        QStringList names;
        if (const gis::LayerVector* vector = layer ? layer->asVector() : nullptr)
            for (const gis::FieldInfo& field : vector->fields())
                names << QString::fromStdString(field.name);
        return names;
    }
    std::array<bool, 3> Tools() const
    {
        const TpelTatukGISPlugin& gis = *window.pelGIS;
        return {gis.btnEditPoly->isEnabled(), gis.btnEditLine->isEnabled(), gis.btnEditPoint->isEnabled()};
    }

    // A layer file of two points "A" (1, 1) and "B" (2, 2) in geographic degrees.
    QString WritePoints(const QString& name)
    {
        gis::LayerVector points(name.toStdString());
        points.setCs(gis::CoordinateSystem::FromEpsg(4326));
        points.addField("Name", gis::FieldType::String, 20);
        for (int i = 1; i <= 2; ++i) {
            gis::Shape& shape = points.createShape(gis::ShapeType::Point);
            shape.addPoint({double(i), double(i)});
            shape.setField("Name", std::string(1, char('A' + i - 1)));
        }
        const QString path = folder.userFolder() + QLatin1Char('/') + name;
        gis::SaveLayer(points, path.toStdString());
        return path;
    }

    // Opens the file as the user's layer, made current, and shows it whole.
    gis::LayerVector& OpenUserLayer(const QString& path)
    {
        window.pelGIS->LayerOpen(path, false, true);
        gis::Layer* current = window.gisLegend->currentLayer();
        EXPECT_NE(current, nullptr);
        window.gisMap->setCs(current->cs());
        return *current->asVector();
    }

    // The Point tool's click at a map point (the map's system is the layer's).
    void DrawPoint(gis::Point at)
    {
        window.pelGIS->btnEditPoint->trigger();
        const QPoint screen = window.gisMap->mapToScreen(at).toPoint();
        window.pelGIS->MapMouseDown(Qt::LeftButton, Qt::NoModifier, screen.x(), screen.y());
        window.pelGIS->MapMouseUp(Qt::LeftButton, Qt::NoModifier, screen.x(), screen.y());
        window.pelGIS->btnEditSelect->trigger();
    }

    // The features of a file as GDAL reads it: "Name" and the point, in file order.
    static std::vector<std::pair<std::string, gis::Point>> ReadPoints(const QString& path)
    {
        std::vector<std::pair<std::string, gis::Point>> rows;
        GDALDatasetUniquePtr dataset(GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR));
        EXPECT_TRUE(dataset) << path.toStdString();
        if (!dataset)
            return rows;
        OGRLayer* layer = dataset->GetLayer(0);
        for (auto& feature : *layer) {
            const OGRPoint* p = feature->GetGeometryRef() ? feature->GetGeometryRef()->toPoint() : nullptr;
            rows.emplace_back(feature->GetFieldAsString("Name"), p ? gis::Point{p->getX(), p->getY()} : gis::Point{});
        }
        return rows;
    }
};

TEST_F(MapLayers, EveryWayALayerBecomesCurrentAnnouncesIt)
{
    const QString wells = WritePoints(QStringLiteral("wells.gpkg"));
    const QString roads = folder.userFolder() + QStringLiteral("/roads.geojson");
    {
        QFile file(roads);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"Road":"N1"},)"
                   R"("geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}}]})");
    }
    add(root(), okUnit, "Unit 1", "POLYGON((25 -30,26 -30,26 -29,25 -29,25 -30))");
    TpelTatukGISPlugin& gis = *window.pelGIS;

    const struct {
        const char* way;
        std::function<void()> make;
        const char* current;            // the layer made current, "" for none
        std::array<bool, 3> tools;      // "Polygon", "Line", "Point"
    } cases[] = {
        {"start-up", [] {}, "[QUAT]", {true, false, false}},
        {"Add layer with two files",
         [&] {
             dialogs().expectOpenFiles(QStringLiteral("Open GIS layer..."), {wells, roads});
             gis.btnLayerAdd->trigger();
         },
         "roads", {false, true, false}},
        {"New layer",
         [&] {
             dialogs().expectText(QStringLiteral("Please enter new layer name..."), QStringLiteral("sketch"));
             gis.btnEditNew->trigger();
         },
         "sketch", {true, true, true}},
        {"a click in the legend",
         [&] {
             for (int row = 0; row < window.gisLegend->topLevelItemCount(); ++row)
                 if (window.gisLegend->topLevelItem(row)->text(0) == QLatin1String("wells"))
                     window.gisLegend->setCurrentItem(window.gisLegend->topLevelItem(row));
         },
         "wells", {false, false, true}},
        {"a rebuilt object layer", [&] { window.LayerUnitBuild(); }, "[UNIT]", {false, false, false}},
        {"Remove layer of a user's layer",
         [&] {
             gis.LayerSetCurrent(gis.LayerGetIndex(QStringLiteral("roads")));
             dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true);
             gis.btnLayerRemove->trigger();
         },
         "", {false, false, false}},
    };
    for (const auto& c : cases) {
        c.make();
        const gis::Layer* current = window.gisLegend->currentLayer();
        ASSERT_EQ(current ? QString::fromStdString(current->name()) : QString(), QString::fromLatin1(c.current))
            << c.way;
        EXPECT_EQ(FieldList("cx_cmbSearchField"), FieldsOf(current)) << c.way;
        EXPECT_EQ(FieldList("cx_cmbHintField"), FieldsOf(current)) << c.way;
        EXPECT_EQ(gismap::StatusPanelText(window.dx_stbMap, 3),
                  current ? QString::fromStdString(current->cs().name()) : QString())
            << c.way;
        EXPECT_EQ(Tools(), c.tools) << c.way;
    }
    EXPECT_EQ(gis.LayerGetIndex(QStringLiteral("roads")), -1);
}

TEST_F(MapLayers, OpeningAProjectAnnouncesItsFirstLayer)
{
    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    window.ProjectSaveAs();
    for (bool connect : {false, true}) {
        SCOPED_TRACE(connect ? "connect cancelled" : "no connect");
        dialogs().expectOpenFile(QStringLiteral("Open Project File..."), project);
        dialogs().expectYesNo(QStringLiteral("Connect data source?"), connect);
        if (connect)
            dialogs().expectOpenFile(QStringLiteral("Connect to database..."), QString());
        window.ProjectOpen();
        EXPECT_TRUE(dialogs().allAnswered());
        const gis::Layer* current = window.gisLegend->currentLayer();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->name(), "[QUAT]");
        EXPECT_EQ(FieldList("cx_cmbSearchField"), FieldsOf(current));
        EXPECT_EQ(gismap::StatusPanelText(window.dx_stbMap, 3), QString::fromStdString(current->cs().name()));
    }
}

TEST_F(MapLayers, DrawnAndMovedShapesAreWrittenToTheLayersOwnFiles)
{
    for (const char* name : {"wells.gpkg", "wells.shp"}) {
        SCOPED_TRACE(name);
        const QString path = WritePoints(QString::fromLatin1(name));
        gis::LayerVector& layer = OpenUserLayer(path);
        window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
        DrawPoint({3, 1});
        gis::Shape& b = layer.shapeAt(1);
        window.gisMap->editor().editShape(b, 0);
        window.gisMap->editor().moveVertex(0, 0, {2, 3});
        window.gisMap->editor().endEdit();
        ASSERT_TRUE(layer.hasUnsavedEdits());

        const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
        dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
        window.ProjectSaveAs();
        EXPECT_FALSE(layer.hasUnsavedEdits());
        const auto rows = ReadPoints(path);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], (std::pair<std::string, gis::Point>{"A", {1, 1}}));
        EXPECT_EQ(rows[1], (std::pair<std::string, gis::Point>{"B", {2, 3}}));
        EXPECT_NEAR(rows[2].second.x, 3, 0.02);
        EXPECT_NEAR(rows[2].second.y, 1, 0.02);
        window.gisMap->clearLayers();
    }
}

TEST_F(MapLayers, ALayerThatCannotBeWrittenFailsTheProjectSaveAndKeepsTheOldFiles)
{
    const QString path = WritePoints(QStringLiteral("wells.shp"));
    gis::LayerVector& layer = OpenUserLayer(path);
    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    window.ProjectSaveAs();
    const auto bytesOf = [](const QString& file) { return archive::ReadFileWhole(file); };
    const QStringList kept{project, TfrmMain::ProjectTwinName(project), path,
                           folder.userFolder() + QStringLiteral("/wells.dbf")};
    std::vector<QByteArray> before;
    for (const QString& file : kept)
        before.push_back(bytesOf(file));

    window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
    DrawPoint({3, 1});
    window.FTree->topLevel().front()->object->ObjName = "Renamed";
    ASSERT_TRUE(layer.hasUnsavedEdits());
    dialogs().expectMessage(MessageIcon::Error, QStringLiteral("Layer wells can't be saved\rCannot write ") + path +
                                                    QStringLiteral(": File too large"));
    dialogs().expectMessage(MessageIcon::Error,
                            QStringLiteral("The project %1 was not saved: an edited layer could not be written. Its "
                                           "edits are kept; save again once it can be written.")
                                .arg(project));
    {
        // The disk takes no file as large as the layer's.
        FileSizeLimit full(120);
        ASSERT_TRUE(full.set());
        window.ProjectSave();
    }
    EXPECT_TRUE(dialogs().allAnswered());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytesOf(kept[static_cast<qsizetype>(i)]), before[i]) << kept[static_cast<qsizetype>(i)].toStdString();
    EXPECT_TRUE(layer.hasUnsavedEdits());
    EXPECT_EQ(QDir(folder.userFolder()).entryList(QStringList{QStringLiteral(".*karvelin*")}, QDir::AllEntries | QDir::Hidden),
              QStringList()) << "nothing half-written left";

    // Once the disk takes it again, the same save writes everything.
    window.ProjectSave();
    EXPECT_FALSE(layer.hasUnsavedEdits());
    EXPECT_EQ(ReadPoints(path).size(), 3u);
}

TEST_F(MapLayers, ALayerWithHeightsIsSavedElsewhereAndTheUserIsToldWhy)
{
    // A shapefile of one point with a height.
    const QString path = folder.userFolder() + QStringLiteral("/levels.shp");
    {
        GDALAllRegister();
        GDALDatasetUniquePtr dataset(GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(
            path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        ASSERT_TRUE(dataset);
        OGRSpatialReference wgs84;
        wgs84.importFromEPSG(4326);
        OGRLayer* layer = dataset->CreateLayer("levels", &wgs84, wkbPoint25D, nullptr);
        ASSERT_NE(layer, nullptr);
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetGeometryDirectly(new OGRPoint(1, 1, 1500));
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    const auto before = QFileInfo(path).size();
    gis::LayerVector& layer = OpenUserLayer(path);
    window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
    DrawPoint({3, 1});
    ASSERT_TRUE(layer.hasUnsavedEdits());

    const QString elsewhere = folder.userFolder() + QStringLiteral("/levels-edited.gpkg");
    dialogs().expectMessage(MessageIcon::Information,
                            QStringLiteral("Layer levels: its file ") + path +
                                QStringLiteral(" holds heights (Z), which the map does not keep: writing the edits "
                                               "over it would lose them. Choose another file for the edited layer."));
    dialogs().expectSaveFile(QStringLiteral("Save layer levels as..."), elsewhere);
    EXPECT_TRUE(window.pelGIS->LayerSaveEdits(layer));
    EXPECT_TRUE(dialogs().allAnswered());
    EXPECT_EQ(ReadPoints(elsewhere).size(), 2u);
    EXPECT_EQ(QFileInfo(path).size(), before);
}

TEST_F(MapLayers, ALayerWhoseSystemIsMissingOrDoesNotFitIsAddedWithAWordOnce)
{
    // Files of points through OGR, with the system given (null: none).
    const auto write = [&](const QString& name, const char* driver, const OGRSpatialReference* srs,
                           std::vector<const char*> layers, double x, double y) {
        const QString path = folder.userFolder() + QLatin1Char('/') + name;
        GDALAllRegister();
        GDALDatasetUniquePtr dataset(GetGDALDriverManager()->GetDriverByName(driver)->Create(
            path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        EXPECT_TRUE(dataset);
        for (const char* l : layers) {
            OGRLayer* layer = dataset->CreateLayer(l, const_cast<OGRSpatialReference*>(srs), wkbPoint, nullptr);
            OGRFeature feature(layer->GetLayerDefn());
            feature.SetGeometryDirectly(new OGRPoint(x, y));
            EXPECT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
        }
        return path;
    };
    OGRSpatialReference utm;
    utm.importFromEPSG(32735);
    const QString projected = write(QStringLiteral("boreholes.shp"), "ESRI Shapefile", nullptr, {"boreholes"},
                                    612000, 7150000);
    const QString inDegrees = write(QStringLiteral("springs.shp"), "ESRI Shapefile", nullptr, {"springs"}, 28, -26);
    const QString withSystem = write(QStringLiteral("rivers.shp"), "ESRI Shapefile", &utm, {"rivers"}, 612000, 7150000);
    const QString twoLayers = write(QStringLiteral("survey.gpkg"), "GPKG", nullptr, {"wells", "zones"}, 28, -26);
    const QString unreadable = write(QStringLiteral("springs2.shp"), "ESRI Shapefile", nullptr, {"springs2"}, 28, -26);
    {
        QFile prj(folder.userFolder() + QStringLiteral("/springs2.prj"));
        ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
        prj.write("Lo29, Cape datum");
    }

    // A GeoJSON without "crs" is WGS 84 by its rules, whatever numbers it holds.
    const QString metresAsDegrees = folder.userFolder() + QStringLiteral("/pumps.geojson");
    {
        QFile json(metresAsDegrees);
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                   R"("geometry":{"type":"Point","coordinates":[3128078,-2986701]}}]})");
    }
    const QString edgeOfTheWorld = folder.userFolder() + QStringLiteral("/dateline.geojson");
    {
        QFile json(edgeOfTheWorld);
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                   R"("geometry":{"type":"Point","coordinates":[180.4,-90.3]}}]})");
    }
    const QString tail = QStringLiteral(" If the file is in another system, give it that system (for a shapefile, a "
                                        ".prj file beside it) and add it again.");
    const struct {
        const char* what;
        QString path;
        bool mapHasSystem;
        QString message;  // empty: none
    } cases[] = {
        {"projected, map in degrees", projected, true,
         QStringLiteral("The file ") + projected +
             QStringLiteral(" has no coordinate system (no .prj file beside it): the layer boreholes is taken to be "
                            "in the map's system, WGS_84. Its coordinates are not longitudes and latitudes: it does "
                            "not line up with the map.") + tail},
        {"degrees", inDegrees, true,
         QStringLiteral("The file ") + inDegrees +
             QStringLiteral(" has no coordinate system (no .prj file beside it): the layer springs is taken to be in "
                            "the map's system, WGS_84.") + tail},
        {"a .prj that cannot be read", unreadable, true,
         QStringLiteral("The file ") + unreadable +
             QStringLiteral(" has no coordinate system (its file springs2.prj names no system that can be read): the "
                            "layer springs2 is taken to be in the map's system, WGS_84.") + tail},
        {"a file of two layers, told once", twoLayers, true,
         QStringLiteral("The file ") + twoLayers +
             QStringLiteral(" has no coordinate system: the layers survey?wells, survey?zones are taken to be in the "
                            "map's system, WGS_84.") + tail},
        {"metres in a file that says degrees", metresAsDegrees, true,
         QStringLiteral("The file ") + metresAsDegrees +
             QStringLiteral(" says the layer pumps is in longitudes and latitudes (WGS_84), but its coordinates reach "
                            "3128078, -2986701: it does not line up with the map. Give the file its true system and "
                            "add it again.")},
        {"degrees half a cell past the edge", edgeOfTheWorld, true, QString()},
        {"a file with its system", withSystem, true, QString()},
        {"a map without a system", projected, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.gisMap->clearLayers();
        window.gisMap->setCs(c.mapHasSystem ? gis::CoordinateSystem::FromEpsg(4326) : gis::CoordinateSystem());
        if (!c.message.isEmpty())
            dialogs().expectMessage(MessageIcon::Warning, c.message);
        window.pelGIS->LayerAdd(c.path);
        EXPECT_TRUE(dialogs().allAnswered());
        EXPECT_GT(window.gisMap->layerCount(), 0);
    }
}

TEST_F(MapLayers, ALayerMadeInMemoryIsSavedWhereTheUserSaysAndReopensWithTheProject)
{
    WritePoints(QStringLiteral("base.gpkg"));
    OpenUserLayer(folder.userFolder() + QStringLiteral("/base.gpkg"));
    window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
    dialogs().expectText(QStringLiteral("Please enter new layer name..."), QStringLiteral("sketch"));
    window.pelGIS->btnEditNew->trigger();
    DrawPoint({3, 3});

    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    const QString sketch = folder.userFolder() + QStringLiteral("/sketch");
    dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    dialogs().expectSaveFile(QStringLiteral("Save layer sketch as..."), sketch, QStringLiteral("GeoPackage (*.gpkg)"));
    window.ProjectSaveAs();
    ASSERT_TRUE(QFile::exists(sketch + QStringLiteral(".gpkg")));

    window.gisMap->clearLayers();
    window.MapProjectOpen(window.ProjectTwinName(project));
    const gis::Layer* reopened = window.gisMap->layer("sketch");
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->asVector()->shapeCount(), 1);
    EXPECT_NEAR(reopened->asVector()->shapeAt(0).parts().at(0).at(0).x, 3, 0.02);
}

TEST_F(MapLayers, EveryLayerOfAFileOfSeveralIsAddedSavedAndExported)
{
    // A GeoPackage of two points, one zone and a table without geometry.
    const QString path = folder.userFolder() + QStringLiteral("/survey.gpkg");
    {
        GDALAllRegister();
        GDALDatasetUniquePtr dataset(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(
            path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        ASSERT_TRUE(dataset);
        const struct {
            const char* layer;
            OGRwkbGeometryType type;
            std::vector<const char*> wkts;
        } layers[] = {
            {"wells", wkbPoint, {"POINT (1 1)", "POINT (2 2)"}},
            {"notes", wkbNone, {nullptr}},
            {"zones", wkbPolygon, {"POLYGON ((0 0,3 0,3 3,0 0))"}},
        };
        OGRSpatialReference wgs84;
        wgs84.importFromEPSG(4326);
        for (const auto& l : layers) {
            OGRLayer* layer = dataset->CreateLayer(l.layer, &wgs84, l.type, nullptr);
            ASSERT_NE(layer, nullptr);
            for (const char* wkt : l.wkts) {
                OGRFeature feature(layer->GetLayerDefn());
                if (wkt) {
                    OGRGeometry* geometry = nullptr;
                    ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &geometry), OGRERR_NONE);
                    feature.SetGeometryDirectly(geometry);
                }
                ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
            }
        }
    }
    const auto shapesOf = [&](const char* name) {
        const gis::Layer* layer = window.gisMap->layer(name);
        return layer && layer->asVector() ? layer->asVector()->shapeCount() : -1;
    };
    const int before = window.gisMap->layerCount();
    window.pelGIS->LayerAdd(path);
    ASSERT_EQ(window.gisMap->layerCount(), before + 2);
    EXPECT_EQ(shapesOf("survey?wells"), 2);
    EXPECT_EQ(shapesOf("survey?zones"), 1);

    const QString project = folder.userFolder() + QStringLiteral("/p.kvn");
    dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    window.ProjectSaveAs();
    window.gisMap->clearLayers();
    window.MapProjectOpen(window.ProjectTwinName(project));
    EXPECT_EQ(shapesOf("survey?wells"), 2);
    EXPECT_EQ(shapesOf("survey?zones"), 1);

    // The archive holds the file once; each layer's entry names its part of it.
    const QString zip = folder.userFolder() + QStringLiteral("/p.zip");
    dialogs().expectSaveFile(QStringLiteral("Export Project File..."), zip);
    window.ProjectExport();
    EXPECT_TRUE(dialogs().allAnswered());
    const auto entries = archive::ReadZip(zip);
    ASSERT_FALSE(entries.empty());
    QStringList names;
    for (const auto& e : entries)
        names << e.name;
    EXPECT_EQ(names.count(QStringLiteral("survey.gpkg")), 1);
    const QString twin = QString::fromUtf8(entries.back().data);
    EXPECT_TRUE(twin.contains(QStringLiteral("Name=survey?wells\nPath=survey.gpkg?wells\n"))) << twin.toStdString();
    EXPECT_TRUE(twin.contains(QStringLiteral("Name=survey?zones\nPath=survey.gpkg?zones\n"))) << twin.toStdString();
}

TEST_F(MapLayers, EditsAreAskedAboutBeforeTheyWouldBeDropped)
{
    const QString question =
        QStringLiteral("These layers have edits that are not saved:\rwells\rSave them?");
    const QString path = WritePoints(QStringLiteral("wells.gpkg"));
    const auto before = ReadPoints(path);
    TpelTatukGISPlugin& gis = *window.pelGIS;
    // Each command: the prompts before the question, the command itself, and
    // whether it went on (looked at once the question was answered).
    const struct {
        const char* command;
        std::function<void()> promptsBefore;
        std::function<void()> run;
        std::function<void()> promptsAfterGoingOn;
    } commands[] = {
        {"New", [] {}, [&] { window.ProjectNew(); }, [] {}},
        {"Open", [] {},
         [&] { window.ProjectOpen(); },
         [&] { dialogs().expectOpenFile(QStringLiteral("Open Project File..."), QString()); }},
        {"Remove layer",
         [&] { dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true); },
         [&] { gis.btnLayerRemove->trigger(); }, [] {}},
        {"Clear all layers",
         [&] { dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove all the layers?"), true); },
         [&] { gis.btnLayerClear->trigger(); }, [] {}},
    };
    for (const auto& c : commands)
        for (SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard, SaveChoice::Save}) {
            SCOPED_TRACE(std::string(c.command) + " answered " + std::to_string(int(answer)));
            window.gisMap->clearLayers();
            gis::LayerVector& layer = OpenUserLayer(path);
            window.gisMap->editor().editShape(layer.shapeAt(0), 0);
            window.gisMap->editor().moveVertex(0, 0, {1.5, 1.5});
            window.gisMap->editor().endEdit();

            c.promptsBefore();
            dialogs().expectSaveDiscardCancel(question, answer);
            if (answer != SaveChoice::Cancel)
                c.promptsAfterGoingOn();
            c.run();
            EXPECT_TRUE(dialogs().allAnswered());
            // Open went on when its dialog came (answered by the script above).
            if (c.command != std::string("Open")) {
                EXPECT_EQ(window.gisMap->layer("wells") == nullptr, answer != SaveChoice::Cancel);
            }
            // Only Save writes the file; the others leave it as it was.
            const auto after = ReadPoints(path);
            if (answer == SaveChoice::Save) {
                ASSERT_EQ(after.size(), 2u);
                EXPECT_EQ(after[0].second, (gis::Point{1.5, 1.5}));
                WritePoints(QStringLiteral("wells.gpkg"));  // back to the start for the next round
            } else {
                EXPECT_EQ(after, before);
            }
        }

    // Quitting: Cancel keeps the window open with the edits.
    gis::LayerVector& layer = OpenUserLayer(path);
    window.gisMap->editor().editShape(layer.shapeAt(0), 0);
    window.gisMap->editor().moveVertex(0, 0, {1.5, 1.5});
    window.gisMap->editor().endEdit();
    window.show();
    dialogs().expectSaveDiscardCancel(question, SaveChoice::Cancel);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(layer.hasUnsavedEdits());
    dialogs().expectSaveDiscardCancel(question, SaveChoice::Discard);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(ReadPoints(path), before);
}

TEST_F(MapLayers, ARectangleSelectionReportsEverySelectedFeature)
{
    gis::LayerVector& layer = OpenUserLayer(WritePoints(QStringLiteral("wells.gpkg")));
    for (int i = 0; i < 300; ++i) {
        gis::Shape& shape = layer.createShape(gis::ShapeType::Point);
        shape.addPoint({1.2 + (i % 20) * 0.01, 1.2 + (i / 20) * 0.01});
    }
    window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
    TpelTatukGISPlugin& gis = *window.pelGIS;
    gis.btnModeSelect->trigger();
    // From just beside "A" to just beyond the block: "A" itself is pressed on.
    const QPoint from = window.gisMap->mapToScreen({1, 1}).toPoint();
    const QPoint to = window.gisMap->mapToScreen({1.5, 1.5}).toPoint();
    gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, from.x(), from.y());
    gis.MapMouseMove(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
    gis.MapMouseUp(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
    EXPECT_EQ(layer.selectedIds().size(), 301u);
    EXPECT_EQ(window.gisAttributes->rowCount(), 301);
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QStringLiteral("301 selected"));

    // A click on empty ground clears both.
    const QPoint away = window.gisMap->mapToScreen({3.5, 0.5}).toPoint();
    gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, away.x(), away.y());
    gis.MapMouseUp(Qt::LeftButton, Qt::NoModifier, away.x(), away.y());
    EXPECT_EQ(window.gisAttributes->rowCount(), 0);
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QString());
}

TEST_F(MapLayers, TheSelectionReportFollowsSelectAllAndTheProgramsClearing)
{
    TpelTatukGISPlugin& gis = *window.pelGIS;
    gis::LayerVector& quat = *window.gisMap->layer("[QUAT]")->asVector();
    ASSERT_GT(quat.shapeCount(), 1);
    gis.btnToolSelect->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.gisAttributes->rowCount(), quat.shapeCount());
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QStringLiteral("%1 selected").arg(quat.shapeCount()));

    // The program drops the flags feature by feature, as a command that turns
    // selected catchments into units does; then one of them again by itself.
    for (int i = 1; i < quat.shapeCount(); ++i)
        quat.shapeAt(i).setSelected(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.gisAttributes->rowCount(), int(quat.fields().size()));  // one feature: field by field
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QStringLiteral("1 selected"));
    quat.shapeAt(0).setSelected(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.gisAttributes->rowCount(), 0);
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QString());
}

TEST_F(MapLayers, LayerPropertiesAreKeptBesideTheLayerAndInTheProject)
{
    const QString path = WritePoints(QStringLiteral("wells.gpkg"));
    gis::LayerVector& layer = OpenUserLayer(path);
    window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
    gis::LayerLook wanted = gis::LayerLook::Of(layer);
    wanted.transparency = 30;
    wanted.params.marker.style = gis::MarkerStyle::Circle;
    wanted.params.marker.size = -14;
    wanted.params.marker.color = QColor(220, 0, 0);
    wanted.params.labels.field = "Name";
    wanted.params.labels.fontSize = 10;
    wanted.params.labels.color = QColor(0, 0, 200);
    wanted.params.labels.halo = QColor(255, 255, 200);
    // The user sets the look in the dialog and presses OK.
    window.ShowModal = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmLayerProperties&>(dialog);
        EXPECT_EQ(form.look(), gis::LayerLook::Of(layer));
        form.setLook(wanted);
        return int(QDialog::Accepted);
    };
    gismap::SetStatusPanelText(window.dx_stbMap, 3, QString());
    window.Ribbon()->action(QStringLiteral("dx_btnLayerProperties"))->trigger();
    EXPECT_EQ(gis::LayerLook::Of(layer), wanted);
    EXPECT_EQ(gismap::StatusPanelText(window.dx_stbMap, 3), QString::fromStdString(layer.cs().name()));
    EXPECT_TRUE(QFile::exists(gis::LayerConfigPath(path)));
    // The map draws the new marker: red at the point, 70 % of it over white.
    const QImage picture = window.gisMap->grab().toImage();
    const QColor drawn = picture.pixelColor(window.gisMap->mapToScreen({1, 1}).toPoint());
    EXPECT_GT(drawn.red(), 200);
    EXPECT_LT(drawn.green(), 120);

    // Opened again with its configuration it looks the same; without, as new.
    window.gisMap->clearLayers();
    window.pelGIS->LayerAdd(path);
    ASSERT_NE(window.gisMap->layer("wells"), nullptr);
    EXPECT_EQ(gis::LayerLook::Of(*window.gisMap->layer("wells")), wanted);
    window.gisMap->clearLayers();
    window.pelGIS->LayerOpen(path, false, true);
    EXPECT_EQ(gis::LayerLook::Of(*window.gisMap->layer("wells")), gis::LayerLook());

    // The project's twin keeps the look even without the configuration file.
    wanted.applyTo(*window.gisMap->layer("wells"));
    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    window.ProjectSaveAs();
    ASSERT_TRUE(QFile::remove(gis::LayerConfigPath(path)));
    window.gisMap->clearLayers();
    window.MapProjectOpen(window.ProjectTwinName(project));
    ASSERT_NE(window.gisMap->layer("wells"), nullptr);
    EXPECT_EQ(gis::LayerLook::Of(*window.gisMap->layer("wells")), wanted);

    // Cancel changes nothing; the sites and boreholes layers open no dialog.
    window.ShowModal = [](QDialog& dialog) {
        dynamic_cast<TfrmLayerProperties&>(dialog).spnTransparency->setValue(90);
        return int(QDialog::Rejected);
    };
    window.gisLegendShowDialog(window.gisMap->layer("wells"));
    EXPECT_EQ(window.gisMap->layer("wells")->transparency(), 30);
    window.ShowModal = [](QDialog&) {
        ADD_FAILURE() << "no dialog for the program's sites and boreholes";
        return int(QDialog::Rejected);
    };
    for (const char* name : {"[DATA]", "[BOREHOLE]"}) {
        window.pelGIS->LayerNewVector(QString::fromLatin1(name), false);
        window.gisLegendShowDialog(window.gisLegend->currentLayer());
    }
}

}  // namespace
