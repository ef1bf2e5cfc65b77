// Tab visibility from the INI file named after the executable, and the option
// values kept in "Props.ini".
#include "app/shell/frm_main.h"
#include "app/shell/ribbon_table.h"
#include "app/shell/settings_files.h"
#include "platform/ribbon/ribbon.h"
#include "platform/inspector/inspector_widget.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QColor>
#include <QDockWidget>
#include <QFileInfo>
#include <QSettings>
#include <QSpinBox>

#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// Each value goes to TabFlagShows together with whether the key is present at all. Only a present
// value that reads as integer zero hides the tab, whether decimal or hex with either prefix case:
// "0", "0x0" and "0X00" all hide. Everything else shows: a non-number ("abc"), an empty value, a
// negative number, hex that does not parse ("0xZZ"), a non-zero value ("2", "0x1A") and a missing
// key.
TEST(TabFlags, IntegerZeroHidesAnythingElseShows)
{
    // One row per case: the raw INI text, whether the key exists in the file, and the visibility
    // expected from it.
    const struct {
        const char* value;
        bool present;
        bool shown;
    } cases[] = {
        {"0", true, false},   {"0x0", true, false}, {"0X00", true, false}, {"2", true, true},
        {"abc", true, true},  {"", true, true},     {"", false, true},     {"0x1A", true, true},
        {"-1", true, true},   {"0xZZ", true, true},
    };
    // The value and the presence flag are streamed on failure, because the two empty-string rows
    // differ only in that flag.
    for (const auto& c : cases)
        EXPECT_EQ(TabFlagShows(QString::fromLatin1(c.value), c.present), c.shown)
            << "value \"" << c.value << "\" present " << c.present;
}

// The INI keys are not the tab captions; the assertions tie each key to its tab, for example
// Aquifer to "Aquifer Yield" and WellField to "Well Field".
TEST(TabFlags, WindowShowsTheTabsTheIniFileLeaves)
{
    ProgramFolder folder;
    folder.write(QStringLiteral("karvelin.ini"),
                 "[Tabs]\nMonitoring=0x0\nAquifer=0\nWellField=abc\nOptions=\nSpatial=0\n");
    TfrmMain window(folder.context());
    auto* ribbon = window.Ribbon();
    // Spatial=0 is written above, yet this tab is expected to stay visible, so the file cannot
    // hide the Spatial tab.
    EXPECT_TRUE(ribbon->isTabVisible(QStringLiteral("Spatial")));
    EXPECT_FALSE(ribbon->isTabVisible(QStringLiteral("Monitoring")));
    // Aquifer=0 reads as zero, so the tab captioned "Aquifer Yield" is hidden.
    EXPECT_FALSE(ribbon->isTabVisible(QStringLiteral("Aquifer Yield")));
    // WellField=abc is not integer zero, so the tab shows.
    EXPECT_TRUE(ribbon->isTabVisible(QStringLiteral("Well Field")));
    // Options= is present but empty, which the first test counts as showing.
    EXPECT_TRUE(ribbon->isTabVisible(QStringLiteral("Options")));

    // A second, fresh folder has no INI file, so every key is absent and every tab is expected to
    // show.
    ProgramFolder noIni;
    TfrmMain plain(noIni.context());
    // The kTab constants serve directly as the captions that isTabVisible looks up.
    for (const char* tab : {kTabSpatial, kTabMonitoring, kTabAquifer, kTabWellField, kTabOptions})
        EXPECT_TRUE(plain.Ribbon()->isTabVisible(QString::fromLatin1(tab))) << tab;
    // The INI file is never written by the program.
    EXPECT_FALSE(QFileInfo::exists(noIni.file(QStringLiteral("karvelin.ini"))));
}

