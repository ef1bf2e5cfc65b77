// The "Aquifer Yield" tab of the main window: the run over the ticked units
// with the reference rows of the bundled database, the export of the reserve
// figures and the graphs of the focused unit.
#include "app/shell/calc/ordered_work.h"
#include "app/shell/frm_main.h"
#include "calc/hand_unit.h"
#include "base/day_count.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "platform/chart/chart_view.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QProgressBar>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QImage>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Fixture for one test: a program folder and the main window built on its context. Because folder
// is declared first, it is constructed before window and destroyed after it, so the window never
// outlives the context and database it was given.
struct YieldWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};

    YieldWindow()
    {
        // Shown, so that its commands are pressed on their buttons as a user does.
        window.show();
        // The wait lets the window reach the screen before any button is pressed; a window that is
        // never exposed fails here rather than in a later click.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Presses the ribbon command named by key through the ribbon itself; the run, export and graph
    // commands are all reached this way.
    void click(const char* key) { clicks::Click(*window.Ribbon(), key); }

    // The first top-level node of the object tree; every scenario in these tests is added under
    // it.
    tree::Node* root() const { return window.FTree->topLevel().front().get(); }

    tree::Node* add(tree::Node* parent, std::int32_t kind, const char* name, bool ticked = true)
    {
        // Creates the object for kind, stamps the kind and name on it and moves it into the tree,
        // ticked unless asked otherwise; the returned node stays owned by the tree.
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjName = name;
        return window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox,
                                      ticked ? tree::CheckState::Ticked : tree::CheckState::Unticked);
    }
    // Precondition: the node's object was created as a unit kind, because the cast is unchecked.
    static TObjectUnit& unit(tree::Node* node) { return static_cast<TObjectUnit&>(*node->object); }

    // Rows of one year per value, in the order given.
    void rows(const char* table, const std::string& key, std::initializer_list<int> years, double monthly)
    {
        // One INSERT per year, in the order given: the year, the key placed between single quotes
        // as it stands, then the monthly values. The keys used here hold no single quote.
        for (int year : years) {
            QString sql = QStringLiteral("INSERT INTO %1 VALUES (%2, '%3'").arg(table).arg(year).arg(
                QString::fromStdString(key));
            // Twelve values follow the key, one per month column, all equal to monthly.
            for (int k = 0; k < 12; ++k)
                sql += QStringLiteral(", %1").arg(monthly);
            folder.dm.adoMain.exec(sql + QStringLiteral(")"));
        }
    }

    // An empty memo yields a list of one empty string, not an empty list; the tests compare whole
    // lists, so this matters.
    static QStringList lines(const QPlainTextEdit* memo) { return memo->toPlainText().split(QLatin1Char('\n')); }
};

// Prepares a unit for a run: zone chooses its rain rows, and Quat "T10A" matches the key of every
// flow row the tests insert. SetHandUnitValues is applied only after both are set.
void SetHandUnit(TObjectUnit& unit, const char* zone)
{
    unit.Zone = zone;
    unit.Quat = "T10A";
    SetHandUnitValues(unit);
}

// The thin grey level line passes within a pixel of the point.
bool GreyNear(const QImage& image, QPointF p)
{
    // Scans the 3×3 block of pixels around the floored point, so a line drawn one pixel off by
    // antialiasing still counts.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(static_cast<int>(std::floor(p.x())) + dx,
                                              static_cast<int>(std::floor(p.y())) + dy);
            // A pixel counts as grey when its brightest channel is below 200, which excludes the
            // white background, and its channels differ by at most 10, which excludes coloured
            // series.
            if (std::max({c.red(), c.green(), c.blue()}) < 200 &&
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <= 10)
                return true;
        }
    // No pixel in the block qualified.
    return false;
}

} // namespace

