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
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <array>
#include <functional>

namespace {

using platform::MessageIcon;
using platform::SaveChoice;

// Answers the next modal dialog of that kind once it shows. The watch ends
// when the answer is given or the watch itself goes (the test then fails
// when no dialog came).
template <class Dialog> class WhenShown {
public:
    // Every 10 ms the timer looks at the active modal widget. A modal dialog runs its own event
    // loop, so the timer still fires while the code that opened the dialog is blocked in it.
    explicit WhenShown(std::function<void(Dialog&)> answer)
    {
        // The lambda captures this, and timer_ is a member of the same object, so the connection
        // ends when the watch is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // Other modal widgets, and a dialog not yet visible, are left alone, and polling goes
            // on.
            if (!dialog || !dialog->isVisible())
                return;
            // The timer is stopped before the answer runs, so the answer runs once only. Without
            // this, an answer that opens a nested dialog (as PickColour does) could be entered
            // again by a later timeout.
            timer_.stop();
            answered_ = true;
            answer(*dialog);
        });
        timer_.start(10);
    }
    ~WhenShown()
    {
        timer_.stop();
        // A watch destroyed without having answered means the expected dialog never appeared.
        EXPECT_TRUE(answered_) << "no " << Dialog::staticMetaObject.className() << " came";
    }

private:
    QTimer timer_;
    bool answered_ = false;
};

// A value typed over a spin box's text, confirmed with Tab.
void TypeInto(QSpinBox& spin, int value)
{
    // The click lands near the left edge, on the text and not on the arrow buttons, which would
    // change the value.
    QTest::mouseClick(&spin, Qt::LeftButton, {}, QPoint(6, spin.height() / 2));
    // Ctrl+A selects the whole text, so the typed digits replace the old value instead of being
    // added to it.
    QTest::keyClick(&spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&spin, QString::number(value));
    // Tab moves the focus away, which makes the spin box take the typed text as its value.
    QTest::keyClick(&spin, Qt::Key_Tab);
    ASSERT_EQ(spin.value(), value);
}

