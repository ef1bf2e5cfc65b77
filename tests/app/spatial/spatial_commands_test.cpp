// The Spatial tab's commands in the main window: the view switches and hints
// driving the map component, the field lists and the search, the coordinate
// converter of text files, printing, the layer export and the map's click.
#include "app/spatial/frm_export.h"
#include "app/shell/frm_main.h"
#include "app/printing/frm_print.h"
#include "map/map_controls.h"
#include "map/map_status_bar.h"
#include "map/map_component.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/shape.h"
#include "platform/dialogs/save_file_name.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/file_picker.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using platform::MessageIcon;

class SpatialCommands : public ::testing::Test {
protected:
    SpatialCommands() : window(folder.context()) {}

    // Three unit squares at x = 0, 10 and 20 with "Z(mamsl)" 50, 150 and 250.
    gis::LayerVector& AddWells()
    {
        auto owned = std::make_unique<gis::LayerVector>("wells");
        owned->addField("Name", gis::FieldType::String, 20);
        owned->addField("Z(mamsl)", gis::FieldType::Float, 10, 2);
        for (int i = 0; i < 3; ++i) {
            gis::Shape& s = owned->createShape(gis::ShapeType::Polygon);
            const double x = 10.0 * i;
            for (gis::Point p : {gis::Point{x, 0}, gis::Point{x + 1, 0}, gis::Point{x + 1, 1}, gis::Point{x, 1}})
                s.addPoint(p);
            s.setField("Name", std::string(1, char('A' + i)));
            s.setFieldNumber("Z(mamsl)", 50 + 100 * i);
        }
        auto& layer = static_cast<gis::LayerVector&>(window.gisMap->addLayer(std::move(owned)));
        window.gisMap->resize(400, 300);
        window.gisMap->fullExtent();
        window.gisLegend->setCurrentLayer(&layer);
        window.gisLegendClick();
        return layer;
    }

    QComboBox* Combo(const char* key) const
    {
        return qobject_cast<QComboBox*>(window.Ribbon()->editor(QString::fromLatin1(key)));
    }
    void SetText(const char* key, const QString& text) { window.Ribbon()->setValue(QString::fromLatin1(key), text); }
    QAction* Action(const char* key) const { return window.Ribbon()->action(QString::fromLatin1(key)); }