TEST(AquiferYield, RunWalksTickedUnitsWithTheReferenceRows)
{
    // A fresh window and database for this test alone.
    YieldWindow w;
    // The tables' columns: YEAR, ZONE (NAME), then the months October ... September.
    w.rows("WR_Rain", "TZ1", {2001, 2000, 2002}, 10);
    // Flow rows are keyed by the quaternary that SetHandUnit sets.
    w.rows("WR_Flow", "T10A", {2000, 2001, 2002}, 0.002);

    // S1 is ticked. Q2 is unticked inside it, and S2 is unticked although its unit Q3 is ticked,
    // so only Q0 and Q1 are taken by the run.
    tree::Node* s1 = w.add(w.root(), okScenario, "S1");
    // A zone and quaternary the text of a filter could not hold, without rows: refused.
    tree::Node* q0 = w.add(s1, okUnit, "Q0");
    // Both values carry single quotes. The log expects a plain no-rows line for the zone, not a
    // database error, and the FirmYield of 8 set below must survive the refusal.
    SetHandUnit(YieldWindow::unit(q0), "O'Brien");
    YieldWindow::unit(q0).Quat = "T10A' OR '1'='1";
    YieldWindow::unit(q0).FirmYield = 8;
    tree::Node* q1 = w.add(s1, okUnit, "Q1");
    SetHandUnit(YieldWindow::unit(q1), "TZ1");
    tree::Node* q2 = w.add(s1, okUnit, "Q2", false);
    SetHandUnit(YieldWindow::unit(q2), "TZ1");
    YieldWindow::unit(q2).FirmYield = 9;
    tree::Node* s2 = w.add(w.root(), okScenario, "S2", false);
    tree::Node* q3 = w.add(s2, okUnit, "Q3");
    SetHandUnit(YieldWindow::unit(q3), "TZ1");
    YieldWindow::unit(q3).FirmYield = 9;
    // Both logs start with text so the run can be seen to clear them.
    w.window.memLogSec->setPlainText(QStringLiteral("old"));
    w.window.memLogPri->setPlainText(QStringLiteral("old"));

    w.click("dx_btnYieldRun");

    // The run brings the log page to the front.
    EXPECT_EQ(w.window.cx_pctMain->currentWidget(), w.window.cx_tshLog);
    EXPECT_TRUE(w.window.memLogSec->toPlainText().isEmpty());
    const QStringList log = YieldWindow::lines(w.window.memLogPri);
    const QString equals(48, QLatin1Char('='));
    const QString dashes(48, QLatin1Char('-'));
    // The expected log up to Q1's first line: a blank line, the banner framed by 48 equals signs,
    // then each unit between dash lines. Q0 passes the record and separation steps but is refused
    // before the model because its rainfall record is empty.
    const QStringList opening = {
        QStringLiteral(" "), equals, QStringLiteral("SCENARIO: S1"), equals,
        dashes,
        QStringLiteral("Q0: Building rainfall record...OK"),
        QStringLiteral("Q0: Rain zone \"O'Brien\" has no rows in \"WR_Rain\""),
        QStringLiteral("Q0: Building flow record...OK"),
        QStringLiteral("Q0: Initializing Herold method:"),
        QStringLiteral("Q0: PG = 0.001"),
        QStringLiteral("Q0: Decay = 0.0"),
        QStringLiteral("Q0: Performing baseflow separation...OK"),
        QStringLiteral("Q0: Model not run, the unit is refused: the rainfall record is empty"),
        dashes, QStringLiteral(" "),
        dashes,
        QStringLiteral("Q1: Building rainfall record...OK"),
    };
    // The 20 lines after the opening are the rest of Q1's output, including the three closing
    // lines checked below; the whole log is printed if the count is off.
    ASSERT_EQ(log.size(), opening.size() + 20) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.mid(0, opening.size()), opening);
    EXPECT_TRUE(log.contains(QStringLiteral("Q1: Running model...OK")));
    EXPECT_TRUE(log.contains(QStringLiteral("Q1: Firm Yield         (l/s)      = 1.7")));
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{dashes, QStringLiteral(" "), QStringLiteral("Model run complete!")}));
    // Neither the unticked unit nor the ticked unit of the unticked scenario may appear anywhere
    // in the log.
    for (const QString& line : log)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Q2")) || line.startsWith(QStringLiteral("Q3"))) << line.toStdString();

    // The figures went back into the run unit only; the rows came in year order.
    const TObjectUnit& u1 = YieldWindow::unit(q1);
    EXPECT_EQ(u1.FirmYield, 1.7);
    EXPECT_DOUBLE_EQ(u1.CalBHN, 0.0073);
    EXPECT_DOUBLE_EQ(u1.CalAAY, 0.0536);
    // Three rain rows of twelve months give 36 entries.
    ASSERT_EQ(u1.AAYM().Quat.TS_Rainfall.size(), 36u);
    // The first stamp comes from the 2000 row and the last from the 2002 row, although 2001 was
    // inserted first.
    EXPECT_EQ(u1.AAYM().Quat.TS_Rainfall[0].t, EncodeDate(2000, 10, 1));
    EXPECT_EQ(u1.AAYM().Quat.TS_Rainfall[35].t, EncodeDate(2002, 9, 1));
    // The refused unit, the unticked unit and the unit of the unticked scenario all keep the
    // values set before the run.
    EXPECT_EQ(YieldWindow::unit(q0).FirmYield, 8);
    EXPECT_EQ(YieldWindow::unit(q2).FirmYield, 9);
    EXPECT_EQ(YieldWindow::unit(q3).FirmYield, 9);

    // Choosing a reserve unit in the combo runs again, the same one too, in that unit.
    for (int pass = 0; pass < 2; ++pass) {
        w.window.memLogSec->setPlainText(QStringLiteral("old"));
        clicks::PickFromList(*w.window.Ribbon(), "dx_cmbConfigUnit", 1);
        EXPECT_TRUE(w.window.memLogSec->toPlainText().isEmpty());
        EXPECT_EQ(YieldWindow::lines(w.window.memLogPri).size(), log.size());
        // Worked: 0.0073 × 1,000,000 ÷ 360 = 20.2778.
        EXPECT_DOUBLE_EQ(u1.CalBHN, 20.2778);  // 0.0073 Mm³ over a 360-day year
        // FirmYield is given in l/s and does not change with the pick.
        EXPECT_EQ(u1.FirmYield, 1.7);
    }

    // Without any scenario nothing is written, not even the closing line.
    w.window.FTree->removeNode(s1);
    w.window.FTree->removeNode(s2);
    w.click("dx_btnYieldRun");
    EXPECT_EQ(w.window.memLogPri->toPlainText(), QStringLiteral(" "));
}

