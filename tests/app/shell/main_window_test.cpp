// The main window's first showing, the busy cursor and the command guard.
#include "app/shell/frm_main.h"
#include "map/map_controls.h"
#include "map/map_status_bar.h"
#include "map/map_component.h"
#include "platform/chart/series.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "platform/widgets/flow_toolbar.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QDockWidget>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A program asked to end before its message loop runs must not leave the
// application exited: a later loop (a modal dialog's) still waits for its end.
void ExpectLaterLoopsStillRun()
{
    // The zero-delay timer can only fire once this loop is processing events, so exec returns 7
    // only if the loop really ran; a loop that returns before handling any event gives some other
    // code and fails the check.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7) << "a loop after the termination request returned at once";
}

}  // namespace

// The ribbon tab and the page are moved away from their expected values before FormShow, so the
// later checks can only pass if FormShow itself selects the Spatial tab and the Spatial page.
TEST(MainWindow, NormalFirstShowing)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.Ribbon()->setActiveTab(QStringLiteral("Options"));
    window.cx_pctMain->setCurrentWidget(window.cx_tshLog);
    window.FormShow();

    // A normal start connects the main database only; the second connection stays closed until a
    // monitoring database is opened.
    EXPECT_FALSE(window.TerminationRequested());
    EXPECT_TRUE(folder.dm.adoMain.connected());
    EXPECT_FALSE(folder.dm.adoAccess.connected());
    EXPECT_EQ(window.Ribbon()->activeTab(), QStringLiteral("Spatial"));
    EXPECT_EQ(window.cx_pctMain->currentWidget(), window.cx_tshSpatial);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Karvelin"));
    // FAppPath is the program folder with a trailing slash, so file names can be appended to it
    // directly.
    EXPECT_EQ(window.FAppPath, folder.path() + QLatin1Char('/'));

    // One root without a tick box, selected, named "Study Area".
    ASSERT_EQ(window.FTree->topLevel().size(), 1u);
    const tree::Node& root = *window.FTree->topLevel().front();
    ASSERT_TRUE(root.object);
    EXPECT_EQ(root.object->ObjType, 0);
    EXPECT_EQ(root.object->ObjImage, 0);
    EXPECT_EQ(root.object->ObjName, "Study Area");
    EXPECT_EQ(root.checkType, tree::CheckType::None);
    // The tree returns no check-state data for the root, so the view draws no tick box for it.
    EXPECT_FALSE(window.FTree->data(window.FTree->indexFromNode(&root), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(window.vstTree->selectionModel()->isSelected(window.FTree->indexFromNode(&root)));
    // The root is selected in the view, yet FNode is still null: selection alone does not make a
    // node the current one.
    EXPECT_EQ(window.FNode, nullptr);

    EXPECT_EQ(window.Ribbon()->groupCaption(QStringLiteral("dx_barMonitorParams")), QStringLiteral("Parameter:"));
    EXPECT_EQ(window.Ribbon()->action(QStringLiteral("dx_btnChartParam"))->text(), QStringLiteral("Add"));
    EXPECT_EQ(window.StatusPanel(0), QStringLiteral("Project"));
    EXPECT_EQ(window.StatusPanel(1), QStringLiteral("None"));
    EXPECT_EQ(window.StatusPanel(2), QStringLiteral("Database"));
    EXPECT_EQ(window.StatusPanel(3), QStringLiteral("None"));
    // The protected layer names are compared as an ordered list, so both their order and their
    // count matter.
    EXPECT_EQ(window.pelGIS->LayerGetProtected(),
              QStringList({"[QUAT]", "[DATA]", "[UNIT]", "[BOREHOLE]", "[NOFLOW]", "[RIVER]", "[WETLAND]"}));

    // The catchments are the one layer, shown whole and listed in the legend.
    ASSERT_EQ(window.gisMap->layerCount(), 1);
    EXPECT_EQ(window.pelGIS->LayerGetName(0), QStringLiteral("[QUAT]"));
    EXPECT_EQ(window.gisLegend->layerNames(), QStringList({"[QUAT]"}));
    // A visible extent that encloses the full extent on all four sides means the map was zoomed to
    // show every catchment.
    const gis::Extent full = window.gisMap->extent();
    const gis::Extent shown = window.gisMap->visibleExtent();
    EXPECT_LE(shown.xmin, full.xmin);
    EXPECT_GE(shown.xmax, full.xmax);
    EXPECT_LE(shown.ymin, full.ymin);
    EXPECT_GE(shown.ymax, full.ymax);

    // The chart's bands take the area colours of the options.
    EXPECT_EQ(window.FLowExceed->colour, QColor(255, 185, 185));
    EXPECT_EQ(window.FTopExceed->colour, QColor(255, 185, 185));
    EXPECT_EQ(window.FLowWarning->colour, QColor(255, 255, 185));
    EXPECT_EQ(window.FTopWarning->colour, QColor(255, 255, 185));
    EXPECT_EQ(window.FMidComply->colour, QColor(185, 255, 185));
    // The bands already carry their colours, but none of them has been added to a chart yet.
    EXPECT_EQ(window.FLowExceed->parentChart(), nullptr);

    // The show handler runs once.
    window.FormShow();
    EXPECT_EQ(window.FTree->topLevel().size(), 1u);
}

TEST(MainWindow, MissingCatchmentNamesThePathAndEndsWithoutConnecting)
{
    // The folder is built without the catchment shapefile, so the expected error names the full
    // path of the missing file.
    ProgramFolder folder({.catchment = false});
    folder.dialogs->expectMessage(platform::MessageIcon::Error,
                                  folder.path() + QStringLiteral("/Database/[QUAT].shp does not exist!\n"
                                                                 "Application wil terminate shortly..."));
    TfrmMain window(folder.context());
    window.FormShow();
    // allAnswered confirms that the scripted error message was actually shown, not just queued.
    EXPECT_TRUE(folder.dialogs->allAnswered());
    EXPECT_TRUE(window.TerminationRequested());
    EXPECT_FALSE(folder.dm.adoMain.connected());
    // The window ends before building its tree, so even the Study Area root is missing.
    EXPECT_TRUE(window.FTree->topLevel().empty());
    ExpectLaterLoopsStillRun();
}

TEST(MainWindow, BrokenReferenceDatabaseIsReportedAndEnds)
{
    // Both a missing reference file and a file holding plain text must give the same two messages
    // and the same shutdown.
    for (const bool present : {false, true}) {
        ProgramFolder folder({.reference = false});
        const QString reference = folder.file(QStringLiteral("Karvelin.sqlite"));
        if (present)
            folder.write(QStringLiteral("Karvelin.sqlite"), "this is not a database, only some text");
        // The first message has no icon and carries the file path; the second is the error that
        // announces the shutdown.
        folder.dialogs->expectMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + reference)
            .expectMessage(platform::MessageIcon::Error, QStringLiteral("A database connection error occured!\n"
                                                                        "Application wil terminate shortly..."));
        TfrmMain window(folder.context());
        window.FormShow();
        EXPECT_TRUE(folder.dialogs->allAnswered()) << "file present: " << present;
        EXPECT_TRUE(window.TerminationRequested());
        EXPECT_FALSE(folder.dm.adoMain.connected());
        ExpectLaterLoopsStillRun();
    }
}

