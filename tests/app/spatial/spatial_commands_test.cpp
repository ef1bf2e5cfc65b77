// The Spatial tab's commands in the shown main window, pressed as a user
// does: the view switches and hints driving the map component, the field
// lists and the search, the coordinate converter of text files, printing,
// the layer export and the map's click and double click.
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
#include "platform/widgets/flow_toolbar.h"
#include "platform/tree/object_tree.h"
#include "app/map_window.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using platform::MessageIcon;

class SpatialCommands : public ::testing::Test, protected MapWindow {
protected:
    void SetUp() override
    {
        window.resize(1400, 900);
        showWindow();
    }

    ribbon::Ribbon& Ribbon() const { return *window.Ribbon(); }
    QComboBox* Combo(const char* key) const
    {
        return qobject_cast<QComboBox*>(Ribbon().editor(QString::fromLatin1(key)));
    }
    QLineEdit* Field(const char* key) const
    {
        QWidget* editor = Ribbon().editor(QString::fromLatin1(key));
        if (auto* picker = qobject_cast<ribbon::FilePicker*>(editor))
            return picker->field();
        return qobject_cast<QLineEdit*>(editor);
    }
    QAction* Action(const char* key) const { return Ribbon().action(QString::fromLatin1(key)); }

    // A layer as "Add layer" leaves it: in the map and listed in the legend.
    gis::Layer& AddLayer(std::unique_ptr<gis::LayerVector> layer)
    {
        gis::Layer& added = window.gisMap->addLayer(std::move(layer));
        window.gisLegend->refresh();
        return added;
    }

    // Three unit squares at x = 0, 10 and 20 with "Z(mamsl)" 50, 150 and 250,
    // chosen in the legend and shown whole.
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
        auto& layer = static_cast<gis::LayerVector&>(AddLayer(std::move(owned)));
        clickLegend("wells");
        clickToolbar(window.pelGIS->btnZoomLayer);
        return layer;
    }

    // A rectangle dragged over the map in zoom mode.
    void ZoomTo(gis::Point from, gis::Point to)
    {
        clickToolbar(window.pelGIS->btnModeZoom);
        dragMap(from, to);
    }

    // A coordinate system chosen through a converter's system button.
    void ChooseSystem(const char* key, const char* code)
    {
        folder.dialogs->expectCoordinateSystem(QStringLiteral("Coordinate System"), QString::fromLatin1(code));
        clicks::Click(Ribbon(), key);
    }

    // A file name typed into the converter's input field, then Enter.
    void TypeInput(const QString& path) { clicks::TypeOver(*Field("cx_cmbConverterInputFile"), path); }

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
        clicks::SetDown(Ribbon(), s.key, false);
        EXPECT_FALSE(window.pelGIS->*s.setting) << s.key;
        EXPECT_TRUE(s.control->isHidden()) << s.key;
        clicks::SetDown(Ribbon(), s.key, true);
        EXPECT_TRUE(window.pelGIS->*s.setting) << s.key;
        EXPECT_FALSE(s.control->isHidden()) << s.key;
    }

    AddWells();
    clicks::SetDown(Ribbon(), "dx_barView2D3D", true);
    EXPECT_TRUE(window.gisMap->view3D());
    clicks::SetDown(Ribbon(), "dx_barView2D3D", false);
    EXPECT_FALSE(window.gisMap->view3D());

    // The hint field chosen, then "Show Hints" ticked; a field chosen while
    // ticked takes effect at once.
    EXPECT_EQ(Combo("cx_cmbHintField")->currentText(), QStringLiteral("Name"));
    clicks::Choose(Ribbon(), "cx_cmbHintField", 1);
    clicks::SetDown(Ribbon(), "cx_cbxHintsShow", true);
    EXPECT_TRUE(window.pelGIS->HintActive);
    EXPECT_EQ(window.pelGIS->HintField, QStringLiteral("Z(mamsl)"));
    clicks::Choose(Ribbon(), "cx_cmbHintField", 0);
    EXPECT_EQ(window.pelGIS->HintField, QStringLiteral("Name"));
    clicks::SetDown(Ribbon(), "cx_cbxHintsShow", false);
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
    // The same layer clicked again leaves the lists as they are; another
    // layer's row fills them with its fields.
    clicks::Choose(Ribbon(), "cx_cmbSearchField", 1);
    clickLegend("wells");
    EXPECT_EQ(Combo("cx_cmbSearchField")->currentIndex(), 1);
    clickLegend("[QUAT]");
    EXPECT_NE(Combo("cx_cmbSearchField")->findText(QStringLiteral("NAME")), -1);
    EXPECT_EQ(Combo("cx_cmbSearchField")->findText(QStringLiteral("Z(mamsl)")), -1);

    // The legend's layer removed through its menu empties the lists.
    clickLegend("wells");
    QAction* remove = Ribbon().popup(QStringLiteral("dx_popLegend"))->findChild<QAction*>(QStringLiteral("dx_btnLegendLayerRemove"));
    ASSERT_NE(remove, nullptr);
    folder.dialogs->expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true);
    legendMenu("wells", remove);
    ASSERT_EQ(window.gisMap->layer("wells"), nullptr);
    EXPECT_EQ(Combo("cx_cmbSearchField")->count(), 0);
    EXPECT_EQ(Combo("cx_cmbHintField")->currentIndex(), -1);

    // Below the rows too, only the right button opens the legend's menu.
    QMenu* menu = Ribbon().popup(QStringLiteral("dx_popLegend"));
    QWidget* legend = window.gisLegend->viewport();
    const QPoint below(10, legend->height() - 5);
    ASSERT_EQ(window.gisLegend->itemAt(below), nullptr);
    QTest::mouseClick(legend, Qt::LeftButton, {}, below);
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(legend, Qt::RightButton, {}, below);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(SpatialCommands, DocksKeepTheirSizesAcross3D)
{
    AddWells();
    QCoreApplication::processEvents();
    const auto sizes = [this] {
        std::vector<QSize> result;
        for (const char* name : {"Legend", "Attributes", "Selection"})
            result.push_back(window.findChild<QDockWidget*>(QString::fromLatin1(name))->size());
        return result;
    };
    const std::vector<QSize> before = sizes();
    clicks::SetDown(Ribbon(), "dx_barView2D3D", true);
    ASSERT_TRUE(window.gisMap->view3D());
    QCoreApplication::processEvents();
    // In 3D too, though the attributes panel is hidden.
    EXPECT_EQ(sizes()[0].width(), before[0].width());
    clicks::SetDown(Ribbon(), "dx_barView2D3D", false);
    ASSERT_FALSE(window.gisMap->view3D());
    QCoreApplication::processEvents();
    EXPECT_EQ(sizes(), before);
}