TEST(AquiferYield, EscStopsTheRunBetweenUnitsAndOtherCommandsWait)
{
    YieldWindow w;
    w.rows("WR_Rain", "TZ1", {2000, 2001}, 10);
    w.rows("WR_Flow", "T10A", {2000, 2001}, 0.002);
    // The threads editor is a spin box whose 0 reads "All cores" and maps to RunThreadCount(0).
    auto* threads = qobject_cast<QSpinBox*>(w.window.Ribbon()->editor(QStringLiteral("cx_sedConfigThreads")));
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->value(), 0);
    EXPECT_EQ(threads->text(), QStringLiteral("All cores"));
    EXPECT_EQ(w.window.RunThreads(), RunThreadCount(0));
    // The editor's ribbon tab is opened first so the key press reaches a visible spin box.
    clicks::ClickTab(*w.window.Ribbon(), w.window.Ribbon()->item(QStringLiteral("cx_sedConfigThreads"))->container);
    QTest::keyClick(threads, Qt::Key_Up);  // one worker: it is on the slow unit when Esc comes
    ASSERT_EQ(threads->value(), 1);
    EXPECT_EQ(w.window.RunThreads(), 1);

    tree::Node* s1 = w.add(w.root(), okScenario, "S1");
    std::vector<TObjectUnit*> units;
    // Four ticked units, each starting at a FirmYield of −7, so the units the run reached can be
    // told apart by a non-negative figure.
    for (const char* name : {"Q1", "Slow", "Q3", "Q4"}) {
        TObjectUnit& unit = YieldWindow::unit(w.add(s1, okUnit, name));
        SetHandUnit(unit, "TZ1");
        unit.FirmYield = -7;
        units.push_back(&unit);
    }
    units[1]->DSL = 1e12;  // its search runs to the pass cap

    // When the first unit is written: the commands wait, the Stop button
    // shows, and Esc asks the run to stop.
    bool exportRan = true, stopShown = false, treeEnabled = true;
    QStringList logAtFirst;
    QMetaObject::Connection hook =
        QObject::connect(w.window.cx_prbStatusProgress, &QProgressBar::valueChanged, [&](int value) {
            // The bar reaching 1 means the first unit is done; later values are ignored, so Esc is
            // sent only once.
            if (value != 1)
                return;
            logAtFirst = YieldWindow::lines(w.window.memLogPri);
            w.window.memLogSec->setPlainText(QStringLiteral("kept"));
            // Export is pressed during the run; if the secondary log still reads "kept"
            // afterwards, the export did not run.
            w.click("dx_btnYieldExport");
            exportRan = w.window.memLogSec->toPlainText() != QStringLiteral("kept");
            stopShown = !w.window.cx_btnStatusStop->isHidden();
            // This is true if either the tree or the ribbon is still enabled; both must be
            // disabled for it to be false.
            treeEnabled = w.window.vstTree->isEnabled() || w.window.Ribbon()->isEnabled();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Esc is sent to the log memo, a child of the window, rather than to the window
            // itself.
            QCoreApplication::sendEvent(w.window.memLogPri, &esc);
        });
    w.click("dx_btnYieldRun");
    // Disconnected so that no later change of the bar, such as its reset, calls into this test's
    // locals.
    QObject::disconnect(hook);
    EXPECT_FALSE(exportRan);
    EXPECT_TRUE(stopShown);
    EXPECT_FALSE(treeEnabled);
    // The log keeps pace with the bar: the unit counted is on it, whole.
    EXPECT_TRUE(logAtFirst.contains(QStringLiteral("Q1: Running model...OK")));
    // When the bar counts Q1, its block is already complete: its last figure line, then the dash
    // line, then the blank line.
    EXPECT_EQ(logAtFirst.mid(logAtFirst.size() - 3),
              (QStringList{QStringLiteral("Q1: Current Use        (l/s)      = 0.5"), QString(48, QLatin1Char('-')),
                           QStringLiteral(" ")}));

    const QStringList log = YieldWindow::lines(w.window.memLogPri);
    // Counts the units whose run line reached the log. With one worker and the slow unit second,
    // Q1 at least is written and at most three units are.
    int written = 0;
    for (TObjectUnit* unit : units)
        written += log.contains(QString::fromStdString(unit->ObjName + ": Running model...OK"));
    ASSERT_GE(written, 1);
    ASSERT_LT(written, 4);
    // Units written hold their new figures, the others their old ones.
    for (int u = 0; u < 4; ++u)
        EXPECT_EQ(units[static_cast<std::size_t>(u)]->FirmYield < 0, u >= written) << u;
    // The last line names the first unit not run and the count run. With written = 1 it names
    // "Slow" and says it and the 2 after it keep their earlier values; with written = 3 it names
    // only Q4.
    EXPECT_EQ(log.back(), QStringLiteral("Run stopped before unit \"%1\" of scenario \"S1\": %2 of 4 units run; ")
                              .arg(QString::fromStdString(units[static_cast<std::size_t>(written)]->ObjName))
                              .arg(written) +
                              (written == 3 ? QStringLiteral("it keeps its earlier values.")
                                            : QStringLiteral("it and the %1 after it keep their earlier values.")
                                                  .arg(3 - written)));
    EXPECT_FALSE(log.contains(QStringLiteral("Model run complete!")));
    // The window is itself again: commands run, the tree takes clicks, the bar is reset.
    EXPECT_TRUE(w.window.cx_btnStatusStop->isHidden());
    EXPECT_TRUE(w.window.vstTree->isEnabled());
    EXPECT_TRUE(w.window.Ribbon()->isEnabled());
    EXPECT_EQ(w.window.cx_prbStatusProgress->value(), 0);
    // Export works again and writes from its header.
    w.click("dx_btnYieldExport");
    EXPECT_TRUE(w.window.memLogSec->toPlainText().startsWith(QStringLiteral("Scenario,Unit")));
}

