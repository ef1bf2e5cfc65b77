// The main window's charts: time series with the standard's bands, stacked
// bars on a date axis, pie and radar of chosen chemistry with the map pies,
// the Piper diagram and a method graph, over a monitoring database and a
// "[DATA]" layer the tests make.
#include "app/monitoring/calc/site_evaluation.h"
#include "app/shell/frm_main.h"
#include "app/monitoring/frm_multi.h"
#include "app/monitoring/frm_param.h"
#include "database/schema.h"
#include "map/map_component.h"
#include "base/day_count.h"
#include "model/baseflow_methods.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "model/recharge_methods.h"
#include "platform/chart/chart_view.h"
#include "platform/chart/piper_view.h"
#include "platform/chart/series.h"
#include "platform/db/query.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QStackedWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const double kDay0 = EncodeDate(2020, 1, 1);
const QStringList kIons = {"Ca mg/l", "Mg mg/l", "Na mg/l", "K mg/l", "Cl mg/l", "SO4 mg/l"};

struct Thresholds {
    double AbsLo, RecLo, RecHi, AbsHi;
};

struct ChartWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};
    QString path = folder.file("monitoring.sqlite");
    db::Connection writer;
    int dataLayer = -1;
    std::vector<std::pair<QString, Thresholds>> standards;
    QStringList listed;

    explicit ChartWindow(const QStringList& ions = kIons)
    {
        window.FormShow();
        db::CreateDatabaseFile(path);
        writer.open(path);
        std::vector<std::string> chem;
        for (const QString& ion : ions)
            chem.push_back(ion.toStdString());
        for (const schema::MonitoringTable& table : schema::MonitoringTables())
            writer.exec(QString::fromStdString(schema::CreateStatement(table, chem)));
        window.resize(1000, 700);
        window.show();
        QApplication::processEvents();
    }

    // A site of "Site Info", listed in the selection list once connected (a
    // connect empties the list); its thresholds go into "[DATA]" then too.
    void site(const char* name, std::optional<Thresholds> t = std::nullopt)
    {
        db::Query insert(&writer);
        insert.addLine(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                                      "VALUES (:s, :x, 0, 0, 'B')"));
        insert.setParameter("s", QString::fromLatin1(name));
        insert.setParameter("x", double(listed.size()));
        insert.execSql();
        if (t)
            standards.emplace_back(QString::fromLatin1(name), *t);
        listed << QString::fromLatin1(name);
    }

    // Connects through the command, which builds "[DATA]".
    void connect()
    {
        folder.dialogs->expectOpenFile("Connect to database...", path, "Karvelin Database (*.xlsx *.xls *.mdb *.accdb *.sqlite)");
        window.dx_btnDatabaseConnectClick();
        dataLayer = window.pelGIS->LayerGetIndex(QStringLiteral("[DATA]"));
        ASSERT_GE(dataLayer, 0);
        window.lbxResult->addItems(listed);
        for (const auto& [name, t] : standards) {
            const auto set = [&](const char* field, double v) {
                window.pelGIS->QueryUpdateFieldValue(dataLayer, "SiteName", name, field, QString::number(v));
            };
            set("Abs(Low)", t.AbsLo);
            set("Rec(Low)", t.RecLo);
            set("Rec(High)", t.RecHi);
            set("Abs(High)", t.AbsHi);
        }
        window.cx_pctMain->setCurrentWidget(window.cx_tshChart);
        QApplication::processEvents();
    }

    void rows(const char* table, const char* field, const char* site, std::vector<std::pair<double, double>> values)
    {
        for (const auto& [day, v] : values) {
            db::Query insert(&writer);
            insert.addLine(QStringLiteral("INSERT INTO [%1] ([SiteName],[DateTimeMeas],[%2]) VALUES (:s, :d, :v)")
                               .arg(QString::fromLatin1(table), QString::fromLatin1(field)));
            insert.setParameter("s", QString::fromLatin1(site));
            insert.setParameter("d", kDay0 + day);
            insert.setParameter("v", v);
            insert.execSql();
        }
    }

    // One chemistry row of a site, fields and values in pairs.
    void chemistry(const char* site, double day, std::vector<std::pair<QString, double>> values)
    {
        db::Query insert(&writer);
        QStringList fields{"[SiteName]", "[DateTimeMeas]"}, params{":s", ":d"};
        for (std::size_t i = 0; i < values.size(); ++i) {
            fields << "[" + values[i].first + "]";
            params << QStringLiteral(":v%1").arg(i);
        }
        insert.addLine("INSERT INTO [Time Chemistry] (" + fields.join(',') + ") VALUES (" + params.join(',') + ")");
        insert.setParameter("s", QString::fromLatin1(site));
        insert.setParameter("d", kDay0 + day);
        for (std::size_t i = 0; i < values.size(); ++i)
            insert.setParameter(QStringLiteral("v%1").arg(i), values[i].second);
        insert.execSql();
    }

    // The multi-parameter dialog answers OK with these parameters chosen in this order.
    void choose(const QStringList& params)
    {
        window.ModalExec = [params](QDialog& dialog) {
            auto& multi = dynamic_cast<TfrmMulti&>(dialog);
            multi.FormShow();
            multi.cx_btnRemoveAllClick();
            for (const QString& p : params) {
                multi.markAvailable({p});
                multi.cx_btnAddParamsClick();
            }
            return int(QDialog::Accepted);
        };
    }

    QImage render()
    {
        window.Chart->refresh();
        QApplication::processEvents();
        return window.Chart->grab().toImage();
    }

    template <class T>
    std::vector<T*> series() const
    {
        std::vector<T*> found;
        for (chart::Series* s : window.Chart->series())
            if (auto* t = dynamic_cast<T*>(s))
                found.push_back(t);
        return found;
    }
};

