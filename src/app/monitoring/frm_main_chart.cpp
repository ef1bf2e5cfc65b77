// The monitoring charts of the main window: time series of the primary and
// secondary parameter with the standard's colour bands, pie and radar charts
// of chosen chemistry, pie symbols on the sites' markers, the chart reset
// every graph starts from, the chart editor and the export.
#include "app/monitoring/calc/site_evaluation.h"
#include "app/shell/frm_main.h"

#include "app/shell/busy_cursor.h"
#include "app/monitoring/frm_multi.h"
#include "app/monitoring/frm_param.h"
#include "database/dm_main.h"
#include "database/site_statistics.h"
#include "map/map_component.h"
#include "platform/chart/chart_editor.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_view.h"
#include "platform/chart/piper_view.h"
#include "platform/chart/series.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// The map layer every chart command looks up by name; each command that needs it returns early
// while the map has no such layer.
const QString kDataLayer = QStringLiteral("[DATA]");
// The table that the pie, the radar and the map pies read each chosen parameter's statistic from.
const QString kChemistry = QStringLiteral("Time Chemistry");

// The tables drawn as line series with points, matched by exact name; ChartSiteSeries draws any
// table in neither this list nor IsBarTable's as nothing.
bool IsLineTable(const QString& table)
{
    return table == QLatin1String("Time Chemistry") || table == QLatin1String("Time Waterlevel") ||
           table == QLatin1String("Time Flow");
}

// The tables drawn as stacked bars, which can be split into normal, warning and exceed parts by
// the site's standard.
bool IsBarTable(const QString& table)
{
    return table == QLatin1String("Time Rainfall") || table == QLatin1String("Time Discharge");
}

// The slice colour of the parameter at this position of the chosen list.
QColor SliceColour(int position)
{
    static const QColor colours[] = {QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
                                     QColor(255, 0, 255), QColor(0, 255, 255), QColor(0, 128, 0),
                                     QColor(255, 255, 255), QColor(0, 0, 0)};
    // Positions past the table share its last colour: position 9 clamps to 7 and gets black, and a
    // negative position gets red.
    return colours[std::clamp(position, 0, 7)];
}

// The sites of the result list in list order; the first of them is the site whose standard decides
// the line chart's bands.
QStringList ListedSites(const QListWidget& list)
{
    QStringList sites;
    for (int i = 0; i < list.count(); ++i)
        sites << list.item(i)->text();
    return sites;
}

// A series as the legend names it: with a secondary parameter on the chart,
// the site and the parameter, so a site's two series read apart.
QString SeriesTitle(const QString& site, const QString& field, bool twoParameters)
{
    // With a secondary parameter chosen, site "BH1" and field "EC" read "BH1 (EC)"; without one
    // the title is just "BH1".
    return twoParameters ? site + QStringLiteral(" (") + field + QLatin1Char(')') : site;
}

}  // namespace

// ------------------------------------------------------------------ shared state

int TfrmMain::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}

// Returns false without the "[DATA]" layer and leaves the site untouched, so a default TSite keeps
// -1 in all thresholds and gets no bands and no split bars.
bool TfrmMain::ChartSiteRead(const QString& siteName, TSite& site)
{
    const int layer = pelGIS->LayerGetIndex(kDataLayer);
    if (layer < 0)
        return false;
    SiteReadFromLayer(layer, siteName, site);
    return true;
}

// The statistic the ribbon's toggle picks (code 1 to 4) over the monitoring date window; any other
// code gives 0, the same "no value" SiteStatistic uses.
double TfrmMain::ChartStatisticValue(const QString& table, const QString& field, const QString& site)
{
    SiteStatistics& stats = Statistics();
    const DateWindow window = MonitorDateWindow();
    switch (StatisticDown()) {
    case 1:
        return stats.DataMinValue(table, field, site, window);
    case 2:
        return stats.DataMaxValue(table, field, site, window);
    case 3:
        return stats.DataAvgValue(table, field, site, window);
    case 4:
        return stats.DataLastValue(table, field, site, window);
    default:
        return 0;
    }
}

// ------------------------------------------------------------------ reset and bands

