// The "Monitoring" tab's commands over a small monitoring database made here:
// the parameter dialog, the statistic toggles, the date window and its
// filter, the marker-size bounds; and the method objects a unit's context
// menu makes from the series of the listed sites.
#include "app/shell/frm_main.h"
#include "app/monitoring/frm_param.h"
#include "app/monitoring/radio_group.h"
#include "map/map_component.h"
#include "model/baseflow_methods.h"
#include "base/day_count.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "model/object_borehole.h"
#include "model/object_unit.h"
#include "model/recharge_methods.h"
#include "platform/chart/chart_view.h"
#include "platform/chart/series.h"
#include "platform/db/query.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/map_window.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAbstractSeries>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>

using platform::MessageIcon;

namespace {

const QString kCaption = QStringLiteral("Connect to database...");
const QString kDatabaseEntry = QStringLiteral("Karvelin Database (*.xlsx *.xls *.mdb *.accdb *.sqlite)");

// Every call goes to the script; the input boxes' captions are kept, which the script does not check.
class CaptionRecorder final : public platform::Dialogs {
public:
    explicit CaptionRecorder(platform::Dialogs& script) : script_(script) {}
    void showMessage(MessageIcon icon, const QString& text) override { script_.showMessage(icon, text); }
    bool askYesNo(const QString& text) override { return script_.askYesNo(text); }
    std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& initial) override
    {
        captions << caption;
        return script_.askText(caption, prompt, initial);
    }
    QString openFileName(const QString& caption, const QString& filter, QString* selected,
                         const QString& startAt) override
    {
        return script_.openFileName(caption, filter, selected, startAt);
    }
    QString saveFileName(const QString& caption, const QString& filter, QString* selected) override
    {
        return script_.saveFileName(caption, filter, selected);
    }
    QStringList captions;

private:
    platform::Dialogs& script_;
};

void Insert(db::Connection& c, const QString& table, const QString& field, const char* site, double date,
            double value)
{
    db::Query q(&c);
    q.addLine(QStringLiteral("INSERT INTO [%1] ([SiteName],[DateTimeMeas],[%2]) VALUES (:S,:D,:V)").arg(table, field));
    q.setParameter(QStringLiteral("S"), QString::fromLatin1(site));
    q.setParameter(QStringLiteral("D"), date);
    q.setParameter(QStringLiteral("V"), value);
    q.execSql();
}

double D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Picks a day in a date box's calendar as the user does: the drop-down arrow
// clicked, then the day in the month shown or in the days of the months
// before and after it that the calendar shows too.
void PickInCalendar(QDateEdit& box, QDate day)
{
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 6, box.height() / 2));
    QCalendarWidget* calendar = box.calendarWidget();
    ASSERT_TRUE(calendar && QTest::qWaitFor([calendar] { return calendar->isVisible(); }))
        << "the calendar did not open";
    auto* view = calendar->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel& cells = *view->model();
    const int firstRow = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    const int wanted = day.year() * 12 + day.month() - (calendar->yearShown() * 12 + calendar->monthShown());
    ASSERT_LE(std::abs(wanted), 1) << "the calendar shows another month";
    int month = -1;  // the cells before the first 1st belong to the month before
    for (int row = firstRow; row < cells.rowCount(); ++row)
        for (int column = firstColumn; column < cells.columnCount(); ++column) {
            const QModelIndex cell = cells.index(row, column);
            const int number = cell.data().toInt();
            if (number == 1)
                ++month;
            if (month == wanted && number == day.day()) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                return;
            }
        }
    FAIL() << "no cell for " << day.toString(Qt::ISODate).toStdString();
}

// The window on a temporary program folder, shown, connected by a click on
// "Connect..." to a monitoring database with the sites and rows that fill adds.
struct Window {
    explicit Window(const std::function<void(db::Connection&)>& fill)
    {
        window = std::make_unique<TfrmMain>(context());
        window->FormShow();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QString path = folder.file(QStringLiteral("monitoring.sqlite"));
        WriteMonitoringDatabase(path);
        {
            db::Connection c;
            c.open(path);
            fill(c);
        }
        connect(path);
    }

    AppContext context()
    {
        AppContext c = folder.context();
        c.dialogs = &recorder;
        return c;
    }
    void connect(const QString& path)
    {
        dialogs().expectOpenFile(kCaption, path, kDatabaseEntry);
        clicks::Click(ribbon(), "dx_btnDatabaseConnect");
        EXPECT_TRUE(dialogs().allAnswered()) << "Connect asked for no database";
    }
    ribbon::Ribbon& ribbon() const { return *window->Ribbon(); }
    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    int dataLayer() const { return window->pelGIS->LayerGetIndex(QStringLiteral("[DATA]")); }
    QString attribute(const char* site, const char* field) const
    {
        return window->pelGIS->QueryGetFieldValue(dataLayer(), QStringLiteral("SiteName"), QString::fromLatin1(site),
                                                  QString::fromLatin1(field));
    }
    double number(const char* site, const char* field) const { return attribute(site, field).toDouble(); }
    QString label(const char* site) const
    {
        auto* layer = dynamic_cast<gis::LayerVector*>(window->gisMap->layerAt(dataLayer()));
        for (int i = 0; i < layer->shapeCount(); ++i)
            if (layer->shapeAt(i).fieldText("SiteName") == site)
                return QString::fromStdString(layer->shapeAt(i).params().labels.value);
        return QStringLiteral("(no site)");
    }
    QAction* action(const char* key) const { return ribbon().action(QString::fromLatin1(key)); }
    QDateEdit* combo(const char* key) const { return qobject_cast<QDateEdit*>(ribbon().editor(QString::fromLatin1(key))); }

    // A date typed whole into a date box of the tab and confirmed.
    void typeDate(const char* key, QDate date)
    {
        clicks::ClickTab(ribbon(), QStringLiteral("Monitoring"));
        QDateEdit* box = combo(key);
        ASSERT_NE(box, nullptr) << key;
        clicks::TypeOver(*box, date.toString(box->displayFormat()));
    }

    // Presses a command that shows the parameter dialog and answers the
    // dialog by clicks: the table and the parameter (an empty text clicks
    // none), then OK or Cancel.
    void pressAnswering(const char* key, const QString& table, const QString& field, bool ok)
    {
        clicks::WhenModal<TfrmParam> answer([table, field, ok](TfrmParam& dialog) {
            if (!table.isEmpty())
                clicks::ClickButton(*dialog.cx_rgpTables, table);
            if (!field.isEmpty())
                clicks::ClickButton(*dialog.cx_rgpFields, field);
            clicks::ClickButton(ok ? *dialog.cx_btnOK : *dialog.cx_btnCancel);
        });
        clicks::Click(ribbon(), key);
        EXPECT_EQ(answer.answered(), 1) << key << " showed no parameter dialog";
    }
    // "Select" answered with a table and parameter and OK.
    void select(const QString& table, const QString& field) { pressAnswering("dx_btnParamSelect", table, field, true); }
    void select(const char* table, const char* field) { select(QString::fromLatin1(table), QString::fromLatin1(field)); }