QColor At(const QImage& image, QPointF p)
{
    return image.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

bool Near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether the colour shows somewhere within a bar's width of (x, y).
bool NearAlongRow(const QImage& image, const chart::ChartView& chart, double x, double y, const QColor& colour)
{
    const QPointF from = chart.mapToPixel({x - chart.barWidth(), y});
    const QPointF to = chart.mapToPixel({x + chart.barWidth(), y});
    for (double px = from.x(); px <= to.x(); px += 1)
        if (Near(At(image, {px, from.y()}), colour, 8))
            return true;
    return false;
}

// A colour at 50 % over the white plot.
QColor HalfOverWhite(const QColor& c)
{
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

} // namespace

TEST(MonitoringCharts, TimeSeriesLinesWithTheFirstSitesBands)
{
    ChartWindow t;
    t.site("BH1", Thresholds{2, 5, 10, 20});
    t.site("BH2");
    t.rows("Time Waterlevel", "WaterLevel mbgl", "BH1", {{0, 4}, {10, 12}, {20, 30}});
    t.rows("Time Waterlevel", "WaterLevel mbgl", "BH2", {{10, 5}, {20, 6}});
    t.connect();
    t.window.FPriTable = "Time Waterlevel";
    t.window.FPriField = "WaterLevel mbgl";
    // The chart before (the well field's) named its bottom axis in hours.
    chart::ChartView& chart = *t.window.Chart;
    chart.look.bottom.title = "Time (hrs)";
    t.window.dx_btnChartLineClick();

    EXPECT_EQ(chart.look.title, "Time Series WaterLevel mbgl");
    EXPECT_TRUE(chart.look.bottom.title.isEmpty()) << "a date axis is no time in hours";
    EXPECT_TRUE(chart.look.titleVisible);
    EXPECT_EQ(chart.look.left.title, "WaterLevel mbgl");
    const auto lines = t.series<chart::LineSeries>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->title, "BH1");
    EXPECT_EQ(lines[0]->penWidth, 3);
    EXPECT_EQ(lines[0]->pointerSize, 5);
    EXPECT_EQ(lines[1]->title, "BH2");
    EXPECT_EQ(lines[1]->penWidth, 2);
    EXPECT_EQ(lines[1]->points().size(), 2u);

    // Bands: lowest first; the top one ends at twice the larger of AbsHi and the all-sites maximum.
    ASSERT_EQ(chart.bands().size(), 5u);
    EXPECT_EQ(chart.bands()[0], t.window.FLowExceed.get());
    EXPECT_TRUE(t.window.FTopExceed->active);
    EXPECT_EQ(std::minmax(t.window.FTopExceed->start, t.window.FTopExceed->end), std::minmax(20.0, 60.0));
    EXPECT_EQ(std::minmax(t.window.FMidComply->start, t.window.FMidComply->end), std::minmax(5.0, 10.0));

    const QImage image = t.render();
    const QColor comply = t.window.Ribbon()->value("dx_cmbStatusAreaComply").value<QColor>();
    const QColor warning = t.window.Ribbon()->value("dx_cmbStatusAreaWarning").value<QColor>();
    const QColor exceed = t.window.Ribbon()->value("dx_cmbStatusAreaExceed").value<QColor>();
    const double x = kDay0 + 0.5; // only the first point's marker is near
    EXPECT_TRUE(Near(At(image, chart.mapToPixel({x, 7.3})), HalfOverWhite(comply)));
    EXPECT_TRUE(Near(At(image, chart.mapToPixel({x, 16.3})), HalfOverWhite(warning)));
    EXPECT_TRUE(Near(At(image, chart.mapToPixel({x, 26.3})), HalfOverWhite(exceed)));
    // The points lie on their lines, in each series' colour, and no line has
    // the colour of a band: a site's line never reads as its status.
    const std::vector<QColor> bandColours{comply, warning, exceed};
    const QColor first = chart::PaletteColourBeside(0, bandColours);
    const QColor second = chart::PaletteColourBeside(1, bandColours);
    EXPECT_TRUE(Near(At(image, chart.mapToPixel({kDay0 + 10, 12})), first, 40));
    EXPECT_TRUE(Near(At(image, chart.mapToPixel({kDay0 + 20, 6})), second, 40));
    EXPECT_NE(first, second);
    for (const QColor& line : {first, second})
        for (const QColor& band : bandColours) {
            const int apart = std::abs(line.hsvHue() - band.hsvHue()) % 360;
            EXPECT_TRUE(line.hsvSaturation() < 25 || std::min(apart, 360 - apart) >= 45)
                << line.name().toStdString() << " beside " << band.name().toStdString();
        }

    // "Add" down with a flow parameter: each site's secondary series, dotted
    // with squares on the right axis, comes before its primary one.
    t.rows("Time Flow", "Flow m3", "BH1", {{0, 100}, {20, 300}});
    t.window.ModalExec = [](QDialog& dialog) {
        auto& param = dynamic_cast<TfrmParam&>(dialog);
        param.FormShow();
        EXPECT_TRUE(param.chooseTable("Time Flow"));
        EXPECT_TRUE(param.chooseField("Flow m3"));
        return int(QDialog::Accepted);
    };
    QAction* add = t.window.Ribbon()->action("dx_btnChartParam");
    add->setChecked(true);
    t.window.dx_btnChartParamClick();
    EXPECT_EQ(add->text(), "Flow m3");
    EXPECT_EQ(chart.look.right.title, "Flow m3");
    const auto withSecondary = t.series<chart::LineSeries>();
    ASSERT_EQ(withSecondary.size(), 3u);
    EXPECT_EQ(withSecondary[0]->axis, chart::Axis::Right);
    EXPECT_EQ(withSecondary[0]->penStyle, Qt::DotLine);
    EXPECT_EQ(withSecondary[0]->pointer, chart::LineSeries::Pointer::Square);
    EXPECT_EQ(withSecondary[0]->pointerSize, 3);
    EXPECT_EQ(withSecondary[1]->axis, chart::Axis::Left);
    // Two parameters: the legend names each series by site and parameter.
    EXPECT_EQ(withSecondary[0]->title, "BH1 (Flow m3)");
    EXPECT_EQ(withSecondary[1]->title, "BH1 (WaterLevel mbgl)");
    EXPECT_TRUE(t.window.FTopExceed->active);
    // Released: the secondary parameter is gone.
    add->setChecked(false);
    t.window.dx_btnChartParamClick();
    EXPECT_EQ(add->text(), "Add");
    EXPECT_EQ(t.series<chart::LineSeries>().size(), 2u);

    // A first site without a standard: the bands stay off, even after one with a standard.
    t.window.lbxResult->clear();
    t.window.lbxResult->addItems({"BH2", "BH1"});
    t.window.dx_btnChartLineClick();
    EXPECT_FALSE(t.window.FTopExceed->active);
    EXPECT_EQ(t.series<chart::LineSeries>()[0]->title, "BH2");
    // The title and the status bar say why there are no bands.
    EXPECT_EQ(chart.look.title, "Time Series WaterLevel mbgl (no standard)");
    EXPECT_EQ(t.window.StatusMessage(), "\"WaterLevel mbgl\" has no standard at BH2: the chart shows no bands.");

    // "Show Standard" unticked: no bands on the chart at all.
    t.window.Ribbon()->setValue("cx_cbxChartLineStd", false);
    t.window.dx_btnChartLineClick();
    EXPECT_TRUE(chart.bands().empty());
}