TEST(AquiferYield, ClosingDuringARunStopsItFirstAndClosesAfterwards)
{
    YieldWindow w;
    w.rows("WR_Rain", "TZ1", {2000, 2001}, 10);
    w.rows("WR_Flow", "T10A", {2000, 2001}, 0.002);
    auto* threads = qobject_cast<QSpinBox*>(w.window.Ribbon()->editor(QStringLiteral("cx_sedConfigThreads")));
    ASSERT_NE(threads, nullptr);
    clicks::ClickTab(*w.window.Ribbon(), w.window.Ribbon()->item(QStringLiteral("cx_sedConfigThreads"))->container);
    // One worker, as in the Esc test, so the run is still on the slow unit when the close arrives.
    QTest::keyClick(threads, Qt::Key_Up);
    ASSERT_EQ(threads->value(), 1);
    tree::Node* s1 = w.add(w.root(), okScenario, "S1");
    for (const char* name : {"Q1", "Slow", "Q3"}) {
        TObjectUnit& unit = YieldWindow::unit(w.add(s1, okUnit, name));
        SetHandUnit(unit, "TZ1");
        if (std::string(name) == "Slow")
            unit.DSL = 1e12;
    }
    bool connectedWhileRunning = false;
    QMetaObject::Connection hook =
        QObject::connect(w.window.cx_prbStatusProgress, &QProgressBar::valueChanged, [&](int value) {
            if (value != 1)
                return;
            // The close is sent while the first unit is being counted; the database must still be
            // connected right after it.
            QCloseEvent close;
            QCoreApplication::sendEvent(&w.window, &close);
            connectedWhileRunning = w.folder.dm.adoMain.connected();
        });
    // Once the run has stopped, closing asks about the tree built here, once.
    w.folder.dialogs->expectSaveDiscardCancel(
        QStringLiteral("The new project has changes that are not saved:\rthe object tree and its values\rSave them?"),
        platform::SaveChoice::Discard);
    w.click("dx_btnYieldRun");
    QObject::disconnect(hook);
    // The databases stayed with the run until it had stopped; then the window closes.
    EXPECT_TRUE(connectedWhileRunning);
    EXPECT_TRUE(YieldWindow::lines(w.window.memLogPri).back().startsWith(QStringLiteral("Run stopped before unit")));
    // When the run's click returns, the database is still open; the close completes only on the
    // next pass of the event loop.
    EXPECT_TRUE(w.folder.dm.adoMain.connected());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.folder.dm.adoMain.connected());
}

TEST(AquiferYield, UnreadableReferenceRowsEndTheRunWhereTheyAreNeeded)
{
    YieldWindow w;
    w.rows("WR_Rain", "TZ1", {2000, 2001}, 10);
    // With the flow table gone, the first flow read fails.
    w.folder.dm.adoMain.exec(QStringLiteral("DROP TABLE [WR_Flow]"));
    tree::Node* s1 = w.add(w.root(), okScenario, "S1");
    for (const char* name : {"Q1", "Q2"}) {
        TObjectUnit& unit = YieldWindow::unit(w.add(s1, okUnit, name));
        SetHandUnit(unit, "TZ1");
        unit.FirmYield = -7;
    }
    // The failure is shown once, as an error message carrying the database's text.
    w.folder.dialogs->expectMessage(platform::MessageIcon::Error, QStringLiteral("db::Error: no such table: WR_Flow"));
    w.click("dx_btnYieldRun");

    // As a run unit by unit: the lines up to the failing read, then the error.
    const QString equals(48, QLatin1Char('='));
    // The log stops at Q1's flow step, with no OK and no lines for Q2.
    EXPECT_EQ(YieldWindow::lines(w.window.memLogPri),
              (QStringList{QStringLiteral(" "), equals, QStringLiteral("SCENARIO: S1"), equals,
                           QString(48, QLatin1Char('-')), QStringLiteral("Q1: Building rainfall record...OK"),
                           QStringLiteral("Q1: Building flow record...")}));
    // The second child, Q2, was never reached and keeps −7.
    EXPECT_EQ(YieldWindow::unit(s1->children[1].get()).FirmYield, -7);
    // No run is left pending after the error.
    EXPECT_EQ(w.window.FRun, nullptr);
}

