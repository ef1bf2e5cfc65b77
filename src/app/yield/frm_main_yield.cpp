// The "Aquifer Yield" tab: the yield run over the ticked units of the ticked
// scenarios, the export of their reserve figures to the secondary log, and
// the graphs of the focused unit's model series.
#include "app/shell/frm_main.h"

#include "app/shell/background_run.h"
#include "app/shell/busy_cursor.h"
#include "app/yield/calc/yield_batch.h"
#include "app/yield/calc/yield_run.h"
#include "app/yield/yield_reference.h"
#include "database/dm_main.h"
#include "model/kinds.h"
#include "base/number_format.h"
#include "model/object_unit.h"
#include "platform/chart/chart_view.h"
#include "platform/db/query.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

// Pending messages go through so the log shows progress; user input waits,
// since the run walks the tree it could change.
void LetMessagesThrough() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Only the two ticked states count. A node in any other state is passed over by the run, by the
// resume after a failed read and by the export.
bool Ticked(const tree::Node& node)
{
    return node.checkState == tree::CheckState::Ticked || node.checkState == tree::CheckState::TickedPressed;
}

// Returns the node's object as a unit only when its ObjType is okUnit. A null node, a node without
// an object, or any other kind gives nullptr, and callers skip it.
TObjectUnit* UnitOf(const tree::Node* node)
{
    return node && node->object && node->object->ObjType == okUnit ? static_cast<TObjectUnit*>(node->object.get())
                                                                    : nullptr;
}

// A node without an object gives an empty name, so the scenario's log header and the export's
// first column are then blank.
std::string NameOf(const tree::Node& node) { return node.object ? node.object->ObjName : std::string(); }

// The study area: the tree's first node.
tree::Node* StudyArea(const tree::ObjectTreeModel& tree)
{
    // Returns null when the tree has no top-level node. The run and the export then return before
    // doing anything.
    return tree.topLevel().empty() ? nullptr : tree.topLevel().front().get();
}

// The primary log memo as the run's log. Lines are gathered and go into the
// memo together at Flush: a national run writes tens of thousands, and the
// memo lays out and repaints once per append.
class MemoLog : public YieldLog {
public:
    explicit MemoLog(QPlainTextEdit& memo) : memo_(memo) {}
    // Flushing on destruction means lines gathered after the last explicit Flush still reach the
    // memo, including when the run leaves by an exception.
    ~MemoLog() override { Flush(); }
    void Add(const std::string& line) override { pending_.append(QString::fromStdString(line)); }
    // While lines are pending, the last pending line is the log's last line, so the text is added
    // to it. Otherwise that line is already in the memo, and the text goes at the end of the
    // memo's document.
    void AppendToLast(const std::string& text) override
    {
        if (!pending_.isEmpty()) {
            pending_.back() += QString::fromStdString(text);
            return;
        }
        QTextCursor cursor(memo_.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromStdString(text));
    }
    void Flush()
    {
        if (pending_.isEmpty())
            return;
        // One appendPlainText with the pending lines joined by newlines, so the memo lays out and
        // repaints once per flush rather than once per line.
        memo_.appendPlainText(pending_.join(QLatin1Char('\n')));
        pending_.clear();
    }

private:
    QPlainTextEdit& memo_;
    QStringList pending_;
};

} // namespace