    QString WriteFile(const QString& name, const QByteArray& content)
    {
        folder.write(name, content);
        return folder.file(name);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ProgramFolder folder;
    TfrmMain window;
};

TEST_F(SpatialCommands, ViewSwitchesAndHintsDriveTheMapComponent)
{
    // The ribbon's check boxes call their handlers on every change.
    const struct {
        const char* key;
        bool TpelTatukGISPlugin::*setting;
        QWidget* control;
    } switches[] = {
        {"cx_cbxViewArrow", &TpelTatukGISPlugin::ShowArrow, window.gisArrow},
        {"cx_cbxViewMinimap", &TpelTatukGISPlugin::ShowMini, window.gisMini},
        {"cx_cbxViewScale", &TpelTatukGISPlugin::ShowScale, window.gisScale},
    };
    for (const auto& s : switches) {
        ASSERT_TRUE(Action(s.key)->isEnabled()) << s.key;
        Action(s.key)->setChecked(false);
        EXPECT_FALSE(window.pelGIS->*s.setting) << s.key;
        EXPECT_TRUE(s.control->isHidden()) << s.key;
        Action(s.key)->setChecked(true);
        EXPECT_TRUE(window.pelGIS->*s.setting) << s.key;
        EXPECT_FALSE(s.control->isHidden()) << s.key;
    }
    // On an empty map the 3D view is refused and the toggle comes back up.
    ASSERT_TRUE(Action("dx_barView2D3D")->isEnabled());
    folder.dialogs->expectMessage(MessageIcon::None, QStringLiteral("No layers available for 3D view!"));
    Action("dx_barView2D3D")->trigger();
    EXPECT_FALSE(window.gisMap->view3D());
    EXPECT_FALSE(Action("dx_barView2D3D")->isChecked());

    AddWells();
    Action("dx_barView2D3D")->trigger();
    EXPECT_TRUE(window.gisMap->view3D());
    Action("dx_barView2D3D")->trigger();
    EXPECT_FALSE(window.gisMap->view3D());
    EXPECT_EQ(Combo("cx_cmbHintField")->currentText(), QStringLiteral("Name"));
    Combo("cx_cmbHintField")->setCurrentIndex(1);
    Action("cx_cbxHintsShow")->setChecked(true);
    EXPECT_TRUE(window.pelGIS->HintActive);
    EXPECT_EQ(window.pelGIS->HintField, QStringLiteral("Z(mamsl)"));
    Action("cx_cbxHintsShow")->setChecked(false);
    EXPECT_FALSE(window.pelGIS->HintActive);
}

TEST_F(SpatialCommands, LegendFillsTheFieldListsOncePerLayer)
{
    AddWells();
    for (const char* key : {"cx_cmbHintField", "cx_cmbSearchField"}) {
        ASSERT_EQ(Combo(key)->count(), 2) << key;
        EXPECT_EQ(Combo(key)->itemText(1), QStringLiteral("Z(mamsl)"));
        EXPECT_EQ(Combo(key)->currentIndex(), 0);
        EXPECT_TRUE(Combo(key)->isEnabled());
    }
    // The same layer chosen again leaves the lists as they are.
    Combo("cx_cmbSearchField")->setCurrentIndex(1);
    window.gisLegendClick();
    EXPECT_EQ(Combo("cx_cmbSearchField")->currentIndex(), 1);

    // A layer that goes empties the lists when the legend has none left.
    window.gisMap->removeLayer(0);
    window.gisLegendClick();
    EXPECT_EQ(Combo("cx_cmbSearchField")->count(), 0);
    EXPECT_EQ(Combo("cx_cmbHintField")->currentIndex(), -1);

    // The right button opens the legend's menu with "Export Layer".
    QMenu* menu = window.Ribbon()->popup(QStringLiteral("dx_popLegend"));
    window.gisLegendMouseDown(Qt::LeftButton, QPoint(10, 10));
    EXPECT_FALSE(menu->isVisible());
    window.gisLegendMouseDown(Qt::RightButton, QPoint(10, 10));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->actions().contains(Action("dx_btnLayerExport")));
    menu->hide();
}

TEST_F(SpatialCommands, DocksKeepTheirSizesAcross3D)
{
    AddWells();
    window.resize(1400, 900);
    window.show();
    QCoreApplication::processEvents();
    const auto sizes = [this] {
        std::vector<QSize> result;
        for (const char* name : {"Legend", "Attributes", "Selection"})
            result.push_back(window.findChild<QDockWidget*>(QString::fromLatin1(name))->size());
        return result;
    };
    const std::vector<QSize> before = sizes();
    Action("dx_barView2D3D")->trigger();
    ASSERT_TRUE(window.gisMap->view3D());
    QCoreApplication::processEvents();
    // In 3D too, though the attributes panel is hidden.
    EXPECT_EQ(sizes()[0].width(), before[0].width());
    Action("dx_barView2D3D")->trigger();
    ASSERT_FALSE(window.gisMap->view3D());
    QCoreApplication::processEvents();
    EXPECT_EQ(sizes(), before);
}