    // Sites picked on the map as the user does: select mode, the sites layer
    // current, a click on the first site and Ctrl+clicks on the others. The
    // selection list holds them in the layer's order.
    void pickSites(std::initializer_list<const char*> sites)
    {
        clicks::ClickMapToolbar(*window, window->pelGIS->btnModeSelect);
        clicks::ClickLegend(*window, "[DATA]");
        auto* layer = dynamic_cast<gis::LayerVector*>(window->gisMap->layerAt(dataLayer()));
        ASSERT_NE(layer, nullptr);
        Qt::KeyboardModifiers modifiers;
        for (const char* site : sites) {
            int shape = 0;
            while (shape < layer->shapeCount() && layer->shapeAt(shape).fieldText("SiteName") != site)
                ++shape;
            ASSERT_LT(shape, layer->shapeCount()) << "no site " << site;
            clicks::ClickMap(*window, layer->shapeAt(shape).centroid(), modifiers);
            ASSERT_TRUE(layer->shapeAt(shape).isSelected()) << site;
            modifiers = Qt::ControlModifier;
        }
        ASSERT_EQ(window->lbxResult->count(), static_cast<int>(sites.size()));
    }

    ProgramFolder folder;
    CaptionRecorder recorder{*folder.dialogs};
    std::unique_ptr<TfrmMain> window;
};

void AddSite(db::Connection& c, const char* site, double x)
{
    db::Query q(&c);
    q.addLine(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                             "VALUES (:S,:X,-28.5,1200,'B')"));
    q.setParameter(QStringLiteral("S"), QString::fromLatin1(site));
    q.setParameter(QStringLiteral("X"), x);
    q.execSql();
}

// Site A: EC 5 on 28 February, then 10, 20, 40 (09:00), 30 (00:00) in March
// up to the 31st, and 50 on 1 April, in that row order. Site B: one
// water level. Site C: nothing.
void FillChemistry(db::Connection& c)
{
    AddSite(c, "A", 26.1);
    AddSite(c, "B", 26.2);
    AddSite(c, "C", 26.3);
    const QString chem = QStringLiteral("Time Chemistry");
    const QString ec = QStringLiteral("EC mS/m");
    Insert(c, chem, ec, "A", D(2015, 2, 28), 5);
    Insert(c, chem, ec, "A", D(2015, 3, 1), 10);
    Insert(c, chem, ec, "A", D(2015, 3, 15), 20);
    Insert(c, chem, ec, "A", D(2015, 3, 31) + 0.375, 40);
    Insert(c, chem, ec, "A", D(2015, 3, 31), 30);
    Insert(c, chem, ec, "A", D(2015, 4, 1), 50);
    Insert(c, QStringLiteral("Time Waterlevel"), QStringLiteral("WaterLevel mbgl"), "B", D(2016, 1, 1), 12);
}

} // namespace

TEST(MonitoringTab, SelectChoosesThePrimaryParameterAndRefreshesTheSites)
{
    // Without a database "Select" shows nothing.
    {
        ProgramFolder folder;
        TfrmMain window(folder.context());
        window.FormShow();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        clicks::Click(*window.Ribbon(), "dx_btnParamSelect");
        EXPECT_EQ(window.frmParam, nullptr);
        EXPECT_TRUE(window.FPriTable.isEmpty());
    }

    Window w(FillChemistry);
    TfrmMain& m = *w.window;
    clicks::ClickPage(*m.cx_pctMain, m.cx_tshLog);
    w.select("Time Chemistry", "EC mS/m");
    EXPECT_EQ(m.FPriTable, QStringLiteral("Time Chemistry"));
    EXPECT_EQ(m.FPriField, QStringLiteral("EC mS/m"));
    EXPECT_EQ(m.Ribbon()->groupCaption(QStringLiteral("dx_barMonitorParams")), QStringLiteral("Parameter:EC mS/m"));
    EXPECT_EQ(m.cx_pctMain->currentWidget(), m.cx_tshSpatial);
    // Unfiltered: the whole span of the table, 28 February to 1 April.
    EXPECT_EQ(w.attribute("A", "Parameter"), QStringLiteral("EC mS/m"));
    EXPECT_EQ(w.number("A", "Minimum"), 5);
    EXPECT_EQ(w.number("A", "Maximum"), 50);
    EXPECT_EQ(w.number("A", "Last"), 50);
    EXPECT_EQ(w.number("C", "Last"), 0);

    // Cancelled, or confirmed without a parameter: the parameter stays; a
    // confirmed dialog refreshes all the same.
    const auto mark = [&w, &m] {
        m.pelGIS->QueryUpdateFieldValue(w.dataLayer(), QStringLiteral("SiteName"), QStringLiteral("A"),
                                        QStringLiteral("Status"), QStringLiteral("EXCEED "));
    };
    mark();
    w.pressAnswering("dx_btnParamSelect", QStringLiteral("Time Waterlevel"), QStringLiteral("WaterLevel mbgl"), false);
    EXPECT_EQ(m.FPriField, QStringLiteral("EC mS/m"));
    EXPECT_EQ(w.attribute("A", "Status"), QStringLiteral("EXCEED "));
    w.pressAnswering("dx_btnParamSelect", QStringLiteral("Time Waterlevel"), QString(), true);
    EXPECT_EQ(m.FPriTable, QStringLiteral("Time Chemistry"));
    EXPECT_EQ(m.FPriField, QStringLiteral("EC mS/m"));
    EXPECT_EQ(w.attribute("A", "Status"), QStringLiteral("NONE"));

    // A secondary parameter ("Add" of the chart group pressed down) from
    // another table leaves the sites alone; one from the primary table
    // refreshes them.
    mark();
    w.pressAnswering("dx_btnChartParam", QStringLiteral("Time Waterlevel"), QStringLiteral("WaterLevel mbgl"), true);
    EXPECT_EQ(m.FSecField, QStringLiteral("WaterLevel mbgl"));
    EXPECT_EQ(w.attribute("A", "Status"), QStringLiteral("EXCEED "));
    clicks::SetDown(w.ribbon(), "dx_btnChartParam", false);
    EXPECT_TRUE(m.FSecField.isEmpty());
    w.pressAnswering("dx_btnChartParam", QStringLiteral("Time Chemistry"), QStringLiteral("pH"), true);
    EXPECT_EQ(m.FSecField, QStringLiteral("pH"));
    EXPECT_EQ(m.FPriField, QStringLiteral("EC mS/m"));
    EXPECT_EQ(w.attribute("A", "Status"), QStringLiteral("NONE"));
    EXPECT_EQ(w.attribute("A", "Parameter"), QStringLiteral("EC mS/m"));
    EXPECT_TRUE(w.dialogs().allAnswered());
}