TEST_F(SpatialCommands, DocksKeepTheirWidthsWhenTheMapToolbarOverflowsOrTheStatusBarFills)
{
    AddWells();
    window.resize(1024, 700);
    // Larger text, as a user's desktop may set it: the toolbar's rows are full.
    QFont larger = window.dx_barSpatialToolbar->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    window.dx_barSpatialToolbar->setFont(larger);
    QCoreApplication::processEvents();
    // What the pages ask for decides how far the window squeezes its docks.
    const auto state = [this] {
        std::vector<int> result{window.cx_pctMain->minimumSizeHint().width()};
        for (const char* name : {"Object Tree", "Object Inspector", "Legend"})
            result.push_back(window.findChild<QDockWidget*>(QString::fromLatin1(name))->width());
        return result;
    };
    const std::vector<int> before = state();
    QToolButton* overflow = window.dx_barSpatialToolbar->overflowButton();
    ASSERT_TRUE(overflow->isVisible()) << "the toolbar must overflow at this width";
    for (int round = 0; round < 3; ++round) {
        QTest::mouseClick(overflow, Qt::LeftButton, {}, overflow->rect().center());  // opens, closes, opens
        QCoreApplication::processEvents();
        EXPECT_EQ(state(), before) << "round " << round;
    }
    // The status bar filled by a move over the map.
    QTest::mouseMove(window.gisMap, window.gisMap->rect().center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(gismap::StatusPanelText(window.dx_stbMap, 9).isEmpty());
    EXPECT_EQ(state(), before);
}

TEST_F(SpatialCommands, SearchFindsByOperatorAndTakesOnlyItsOwn)
{
    gis::LayerVector& wells = AddWells();
    clicks::Choose(Ribbon(), "cx_cmbSearchField", 1);  // "Z(mamsl)": unquoted it would break the query
    clicks::TypeOver(*Field("cx_edtSearchValue"), QStringLiteral("150"), false);
    clicks::SetDown(Ribbon(), "cx_cbxSearchExtent", true);
    clicks::SetDown(Ribbon(), "cx_cbxSearchZoom", true);
    // The view moves to the last match: the square at x = 0, 10 or 20.
    const struct {
        int op;
        const char* text;
        double lastX;
    } cases[] = {{0, "=", 10}, {1, "<>", 20}, {2, ">", 20}, {3, "<", 0}, {4, ">=", 20}, {5, "<=", 10}};
    for (const auto& c : cases) {
        clickToolbar(window.pelGIS->btnZoomLayer);
        clicks::Choose(Ribbon(), "cx_cmbSearchOperator", c.op);
        ASSERT_EQ(Combo("cx_cmbSearchOperator")->currentText(), QString::fromLatin1(c.text));
        clicks::Click(Ribbon(), "dx_btnSearchFind");
        EXPECT_NEAR(window.gisMap->center().x, c.lastX + 0.5, 1e-6) << c.text;
        const std::vector<gis::ShapeId>& queue = window.gisMap->flashQueue();
        EXPECT_EQ(queue.empty() ? window.gisMap->flashedShape() : queue.back(), wells.shapeAt(int(c.lastX / 10)).id())
            << c.text;
    }

    // Only the visible extent is searched when "Extent" is not ticked.
    clicks::SetDown(Ribbon(), "cx_cbxSearchExtent", false);
    clickToolbar(window.pelGIS->btnZoomLayer);
    ZoomTo({-0.5, -0.5}, {1.5, 1.5});
    ASSERT_LT(window.gisMap->visibleExtent().xmax, 10);
    clicks::Choose(Ribbon(), "cx_cmbSearchOperator", 4);
    clicks::TypeOver(*Field("cx_edtSearchValue"), QStringLiteral("0"), false);
    clicks::Click(Ribbon(), "dx_btnSearchFind");
    EXPECT_NEAR(window.gisMap->center().x, 0.5, 1e-6);

    // The operator is one of the list's own: typing another leaves an entry chosen.
    QComboBox& op = *Combo("cx_cmbSearchOperator");
    QTest::keyClicks(&op, QStringLiteral("LIKE"));
    EXPECT_FALSE(op.isEditable());
    EXPECT_NE(op.findText(op.currentText()), -1) << op.currentText().toStdString();
}

TEST_F(SpatialCommands, FindFlashesAndZoomsAndKeepsEverySelection)
{
    // A catchment selected by a click, as a unit is built from.
    clickToolbar(window.pelGIS->btnModeSelect);
    clickLegend("[QUAT]");
    gis::LayerVector* catchments = window.gisMap->layer("[QUAT]")->asVector();
    ASSERT_NE(catchments, nullptr);
    clickToolbar(window.pelGIS->btnZoomLayer);
    clickMap(gis::CoordinateTransform(catchments->cs(), window.gisMap->cs()).apply(inside(catchments->shapeAt(0))));
    // And a well on the searched layer.
    gis::LayerVector& wells = AddWells();
    clickToolbar(window.pelGIS->btnModeSelect);
    clickMap({0.5, 0.5});
    const std::vector<gis::ShapeId> wellsSelected = wells.selectedIds();
    const std::vector<gis::ShapeId> catchmentsSelected = catchments->selectedIds();
    ASSERT_EQ(wellsSelected, std::vector<gis::ShapeId>{wells.shapeAt(0).id()});
    ASSERT_EQ(catchmentsSelected.size(), 1u);

    // "Z(mamsl)" >= 150 typed and chosen in the ribbon, "Extent" and "Zoom" ticked.
    clicks::Choose(Ribbon(), "cx_cmbSearchField", 1);
    clicks::Choose(Ribbon(), "cx_cmbSearchOperator", 4);
    ASSERT_EQ(Combo("cx_cmbSearchOperator")->currentText(), QStringLiteral(">="));
    clicks::TypeOver(*Field("cx_edtSearchValue"), QStringLiteral("150"));
    clicks::SetDown(Ribbon(), "cx_cbxSearchExtent", true);
    clicks::SetDown(Ribbon(), "cx_cbxSearchZoom", true);
    clicks::Click(Ribbon(), "dx_btnSearchFind");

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
    TypeInput(input);
    EXPECT_EQ(window.cx_pctMain->currentWidget(), window.cx_tshLog);
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("25.5,-28.5,120,BH 1\n12.5\n26 -29 5 \"BH 2\""));

    // The output takes the input's extension; the short line is reported and skipped.
    ChooseSystem("dx_btnConverterInputSystem", "4326");
    ChooseSystem("dx_btnConverterOutputSystem", "4326");
    clicks::TypeOver(*Field("cx_edtConverterOutputFile"), folder.file(QStringLiteral("points")), false);
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("File format is incorrect..."));
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    EXPECT_TRUE(folder.dialogs->allAnswered());
    EXPECT_EQ(window.memLogSec->toPlainText(), QStringLiteral("25.5,-28.5,120,BH,1\n26,-29,5,BH 2"));
    EXPECT_EQ(Read(folder.file(QStringLiteral("points.txt"))), QByteArray("25.5,-28.5,120,BH,1\n26,-29,5,BH 2\n"));

    // Between systems the point is converted; "lat,lon" takes Y first.
    TypeInput(WriteFile(QStringLiteral("latlon.txt"), "-28.5,25.5,7,BH1\n"));
    ChooseSystem("dx_btnConverterOutputSystem", "32735");
    clicks::Choose(Ribbon(), "dx_cmbConverterFileFormat", 3);
    folder.dialogs->expectYesNo(platform::ReplaceQuestion(folder.file(QStringLiteral("points.txt"))), true);
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    EXPECT_TRUE(folder.dialogs->allAnswered());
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
    auto* picker = qobject_cast<ribbon::FilePicker*>(Ribbon().editor(QStringLiteral("cx_cmbConverterInputFile")));
    ASSERT_NE(picker, nullptr);
    QLineEdit& field = *picker->field();
    const QString first = WriteFile(QStringLiteral("first.txt"), "1,2\n");
    const QString second = WriteFile(QStringLiteral("second.txt"), "3,4\n");
    const QString third = WriteFile(QStringLiteral("third.txt"), "5,6\n");
    const auto clickBrowse = [picker] {
        QTest::mouseClick(picker->browseButton(), Qt::LeftButton, {}, picker->browseButton()->rect().center());
    };
    // Focus leaves the field as the user tabs on.
    const auto leave = [&field] {
        QTest::keyClick(&field, Qt::Key_Tab);
        ASSERT_FALSE(field.hasFocus());
    };

    // Chosen through the "..." button.
    clicks::ClickTab(Ribbon(), QStringLiteral("Spatial"));
    folder.dialogs->expectOpenFile(QStringLiteral("Input"), first);
    clickBrowse();
    EXPECT_EQ(picker->fileName(), first);
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("1,2"));

    // Typed, then Enter: read at once; leaving the field afterwards reads nothing again.
    TypeInput(second);
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("3,4"));
    WriteFile(QStringLiteral("second.txt"), "7,8\n");
    leave();
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("3,4"));

    // Typed, then the field left: read, so the conversion has its lines.
    clicks::TypeOver(field, third, false);
    leave();
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("5,6"));
    ChooseSystem("dx_btnConverterInputSystem", "4326");
    ChooseSystem("dx_btnConverterOutputSystem", "4326");
    clicks::TypeOver(*Field("cx_edtConverterOutputFile"), folder.file(QStringLiteral("points")), false);
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    EXPECT_EQ(Read(folder.file(QStringLiteral("points.txt"))), QByteArray("5,6\n"));

    // The chooser cancelled on an emptied field says so; on a named one it reads that name again.
    clicks::TypeOver(field, QString(), false);
    folder.dialogs->expectOpenFile(QStringLiteral("Input"), QString())
        .expectMessage(MessageIcon::Information, QStringLiteral("No input file is specified..."));
    clickBrowse();
    EXPECT_TRUE(folder.dialogs->allAnswered());
    clicks::TypeOver(field, first, false);
    folder.dialogs->expectOpenFile(QStringLiteral("Input"), QString());
    clickBrowse();
    EXPECT_EQ(window.memLogPri->toPlainText(), QStringLiteral("1,2"));
    EXPECT_TRUE(folder.dialogs->allAnswered());
}