void TfrmMain::ChartReset()
{
    // The reusable objects live for the whole run: they leave the chart
    // before it frees everything else attached to it. The page then shows
    // the chart rather than the Piper diagram.
    for (chart::Series* s : {static_cast<chart::Series*>(FLineSeries.get()),
                             static_cast<chart::Series*>(FBarSeries.get()),
                             static_cast<chart::Series*>(FFitSeries.get())})
        if (s && s->parentChart())
            s->parentChart()->detach(*s);
    for (chart::BandTool* b : {FLowExceed.get(), FLowWarning.get(), FMidComply.get(), FTopExceed.get(),
                               FTopWarning.get()})
        if (b && b->parentChart())
            b->parentChart()->detach(*b);
    Chart->reset();
    // Clearing the redraw hook means MonitorChartRedraw does nothing until a draw command sets it
    // again at its end.
    FGraphDraw = nullptr;
    FGraphNode = nullptr;
    FMonitorChartDraw = nullptr;
    if (FChartStack)
        FChartStack->setCurrentWidget(Chart);
}

// Switches all five bands together; each band object is dereferenced, so all five must exist.
void TfrmMain::ChartBandsActivate(bool active)
{
    for (chart::BandTool* b : {FTopExceed.get(), FTopWarning.get(), FMidComply.get(), FLowWarning.get(),
                               FLowExceed.get()})
        b->active = active;
}

// Only AbsHi decides whether the site has a standard: at -1 the bands are switched off and
// FChartStandard stays false for ChartSiteSeries.
void TfrmMain::ChartBandsSet(const TSite& site)
{
    if (site.AbsHi == -1) {
        FChartStandard = false;
        ChartBandsActivate(false);
        return;
    }
    FChartStandard = true;
    ChartBandsActivate(true);
    SiteStatistics& stats = Statistics();
    // The primary field's maximum in the date window, asked with no site named.
    const double M = stats.DataMaxValue(FPriTable, FPriField, QString(), MonitorDateWindow());
    // The top band must reach past both the data and AbsHi: with AbsHi 50 and a maximum of 80, B
    // is 80 and the top exceed band runs from 50 to 160; with a maximum of 30 it runs from 50 to
    // 100.
    const double B = M >= site.AbsHi ? M : site.AbsHi;
    // Each band takes its end before its start; the five stack from 0 up to AbsLo, RecLo, RecHi,
    // AbsHi and 2×B.
    const auto set = [](chart::BandTool& band, double end, double start) {
        band.end = end;
        band.start = start;
    };
    set(*FTopExceed, 2 * B, site.AbsHi);
    set(*FTopWarning, site.AbsHi, site.RecHi);
    set(*FMidComply, site.RecHi, site.RecLo);
    set(*FLowWarning, site.RecLo, site.AbsLo);
    set(*FLowExceed, site.AbsLo, 0);
    Chart->scheduleRefresh();
}

// ------------------------------------------------------------------ one site's series

void TfrmMain::ChartSiteSeries(const QString& siteName, ChartWhich which, int lineWidth)
{
    // The primary or the secondary parameter's table and field; a parameter not chosen draws
    // nothing and leaves the axis title alone.
    const bool primary = which == ChartWhich::Primary;
    const QString& table = primary ? FPriTable : FSecTable;
    const QString& field = primary ? FPriField : FSecField;
    if (table.isEmpty() || field.isEmpty())
        return;
    (primary ? Chart->look.left : Chart->look.right).title = field;
    db::Query query(&FContext.dm->adoAccess);
    SiteStatistics& stats = Statistics();
    // The query's rows give the date in column 0 and the value in column 1, as the series builders
    // read them with asFloat.
    stats.DataSeriesOpen(siteName, table, field, query, MonitorDateWindow());
    if (IsLineTable(table)) {
        // The bands show only while the chart's first site has a standard.
        ChartBandsActivate(primary && FChartStandard);
        ChartLineSeriesAdd(siteName, which, query, lineWidth);
    } else if (IsBarTable(table)) {
        ChartBandsActivate(false);
        ChartBarSeriesAdd(siteName, which, query);
    } else if (!primary) {
        ChartBandsActivate(false);
    }
    query.close();
}

