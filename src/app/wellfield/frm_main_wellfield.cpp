// The "Well Field" tab: the drawdown run over the ticked well fields with the
// risk rating, the parameter shown on the boreholes, their evaluation on the
// map, the drawdown and risk chart and the summary in the secondary log.
#include "app/shell/frm_main.h"

#include "app/shell/background_run.h"
#include "app/shell/busy_cursor.h"
#include "app/shell/calc/ordered_work.h"
#include "app/monitoring/calc/site_evaluation.h"
#include "app/wellfield/calc/wellfield_drawdown.h"
#include "app/wellfield/calc/wellfield_risk.h"
#include "app/wellfield/calc/wellfield_run.h"
#include "app/wellfield/wellfield_tab.h"
#include "database/dm_main.h"
#include "map/map_component.h"
#include "model/fuzzy_tables.h"
#include "model/kinds.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "base/rounding.h"
#include "platform/chart/chart_view.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>
#include <QTabWidget>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Name of the map layer holding the borehole features; most handlers here return at once when it
// is absent.
const QString kBoreholeLayer = QStringLiteral("[BOREHOLE]");

// TickedPressed also counts as ticked; every other check state leaves the node out.
bool Ticked(const tree::Node& node)
{
    return node.checkState == tree::CheckState::Ticked || node.checkState == tree::CheckState::TickedPressed;
}

template <class T>
T* ObjectOf(const tree::Node* node, std::int32_t kind)
{
    // A null node, a node without an object and an object of another kind all give null, so
    // callers can test and cast in one step.
    return node && node->object && node->object->ObjType == kind ? static_cast<T*>(node->object.get()) : nullptr;
}

// Every node in depth-first order.
void Walk(const tree::ObjectTreeModel& tree, const std::function<void(tree::Node&)>& visit)
{
    // The lambda is held in a std::function so it can call itself; each parent is visited before
    // its children, and the recursion is as deep as the tree.
    std::function<void(tree::Node&)> down = [&](tree::Node& node) {
        visit(node);
        for (const auto& child : node.children)
            down(*child);
    };
    for (const auto& node : tree.topLevel())
        down(*node);
}

bool Down(const TfrmMain& window, const char* key)
{
    // Reads a ribbon control's value as a bool, for example whether a toggle button is down.
    return window.Ribbon()->value(QString::fromLatin1(key)).toBool();
}

// The borehole's map feature, or null when it has none.
gis::Shape* FeatureOf(const TObjectBorehole& borehole)
{
    return borehole.Shape.empty() ? nullptr : gis::FindShape(borehole.Shape.id);
}