// A colour button clicked, and the colour dialog it opens answered: the
// colour typed into its "HTML" box, then "OK".
void PickColour(QPushButton& button, const QColor& colour)
{
    // The watch is local to this function. The click below blocks until the colour dialog closes,
    // so by the time the destructor runs, a dialog that never came is reported as a failure.
    WhenShown<QColorDialog> answer([colour](QColorDialog& dialog) {
        QLineEdit* html = nullptr;
        // The HTML box is found by its text starting with '#'; if several edits match, the last
        // one found is used.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (edit->text().startsWith(QLatin1Char('#')))
                html = edit;
        if (!html) {
            ADD_FAILURE() << "the colour dialog has no HTML box";
            // Rejecting closes the dialog, so the blocked click returns and the test can go on.
            dialog.reject();
            return;
        }
        // The old text is selected and replaced, and Tab commits the new colour before OK is
        // pressed.
        QTest::keyClick(html, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(html, colour.name());
        QTest::keyClick(html, Qt::Key_Tab);
        clicks::ClickButton(dialog, QStringLiteral("OK"));
    });
    // The button is clicked at its centre, and this call returns only after the dialog has been
    // answered.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

// The fixture is also the map window helper, which provides window, folder, dialogs() and the
// toolbar, map, legend and ribbon clicks used below.
class MapLayers : public ::testing::Test, public MapWindow {
protected:
    void SetUp() override { showWindow(); }

    // Returns the entries of the ribbon combo box with that key, in order, or an empty list if the
    // editor is missing or is not a combo box.
    QStringList FieldList(const char* key) const
    {
        QStringList items;
        if (auto* combo = qobject_cast<QComboBox*>(window.Ribbon()->editor(QString::fromLatin1(key))))
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        return items;
    }
    // Returns the field names of a vector layer, or an empty list for a null or non-vector layer,
    // so it can be compared with the ribbon lists even when no layer is current.
    static QStringList FieldsOf(const gis::Layer* layer)
    {
        QStringList names;
        if (const gis::LayerVector* vector = layer ? layer->asVector() : nullptr)
            for (const gis::FieldInfo& field : vector->fields())
                names << QString::fromStdString(field.name);
        return names;
    }
    // The enabled state of the edit tools in the order polygon, line, point, the same order as the
    // tools column in the current-layer test.
    std::array<bool, 3> Tools() const
    {
        const TpelTatukGISPlugin& gis = *window.pelGIS;
        return {gis.btnEditPoly->isEnabled(), gis.btnEditLine->isEnabled(), gis.btnEditPoint->isEnabled()};
    }

    // A layer file of two points "A" (1, 1) and "B" (2, 2) in geographic degrees.
    QString WritePoints(const QString& name)
    {
        // The layer is built in memory and written once, so each test starts from a known file.
        gis::LayerVector points(name.toStdString());
        points.setCs(gis::CoordinateSystem::FromEpsg(4326));
        points.addField("Name", gis::FieldType::String, 20);
        for (int i = 1; i <= 2; ++i) {
            gis::Shape& shape = points.createShape(gis::ShapeType::Point);
            shape.addPoint({double(i), double(i)});
            // 'A' + i - 1 names the points "A" for i = 1 and "B" for i = 2.
            shape.setField("Name", std::string(1, char('A' + i - 1)));
        }
        const QString path = folder.userFolder() + QLatin1Char('/') + name;
        gis::SaveLayer(points, path.toStdString());
        return path;
    }

    // "Add layer" on the map toolbar, the files chosen in its file picker.
    void AddLayers(const QStringList& paths)
    {
        // The picker's answer is queued before the click, because the picker opens during the
        // click.
        dialogs().expectOpenFiles(QStringLiteral("Open GIS layer..."), paths);
        clickToolbar(window.pelGIS->btnLayerAdd);
        EXPECT_TRUE(dialogs().allAnswered());
    }

    // The user's layer added with "Add layer" (current once added), the map
    // looking at the square of 0 to 4 degrees where its points lie.
    gis::LayerVector& OpenUserLayer(const QString& path)
    {
        AddLayers({path});
        // The added layer is expected to be the current one; its vector side is returned so tests
        // can look at its edits and shapes.
        gis::Layer* current = window.gisLegend->currentLayer();
        EXPECT_NE(current, nullptr);
        // All the points the tests use, such as (1, 1), (2, 2) and (3, 1), lie inside this extent,
        // so clicks and drags on them land on the map.
        window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
        return *current->asVector();
    }

    // The "Point" tool, a click at the map point, then the edit "Select" tool.
    void DrawPoint(gis::Point at)
    {
        clickToolbar(window.pelGIS->btnEditPoint);
        clickMap(at);
        // Switching back to Select closes the drawing tool, so the next click does not add another
        // point.
        clickToolbar(window.pelGIS->btnEditSelect);
    }

    // The edit "Select" tool, a click on the point to open it, its vertex
    // dragged to the new place, and the edit closed with "Select mode".
    void MovePoint(gis::Point from, gis::Point to)
    {
        clickToolbar(window.pelGIS->btnEditSelect);
        clickMap(from);
        // Without an open edit the drag below would not move a vertex, so the helper stops here.
        ASSERT_TRUE(window.gisMap->editor().isEditing()) << "the click opened no shape";
        dragMap(from, to);
        // Select mode ends the edit, which leaves the moved vertex in the layer as an unsaved
        // edit.
        clickToolbar(window.pelGIS->btnModeSelect);
        ASSERT_FALSE(window.gisMap->editor().isEditing());
    }

    // "Clear all layers" on the map toolbar, answered Yes.
    void ClearLayers()
    {
        dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove all the layers?"), true);
        clickToolbar(window.pelGIS->btnLayerClear);
        EXPECT_TRUE(dialogs().allAnswered());
    }

    // The application menu's "Save As...", the file named in its picker.
    void SaveProjectAs(const QString& project)
    {
        dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
        clicks::Click(*window.Ribbon(), "Project|Save As...");
    }

    // The application menu's "Open", the file chosen, no database connected.
    void OpenProject(const QString& project)
    {
        dialogs().expectOpenFile(QStringLiteral("Open Project File..."), project);
        // "No" to the data source question, so opening reads only the project and its layers.
        dialogs().expectYesNo(QStringLiteral("Connect data source?"), false);
        clicks::Click(*window.Ribbon(), "Project|Open");
        EXPECT_TRUE(dialogs().allAnswered());
    }

    // The features of a file as GDAL reads it: "Name" and the point, in file order.
    static std::vector<std::pair<std::string, gis::Point>> ReadPoints(const QString& path)
    {
        std::vector<std::pair<std::string, gis::Point>> rows;
        // Only vector data is opened; the unique pointer closes the dataset when the function
        // returns.
        GDALDatasetUniquePtr dataset(GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR));
        EXPECT_TRUE(dataset) << path.toStdString();
        if (!dataset)
            return rows;
        OGRLayer* layer = dataset->GetLayer(0);
        // Features come in file order. A feature with no point geometry gets a default point, so
        // the row count still matches the feature count.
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
        // A GeoJSON of one line feature, so adding it makes a line layer current.
        QFile file(roads);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"Road":"N1"},)"
                   R"("geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}}]})");
    }
    TpelTatukGISPlugin& gis = *window.pelGIS;
    // The scenario command asks for a name; the scenario is needed later for delineating a unit.
    dialogs().expectText(QStringLiteral("Please enter scenario name..."), QStringLiteral("Present day"));
    treeMenu(root(), "dx_btnTreeScenario");
    ASSERT_EQ(root()->children.size(), 1u);
    tree::Node* scenario = root()->children.front().get();

    // The cases run in order, and each one starts from the state left by the one before. For
    // example, "roads" is removed only after it was added, and the unit needs the catchment
    // clicked on [QUAT].
    const struct {
        const char* way;
        std::function<void()> make;
        const char* current;            // the layer made current, "" for none
        std::array<bool, 3> tools;      // "Polygon", "Line", "Point"
    } cases[] = {
        {"start-up", [] {}, "[QUAT]", {true, false, false}},
        {"Add layer with two files",
         [&] {
             // Of the two files added together, the last one ("roads", a line layer) becomes
             // current, so only the Line tool is enabled.
             AddLayers({wells, roads});
         },
         "roads", {false, true, false}},
        {"New layer",
         [&] {
             // A new layer starts with no shape type, so all three drawing tools are enabled.
             dialogs().expectText(QStringLiteral("Please enter new layer name..."), QStringLiteral("sketch"));
             clickToolbar(gis.btnEditNew);
         },
         "sketch", {true, true, true}},
        {"a click in the legend", [&] { clickLegend("wells"); }, "wells", {false, false, true}},
        {"a rebuilt object layer: a catchment made a unit",
         [&] {
             clickLegend("[QUAT]");
             clickToolbar(gis.btnModeSelect);
             // A click on a catchment of [QUAT] selects it for the delineation command below.
             clickMap({26.58, -28.86});
             // Making the catchment a unit rebuilds the object layer, and "[UNIT]" becomes current
             // with no drawing tools.
             treeMenu(scenario, "dx_btnTreeDelineateQuat");
             EXPECT_EQ(scenario->children.size(), 1u);
         },
         "[UNIT]", {false, false, false}},
        {"Remove layer of a user's layer",
         [&] {
             clickLegend("roads");
             dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true);
             // Removing the current user layer leaves no layer current, so the field lists and the
             // status panel are expected to be empty.
             clickToolbar(gis.btnLayerRemove);
         },
         "", {false, false, false}},
    };
    for (const auto& c : cases) {
        c.make();
        EXPECT_TRUE(dialogs().allAnswered()) << c.way;
        const gis::Layer* current = window.gisLegend->currentLayer();
        // The assert ends the loop at the first wrong layer, because every later check compares
        // against that layer.
        ASSERT_EQ(current ? QString::fromStdString(current->name()) : QString(), QString::fromLatin1(c.current))
            << c.way;
        EXPECT_EQ(FieldList("cx_cmbSearchField"), FieldsOf(current)) << c.way;
        EXPECT_EQ(FieldList("cx_cmbHintField"), FieldsOf(current)) << c.way;
        // Status panel 3 shows the current layer's system name, or nothing when no layer is
        // current.
        EXPECT_EQ(gismap::StatusPanelText(window.dx_stbMap, 3),
                  current ? QString::fromStdString(current->cs().name()) : QString())
            << c.way;
        EXPECT_EQ(Tools(), c.tools) << c.way;
    }
    // After the last case the plugin no longer knows "roads"; -1 means no such layer.
    EXPECT_EQ(gis.LayerGetIndex(QStringLiteral("roads")), -1);
}