void TfrmMain::ChartLineSeriesAdd(const QString& siteName, ChartWhich which, db::Query& query, int lineWidth)
{
    // A site without rows in the window adds no series, so the legend does not name it.
    if (query.eof())
        return;
    const bool primary = which == ChartWhich::Primary;
    auto* series = Chart->create<chart::LineSeries>();
    series->title = SeriesTitle(siteName, primary ? FPriField : FSecField, !FSecField.isEmpty());
    series->xDates = true;
    series->allowSinglePoint = true;
    series->penWidth = lineWidth;
    // The primary parameter is solid with circles on the left axis, the secondary dotted with
    // squares on the right.
    series->penStyle = primary ? Qt::SolidLine : Qt::DotLine;
    series->axis = primary ? chart::Axis::Left : chart::Axis::Right;
    series->pointsVisible = true;
    series->pointer = primary ? chart::LineSeries::Pointer::Circle : chart::LineSeries::Pointer::Square;
    series->pointerSize = lineWidth + 2;
    for (; !query.eof(); query.next())
        series->addXY(query.asFloat(0), query.asFloat(1));
}

void TfrmMain::ChartBarSeriesAdd(const QString& siteName, ChartWhich which, db::Query& query)
{
    // The layer is needed to read the site's thresholds for the split.
    if (query.eof() || pelGIS->LayerGetIndex(kDataLayer) < 0)
        return;
    // The group is the number of series already on the chart, so the bars of one call stack only
    // among themselves: with two series present, all bars of this call share group 2.
    const int group = static_cast<int>(Chart->series().size());
    TSite site;
    ChartSiteRead(siteName, site);
    const chart::Axis axis = which == ChartWhich::Primary ? chart::Axis::Left : chart::Axis::Right;
    const QString title =
        SeriesTitle(siteName, which == ChartWhich::Primary ? FPriField : FSecField, !FSecField.isEmpty());
    const auto create = [&](const QString& title) {
        auto* bars = Chart->create<chart::BarSeries>();
        bars->stackGroup = group;
        bars->stacked = true;
        bars->title = title;
        bars->xDates = true;
        bars->axis = axis;
        return bars;
    };
    // Bars split only when all four thresholds have values and "cx_cbxChartLineStd" is set;
    // otherwise one plain series holds the values as read.
    const bool split = site.RecLo != -1 && site.AbsLo != -1 && site.RecHi != -1 && site.AbsHi != -1 &&
                       FRibbon->value(QStringLiteral("cx_cbxChartLineStd")).toBool();
    if (!split) {
        chart::BarSeries* plain = create(title);
        for (; !query.eof(); query.next())
            plain->addXY(query.asFloat(0), query.asFloat(1));
        return;
    }
    // The three series stack in this order, normal at the bottom; every date gets a point in all
    // three so the stacks stay aligned.
    chart::BarSeries* normal = create(title);
    chart::BarSeries* warning = create(title);
    chart::BarSeries* exceed = create(title);
    warning->colour = FRibbon->value(QStringLiteral("dx_cmbStatusAreaWarning")).value<QColor>();
    exceed->colour = FRibbon->value(QStringLiteral("dx_cmbStatusAreaExceed")).value<QColor>();
    // Only the normal part is named in the legend, once per site.
    warning->inLegend = false;
    exceed->inLegend = false;
    for (; !query.eof(); query.next()) {
        const double x = query.asFloat(0);
        const double v = query.asFloat(1);
        // With RecHi 10 and AbsHi 20: a value of 5 stacks 5, 0, 0; 15 stacks 10, 5, 0; 25 stacks
        // 10, 10, 5, so each stack's height is the value.
        if (v < site.RecHi) {
            normal->addXY(x, v);
            warning->addXY(x, 0);
            exceed->addXY(x, 0);
        } else if (v < site.AbsHi) {
            normal->addXY(x, site.RecHi);
            warning->addXY(x, v - site.RecHi);
            exceed->addXY(x, 0);
        } else {
            normal->addXY(x, site.RecHi);
            warning->addXY(x, site.AbsHi - site.RecHi);
            exceed->addXY(x, v - site.AbsHi);
        }
    }
}