TEST_F(SpatialCommands, DocksKeepTheirWidthsWhenTheMapToolbarOverflowsOrTheStatusBarFills)
{
    AddWells();
    window.resize(1024, 700);
    window.show();
    QCoreApplication::processEvents();
    // What the pages ask for decides how far the window squeezes its docks.
    const auto state = [this] {
        std::vector<int> result{window.cx_pctMain->minimumSizeHint().width()};
        for (const char* name : {"Object Tree", "Object Inspector", "Legend"})
            result.push_back(window.findChild<QDockWidget*>(QString::fromLatin1(name))->width());
        return result;
    };
    const std::vector<int> before = state();
    auto* overflow = window.dx_barSpatialToolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    ASSERT_TRUE(overflow->isVisible()) << "the toolbar must overflow at this width";
    for (int round = 0; round < 3; ++round) {
        overflow->click();  // opens, closes, opens
        QCoreApplication::processEvents();
        EXPECT_EQ(state(), before) << "round " << round;
    }
    // The status bar filled by a move over the map.
    window.pelGIS->MapMouseMove(Qt::NoButton, Qt::NoModifier, 100, 100);
    QCoreApplication::processEvents();
    ASSERT_FALSE(gismap::StatusPanelText(window.dx_stbMap, 9).isEmpty());
    EXPECT_EQ(state(), before);
}

TEST_F(SpatialCommands, SearchFindsByOperatorAndRefusesOthers)
{
    gis::LayerVector& wells = AddWells();
    Combo("cx_cmbSearchField")->setCurrentIndex(1);  // "Z(mamsl)": unquoted it would break the query
    SetText("cx_edtSearchValue", QStringLiteral("150"));
    window.Ribbon()->setValue(QStringLiteral("cx_cbxSearchExtent"), true);
    window.Ribbon()->setValue(QStringLiteral("cx_cbxSearchZoom"), true);
    // The view moves to the last match: the square at x = 0, 10 or 20.
    const struct {
        const char* op;
        double lastX;
    } cases[] = {{"=", 10}, {"<>", 20}, {">", 20}, {"<", 0}, {">=", 20}, {"<=", 10}};
    for (const auto& c : cases) {
        window.gisMap->fullExtent();
        Combo("cx_cmbSearchOperator")->setCurrentText(QString::fromLatin1(c.op));
        Action("dx_btnSearchFind")->trigger();
        EXPECT_NEAR(window.gisMap->center().x, c.lastX + 0.5, 1e-6) << c.op;
        const std::vector<gis::ShapeId>& queue = window.gisMap->flashQueue();
        EXPECT_EQ(queue.empty() ? window.gisMap->flashedShape() : queue.back(), wells.shapeAt(int(c.lastX / 10)).id())
            << c.op;
    }

    // Only the visible extent is searched when "Extent" is not ticked.
    window.Ribbon()->setValue(QStringLiteral("cx_cbxSearchExtent"), false);
    window.gisMap->setVisibleExtent(gis::Extent(-1, -1, 2, 2));
    Combo("cx_cmbSearchOperator")->setCurrentText(QStringLiteral(">="));
    SetText("cx_edtSearchValue", QStringLiteral("0"));
    Action("dx_btnSearchFind")->trigger();
    EXPECT_NEAR(window.gisMap->center().x, 0.5, 1e-6);

    // Any other operator is refused with the component's error.
    Combo("cx_cmbSearchOperator")->setEditable(true);
    Combo("cx_cmbSearchOperator")->setEditText(QStringLiteral("LIKE"));
    folder.dialogs->expectMessage(MessageIcon::Error,
                                  QStringLiteral("gis::GisError: Unknown comparison operator \"LIKE\""));
    Action("dx_btnSearchFind")->trigger();
    EXPECT_TRUE(folder.dialogs->allAnswered());
}