// "Path" of "Time File" holds texts: taken as the parameter, the refresh
// fails naming the column, and the sites keep the parameter they showed.
TEST(MonitoringTab, AParameterWhoseValuesAreNotNumbersEndsTheRefreshNamingTheColumn)
{
    Window w([](db::Connection& c) {
        FillChemistry(c);
        for (const char* site : {"A", "B"}) {
            db::Query q(&c);
            q.addLine(QStringLiteral("INSERT INTO [Time File] ([SiteName],[DateTimeMeas],[Title],[Path]) "
                                     "VALUES (:S,:D,'log',:P)"));
            q.setParameter(QStringLiteral("S"), QString::fromLatin1(site));
            q.setParameter(QStringLiteral("D"), D(2015, 3, 2));
            q.setParameter(QStringLiteral("P"), QStringLiteral("/data/logs/%1.pdf").arg(QLatin1String(site)));
            q.execSql();
        }
    });
    TfrmMain& m = *w.window;
    w.select("Time Chemistry", "EC mS/m");
    ASSERT_EQ(w.number("A", "Maximum"), 50);

    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "the date filter on" : "the date filter off");
        clicks::ClickTab(w.ribbon(), QStringLiteral("Monitoring"));
        clicks::SetDown(w.ribbon(), "cx_cbxDateFilter", filtered);
        w.dialogs().expectMessage(MessageIcon::Error,
                                  QStringLiteral("db::Error: ") +
                                      QStringLiteral("The column \"Path\" of \"Time File\" does not hold numbers (the "
                                                     "site \"A\" has \"/data/logs/A.pdf\"): no statistics can be had "
                                                     "from it. Choose a column of numbers as the parameter."));
        w.select("Time File", "Path");
        EXPECT_TRUE(w.dialogs().allAnswered());
        EXPECT_EQ(m.FPriTable, QStringLiteral("Time Chemistry"));
        EXPECT_EQ(m.FPriField, QStringLiteral("EC mS/m"));
        EXPECT_EQ(m.Ribbon()->groupCaption(QStringLiteral("dx_barMonitorParams")), QStringLiteral("Parameter:EC mS/m"));
        EXPECT_EQ(w.attribute("A", "Parameter"), QStringLiteral("EC mS/m"));
        EXPECT_EQ(w.number("A", "Minimum"), 5);
        EXPECT_EQ(w.number("A", "Maximum"), 50);
    }
}

TEST(MonitoringTab, StatisticTogglesKeepOneDownAndRepaintWithTheirStatistic)
{
    Window w(FillChemistry);
    TfrmMain& m = *w.window;
    ribbon::Ribbon& tab = w.ribbon();
    w.select("Time Chemistry", "EC mS/m");
    EXPECT_TRUE(w.action("dx_btnParamLast")->isChecked());
    clicks::SetDown(tab, "dx_btnEvaluateValue", true);
    clicks::SetDown(tab, "dx_btnParamLabel", true);  // labels the markers with the statistic
    EXPECT_EQ(w.label("A"), QStringLiteral("50.0"));

    // Average over 5, 10, 20, 40, 30, 50.
    const struct {
        const char* toggle;
        int code;
        const char* label;
    } cases[] = {
        {"dx_btnParamMin", 1, "5.0"}, {"dx_btnParamMax", 2, "50.0"}, {"dx_btnParamAvg", 3, "25.8"},
        {"dx_btnParamLast", 4, "50.0"}, {"dx_btnParamMin", 1, "5.0"},
    };
    const char* toggles[] = {"dx_btnParamMin", "dx_btnParamMax", "dx_btnParamAvg", "dx_btnParamLast"};
    for (const auto& c : cases) {
        for (int again = 0; again < 2; ++again) {  // a click on the one down keeps it down
            clicks::Click(tab, c.toggle);
            for (const char* t : toggles)
                EXPECT_EQ(w.action(t)->isChecked(), t == c.toggle) << c.toggle << " " << t;
            EXPECT_EQ(m.StatisticDown(), c.code);
            EXPECT_EQ(w.label("A"), QString::fromLatin1(c.label)) << c.toggle;
        }
    }

    // "Label" up removes the labels.
    clicks::SetDown(tab, "dx_btnParamLabel", false);
    EXPECT_EQ(w.label("A"), QString());
}

// A parameter with no standard at any site paints every marker "No Data";
// the status bar says why, and no longer once a parameter has one.
TEST(MonitoringTab, StandardWithoutAnyThresholdSaysSoInTheStatusBar)
{
    Window w(FillChemistry);
    TfrmMain& m = *w.window;
    const struct {
        const char* table;
        const char* field;
        const char* message;
    } cases[] = {
        {"Time Waterlevel", "WaterLevel mbgl", "\"WaterLevel mbgl\" has no standard at any site: the markers show \"No Data\"."},
        {"Time Chemistry", "EC mS/m", ""},
    };
    for (const auto& c : cases) {
        w.select(c.table, c.field);
        clicks::SetDown(w.ribbon(), "dx_btnEvaluateStandard", false);
        clicks::SetDown(w.ribbon(), "dx_btnEvaluateStandard", true);
        EXPECT_EQ(m.StatusMessage(), QString::fromUtf8(c.message)) << c.field;
    }
}

TEST(MonitoringTab, DateWindowReachesTheStatisticsInclusiveWhenFiltered)
{
    Window w(FillChemistry);
    ribbon::Ribbon& tab = w.ribbon();
    // No primary parameter: the date handlers do nothing.
    clicks::SetDown(tab, "cx_cbxDateFilter", true);
    clicks::SetDown(tab, "cx_cbxDateFilter", false);
    EXPECT_EQ(w.attribute("A", "Parameter"), QStringLiteral("NONE"));

    w.select("Time Chemistry", "EC mS/m");
    EXPECT_EQ(w.combo("dx_cmbDateStart")->date(), QDate(2015, 2, 28));
    EXPECT_EQ(w.combo("dx_cmbDateStop")->date(), QDate(2015, 4, 1));
    for (const char* key : {"dx_cmbDateStart", "dx_cmbDateStop"}) {
        EXPECT_EQ(w.combo(key)->minimumDate(), QDate(2015, 2, 28)) << key;
        EXPECT_EQ(w.combo(key)->maximumDate(), QDate(2015, 4, 1)) << key;
    }

    // Typing dates while unfiltered changes nothing.
    w.typeDate("dx_cmbDateStart", QDate(2015, 3, 1));
    w.typeDate("dx_cmbDateStop", QDate(2015, 3, 31));
    EXPECT_EQ(w.combo("dx_cmbDateStart")->date(), QDate(2015, 3, 1));
    EXPECT_EQ(w.combo("dx_cmbDateStop")->date(), QDate(2015, 3, 31));
    EXPECT_EQ(w.number("A", "Minimum"), 5);

    // Ticked: 1 March 00:00 to 31 March 00:00, both ends in; 09:00 on the 31st out.
    clicks::SetDown(tab, "cx_cbxDateFilter", true);
    EXPECT_EQ(w.number("A", "Minimum"), 10);
    EXPECT_EQ(w.number("A", "Maximum"), 30);
    EXPECT_EQ(w.number("A", "Last"), 30);
    EXPECT_EQ(w.number("A", "Average"), 20);

    // While filtered, a typed date recomputes; also where dates show with
    // two-digit years (as in many regional formats), "3/2/15" being 2015.
    for (const char* format : {"", "M/d/yy"}) {
        if (*format)
            w.combo("dx_cmbDateStart")->setDisplayFormat(QString::fromLatin1(format));
        w.typeDate("dx_cmbDateStart", QDate(2015, 3, 1));
        w.typeDate("dx_cmbDateStart", QDate(2015, 3, 2));
        EXPECT_EQ(w.combo("dx_cmbDateStart")->date(), QDate(2015, 3, 2)) << format;
        EXPECT_EQ(w.number("A", "Minimum"), 20) << format;
    }

    // Unticked: the combos go back to the table's span, the whole series counts.
    clicks::SetDown(tab, "cx_cbxDateFilter", false);
    EXPECT_EQ(w.combo("dx_cmbDateStart")->date(), QDate(2015, 2, 28));
    EXPECT_EQ(w.combo("dx_cmbDateStop")->date(), QDate(2015, 4, 1));
    EXPECT_EQ(w.number("A", "Minimum"), 5);
    EXPECT_EQ(w.number("A", "Maximum"), 50);
    EXPECT_TRUE(w.dialogs().allAnswered());
}