TEST_F(SpatialCommands, ConverterRefusals)
{
    const QString points = folder.file(QStringLiteral("points.txt"));
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("No input file is specified..."));
    TypeInput(QString());
    const QString missing = folder.file(QStringLiteral("none.txt"));
    folder.dialogs->expectMessage(MessageIcon::Error,
                                  QStringLiteral("File format is incorrect...\r%1 is not a readable file").arg(missing));
    TypeInput(missing);
    EXPECT_TRUE(folder.dialogs->allAnswered());

    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("No output file is specified..."));
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    clicks::TypeOver(*Field("cx_edtConverterOutputFile"), folder.file(QStringLiteral("points")), false);
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("No input system is specified..."));
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    ChooseSystem("dx_btnConverterInputSystem", "4326");
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("No output system is specified..."));
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    ChooseSystem("dx_btnConverterOutputSystem", "4326");
    folder.dialogs->expectMessage(MessageIcon::Information, QStringLiteral("The input file is empty..."));
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    EXPECT_TRUE(folder.dialogs->allAnswered());

    // The format is one of the list's own: typing another leaves an entry chosen.
    QComboBox& format = *Combo("dx_cmbConverterFileFormat");
    QTest::keyClicks(&format, QStringLiteral("x,y"));
    EXPECT_FALSE(format.isEditable());
    EXPECT_NE(format.findText(format.currentText()), -1) << format.currentText().toStdString();
    clicks::Choose(Ribbon(), "dx_cmbConverterFileFormat", 0);

    // A bad number ends the run: the lines before it stay, nothing is saved.
    TypeInput(WriteFile(QStringLiteral("bad.txt"), "1,2\nabc,3\n4,5\n"));
    folder.dialogs->expectMessage(MessageIcon::Error,
                                  QStringLiteral("ConvertError: 'abc' is not a valid floating point value"));
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    EXPECT_EQ(window.memLogSec->toPlainText(), QStringLiteral("1,2"));
    EXPECT_FALSE(QFile::exists(points));

    // The output never replaces the input it was read from.
    const QString input = WriteFile(QStringLiteral("in.txt"), "1,2\n");
    TypeInput(input);
    clicks::TypeOver(*Field("cx_edtConverterOutputFile"), folder.file(QStringLiteral("in")), false);
    folder.dialogs->expectMessage(MessageIcon::Error, QStringLiteral("The output file is the input file: %1").arg(input));
    clicks::Click(Ribbon(), "dx_btnConverterConversion");
    EXPECT_EQ(Read(input), QByteArray("1,2\n"));
    EXPECT_FALSE(QFile::exists(points));
    EXPECT_TRUE(folder.dialogs->allAnswered());
}