TEST_F(SpatialCommands, FindFlashesAndZoomsAndKeepsEverySelection)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    gis::LayerVector& wells = AddWells();
    // A selection on the searched layer and one on the catchments, as a unit is built from.
    wells.shapeAt(0).setSelected(true);
    gis::LayerVector* catchments = window.gisMap->layer("[QUAT]")->asVector();
    ASSERT_NE(catchments, nullptr);
    catchments->shapeAt(0).setSelected(true);
    const std::vector<gis::ShapeId> wellsSelected = wells.selectedIds();
    const std::vector<gis::ShapeId> catchmentsSelected = catchments->selectedIds();

    // "Z(mamsl)" >= 150 typed and chosen in the ribbon, "Extent" and "Zoom" ticked.
    ribbon::Ribbon& ribbon = *window.Ribbon();
    clicks::Choose(ribbon, "cx_cmbSearchField", 1);
    clicks::Choose(ribbon, "cx_cmbSearchOperator", 4);
    ASSERT_EQ(Combo("cx_cmbSearchOperator")->currentText(), QStringLiteral(">="));
    auto* value = qobject_cast<QLineEdit*>(ribbon.editor(QStringLiteral("cx_edtSearchValue")));
    ASSERT_NE(value, nullptr);
    QTest::mouseClick(value, Qt::LeftButton);
    QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(value, QStringLiteral("150"));
    QTest::keyClick(value, Qt::Key_Return);
    clicks::SetDown(ribbon, "cx_cbxSearchExtent", true);
    clicks::SetDown(ribbon, "cx_cbxSearchZoom", true);
    window.gisMap->fullExtent();
    clicks::Click(ribbon, "dx_btnSearchFind");

    // Both matches flash, the view ends on the last one, and no selection changed.
    const std::vector<gis::ShapeId>& queue = window.gisMap->flashQueue();
    EXPECT_EQ(window.gisMap->flashedShape(), wells.shapeAt(1).id());
    EXPECT_EQ(queue, std::vector<gis::ShapeId>{wells.shapeAt(2).id()});
    EXPECT_NEAR(window.gisMap->center().x, 20.5, 1e-6);
    EXPECT_EQ(wells.selectedIds(), wellsSelected);
    EXPECT_EQ(catchments->selectedIds(), catchmentsSelected);
}

TEST_F(SpatialCommands, ConverterLoadsConvertsAndSaves)
{
    const QString input = WriteFile(QStringLiteral("in.txt"), "25.5,-28.5,120,BH 1\r\n12.5\n26 -29 5 \"BH 2\"\n");
    SetText("cx_cmbConverterInputFile", input);
    window.cx_cmbConverterInputFilePropertiesCloseUp();
    EXPECT_EQ(window.cx_pctMain->currentWidget(), window.cx_tshLog);
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("25.5,-28.5,120,BH 1\n12.5\n26 -29 5 \"BH 2\""));

    // The output takes the input's extension; the short line is reported and skipped.
    window.FSourceCS = gis::CoordinateSystem::FromEpsg(4326);
    window.FTargetCS = gis::CoordinateSystem::FromEpsg(4326);
    SetText("cx_edtConverterOutputFile", folder.file(QStringLiteral("points")));
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("File format is incorrect..."));
    Action("dx_btnConverterConversion")->trigger();
    EXPECT_TRUE(folder.dialogs->allAnswered());
    EXPECT_EQ(window.memLogSec->toPlainText(), QStringLiteral("25.5,-28.5,120,BH,1\n26,-29,5,BH 2"));
    EXPECT_EQ(Read(folder.file(QStringLiteral("points.txt"))), QByteArray("25.5,-28.5,120,BH,1\n26,-29,5,BH 2\n"));

    // Between systems the point is converted; "lat,lon" takes Y first.
    window.memLogPri->setPlainText(QStringLiteral("-28.5,25.5,7,BH1\n"));
    window.FTargetCS = gis::CoordinateSystem::FromEpsg(32735);
    Combo("dx_cmbConverterFileFormat")->setCurrentIndex(3);
    folder.dialogs->expectYesNo(platform::ReplaceQuestion(folder.file(QStringLiteral("points.txt"))), true);
    Action("dx_btnConverterConversion")->trigger();
    const gis::Point utm = gis::Transform(window.FSourceCS, window.FTargetCS, {25.5, -28.5});
    const QStringList fields = window.memLogSec->toPlainText().split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 4);
    EXPECT_NEAR(fields[0].toDouble(), utm.x, 1e-6);
    EXPECT_NEAR(fields[1].toDouble(), utm.y, 1e-6);
    EXPECT_GT(utm.x, 100000);
    EXPECT_EQ(fields.mid(2), QStringList({"7", "BH1"}));
}