namespace {

// The chemistry sites with pH at A as well, for a secondary series.
void FillWithPh(db::Connection& c)
{
    FillChemistry(c);
    Insert(c, QStringLiteral("Time Chemistry"), QStringLiteral("pH"), "A", D(2015, 3, 10), 7.5);
}

// Another database: one site with one EC reading.
void FillOther(db::Connection& c)
{
    AddSite(c, "X", 27.0);
    Insert(c, QStringLiteral("Time Chemistry"), QStringLiteral("EC mS/m"), "X", D(2016, 5, 1), 12);
}

// Counts the series the chart view hands to its chart: one drawing of a chart
// of n series adds n, a chart drawn twice adds 2n.
struct SeriesAddedCounter : QObject {
    int added = 0;
    explicit SeriesAddedCounter(const QChart& chart)
    {
        // The chart keeps its series under one holder of its own.
        if (!chart.series().isEmpty())
            chart.series().first()->parent()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded &&
            qobject_cast<QAbstractSeries*>(static_cast<QChildEvent*>(event)->child()))
            ++added;
        return false;
    }
};

QStringList LegendEntries(const TfrmMain& m)
{
    QStringList names;
    for (const chart::Series* s : m.Chart->series())
        if (s->inLegend)
            names << s->title;
    return names;
}

} // namespace

// Each step is one gesture of the user; after it the sites layer, its labels
// and colours, the date boxes, the chart's legend and the selection list
// show the state the step leads to, with no other command needed.
TEST(MonitoringTab, EveryChangeReachesLayerLabelsChartAndListInOneStep)
{
    Window w(FillWithPh);
    TfrmMain& m = *w.window;
    // Every gesture below is a click or keys on the tab's widgets.
    ribbon::Ribbon& tab = w.ribbon();
    for (const char* key : {"dx_cmbDateStart", "dx_cmbDateStop"})
        w.combo(key)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    for (const char* toggle : {"dx_btnEvaluateStandard", "dx_btnEvaluateValue", "dx_btnParamLabel"})
        clicks::SetDown(tab, toggle, true);
    w.select("Time Chemistry", "EC mS/m");
    w.pickSites({"A", "B"});
    clicks::Click(tab, "dx_btnChartLine");
    SeriesAddedCounter drawings(*m.Chart->chart());
    const QColor comply = m.Ribbon()->value(QStringLiteral("dx_cmbStatusPointComply")).value<QColor>();
    const auto colour = [&](const char* site) {
        return m.pelGIS->FeatureGetColor(w.dataLayer(), QStringLiteral("SiteName"), QString::fromLatin1(site), {});
    };

    struct Step {
        const char* gesture;
        std::function<void()> act;
        const char* site;  // the site whose label (the statistic) is checked
        const char* label;
        QDate start, stop;
        QStringList legend;
        int listed;
        int chartDrawings;  // by the step itself
    } steps[] = {
        {"Select", [] {}, "A", "50.0", {2015, 2, 28}, {2015, 4, 1}, {"A"}, 2, 0},
        {"Filtered ticked", [&] { clicks::Click(tab, "cx_cbxDateFilter"); }, "A", "50.0", {2015, 2, 28},
         {2015, 4, 1}, {"A"}, 2, 1},
        // 31 March 00:00 in, 09:00 out: the last reading in the window is 30.
        {"Stop picked in the calendar", [&] { PickInCalendar(*w.combo("dx_cmbDateStop"), {2015, 3, 31}); },
         "A", "30.0", {2015, 2, 28}, {2015, 3, 31}, {"A"}, 2, 1},
        {"Min", [&] { clicks::Click(tab, "dx_btnParamMin"); }, "A", "5.0", {2015, 2, 28}, {2015, 3, 31},
         {"A"}, 2, 1},
        {"Start typed and confirmed",
         [&] {
             QDateEdit* start = w.combo("dx_cmbDateStart");
             // A click into the box, to its start, Tab to the month section.
             clicks::ActivateWindowOf(*start);
             QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(8, start->height() / 2));
             QWidget* keys = clicks::FocusWithin(*start);
             ASSERT_NE(keys, nullptr) << "the click gave the box no keyboard focus";
             QTest::keyClick(keys, Qt::Key_Home);
             QTest::keyClick(keys, Qt::Key_Tab);
             QTest::keyClicks(keys, QStringLiteral("03"));
             // On over the separator, the day selected to the end and typed over.
             QTest::keyClick(keys, Qt::Key_Right);
             QTest::keyClick(keys, Qt::Key_End, Qt::ShiftModifier);
             QTest::keyClicks(keys, QStringLiteral("01"));
             QTest::keyClick(keys, Qt::Key_Return);
         },
         "A", "10.0", {2015, 3, 1}, {2015, 3, 31}, {"A"}, 2, 1},
        // The whole text typed over, day first: the day is kept.
        {"Start typed whole",
         [&] {
             clicks::TypeOver(*w.combo("dx_cmbDateStart"), QStringLiteral("15 Mar 2015"));
         },
         "A", "20.0", {2015, 3, 15}, {2015, 3, 31}, {"A"}, 2, 1},
        {"Filtered unticked", [&] { clicks::Click(tab, "cx_cbxDateFilter"); }, "A", "5.0", {2015, 2, 28},
         {2015, 4, 1}, {"A"}, 2, 1},
        {"Add pH from the primary table",
         [&] {
             w.pressAnswering("dx_btnChartParam", QStringLiteral("Time Chemistry"), QStringLiteral("pH"), true);
         },
         "A", "5.0", {2015, 2, 28}, {2015, 4, 1}, {"A (pH)", "A (EC mS/m)"}, 2, 1},
        {"another database connected",
         [&] {
             const QString other = w.folder.file(QStringLiteral("other.sqlite"));
             WriteMonitoringDatabase(other);
             {
                 db::Connection c;
                 c.open(other);
                 FillOther(c);
             }
             w.connect(other);
         },
         "X", "12.0", {2016, 5, 1}, {2016, 5, 1}, {}, 0, 0},
    };
    for (const Step& step : steps) {
        drawings.added = 0;
        step.act();
        EXPECT_EQ(drawings.added, step.chartDrawings * m.Chart->chart()->series().size()) << step.gesture;
        EXPECT_EQ(w.label(step.site), QString::fromLatin1(step.label)) << step.gesture;
        // Evaluated again after every refresh: never left at "NONE" with the old colour.
        EXPECT_EQ(w.attribute(step.site, "Status"), QStringLiteral("COMPLY ")) << step.gesture;
        EXPECT_EQ(colour(step.site), comply) << step.gesture;
        EXPECT_EQ(w.attribute(step.site, "Parameter"), QStringLiteral("EC mS/m")) << step.gesture;
        for (const auto& [key, date] : {std::pair{"dx_cmbDateStart", step.start}, std::pair{"dx_cmbDateStop", step.stop}}) {
            EXPECT_EQ(w.combo(key)->date(), date) << step.gesture << " " << key;
            EXPECT_EQ(w.combo(key)->text(), date.toString(QStringLiteral("yyyy-MM-dd"))) << step.gesture << " " << key;
        }
        EXPECT_EQ(LegendEntries(m), step.legend) << step.gesture;
        EXPECT_EQ(m.lbxResult->count(), step.listed) << step.gesture;
    }
    EXPECT_EQ(m.FSecField, QStringLiteral("pH"));
    // The last database holds one site: the map shows it at 1:50,000, not at a few metres.
    EXPECT_NEAR(m.gisMap->scaleAsFloat() * 50000, 1.0, 0.01);
    EXPECT_TRUE(w.dialogs().allAnswered());
}