TEST(MonitoringCharts, BarsOnADateAxisSplitAtTheStandard)
{
    ChartWindow t;
    t.site("R1", Thresholds{2, 5, 10, 20});
    t.site("R2", Thresholds{-1, 5, 10, 20});
    t.rows("Time Rainfall", "Rainfall mm", "R1", {{0, 4}, {31, 10}, {60, 15}, {91, 20}, {121, 25}});
    t.rows("Time Rainfall", "Rainfall mm", "R2", {{0, 7}});
    t.connect();
    t.window.FPriTable = "Time Rainfall";
    t.window.FPriField = "Rainfall mm";
    t.window.dx_btnChartLineClick();

    // R1 splits into normal, warning and exceed stacked in one group; R2 (one threshold -1) stays plain.
    const auto bars = t.series<chart::BarSeries>();
    ASSERT_EQ(bars.size(), 4u);
    const double expected[3][5] = {{4, 10, 10, 10, 10}, {0, 0, 5, 10, 10}, {0, 0, 0, 0, 5}};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(bars[s]->stackGroup, 0);
        EXPECT_TRUE(bars[s]->stacked);
        ASSERT_EQ(bars[s]->points().size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(bars[s]->points()[i].y(), expected[s][i]) << s << " " << i;
    }
    EXPECT_TRUE(bars[0]->inLegend);
    EXPECT_FALSE(bars[1]->inLegend);
    EXPECT_EQ(bars[3]->title, "R2");
    EXPECT_EQ(bars[3]->stackGroup, 3);
    EXPECT_FALSE(t.window.FTopExceed->active); // bar tables switch the bands off

    chart::ChartView& chart = *t.window.Chart;
    const QImage image = t.render();
    EXPECT_TRUE(chart.bottomIsDate());
    const QColor exceed = t.window.Ribbon()->value("dx_cmbStatusAreaExceed").value<QColor>();
    const QColor warning = t.window.Ribbon()->value("dx_cmbStatusAreaWarning").value<QColor>();
    // Each group has its own place at a date, within a bar's width of it.
    EXPECT_TRUE(NearAlongRow(image, chart, kDay0 + 121, 22.5, exceed));
    EXPECT_TRUE(NearAlongRow(image, chart, kDay0 + 121, 15, warning));
    EXPECT_TRUE(NearAlongRow(image, chart, kDay0 + 91, 15, warning));

    // Unticked "Show Standard": plain bars only.
    t.window.Ribbon()->setValue("cx_cbxChartLineStd", false);
    t.window.dx_btnChartLineClick();
    EXPECT_EQ(t.series<chart::BarSeries>().size(), 2u);
}