TEST_F(SpatialCommands, ConverterInputLoadsWhenChosenOrTyped)
{
    auto* picker = qobject_cast<ribbon::FilePicker*>(window.Ribbon()->editor(QStringLiteral("cx_cmbConverterInputFile")));
    ASSERT_NE(picker, nullptr);
    const QString first = WriteFile(QStringLiteral("first.txt"), "1,2\n");
    const QString second = WriteFile(QStringLiteral("second.txt"), "3,4\n");
    const QString third = WriteFile(QStringLiteral("third.txt"), "5,6\n");
    const auto press = [picker](int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(picker->field(), &down);
    };
    const auto leave = [picker] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(picker->field(), &out);
    };

    // Chosen through the "..." button.
    folder.dialogs->expectOpenFile(QStringLiteral("Input"), first);
    picker->browseButton()->click();
    EXPECT_EQ(picker->fileName(), first);
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("1,2"));

    // Typed, then Enter: read at once; leaving the field afterwards reads nothing again.
    picker->field()->setText(second);
    press(Qt::Key_Return);
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("3,4"));
    window.memLogPri->clear();
    leave();
    EXPECT_TRUE(window.memLogPri->toPlainText().isEmpty());

    // Typed, then the field left: read, so the conversion has its lines.
    picker->field()->setText(third);
    leave();
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("5,6"));
    window.FSourceCS = gis::CoordinateSystem::FromEpsg(4326);
    window.FTargetCS = window.FSourceCS;
    SetText("cx_edtConverterOutputFile", folder.file(QStringLiteral("points")));
    Action("dx_btnConverterConversion")->trigger();
    EXPECT_EQ(Read(folder.file(QStringLiteral("points.txt"))), QByteArray("5,6\n"));

    // The chooser cancelled on an empty field says so; on a named one it reads that name again.
    picker->setFileName(QString());
    folder.dialogs->expectOpenFile(QStringLiteral("Input"), QString())
        .expectMessage(MessageIcon::Information, QStringLiteral("No input file is specified..."));
    picker->browse();
    picker->setFileName(first);
    folder.dialogs->expectOpenFile(QStringLiteral("Input"), QString());
    picker->browse();
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("1,2"));
    EXPECT_TRUE(folder.dialogs->allAnswered());
}