TEST_F(MapLayers, OpeningAProjectAnnouncesItsFirstLayer)
{
    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    // The project is saved once, and both rounds open the same file.
    SaveProjectAs(project);
    for (bool connect : {false, true}) {
        SCOPED_TRACE(connect ? "connect cancelled" : "no connect");
        dialogs().expectOpenFile(QStringLiteral("Open Project File..."), project);
        dialogs().expectYesNo(QStringLiteral("Connect data source?"), connect);
        // When connecting is chosen, the database picker is answered with an empty path, as a
        // cancel.
        if (connect)
            dialogs().expectOpenFile(QStringLiteral("Connect to database..."), QString());
        clicks::Click(*window.Ribbon(), "Project|Open");
        EXPECT_TRUE(dialogs().allAnswered());
        const gis::Layer* current = window.gisLegend->currentLayer();
        ASSERT_NE(current, nullptr);
        // With or without the cancelled connection, the first layer, "[QUAT]", is current after
        // opening.
        EXPECT_EQ(current->name(), "[QUAT]");
        EXPECT_EQ(FieldList("cx_cmbSearchField"), FieldsOf(current));
        EXPECT_EQ(gismap::StatusPanelText(window.dx_stbMap, 3), QString::fromStdString(current->cs().name()));
    }
}

TEST_F(MapLayers, DrawnAndMovedShapesAreWrittenToTheLayersOwnFiles)
{
    // The same edits are checked for a GeoPackage and for a shapefile, since the two formats are
    // written to in different ways.
    for (const char* name : {"wells.gpkg", "wells.shp"}) {
        SCOPED_TRACE(name);
        const QString path = WritePoints(QString::fromLatin1(name));
        gis::LayerVector& layer = OpenUserLayer(path);
        DrawPoint({3, 1});
        // Point "B" is dragged from (2, 2) to (2, 3), next to the new point at (3, 1).
        MovePoint({2, 2}, {2, 3});
        ASSERT_TRUE(layer.hasUnsavedEdits());

        const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
        // Saving the project also writes the edited layer back to its own file and clears its
        // unsaved state.
        SaveProjectAs(project);
        EXPECT_FALSE(layer.hasUnsavedEdits());
        const auto rows = ReadPoints(path);
        // Three features: "A" unchanged, "B" moved, and the drawn point added last.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], (std::pair<std::string, gis::Point>{"A", {1, 1}}));
        EXPECT_EQ(rows[1].first, "B");
        // A tolerance of 0.02 degrees allows for the drag ending on a whole pixel.
        EXPECT_NEAR(rows[1].second.x, 2, 0.02);
        EXPECT_NEAR(rows[1].second.y, 3, 0.02);
        EXPECT_NEAR(rows[2].second.x, 3, 0.02);
        EXPECT_NEAR(rows[2].second.y, 1, 0.02);
        // Clearing the layers lets the next round start with an empty map.
        ClearLayers();
    }
}