TEST(MonitoringTab, MarkerSizeBoundsStayInOrder)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.FormShow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ribbon::Ribbon& r = *window.Ribbon();
    const QString low = QStringLiteral("cx_sedMapPointMin");
    const QString high = QStringLiteral("cx_sedMapPointMax");
    // A number typed over a spin box of the "Options" tab and confirmed.
    const auto type = [&r](const QString& key, int value) {
        clicks::ClickTab(r, r.item(key)->container);
        clicks::TypeOver(*r.editor(key), QString::number(value));
    };
    // Two-digit numbers: a bound must not follow the first digit typed.
    const struct {
        int lowBefore, highBefore;
        const QString* changed;
        int value;
        int lowAfter, highAfter;
    } cases[] = {
        {8, 25, &low, 30, 30, 30},  {8, 25, &high, 5, 5, 5},   {8, 25, &low, 20, 20, 25},
        {8, 25, &high, 10, 8, 10}, {8, 25, &low, 25, 25, 25},
    };
    for (const auto& c : cases) {
        type(high, 100);
        type(low, c.lowBefore);
        type(high, c.highBefore);
        ASSERT_EQ(r.value(low).toInt(), c.lowBefore);
        type(*c.changed, c.value);
        EXPECT_EQ(r.value(low).toInt(), c.lowAfter) << c.changed->toStdString() << " " << c.value;
        EXPECT_EQ(r.value(high).toInt(), c.highAfter) << c.changed->toStdString() << " " << c.value;
    }
}

namespace {

// Site L1: rainfall only (60 and 77 in April 2015); L2: three water levels
// from 15 March to 1 June 2015; F1: flows 5 and 7 in March, 9 in May, 11 on 1 June.
void FillSeries(db::Connection& c)
{
    AddSite(c, "L1", 26.1);
    AddSite(c, "L2", 26.2);
    AddSite(c, "F1", 26.3);
    const QString level = QStringLiteral("Time Waterlevel");
    const QString levelField = QStringLiteral("WaterLevel mbgl");
    Insert(c, level, levelField, "L2", D(2015, 3, 15), 5.0);
    Insert(c, level, levelField, "L2", D(2015, 4, 20), 5.5);
    Insert(c, level, levelField, "L2", D(2015, 6, 1), 6.0);
    const QString rain = QStringLiteral("Time Rainfall");
    Insert(c, rain, QStringLiteral("Rainfall mm"), "L1", D(2015, 4, 10), 60);
    Insert(c, rain, QStringLiteral("Rainfall mm"), "L1", D(2015, 4, 25), 77);
    const QString flow = QStringLiteral("Time Flow");
    Insert(c, flow, QStringLiteral("Flow m3"), "F1", D(2015, 3, 3), 5);
    Insert(c, flow, QStringLiteral("Flow m3"), "F1", D(2015, 3, 20), 7);
    Insert(c, flow, QStringLiteral("Flow m3"), "F1", D(2015, 5, 4), 9);
    Insert(c, flow, QStringLiteral("Flow m3"), "F1", D(2015, 6, 1), 11);
}

// A scenario with one unit under the study area, gone with the fixture
// (unless the user deleted it). The unit's rainfall record holds 2014 only (month m
// worth 10 m), its natural flow two months.
struct UnitTree {
    explicit UnitTree(TfrmMain& window) : m(window)
    {
        scenario = add(m.FTree->topLevel().front().get(), okScenario, "S");
        node = add(scenario, okUnit, "U");
        unit = static_cast<TObjectUnit*>(node->object.get());
        unit->HydroMAP = 600;
        unit->Area = 2.5e6;
        unit->Zone = "no such zone";
        unit->Quat = "no such quaternary";
        for (int month = 1; month <= 12; ++month)
            unit->AAYM().Quat.TS_Rainfall.push_back({D(2014, month, 1), 10.0 * month});
        unit->AAYM().Quat.TS_NatFlow = {{D(2014, 10, 1), 1000}, {D(2014, 11, 1), 2000}};
    }
    ~UnitTree()
    {
        if (scenario)
            m.FTree->removeNode(scenario);
    }
    // A command of the tree's menu pressed on the unit.
    void press(const char* key) { clicks::TreeMenuCommand(m, node, key); }
    tree::Node* add(tree::Node* parent, std::int32_t kind, const char* name)
    {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjImage = kind == okUnit ? kImageQuaternary : kind;
        object->ObjName = name;
        return m.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    }
    TObjectBase* lastChild() const { return node->children.empty() ? nullptr : node->children.back()->object.get(); }

    TfrmMain& m;
    tree::Node* scenario = nullptr;
    tree::Node* node = nullptr;
    TObjectUnit* unit = nullptr;
};

void ExpectSeries(const TTimeSeriesArray& series, const std::vector<std::pair<double, double>>& expected,
                  const char* what)
{
    ASSERT_EQ(series.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(series[i].t, expected[i].first) << what << " " << i;
        EXPECT_DOUBLE_EQ(series[i].f, expected[i].second) << what << " " << i;
    }
}

const QString kNoLevel = QStringLiteral("No water level data is available...");
const QString kLevelParameter = QStringLiteral("The water level parameter needs to be selected in the monitoring data...");

} // namespace