TEST_F(SpatialCommands, ConverterRefusals)
{
    const QString points = folder.file(QStringLiteral("points.txt"));
    SetText("cx_cmbConverterInputFile", QString());
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("No input file is specified..."));
    window.cx_cmbConverterInputFilePropertiesCloseUp();
    const QString missing = folder.file(QStringLiteral("none.txt"));
    SetText("cx_cmbConverterInputFile", missing);
    folder.dialogs->expectMessage(MessageIcon::Error,
                                  QStringLiteral("File format is incorrect...\r%1 is not a readable file").arg(missing));
    window.cx_cmbConverterInputFilePropertiesCloseUp();

    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("No output file is specified..."));
    window.dx_btnConverterConversionClick();
    SetText("cx_edtConverterOutputFile", folder.file(QStringLiteral("points")));
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("No input system is specified..."));
    window.dx_btnConverterConversionClick();
    window.FSourceCS = gis::CoordinateSystem::FromEpsg(4326);
    window.FTargetCS = window.FSourceCS;
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("The input file is empty..."));
    window.dx_btnConverterConversionClick();

    // A typed format is not one of the list's entries.
    Combo("dx_cmbConverterFileFormat")->setEditable(true);
    Combo("dx_cmbConverterFileFormat")->setEditText(QStringLiteral("x,y"));
    folder.dialogs->expectMessage(MessageIcon::Error, QStringLiteral("Unknown file format \"x,y\"..."));
    window.dx_btnConverterConversionClick();
    Combo("dx_cmbConverterFileFormat")->setCurrentIndex(0);

    // A bad number ends the run: the lines before it stay, nothing is saved.
    window.memLogPri->setPlainText(QStringLiteral("1,2\nabc,3\n4,5"));
    folder.dialogs->expectMessage(MessageIcon::Error,
                                  QStringLiteral("ConvertError: 'abc' is not a valid floating point value"));
    Action("dx_btnConverterConversion")->trigger();
    EXPECT_EQ(window.memLogSec->toPlainText(), QStringLiteral("1,2"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("points"))));

    // The output never replaces the input it was read from.
    const QString input = WriteFile(QStringLiteral("in.txt"), "1,2\n");
    SetText("cx_cmbConverterInputFile", input);
    SetText("cx_edtConverterOutputFile", folder.file(QStringLiteral("in")));
    folder.dialogs->expectMessage(MessageIcon::Error, QStringLiteral("The output file is the input file: %1").arg(input));
    window.dx_btnConverterConversionClick();
    EXPECT_EQ(Read(input), QByteArray("1,2\n"));
    EXPECT_FALSE(QFile::exists(points));
    EXPECT_TRUE(folder.dialogs->allAnswered());
}

TEST_F(SpatialCommands, PrinterShowsThePrintDialogOnTheMap)
{
    AddWells();
    QDialog* shown = nullptr;
    window.ShowModal = [&](QDialog& dialog) {
        shown = &dialog;
        return 0;
    };
    Action("dx_btnExportPrinter")->trigger();
    EXPECT_EQ(shown, window.frmPrint);
    EXPECT_EQ(window.frmPrint->gisPrintPreview->viewer(), window.gisMap);
    EXPECT_EQ(window.frmPrint->gisPrintPreviewSimple->viewer(), window.gisMap);
    EXPECT_FALSE(window.frmPrint->gisPrintPreview->page().isNull());
    EXPECT_EQ(window.frmPrint->gisLegend, window.gisLegend);
    EXPECT_EQ(window.frmPrint->gisScale, window.gisScale);
}

TEST_F(SpatialCommands, LayerExportByExtentAndExtension)
{
    AddWells();
    int extent = 0;
    int result = TfrmExport::kResultOK;
    window.ShowModal = [&](QDialog&) {
        window.frmExport->FormShow();
        window.frmExport->SetExtentIndex(extent);
        return result;
    };
    auto written = [](const QString& path) {
        return QFile::exists(path) ? gis::OpenVectorLayer(path.toStdString())->shapeCount() : -1;
    };
    const QString caption = QStringLiteral("Export vector layer...");

    // "Layer extent" is refused after the file is chosen; nothing is written.
    extent = 3;
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("a.shp")))
        .expectMessage(MessageIcon::Error, QStringLiteral("Untested case"));
    Action("dx_btnLayerExport")->trigger();
    EXPECT_EQ(written(folder.file(QStringLiteral("a.shp"))), -1);

    // An extension no writer takes.
    extent = 0;
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("a.txt")))
        .expectMessage(MessageIcon::Warning, QStringLiteral("Unrecognized file extension!"));
    Action("dx_btnLayerExport")->trigger();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("a.txt"))));

    // The extension's letter case does not matter; the whole layer is written
    // (the shapefile writer names its files in lower case).
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("all.SHP")));
    Action("dx_btnLayerExport")->trigger();
    EXPECT_EQ(written(folder.file(QStringLiteral("all.shp"))), 3);

    // Touched by the visible extent: only the first square; a bare name takes
    // the chosen filter entry's extension.
    extent = 1;
    window.gisMap->setVisibleExtent(gis::Extent(-1, -1, 2, 2));
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("seen")),
                                   QStringLiteral("ArcView Shape File (*.shp)"));
    Action("dx_btnLayerExport")->trigger();
    EXPECT_EQ(written(folder.file(QStringLiteral("seen.shp"))), 1);

    // Closing the dialog ends the command.
    result = TfrmExport::kResultClose;
    Action("dx_btnLayerExport")->trigger();
    EXPECT_TRUE(folder.dialogs->allAnswered());
}