TEST(AquiferYield, ExportWritesTheStoredFiguresOfTickedUnits)
{
    YieldWindow w;
    // With an empty tree, export writes nothing at all and does not even clear the memo.
    w.window.memLogSec->setPlainText(QStringLiteral("kept"));
    w.click("dx_btnYieldExport");
    EXPECT_EQ(w.window.memLogSec->toPlainText(), QStringLiteral("kept"));

    tree::Node* s1 = w.add(w.root(), okScenario, "S1");
    TObjectUnit& u = YieldWindow::unit(w.add(s1, okUnit, "U,1"));
    // Six figures are set directly, without a run; export writes them in this order after the
    // scenario and unit names.
    u.CalBHN = 1.5;
    u.CalUSE = 0.25;
    u.CalBFV = 2;
    u.CalAAY = 10.125;
    u.CalOLD = -1.75;
    u.CalNEW = 8.375;
    // Excluded: the unticked unit, the wellfield in the ticked scenario, and the ticked unit in
    // the unticked S2.
    YieldWindow::unit(w.add(s1, okUnit, "Off", false)).CalBHN = 7;
    w.add(s1, okWellfield, "W1");
    tree::Node* s2 = w.add(w.root(), okScenario, "S2", false);
    w.add(s2, okUnit, "U2");

    w.click("dx_btnYieldExport");
    EXPECT_EQ(YieldWindow::lines(w.window.memLogSec),
              (QStringList{QStringLiteral("Scenario,Unit,Basic Human Need (Mm³/a),Current Use (Mm³/a),Baseflow (Mm³/a),"
                                          "Aquifer Yield (Mm³/a),Allocable [OLD] (Mm³/a),Allocable [NEW] (Mm³/a)"),
                           QStringLiteral("S1,U,1,1.5,0.25,2,10.125,-1.75,8.375")}));

    // Nothing ticked: the header alone, in the chosen unit.
    clicks::ToggleTick(w.window, s1);
    // Unticking the scenario leaves no ticked unit.
    ASSERT_EQ(s1->checkState, tree::CheckState::Unticked);
    // The third combo entry switches every header column to l/s; the first export used the default
    // Mm³/a.
    clicks::PickFromList(*w.window.Ribbon(), "dx_cmbConfigUnit", 2);
    w.click("dx_btnYieldExport");
    EXPECT_EQ(YieldWindow::lines(w.window.memLogSec),
              QStringList{QStringLiteral("Scenario,Unit,Basic Human Need (l/s),Current Use (l/s),Baseflow (l/s),"
                                         "Aquifer Yield (l/s),Allocable [OLD] (l/s),Allocable [NEW] (l/s)")});
}