TEST(MonitoringCharts, PieAndRadarOfChosenChemistry)
{
    ChartWindow t;
    t.site("C1");
    t.site("C2");
    t.chemistry("C1", 0, {{"Ca mg/l", 3.4}, {"Mg mg/l", 120}, {"Na mg/l", 9}});
    t.chemistry("C2", 0, {{"Ca mg/l", 12.5}, {"Mg mg/l", 7.8}});

    t.connect();
    // Too few parameters: the message, and the chart keeps what it had.
    t.choose({"Ca mg/l"});
    t.folder.dialogs->expectMessage(platform::MessageIcon::Information,
                                    "Al least 2 parameters are required for a pie graph!");
    t.window.dx_btnChartPieClick();
    EXPECT_TRUE(t.window.Chart->series().empty());

    t.choose({"Ca mg/l", "Mg mg/l", "Na mg/l"});
    t.window.Ribbon()->action("dx_btnChartPieSpatial")->setChecked(true);
    t.window.dx_btnChartPieClick();
    const auto pies = t.series<chart::PieSeries>();
    ASSERT_EQ(pies.size(), 2u);
    EXPECT_EQ(pies[0]->title, "C1");
    EXPECT_EQ(t.window.Chart->look.title, "Pie Graphs");
    // Slices from the last parameter to the first, each in its position's colour.
    const auto& slices = pies[0]->slices();
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].label, "Na mg/l");
    EXPECT_EQ(slices[0].value, 9);
    EXPECT_EQ(slices[0].colour, QColor(0, 0, 255));
    EXPECT_EQ(slices[2].label, "Ca mg/l");
    EXPECT_EQ(slices[2].value, 3.4);
    EXPECT_EQ(slices[2].colour, QColor(255, 0, 0));
    EXPECT_EQ(pies[1]->slices()[0].value, 0); // no sodium at C2

    // The map pies: whole numbers after "0:0", halves away from zero.
    const auto pieText = [&](int feature) {
        const auto* layer = dynamic_cast<gis::LayerVector*>(t.window.gisMap->layerAt(t.dataLayer));
        return layer->shapeAt(feature).params().chart.values;
    };
    EXPECT_EQ(pieText(0), "0:0:3:120:9");
    EXPECT_EQ(pieText(1), "0:0:13:8:0");
    // Releasing "Spatial View" clears every site's pie.
    t.window.Ribbon()->action("dx_btnChartPieSpatial")->setChecked(false);
    t.window.dx_btnChartPieSpatialClick();
    EXPECT_EQ(pieText(0), "");
    EXPECT_EQ(pieText(1), "");

    t.window.dx_btnChartRadarClick();
    const auto radars = t.series<chart::RadarSeries>();
    ASSERT_EQ(radars.size(), 2u);
    EXPECT_TRUE(t.series<chart::PieSeries>().empty());
    EXPECT_EQ(radars[1]->title, "C2");
    ASSERT_EQ(radars[1]->values().size(), 3u);
    EXPECT_EQ(radars[1]->values()[0].label, "Ca mg/l");
    EXPECT_EQ(radars[1]->values()[0].value, 12.5);
    EXPECT_EQ(radars[1]->penWidth, 2);
}