TEST(MainWindow, ClosingDisconnectsTheDatabases)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.FormShow();
    const QString monitoring = folder.file(QStringLiteral("Monitoring.sqlite"));
    // The monitoring database is written and connected here, so both connections are open before
    // the close.
    WriteMonitoringDatabase(monitoring);
    folder.dm.DatabaseConnectAccess(monitoring);
    ASSERT_TRUE(folder.dm.adoMain.connected());
    ASSERT_TRUE(folder.dm.adoAccess.connected());
    window.close();
    EXPECT_FALSE(folder.dm.adoAccess.connected());
    EXPECT_FALSE(folder.dm.adoMain.connected());
}

TEST(MainWindow, PagesDocksAndPanels)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    QStringList pages;
    for (int i = 0; i < window.cx_pctMain->count(); ++i)
        pages << window.cx_pctMain->tabText(i);
    EXPECT_EQ(pages, QStringList({"Spatial", "Chart", "Data", "Log"}));
    // The page tabs sit along the bottom edge of the main tab widget.
    EXPECT_EQ(window.cx_pctMain->tabPosition(), QTabWidget::South);
    for (const char* name : {"vstTree", "nxtInspector", "lbxResult", "memLogPri", "memLogSec", "dx_stbMain",
                             "dx_stbMap", "cx_prbStatusProgress", "gisLegend", "gisAttributes", "cx_cmbData"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* dock : {"Object Tree", "Object Inspector", "Legend", "Attributes", "Selection"})
        EXPECT_NE(window.findChild<QDockWidget*>(QString::fromLatin1(dock)), nullptr) << dock;
    // Hints: shown after 50 ms, hidden after 2000 ms.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("dx_btnYieldRun"))->toolTipDuration(), 2000);
    // Only lower bounds are checked, so a larger minimum size still passes.
    EXPECT_GE(window.minimumWidth(), 1024);
    EXPECT_GE(window.minimumHeight(), 720);
}

