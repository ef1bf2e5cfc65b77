// The main window's charts: time series with the standard's bands, stacked
// bars on a date axis, pie and radar of chosen chemistry with the map pies,
// the Piper diagram and the method graphs, over a monitoring database the
// tests write; the window shown, the database connected, the sites picked
// on the map and every command pressed as a user does.
#include "app/monitoring/frm_multi.h"
#include "app/monitoring/frm_param.h"
#include "app/monitoring/radio_group.h"
#include "app/shell/frm_main.h"
#include "base/day_count.h"
#include "database/schema.h"
#include "map/map_component.h"
#include "model/baseflow_methods.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "model/recharge_methods.h"
#include "platform/chart/chart_editor.h"
#include "platform/chart/chart_view.h"
#include "platform/chart/piper_view.h"
#include "platform/chart/series.h"
#include "platform/db/query.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/map_window.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

const double kDay0 = EncodeDate(2020, 1, 1);
const QStringList kIons = {"Ca mg/l", "Mg mg/l", "Na mg/l", "K mg/l", "Cl mg/l", "SO4 mg/l"};

struct Thresholds {
    double AbsLo, RecLo, RecHi, AbsHi;
};

// A site's own standard for one parameter.
struct Standard {
    const char* parameter;
    Thresholds thresholds;
};