TEST_F(MapLayers, ALayerThatCannotBeWrittenFailsTheProjectSaveAndKeepsTheOldFiles)
{
    const QString path = WritePoints(QStringLiteral("wells.shp"));
    gis::LayerVector& layer = OpenUserLayer(path);
    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    SaveProjectAs(project);
    const auto bytesOf = [](const QString& file) { return archive::ReadFileWhole(file); };
    // These files must keep their exact bytes after the failed save: the project, its twin, and
    // the shapefile with its attribute file.
    const QStringList kept{project, TfrmMain::ProjectTwinName(project), path,
                           folder.userFolder() + QStringLiteral("/wells.dbf")};
    std::vector<QByteArray> before;
    for (const QString& file : kept)
        before.push_back(bytesOf(file));

    DrawPoint({3, 1});
    // Renaming the top tree object gives the project its own unsaved change, so a failed save has
    // project data to lose as well.
    window.FTree->topLevel().front()->object->ObjName = "Renamed";
    ASSERT_TRUE(layer.hasUnsavedEdits());
    // The two errors are expected in this order: first the layer that could not be written, then
    // the project that was not saved. "\r" separates the lines of the first message.
    dialogs().expectMessage(MessageIcon::Error, QStringLiteral("Layer wells can't be saved\rCannot write ") + path +
                                                    QStringLiteral(": File too large"));
    dialogs().expectMessage(MessageIcon::Error,
                            QStringLiteral("The project %1 was not saved: an edited layer could not be written. Its "
                                           "edits are kept; save again once it can be written.")
                                .arg(project));
    {
        // The disk takes no file as large as the layer's.
        FileSizeLimit full(120);
        // If the limit cannot be set, the save would succeed and the test would prove nothing, so
        // it stops here.
        ASSERT_TRUE(full.set());
        clicks::Click(*window.Ribbon(), "Project|Save...");
    }
    EXPECT_TRUE(dialogs().allAnswered());
    // Each kept file is compared with its bytes from before the failed save.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytesOf(kept[static_cast<qsizetype>(i)]), before[i]) << kept[static_cast<qsizetype>(i)].toStdString();
    EXPECT_TRUE(layer.hasUnsavedEdits());
    // No hidden entry matching ".*karvelin*" may be left in the folder after the failure.
    EXPECT_EQ(QDir(folder.userFolder()).entryList(QStringList{QStringLiteral(".*karvelin*")}, QDir::AllEntries | QDir::Hidden),
              QStringList()) << "nothing half-written left";

    // Once the disk takes it again, the same save writes everything.
    clicks::Click(*window.Ribbon(), "Project|Save...");
    EXPECT_FALSE(layer.hasUnsavedEdits());
    EXPECT_EQ(ReadPoints(path).size(), 3u);
}