TEST_F(SpatialCommands, PrinterShowsThePrintDialogOnTheMap)
{
    AddWells();
    clicks::WhenModal<TfrmPrint> close([this](TfrmPrint& shown) {
        EXPECT_EQ(&shown, window.frmPrint);
        EXPECT_EQ(shown.gisPrintPreview->viewer(), window.gisMap);
        EXPECT_EQ(shown.gisPrintPreviewSimple->viewer(), window.gisMap);
        EXPECT_FALSE(shown.gisPrintPreview->page().isNull());
        EXPECT_EQ(shown.gisLegend, window.gisLegend);
        EXPECT_EQ(shown.gisScale, window.gisScale);
        QTest::mouseClick(shown.btnClose, Qt::LeftButton);
    });
    clicks::Click(Ribbon(), "dx_btnExportPrinter");
    EXPECT_EQ(close.answered(), 1);
    EXPECT_FALSE(window.frmPrint->isVisible());
}

TEST_F(SpatialCommands, LayerExportByExtentAndExtension)
{
    AddWells();
    int extent = 0;
    QPushButton* TfrmExport::*press = &TfrmExport::btnExport;
    clicks::WhenModal<TfrmExport> answer([&](TfrmExport& dialog) {
        ASSERT_EQ(dialog.cmbLayersList->currentText(), QStringLiteral("wells"));
        QAbstractButton* choice = dialog.rgpExtentItems->button(extent);
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
        ASSERT_EQ(dialog.ExtentIndex(), extent);
        QTest::mouseClick(dialog.*press, Qt::LeftButton);
    });
    const auto exportLayer = [this] { legendMenu("wells", Action("dx_btnLayerExport")); };
    auto written = [](const QString& path) {
        return QFile::exists(path) ? gis::OpenVectorLayer(path.toStdString())->shapeCount() : -1;
    };
    const QString caption = QStringLiteral("Export vector layer...");

    // "Layer extent" is refused after the file is chosen; nothing is written.
    extent = 3;
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("a.shp")))
        .expectMessage(MessageIcon::Error, QStringLiteral("Untested case"));
    exportLayer();
    EXPECT_EQ(written(folder.file(QStringLiteral("a.shp"))), -1);

    // An extension no writer takes.
    extent = 0;
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("a.txt")))
        .expectMessage(MessageIcon::Warning, QStringLiteral("Unrecognized file extension!"));
    exportLayer();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("a.txt"))));

    // The extension's letter case does not matter; the whole layer is written
    // (the shapefile writer names its files in lower case).
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("all.SHP")));
    exportLayer();
    EXPECT_EQ(written(folder.file(QStringLiteral("all.shp"))), 3);

    // Touched by the visible extent: only the first square; a bare name takes
    // the chosen filter entry's extension.
    extent = 1;
    ZoomTo({-0.5, -0.5}, {1.5, 1.5});
    ASSERT_LT(window.gisMap->visibleExtent().xmax, 10);
    folder.dialogs->expectSaveFile(caption, folder.file(QStringLiteral("seen")),
                                   QStringLiteral("ArcView Shape File (*.shp)"));
    exportLayer();
    EXPECT_EQ(written(folder.file(QStringLiteral("seen.shp"))), 1);

    // Closing the dialog ends the command.
    press = &TfrmExport::btnClose;
    exportLayer();
    EXPECT_EQ(answer.answered(), 5);
    EXPECT_TRUE(folder.dialogs->allAnswered());
}