TEST_F(SpatialCommands, CoordAndMapClick)
{
    folder.dialogs->expectCoordinateSystem(QStringLiteral("Coordinate System"), QStringLiteral("32735"));
    Action("dx_btnSystemCoord")->trigger();
    EXPECT_EQ(window.gisMap->cs().epsg(), 32735);
    EXPECT_FALSE(window.gisMap->isLocked());

    // A click links the first selected shape that carries a tree node.
    window.TreeRootCreate();
    tree::Node* root = window.FTree->topLevel().front().get();
    gis::LayerVector& wells = AddWells();
    int stranger = 0;
    wells.shapeAt(0).setTag(&stranger);  // not a node of the tree
    wells.shapeAt(0).setSelected(true);
    wells.shapeAt(1).setTag(root);
    window.gisMapClick();
    EXPECT_EQ(window.FNode, nullptr);
    wells.shapeAt(1).setSelected(true);
    window.gisMapClick();
    EXPECT_EQ(window.FNode, root);
    EXPECT_EQ(window.vstTree->currentIndex(), window.FTree->indexFromNode(root));
}

TEST_F(SpatialCommands, DoubleClickShowsOnlyTheSelectedSites)
{
    const QString database = folder.file(QStringLiteral("sites.sqlite"));
    WriteMonitoringDatabase(database);
    {
        db::Connection c;
        c.open(database);
        // The walk stops at the first row without a name.
        for (const char* name : {"S1", "S2", "S3", "", "S4"})
            c.exec(QStringLiteral("INSERT INTO [Site Info] (SiteName) VALUES ('%1')").arg(QLatin1String(name)));
    }
    folder.dm.DatabaseConnectAccess(database);

    auto owned = std::make_unique<gis::LayerVector>("[DATA]");
    owned->addField("SiteName", gis::FieldType::String, 50);
    for (const char* name : {"S1", "S2", "S3", "S4"}) {
        gis::Shape& s = owned->createShape(gis::ShapeType::Point);
        s.addPoint({0, 0});
        s.setField("SiteName", name);
    }
    gis::LayerVector& sites = static_cast<gis::LayerVector&>(window.gisMap->addLayer(std::move(owned)));
    sites.shapeAt(3).setHidden(true);
    auto hidden = [&sites] {
        std::vector<bool> flags;
        for (int i = 0; i < sites.shapeCount(); ++i)
            flags.push_back(sites.shapeAt(i).isHidden());
        return flags;
    };

    // The selection event hands the list to the selected-sites box.
    window.pelGIS->SelectGetList() = QStringList({"S1", "s3"});
    window.pelGISSelectEvent();
    ASSERT_EQ(window.lbxResult->count(), 2);
    EXPECT_EQ(window.lbxResult->item(1)->text(), QStringLiteral("s3"));

    // Only while "[DATA]" is the legend's layer.
    window.gisMapDblClick();
    EXPECT_FALSE(window.FHideUnselectedData);

    window.gisLegend->setCurrentLayer(&sites);
    window.gisMapDblClick();
    EXPECT_TRUE(window.FHideUnselectedData);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false, true}));
    window.gisMapDblClick();
    EXPECT_FALSE(window.FHideUnselectedData);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, true}));

    // With nothing selected every site keeps its visibility.
    window.pelGIS->SelectGetList().clear();
    sites.shapeAt(1).setHidden(true);
    window.gisMapDblClick();
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false, true}));
}

}  // namespace