TEST_F(MapLayers, ALayerWithHeightsIsSavedElsewhereAndTheUserIsToldWhy)
{
    // A shapefile of one point with a height.
    const QString path = folder.userFolder() + QStringLiteral("/levels.shp");
    {
        // The drivers must be registered before the shapefile driver is looked up by name.
        GDALAllRegister();
        GDALDatasetUniquePtr dataset(GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(
            path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        ASSERT_TRUE(dataset);
        OGRSpatialReference wgs84;
        wgs84.importFromEPSG(4326);
        // wkbPoint25D gives the layer points with a height, which the map does not keep.
        OGRLayer* layer = dataset->CreateLayer("levels", &wgs84, wkbPoint25D, nullptr);
        ASSERT_NE(layer, nullptr);
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetGeometryDirectly(new OGRPoint(1, 1, 1500));
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    // The file's size before the save, to show below that the save left it untouched.
    const auto before = QFileInfo(path).size();
    gis::LayerVector& layer = OpenUserLayer(path);
    DrawPoint({3, 1});
    ASSERT_TRUE(layer.hasUnsavedEdits());

    // The project saved with "Save As...": the layer's edits go elsewhere.
    dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), folder.userFolder() + QStringLiteral("/survey.kvn"));
    const QString elsewhere = folder.userFolder() + QStringLiteral("/levels-edited.gpkg");
    dialogs().expectMessage(MessageIcon::Information,
                            QStringLiteral("Layer levels: its file ") + path +
                                QStringLiteral(" holds heights (Z), which the map does not keep: writing the edits "
                                               "over it would lose them. Choose another file for the edited layer."));
    dialogs().expectSaveFile(QStringLiteral("Save layer levels as..."), elsewhere);
    clicks::Click(*window.Ribbon(), "Project|Save As...");
    EXPECT_TRUE(dialogs().allAnswered());
    EXPECT_FALSE(layer.hasUnsavedEdits());
    // The new file holds the original point and the drawn one.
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
            // CreateLayer takes a non-const pointer, so the const is cast away.
            OGRLayer* layer = dataset->CreateLayer(l, const_cast<OGRSpatialReference*>(srs), wkbPoint, nullptr);
            OGRFeature feature(layer->GetLayerDefn());
            feature.SetGeometryDirectly(new OGRPoint(x, y));
            EXPECT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
        }
        return path;
    };
    OGRSpatialReference utm;
    utm.importFromEPSG(32735);
    // Projected-looking coordinates in a file with no system.
    const QString projected = write(QStringLiteral("boreholes.shp"), "ESRI Shapefile", nullptr, {"boreholes"},
                                    612000, 7150000);
    const QString inDegrees = write(QStringLiteral("springs.shp"), "ESRI Shapefile", nullptr, {"springs"}, 28, -26);
    const QString withSystem = write(QStringLiteral("rivers.shp"), "ESRI Shapefile", &utm, {"rivers"}, 612000, 7150000);
    const QString twoLayers = write(QStringLiteral("survey.gpkg"), "GPKG", nullptr, {"wells", "zones"}, 28, -26);
    // This file gets a .prj beside it whose text names no system that can be read.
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
    // The tail is added to the warnings about a missing system. The warning for a file that claims
    // degrees but holds metres ends its own way.
    const QString tail = QStringLiteral(" If the file is in another system, give it that system (for a shapefile, a "
                                        ".prj file beside it) and add it again.");
    // Each case gives the file to add, whether the map has a system, and the one warning expected.
    // The file with two layers is reported in one message naming both layers as "survey?wells" and
    // "survey?zones". The point at 180.4, -90.3, just past the edge, is expected to pass without a
    // warning, as is any file when the map has no system.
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
        // Each case starts from an empty map with its own system.
        window.gisMap->clearLayers();
        window.gisMap->setCs(c.mapHasSystem ? gis::CoordinateSystem::FromEpsg(4326) : gis::CoordinateSystem());
        dialogs().expectOpenFiles(QStringLiteral("Open GIS layer..."), {c.path});
        // A warning is queued only for cases that expect one; any other dialog is reported through
        // the scripted dialogs.
        if (!c.message.isEmpty())
            dialogs().expectMessage(MessageIcon::Warning, c.message);
        clickToolbar(window.pelGIS->btnLayerAdd);
        EXPECT_TRUE(dialogs().allAnswered());
        // The layer is added in every case, with or without a warning.
        EXPECT_GT(window.gisMap->layerCount(), 0);
    }
}

TEST_F(MapLayers, ALayerMadeInMemoryIsSavedWhereTheUserSaysAndReopensWithTheProject)
{
    WritePoints(QStringLiteral("base.gpkg"));
    OpenUserLayer(folder.userFolder() + QStringLiteral("/base.gpkg"));
    dialogs().expectText(QStringLiteral("Please enter new layer name..."), QStringLiteral("sketch"));
    // "sketch" exists only in memory, with no file behind it.
    clickToolbar(window.pelGIS->btnEditNew);
    DrawPoint({3, 3});

    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    const QString sketch = folder.userFolder() + QStringLiteral("/sketch");
    dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    // The layer has no file, so saving asks for one. The answer is a path with no extension and
    // the GeoPackage filter, and the file appears with ".gpkg" added.
    dialogs().expectSaveFile(QStringLiteral("Save layer sketch as..."), sketch, QStringLiteral("GeoPackage (*.gpkg)"));
    clicks::Click(*window.Ribbon(), "Project|Save As...");
    ASSERT_TRUE(QFile::exists(sketch + QStringLiteral(".gpkg")));

    ClearLayers();
    ASSERT_EQ(window.gisMap->layer("sketch"), nullptr);
    // Reopening the project reads "sketch" back from the file chosen for it.
    OpenProject(project);
    const gis::Layer* reopened = window.gisMap->layer("sketch");
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->asVector()->shapeCount(), 1);
    // parts().at(0).at(0) is the first vertex of the first part, the point drawn at (3, 3).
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
        // A layer with a null WKT entry gets one feature with no geometry.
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
    // Returns the layer's shape count, or -1 when the layer is absent or not a vector layer.
    const auto shapesOf = [&](const char* name) {
        const gis::Layer* layer = window.gisMap->layer(name);
        return layer && layer->asVector() ? layer->asVector()->shapeCount() : -1;
    };
    const int before = window.gisMap->layerCount();
    AddLayers({path});
    // Two layers are added, not three: the table without geometry is not one of them. Each added
    // layer is named "file?layer".
    ASSERT_EQ(window.gisMap->layerCount(), before + 2);
    EXPECT_EQ(shapesOf("survey?wells"), 2);
    EXPECT_EQ(shapesOf("survey?zones"), 1);

    const QString project = folder.userFolder() + QStringLiteral("/p.kvn");
    SaveProjectAs(project);
    ClearLayers();
    // -1 shows the layer is really gone before the project is opened again.
    ASSERT_EQ(shapesOf("survey?wells"), -1);
    OpenProject(project);
    EXPECT_EQ(shapesOf("survey?wells"), 2);
    EXPECT_EQ(shapesOf("survey?zones"), 1);

    // The archive holds the file once; each layer's entry names its part of it.
    const QString zip = folder.userFolder() + QStringLiteral("/p.zip");
    dialogs().expectSaveFile(QStringLiteral("Export Project File..."), zip);
    clicks::Click(*window.Ribbon(), "Project|Export");
    EXPECT_TRUE(dialogs().allAnswered());
    // The export writes the layer file once, even though two layers come from it.
    const auto entries = archive::ReadZip(zip);
    ASSERT_FALSE(entries.empty());
    QStringList names;
    for (const auto& e : entries)
        names << e.name;
    EXPECT_EQ(names.count(QStringLiteral("survey.gpkg")), 1);
    // The test reads the last archive entry as the project's twin.
    const QString twin = QString::fromUtf8(entries.back().data);
    // Each layer's entry names the shared file and its own layer after "?".
    EXPECT_TRUE(twin.contains(QStringLiteral("Name=survey?wells\nPath=survey.gpkg?wells\n"))) << twin.toStdString();
    EXPECT_TRUE(twin.contains(QStringLiteral("Name=survey?zones\nPath=survey.gpkg?zones\n"))) << twin.toStdString();
}