TEST(MonitoringCharts, PiperDiagramSkipsASiteWithoutCations)
{
    ChartWindow t;
    t.site("P1");
    t.site("P2"); // no chemistry in the window
    t.site("P3");
    const std::vector<std::pair<QString, double>> anions = {{"MAlk mg/l", 61.018}, {"Cl mg/l", 35.45}};
    auto p1 = anions;
    p1.insert(p1.end(), {{"Ca mg/l", 40.08}, {"Mg mg/l", 24.31}});
    auto p3 = anions;
    p3.insert(p3.end(), {{"Na mg/l", 22.99}});
    t.chemistry("P1", 0, p1);
    t.chemistry("P3", 0, p3);
    t.connect();
    t.folder.dialogs->expectMessage(
        platform::MessageIcon::Information,
        "Site P2 has a cation or anion sum of 0 in the date window and is not plotted.");
    t.window.dx_btnChartPiperClick();

    chart::PiperView& piper = *t.window.Piper;
    EXPECT_EQ(t.window.FChartStack->currentWidget(), &piper);
    EXPECT_EQ(piper.title, "Piper Plot");
    EXPECT_EQ(piper.lines().size(), 30u); // two triangles, three families of five lines
    ASSERT_EQ(piper.groups().size(), 3u);
    const auto& cations = piper.groups()[0].points;
    ASSERT_EQ(cations.size(), 2u);
    EXPECT_EQ(cations[0].label, "P1");
    EXPECT_EQ(cations[1].label, "P3"); // the site after the skipped one is still plotted
    EXPECT_NEAR(cations[0].at.x(), 0.25, 1e-6);
    EXPECT_NEAR(cations[0].at.y(), std::sqrt(3.0) / 4, 1e-6);
    EXPECT_NEAR(cations[1].at.x(), 1.0, 1e-6); // all sodium: the right corner
    EXPECT_NEAR(cations[0].radius, 5, 1e-9);
    // The palette by list position: P3 keeps position 2.
    EXPECT_EQ(cations[1].colour, chart::PaletteColour(2));
    EXPECT_FALSE(piper.legendTexts);

    // "Standard" down: bubbles take the point colour of the site's status by
    // the layer's statistic; a site without thresholds gets "No Data".
    const int layer = t.window.pelGIS->LayerGetIndex("[DATA]");
    const std::pair<const char*, const char*> record[] = {
        {"Abs(Low)", "2"}, {"Rec(Low)", "5"}, {"Rec(High)", "10"}, {"Abs(High)", "20"}, {"Last", "15"}};
    for (const auto& [field, value] : record)
        t.window.pelGIS->QueryUpdateFieldValue(layer, "SiteName", "P1", field, value);
    t.window.Ribbon()->action("dx_btnEvaluateStandard")->setChecked(true);
    t.window.lbxResult->clear();
    t.window.lbxResult->addItems({"P1", "P3"});
    t.window.dx_btnChartPiperClick();
    ASSERT_EQ(piper.groups()[2].points.size(), 2u);
    EXPECT_EQ(piper.groups()[2].points[0].colour, t.window.Ribbon()->value("dx_cmbStatusPointWarning").value<QColor>());
    EXPECT_EQ(piper.groups()[2].points[1].colour, t.window.Ribbon()->value("dx_cmbStatusUndefined").value<QColor>());
    EXPECT_EQ(piper.legendTitle, QStringList{"Evaluate: "});

    // The toolbar's export saves the diagram on show.
    const QString picture = t.folder.file("piper.png");
    t.folder.dialogs->expectSaveFile("Export Chart", picture);
    t.window.dx_btnChartOfficeClick();
    QImage saved(picture);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), piper.size());

    // A later chart brings the series chart back on the page.
    t.window.FPriTable = "Time Waterlevel";
    t.window.FPriField = "WaterLevel mbgl";
    t.window.dx_btnChartLineClick();
    EXPECT_EQ(t.window.FChartStack->currentWidget(), t.window.Chart);
}