TEST(BusyCursor, OneLevelOfNestingEndsOnTheDefault)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    // The application-wide cursor starts at the default arrow, with nothing pushed.
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    window.CursorSet(Qt::WaitCursor);
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);
    // This second WaitCursor saves the first one; resetting it must give back the hourglass, not
    // the arrow.
    window.CursorSet(Qt::WaitCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);  // the inner level saved the hourglass
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    // After every level is reset, the window's own record of the cursor is back to the arrow too.
    EXPECT_EQ(window.FCursor, Qt::ArrowCursor);

    // A different inner cursor comes back to the outer one, then the default.
    window.CursorSet(Qt::WaitCursor);
    window.CursorSet(Qt::CrossCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
}

namespace {
// showMessage throws, and every other call returns a refusal or an empty answer; this lets the
// test check what happens when reporting an error fails.
class FailingDialogs final : public platform::Dialogs {
public:
    void showMessage(platform::MessageIcon, const QString&) override { throw std::runtime_error("no display"); }
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, QString*, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, QString*) override { return {}; }
};
} // namespace

TEST(CommandGuard, FailureRestoresCursorAndProgressAndShowsTheMessage)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    // The range 0 to 10 lets setValue(7) take effect, so the later check for 0 shows that the
    // guard reset the progress bar.
    window.cx_prbStatusProgress->setRange(0, 10);
    // The guard reports a standard exception as its type name, a colon, and what() in an error
    // box.
    folder.dialogs->expectMessage(platform::MessageIcon::Error, QStringLiteral("std::runtime_error: disk full"));
    window.RunCommand([&window] {
        window.CursorSet(Qt::WaitCursor);
        window.cx_prbStatusProgress->setValue(7);
        throw std::runtime_error("disk full");
    });
    EXPECT_TRUE(folder.dialogs->allAnswered());
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(window.cx_prbStatusProgress->value(), 0);

    // Not a standard exception.
    folder.dialogs->expectMessage(platform::MessageIcon::Error, QStringLiteral("int: unknown error"));
    window.RunCommand([] { throw 42; });
    EXPECT_TRUE(folder.dialogs->allAnswered());

    // A message box that fails itself.
    FailingDialogs failing;
    AppContext context = folder.context();
    context.dialogs = &failing;
    TfrmMain other(context);
    // The exception thrown by the failing message box must be swallowed by RunCommand, not passed
    // on to the caller.
    EXPECT_NO_THROW(other.RunCommand([] { throw std::logic_error("x"); }));

    // A command that succeeds leaves its own balanced cursor alone.
    window.RunCommand([&window] {
        window.CursorSet(Qt::WaitCursor);
        window.CursorReset();
    });
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
}