namespace {
// Pairs an option key with its expected default. The value is a QVariant so that bools, ints and
// QColors all compare directly with Ribbon::value.
struct Default {
    const char* key;
    QVariant value;
};
// A function-local static, built on first use and shared by every test here. It holds 22 entries,
// the count named in the next test. Order carries no meaning, because the key comparison sorts
// both sides.
const std::vector<Default>& optionDefaults()
{
    static const std::vector<Default> defaults = {
        {"cx_cbxChartGrid", true},
        {"cx_cbxChartLineStd", true},
        {"cx_cbxChartPiePercentage", false},
        {"cx_cbxChartProportional", false},
        {"cx_cbxSearchExtent", false},
        {"cx_cbxSearchZoom", false},
        {"cx_cbxViewArrow", true},
        {"cx_cbxViewMinimap", true},
        {"cx_cbxViewScale", true},
        {"cx_sedMapPointMin", 8},
        {"cx_sedMapPointMax", 25},
        {"cx_sedMapPieSize", 35},
        {"cx_cbxConfigRebuild", true},
        {"dx_cmbConfigUnit", 0},
        {"cx_sedConfigThreads", 0},
        {"dx_cmbStatusPointComply", QColor(0, 255, 0)},
        {"dx_cmbStatusPointWarning", QColor(255, 255, 0)},
        {"dx_cmbStatusPointExceed", QColor(255, 0, 0)},
        {"dx_cmbStatusAreaComply", QColor(185, 255, 185)},
        {"dx_cmbStatusAreaWarning", QColor(255, 255, 185)},
        {"dx_cmbStatusAreaExceed", QColor(255, 185, 185)},
        {"dx_cmbStatusUndefined", QColor(255, 255, 255)},
    };
    return defaults;
}

// Compares every ribbon value with its default and streams the key, so a failure names the option.
void expectDefaults(TfrmMain& window)
{
    for (const auto& d : optionDefaults())
        EXPECT_EQ(window.Ribbon()->value(QString::fromLatin1(d.key)), d.value) << d.key;
}
} // namespace

// In an empty folder, the keys the options store holds must equal the default table's keys
// exactly: none missing and none extra.
TEST(OptionValues, NoPropsFileGivesTheTwentyTwoDefaults)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    QStringList expected;
    for (const auto& d : optionDefaults())
        expected << QString::fromLatin1(d.key);
    // StoredKeys is given no particular order, so both lists are sorted before they are compared.
    QStringList stored = window.Options().StoredKeys();
    stored.sort();
    expected.sort();
    EXPECT_EQ(stored, expected);
    expectDefaults(window);
}

// The first window lives in an inner scope and is destroyed before the second is built. The second
// can therefore only see what the first left on disk.
TEST(OptionValues, ChangedValuesAreWrittenAtOnceAndSurviveARestart)
{
    ProgramFolder folder;
    const QString props = folder.file(QStringLiteral("Props.ini"));
    {
        TfrmMain window(folder.context());
        // The window is shown so that the simulated typing and clicks reach real widgets.
        clicks::ShowWindow(window);
        ribbon::Ribbon& ribbon = *window.Ribbon();
        clicks::TypeOver(ribbon, "cx_sedMapPointMin", QStringLiteral("5"));
        ASSERT_EQ(ribbon.value(QStringLiteral("cx_sedMapPointMin")), 5);
        // Written when it changed, not only at the end.
        ASSERT_TRUE(QFileInfo::exists(props));
        // Read straight from disk: a spin box value lives under the group named by its key, in the
        // entry Value. The next test shows the other entry names: Checked for check boxes,
        // ItemIndex for lists and ColorValue for colours.
        EXPECT_EQ(QSettings(props, QSettings::IniFormat).value(QStringLiteral("cx_sedMapPointMin/Value")).toInt(), 5);
        // One click flips the check box from its default true to false.
        clicks::Click(ribbon, "cx_cbxViewArrow");
        ASSERT_EQ(ribbon.value(QStringLiteral("cx_cbxViewArrow")), false);
        clicks::PickFromList(ribbon, "dx_cmbConfigUnit", 2);
        // A colour of the user's own is set in code: its chooser is the system's.
        ribbon.setValue(QStringLiteral("dx_cmbStatusAreaExceed"), QColor(10, 20, 30));
    }
    TfrmMain again(folder.context());
    // Each value read back must be exactly what the first window set.
    EXPECT_EQ(again.Ribbon()->value(QStringLiteral("cx_sedMapPointMin")), 5);
    EXPECT_EQ(again.Ribbon()->value(QStringLiteral("cx_cbxViewArrow")), false);
    EXPECT_EQ(again.Ribbon()->value(QStringLiteral("dx_cmbConfigUnit")), 2);
    EXPECT_EQ(again.Ribbon()->value(QStringLiteral("dx_cmbStatusAreaExceed")), QColor(10, 20, 30));
    // cx_sedMapPointMax was never touched, so it must still read its default of 25 after the
    // restart.
    EXPECT_EQ(again.Ribbon()->value(QStringLiteral("cx_sedMapPointMax")), 25);
}