// ------------------------------------------------------------------ time series

void TfrmMain::dx_btnChartLineClick()
{
    // Without a primary parameter or the sites layer there is nothing to draw.
    if (FPriField.isEmpty() || pelGIS->LayerGetIndex(kDataLayer) < 0)
        return;
    BusyCursor busy(*this);
    // The chart is refreshed once when the command leaves, after all series have been added.
    Finally closing{[this] { Chart->refresh(); }};
    ChartReset();
    Chart->look.titleVisible = true;
    Chart->look.title = QStringLiteral("Time Series ") + FPriField;
    // The bands join the chart only while the standard check box is set; they sit on the left
    // axis, without outline, half transparent.
    if (FRibbon->value(QStringLiteral("cx_cbxChartLineStd")).toBool()) {
        for (chart::BandTool* b : {FLowExceed.get(), FLowWarning.get(), FMidComply.get(), FTopExceed.get(),
                                   FTopWarning.get()}) {
            Chart->attach(*b);
            b->axis = chart::Axis::Left;
            b->outlineVisible = false;
            b->transparency = 50;
        }
    }
    const QStringList sites = ListedSites(*lbxResult);
    for (int i = 0; i < sites.size(); ++i) {
        // Only the first listed site's standard sets the bands, for every site drawn after it.
        if (i == 0) {
            TSite site;
            ChartSiteRead(sites[i], site);
            ChartBandsSet(site);
            // Without a standard the chart has no bands: the title says why.
            if (!SiteHasStandard(site)) {
                Chart->look.title += QStringLiteral(" (no standard)");
                SetStatusMessage(QStringLiteral("\"%1\" has no standard at %2: the chart shows no bands.")
                                     .arg(FPriField, sites[i]));
            }
        }
        // Each site adds its secondary series (width 1) before its primary one (width 3 for the
        // first site, 2 for the others).
        ChartSiteSeries(sites[i], ChartWhich::Secondary, 1);
        ChartSiteSeries(sites[i], ChartWhich::Primary, i == 0 ? 3 : 2);
    }
    cx_pctMain->setCurrentWidget(cx_tshChart);
    // Remembered so a later change can draw this chart again without the user pressing the button.
    FMonitorChartDraw = [this] { dx_btnChartLineClick(); };
}

// Draws the last chart again and returns to the page that was showing, since every draw command
// switches to the chart tab.
void TfrmMain::MonitorChartRedraw()
{
    if (!FMonitorChartDraw)
        return;
    QWidget* shown = cx_pctMain->currentWidget();
    // Called through a copy: the drawing itself resets FMonitorChartDraw in ChartReset and assigns
    // it anew, which would destroy the function object being run.
    const std::function<void()> draw = FMonitorChartDraw;
    draw();
    cx_pctMain->setCurrentWidget(shown);
}

void TfrmMain::dx_btnChartParamClick()
{
    if (StatusPanel(3) == QLatin1String("None"))
        return;
    QAction* button = FRibbon->action(QStringLiteral("dx_btnChartParam"));
    // Every press drops the secondary parameter; an unchecked button therefore draws the chart
    // with the primary alone and shows "Add" again.
    FSecTable.clear();
    FSecField.clear();
    button->setText(QStringLiteral("Add"));
    if (button->isChecked()) {
        // A choice from the primary table refreshes the sites layer, which
        // redraws the chart on show; the line chart below is this command's
        // one drawing, so the refresh leaves the chart alone.
        std::function<void()> shown = std::exchange(FMonitorChartDraw, nullptr);
        // Restores the saved redraw only if nothing during the choice set a new one.
        Finally keep{[&] {
            if (!FMonitorChartDraw)
                FMonitorChartDraw = std::move(shown);
        }};
        // An empty field (the choice dropped) keeps the button's text "Add".
        ParamSelect(FSecTable, FSecField);
        if (!FSecField.isEmpty())
            button->setText(FSecField);
    }
    // Always redraws, whether a secondary parameter was added or removed.
    dx_btnChartLineClick();
}

