// The main window's first showing, the busy cursor and the command guard.
#include "app/frm_main.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "program_folder.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QDockWidget>
#include <QGuiApplication>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <stdexcept>

// Two settings are changed before FormShow on purpose: the Options tab and the Log page. The later
// checks then show that FormShow itself switches to the Spatial tab and page instead of keeping
// what was current.
TEST(MainWindow, NormalFirstShowing)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.Ribbon()->setActiveTab(QStringLiteral("Options"));
    window.cx_pctMain->setCurrentWidget(window.cx_tshLog);
    window.FormShow();

    EXPECT_FALSE(window.TerminationRequested());
    // Only the main database connects on first showing; the Access connection stays closed until
    // the user connects one.
    EXPECT_TRUE(folder.dm.adoMain.connected());
    EXPECT_FALSE(folder.dm.adoAccess.connected());
    EXPECT_EQ(window.Ribbon()->activeTab(), QStringLiteral("Spatial"));
    EXPECT_EQ(window.cx_pctMain->currentWidget(), window.cx_tshSpatial);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Karvelin"));
    // FAppPath is the folder's path with a trailing slash, so callers can append file names to it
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
    // Beyond CheckType::None, the model gives no CheckStateRole data at all for the root, so no
    // tick box is drawn, not even an empty one.
    EXPECT_FALSE(window.FTree->data(window.FTree->indexFromNode(&root), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(window.vstTree->selectionModel()->isSelected(window.FTree->indexFromNode(&root)));
    // The root is selected in the view, yet FNode is still null after the show handler.
    EXPECT_EQ(window.FNode, nullptr);

    EXPECT_EQ(window.Ribbon()->groupCaption(QStringLiteral("dx_barMonitorParams")), QStringLiteral("Parameter:"));
    EXPECT_EQ(window.Ribbon()->action(QStringLiteral("dx_btnChartParam"))->text(), QStringLiteral("Add"));
    EXPECT_EQ(window.StatusPanel(0), QStringLiteral("Project"));
    EXPECT_EQ(window.StatusPanel(1), QStringLiteral("None"));
    EXPECT_EQ(window.StatusPanel(2), QStringLiteral("Database"));
    EXPECT_EQ(window.StatusPanel(3), QStringLiteral("None"));
    // ProtectedLayerNames is static, and the comparison is of an ordered list, so the order of the
    // names matters too.
    EXPECT_EQ(TfrmMain::ProtectedLayerNames(),
              QStringList({"[QUAT]", "[DATA]", "[UNIT]", "[BOREHOLE]", "[NOFLOW]", "[RIVER]", "[WETLAND]"}));

    // The show handler runs once.
    window.FormShow();
    // After a second FormShow there is still exactly one root, so the handler's work happens only
    // the first time.
    EXPECT_EQ(window.FTree->topLevel().size(), 1u);
}

TEST(MainWindow, MissingCatchmentNamesThePathAndEndsWithoutConnecting)
{
    ProgramFolder folder({.catchment = false});
    // The expected text must match the shown message character for character, and the path uses
    // forward slashes under the folder's Database directory.
    folder.dialogs->expectMessage(platform::MessageIcon::Error,
                                  folder.path() + QStringLiteral("/Database/[QUAT].shp does not exist!\n"
                                                                 "Application wil terminate shortly..."));
    TfrmMain window(folder.context());
    window.FormShow();
    EXPECT_TRUE(folder.dialogs->allAnswered());
    EXPECT_TRUE(window.TerminationRequested());
    EXPECT_FALSE(folder.dm.adoMain.connected());
    // With the catchment missing, the tree gets no root at all and the main database is never
    // connected.
    EXPECT_TRUE(window.FTree->topLevel().empty());
}

TEST(MainWindow, BrokenReferenceDatabaseIsReportedAndEnds)
{
    // Two failures are run through the same expectations: no reference file at all, and a file
    // that holds plain text instead of a database.
    for (const bool present : {false, true}) {
        ProgramFolder folder({.reference = false});
        const QString reference = folder.file(QStringLiteral("Karvelin.sqlite"));
        if (present)
            folder.write(QStringLiteral("Karvelin.sqlite"), "this is not a database, only some text");
        // The expectations are queued in order: first the plain message naming the file, then the
        // error that ends the program.
        folder.dialogs->expectMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + reference)
            .expectMessage(platform::MessageIcon::Error, QStringLiteral("A database connection error occured!\n"
                                                                        "Application wil terminate shortly..."));
        TfrmMain window(folder.context());
        window.FormShow();
        // Printing present makes a failure show which of the two loop passes broke.
        EXPECT_TRUE(folder.dialogs->allAnswered()) << "file present: " << present;
        EXPECT_TRUE(window.TerminationRequested());
        EXPECT_FALSE(folder.dm.adoMain.connected());
    }
}

TEST(MainWindow, ClosingDisconnectsTheDatabases)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.FormShow();
    ASSERT_TRUE(folder.dm.adoMain.connected());
    // Closing the window alone disconnects the main database; no other call is needed.
    window.close();
    EXPECT_FALSE(folder.dm.adoMain.connected());
}

