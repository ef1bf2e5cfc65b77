// The main window's first showing, the busy cursor and the command guard.
#include "app/frm_main.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "program_folder.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(MainWindow, NormalFirstShowing)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.Ribbon()->setActiveTab(QStringLiteral("Options"));
    window.cx_pctMain->setCurrentWidget(window.cx_tshLog);
    window.FormShow();

    EXPECT_TRUE(folder.messages().isEmpty()) << folder.messages().join('\n').toStdString();
    EXPECT_FALSE(window.TerminationRequested());
    EXPECT_EQ(window.Ribbon()->activeTab(), QStringLiteral("Spatial"));
    EXPECT_EQ(window.cx_pctMain->currentWidget(), window.cx_tshSpatial);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Karvelin"));
    EXPECT_EQ(window.FAppPath, folder.path() + QLatin1Char('/'));

    // One root without a tick box, selected, named "Study Area".
    ASSERT_EQ(window.FTree->topLevel().size(), 1u);
    const tree::Node& root = *window.FTree->topLevel().front();
    ASSERT_TRUE(root.object);
    EXPECT_EQ(root.object->ObjType, 0);
    EXPECT_EQ(root.object->ObjImage, 0);
    EXPECT_EQ(root.object->ObjName, "Study Area");
    EXPECT_EQ(root.checkType, tree::CheckType::None);
    EXPECT_FALSE(window.FTree->data(window.FTree->indexFromNode(&root), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(window.vstTree->selectionModel()->isSelected(window.FTree->indexFromNode(&root)));
    EXPECT_EQ(window.FNode, nullptr);

    EXPECT_EQ(window.Ribbon()->groupCaption(QStringLiteral("dx_barMonitorParams")), QStringLiteral("Parameter:"));
    EXPECT_EQ(window.Ribbon()->action(QStringLiteral("dx_btnChartParam"))->text(), QStringLiteral("Add"));
    EXPECT_EQ(window.StatusPanel(0), QStringLiteral("Project"));
    EXPECT_EQ(window.StatusPanel(1), QStringLiteral("None"));
    EXPECT_EQ(window.StatusPanel(2), QStringLiteral("Database"));
    EXPECT_EQ(window.StatusPanel(3), QStringLiteral("None"));
    EXPECT_EQ(TfrmMain::ProtectedLayerNames(),
              QStringList({"[QUAT]", "[DATA]", "[UNIT]", "[BOREHOLE]", "[NOFLOW]", "[RIVER]", "[WETLAND]"}));

    // The show handler runs once.
    window.FormShow();
    EXPECT_EQ(window.FTree->topLevel().size(), 1u);
}

TEST(MainWindow, MissingCatchmentNamesThePathAndEnds)
{
    ProgramFolder folder(false);
    TfrmMain window(folder.context());
    window.FormShow();
    ASSERT_GE(folder.messages().size(), 1);
    EXPECT_EQ(folder.messages().front(), folder.path() + QStringLiteral("/Database/[QUAT].shp does not exist!\n"
                                                                         "Application wil terminate shortly..."));
    EXPECT_TRUE(window.TerminationRequested());
}

TEST(MainWindow, PagesDocksAndPanels)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    QStringList pages;
    for (int i = 0; i < window.cx_pctMain->count(); ++i)
        pages << window.cx_pctMain->tabText(i);
    EXPECT_EQ(pages, QStringList({"Spatial", "Chart", "Data", "Log"}));
    EXPECT_EQ(window.cx_pctMain->tabPosition(), QTabWidget::South);
    for (const char* name : {"vstTree", "nxtInspector", "lbxResult", "memLogPri", "memLogSec", "dx_stbMain",
                             "dx_stbMap", "cx_prbStatusProgress", "gisLegend", "gisAttributes", "cx_cmbData"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* dock : {"Object Tree", "Object Inspector", "Legend", "Attributes", "Selection"})
        EXPECT_NE(window.findChild<QDockWidget*>(QString::fromLatin1(dock)), nullptr) << dock;
    EXPECT_GE(window.minimumWidth(), 1024);
    EXPECT_GE(window.minimumHeight(), 720);
}

TEST(BusyCursor, OneLevelOfNestingEndsOnTheDefault)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    window.CursorSet(Qt::WaitCursor);
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);
    window.CursorSet(Qt::WaitCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);  // the inner level saved the hourglass
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(window.FCursor, Qt::ArrowCursor);

    // A different inner cursor comes back to the outer one, then the default.
    window.CursorSet(Qt::WaitCursor);
    window.CursorSet(Qt::CrossCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
}

TEST(CommandGuard, FailureRestoresCursorAndProgressAndShowsTheMessage)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.cx_prbStatusProgress->setRange(0, 10);
    window.RunCommand([&window] {
        window.CursorSet(Qt::WaitCursor);
        window.cx_prbStatusProgress->setValue(7);
        throw std::runtime_error("disk full");
    });
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(window.cx_prbStatusProgress->value(), 0);
    ASSERT_EQ(folder.messages().size(), 1);
    EXPECT_EQ(folder.messages().front(), QStringLiteral("std::runtime_error: disk full"));

    // Not a standard exception, and a message box that fails itself.
    window.RunCommand([] { throw 42; });
    EXPECT_EQ(folder.messages().size(), 2);
    AppContext failing = folder.context();
    failing.showError = [](const QString&) { throw std::runtime_error("no display"); };
    TfrmMain other(failing);
    EXPECT_NO_THROW(other.RunCommand([] { throw std::logic_error("x"); }));

    // A command that succeeds leaves its own balanced cursor alone.
    window.RunCommand([&window] {
        window.CursorSet(Qt::WaitCursor);
        window.CursorReset();
    });
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(folder.messages().size(), 2);
}

TEST(MapMouse, InsideExcludesTheRightAndBottomEdges)
{
    QWidget viewer;
    viewer.resize(100, 50);
    const QPoint origin = viewer.mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(TfrmMain::MapMouseInside(&viewer, origin));
    EXPECT_TRUE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(99, 49)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(100, 10)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(10, 50)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(-1, 10)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(nullptr, origin));
}