// ------------------------------------------------------------------ pie and radar

namespace {

// Shows the multi-parameter dialog; true when confirmed with OK and at least
// the minimum of fields chosen (else the message tooFew is shown).
bool ChooseChemistry(TfrmMain& window, qsizetype minimum, const QString& tooFew)
{
    // The dialog is made on first use and kept, so its chosen parameters carry over between the
    // pie and radar commands.
    if (!window.frmMulti)
        window.frmMulti = new TfrmMulti(*window.Context().dm, *window.Context().dialogs, &window);
    if (window.ModalExec(*window.frmMulti) != QDialog::Accepted)
        return false;
    // The pie asks for at least 2 fields, the radar for at least 3.
    if (window.frmMulti->chosenParams().size() < minimum) {
        window.Context().dialogs->showMessage(platform::MessageIcon::Information, tooFew);
        return false;
    }
    return true;
}

}  // namespace

void TfrmMain::ChartPieAdd(const QString& siteName)
{
    // Values follow the chosen list's order, one per parameter.
    const QStringList params = frmMulti->chosenParams();
    std::vector<double> values;
    for (const QString& param : params)
        values.push_back(ChartStatisticValue(kChemistry, param, siteName));
    // A site without values for these parameters (a rain or flow gauge) gets no pie.
    if (std::none_of(values.begin(), values.end(), [](double v) { return v > 0; }))
        return;
    auto* pie = Chart->create<chart::PieSeries>();
    pie->title = siteName;
    pie->rotation = 90;
    pie->marksVisible = true;
    pie->marks = FRibbon->value(QStringLiteral("cx_cbxChartPiePercentage")).toBool()
                     ? chart::PieSeries::Marks::LabelPercent
                     : chart::PieSeries::Marks::LabelValue;
    pie->markArrowColour = Qt::black;
    pie->markDecimals = 2;  // as the sites layer keeps the statistics
    // Slices go in reverse order, each keeping its list position's colour: parameters A, B, C add
    // C in blue, then B in green, then A in red.
    for (int i = static_cast<int>(params.size()) - 1; i >= 0; --i)
        pie->addSlice(values[static_cast<std::size_t>(i)], params[i], SliceColour(i));
}

void TfrmMain::MapPieSet(const QString& siteName)
{
    const int layer = pelGIS->LayerGetIndex(kDataLayer);
    if (layer < 0)
        return;
    // Each parameter appends ":value" to this start: rounded values 12.5 and -0.4 give "0:0:13:0",
    // the +0.0 above turning -0 into 0.
    QString text = QStringLiteral("0:0");
    for (const QString& param : frmMulti->chosenParams()) {
        // Whole numbers, halves away from zero; never "-0".
        const double v = std::round(ChartStatisticValue(kChemistry, param, siteName)) + 0.0;
        text += QLatin1Char(':') + QString::number(v, 'f', 0);
    }
    // Sets the chart of the feature whose "SiteName" matches, at the size in "cx_sedMapPieSize".
    pelGIS->FeatureSetChart(layer, QStringLiteral("SiteName"), siteName, text, 0,
                            FRibbon->value(QStringLiteral("cx_sedMapPieSize")).toInt());
}

void TfrmMain::dx_btnChartPieClick()
{
    if (pelGIS->LayerGetIndex(kDataLayer) < 0)
        return;
    if (!ChooseChemistry(*this, 2, QStringLiteral("Al least 2 parameters are required for a pie graph!")))
        return;
    ChartPieDraw();
}

void TfrmMain::ChartPieDraw()
{
    BusyCursor busy(*this);
    ChartReset();
    Chart->look.titleVisible = true;
    Chart->look.title = QStringLiteral("Pie Graphs");
    Chart->look.wallsVisible = false;
    // With the spatial button checked each site's pie is also put on its map marker.
    const bool spatial = FRibbon->action(QStringLiteral("dx_btnChartPieSpatial"))->isChecked();
    for (const QString& site : ListedSites(*lbxResult)) {
        ChartPieAdd(site);
        if (spatial)
            MapPieSet(site);
    }
    cx_pctMain->setCurrentWidget(cx_tshChart);
    // The map repaints to show the marker pies just set.
    pelGIS->ControlRefresh();
    Chart->look.legendVisible = true;
    Chart->refresh();
    FMonitorChartDraw = [this] { ChartPieDraw(); };
}