// No FormShow here: the constructor alone builds the pages, named widgets and docks.
TEST(MainWindow, PagesDocksAndPanels)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    QStringList pages;
    for (int i = 0; i < window.cx_pctMain->count(); ++i)
        pages << window.cx_pctMain->tabText(i);
    // The page captions are compared in tab order, and the tabs sit below the pages.
    EXPECT_EQ(pages, QStringList({"Spatial", "Chart", "Data", "Log"}));
    EXPECT_EQ(window.cx_pctMain->tabPosition(), QTabWidget::South);
    // The widgets are found by object name through findChild, so renaming any of these objects
    // breaks the test.
    for (const char* name : {"vstTree", "nxtInspector", "lbxResult", "memLogPri", "memLogSec", "dx_stbMain",
                             "dx_stbMap", "cx_prbStatusProgress", "gisLegend", "gisAttributes", "cx_cmbData"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* dock : {"Object Tree", "Object Inspector", "Legend", "Attributes", "Selection"})
        EXPECT_NE(window.findChild<QDockWidget*>(QString::fromLatin1(dock)), nullptr) << dock;
    // Hints: shown after 50 ms, hidden after 2000 ms.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("dx_btnYieldRun"))->toolTipDuration(), 2000);
    EXPECT_GE(window.minimumWidth(), 1024);
    EXPECT_GE(window.minimumHeight(), 720);
}

TEST(BusyCursor, OneLevelOfNestingEndsOnTheDefault)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    // Before any CursorSet the screen shows the default arrow.
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    window.CursorSet(Qt::WaitCursor);
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);
    window.CursorSet(Qt::WaitCursor);
    window.CursorReset();
    // An inner CursorSet followed by its reset gives back the cursor that was current at that
    // level, here the outer hourglass, not the default.
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);  // the inner level saved the hourglass
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    // After balanced resets FCursor, the window's saved cursor, is back to the arrow as well.
    EXPECT_EQ(window.FCursor, Qt::ArrowCursor);

    // A different inner cursor comes back to the outer one, then the default.
    window.CursorSet(Qt::WaitCursor);
    // The cross is stacked on the hourglass; each reset unwinds one level.
    window.CursorSet(Qt::CrossCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::WaitCursor);
    window.CursorReset();
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
}

namespace {
// These dialogs fail only on showMessage, where they throw; every other question gets an empty or
// negative answer. They test a guard whose error report itself fails.
class FailingDialogs final : public platform::Dialogs {
public:
    void showMessage(platform::MessageIcon, const QString&) override { throw std::runtime_error("no display"); }
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, QString*) override { return {}; }
    QString saveFileName(const QString&, const QString&, QString*) override { return {}; }
};
} // namespace

TEST(CommandGuard, FailureRestoresCursorAndProgressAndShowsTheMessage)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.cx_prbStatusProgress->setRange(0, 10);
    // The message is the exception's type name, a colon, and what(), as in std::runtime_error:
    // disk full.
    folder.dialogs->expectMessage(platform::MessageIcon::Error, QStringLiteral("std::runtime_error: disk full"));
    window.RunCommand([&window] {
        window.CursorSet(Qt::WaitCursor);
        // The command leaves the cursor and progress changed when it throws; the guard must undo
        // both, bringing the bar back to 0, the bottom of its 0..10 range.
        window.cx_prbStatusProgress->setValue(7);
        throw std::runtime_error("disk full");
    });
    EXPECT_TRUE(folder.dialogs->allAnswered());
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(window.cx_prbStatusProgress->value(), 0);

    // Not a standard exception.
    folder.dialogs->expectMessage(platform::MessageIcon::Error, QStringLiteral("int: unknown error"));
    // A thrown value that is not a standard exception is reported by its type with unknown error,
    // as in int: unknown error.
    window.RunCommand([] { throw 42; });
    EXPECT_TRUE(folder.dialogs->allAnswered());

    // A message box that fails itself.
    FailingDialogs failing;
    // The context is copied and only its dialogs replaced, so the second window shares the folder
    // but reports through FailingDialogs.
    AppContext context = folder.context();
    context.dialogs = &failing;
    TfrmMain other(context);
    // The guard's error message throws here, and RunCommand must still let no exception escape.
    EXPECT_NO_THROW(other.RunCommand([] { throw std::logic_error("x"); }));

    // A command that succeeds leaves its own balanced cursor alone.
    window.RunCommand([&window] {
        window.CursorSet(Qt::WaitCursor);
        window.CursorReset();
    });
    EXPECT_EQ(TfrmMain::ScreenCursor(), Qt::ArrowCursor);
}

// The inside test is half-open: for a 100 by 50 viewer, x from 0 to 99 and y from 0 to 49 are
// inside, while x 100, y 50 and x -1 are outside; a null viewer is never inside.
TEST(MapMouse, InsideExcludesTheRightAndBottomEdges)
{
    QWidget viewer;
    viewer.resize(100, 50);
    // The points are global screen coordinates, taken relative to the viewer's own origin.
    const QPoint origin = viewer.mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(TfrmMain::MapMouseInside(&viewer, origin));
    EXPECT_TRUE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(99, 49)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(100, 10)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(10, 50)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(&viewer, origin + QPoint(-1, 10)));
    EXPECT_FALSE(TfrmMain::MapMouseInside(nullptr, origin));
}