TEST(MonitoringCharts, PiperNitrateJoinsTheChlorideCorner)
{
    // The column's letter case differs from the name looked for.
    ChartWindow t(QStringList(kIons) << "no3 MG/L");
    t.site("N1");
    // One meq each of alkalinity, chloride, nitrate and sulphate; calcium only.
    t.chemistry("N1", 0, {{"Ca mg/l", 20.04}, {"MAlk mg/l", 61.018}, {"Cl mg/l", 35.45}, {"no3 MG/L", 62.0},
                          {"SO4 mg/l", 48.03}});
    t.connect();
    t.window.dx_btnChartPiperClick();

    const chart::PiperView& piper = *t.window.Piper;
    ASSERT_EQ(piper.groups().size(), 3u);
    ASSERT_EQ(piper.groups()[1].points.size(), 1u);
    // Fractions 1/4 alkalinity, 2/4 chloride plus nitrate, 1/4 sulphate
    // (without nitrate it would be thirds, at (1.7, 0.2887)).
    const QPointF anion = piper.groups()[1].points[0].at;
    EXPECT_NEAR(anion.x(), 1.2 + (2 * 0.5 + 0.25) / 2, 1e-9);
    EXPECT_NEAR(anion.y(), std::sqrt(3.0) / 2 * 0.25, 1e-6);
    // The diamond takes the same alkalinity share.
    EXPECT_NEAR(piper.groups()[2].points[0].at.x(), (2.2 - 0.25) / 2, 1e-9);
    // The corner's caption stays as it was.
    const auto& texts = piper.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& text) { return text.text == "Cl+NO3"; }));
}