TEST_F(MapLayers, EditsAreAskedAboutBeforeTheyWouldBeDropped)
{
    // "\r" separates the lines of the question, which lists the layer with unsaved edits.
    const QString question =
        QStringLiteral("These layers have edits that are not saved:\rwells\rSave them?");
    const QString path = WritePoints(QStringLiteral("wells.gpkg"));
    // The file's contents before any edit, for the rounds that must not write it.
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
        {"New", [] {}, [&] { clicks::Click(*window.Ribbon(), "Project|New"); }, [] {}},
        {"Open", [] {},
         [&] { clicks::Click(*window.Ribbon(), "Project|Open"); },
         [&] { dialogs().expectOpenFile(QStringLiteral("Open Project File..."), QString()); }},
        {"Remove layer",
         [&] { dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true); },
         [&] { clickToolbar(gis.btnLayerRemove); }, [] {}},
        {"Clear all layers",
         [&] { dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove all the layers?"), true); },
         [&] { clickToolbar(gis.btnLayerClear); }, [] {}},
    };
    // Each of the four commands is tried with each of the three answers, twelve rounds in all.
    // Each round starts from a fresh map, with "A" dragged from (1, 1) to (1.5, 1.5).
    for (const auto& c : commands)
        for (SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard, SaveChoice::Save}) {
            SCOPED_TRACE(std::string(c.command) + " answered " + std::to_string(int(answer)));
            window.gisMap->clearLayers();
            OpenUserLayer(path);
            MovePoint({1, 1}, {1.5, 1.5});

            c.promptsBefore();
            dialogs().expectSaveDiscardCancel(question, answer);
            // Cancel stops the command, so nothing it would ask afterwards is queued.
            if (answer != SaveChoice::Cancel)
                c.promptsAfterGoingOn();
            c.run();
            EXPECT_TRUE(dialogs().allAnswered());
            // Open went on when its dialog came (answered by the script above).
            if (c.command != std::string("Open")) {
                // For the other commands, "wells" is gone exactly when the answer was not Cancel.
                EXPECT_EQ(window.gisMap->layer("wells") == nullptr, answer != SaveChoice::Cancel);
            }
            // Only Save writes the file; the others leave it as it was.
            const auto after = ReadPoints(path);
            if (answer == SaveChoice::Save) {
                // After Save, "A" is in the file at the place it was dragged to.
                ASSERT_EQ(after.size(), 2u);
                // Where the mouse let go, to the pixel.
                EXPECT_NEAR(after[0].second.x, 1.5, 0.02);
                EXPECT_NEAR(after[0].second.y, 1.5, 0.02);
                // The file is written again so the next round starts from the original points.
                WritePoints(QStringLiteral("wells.gpkg"));  // back to the start for the next round
            } else {
                // Discard and Cancel leave every feature of the file as it was.
                EXPECT_EQ(after, before);
            }
        }

    // Quitting: Cancel keeps the window open with the edits.
    gis::LayerVector& layer = OpenUserLayer(path);
    MovePoint({1, 1}, {1.5, 1.5});
    dialogs().expectSaveDiscardCancel(question, SaveChoice::Cancel);
    // close() returns false when the question is cancelled, and the window stays open.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(layer.hasUnsavedEdits());
    dialogs().expectSaveDiscardCancel(question, SaveChoice::Discard);
    // Discard lets the window close without writing the file.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(ReadPoints(path), before);
}