TEST(MethodObjects, EachCommandAddsItsObjectUnderTheUnitFromTheListedSites)
{
    Window w(FillSeries);
    TfrmMain& m = *w.window;
    w.pickSites({"L1", "L2", "F1"});
    const double map = 600, area = 2.5e6;
    const std::vector<std::pair<double, double>> levels = {
        {D(2015, 3, 15), 5.0}, {D(2015, 4, 20), 5.5}, {D(2015, 6, 1), 6.0}};
    // March and May take their calendar month's mean of the unit's record; April its last gauge record.
    const std::vector<std::pair<double, double>> rain = {{D(2015, 3, 1), 30}, {D(2015, 4, 1), 77}, {D(2015, 5, 1), 50}};
    const auto levelsAndRain = [&](TObjectBase& o) {
        auto& method = dynamic_cast<TWaterLevelMethod&>(o);
        EXPECT_EQ(method.LevelSize, 3);
        ExpectSeries(method.GetLevelArray(), levels, "levels");
        EXPECT_EQ(method.RainSize, 3);
        ExpectSeries(method.GetRainArray(), rain, "rainfall");
    };
    TObjectIsotope isotope;
    isotope.MAP = map;
    isotope.Diff2H = 0.1;
    isotope.CalcRecharge();

    const QString level = QStringLiteral("Time Waterlevel"), levelField = QStringLiteral("WaterLevel mbgl");
    const QString flow = QStringLiteral("Time Flow"), flowField = QStringLiteral("Flow m3");
    // Each command as the context menu's item runs it.
    const struct {
        const char* command;
        std::int32_t kind;
        const char* caption;
        const QString* table;
        const QString* field;
        bool noLevelAtL1;
        std::function<void(TObjectBase&)> check;
    } cases[] = {
        {"dx_btnTreeRechargeCLClick", okChloride, "Recharge: Chloride Method", nullptr, nullptr, false,
         [](TObjectBase& o) {
             auto& cl = dynamic_cast<TObjectChloride&>(o);
             EXPECT_EQ(cl.SeaDist, 1000);
             EXPECT_EQ(cl.RainCL, 1);
             EXPECT_EQ(cl.BoreCL, 10);
             EXPECT_DOUBLE_EQ(cl.RechCL, 10);
             EXPECT_EQ(cl.CalcCL, 0);
         }},
        {"dx_btnTreeRechargeEARTHClick", okEarth, "Recharge: EARTH Method", &level, &levelField, true,
         [&](TObjectBase& o) {
             auto& earth = dynamic_cast<TObjectEarth&>(o);
             EXPECT_EQ(earth.RechERH, 0.1);
             EXPECT_EQ(earth.Resistance, 1);
             EXPECT_EQ(earth.SYield, 0.0001);
             levelsAndRain(o);
         }},
        {"dx_btnTreeRechargeSVFClick", okSVF, "Recharge: SVF Method", &level, &levelField, true,
         [&](TObjectBase& o) {
             auto& svf = dynamic_cast<TObjectSVF&>(o);
             EXPECT_EQ(svf.Area, area);
             EXPECT_EQ(svf.RechSVF, 0.1);
             EXPECT_EQ(svf.SYield, 0.0001);
             EXPECT_EQ(svf.Inflow, 0);
             EXPECT_EQ(svf.Outflow, 0);
             levelsAndRain(o);
         }},
        {"dx_btnTreeRechargeCRDClick", okCRD, "Recharge: CRD Method", &level, &levelField, true,
         [&](TObjectBase& o) {
             auto& crd = dynamic_cast<TObjectCRD&>(o);
             EXPECT_EQ(crd.MAP, map);
             EXPECT_EQ(crd.Area, area);
             EXPECT_EQ(crd.Fraction, 0.001);
             EXPECT_EQ(crd.Cutoff, 1);
             EXPECT_EQ(crd.SYield, 0.0001);
             levelsAndRain(o);
         }},
        {"dx_btnTreeRechargeIsotopesClick", okIsotope, "Recharge: Isotope Method", nullptr, nullptr, false,
         [&](TObjectBase& o) {
             auto& iso = dynamic_cast<TObjectIsotope&>(o);
             EXPECT_EQ(iso.MAP, map);
             EXPECT_EQ(iso.Diff2H, 0.1);
             EXPECT_EQ(iso.RechISO, isotope.RechISO);
         }},
        {"dx_btnTreeBaseflowHeroldClick", okHerold, "Baseflow: Herold Method", &flow, &flowField, false,
         [&](TObjectBase& o) {
             auto& herold = dynamic_cast<TObjectHerold&>(o);
             EXPECT_EQ(herold.PG, 0);
             EXPECT_EQ(herold.QGmax, 0);
             EXPECT_EQ(herold.Decay, 0);
             EXPECT_EQ(herold.FlowSize, 3);
             ExpectSeries(herold.GetFlowArray(), {{D(2015, 3, 1), 5}, {D(2015, 4, 1), 0}, {D(2015, 5, 1), 9}},
                          "flow");
         }},
        {"dx_btnTreeBaseflowMassClick", okBalance, "Baseflow: Mass Balance Method", nullptr, nullptr, false,
         [](TObjectBase& o) {
             auto& balance = dynamic_cast<TObjectBalance&>(o);
             EXPECT_EQ(balance.RiverC, 10);
             EXPECT_EQ(balance.RunoffC, 1);
             EXPECT_EQ(balance.GroundC, 100);
             EXPECT_EQ(balance.TotalQ, 1);
             EXPECT_NEAR(balance.GroundQ, 0.091, 0.0005);
         }},
    };
    // The commands that read no parameter run first, while none is selected.
    std::vector<const std::remove_extent_t<decltype(cases)>*> order;
    for (bool parameter : {false, true})
        for (const auto& c : cases)
            if ((c.table != nullptr) == parameter)
                order.push_back(&c);
    for (const auto* command : order) {
        const auto& c = *command;
        UnitTree t(m);
        if (c.table)
            w.select(*c.table, *c.field);
        ASSERT_EQ(m.FPriTable, c.table ? *c.table : QString()) << c.caption;

        // On any node but a unit the command cannot be reached.
        for (tree::Node* other : {t.scenario, m.FTree->topLevel().front().get()}) {
            QMenu* menu = clicks::OpenTreeMenu(m, other);
            ASSERT_NE(menu, nullptr);
            EXPECT_FALSE(clicks::TreeMenuEntryEnabled(m, c.command)) << c.caption << " on " << other->object->ObjName;
            menu->hide();
        }
        EXPECT_TRUE(t.node->children.empty()) << c.caption;

        // An empty name ends the command.
        w.recorder.captions.clear();
        w.dialogs().expectText(QStringLiteral("Please enter name..."), QString());
        t.press(c.command);
        EXPECT_TRUE(t.node->children.empty()) << c.caption;
        EXPECT_EQ(w.recorder.captions, QStringList{QString::fromUtf8(c.caption)});

        w.dialogs().expectText(QStringLiteral("Please enter name..."), QStringLiteral("New method"));
        if (c.noLevelAtL1)
            w.dialogs().expectMessage(MessageIcon::Information, kNoLevel);
        t.press(c.command);
        EXPECT_TRUE(w.dialogs().allAnswered()) << c.caption;
        ASSERT_EQ(t.node->children.size(), 1u) << c.caption;
        const tree::Node& child = *t.node->children.front();
        ASSERT_TRUE(child.object) << c.caption;
        EXPECT_EQ(child.object->ObjType, c.kind);
        EXPECT_EQ(child.object->ObjImage, c.kind);
        EXPECT_EQ(child.object->ObjName, "New method");
        EXPECT_EQ(child.checkType, tree::CheckType::CheckBox);
        EXPECT_EQ(child.checkState, tree::CheckState::Ticked);
        EXPECT_TRUE(m.vstTree->isExpanded(m.FTree->indexFromNode(t.node)));
        EXPECT_EQ(m.FTree->nodeFromIndex(m.vstTree->currentIndex()), t.node) << c.caption;
        EXPECT_EQ(m.FNode, t.node);
        c.check(*child.object);

        // Everything deleted: no node is current, the menu keeps the entry
        // as it was, and the command then does nothing and asks nothing.
        w.dialogs().expectYesNo(QStringLiteral("Are you sure you want to delete all nodes?"), true);
        t.press("dx_btnTreeDeleteAll");
        t.scenario = nullptr;
        QWidget* viewport = m.vstTree->viewport();
        QMenu* menu = clicks::OpenTreeMenuAt(m, QPoint(10, viewport->height() - 4));
        ASSERT_NE(menu, nullptr);
        clicks::ClickTreeMenuEntry(m, *menu, c.command);
        EXPECT_EQ(m.FTree->topLevel().size(), 1u) << c.caption;
        EXPECT_TRUE(m.FTree->topLevel().front()->children.empty()) << c.caption;
        EXPECT_TRUE(w.dialogs().allAnswered()) << c.caption;
    }
}

