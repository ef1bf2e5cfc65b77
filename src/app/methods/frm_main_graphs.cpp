// The method graphs: the focused EARTH, SVF or CRD object's rainfall bars
// with its observed and fitted water levels, or the Herold object's flow and
// separated baseflow, drawn on the window's reusable series.
#include "app/shell/frm_main.h"
#include "model/baseflow_methods.h"
#include "model/kinds.h"
#include "model/recharge_methods.h"
#include "platform/chart/chart_view.h"
#include "platform/chart/series.h"
#include "platform/tree/object_tree.h"

namespace {

// A reusable series attached for a method graph.
void SetUpSeries(chart::ChartView& view, chart::XYSeries& series, const QString& title, chart::Axis axis,
                 const QColor& colour)
{
    view.attach(series);
    series.title = title;
    series.axis = axis;
    series.xDates = true;
    series.colour = colour;
    series.transparency = 30;
    // Only line series get the point and pen settings; the bar series keeps its own.
    if (auto* line = dynamic_cast<chart::LineSeries*>(&series)) {
        line->allowSinglePoint = true;
        line->pointsVisible = false;
        line->penWidth = 1;
    }
}

// Fit entry i belongs to the date of entry i of the driving series.
void AddFit(chart::XYSeries& fit, const TTimeSeriesArray& dates, const TTimeSeriesArray& values, std::size_t i)
{
    // The fit may be shorter than the driving series, and entries past its end are skipped. Each
    // fit value is plotted at the driving entry's date, not at a date of its own.
    if (i < values.size())
        fit.addXY(dates[i].t, values[i].f);
}

}  // namespace

void TfrmMain::MethodGraph(TObjectBase& object, bool freshSetup)
{
    // Any other kind leaves the chart as it is.
    switch (object.ObjType) {
    case okEarth:
        GraphEarth(freshSetup);
        break;
    case okSVF:
        GraphSVF(freshSetup);
        break;
    case okCRD:
        GraphCRD(freshSetup);
        break;
    case okHerold:
        GraphHerold(freshSetup);
        break;
    default:
        break;
    }
}

namespace {

void WaterLevelGraph(TfrmMain& window, const QString& title, bool setup)
{
    // Without a focused node holding a water-level method, the function returns before the chart
    // is touched.
    auto* method = window.FNode ? dynamic_cast<TWaterLevelMethod*>(window.FNode->object.get()) : nullptr;
    if (!method)
        return;
    chart::ChartView& view = *window.Chart;
    // Only a fresh setup resets the chart, remembers the graph node and sets the titles and
    // series. Otherwise just the data is redrawn on the existing look.
    if (setup) {
        window.ChartReset();
        window.FGraphNode = window.FNode;
        view.look.title = title;
        view.look.left.title = QStringLiteral("Rainfall (mm/month)");
        view.look.right.title = QStringLiteral("Water Level (mbgl)");
        view.look.right.gridVisible = true;
        // The right axis is inverted, so larger water-level values plot lower.
        view.look.right.inverted = true;
        view.look.bottom.titleVisible = false;
        SetUpSeries(view, *window.FBarSeries, QStringLiteral("Rainfall"), chart::Axis::Left, QColor(0, 255, 255));
        SetUpSeries(view, *window.FFitSeries, QStringLiteral("Fit"), chart::Axis::Right, QColor(255, 0, 0));
        SetUpSeries(view, *window.FLineSeries, QStringLiteral("Water Level"), chart::Axis::Right, QColor(0, 0, 255));
    }
    const TTimeSeriesArray& rain = method->GetRainArray();
    const TTimeSeriesArray& fit = method->GetFitArray();
    // Each series is cleared before it is refilled, so a redraw does not stack a second copy of
    // the points.
    window.FBarSeries->clear();
    window.FFitSeries->clear();
    for (std::size_t i = 0; i < rain.size(); ++i) {
        window.FBarSeries->addXY(rain[i].t, rain[i].f);
        AddFit(*window.FFitSeries, rain, fit, i);
    }
    // Levels are drawn on their own dates, which need not match the monthly rainfall dates.
    window.FLineSeries->clear();
    for (const TTimeSeries& level : method->GetLevelArray())
        window.FLineSeries->addXY(level.t, level.f);
    view.refresh();
}

}  // namespace

// Stores the drawing and its node, which RunResultsFollow replays after a run.
void TfrmMain::GraphRemember(std::function<void(tree::Node*)> draw, tree::Node* node)
{
    // Called after the drawing's own reset, which forgets any earlier graph.
    FGraphDraw = std::move(draw);
    FGraphNode = node;
}

void TfrmMain::RunResultsFollow()
{
    // The focused object is shown again before the remembered graph is redrawn.
    FocusedObjectShowAgain();
    if (FGraphDraw && FGraphNode) {
        // The drawing resets the chart, which forgets the graph; it is remembered again.
        const std::function<void(tree::Node*)> draw = FGraphDraw;
        draw(FGraphNode);
    }
}

void TfrmMain::ChartBlank()
{
    ChartReset();
    // Besides the reset, the chart title and the three axis titles are emptied, so no earlier
    // method's labels remain.
    for (QString* title : {&Chart->look.title, &Chart->look.left.title, &Chart->look.right.title,
                           &Chart->look.bottom.title})
        title->clear();
    Chart->refresh();
}

void TfrmMain::GraphEarth(bool setup)
{
    WaterLevelGraph(*this, QStringLiteral("EARTH Method"), setup);
}

void TfrmMain::GraphSVF(bool setup)
{
    WaterLevelGraph(*this, QStringLiteral("Saturated Volume Fluctuation Method"), setup);
}

void TfrmMain::GraphCRD(bool setup)
{
    WaterLevelGraph(*this, QStringLiteral("Cumulative Rainfall Departure Method"), setup);
}

void TfrmMain::GraphHerold(bool setup)
{
    // This follows the same guard as the water-level graphs: only a focused Herold object is
    // drawn.
    auto* method = FNode ? dynamic_cast<TObjectHerold*>(FNode->object.get()) : nullptr;
    if (!method)
        return;
    if (setup) {
        ChartReset();
        FGraphNode = FNode;
        Chart->look.title = QStringLiteral("Herold Baseflow Seperation");
        Chart->look.left.title = QStringLiteral("Flow (m³/month)");
        Chart->look.left.gridVisible = true;
        Chart->look.bottom.titleVisible = false;
        // Flow and fit share the left axis, and no bar series is set up for this graph.
        SetUpSeries(*Chart, *FLineSeries, QStringLiteral("Flow"), chart::Axis::Left, QColor(0, 0, 255));
        SetUpSeries(*Chart, *FFitSeries, QStringLiteral("Fit"), chart::Axis::Left, QColor(255, 0, 0));
    }
    const TTimeSeriesArray& flow = method->GetFlowArray();
    const TTimeSeriesArray& fit = method->GetFitArray();
    FLineSeries->clear();
    FFitSeries->clear();
    // Fit entry i is plotted at the date of flow entry i.
    for (std::size_t i = 0; i < flow.size(); ++i) {
        FLineSeries->addXY(flow[i].t, flow[i].f);
        AddFit(*FFitSeries, flow, fit, i);
    }
    Chart->refresh();
}