TEST_F(MapLayers, ARectangleSelectionReportsEverySelectedFeature)
{
    gis::LayerVector& layer = OpenUserLayer(WritePoints(QStringLiteral("wells.gpkg")));
    // 300 points in rows of 20: x runs from 1.20 to 1.39 and y from 1.20 to 1.34 in steps of 0.01,
    // all inside the drag up to 1.5.
    for (int i = 0; i < 300; ++i) {
        gis::Shape& shape = layer.createShape(gis::ShapeType::Point);
        shape.addPoint({1.2 + (i % 20) * 0.01, 1.2 + (i / 20) * 0.01});
    }
    clickToolbar(window.pelGIS->btnModeSelect);
    // From "A" to just beyond the block: "A" itself is pressed on.
    dragMap({1, 1}, {1.5, 1.5});
    // 300 added points plus "A" make 301.
    EXPECT_EQ(layer.selectedIds().size(), 301u);
    EXPECT_EQ(window.gisAttributes->rowCount(), 301);
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QStringLiteral("301 selected"));

    // A click on empty ground clears both.
    clickMap({3.5, 0.5});
    EXPECT_EQ(window.gisAttributes->rowCount(), 0);
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QString());
}

TEST_F(MapLayers, TheSelectionReportFollowsSelectAllAndTheProgramsClearing)
{
    gis::LayerVector& quat = *window.gisMap->layer("[QUAT]")->asVector();
    ASSERT_GT(quat.shapeCount(), 1);
    clickLegend("[QUAT]");
    // This tool selects every shape of the current layer, here [QUAT].
    clickToolbar(window.pelGIS->btnToolSelect);
    // Processing events lets the selection changes reach the attribute grid and the status bar
    // before they are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.gisAttributes->rowCount(), quat.shapeCount());
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QStringLiteral("%1 selected").arg(quat.shapeCount()));

    // The program drops the flags feature by feature, as a command that turns
    // selected catchments into units does; then one of them again by itself.
    for (int i = 1; i < quat.shapeCount(); ++i)
        quat.shapeAt(i).setSelected(false);
    // The test expects a single remaining selection to show up in the grid and the report once
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.gisAttributes->rowCount(), int(quat.fields().size()));  // one feature: field by field
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QStringLiteral("1 selected"));
    // Dropping the last flag directly, not through a map click, must also empty the grid and the
    // report.
    quat.shapeAt(0).setSelected(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.gisAttributes->rowCount(), 0);
    EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QString());
}

TEST_F(MapLayers, ASelectionReportGoesWithItsLayer)
{
    const QString path = WritePoints(QStringLiteral("wells.gpkg"));
    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    const struct {
        const char* way;
        std::function<void()> takeAway;  // the selected layer leaves the map
    } ways[] = {
        {"Remove layer",
         [&] {
             dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true);
             clickToolbar(window.pelGIS->btnLayerRemove);
         }},
        {"Clear all layers", [&] { ClearLayers(); }},
        {"Open a project: the map's layers read again", [&] { OpenProject(project); }},
    };
    // Each round opens "wells", saves the project in the first round only, and selects both points
    // before the layer is taken away.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        OpenUserLayer(path);
        // Because the project is saved in the first round, with "wells" open, opening it in the
        // third round reads "wells" in again.
        if (!QFile::exists(project))
            SaveProjectAs(project);
        clickLegend("wells");
        clickToolbar(window.pelGIS->btnToolSelect);
        QCoreApplication::processEvents();
        ASSERT_EQ(gismap::SelectionReport(window.dx_stbMap), QStringLiteral("2 selected"));
        w.takeAway();
        EXPECT_TRUE(dialogs().allAnswered());
        QCoreApplication::processEvents();
        EXPECT_EQ(window.gisAttributes->rowCount(), 0);
        EXPECT_EQ(gismap::SelectionReport(window.dx_stbMap), QString());
        // A project that was opened brings "wells" back, so the map is cleared before the next
        // round.
        if (window.gisMap->layer("wells"))
            ClearLayers();
    }
}