struct ChartWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};
    QString path = folder.file("monitoring.sqlite");
    db::Connection writer;
    std::map<QString, QPointF> places;

    explicit ChartWindow(const QStringList& ions = kIons)
    {
        db::CreateDatabaseFile(path);
        writer.open(path);
        std::vector<std::string> chem;
        for (const QString& ion : ions)
            chem.push_back(ion.toStdString());
        for (const schema::MonitoringTable& table : schema::MonitoringTables())
            writer.exec(QString::fromStdString(schema::CreateStatement(table, chem)));
        window.FormShow();
        window.resize(1400, 900);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    ribbon::Ribbon& ribbon() { return *window.Ribbon(); }
    int dataLayer() const { return window.pelGIS->LayerGetIndex(QStringLiteral("[DATA]")); }

    // A site of "Site Info", east of the one before; with a standard of its
    // own, named after the site in "Site Standard", which a chosen parameter
    // reads into "[DATA]".
    void site(const char* name, std::optional<Standard> standard = std::nullopt)
    {
        db::Query insert(&writer);
        insert.addLine(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType],"
                                      "[Standard]) VALUES (:s, :x, :y, 0, 'B', :standard)"));
        insert.setParameter("s", QString::fromLatin1(name));
        const QPointF place(26.1 + 0.25 * double(places.size()), -28.5);
        insert.setParameter("x", place.x());
        insert.setParameter("y", place.y());
        insert.setParameter("standard", standard ? QString::fromLatin1(name) : QString());
        insert.execSql();
        places[QString::fromLatin1(name)] = place;
        if (!standard)
            return;
        const Thresholds& t = standard->thresholds;
        db::Query row(&writer);
        row.addLine(QStringLiteral("INSERT INTO [Site Standard] ([Standard],[Parameter],[AbsHigh],[RecHigh],"
                                   "[RecLow],[AbsLow]) VALUES (:s, :p, :ah, :rh, :rl, :al)"));
        row.setParameter("s", QString::fromLatin1(name));
        row.setParameter("p", QString::fromLatin1(standard->parameter));
        row.setParameter("ah", t.AbsHi);
        row.setParameter("rh", t.RecHi);
        row.setParameter("rl", t.RecLo);
        row.setParameter("al", t.AbsLo);
        row.execSql();
    }

    // "Connect..." in the application menu, which builds "[DATA]".
    void connect()
    {
        folder.dialogs->expectOpenFile("Connect to database...", path, "Karvelin Database (*.xlsx *.xls *.mdb *.accdb *.sqlite)");
        clicks::Click(ribbon(), "dx_btnDatabaseConnect");
        ASSERT_GE(dataLayer(), 0);
    }

    // Sites selected on the map as a user selects them, in select mode on
    // "[DATA]": a click on the first, a Ctrl+click on each other one. The
    // selection list then holds them in the layer's order.
    void selectSites(const QStringList& names)
    {
        showPage(window.cx_tshSpatial);
        clicks::ClickMapToolbar(window, window.pelGIS->btnModeSelect);
        ASSERT_EQ(window.gisMap->mode(), gis::Viewer::Mode::Select);
        clicks::ClickLegend(window, "[DATA]");
        for (const QString& name : names) {
            const QPointF place = places.at(name);
            clicks::ClickMap(window, {place.x(), place.y()}, name == names.front() ? Qt::NoModifier : Qt::ControlModifier);
        }
        QStringList listed;
        for (int i = 0; i < window.lbxResult->count(); ++i)
            listed << window.lbxResult->item(i)->text();
        ASSERT_EQ(listed, names);
    }

    // A command that asks for a parameter (a toggle is put down), the dialog
    // answered with clicks: the table, the parameter, then OK or Cancel.
    void pressAskingParam(const char* key, const QString& table, const QString& field, bool ok = true)
    {
        clicks::WhenModal<TfrmParam> answer([table, field, ok](TfrmParam& dialog) {
            clicks::ClickButton(*dialog.cx_rgpTables, table);
            clicks::ClickButton(*dialog.cx_rgpFields, field);
            clicks::ClickButton(ok ? *dialog.cx_btnOK : *dialog.cx_btnCancel);
        });
        if (ribbon().action(QString::fromLatin1(key))->isCheckable())
            clicks::SetDown(ribbon(), key, true);
        else
            clicks::Click(ribbon(), key);
        EXPECT_EQ(answer.answered(), 1);
    }

    // "Select" on the Monitoring tab: the primary parameter, which loads each
    // site's statistics and thresholds into "[DATA]".
    void select(const QString& table, const QString& field)
    {
        pressAskingParam("dx_btnParamSelect", table, field);
        ASSERT_EQ(window.FPriTable, table);
        ASSERT_EQ(window.FPriField, field);
    }

    // A chart command that asks for chemistry parameters: in the dialog
    // "Remove all", then each parameter clicked in the available list and
    // added in turn, then OK. Without parameters the dialog's choice is kept.
    void pressChoosing(const char* key, const std::optional<QStringList>& params)
    {
        clicks::WhenModal<TfrmMulti> answer([params](TfrmMulti& multi) {
            if (params) {
                clicks::ClickButton(*multi.cx_btnRemoveAll);
                for (const QString& p : *params) {
                    clicks::ClickListItem(*multi.cx_lbxParams, p);
                    clicks::ClickButton(*multi.cx_btnAddParams);
                }
                EXPECT_EQ(multi.chosenParams(), *params);
            }
            clicks::ClickButton(*multi.cx_btnOK);
        });
        clicks::Click(ribbon(), key);
        EXPECT_EQ(answer.answered(), 1);
    }

    // A page of the window brought to the front by a click on its tab.
    void showPage(QWidget* page)
    {
        QTabBar* bar = window.cx_pctMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window.cx_pctMain->indexOf(page)).center());
        ASSERT_EQ(window.cx_pctMain->currentWidget(), page);
    }

    // A double click on what the chart page shows (the chart or the Piper
    // diagram) opens its editor; the texts are typed over the named fields,
    // the named boxes clicked, then OK.
    void editChart(std::vector<std::pair<const char*, QString>> texts, std::vector<const char*> boxes = {})
    {
        showPage(window.cx_tshChart);
        clicks::WhenModal<chart::ChartEditor> answer([texts, boxes](chart::ChartEditor& editor) {
            for (const auto& [name, text] : texts) {
                auto* edit = editor.findChild<QLineEdit*>(QString::fromLatin1(name));
                ASSERT_NE(edit, nullptr) << name;
                clicks::TypeOver(*edit, text, false);
            }
            for (const char* name : boxes) {
                auto* box = editor.findChild<QCheckBox*>(QString::fromLatin1(name));
                ASSERT_NE(box, nullptr) << name;
                clicks::ClickButton(*box);
            }
            auto* buttons = editor.findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            clicks::ClickButton(*buttons->button(QDialogButtonBox::Ok));
        });
        QWidget* shown = window.FChartStack->currentWidget();
        QWidget* target = shown == window.Chart ? window.Chart->viewport() : shown;
        QTest::mouseDClick(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_EQ(answer.answered(), 1) << "no editor came up";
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

    // An object put in the tree (at the top without a parent), ticked as its creator puts it.
    tree::Node* put(std::unique_ptr<TObjectBase> object, tree::Node* parent = nullptr)
    {
        return window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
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

// An object of a kind as its creator makes it.
std::unique_ptr<TObjectBase> Made(std::int32_t kind)
{
    std::unique_ptr<TObjectBase> object = CreateObject(kind);
    object->ObjType = kind;
    return object;
}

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
    t.site("BH0");
    t.site("BH1", Standard{"WaterLevel mbgl", {2, 5, 10, 20}});
    t.site("BH2");
    t.rows("Time Waterlevel", "WaterLevel mbgl", "BH0", {{5, 3}});
    t.rows("Time Waterlevel", "WaterLevel mbgl", "BH1", {{0, 4}, {10, 12}, {20, 30}});
    t.rows("Time Waterlevel", "WaterLevel mbgl", "BH2", {{10, 5}, {20, 6}});
    t.connect();
    t.select("Time Waterlevel", "WaterLevel mbgl");
    t.selectSites({"BH1", "BH2"});
    // A bottom axis named in hours, as the well field's chart names it.
    chart::ChartView& chart = *t.window.Chart;
    t.editChart({{"bottomTitle", "Time (hrs)"}});
    ASSERT_EQ(chart.look.bottom.title, "Time (hrs)");
    clicks::Click(t.ribbon(), "dx_btnChartLine");
    EXPECT_EQ(t.window.cx_pctMain->currentWidget(), t.window.cx_tshChart);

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
    QAction* add = t.window.Ribbon()->action("dx_btnChartParam");
    t.pressAskingParam("dx_btnChartParam", "Time Flow", "Flow m3");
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
    clicks::SetDown(t.ribbon(), "dx_btnChartParam", false);
    EXPECT_EQ(add->text(), "Add");
    EXPECT_EQ(t.series<chart::LineSeries>().size(), 2u);
    // Pressed again and the choice cancelled: down, without a secondary parameter.
    t.pressAskingParam("dx_btnChartParam", "Time Flow", "Flow m3", false);
    EXPECT_TRUE(add->isChecked());
    EXPECT_EQ(add->text(), "Add");
    EXPECT_TRUE(t.window.FSecField.isEmpty());
    EXPECT_EQ(t.series<chart::LineSeries>().size(), 2u);
    clicks::SetDown(t.ribbon(), "dx_btnChartParam", false);

    // A first site without a standard: the bands stay off, even with one with a standard after it.
    t.selectSites({"BH0", "BH1", "BH2"});
    clicks::Click(t.ribbon(), "dx_btnChartLine");
    EXPECT_FALSE(t.window.FTopExceed->active);
    ASSERT_EQ(t.series<chart::LineSeries>().size(), 3u);
    EXPECT_EQ(t.series<chart::LineSeries>()[0]->title, "BH0");
    // The title and the status bar say why there are no bands.
    EXPECT_EQ(chart.look.title, "Time Series WaterLevel mbgl (no standard)");
    EXPECT_EQ(t.window.StatusMessage(), "\"WaterLevel mbgl\" has no standard at BH0: the chart shows no bands.");

    // "Show Standard" unticked: no bands on the chart at all.
    clicks::Click(t.ribbon(), "cx_cbxChartLineStd");
    ASSERT_FALSE(t.ribbon().value("cx_cbxChartLineStd").toBool());
    clicks::Click(t.ribbon(), "dx_btnChartLine");
    EXPECT_TRUE(chart.bands().empty());
}

TEST(MonitoringCharts, BarsOnADateAxisSplitAtTheStandard)
{
    ChartWindow t;
    t.site("R1", Standard{"Rainfall mm", {2, 5, 10, 20}});
    t.site("R2", Standard{"Rainfall mm", {-1, 5, 10, 20}});
    t.rows("Time Rainfall", "Rainfall mm", "R1", {{0, 4}, {31, 10}, {60, 15}, {91, 20}, {121, 25}});
    t.rows("Time Rainfall", "Rainfall mm", "R2", {{0, 7}});
    t.connect();
    t.select("Time Rainfall", "Rainfall mm");
    t.selectSites({"R1", "R2"});
    clicks::Click(t.ribbon(), "dx_btnChartLine");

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
    clicks::Click(t.ribbon(), "cx_cbxChartLineStd");
    clicks::Click(t.ribbon(), "dx_btnChartLine");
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
    t.selectSites({"C1", "C2"});
    // Too few parameters: the message, and the chart keeps what it had.
    t.folder.dialogs->expectMessage(platform::MessageIcon::Information,
                                    "Al least 2 parameters are required for a pie graph!");
    t.pressChoosing("dx_btnChartPie", QStringList{"Ca mg/l"});
    EXPECT_TRUE(t.folder.dialogs->allAnswered());
    EXPECT_TRUE(t.window.Chart->series().empty());

    clicks::SetDown(t.ribbon(), "dx_btnChartPieSpatial", true);
    clicks::Click(t.ribbon(), "cx_cbxChartPiePercentage");
    t.pressChoosing("dx_btnChartPie", QStringList{"Ca mg/l", "Mg mg/l", "Na mg/l"});
    const auto pies = t.series<chart::PieSeries>();
    ASSERT_EQ(pies.size(), 2u);
    EXPECT_EQ(pies[0]->title, "C1");
    EXPECT_EQ(t.window.Chart->look.title, "Pie Graphs");
    EXPECT_EQ(pies[0]->marks, chart::PieSeries::Marks::LabelPercent); // "Percentage" ticked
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
        const auto* layer = dynamic_cast<gis::LayerVector*>(t.window.gisMap->layerAt(t.dataLayer()));
        return layer->shapeAt(feature).params().chart.values;
    };
    EXPECT_EQ(pieText(0), "0:0:3:120:9");
    EXPECT_EQ(pieText(1), "0:0:13:8:0");
    // Releasing "Spatial View" clears every site's pie.
    clicks::SetDown(t.ribbon(), "dx_btnChartPieSpatial", false);
    EXPECT_EQ(pieText(0), "");
    EXPECT_EQ(pieText(1), "");

    // The dialog opens with the choice of the pie: OK keeps it.
    t.pressChoosing("dx_btnChartRadar", std::nullopt);
    EXPECT_EQ(t.window.frmMulti->chosenParams(), QStringList({"Ca mg/l", "Mg mg/l", "Na mg/l"}));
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
    t.site("P1", Standard{"MAlk mg/L", {2, 5, 50, 100}});
    t.site("P2"); // no chemistry in the window
    t.site("P3");
    const std::vector<std::pair<QString, double>> anions = {{"MAlk mg/l", 61.018}, {"Cl mg/l", 35.45}};
    auto p1 = anions;
    p1.insert(p1.end(), {{"Ca mg/l", 40.08}, {"Mg mg/l", 24.31}, {"EC mS/m", 100}});
    auto p3 = anions;
    p3.insert(p3.end(), {{"Na mg/l", 22.99}, {"EC mS/m", 300}});
    t.chemistry("P1", 0, p1);
    t.chemistry("P3", 0, p3);
    t.connect();
    t.selectSites({"P1", "P2", "P3"});
    t.folder.dialogs->expectMessage(
        platform::MessageIcon::Information,
        "Site P2 has a cation or anion sum of 0 in the date window and is not plotted.");
    clicks::Click(t.ribbon(), "dx_btnChartPiper");
    EXPECT_TRUE(t.folder.dialogs->allAnswered());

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
    const auto dotted = [&piper] {
        return std::count_if(piper.lines().begin(), piper.lines().end(),
                             [](const auto& line) { return line.pen.style() == Qt::DotLine; });
    };
    EXPECT_GT(dotted(), 0);

    // "Show grid lines" unticked and "Proportional EC" ticked: the sides
    // without the grid, bubbles growing with the conductivity, and its span
    // over every listed site in the legend (P2, listed without a value,
    // counts as 0).
    clicks::Click(t.ribbon(), "cx_cbxChartGrid");
    clicks::Click(t.ribbon(), "cx_cbxChartProportional");
    t.folder.dialogs->expectMessage(
        platform::MessageIcon::Information,
        "Site P2 has a cation or anion sum of 0 in the date window and is not plotted.");
    clicks::Click(t.ribbon(), "dx_btnChartPiper");
    EXPECT_EQ(dotted(), 0);
    EXPECT_FALSE(piper.lines().empty());
    ASSERT_EQ(piper.groups()[0].points.size(), 2u);
    EXPECT_LT(piper.groups()[0].points[0].radius, piper.groups()[0].points[1].radius);
    EXPECT_EQ(piper.legendTitle, QStringList{"EC(mS/m): 0.0 - 300.0"});
    clicks::Click(t.ribbon(), "cx_cbxChartProportional");

    // "Standard" down: bubbles take the point colour of the site's status by
    // the layer's statistic of the primary parameter (P1's last alkalinity,
    // 61, is past its recommended 50); a site without thresholds gets "No Data".
    t.select("Time Chemistry", "MAlk mg/L");
    clicks::SetDown(t.ribbon(), "dx_btnEvaluateStandard", true);
    t.selectSites({"P1", "P3"});
    clicks::Click(t.ribbon(), "dx_btnChartPiper");
    ASSERT_EQ(piper.groups()[2].points.size(), 2u);
    EXPECT_EQ(piper.groups()[2].points[0].colour, t.window.Ribbon()->value("dx_cmbStatusPointWarning").value<QColor>());
    EXPECT_EQ(piper.groups()[2].points[1].colour, t.window.Ribbon()->value("dx_cmbStatusUndefined").value<QColor>());
    EXPECT_EQ(piper.legendTitle, QStringList{"Evaluate: MAlk mg/L"});

    // A double click on the diagram opens its editor: a title of the user's,
    // and the legend hidden, which leaves its width to the diagram.
    const double widthWithLegend = piper.diagramArea().width();
    t.editChart({{"title", "Alkaline waters"}}, {"legend"});
    EXPECT_EQ(piper.title, "Alkaline waters");
    EXPECT_FALSE(piper.legendVisible);
    EXPECT_GT(piper.diagramArea().width(), widthWithLegend);

    // The toolbar's export saves the diagram on show.
    const QString picture = t.folder.file("piper.png");
    t.folder.dialogs->expectSaveFile("Export Chart", picture);
    clicks::Click(t.ribbon(), "dx_btnChartOffice");
    QImage saved(picture);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), piper.size());

    // A later chart brings the series chart back on the page.
    clicks::Click(t.ribbon(), "dx_btnChartLine");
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
    t.selectSites({"N1"});
    clicks::Click(t.ribbon(), "dx_btnChartPiper");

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
    t.site("C1");
    t.chemistry("C1", 0, {{"Ca mg/l", 3}, {"Mg mg/l", 4}});
    t.connect();
    t.selectSites({"C1"});
    auto object = std::make_unique<TObjectEarth>();
    object->ObjType = okEarth;
    TObjectEarth& earth = *object;
    earth.RechERH = 10;
    earth.SYield = 0.1;
    for (int i = 0; i < 3; ++i) {
        earth.GetRainArray().push_back({kDay0 + 31 * i, 50.0 + i});
        earth.GetFitArray().push_back({0, 10.0 + i}); // fits carry no dates
    }
    earth.GetLevelArray().push_back({kDay0 + 15, 9.5});
    tree::Node* node = t.put(std::move(object));
    // A pie left on the chart by the command before goes.
    t.pressChoosing("dx_btnChartPie", QStringList{"Ca mg/l", "Mg mg/l"});
    ASSERT_EQ(t.series<chart::PieSeries>().size(), 1u);
    clicks::ClickTreeNode(t.window, node);

    chart::ChartView& chart = *t.window.Chart;
    EXPECT_EQ(t.window.cx_pctMain->currentWidget(), t.window.cx_tshChart);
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

    // An edit of the object redraws only the points: the title the user gave
    // in the chart editor stays, the fit follows the new figures (from the
    // first water level).
    t.editChart({{"title", "edited"}});
    ASSERT_EQ(chart.look.title, "edited");
    clicks::TypeIntoInspector(t.window, "Resistance", "4");
    EXPECT_EQ(chart.look.title, "edited");
    ASSERT_EQ(earth.GetFitArray().size(), 3u);
    EXPECT_EQ(earth.GetFitArray()[0].f, 9.5);
    ASSERT_EQ(t.window.FFitSeries->points().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.window.FFitSeries->points()[i], QPointF(kDay0 + 31 * i, earth.GetFitArray()[i].f)) << i;

    // The next chart command's reset detaches the reusable series without freeing them.
    t.pressChoosing("dx_btnChartPie", std::nullopt);
    EXPECT_EQ(chart.series().size(), 1u);
    EXPECT_EQ(t.series<chart::PieSeries>().size(), 1u);
    EXPECT_EQ(t.window.FBarSeries->parentChart(), nullptr);
    EXPECT_EQ(t.window.FBarSeries->points().size(), 3u);
}