TEST_F(SpatialCommands, CoordAndMapClick)
{
    folder.dialogs->expectCoordinateSystem(QStringLiteral("Coordinate System"), QStringLiteral("32735"));
    clicks::Click(Ribbon(), "dx_btnSystemCoord");
    EXPECT_EQ(window.gisMap->cs().epsg(), 32735);
    EXPECT_FALSE(window.gisMap->isLocked());

    // A click links the first selected shape that carries a tree node.
    tree::Node* root = window.FTree->topLevel().front().get();
    gis::LayerVector& wells = AddWells();
    int stranger = 0;
    wells.shapeAt(0).setTag(&stranger);  // not a node of the tree
    wells.shapeAt(1).setTag(root);
    tree::Node* const focused = window.FNode;
    ASSERT_NE(focused, root);
    clickToolbar(window.pelGIS->btnModeSelect);
    clickMap({0.5, 0.5});
    ASSERT_TRUE(wells.shapeAt(0).isSelected());
    EXPECT_EQ(window.FNode, focused);
    clickMap({10.5, 0.5}, Qt::ControlModifier);
    ASSERT_TRUE(wells.shapeAt(0).isSelected() && wells.shapeAt(1).isSelected());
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

    // The sites 10 apart along the x axis; the map's "s3" is the table's "S3".
    auto owned = std::make_unique<gis::LayerVector>("[DATA]");
    owned->addField("SiteName", gis::FieldType::String, 50);
    const char* names[] = {"S1", "S2", "s3", "S4"};
    for (int i = 0; i < 4; ++i) {
        gis::Shape& s = owned->createShape(gis::ShapeType::Point);
        s.addPoint({10.0 * i, 0});
        s.setField("SiteName", names[i]);
    }
    auto& sites = static_cast<gis::LayerVector&>(AddLayer(std::move(owned)));
    sites.shapeAt(3).setHidden(true);
    auto hidden = [&sites] {
        std::vector<bool> flags;
        for (int i = 0; i < sites.shapeCount(); ++i)
            flags.push_back(sites.shapeAt(i).isHidden());
        return flags;
    };
    clickLegend("[DATA]");
    clickToolbar(window.pelGIS->btnZoomLayer);

    // The selection made on the map reaches the selected-sites box.
    clickToolbar(window.pelGIS->btnModeSelect);
    clickMap({0, 0});
    clickMap({20, 0}, Qt::ControlModifier);
    ASSERT_EQ(window.lbxResult->count(), 2);
    EXPECT_EQ(window.lbxResult->item(1)->text(), QStringLiteral("s3"));

    // Double clicks (in pan mode, where a click leaves the selection alone)
    // act only while "[DATA]" is the legend's layer.
    clickToolbar(window.pelGIS->btnModePan);
    const gis::Point between{5, 0};
    clickLegend("[QUAT]");
    doubleClickMap(between);
    EXPECT_FALSE(window.FHideUnselectedData);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, true}));

    clickLegend("[DATA]");
    doubleClickMap(between);
    EXPECT_TRUE(window.FHideUnselectedData);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false, true}));
    doubleClickMap(between);
    EXPECT_FALSE(window.FHideUnselectedData);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, true}));

    // With nothing selected every site keeps its visibility.
    clickToolbar(window.pelGIS->btnToolDeselect);
    ASSERT_EQ(window.lbxResult->count(), 0);
    sites.shapeAt(1).setHidden(true);
    doubleClickMap(between);
    EXPECT_TRUE(window.FHideUnselectedData);
    EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false, true}));
}

}  // namespace