TEST_F(MapLayers, LayerPropertiesAreKeptBesideTheLayerAndInTheProject)
{
    const QString path = WritePoints(QStringLiteral("wells.gpkg"));
    gis::LayerVector& layer = OpenUserLayer(path);
    // The wanted look starts from the layer's current look, with only the fields the dialog
    // changes set to new values.
    gis::LayerLook wanted = gis::LayerLook::Of(layer);
    wanted.transparency = 30;
    wanted.params.marker.style = gis::MarkerStyle::Circle;
    // The dialog gets 14 in its spin box; the test expects the look to hold -14.
    wanted.params.marker.size = -14;
    wanted.params.marker.color = QColor(220, 0, 0);
    wanted.params.labels.field = "Name";
    wanted.params.labels.fontSize = 10;
    wanted.params.labels.color = QColor(0, 0, 200);
    wanted.params.labels.halo = QColor(255, 255, 200);
    // The user sets the look in the dialog's controls and presses OK.
    const gis::LayerLook before = gis::LayerLook::Of(layer);
    // The watch is kept in a unique pointer so it can be ended just after the menu command
    // returns, and a new one made later for the Cancel check.
    auto answer = std::make_unique<WhenShown<TfrmLayerProperties>>([&](TfrmLayerProperties& form) {
        // The dialog opens on the layer's look as it was before.
        EXPECT_EQ(form.look(), before);
        TypeInto(*form.spnTransparency, 30);
        clicks::PickFromList(*form.cmbMarkerStyle, QStringLiteral("Circle"));
        TypeInto(*form.spnMarkerSize, 14);
        PickColour(*form.btnMarkerColor, QColor(220, 0, 0));
        clicks::PickFromList(*form.cmbLabelField, QStringLiteral("Name"));
        TypeInto(*form.spnLabelSize, 10);
        PickColour(*form.btnLabelColor, QColor(0, 0, 200));
        // The halo box is clicked only when it is unchecked, so it always ends checked.
        if (!form.cbxLabelHalo->isChecked())
            QTest::mouseClick(form.cbxLabelHalo, Qt::LeftButton, {}, QPoint(6, form.cbxLabelHalo->height() / 2));
        PickColour(*form.btnLabelHaloColor, QColor(255, 255, 200));
        clicks::ClickButton(form, QStringLiteral("OK"));
    });
    // Status panel 3 is cleared, so the check below shows that OK writes the system name there
    // again.
    gismap::SetStatusPanelText(window.dx_stbMap, 3, QString());
    legendMenu("wells", "dx_btnLayerProperties");
    // Ending the watch fails the test if the dialog never opened.
    answer.reset();
    EXPECT_EQ(gis::LayerLook::Of(layer), wanted);
    EXPECT_EQ(gismap::StatusPanelText(window.dx_stbMap, 3), QString::fromStdString(layer.cs().name()));
    // OK also writes a configuration file beside the layer file.
    EXPECT_TRUE(QFile::exists(gis::LayerConfigPath(path)));
    // The map draws the new marker: red at the point, 70 % of it over white.
    const QImage picture = window.gisMap->grab().toImage();
    // The pixel at the point's screen place should be mostly red, showing the new marker was
    // drawn.
    const QColor drawn = picture.pixelColor(screenOf({1, 1}));
    EXPECT_GT(drawn.red(), 200);
    EXPECT_LT(drawn.green(), 120);

    // "Remove layer", then "Add layer" again: with its configuration it looks
    // the same; opened by the program without it, as new.
    const auto removeWells = [&] {
        clickLegend("wells");
        dialogs().expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true);
        clickToolbar(window.pelGIS->btnLayerRemove);
        EXPECT_TRUE(dialogs().allAnswered());
        ASSERT_EQ(window.gisMap->layer("wells"), nullptr);
    };
    removeWells();
    AddLayers({path});
    ASSERT_NE(window.gisMap->layer("wells"), nullptr);
    // Adding the file again reads the configuration beside it, and the look comes back.
    EXPECT_EQ(gis::LayerLook::Of(*window.gisMap->layer("wells")), wanted);
    removeWells();
    window.pelGIS->LayerOpen(path, false, true);
    ASSERT_NE(window.gisMap->layer("wells"), nullptr);
    // The look is expected to equal a default-constructed look.
    EXPECT_EQ(gis::LayerLook::Of(*window.gisMap->layer("wells")), gis::LayerLook());
    removeWells();
    // The layer is added again, with its configuration, for the project part below.
    AddLayers({path});

    // The project's twin keeps the look even without the configuration file.
    const QString project = folder.userFolder() + QStringLiteral("/survey.kvn");
    SaveProjectAs(project);
    // Removing the configuration file leaves the project's twin as the only place the look is
    // kept.
    ASSERT_TRUE(QFile::remove(gis::LayerConfigPath(path)));
    ClearLayers();
    OpenProject(project);
    ASSERT_NE(window.gisMap->layer("wells"), nullptr);
    EXPECT_EQ(gis::LayerLook::Of(*window.gisMap->layer("wells")), wanted);

    // Cancel changes nothing (the dialog opened by a double click on the row).
    answer = std::make_unique<WhenShown<TfrmLayerProperties>>([](TfrmLayerProperties& form) {
        TypeInto(*form.spnTransparency, 90);
        clicks::ClickButton(form, QStringLiteral("Cancel"));
    });
    doubleClickLegend("wells");
    answer.reset();
    EXPECT_EQ(window.gisMap->layer("wells")->transparency(), 30);

    // The sites and boreholes layers open no dialog.
    window.ShowModal = [](QDialog&) {
        ADD_FAILURE() << "no dialog for the program's sites and boreholes";
        return int(QDialog::Rejected);
    };
    // Each layer is made with "New layer" under the program's own name; neither the menu command
    // nor a double click may open the properties dialog for it.
    for (const char* name : {"[DATA]", "[BOREHOLE]"}) {
        dialogs().expectText(QStringLiteral("Please enter new layer name..."), QString::fromLatin1(name));
        clickToolbar(window.pelGIS->btnEditNew);
        legendMenu(name, "dx_btnLayerProperties");
        doubleClickLegend(name);
    }
}

}  // namespace