// Builds SELECT [YEAR], [prefixOCT] … [prefixSEP] FROM [table] WHERE [keyField] = :Key ORDER BY
// [YEAR], with the key bound as a parameter. For example, prefix "PER_" gives the columns
// [PER_OCT] … [PER_SEP]. Whatever the query throws reaches the caller, which in YieldModelRun ends
// the pre-read at that unit.
std::vector<YieldRow> ReferenceRows(db::Connection& reference, const QString& table, const QString& keyField,
    const std::string& key, const QString& prefix)
{
    static const char* const kMonths[] = {"OCT", "NOV", "DEC", "JAN", "FEB", "MAR",
                                          "APR", "MAY", "JUN", "JUL", "AUG", "SEP"};
    QStringList columns{QStringLiteral("[YEAR]")};
    for (const char* month : kMonths)
        columns << QLatin1Char('[') + prefix + QLatin1String(month) + QLatin1Char(']');
    db::Query query(&reference);
    query.addLine(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM [") + table +
                  QLatin1Char(']'));
    query.addLine(QStringLiteral("WHERE [") + keyField + QStringLiteral("] = :Key ORDER BY [YEAR]"));
    query.setParameter(QStringLiteral("Key"), QString::fromStdString(key));
    query.open();
    std::vector<YieldRow> rows;
    while (!query.eof()) {
        YieldRow row;
        // YEAR is read as a float and rounded to the nearest integer, so a stored 1950.0 gives
        // 1950.
        row.YEAR = static_cast<int>(std::nearbyint(query.asFloat(0)));
        // Column k + 1 is month k of the row, with October at k = 0 and September at k = 11.
        for (int k = 0; k < 12; ++k)
            row.Values[static_cast<std::size_t>(k)] = query.asFloat(k + 1);
        rows.push_back(row);
        query.next();
    }
    query.close();
    return rows;
}

namespace {

// ---- graphs

struct Axes {
    const char* title;
    const char* left;
    bool leftGrid;
    const char* right;
    bool rightGrid;
    // Used for the depth axes. The water-level graph and the rainfall bars pass true; the
    // firm-yield graph passes false.
    bool rightInverted;
    const char* bottom;  // null: the bottom title hidden
};

// When no bottom title is given, the title is hidden and the bottom grid setting is left as it
// was. A title also turns the bottom grid on.
void SetAxes(chart::ChartView& view, const Axes& axes)
{
    chart::ChartLook& look = view.look;
    look.title = QString::fromUtf8(axes.title);
    look.titleVisible = true;
    look.left.title = QString::fromUtf8(axes.left);
    look.left.titleVisible = true;
    look.left.gridVisible = axes.leftGrid;
    look.right.title = QString::fromUtf8(axes.right);
    look.right.titleVisible = true;
    look.right.gridVisible = axes.rightGrid;
    look.right.inverted = axes.rightInverted;
    look.bottom.titleVisible = axes.bottom != nullptr;
    if (axes.bottom) {
        look.bottom.title = QString::fromUtf8(axes.bottom);
        look.bottom.gridVisible = true;
    }
}

// Each series gets its title, axis, colour and date flag. Callers pass true where x is a series
// date and false where x is a target yield.
template <class T>
T* AddSeries(chart::ChartView& view, const char* title, chart::Axis axis, QColor colour, bool dates)
{
    T* series = view.create<T>();
    series->title = QString::fromUtf8(title);
    series->axis = axis;
    series->colour = colour;
    series->xDates = dates;
    return series;
}

// Single points are allowed so that a record of one month still shows. Flow lines use transparency
// 30 and the water level 0.
chart::LineSeries* AddLine(chart::ChartView& view, const char* title, chart::Axis axis, QColor colour, bool dates,
    int transparency)
{
    auto* line = AddSeries<chart::LineSeries>(view, title, axis, colour, dates);
    line->penWidth = 1;
    line->allowSinglePoint = true;
    line->transparency = transparency;
    return line;
}

// The series of one state: Qr, Qn, Qe, Qb, Qp and Hd.
struct StateSeries {
    // These point into the unit's Quat and are read only while StateGraph draws.
    const TTimeSeriesArray* Qr;
    const TTimeSeriesArray* Qn;
    const TTimeSeriesArray* Qe;
    const TTimeSeriesArray* Qb;
    const TTimeSeriesArray* Qp;
    const TTimeSeriesArray* Hd;
};

enum class GraphState { Ambient, Steady, Transient };

// Transient leaves the switch and reaches the final return, so every enum value returns a set of
// series.
StateSeries SeriesOf(const TQuat& q, GraphState state)
{
    switch (state) {
    case GraphState::Ambient:
        return {&q.TS_AmbientQr, &q.TS_AmbientQn, &q.TS_AmbientQe, &q.TS_AmbientQb, &q.TS_AmbientQp, &q.TS_AmbientHd};
    case GraphState::Steady:
        return {&q.TS_SteadyQr, &q.TS_SteadyQn, &q.TS_SteadyQe, &q.TS_SteadyQb, &q.TS_SteadyQp, &q.TS_SteadyHd};
    case GraphState::Transient:
        break;
    }
    return {&q.TS_TransQr, &q.TS_TransQn, &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQp, &q.TS_TransHd};
}

// Flows go on the left axis and the water level on the inverted right axis. n is the shortest of
// the rainfall record and the six series; for example, 480 rainfall months with a 479-entry Qb
// give 479 points.
void StateGraph(chart::ChartView& view, const TObjectUnit& unit, GraphState state)
{
    SetAxes(view, {"Water Balance & Water Level", "Flow (m\xC2\xB3/month)", true, "Water Level (mbgl)", false, true,
                   nullptr});
    const auto left = chart::Axis::Left;
    auto* qr = AddLine(view, "Potential Recharge (Qr)", left, QColor(0, 255, 255), true, 30);
    auto* qn = AddLine(view, "Effective Recharge (Qre)", left, QColor(0, 0, 255), true, 30);
    auto* qe = AddLine(view, "Evapotranspiration (Qe)", left, QColor(255, 0, 0), true, 30);
    auto* qb = AddLine(view, "Baseflow (Qb)", left, QColor(0, 128, 0), true, 30);
    auto* qp = AddLine(view, "Pumping (Qp)", left, QColor(255, 0, 255), true, 30);
    auto* hd = AddLine(view, "Water Level", chart::Axis::Right, QColor(128, 128, 128), true, 0);

    const TQuat& q = unit.AAYM().Quat;
    const StateSeries s = SeriesOf(q, state);
    // One point per month of the rainfall record, as far as every series reaches.
    std::size_t n = q.TS_Rainfall.size();
    for (const TTimeSeriesArray* series : {s.Qr, s.Qn, s.Qe, s.Qb, s.Qp, s.Hd})
        n = std::min(n, series->size());
    for (std::size_t i = 0; i < n; ++i) {
        // Every series is plotted against Qr's date at the same index, so the six series are taken
        // to be aligned month by month.
        const double date = (*s.Qr)[i].t;
        qr->addXY(date, (*s.Qr)[i].f);
        qn->addXY(date, (*s.Qn)[i].f);
        // Evapotranspiration, baseflow and pumping are negated, so a Qe of 5000 m³ plots at −5000.
        qe->addXY(date, -(*s.Qe)[i].f);  // outflows below zero
        qb->addXY(date, -(*s.Qb)[i].f);
        qp->addXY(date, -(*s.Qp)[i].f);
        hd->addXY(date, (*s.Hd)[i].f);
    }
}

} // namespace

// ------------------------------------------------------------------ run

void TfrmMain::dx_btnYieldRunClick()
{
    // Shows the log tab and clears both logs, then writes a single-space line. Letting messages
    // through shows the cleared memo before the run holds the thread.
    cx_pctMain->setCurrentWidget(cx_tshLog);
    memLogSec->clear();
    memLogPri->clear();
    memLogPri->appendPlainText(QStringLiteral(" "));
    LetMessagesThrough();
    YieldModelRun();
}

// Picking a reserve unit reruns the whole run, because the stored figures are rounded in the unit
// chosen at run time.
void TfrmMain::dx_cmbConfigUnitCloseUp()
{
    // The figures are recomputed in the chosen unit, even when it is the same.
    dx_btnYieldRunClick();
}

void TfrmMain::YieldModelRun()
{
    // The busy cursor lasts for the whole run, including the background wait and the resumed
    // units.
    BusyCursor busy(*this);
    tree::Node* root = StudyArea(*FTree);
    // With no study area or no scenarios the function returns, and the logs stay as the click left
    // them.
    if (!root || root->children.empty())
        return;
    if (!FContext.dm)
        throw std::runtime_error("no data module for the reference tables");
    db::Connection& reference = FContext.dm->adoMain;
    // The combo's index is the reserve unit: 0 Mm³/a, 1 m³/d, 2 l/s.
    const int reserveUnit = FRibbon->value(QStringLiteral("dx_cmbConfigUnit")).toInt();
    MemoLog log(*memLogPri);

    // The run in tree order, with each unit's reference rows read here (the
    // connection belongs to this thread), each zone and quaternary once. A
    // unit whose rows cannot be read, and all after it, run here one by one,
    // so its failure ends the run exactly where it occurs.
    std::vector<YieldRunItem> items;
    // Rows are cached by zone and by quaternary, so units that share one are read once. The lambda
    // returns a copy for each item. A failed read stores nothing, because emplace is never
    // reached.
    std::map<std::string, std::vector<YieldRow>> rain, flow;
    auto rows = [&](std::map<std::string, std::vector<YieldRow>>& cache, const QString& table,
                    const QString& keyField, const std::string& key, const QString& prefix) {
        auto found = cache.find(key);
        if (found == cache.end())
            found = cache.emplace(key, ReferenceRows(reference, table, keyField, key, prefix)).first;
        return found->second;
    };
    struct Rest {
        std::size_t scenario;
        std::size_t child;
    };
    // This holds the scenario and child of the first unit whose rows could not be read. The outer
    // loop's !rest condition stops further scenarios, and the break stops the current one.
    std::optional<Rest> rest;
    for (std::size_t s = 0; s < root->children.size() && !rest; ++s) {
        const tree::Node& scenario = *root->children[s];
        if (!Ticked(scenario))
            continue;
        // The scenario's entry, without a unit, goes in before its units, so items keep tree
        // order. It is pushed even when none of its units is ticked.
        items.push_back({NameOf(scenario), nullptr, {}, {}});
        for (std::size_t c = 0; c < scenario.children.size(); ++c) {
            TObjectUnit* unit = UnitOf(scenario.children[c].get());
            if (!unit || !Ticked(*scenario.children[c]))
                continue;
            try {
                YieldRunItem item{{}, unit, rows(rain, "WR_Rain", "ZONE", unit->Zone, "PER_"),
                                  rows(flow, "WR_Flow", "NAME", unit->Quat, "VAL_")};
                items.push_back(std::move(item));
            } catch (const std::exception&) {
                rest = Rest{s, c};
                break;
            }
        }
    }

    // The batch receives the items in tree order along with the reserve unit and the thread count.
    YieldBatch batch(std::move(items), reserveUnit, RunThreads(), BackgroundRun::Waker());
    {
        // The progress maximum is the unit count. The scope ends the background run before the
        // stop line or the resumed units are written.
        BackgroundRun run(*this, static_cast<int>(batch.UnitCount()));
        for (;;) {
            // Each pass writes the lines ready so far, flushes them and advances progress by units
            // written. It then finishes, stops, or waits for events.
            batch.WriteReady(log);
            log.Flush();
            run.Progress(static_cast<int>(batch.UnitsWritten()));
            if (batch.Complete())
                break;
            if (run.StopRequested()) {
                // The units under way finish and are written; none other starts.
                batch.Stop();
                // Waiting for the batch to go idle lets the units under way finish, so the last
                // WriteReady writes their lines before the stop.
                while (!batch.Idle())
                    run.WaitForEvents();
                batch.WriteReady(log);
                break;
            }
            run.WaitForEvents();
        }
    }
    // A stopped run ends with the stop line. Neither the resumed units nor the completion line is
    // written.
    if (!batch.Complete()) {
        log.Add(YieldStopLine(batch));
        log.Flush();
        RunResultsFollow();
        return;
    }

    // Runs only after the batch completed. The failing unit is read again here, so a read that
    // fails again ends the run after its earlier lines, while MemoLog's destructor still flushes
    // them.
    if (rest) {
        // The units whose rows could not be read beforehand, as the run always did.
        for (std::size_t s = rest->scenario; s < root->children.size(); ++s) {
            const tree::Node& scenario = *root->children[s];
            if (!Ticked(scenario))
                continue;
            // The failing unit's own scenario already has its header among the batch items, so
            // only later scenarios get one here.
            if (s != rest->scenario)
                WriteScenarioHeader(log, NameOf(scenario));
            // Resumes at the failing child in its scenario and from the first child in every later
            // one.
            for (std::size_t c = s == rest->scenario ? rest->child : 0; c < scenario.children.size(); ++c) {
                TObjectUnit* unit = UnitOf(scenario.children[c].get());
                if (!unit || !Ticked(*scenario.children[c]))
                    continue;
                YieldUnitRun(
                    *unit,
                    [&] { return ReferenceRows(reference, "WR_Rain", "ZONE", unit->Zone, "PER_"); },
                    [&] { return ReferenceRows(reference, "WR_Flow", "NAME", unit->Quat, "VAL_"); },
                    reserveUnit, log);
            }
            // Flushing after each scenario shows progress, since this part runs on this thread
            // without the batch's progress.
            log.Flush();
            LetMessagesThrough();
        }
    }
    // The completion line is written only when the batch completed and any resumed units ran.
    log.Add(kYieldRunComplete);
    log.Flush();
    RunResultsFollow();
}

// ------------------------------------------------------------------ export

void TfrmMain::dx_btnYieldExportClick()
{
    BusyCursor busy(*this);
    tree::Node* root = StudyArea(*FTree);
    if (!root || root->children.empty())
        return;
    // The reserve unit's text goes into every figure column header, matching the unit the figures
    // were stored in.
    const std::string u = ReserveUnitText();
    cx_pctMain->setCurrentWidget(cx_tshLog);
    memLogSec->clear();
    memLogSec->appendPlainText(QString::fromStdString(
        "Scenario,Unit,Basic Human Need (" + u + "),Current Use (" + u + "),Baseflow (" + u + "),Aquifer Yield (" + u +
        "),Allocable [OLD] (" + u + "),Allocable [NEW] (" + u + ")"));
    // Exports the figures stored by the last run. Nothing is recomputed, so a unit never run gives
    // whatever its fields hold.
    for (std::size_t s = 0; s < root->children.size(); ++s) {
        const tree::Node& scenario = *root->children[s];
        if (Ticked(scenario)) {
            for (const auto& child : scenario.children) {
                const TObjectUnit* unit = UnitOf(child.get());
                if (!unit || !Ticked(*child))
                    continue;
                std::string line = NameOf(scenario) + "," + unit->ObjName;
                // Six figures follow the scenario and unit names, matching the eight header
                // columns. Names are written as they are, without quoting.
                for (double figure : {unit->CalBHN, unit->CalUSE, unit->CalBFV, unit->CalAAY, unit->CalOLD,
                                      unit->CalNEW})
                    line.append(1, ',').append(FormatGeneral(figure));
                memLogSec->appendPlainText(QString::fromStdString(line));
            }
        }
        // Messages are let through after each scenario, ticked or not.
        LetMessagesThrough();
    }
}

// ------------------------------------------------------------------ graphs

namespace {

// Recharge bars go on the left axis and rainfall bars on the inverted right axis. Both are dated
// by the rainfall record and cut to the shorter series.
void RechargeGraph(chart::ChartView& view, const TObjectUnit& unit)
{
    SetAxes(view, {"Recharge & Rainfall", "Recharge (mm)", true, "Rainfall (mm)", false, true, nullptr});
    auto* recharge = AddSeries<chart::BarSeries>(view, "Recharge", chart::Axis::Left, QColor(255, 0, 0), true);
    auto* rainfall = AddSeries<chart::BarSeries>(view, "Rainfall", chart::Axis::Right, QColor(0, 162, 232), true);
    const TQuat& q = unit.AAYM().Quat;
    const std::size_t n = std::min(q.TS_Rainfall.size(), q.TS_Recharge.size());
    for (std::size_t i = 0; i < n; ++i) {
        recharge->addXY(q.TS_Rainfall[i].t, q.TS_Recharge[i].f);
        rainfall->addXY(q.TS_Rainfall[i].t, q.TS_Rainfall[i].f);
    }
}

void FirmYieldGraph(chart::ChartView& view, const TObjectUnit& unit)
{
    SetAxes(view, {"Firm Yield", "Yield (l/s)", false, "Assurance (%)", true, false, "Target Yield (l/s)"});
    auto* yield = AddLine(view, "Yield", chart::Axis::Left, QColor(0, 0, 255), false, 30);
    auto* assurance = AddLine(view, "Assurance", chart::Axis::Right, QColor(255, 0, 0), false, 30);
    const TQuat& q = unit.AAYM().Quat;
    for (std::size_t j = 0; j < q.TS_TransQy.size(); ++j) {
        // 1 l/s for a 30-day month is 0.001 m³ × 2,592,000 s = 2592 m³, so dividing m³/month by
        // 2592 gives l/s; for example, 5184 m³/month plots at 2 l/s.
        const double target = q.TS_TransQy[j].x / 2592;
        yield->addXY(target, q.TS_TransQy[j].y / 2592);
        // Assurance is plotted only where TS_TransQa has an entry for the same index as the yield.
        if (j < q.TS_TransQa.size())
            assurance->addXY(target, q.TS_TransQa[j].y);
    }
}

} // namespace

// The chart is reset before the unit check, so a node that is not a unit leaves the chart empty.
// That early return also skips GraphRemember, so the callback given earlier stays in place.
void TfrmMain::YieldGraphDraw(YieldGraph graph, tree::Node* node)
{
    ChartReset();
    const TObjectUnit* unit = UnitOf(node);
    if (!unit)
        return;
    switch (graph) {
    case YieldGraph::Recharge:
        RechargeGraph(*Chart, *unit);
        break;
    case YieldGraph::Ambient:
        StateGraph(*Chart, *unit, GraphState::Ambient);
        break;
    case YieldGraph::Steady:
        StateGraph(*Chart, *unit, GraphState::Steady);
        break;
    case YieldGraph::Transient:
        StateGraph(*Chart, *unit, GraphState::Transient);
        break;
    case YieldGraph::FirmYield:
        FirmYieldGraph(*Chart, *unit);
        break;
    }
    // GraphRemember gets the node and a callback that draws the same graph for a node it is
    // passed.
    GraphRemember([this, graph](tree::Node* n) { YieldGraphDraw(graph, n); }, node);
}

void TfrmMain::YieldGraphShow(YieldGraph graph)
{
    // Draws for the focused node, then brings the chart tab forward.
    YieldGraphDraw(graph, FNode);
    cx_pctMain->setCurrentWidget(cx_tshChart);
}

void TfrmMain::dx_btnGraphRechargeClick() { YieldGraphShow(YieldGraph::Recharge); }

void TfrmMain::dx_btnGraphAmbientClick() { YieldGraphShow(YieldGraph::Ambient); }

void TfrmMain::dx_btnGraphSteadyClick() { YieldGraphShow(YieldGraph::Steady); }

void TfrmMain::dx_btnGraphTransientClick() { YieldGraphShow(YieldGraph::Transient); }

void TfrmMain::dx_btnGraphYieldClick() { YieldGraphShow(YieldGraph::FirmYield); }