TEST(MethodGraphs, EarthRainfallObservedAndFitted)
{
    ChartWindow t;
    t.connect();
    auto object = std::make_unique<TObjectEarth>();
    object->ObjType = okEarth;
    TObjectEarth& earth = *object;
    for (int i = 0; i < 3; ++i) {
        earth.GetRainArray().push_back({kDay0 + 31 * i, 50.0 + i});
        earth.GetFitArray().push_back({0, 10.0 + i}); // fits carry no dates
    }
    earth.GetLevelArray().push_back({kDay0 + 15, 9.5});
    tree::Node* node = t.window.FTree->addChild(nullptr, std::move(object), tree::CheckType::CheckBox,
                                                tree::CheckState::Ticked);
    t.window.FNode = node;
    // Something left on the chart by an earlier command goes.
    t.window.Chart->create<chart::PieSeries>();
    t.window.GraphEarth(true);

    chart::ChartView& chart = *t.window.Chart;
    ASSERT_EQ(chart.series().size(), 3u);
    EXPECT_EQ(chart.series()[0], t.window.FBarSeries.get());
    EXPECT_EQ(chart.look.title, "EARTH Method");
    EXPECT_FALSE(chart.look.titleVisible);
    EXPECT_TRUE(chart.look.right.inverted);
    EXPECT_EQ(t.window.FBarSeries->title, "Rainfall");
    EXPECT_EQ(t.window.FFitSeries->axis, chart::Axis::Right);
    // Fit i at the date of rainfall i.
    ASSERT_EQ(t.window.FFitSeries->points().size(), 3u);
    EXPECT_EQ(t.window.FFitSeries->points()[2], QPointF(kDay0 + 62, 12));
    EXPECT_EQ(t.window.FLineSeries->points().front(), QPointF(kDay0 + 15, 9.5));
    EXPECT_EQ(t.window.FBarSeries->points()[1], QPointF(kDay0 + 31, 51));

    // Without set-up only the points change.
    chart.look.title = "edited";
    earth.GetFitArray()[0].f = 99;
    t.window.GraphEarth(false);
    EXPECT_EQ(chart.look.title, "edited");
    EXPECT_EQ(t.window.FFitSeries->points()[0].y(), 99);

    // The reset detaches the reusable series without freeing them.
    t.window.ChartReset();
    EXPECT_TRUE(chart.series().empty());
    EXPECT_EQ(t.window.FBarSeries->parentChart(), nullptr);
    EXPECT_EQ(t.window.FBarSeries->points().size(), 3u);
}

TEST(MethodGraphs, EachMethodHasItsTitleAndSeries)
{
    ChartWindow t;
    const struct {
        std::int32_t kind;
        void (TfrmMain::*graph)(bool);
        const char* title;
        std::size_t series;
    } cases[] = {
        {okEarth, &TfrmMain::GraphEarth, "EARTH Method", 3},
        {okSVF, &TfrmMain::GraphSVF, "Saturated Volume Fluctuation Method", 3},
        {okCRD, &TfrmMain::GraphCRD, "Cumulative Rainfall Departure Method", 3},
        {okHerold, &TfrmMain::GraphHerold, "Herold Baseflow Seperation", 2},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TObjectBase> object = CreateObject(c.kind);
        object->ObjType = c.kind;
        if (auto* herold = dynamic_cast<TObjectHerold*>(object.get())) {
            herold->GetFlowArray() = {{kDay0, 5}, {kDay0 + 31, 6}};
            herold->GetFitArray() = {{0, 4}}; // shorter than the flow: only what there is
        }
        t.window.FNode = t.window.FTree->addChild(nullptr, std::move(object), tree::CheckType::CheckBox,
                                                  tree::CheckState::Ticked);
        (t.window.*c.graph)(true);
        EXPECT_EQ(t.window.Chart->look.title, c.title);
        EXPECT_EQ(t.window.Chart->series().size(), c.series) << c.title;
    }
    EXPECT_EQ(t.window.FLineSeries->title, "Flow");
    EXPECT_EQ(t.window.FLineSeries->points().size(), 2u);
    EXPECT_EQ(t.window.FFitSeries->points().size(), 1u);
}