TEST(AquiferYield, GraphsPlotTheFocusedUnitsSeries)
{
    YieldWindow w;
    tree::Node* s1 = w.add(w.root(), okScenario, "S1");
    tree::Node* node = w.add(s1, okUnit, "U1");
    // The series are set by hand, without a run, over three monthly stamps.
    TQuat& q = YieldWindow::unit(node).AAYM().Quat;
    const double d0 = EncodeDate(2000, 10, 1), d1 = EncodeDate(2000, 11, 1), d2 = EncodeDate(2000, 12, 1);
    q.TS_Rainfall = {{d0, 10}, {d1, 40}, {d2, 20}};
    q.TS_Recharge = {{d0, 1}, {d1, 4}, {d2, 2}};
    q.TS_AmbientQr = {{d0, 300}, {d1, 300}, {d2, 300}};
    q.TS_AmbientQn = {{d0, 200}, {d1, 200}, {d2, 200}};
    q.TS_AmbientQe = {{d0, 100}, {d1, 100}, {d2, 100}};
    q.TS_AmbientQb = {{d0, 50}, {d1, 50}, {d2, 50}};
    q.TS_AmbientQp = {{d0, 0}, {d1, 0}, {d2, 0}};
    q.TS_AmbientHd = {{d0, 10}, {d1, 12}, {d2, 11}};
    // The yield series are keyed by numbers rather than dates; they are checked under the yield
    // graph.
    q.TS_TransQy = {{2592, 1296}, {5184, 2592}};
    q.TS_TransQa = {{2592, 100}, {5184, 50}};

    chart::ChartView& chart = *w.window.Chart;
    chart.resize(640, 420);
    chart.show();
    // Redraws, lets Qt paint, and grabs the widget as an image for pixel checks.
    auto render = [&] {
        chart.refresh();
        QApplication::processEvents();
        return chart.grab().toImage();
    };
    // Reads back the points of the series at index from the chart view.
    auto points = [&](int index) {
        return static_cast<const chart::XYSeries*>(chart.series().at(static_cast<std::size_t>(index)))->points();
    };

    // A unit never run: titles, no points; then the focused unit's bars.
    w.window.FNode = w.add(s1, okUnit, "Never run");
    w.click("dx_btnGraphRecharge");
    ASSERT_EQ(chart.series().size(), 2u);
    EXPECT_TRUE(points(0).empty());
    EXPECT_EQ(chart.look.title, QStringLiteral("Recharge & Rainfall"));

    w.window.FNode = node;
    // Starting from the log page checks that a graph command brings the chart page forward.
    w.window.cx_pctMain->setCurrentWidget(w.window.cx_tshLog);
    w.click("dx_btnGraphRecharge");
    EXPECT_EQ(w.window.cx_pctMain->currentWidget(), w.window.cx_tshChart);
    ASSERT_EQ(chart.series().size(), 2u);
    EXPECT_EQ(chart.series()[0]->title, QStringLiteral("Recharge"));
    // Recharge comes first and rainfall second, each point taken as it is.
    EXPECT_EQ(points(0), (std::vector<QPointF>{{d0, 1}, {d1, 4}, {d2, 2}}));
    EXPECT_EQ(points(1), (std::vector<QPointF>{{d0, 10}, {d1, 40}, {d2, 20}}));
    render();
    // Rainfall hangs from the top: more rain reaches further down.
    EXPECT_GT(chart.mapToPixel({d1, 40}, chart::Axis::Right).y(), chart.mapToPixel({d0, 10}, chart::Axis::Right).y());
    EXPECT_LT(chart.mapToPixel({d1, 4}).y(), chart.mapToPixel({d0, 1}).y());

    // The ambient state: outflows below zero, the level on the inverted right axis.
    w.click("dx_btnGraphAmbient");
    // Six series: the five flows, then the level.
    ASSERT_EQ(chart.series().size(), 6u);
    EXPECT_EQ(chart.look.title, QStringLiteral("Water Balance & Water Level"));
    EXPECT_EQ(chart.series()[2]->title, QStringLiteral("Evapotranspiration (Qe)"));
    // A Qe of 100 and a Qb of 50 are drawn as −100 and −50; the level keeps its sign.
    EXPECT_EQ(points(2), (std::vector<QPointF>{{d0, -100}, {d1, -100}, {d2, -100}}));
    EXPECT_EQ(points(3), (std::vector<QPointF>{{d0, -50}, {d1, -50}, {d2, -50}}));
    EXPECT_EQ(points(5), (std::vector<QPointF>{{d0, 10}, {d1, 12}, {d2, 11}}));
    const QImage image = render();
    // Negative flows lie below the zero line.
    EXPECT_GT(chart.mapToPixel({d0, -100}).y(), chart.mapToPixel({d0, 0}).y());
    EXPECT_GT(chart.mapToPixel({d1, 12}, chart::Axis::Right).y(), chart.mapToPixel({d0, 10}, chart::Axis::Right).y());
    // The midpoint of the first level segment, halfway between 10 and 12, at 11.
    const QPointF level = chart.mapToPixel({(d0 + d1) / 2, 11}, chart::Axis::Right);
    EXPECT_TRUE(GreyNear(image, level));

    // Firm yield over the target yield, both in l/s.
    w.click("dx_btnGraphYield");
    ASSERT_EQ(chart.series().size(), 2u);
    // Both coordinates of TS_TransQy are divided by 2592: 2592 becomes 1, 1296 becomes 0.5 and
    // 5184 becomes 2. TS_TransQa keeps its values 100 and 50 against the same 1 and 2.
    EXPECT_EQ(points(0), (std::vector<QPointF>{{1, 0.5}, {2, 1}}));
    EXPECT_EQ(points(1), (std::vector<QPointF>{{1, 100}, {2, 50}}));
    EXPECT_EQ(chart.look.bottom.title, QStringLiteral("Target Yield (l/s)"));
    // Unlike the state graphs, the yield graph's right axis is not inverted.
    EXPECT_FALSE(chart.look.right.inverted);

    // A focused scenario: the chart is cleared and the page shown; the
    // reusable series leave the chart without being freed.
    chart.attach(*w.window.FLineSeries);
    w.window.FNode = s1;
    w.window.cx_pctMain->setCurrentWidget(w.window.cx_tshLog);
    w.click("dx_btnGraphSteady");
    EXPECT_TRUE(chart.series().empty());
    // The series can still be queried, so it was detached rather than deleted.
    EXPECT_EQ(w.window.FLineSeries->parentChart(), nullptr);
    EXPECT_EQ(w.window.cx_pctMain->currentWidget(), w.window.cx_tshChart);
}