TEST(MethodGraphs, EachMethodHasItsTitleAndSeries)
{
    ChartWindow t;
    const struct {
        std::int32_t kind;
        const char* title;
        std::size_t series;
        std::size_t fits;
    } cases[] = {
        // Without a resistance the fit is not worked out again: shorter than
        // the rainfall, it is drawn as far as it goes.
        {okEarth, "EARTH Method", 3, 1},
        {okSVF, "Saturated Volume Fluctuation Method", 3, 0},
        {okCRD, "Cumulative Rainfall Departure Method", 3, 0},
        // The baseflow is worked out on the click, a month for each month of flow.
        {okHerold, "Herold Baseflow Seperation", 2, 2},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TObjectBase> object = Made(c.kind);
        if (auto* herold = dynamic_cast<TObjectHerold*>(object.get()))
            herold->GetFlowArray() = {{kDay0, 5}, {kDay0 + 31, 6}};
        if (auto* earth = dynamic_cast<TObjectEarth*>(object.get())) {
            earth->GetRainArray() = {{kDay0, 50}, {kDay0 + 31, 60}};
            earth->GetFitArray() = {{0, 4}};
        }
        clicks::ClickTreeNode(t.window, t.put(std::move(object)));
        EXPECT_EQ(t.window.Chart->look.title, c.title);
        EXPECT_EQ(t.window.Chart->series().size(), c.series) << c.title;
        EXPECT_EQ(t.window.FFitSeries->points().size(), c.fits) << c.title;
    }
    EXPECT_EQ(t.window.FLineSeries->title, "Flow");
    EXPECT_EQ(t.window.FLineSeries->points().size(), 2u);
}