TEST(MethodGraphs, AMethodWithoutAGraphClearsTheChartPage)
{
    ChartWindow t;
    TfrmMain& m = t.window;
    tree::Node* unit = m.FTree->addChild(m.FTree->topLevel().front().get(), CreateObject(okUnit),
                                         tree::CheckType::CheckBox, tree::CheckState::Ticked);
    unit->object->ObjType = okUnit;
    const auto method = [&](std::int32_t kind) {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        if (auto* herold = dynamic_cast<TObjectHerold*>(object.get()))
            herold->GetFlowArray() = {{kDay0, 5}, {kDay0 + 31, 6}};
        return m.FTree->addChild(unit, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    };
    const auto click = [&](tree::Node* node) {
        m.vstTree->setCurrentIndex(m.FTree->indexFromNode(node));
        m.vstTreeNodeClick();
    };
    tree::Node* herold = method(okHerold);
    for (std::int32_t kind : {okChloride, okIsotope, okBalance}) {
        click(herold);
        ASSERT_EQ(m.Chart->series().size(), 2u);
        click(method(kind));
        EXPECT_TRUE(m.Chart->series().empty()) << kind;
        for (const QString* title : {&m.Chart->look.title, &m.Chart->look.left.title, &m.Chart->look.right.title})
            EXPECT_TRUE(title->isEmpty()) << kind << " " << title->toStdString();
    }
    // The reusable series are detached, not freed: the next graph has them.
    click(herold);
    EXPECT_EQ(m.FLineSeries->points().size(), 2u);
    EXPECT_EQ(m.Chart->series().size(), 2u);
}

TEST(MethodGraphs, AGraphLeavesTheChartPageWithItsObject)
{
    ChartWindow t;
    TfrmMain& m = t.window;
    platform::ScriptedDialogs& dialogs = *t.folder.dialogs;
    const auto trigger = [&](const char* key) { m.Ribbon()->action(QString::fromLatin1(key))->trigger(); };
    const auto click = [&](tree::Node* node) {
        m.vstTree->setCurrentIndex(m.FTree->indexFromNode(node));
        m.vstTreeNodeClick();
    };
    const auto add = [&](tree::Node* parent, std::int32_t kind) {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        if (auto* herold = dynamic_cast<TObjectHerold*>(object.get()))
            herold->GetFlowArray() = {{kDay0, 5}, {kDay0 + 31, 6}};
        if (kind == okUnit)
            SetProperty(*object, "WKT", std::string("POLYGON ((0 0,1 0,1 1,0 1,0 0))"));
        return m.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    };
    const auto blank = [&] {
        return m.Chart->series().empty() && m.Chart->look.title.isEmpty() && m.Chart->look.right.title.isEmpty();
    };
    tree::Node* scenario = add(m.FTree->topLevel().front().get(), okScenario);
    tree::Node* unit = add(scenario, okUnit);
    tree::Node* herold = add(unit, okHerold);
    tree::Node* chloride = add(unit, okChloride);
    const QString deleteOne = QStringLiteral("Are you sure you want to delete the node?");

    // Another object going leaves the graph where it is.
    click(herold);
    ASSERT_EQ(m.Chart->series().size(), 2u);
    m.vstTree->setCurrentIndex(m.FTree->indexFromNode(chloride));
    dialogs.expectYesNo(deleteOne, true);
    trigger("dx_btnTreeDeleteSelected");
    EXPECT_EQ(m.Chart->look.title, QStringLiteral("Herold Baseflow Seperation"));

    // The graphed method deleted.
    m.vstTree->setCurrentIndex(m.FTree->indexFromNode(herold));
    dialogs.expectYesNo(deleteOne, true);
    trigger("dx_btnTreeDeleteSelected");
    EXPECT_TRUE(blank());

    // A unit's yield graph, then another project opened.
    click(unit);
    trigger("dx_btnGraphAmbient");
    ASSERT_EQ(m.Chart->look.right.title, QStringLiteral("Water Level (mbgl)"));
    const QString project = t.folder.file("other.kvn");
    dialogs.expectSaveFile(QStringLiteral("Save Project File As..."), project);
    m.ProjectSaveAs();
    dialogs.expectOpenFile(QStringLiteral("Open Project File..."), project);
    dialogs.expectYesNo(QStringLiteral("Connect data source?"), false);
    m.ProjectOpen();
    ASSERT_EQ(m.StatusPanel(1), QFileInfo(project).absoluteFilePath());
    EXPECT_TRUE(blank());

    // The opened project's unit graphed, then Delete All.
    click(m.FTree->topLevel().front()->children.front()->children.front().get());
    trigger("dx_btnGraphAmbient");
    ASSERT_FALSE(m.Chart->series().empty());
    dialogs.expectYesNo(QStringLiteral("Are you sure you want to delete all nodes?"), true);
    trigger("dx_btnTreeDeleteAll");
    EXPECT_TRUE(blank());
    EXPECT_TRUE(dialogs.allAnswered());
}