QString CellText(const QVariant& value)
{
    // Numbers are written with 17 significant digits so that a double keeps its exact value on its
    // way through text into the rule table; other types use their own string form.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::Int)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

RiskTables ReadRiskTables(TdmMain* dm)
{
    // Both reference tables must be open; otherwise the run is refused with an exception before
    // anything is computed.
    if (!dm || !dm->tblSusRules.active() || !dm->tblSusInputs.active())
        throw std::runtime_error("The reference tables \"SusRules\" and \"SusInputs\" are not open.");
    RiskTables tables;
    db::Table& rules = dm->tblSusRules;
    // Rule columns keep the table's own field names and order, and every cell is stored as text.
    std::vector<std::string> names;
    for (int f = 0; f < rules.fieldCount(); ++f)
        names.push_back(rules.field(f).name.toStdString());
    std::vector<std::vector<std::string>> rows;
    // The loop moves the table's current record, which ends at the end of the table.
    for (rules.first(); !rules.eof(); rules.next()) {
        std::vector<std::string> row;
        for (int f = 0; f < rules.fieldCount(); ++f)
            row.push_back(CellText(rules.value(f)).toStdString());
        rows.push_back(std::move(row));
    }
    tables.rules = std::make_unique<MemoryRuleTable>(std::move(names), std::move(rows));

    db::Table& inputs = dm->tblSusInputs;
    for (inputs.first(); !inputs.eof(); inputs.next()) {
        FuzzyInputRow row;
        // ID is read as a float and truncated to an int.
        row.ID = static_cast<int>(inputs.asFloat(QStringLiteral("ID")));
        row.Input = inputs.asString(QStringLiteral("Input")).toStdString();
        row.Desc = inputs.asString(QStringLiteral("Desc")).toStdString();
        row.X0 = inputs.asFloat(QStringLiteral("X0"));
        row.X1 = inputs.asFloat(QStringLiteral("X1"));
        row.Favourable = inputs.asFloat(QStringLiteral("Favourable"));
        row.Unfavourable = inputs.asFloat(QStringLiteral("Unfavourable"));
        row.Func = inputs.asString(QStringLiteral("Func")).toStdString();
        tables.inputs.rows().push_back(std::move(row));
    }
    return tables;
}

// The recharge in per cent of the unit holding the well field's node.
double UnitRecharge(const tree::Node& wellfieldNode)
{
    // Only the direct parent is checked, so a well field under anything but a unit throws when it
    // is rated.
    const TObjectUnit* unit = ObjectOf<TObjectUnit>(wellfieldNode.parent, okUnit);
    if (!unit)
        throw WellfieldRunError("Well field \"" + wellfieldNode.object->ObjName +
                                "\" lies in no unit, so its recharge for the risk rating is unknown.");
    return WellfieldRiskRecharge(unit->RechargeSel, unit->RechargeDef, unit->RechargeGRA, unit->RechargeCal);
}

// One well field's input, gathered on the window's thread: its ticked
// members from the tree, every distance and line of sight from the objects'
// own geometries, in the sites' degrees whatever the map shows (a distance
// that cannot be had refuses the run),
// and for the rating its unit's recharge and the reference tables, read once
// per run.
WellfieldRunInput GatherWellfieldRun(tree::Node& node, const WellfieldMembers& members,
                                     const gis::CoordinateSystem& cs, bool risk, std::optional<RiskTables>& tables,
                                     TdmMain* dm)
{
    WellfieldRunInput input;
    input.wellfield = static_cast<TObjectWellfield*>(node.object.get());
    input.boreholes = members.boreholes;
    // Distances are measured only among the sorted boreholes and boundaries, so left-out boreholes
    // play no part in the geometry.
    input.geometry = WellfieldGeometry(cs, members.boreholes, members.noflows, members.rivers);
    // A well field with no borehole taking part is not rated even when Risk is down, and the log
    // line later says so.
    input.rate = risk && !members.boreholes.empty();
    if (input.rate) {
        input.recharge = UnitRecharge(node);
        // The tables are read at most once per click: the first rated well field fills the
        // optional, and later ones reuse it.
        if (!tables)
            tables = ReadRiskTables(dm);
    }
    return input;
}

// Runs one well field off the window's thread while the window repaints and
// the progress bar moves; false when the user stopped it.
bool RunWellfieldInBackground(BackgroundRun& run, const WellfieldRunInput& input, RiskTables* tables, int threads,
                              DrawdownResult& result)
{
    // The progress range is reset for each well field to its own work units.
    run.Restart(WellfieldRunWork(input));
    WellfieldRunControl control;
    control.Threads = threads;
    control.Wake = BackgroundRun::Waker();
    // A single work item runs RunWellfield on another thread; its exception is kept in the work
    // object rather than thrown here.
    OrderedWork work(1, 1, [&](std::size_t) { result = RunWellfield(input, tables, &control); },
                     BackgroundRun::Waker());
    // The window's thread polls: it copies control.Done to the progress bar, passes a stop request
    // on through control.Stop and waits for events until the waker ends the wait.
    while (!work.finished(0)) {
        run.Progress(control.Done);
        if (run.StopRequested())
            control.Stop = true;
        run.WaitForEvents();
    }
    // Only a stop is turned into false; any other exception is rethrown and leaves this function.
    if (std::exception_ptr failure = work.failure(0)) {
        try {
            std::rethrow_exception(failure);
        } catch (const WellfieldRunStopped&) {
            return false;
        }
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ run

void TfrmMain::dx_btnWellfiedRunClick()
{
    // Without a known coordinate system the run is refused before any borehole is touched.
    if (gisMap->cs().name() == "UNKNOWN") {
        FContext.dialogs->showMessage(platform::MessageIcon::Information,
                                      QStringLiteral("A coordinate system must first be specified for the model to run!"));
        return;
    }
    BusyCursor busy(*this);
    const int boreholeLayer = pelGIS->LayerGetIndex(kBoreholeLayer);
    // Without the borehole layer nothing runs and nothing is logged.
    if (boreholeLayer < 0)
        return;
    const bool risk = Down(*this, "dx_btnParamsRisk");
    // Filled on the first rated well field by GatherWellfieldRun and shared by all later ones.
    std::optional<RiskTables> tables;
    // Each well field is gathered here, computed off the window's thread, its
    // boreholes side by side, and written into its boreholes only once all of
    // it is done; a stop leaves that well field and those after it as they were.
    BackgroundRun run(*this, 0);
    std::string stoppedAt;
    QStringList leftOut;
    // One line per well field run, and the totals for the status bar.
    QStringList ran;
    int wellfieldsRun = 0;
    std::size_t boreholesRun = 0;

    // The walk is depth-first, so well fields run in tree order and unticked boreholes are reset
    // as they are met.
    Walk(*FTree, [&](tree::Node& node) {
        // After a stop the rest of the walk does nothing, so unticked boreholes later in the tree
        // are not reset either.
        if (!stoppedAt.empty())
            return;
        // An unticked borehole is reset whichever well field holds it, even one that is itself
        // unticked.
        if (auto* borehole = ObjectOf<TObjectBorehole>(&node, okBorehole); borehole && !Ticked(node)) {
            ResetUnrunBorehole(*borehole);
            return;
        }
        auto* wellfield = ObjectOf<TObjectWellfield>(&node, okWellfield);
        if (!wellfield || !Ticked(node))
            return;
        // A ticked well field with no children gets a log line and no run.
        if (node.children.empty()) {
            ran << QStringLiteral("Well field \"%1\": no boreholes to run.").arg(QString::fromStdString(wellfield->ObjName));
            return;
        }
        std::vector<TObjectBase*> ticked;
        // Only ticked children are passed on; the unticked ones are reset when the walk reaches
        // them next.
        for (const auto& child : node.children) {
            if (Ticked(*child))
                ticked.push_back(child->object.get());
        }
        const WellfieldMembers members = SortWellfieldMembers(*wellfield, ticked);
        for (const std::string& line : members.leftOut)
            leftOut << QString::fromStdString(line);
        // Exceptions from gathering or from the run, such as a missing unit or closed tables, are
        // not caught here and leave this handler.
        const WellfieldRunInput input = GatherWellfieldRun(node, members, SitesSystem(), risk, tables, FContext.dm);
        DrawdownResult result;
        // tables is null while no well field has been rated; RunWellfield reads it only when
        // input.rate is set.
        if (!RunWellfieldInBackground(run, input, tables ? &*tables : nullptr, RunThreads(), result)) {
            stoppedAt = wellfield->ObjName;
            return;
        }
        // Results are written only once the whole well field has finished, so a stop never leaves
        // a half-written well field.
        WriteWellfieldResult(input, result);
        ++wellfieldsRun;
        boreholesRun += input.boreholes.size();
        ran << QStringLiteral("Well field \"%1\": %2 borehole(s) run over %3 step(s) of %4 h, %5.")
                   .arg(QString::fromStdString(wellfield->ObjName))
                   .arg(input.boreholes.size())
                   .arg(wellfield->PumpSteps)
                   .arg(wellfield->PumpHours)
                   .arg(input.rate ? QStringLiteral("sustainability risk rated")
                        : risk     ? QStringLiteral("no risk rated (no borehole)")
                                   : QStringLiteral("risk not rated (\"Risk\" is up)"));
    });
    // The left-out lines come before the per-well-field lines.
    for (const QString& line : leftOut + ran)
        memLogPri->appendPlainText(line);
    if (!stoppedAt.empty()) {
        memLogPri->appendPlainText(QStringLiteral("Well-field run stopped in well field \"%1\": its boreholes and "
                                                  "those of the well fields after it keep their earlier values.")
                                       .arg(QString::fromStdString(stoppedAt)));
        SetStatusMessage(QStringLiteral("Well-field run stopped in well field \"%1\".")
                             .arg(QString::fromStdString(stoppedAt)));
    } else {
        SetStatusMessage(QStringLiteral("Well-field run finished: %1 well field(s), %2 borehole(s)%3.")
                             .arg(wellfieldsRun)
                             .arg(boreholesRun)
                             .arg(risk ? QStringLiteral(", risk rated") : QString()));
    }

    // The shown parameter is derived again from the new curves before the evaluations are redrawn.
    dx_cmbParamsSelectChange();
    dx_btnParamsLastClick();  // the pressed evaluations, drawn again
    // The map could be used during the run: the layer is looked up again.
    if (const int layer = pelGIS->LayerGetIndex(kBoreholeLayer); layer >= 0)
        pelGIS->LayerSetCurrent(layer);
    RunResultsFollow();
    // The run's results are the boreholes' values on the map; the lines of a
    // stopped run or of boreholes left out are on the log.
    cx_pctMain->setCurrentWidget(stoppedAt.empty() && leftOut.isEmpty() ? cx_tshSpatial : cx_tshLog);
}

// ------------------------------------------------------------------ parameters

void TfrmMain::dx_cmbParamsSelectChange()
{
    if (pelGIS->LayerGetIndex(kBoreholeLayer) < 0)
        return;
    // Item 0 selects the drawdown and item 1 the risk; any other selection leaves every borehole
    // as it is.
    const int item = FRibbon->value(QStringLiteral("dx_cmbParamsSelect")).toInt();
    if (item != 0 && item != 1)
        return;
    const char* const buttons[] = {"dx_btnParamsMin", "dx_btnParamsMax", "dx_btnParamsAvg", "dx_btnParamsLast"};
    std::vector<TObjectBorehole*> boreholes;
    // Every borehole is collected, ticked or not, so unticked ones get their statistics as well.
    Walk(*FTree, [&](tree::Node& node) {
        if (auto* b = ObjectOf<TObjectBorehole>(&node, okBorehole))
            boreholes.push_back(b);
    });
    for (TObjectBorehole* b : boreholes) {
        b->Param = item == 0 ? "Drawdown (mbgl)" : "Sustainability Risk (%)";
        double stats[4];
        // The statistics come out as minimum, maximum, average and last, the same order as
        // buttons.
        SeriesStatistics(item == 0 ? b->GetHeadArray() : b->GetRiskArray(), stats[0], stats[1], stats[2], stats[3]);
        b->ParMin = RoundTo(stats[0], 1);
        b->ParMax = RoundTo(stats[1], 1);
        b->ParAvg = RoundTo(stats[2], 1);
        b->ParLast = RoundTo(stats[3], 1);
        // ParVal takes the statistic of the first pressed button, and with none pressed it keeps
        // its earlier value; the evaluations are redrawn once for each borehole handled.
        for (int k = 0; k < 4; ++k)
            if (Down(*this, buttons[k])) {
                b->ParVal = RoundTo(stats[k], 1);
                // Each statistic button re-evaluates all boreholes.
                dx_btnParamsLastClick();
                break;
            }
    }
}

// These buttons only redraw the evaluations; ParVal itself changes only in
// dx_cmbParamsSelectChange.
void TfrmMain::dx_btnParamsMinClick() { dx_btnParamsLastClick(); }
void TfrmMain::dx_btnParamsMaxClick() { dx_btnParamsLastClick(); }
void TfrmMain::dx_btnParamsAvgClick() { dx_btnParamsLastClick(); }

void TfrmMain::dx_btnParamsLastClick()
{
    // Each pressed evaluation is redrawn in turn: colour, then marker size, then label.
    if (Down(*this, "dx_btnEvalStandard"))
        dx_btnEvalStandardClick();
    if (Down(*this, "dx_btnEvalRelative"))
        dx_btnEvalRelativeClick();
    if (Down(*this, "dx_btnEvalValue"))
        dx_btnEvalValueClick();
}

// ------------------------------------------------------------------ evaluation

void TfrmMain::dx_btnEvalStandardClick()
{
    if (pelGIS->LayerGetIndex(kBoreholeLayer) < 0)
        return;
    const int item = FRibbon->value(QStringLiteral("dx_cmbParamsSelect")).toInt();
    const bool standard = Down(*this, "dx_btnEvalStandard");
    auto colour = [this](const char* key) { return FRibbon->value(QString::fromLatin1(key)).value<QColor>(); };
    Walk(*FTree, [&](tree::Node& node) {
        auto* b = ObjectOf<TObjectBorehole>(&node, okBorehole);
        // Only ticked boreholes with a map feature are coloured; every other marker keeps its
        // colour.
        gis::Shape* shape = b && Ticked(node) ? FeatureOf(*b) : nullptr;
        if (!shape)
            return;
        // The drawdown against the borehole's own limits, the risk against its well field's.
        const auto* wf = ObjectOf<TObjectWellfield>(node.parent, okWellfield);
        SiteStatus status;
        // The risk needs a well-field parent for its limits; without one, or for any other item,
        // the marker is left as it is.
        if (item == 0)
            status = EvaluateStandard(b->ParVal, b->AbsHigh, b->RecHigh, b->RecLow, b->AbsLow, standard);
        else if (item == 1 && wf)
            status = EvaluateStandard(b->ParVal, wf->AbsHigh, wf->RecHigh, wf->RecLow, wf->AbsLow, standard);
        else
            return;
        QColor c;
        // Each SiteStatus value takes its colour from a ribbon setting.
        switch (status) {
        case SiteStatus::Exceed: c = colour("dx_cmbStatusPointExceed"); break;
        case SiteStatus::Warning: c = colour("dx_cmbStatusPointWarning"); break;
        case SiteStatus::Comply: c = colour("dx_cmbStatusPointComply"); break;
        case SiteStatus::None: c = colour("dx_cmbStatusUndefined"); break;
        }
        shape->editParams().marker.color = c;
    });
    pelGIS->ControlRefresh();
    gisMap->update();
}

void TfrmMain::dx_btnEvalRelativeClick()
{
    if (pelGIS->LayerGetIndex(kBoreholeLayer) < 0)
        return;
    // The start values take in any ParVal within ±1000000; with no ticked borehole, lo stays above
    // hi.
    double lo = 1000000;
    double hi = -1000000;
    Walk(*FTree, [&](tree::Node& node) {
        if (const auto* b = ObjectOf<TObjectBorehole>(&node, okBorehole); b && Ticked(node)) {
            lo = std::min(lo, b->ParVal);
            hi = std::max(hi, b->ParVal);
        }
    });
    const bool relative = Down(*this, "dx_btnEvalRelative");
    // The smallest and largest marker sizes come from the ribbon's spin controls.
    const int minPoint = FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt();
    const int maxPoint = FRibbon->value(QStringLiteral("cx_sedMapPointMax")).toInt();
    Walk(*FTree, [&](tree::Node& node) {
        auto* b = ObjectOf<TObjectBorehole>(&node, okBorehole);
        // The size follows ParVal's place between the lo and hi found over the ticked boreholes.
        if (gis::Shape* shape = b && Ticked(node) ? FeatureOf(*b) : nullptr)
            // Negative sizes are screen pixels.
            shape->editParams().marker.size = -RelativeMarkerSize(b->ParVal, lo, hi, minPoint, maxPoint, relative);
    });
    pelGIS->ControlRefresh();
    gisMap->update();
}

// The value toggle shares the label handler, which reads both buttons.
void TfrmMain::dx_btnEvalValueClick() { dx_btnParamsLabelClick(); }

void TfrmMain::dx_btnParamsLabelClick()
{
    if (pelGIS->LayerGetIndex(kBoreholeLayer) < 0)
        return;
    const bool label = Down(*this, "dx_btnParamsLabel");
    const bool value = Down(*this, "dx_btnEvalValue");
    Walk(*FTree, [&](tree::Node& node) {
        auto* b = ObjectOf<TObjectBorehole>(&node, okBorehole);
        gis::Shape* shape = b && Ticked(node) ? FeatureOf(*b) : nullptr;
        if (!shape)
            return;
        gis::LabelParams& params = shape->editParams().labels;
        if (label) {
            // A value label shows ParVal with one decimal; otherwise the label shows the
            // borehole's name.
            params.value = value ? FormatFixedC(b->ParVal, 1) : b->ObjName;
            params.color = QColor(255, 255, 255);
            // The halo is derived from the white text colour.
            params.halo = gis::ContrastHalo(params.color);
            params.visible = true;
        } else {
            // Hiding leaves the label's text and colours as they were.
            params.visible = false;
        }
    });
    pelGIS->ControlRefresh();
    gisMap->update();
}

// ------------------------------------------------------------------ chart, export

void TfrmMain::dx_btnChartsLineClick()
{
    // FNode is passed as it is; a node that is not a borehole leaves an empty chart.
    BoreholeGraphDraw(FNode);
    cx_pctMain->setCurrentWidget(cx_tshChart);
}

void TfrmMain::BoreholeGraphDraw(tree::Node* node)
{
    // The chart is cleared first, so a node that is not a borehole leaves it empty.
    ChartReset();
    const auto* b = ObjectOf<TObjectBorehole>(node, okBorehole);
    if (!b)
        return;
    chart::ChartLook& look = Chart->look;
    look.title = QString::fromStdString(b->ObjName) + QStringLiteral(": Drawdown & Risk Graph");
    look.titleVisible = true;
    look.left.title = QStringLiteral("Drawdown (mbgl)");
    look.left.titleVisible = true;
    look.left.gridVisible = false;
    look.right.title = QStringLiteral("Sustainability Risk (%)");
    look.right.titleVisible = true;
    look.right.gridVisible = true;
    look.right.inverted = false;
    look.bottom.title = QStringLiteral("Time (hrs)");
    look.bottom.titleVisible = true;
    look.bottom.gridVisible = true;
    auto line = [this](const char* title, chart::Axis axis, QColor colour) {
        auto* series = Chart->create<chart::LineSeries>();
        series->title = QString::fromUtf8(title);
        series->axis = axis;
        series->colour = colour;
        series->allowSinglePoint = true;
        series->penWidth = 1;
        series->transparency = 30;
        return series;
    };
    // Drawdown is drawn on the left axis and the risk on the right, each with its own title.
    chart::LineSeries* drawdown = line("Drawdown", chart::Axis::Left, QColor(0, 0, 255));
    chart::LineSeries* riskLine = line("Risk", chart::Axis::Right, QColor(255, 0, 0));
    const TValueSeriesArray& head = b->GetHeadArray();
    const TValueSeriesArray& risk = b->GetRiskArray();
    // Points are paired by index, so any risk entries beyond the head curve's length are not
    // drawn.
    for (std::size_t k = 0; k < head.size(); ++k) {
        drawdown->addXY(head[k].x, head[k].y);
        if (k < risk.size())
            riskLine->addXY(risk[k].x, risk[k].y);
    }
    Chart->update();
    GraphRemember([this](tree::Node* n) { BoreholeGraphDraw(n); }, node);
}

void TfrmMain::dx_btnWellfieldExportClick()
{
    BusyCursor busy(*this);
    // The secondary log is cleared before the checks, so an early return leaves it empty.
    memLogSec->clear();
    if (pelGIS->LayerGetIndex(kBoreholeLayer) < 0 || FTree->topLevel().empty())
        return;
    cx_pctMain->setCurrentWidget(cx_tshLog);
    memLogSec->appendPlainText(QString::fromStdString(WellfieldExportHeader()));
    std::string scenario;
    // Depth-first order puts each borehole row after its well field's header lines; scenario holds
    // the last scenario met and is empty before any, and every borehole is exported whether ticked
    // or not.
    Walk(*FTree, [&](tree::Node& node) {
        if (!node.object)
            return;
        switch (node.object->ObjType) {
        case okScenario:
            scenario = node.object->ObjName;
            break;
        case okWellfield:
            memLogSec->appendPlainText(QStringLiteral("SCENARIO: ") + QString::fromStdString(scenario));
            memLogSec->appendPlainText(QStringLiteral("WELLFIELD: ") + QString::fromStdString(node.object->ObjName));
            break;
        case okBorehole:
            memLogSec->appendPlainText(
                QString::fromStdString(WellfieldExportRow(static_cast<const TObjectBorehole&>(*node.object))));
            break;
        default:
            break;
        }
    });
}

void TfrmMain::dx_btnWellfieldPumpClick() {}