TEST(MethodGraphs, AMethodWithoutAGraphClearsTheChartPage)
{
    ChartWindow t;
    TfrmMain& m = t.window;
    tree::Node* unit = t.put(Made(okUnit), m.FTree->topLevel().front().get());
    const auto method = [&](std::int32_t kind) {
        std::unique_ptr<TObjectBase> object = Made(kind);
        if (auto* herold = dynamic_cast<TObjectHerold*>(object.get()))
            herold->GetFlowArray() = {{kDay0, 5}, {kDay0 + 31, 6}};
        return t.put(std::move(object), unit);
    };
    const auto click = [&](tree::Node* node) { clicks::ClickTreeNode(m, node); };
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
    const auto add = [&](tree::Node* parent, std::int32_t kind) {
        std::unique_ptr<TObjectBase> object = Made(kind);
        if (auto* herold = dynamic_cast<TObjectHerold*>(object.get()))
            herold->GetFlowArray() = {{kDay0, 5}, {kDay0 + 31, 6}};
        if (kind == okUnit)
            SetProperty(*object, "WKT", std::string("POLYGON ((0 0,1 0,1 1,0 1,0 0))"));
        return t.put(std::move(object), parent);
    };
    const auto blank = [&] {
        return m.Chart->series().empty() && m.Chart->look.title.isEmpty() && m.Chart->look.right.title.isEmpty();
    };
    tree::Node* scenario = add(m.FTree->topLevel().front().get(), okScenario);
    tree::Node* unit = add(scenario, okUnit);
    tree::Node* herold = add(unit, okHerold);
    add(unit, okChloride);
    tree::Node* otherUnit = add(scenario, okUnit);
    add(otherUnit, okChloride);
    const QString deleteOne = QStringLiteral("Are you sure you want to delete the node?");

    // Another object going, with its method, leaves the graph where it is.
    clicks::ClickTreeNode(m, herold);
    ASSERT_EQ(m.Chart->series().size(), 2u);
    dialogs.expectYesNo(deleteOne, true);
    clicks::TreeMenuCommand(m, otherUnit, "dx_btnTreeDeleteSelected");
    ASSERT_EQ(scenario->children.size(), 1u);
    EXPECT_EQ(m.Chart->look.title, QStringLiteral("Herold Baseflow Seperation"));
    EXPECT_EQ(m.Chart->series().size(), 2u);

    // The graphed method deleted.
    dialogs.expectYesNo(deleteOne, true);
    clicks::TreeMenuCommand(m, herold, "dx_btnTreeDeleteSelected");
    EXPECT_TRUE(blank());

    // A unit's yield graph, then another project opened.
    clicks::ClickTreeNode(m, unit);
    clicks::Click(t.ribbon(), "dx_btnGraphAmbient");
    ASSERT_EQ(m.Chart->look.right.title, QStringLiteral("Water Level (mbgl)"));
    const QString project = t.folder.file("other.kvn");
    dialogs.expectSaveFile(QStringLiteral("Save Project File As..."), project);
    clicks::Click(t.ribbon(), "Project|Save As...");
    dialogs.expectOpenFile(QStringLiteral("Open Project File..."), project);
    dialogs.expectYesNo(QStringLiteral("Connect data source?"), false);
    clicks::Click(t.ribbon(), "Project|Open");
    ASSERT_EQ(m.StatusPanel(1), QFileInfo(project).absoluteFilePath());
    EXPECT_TRUE(blank());

    // The opened project's unit graphed, then Delete All.
    clicks::ClickTreeNode(m, m.FTree->topLevel().front()->children.front()->children.front().get());
    clicks::Click(t.ribbon(), "dx_btnGraphAmbient");
    ASSERT_FALSE(m.Chart->series().empty());
    dialogs.expectYesNo(QStringLiteral("Are you sure you want to delete all nodes?"), true);
    clicks::TreeMenuCommand(m, m.FTree->topLevel().front().get(), "dx_btnTreeDeleteAll");
    EXPECT_TRUE(blank());
    EXPECT_TRUE(dialogs.allAnswered());
}