// Runs the clearing only when the button has just been unchecked; while it is checked the pies
// come from ChartPieDraw.
void TfrmMain::dx_btnChartPieSpatialClick()
{
    if (FRibbon->action(QStringLiteral("dx_btnChartPieSpatial"))->isChecked())
        return;
    const int layer = pelGIS->LayerGetIndex(kDataLayer);
    if (layer < 0)
        return;
    BusyCursor busy(*this);
    Finally closing{[this] {
        cx_prbStatusProgress->setValue(0);
        pelGIS->ControlRefresh();
    }};
    // The row count sizes the progress bar, one step per site cleared.
    db::Query count(&FContext.dm->adoAccess);
    count.addLine(QStringLiteral("SELECT COUNT(*) FROM [Site Info]"));
    count.open();
    // A maximum of 0 would show the bar busy.
    cx_prbStatusProgress->setMaximum(std::max(static_cast<int>(count.asFloat(0)), 1));
    count.close();
    db::Query rows(&FContext.dm->adoAccess);
    rows.addLine(QStringLiteral("SELECT [SiteName] FROM [Site Info]"));
    rows.open();
    for (; !rows.eof(); rows.next()) {
        const QString name = rows.value(0).toString();
        // The loop stops at the first row with an empty name; rows after it are not cleared.
        if (name.isEmpty())
            break;
        // An empty text with size 0 for each site's feature.
        pelGIS->FeatureSetChart(layer, QStringLiteral("SiteName"), name, QString(), 0, 0);
        cx_prbStatusProgress->setValue(cx_prbStatusProgress->value() + 1);
        // Lets the progress bar repaint while keeping clicks and keys out until the loop ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    rows.close();
}

void TfrmMain::ChartRadarAdd(const QString& siteName)
{
    // One radar series per site, with one point per chosen parameter in list order; a parameter
    // without a statistic adds 0.
    auto* radar = Chart->create<chart::RadarSeries>();
    radar->title = siteName;
    radar->circleLabels = true;
    radar->penWidth = 2;
    for (const QString& param : frmMulti->chosenParams())
        radar->add(ChartStatisticValue(kChemistry, param, siteName), param);
}

void TfrmMain::dx_btnChartRadarClick()
{
    if (pelGIS->LayerGetIndex(kDataLayer) < 0)
        return;
    if (!ChooseChemistry(*this, 3, QStringLiteral("Al least 3 parameters are required for a radar graph!")))
        return;
    ChartRadarDraw();
}

void TfrmMain::ChartRadarDraw()
{
    BusyCursor busy(*this);
    Finally closing{[this] { Chart->refresh(); }};
    ChartReset();
    Chart->look.titleVisible = true;
    Chart->look.title = QStringLiteral("Radar Graph");
    for (const QString& site : ListedSites(*lbxResult))
        ChartRadarAdd(site);
    cx_pctMain->setCurrentWidget(cx_tshChart);
    FMonitorChartDraw = [this] { ChartRadarDraw(); };
}

// ------------------------------------------------------------------ editor and export

void TfrmMain::ChartDblClick()
{
    // The editor of whichever the page shows, the chart or the Piper diagram.
    if (FChartStack && FChartStack->currentWidget() == Piper) {
        // Edits the Piper diagram when the stack shows it, else the chart below.
        chart::ChartEditor editor(*Piper, this);
        ModalExec(editor);
        return;
    }
    chart::ChartEditor editor(*Chart, this);
    ModalExec(editor);
}

void TfrmMain::dx_btnChartOfficeClick()
{
    // The page's picture, whichever of the chart and the diagram is on show.
    QWidget* shown = FChartStack ? FChartStack->currentWidget() : Chart;
    // Without the stack the chart itself is exported.
    chart::ExportChart(*shown, *FContext.dialogs);
}