TEST(AquiferYield, RunShowsItsFiguresOnTheFocusedPageAndTheOpenGraph)
{
    YieldWindow w;
    w.rows("WR_Rain", "TZ1", {2000, 2001, 2002}, 10);
    // TZ2 has only two years of rain, against three for TZ1.
    w.rows("WR_Rain", "TZ2", {2000, 2001}, 10);
    w.rows("WR_Flow", "T10A", {2000, 2001, 2002}, 0.002);
    tree::Node* s1 = w.add(w.root(), okScenario, "S1");
    tree::Node* node = w.add(s1, okUnit, "Q1");
    SetHandUnit(YieldWindow::unit(node), "TZ1");
    tree::Node* other = w.add(s1, okUnit, "Q2");
    SetHandUnit(YieldWindow::unit(other), "TZ2");

    TfrmMain& m = w.window;
    // Clicking the node focuses it and fills the inspector.
    clicks::ClickTreeNode(m, node);
    const platform::InspectorWidget& inspector = *m.nxtInspector;
    // Looks up an inspector row by caption; a missing row reads "no row", so a failed comparison
    // shows a clear value.
    const auto shown = [&](const char* caption) {
        const int row = inspector.findRow(QString::fromUtf8(caption));
        return row < 0 ? QStringLiteral("no row") : inspector.valueText(row);
    };
    EXPECT_EQ(shown("Firm Yield (l/s)"), QStringLiteral("0"));
    EXPECT_EQ(shown("Aquifer Yield (Mm\xC2\xB3/a)"), QStringLiteral("0"));
    // The transient graph of the unit not yet run has no points.
    w.click("dx_btnGraphTransient");
    ASSERT_EQ(m.Chart->series().size(), 6u);
    EXPECT_TRUE(static_cast<const chart::XYSeries*>(m.Chart->series()[5])->points().empty());

    w.click("dx_btnYieldRun");
    // The run leaves the log page in front, yet still redraws the open graph.
    EXPECT_EQ(m.cx_pctMain->currentWidget(), m.cx_tshLog);
    EXPECT_EQ(shown("Firm Yield (l/s)"), QStringLiteral("1.7"));
    EXPECT_EQ(shown("Aquifer Yield (Mm\xC2\xB3/a)"), QStringLiteral("0.0536"));
    ASSERT_EQ(m.Chart->series().size(), 6u);
    EXPECT_EQ(m.Chart->look.title, QStringLiteral("Water Balance & Water Level"));
    const TQuat& q = YieldWindow::unit(node).AAYM().Quat;
    const auto& level = static_cast<const chart::XYSeries*>(m.Chart->series()[5])->points();
    ASSERT_EQ(level.size(), 36u);
    // The last drawn level point is Q1's 36th transient level.
    EXPECT_EQ(level.back(), QPointF(q.TS_TransHd[35].t, q.TS_TransHd[35].f));

    // Another unit (two years) focused: the graph stays with the unit it was
    // drawn for; the page follows the reserve unit chosen for the next run.
    clicks::ClickTreeNode(m, other);
    // Focus moves to Q2, and the reserve unit becomes l/s before the second run.
    clicks::PickFromList(*m.Ribbon(), "dx_cmbConfigUnit", 2);
    w.click("dx_btnYieldRun");
    // The graph still holds Q1's 36 points, not Q2's shorter record, so it stays with the unit it
    // was drawn for.
    EXPECT_EQ(static_cast<const chart::XYSeries*>(m.Chart->series()[5])->points().size(), 36u);
    EXPECT_NE(YieldWindow::unit(other).CalAAY, 0);
    // The inspector now shows the l/s caption, and its text equals the stored figure, so CalAAY is
    // held in the chosen unit.
    EXPECT_EQ(shown("Aquifer Yield (l/s)").toDouble(), YieldWindow::unit(other).CalAAY);

    // A chart drawn since (here an EARTH method's, its node clicked) is left alone by the next run.
    tree::Node* earth = w.add(s1, okEarth, "E");
    // Clicking an EARTH node draws that node's own chart.
    clicks::ClickTreeNode(m, earth);
    const QString drawn = m.Chart->look.title;
    ASSERT_NE(drawn, QStringLiteral("Water Balance & Water Level"));
    const auto seriesDrawn = m.Chart->series().size();
    w.click("dx_btnYieldRun");
    // The run neither retitles nor redraws that chart.
    EXPECT_EQ(m.Chart->look.title, drawn);
    EXPECT_EQ(m.Chart->series().size(), seriesDrawn);
}