TEST(MethodObjects, WithoutTheirSeriesTheCommandsRefuseOrFallBack)
{
    Window w(FillSeries);
    TfrmMain& m = *w.window;
    const QString name = QStringLiteral("Please enter name...");
    const char* const earth = "dx_btnTreeRechargeEARTHClick";
    const char* const herold = "dx_btnTreeBaseflowHeroldClick";
    const auto levelParameter = [&w] { w.select("Time Waterlevel", "WaterLevel mbgl"); };

    // The primary parameter is not the water level: the message, no object.
    {
        UnitTree t(m);
        w.pickSites({"L1", "L2"});
        w.select("Time Rainfall", "Rainfall mm");
        w.dialogs().expectText(name, QStringLiteral("E")).expectMessage(MessageIcon::Information, kLevelParameter);
        t.press(earth);
        EXPECT_TRUE(t.node->children.empty());

        // No listed site has levels: one message per site, no object; an
        // empty list says what is missing.
        levelParameter();
        w.pickSites({"L1", "F1"});
        w.dialogs().expectText(name, QStringLiteral("E"));
        w.dialogs().expectMessage(MessageIcon::Information, kNoLevel).expectMessage(MessageIcon::Information, kNoLevel);
        t.press(earth);
        clicks::ClickMapToolbar(m, m.pelGIS->btnToolDeselect);
        ASSERT_EQ(m.lbxResult->count(), 0);
        w.dialogs().expectText(name, QStringLiteral("E"));
        w.dialogs().expectMessage(MessageIcon::Information,
                                  QStringLiteral("No monitoring site is selected on the map: select the site with "
                                                 "the water levels (and a rain gauge) before making the EARTH "
                                                 "Method of unit \"U\"."));
        t.press(earth);
        EXPECT_TRUE(t.node->children.empty());
        EXPECT_TRUE(w.dialogs().allAnswered());

        // Herold without a flow parameter: the unit's natural flow unchanged.
        w.pickSites({"F1"});
        w.dialogs().expectText(name, QStringLiteral("H"));
        t.press(herold);
        ASSERT_EQ(t.node->children.size(), 1u);
        ExpectSeries(static_cast<TObjectHerold&>(*t.lastChild()).GetFlowArray(),
                     {{D(2014, 10, 1), 1000}, {D(2014, 11, 1), 2000}}, "natural flow");
    }

    m.lbxResult->clear();
    m.lbxResult->addItems({"L2", "L1"});
    levelParameter();
    // An empty rainfall record is loaded from the unit's zone, scaled by its MAP.
    {
        UnitTree t(m);
        t.unit->AAYM().Quat.TS_Rainfall.clear();
        t.unit->Zone = "Y1A";
        w.dialogs().expectText(name, QStringLiteral("E"));
        t.press(earth);
        ASSERT_EQ(t.node->children.size(), 1u);
        EXPECT_EQ(t.unit->AAYM().Quat.RE_Precip, 600);
        EXPECT_EQ(t.unit->AAYM().Quat.TS_Rainfall.size(), 75u * 12);
        db::Query q(&w.folder.dm.adoMain);
        q.addLine(QStringLiteral("SELECT AVG([PER_MAR]), AVG([PER_MAY]) FROM [WR_Rain] WHERE [ZONE]='Y1A'"));
        q.open();
        const TTimeSeriesArray& rain = static_cast<TObjectEarth&>(*t.lastChild()).GetRainArray();
        ASSERT_EQ(rain.size(), 3u);
        EXPECT_NEAR(rain[0].f, q.asFloat(0) * 6, 1e-9);
        EXPECT_EQ(rain[1].f, 77);
        EXPECT_NEAR(rain[2].f, q.asFloat(1) * 6, 1e-9);
    }
    // A unit without a MAP: its loaded record is all 0 and would stand over the gauge.
    {
        UnitTree t(m);
        t.unit->AAYM().Quat.TS_Rainfall.clear();
        t.unit->Zone = "Y1A";
        t.unit->HydroMAP = 0;
        w.dialogs().expectText(name, QStringLiteral("E"));
        w.dialogs().expectMessage(MessageIcon::Warning,
                                  QStringLiteral("The rainfall record of unit \"U\" (rain zone \"Y1A\", MAP (mm/a) 0) "
                                                 "holds only zeros: no monthly rainfall series can be made."));
        t.press(earth);
        EXPECT_TRUE(t.node->children.empty());
    }
    // A quaternary without rows and no flow gauge: Herold is made, and says why it has no flow.
    {
        UnitTree t(m);
        t.unit->AAYM().Quat.TS_Rainfall.clear();
        t.unit->AAYM().Quat.TS_NatFlow.clear();
        const auto makeHeroldWithoutFlow = [&] {
            w.dialogs().expectText(name, QStringLiteral("H"));
            w.dialogs().expectMessage(MessageIcon::Information,
                                      QStringLiteral("The unit's quaternary \"no such quaternary\" has no natural "
                                                     "flow record and no flow gauge is listed: the Herold object "
                                                     "starts without flow."));
            t.press(herold);
        };
        makeHeroldWithoutFlow();
        ASSERT_EQ(t.node->children.size(), 1u);
        EXPECT_TRUE(static_cast<TObjectHerold&>(*t.lastChild()).GetFlowArray().empty());

        // The same after a yield run, which dates the months of a record without rows.
        t.unit->AAYM().Quat.TS_NatFlow = {{D(2014, 10, 1), 0}, {D(2014, 11, 1), 0}};
        makeHeroldWithoutFlow();
        ASSERT_EQ(t.node->children.size(), 2u);
    }
    // A zone without rows: March and May have no value at all, so no object.
    {
        UnitTree t(m);
        t.unit->AAYM().Quat.TS_Rainfall.clear();
        w.dialogs().expectText(name, QStringLiteral("E"));
        w.dialogs().expectMessage(MessageIcon::Warning,
                                  QStringLiteral("The rainfall record of unit \"U\" (rain zone \"no such zone\") "
                                                 "has no values for the calendar months 3, 5, which the rain gauge "
                                                 "does not cover either: no monthly rainfall series can be made."));
        t.press(earth);
        EXPECT_TRUE(t.node->children.empty());
    }
    EXPECT_TRUE(w.dialogs().allAnswered());
}