// Each entry fails in its own way: a non-number, 500 for an option whose default is 25, a
// non-boolean, list index 7, and a non-colour. The test expects every option to read its default
// anyway.
TEST(OptionValues, UnreadableValuesKeepTheirDefaults)
{
    ProgramFolder folder;
    folder.write(QStringLiteral("Props.ini"), "[cx_sedMapPointMin]\nValue=abc\n"
                                              "[cx_sedMapPointMax]\nValue=500\n"
                                              "[cx_cbxViewArrow]\nChecked=maybe\n"
                                              "[dx_cmbConfigUnit]\nItemIndex=7\n"
                                              "[dx_cmbStatusUndefined]\nColorValue=nocolour\n");
    TfrmMain window(folder.context());
    expectDefaults(window);
}

TEST(OptionValues, ProgramFolderThatCannotBeWrittenSendsThemToTheUserFolder)
{
    ProgramFolder folder;
    // A folder that cannot be written to whoever runs the test: one that is not there.
    AppContext context = folder.context();
    // The program folder is pointed at a subfolder that was never created, while the user settings
    // folder stays as ProgramFolder made it.
    context.programFolder = folder.path() + QStringLiteral("/absent");
    // Built from the same two folders the window will use, so it reports which Props.ini path the
    // window reads.
    const SettingsFiles files(context.programFolder, context.userSettingsFolder);
    EXPECT_FALSE(files.ProgramFolderWritable());
    // Before anything is written, reads still point into the program folder, even though it cannot
    // be written.
    EXPECT_EQ(files.ReadPath(QStringLiteral("Props.ini")), context.programFolder + QStringLiteral("/Props.ini"));
    {
        // Not shown (the folder has no catchment layer, whose absence ends the
        // program), so the value is set in code.
        TfrmMain window(context);
        // The window is destroyed right after, and only then is the file's location checked.
        window.Ribbon()->setValue(QStringLiteral("cx_sedMapPieSize"), 40);
    }
    // The write went to the user settings folder instead.
    EXPECT_TRUE(QFileInfo::exists(context.userSettingsFolder + QStringLiteral("/Props.ini")));
    // Once a copy exists in the user folder, it is the one that is read.
    EXPECT_EQ(files.ReadPath(QStringLiteral("Props.ini")), context.userSettingsFolder + QStringLiteral("/Props.ini"));
    TfrmMain again(context);
    EXPECT_EQ(again.Ribbon()->value(QStringLiteral("cx_sedMapPieSize")), 40);
}

// The window's closing is expected to store the dock layout in Menu.ini, and a new window is
// expected to restore it.
TEST(ToolbarLayout, DockPlacesSurviveARestart)
{
    ProgramFolder folder;
    {
        TfrmMain window(folder.context());
        auto* inspector = window.findChild<QDockWidget*>(QStringLiteral("Object Inspector"));
        ASSERT_NE(inspector, nullptr);
        // Moves the existing inspector dock to the right area; the window's destruction at the end
        // of the scope comes before the file check.
        window.addDockWidget(Qt::RightDockWidgetArea, inspector);
    }
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("Menu.ini"))));
    TfrmMain again(folder.context());
    auto* inspector = again.findChild<QDockWidget*>(QStringLiteral("Object Inspector"));
    EXPECT_EQ(again.dockWidgetArea(inspector), Qt::RightDockWidgetArea);
}