TEST(AquiferYield, StateGraphsKeepTheLevelAxisInvertedOnEverySwitch)
{
    YieldWindow w;
    tree::Node* node = w.add(w.add(w.root(), okScenario, "S1"), okUnit, "U1");
    TQuat& q = YieldWindow::unit(node).AAYM().Quat;
    const std::vector<double> days = {EncodeDate(2000, 10, 1), EncodeDate(2000, 11, 1), EncodeDate(2000, 12, 1),
                                      EncodeDate(2001, 1, 1)};
    // Builds a series over the four monthly stamps; at most four values may be given.
    const auto series = [&](std::initializer_list<double> values) {
        TTimeSeriesArray s;
        std::size_t i = 0;
        for (double v : values)
            s.push_back({days[i++], v});
        return s;
    };
    q.TS_Rainfall = series({10, 10, 10, 10});
    // All fifteen flow series get the same constant values, so only the level lines differ between
    // states.
    for (TTimeSeriesArray* flow : {&q.TS_AmbientQr, &q.TS_AmbientQn, &q.TS_AmbientQe, &q.TS_AmbientQb,
                                   &q.TS_AmbientQp, &q.TS_SteadyQr, &q.TS_SteadyQn, &q.TS_SteadyQe, &q.TS_SteadyQb,
                                   &q.TS_SteadyQp, &q.TS_TransQr, &q.TS_TransQn, &q.TS_TransQe, &q.TS_TransQb,
                                   &q.TS_TransQp})
        *flow = series({100, 100, 100, 100});
    // Levels deepening in each state, by different amounts.
    q.TS_AmbientHd = series({10, 11, 12, 13});
    q.TS_SteadyHd = series({20, 22, 24, 26});
    q.TS_TransHd = series({5, 6, 8, 9});
    w.window.FNode = node;

    chart::ChartView& chart = *w.window.Chart;
    chart.resize(640, 420);
    chart.show();
    // Each graph command is paired with the level series it should draw, and they are called in a
    // mixed order so that every call switches state.
    const struct {
        void (TfrmMain::*command)();
        const TTimeSeriesArray* level;
        const char* name;
    } graphs[] = {
        {&TfrmMain::dx_btnGraphAmbientClick, &q.TS_AmbientHd, "ambient"},
        {&TfrmMain::dx_btnGraphSteadyClick, &q.TS_SteadyHd, "steady"},
        {&TfrmMain::dx_btnGraphTransientClick, &q.TS_TransHd, "transient"},
        {&TfrmMain::dx_btnGraphSteadyClick, &q.TS_SteadyHd, "steady again"},
        {&TfrmMain::dx_btnGraphAmbientClick, &q.TS_AmbientHd, "ambient again"},
        {&TfrmMain::dx_btnGraphTransientClick, &q.TS_TransHd, "transient again"},
    };
    for (const auto& g : graphs) {
        (w.window.*g.command)();
        // The chart is refreshed and the events processed before the grab, so the image is
        // current.
        chart.refresh();
        QApplication::processEvents();
        const QImage image = chart.grab().toImage();

        // The line as Qt Charts draws it: its own series and right axis.
        QLineSeries* line = nullptr;
        // Picks the series titled "Water Level" from those Qt Charts holds; if several match, the
        // last one is used.
        for (QAbstractSeries* s : chart.chart()->series())
            if (s->name() == QStringLiteral("Water Level"))
                line = qobject_cast<QLineSeries*>(s);
        ASSERT_NE(line, nullptr) << g.name;
        const QList<QAbstractAxis*> axes = chart.chart()->axes(Qt::Vertical, line);
        // Exactly one vertical axis must be attached to the line.
        ASSERT_EQ(axes.size(), 1) << g.name;
        EXPECT_EQ(axes.front()->alignment(), Qt::AlignRight) << g.name;
        EXPECT_TRUE(axes.front()->isReverse()) << g.name;
        EXPECT_EQ(axes.front()->titleText(), QStringLiteral("Water Level (mbgl)")) << g.name;
        // Maps a line point through Qt Charts into scene and then widget coordinates, for
        // comparison with the view's own mapping.
        const auto drawn = [&](int i) {
            const QPointF scene = chart.chart()->mapToScene(chart.chart()->mapToPosition(line->at(i), line));
            return QPointF(chart.mapFromScene(scene));
        };
        const TTimeSeriesArray& level = *g.level;
        const QPointF first = drawn(0), last = drawn(3);
        // Deeper levels lower on the widget, at the places the inverted axis gives.
        EXPECT_LT(first.y(), last.y()) << g.name;
        for (const auto& [at, i] : {std::pair{first, 0}, std::pair{last, 3}}) {
            const QPointF expected = chart.mapToPixel({level[i].t, level[i].f}, chart::Axis::Right);
            // A 1.5-pixel tolerance allows for rounding between the two mappings.
            EXPECT_NEAR(at.x(), expected.x(), 1.5) << g.name << " point " << i;
            EXPECT_NEAR(at.y(), expected.y(), 1.5) << g.name << " point " << i;
        }
        // The grey line passes through the midpoints of its first and last segments.
        for (int i : {0, 2}) {
            // The midpoints of segments 0→1 and 2→3, taken in data space before mapping.
            const QPointF mid = chart.mapToPixel(
                {(level[i].t + level[i + 1].t) / 2, (level[i].f + level[i + 1].f) / 2}, chart::Axis::Right);
            EXPECT_TRUE(GreyNear(image, mid)) << g.name << " segment " << i;
        }
    }
}