TEST(MapMouse, InsideExcludesTheRightAndBottomEdges)
{
    QWidget viewer;
    // The viewer is 100 by 50 pixels, so its inside runs from 0 to 99 across and from 0 to 49
    // down.
    viewer.resize(100, 50);
    const QPoint origin = viewer.mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(TfrmMain::MapMouseInside(&viewer, origin));
    EXPECT_TRUE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(99, 49)));
    // The points at x=100 and y=50 lie on the far edges and count as outside; together with x=-1
    // this shows a half-open rectangle.
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(100, 10)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(10, 50)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(-1, 10)));
    // A null viewer is outside for every point.
    EXPECT_FALSE(TfrmMain::MapMouseInside(nullptr, origin));
}

TEST(MainWindow, MapControlsFollowTheViewOptions)
{
    // Each view switch, unticked before the first showing, hides its control
    // alone; the hint switch and field reach the component.
    struct Case {
        const char* option;
        bool arrow, mini, scale;
    };
    // The case with an empty option unticks nothing and expects all three controls shown; each
    // other case unticks exactly one switch.
    for (const Case& c : {Case{"", true, true, true}, Case{"cx_cbxViewArrow", false, true, true},
                          Case{"cx_cbxViewMinimap", true, false, true}, Case{"cx_cbxViewScale", true, true, false}}) {
        ProgramFolder folder;
        TfrmMain window(folder.context());
        if (*c.option)
            window.Ribbon()->setValue(QString::fromLatin1(c.option), false);
        window.FormShow();
        EXPECT_EQ(!window.gisArrow->isHidden(), c.arrow) << c.option;
        EXPECT_EQ(!window.gisMini->isHidden(), c.mini) << c.option;
        EXPECT_EQ(!window.gisScale->isHidden(), c.scale) << c.option;
        EXPECT_EQ(window.pelGIS->ShowArrow, c.arrow);
        EXPECT_EQ(window.pelGIS->ShowMini, c.mini);
        EXPECT_EQ(window.pelGIS->ShowScale, c.scale);
        // No case turns hints on, so the component's hint flag stays off.
        EXPECT_FALSE(window.pelGIS->HintActive);
        // The minimap's frame goes and comes back with it, its check box clicked.
        QWidget* frame = window.gisMini->parentWidget();
        EXPECT_EQ(!frame->isHidden(), c.mini) << c.option;
        // The window is shown before the click so the ribbon check box really receives it; the
        // click flips the minimap from its state after the first showing.
        clicks::ShowWindow(window);
        clicks::Click(*window.Ribbon(), "cx_cbxViewMinimap");
        EXPECT_EQ(window.pelGIS->ShowMini, !c.mini) << c.option;
        EXPECT_EQ(!frame->isHidden(), !c.mini) << c.option;
    }
}

TEST(MainWindow, TheMinimapDrawsTheCatchmentsWithTheViewMarkedFromTheFirstShowing)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    // The sizes are set before FormShow so the first zoom and the marked view rectangle are
    // computed for these dimensions.
    window.gisMap->resize(400, 300);
    window.gisMini->resize(160, 120);
    window.FormShow();
    gis::Viewer& mini = *window.gisMini;
    ASSERT_NE(mini.layer("[QUAT]"), nullptr);
    const gis::Layer* rect = mini.layer("layer_rect");
    ASSERT_NE(rect, nullptr);
    const gis::Extent view = window.gisMap->visibleExtent();
    // The first shape of layer_rect marks the main view; its top-left corner must match the
    // visible extent already at the first showing.
    const gis::Extent marked = rect->asVector()->shapeAt(0).extent();
    EXPECT_NEAR(marked.xmin, view.xmin, 1e-9);
    EXPECT_NEAR(marked.ymax, view.ymax, 1e-9);

    // A catchment's middle is drawn, not left white.
    const gis::Point inside = mini.layer("[QUAT]")->asVector()->shapeAt(0).centroid();
    // The catchment's centroid is mapped to minimap pixels; a white pixel there would mean the
    // polygon was not filled.
    const QImage picture = mini.grab().toImage();
    const QPoint at = mini.mapToScreen(inside).toPoint();
    ASSERT_TRUE(picture.rect().contains(at));
    EXPECT_NE(picture.pixelColor(at), QColor(Qt::white));
}