TEST(MethodObjects, EveryOrderOnOneUnitGivesTheObjectsEachMakesAlone)
{
    Window w(FillSeries);
    TfrmMain& m = *w.window;
    // Rainfall has three years, flow two: a record sized by the other load
    // would cut or pad the one loaded after it.
    for (int year : {2013, 2014, 2015}) {
        w.folder.dm.adoMain.exec(QStringLiteral("INSERT INTO [WR_Rain] VALUES (%1, 'ORD'%2)")
                                     .arg(year)
                                     .arg(QStringLiteral(", %1").arg(year - 2000).repeated(12)));
    }
    for (int year : {2014, 2015}) {
        w.folder.dm.adoMain.exec(QStringLiteral("INSERT INTO [WR_Flow] VALUES (%1, 'ORDQ'%2)")
                                     .arg(year)
                                     .arg(QStringLiteral(", %1").arg(0.001 * (year - 2000)).repeated(12)));
    }
    m.lbxResult->clear();
    m.lbxResult->addItems({"L2", "L1"});
    w.select("Time Waterlevel", "WaterLevel mbgl");

    using Command = const char*;
    const Command earth = "dx_btnTreeRechargeEARTHClick", svf = "dx_btnTreeRechargeSVFClick",
                  crd = "dx_btnTreeRechargeCRDClick", herold = "dx_btnTreeBaseflowHeroldClick";
    // The series an object carries: rainfall and levels, or flow.
    const auto seriesOf = [](const TObjectBase& o) {
        if (const auto* h = dynamic_cast<const TObjectHerold*>(&o))
            return std::vector<TTimeSeriesArray>{h->GetFlowArray()};
        const auto& method = dynamic_cast<const TWaterLevelMethod&>(o);
        return std::vector<TTimeSeriesArray>{method.GetRainArray(), method.GetLevelArray()};
    };
    // The commands in turn on a unit without records; their objects' series.
    const auto run = [&](std::initializer_list<Command> commands) {
        UnitTree t(m);
        t.unit->Zone = "ORD";
        t.unit->Quat = "ORDQ";
        t.unit->Scale = 1;
        t.unit->AAYM().Quat.TS_Rainfall.clear();
        t.unit->AAYM().Quat.TS_NatFlow.clear();
        std::vector<std::vector<TTimeSeriesArray>> made;
        for (Command command : commands) {
            w.dialogs().expectText(QStringLiteral("Please enter name..."), QStringLiteral("M"));
            t.press(command);
            EXPECT_TRUE(w.dialogs().allAnswered());
            if (t.node->children.size() != made.size() + 1) {
                ADD_FAILURE() << "no object made by command " << made.size() + 1;
                return made;
            }
            made.push_back(seriesOf(*t.lastChild()));
        }
        return made;
    };
    const auto equal = [](const TTimeSeriesArray& a, const TTimeSeriesArray& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.t == y.t && x.f == y.f;
               });
    };

    // Alone, Herold takes the 24 months of flow; the level methods a rainfall
    // series at the level dates made from the three years' monthly means.
    const auto heroldAlone = run({herold});
    ASSERT_EQ(heroldAlone.size(), 1u);
    EXPECT_EQ(heroldAlone[0][0].size(), 24u);
    EXPECT_EQ(heroldAlone[0][0].back().f, 15000);

    const struct {
        const char* name;
        Command first, second;
    } orders[] = {
        {"EARTH, Herold", earth, herold}, {"Herold, EARTH", herold, earth}, {"SVF, Herold", svf, herold},
        {"Herold, CRD", herold, crd},     {"CRD, EARTH", crd, earth},       {"Herold, SVF", herold, svf},
    };
    for (const auto& order : orders) {
        const auto both = run({order.first, order.second});
        ASSERT_EQ(both.size(), 2u) << order.name;
        for (std::size_t k = 0; k < 2; ++k) {
            const auto alone = run({k == 0 ? order.first : order.second});
            ASSERT_EQ(alone.size(), 1u) << order.name;
            ASSERT_EQ(both[k].size(), alone[0].size()) << order.name;
            for (std::size_t s = 0; s < alone[0].size(); ++s) {
                EXPECT_FALSE(alone[0][s].empty()) << order.name << " object " << k << " series " << s;
                EXPECT_TRUE(equal(both[k][s], alone[0][s])) << order.name << " object " << k << " series " << s;
            }
        }
    }
}

TEST(BoreholeLayer, RebuildPutsBackTheLabelsWhoseTogglesAreDown)
{
    Window w(FillSeries);
    TfrmMain& m = *w.window;
    UnitTree t(m);
    tree::Node* wellfield = t.add(t.node, okWellfield, "WF");
    auto* data = dynamic_cast<gis::LayerVector*>(m.gisMap->layerAt(w.dataLayer()));
    ASSERT_NE(data, nullptr);
    // A site picked on the map: select mode, the sites layer made current
    // (the boreholes' layer may be after a borehole command) and brought
    // into view (a borehole command zooms to its well field), a click on the site.
    clicks::ClickMapToolbar(m, m.pelGIS->btnModeSelect);
    const auto select = [&](const char* site) {
        clicks::ClickLegend(m, "[DATA]");
        clicks::ClickMapToolbar(m, m.pelGIS->btnZoomLayer);
        clicks::ClickMapToolbar(m, m.pelGIS->btnZoomOut);  // the outer sites sit on the edge
        for (int i = 0; i < data->shapeCount(); ++i)
            if (data->shapeAt(i).fieldText("SiteName") == site) {
                clicks::ClickMap(m, data->shapeAt(i).centroid());
                EXPECT_TRUE(data->shapeAt(i).isSelected()) << site;
            }
    };
    const auto boreholeLabel = [&](std::size_t k) {
        const auto& b = static_cast<const TObjectBorehole&>(*wellfield->children.at(k)->object);
        const gis::Shape* shape = gis::FindShape(b.Shape.id);
        return shape && shape->params().labels.visible ? QString::fromStdString(shape->params().labels.value)
                                                       : QString();
    };
    const auto makeBorehole = [&](const char* site) {
        select(site);
        clicks::TreeMenuCommand(m, wellfield, "dx_btnTreeDelineateBorehole");
    };

    // Both "Label" toggles down: the new layer's features and the sites are labelled.
    clicks::SetDown(w.ribbon(), "dx_btnParamsLabel", true);
    clicks::SetDown(w.ribbon(), "dx_btnParamLabel", true);
    makeBorehole("L2");
    ASSERT_EQ(wellfield->children.size(), 1u);
    EXPECT_EQ(boreholeLabel(0), QStringLiteral("L2"));
    EXPECT_EQ(w.label("L1"), QStringLiteral("L1"));
    EXPECT_EQ(w.label("F1"), QStringLiteral("F1"));

    // Toggles up: the rebuilt features carry none.
    clicks::SetDown(w.ribbon(), "dx_btnParamsLabel", false);
    clicks::SetDown(w.ribbon(), "dx_btnParamLabel", false);
    makeBorehole("F1");
    ASSERT_EQ(wellfield->children.size(), 2u);
    EXPECT_EQ(boreholeLabel(0), QString());
    EXPECT_EQ(boreholeLabel(1), QString());
}