// The drags below end at start + 40, and a new window is expected to read 190. So in a fresh
// folder start is 150.
TEST(ToolbarLayout, InspectorCaptionColumnDraggedWiderSurvivesARestart)
{
    ProgramFolder folder;
    {
        TfrmMain window(folder.context());
        window.show();
        // The window must be exposed, or row rectangles and mouse positions have no real geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The study area's page, shown by a click on its node.
        const QRect node = window.vstTree->visualRect(window.vstTree->model()->index(0, 0));
        // The press lands on the centre of the tree's first row.
        QTest::mouseClick(window.vstTree->viewport(), Qt::LeftButton, {}, node.center());
        QCoreApplication::processEvents();  // the rows' editors are placed
        platform::InspectorWidget& inspector = *window.nxtInspector;
        QWidget* grid = inspector.tree()->viewport();
        const int start = inspector.captionWidth();
        // On the row "Name" of the study area's page, which has an editor.
        const QTreeWidget* rows = inspector.tree();
        // Needs at least two rows, so that topLevelItem(1), the "Name" row, exists.
        ASSERT_GE(rows->topLevelItemCount(), 2);
        // Read again after each drag: a caption narrower than its text runs
        // over two lines, and the rows below move down.
        const auto nameRow = [rows] { return rows->visualItemRect(rows->topLevelItem(1)).center().y(); };
        int y = nameRow();
        // A press away from the line between the columns drags nothing.
        QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(start - 30, y));
        QTest::mouseMove(grid, QPoint(start + 50, y));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(start + 50, y));
        EXPECT_EQ(inspector.captionWidth(), start);
        // On the line: the captions widen with the mouse, never past the values' share nor below a minimum.
        const struct {
            int to;
            int width;
        } drags[] = {{start + 60, start + 60}, {grid->width() + 100, grid->width() - 40}, {2, 40}, {start + 40, start + 40}};
        for (const auto& d : drags) {
            // Taken just right of the line, where the row's editor starts.
            y = nameRow();
            const int from = inspector.captionWidth();
            // The press goes to the row's editor itself, 2 px right of the line. So the drag must
            // work even when a child widget receives the mouse.
            QWidget* target = grid->childAt(QPoint(from + 2, y));
            ASSERT_NE(target, nullptr) << "no editor beside the line";
            // Grid coordinates are turned into the editor's own coordinates for each event.
            const QPoint at = target->mapFrom(grid, QPoint(from + 2, y));
            QTest::mousePress(target, Qt::LeftButton, {}, at);
            QTest::mouseMove(target, target->mapFrom(grid, QPoint(d.to, y)));
            QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(grid, QPoint(d.to, y)));
            EXPECT_EQ(inspector.captionWidth(), d.width) << "dragged to " << d.to;
            QCoreApplication::processEvents();  // the editors follow the line
        }
        // The same drags are repeated, this time pressing on the grid 1 px left of the line, where
        // no editor lies. This pass also ends at start + 40.
        for (const auto& d : drags) {
            y = nameRow();
            const int from = inspector.captionWidth();
            QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(from - 1, y));
            QTest::mouseMove(grid, QPoint(d.to, y));
            QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(d.to, y));
            EXPECT_EQ(inspector.captionWidth(), d.width) << "dragged to " << d.to;
            QCoreApplication::processEvents();
        }
    }
    TfrmMain again(folder.context());
    // 150 is the width start had in a fresh folder, and 40 is what the last drag added.
    EXPECT_EQ(again.nxtInspector->captionWidth(), 150 + 40);
}