TEST(MainWindow, MapToolbarIsTheComponents)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    ASSERT_NE(window.dx_barSpatialToolbar, nullptr);
    EXPECT_EQ(window.pelGIS->tlbMap, window.dx_barSpatialToolbar);
    EXPECT_EQ(window.pelGIS->stbMap, window.dx_stbMap);
    EXPECT_EQ(window.pelGIS->gisLegend, window.gisLegend);
    EXPECT_EQ(window.pelGIS->gisAttrib, window.gisAttributes);
    // Status panel 6 of the map status bar is the scale panel.
    EXPECT_EQ(gismap::StatusPanelText(window.dx_stbMap, 6), QStringLiteral("Scale"));
    // Loaded: zoom mode down, the viewer in zoom mode; the part buttons hidden.
    ASSERT_NE(window.pelGIS->btnModeZoom, nullptr);
    EXPECT_TRUE(window.pelGIS->btnModeZoom->isChecked());
    EXPECT_EQ(window.gisMap->mode(), gis::Viewer::Mode::Zoom);
    EXPECT_EQ(window.pelGIS->btnModeZoom->text(), QStringLiteral("Zoom mode"));
    EXPECT_FALSE(window.pelGIS->btnEditPartAdd->isVisible());
    // The component has no 3D view button, so that pointer stays null.
    EXPECT_EQ(window.pelGIS->btnView3D, nullptr);
    EXPECT_TRUE(window.dx_barSpatialToolbar->actions().contains(window.pelGIS->btnLayerClear.data()));
}

namespace {
// Turns the wheel at a window point: positive delta away from the user.
bool Wheel(QWidget* target, const QPoint& local, int delta)
{
    // The wheel turn is passed as angleDelta (0, delta) with no pixel delta; the return value
    // tells whether the target accepted the event.
    QWheelEvent event(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}
} // namespace

TEST(MainWindow, WheelOverTheMapZoomsAboutTheMouse)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    // The window is resized and shown so the map has a real size before the mouse point is derived
    // from it.
    window.resize(1200, 800);
    window.show();
    ASSERT_FALSE(window.TerminationRequested());
    gis::Viewer& map = *window.gisMap;
    ASSERT_EQ(map.layerCount(), 1);

    // The point is placed a third of the way across and a quarter of the way down, away from the
    // centre, so zooming about the mouse differs from zooming about the centre.
    const QPoint mouse(map.width() / 3, map.height() / 4);
    const gis::Point under = map.screenToMap(mouse);
    const double zoom = map.zoom();
    // One notch toward the user (-120) multiplies the zoom by 1.5; from a zoom of 2, for example,
    // it becomes 3.
    Wheel(&map, mouse, -120);  // down: closer
    EXPECT_NEAR(map.zoom(), zoom * 1.5, zoom * 1e-9);
    const gis::Point after = map.screenToMap(mouse);
    // The map position under the mouse may move by at most one pixel's width in map units.
    EXPECT_NEAR(after.x, under.x, map.pixelsToMap(1));
    EXPECT_NEAR(after.y, under.y, map.pixelsToMap(1));
    Wheel(&map, mouse, 120);  // up: back out
    // One notch away from the user divides the zoom by 1.5 again, so the zoom returns to its
    // starting value within rounding.
    EXPECT_NEAR(map.zoom(), zoom, zoom * 1e-9);

    // Over the legend the map keeps its zoom.
    Wheel(window.gisLegend->viewport(), QPoint(5, 5), -120);
    EXPECT_NEAR(map.zoom(), zoom, zoom * 1e-9);

    // Without layers the wheel leaves the map alone.
    map.clearLayers();
    const double empty = map.zoom();
    Wheel(&map, mouse, -120);
    EXPECT_EQ(map.zoom(), empty);
    window.close();
}
