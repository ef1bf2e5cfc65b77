// The "Well Field" tab of the main window: the drawdown run over ticked well
// fields with distances and lines of sight from the objects' geometries, the
// risk rating with the bundled rules, the evaluation of the boreholes on the
// map, the chart and the summary in the secondary log.
#include "app/wellfield/calc/wellfield_risk.h"
#include "app/shell/frm_main.h"
#include "map/coord_helpers.h"
#include "map/map_component.h"
#include "model/fuzzy_tables.h"
#include "model/kinds.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "platform/chart/chart_view.h"
#include "platform/db/query.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct WellfieldWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};

    WellfieldWindow()
    {
        // Shown, so that the tree lays its nodes out where a click finds them.
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.gisMap->setCs(gis::CoordinateSystem::FromEpsg(4326));
        if (window.pelGIS->LayerGetIndex(QStringLiteral("[BOREHOLE]")) < 0)
            window.pelGIS->LayerNewVector(QStringLiteral("[BOREHOLE]"), false);
    }

    tree::Node* root() const { return window.FTree->topLevel().front().get(); }

    tree::Node* add(tree::Node* parent, std::int32_t kind, const char* name, bool ticked = true)
    {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjName = name;
        return window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox,
                                      ticked ? tree::CheckState::Ticked : tree::CheckState::Unticked);
    }
    template <class T>
    static T& as(tree::Node* node) { return static_cast<T&>(*node->object); }

    // A borehole at (x, y) degrees with its point in "[BOREHOLE]".
    TObjectBorehole& borehole(tree::Node* wellfield, const char* name, double x, double y, double Q, double QInc,
                              bool ticked = true)
    {
        auto& b = as<TObjectBorehole>(add(wellfield, okBorehole, name, ticked));
        b.X = x;
        b.Y = y;
        b.Q = Q;
        b.QInc = QInc;
        auto* layer = static_cast<gis::LayerVector*>(window.gisMap->layer("[BOREHOLE]"));
        gis::Shape& shape = layer->createShape(gis::ShapeType::Point);
        shape.addPart();
        shape.addPoint({x, y});
        b.Shape.id = shape.id();
        return b;
    }
    template <class T>
    T& boundary(tree::Node* wellfield, std::int32_t kind, const char* name, std::string wkt)
    {
        auto& o = as<T>(add(wellfield, kind, name));
        o.WKT = std::move(wkt);
        return o;
    }
    tree::Node* wellfield(tree::Node* unit, const char* name, int steps, double hours)
    {
        tree::Node* node = add(unit, okWellfield, name);
        as<TObjectWellfield>(node).PumpSteps = steps;
        as<TObjectWellfield>(node).PumpHours = hours;
        return node;
    }

    // The tab's commands, pressed and chosen as the user does.
    void press(const char* key, bool down) { clicks::SetDown(*window.Ribbon(), key, down); }
    void click(const char* key) { clicks::Click(*window.Ribbon(), key); }
    void choose(const char* key, int index) { clicks::Choose(*window.Ribbon(), key, index); }
    void run() { click("dx_btnWellfiedRun"); }
    // Focuses a tree node by clicking it.
    void focus(tree::Node* node)
    {
        window.vstTree->expandAll();
        const QModelIndex index = window.FTree->indexFromNode(node);
        const QRect place = window.vstTree->visualRect(index);
        ASSERT_TRUE(place.isValid());
        QTest::mouseClick(window.vstTree->viewport(), Qt::LeftButton, {}, place.center());
        ASSERT_EQ(window.FNode, node);
    }
    static const gis::DrawParams& params(const TObjectBorehole& b) { return gis::FindShape(b.Shape.id)->params(); }
};

// The Cooper-Jacob term with the run's constants; rate in m³/d.
double Term(double rate, double rho, double tau, double T = 10, double S = 0.001)
{
    const double L = std::log10(2.25 * T * tau / (rho * rho * S));
    return L < 0 ? 0 : L * 2.3 * rate / (12.566368 * T);
}

// Drawdown at entry n of a stepped schedule with rate increments (m³/d) at
// distance rho, each step's term counted from its own start.
double Stepped(const std::vector<double>& increments, double rho, int n, double hours)
{
    const double delta = hours / 24 / 60;
    double s = 0;
    for (std::size_t p = 0; p < increments.size(); ++p)
        if (n > static_cast<int>(60 * p))
            s += Term(increments[p], rho, (n - 60 * static_cast<int>(p)) * delta);
    return s;
}

// The rate increments a source's curve stands for at its own radius (the
// interference's effective rates), step by step.
std::vector<double> EffectiveIncrements(const std::vector<double>& y, int steps, double hours, double r = 0.08)
{
    std::vector<double> q;
    for (int p = 0; p < steps; ++p)
        q.push_back(12.566368 * 10 * (y[60 * (p + 1)] - y[60 * p]) /
                    (2.3 * std::log10(2.25 * 10 * (hours / 24) / (r * r * 0.001))));
    return q;
}

} // namespace

TEST(WellfieldTab, RunSuperposesBoundariesAndInterferenceOnTheObjectsGeometry)
{
    WellfieldWindow w;
    tree::Node* scenario = w.add(w.root(), okScenario, "S1");
    tree::Node* unit = w.add(scenario, okUnit, "U1");
    const int steps = 2;
    const double hours = 24;
    tree::Node* wf = w.wellfield(unit, "WF1", steps, hours);
    // Two pumping boreholes 0.001 degrees apart on the equator, a no-flow line
    // west of both: it adds image wells without cutting their line of sight.
    TObjectBorehole& b1 = w.borehole(wf, "B1", 0, 0, 1, 0.5);
    TObjectBorehole& b2 = w.borehole(wf, "B2", 0.001, 0, 0.5, 0);
    w.boundary<TObjectNoflow>(wf, okNoflow, "N1", "LINESTRING (-0.0005 -1, -0.0005 1)");
    // A second well field: a river between its boreholes blocks their
    // interference and is subtracted; a wetland takes no part.
    tree::Node* wf2 = w.wellfield(unit, "WF2", 1, hours);
    TObjectBorehole& b3 = w.borehole(wf2, "B3", 0, 0.01, 1, 0);
    TObjectBorehole& b4 = w.borehole(wf2, "B4", 0.001, 0.01, 1, 0);
    w.boundary<TObjectRiver>(wf2, okRiver, "R1", "LINESTRING (0.0005 0, 0.0005 0.02)");
    w.boundary<TObjectWetland>(wf2, okWetland, "W1", "POLYGON ((0 0, 1 0, 1 1, 0 0))");
    // An unticked borehole loses its curves and statistics.
    TObjectBorehole& off = w.borehole(wf2, "OFF", 0.5, 0.5, 1, 0, false);
    off.SetPumpStep(5);
    off.ParVal = 3;
    off.ParMin = 3;

    // The run ends with the evaluations whose toggles are down.
    b1.AbsHigh = 100, b1.RecHigh = 50, b1.RecLow = 1, b1.AbsLow = 0.5;
    w.press("dx_btnEvalStandard", true);
    w.run();
    EXPECT_EQ(WellfieldWindow::params(b1).marker.color,
              w.window.Ribbon()->value(QStringLiteral("dx_cmbStatusPointComply")).value<QColor>());

    const gis::CoordinateSystem& cs = w.window.gisMap->cs();
    const double apart = gismap::CoordCalcDistance(cs, 0, 0, 0.001, 0);
    const double toLine1 = gismap::CoordCalcDistance(cs, 0, 0, 0.0005, 0);
    const double toLine2 = gismap::CoordCalcDistance(cs, 0, 0, 0.0015, 0);
    ASSERT_GT(apart, 100);
    ASSERT_LT(apart, 120);

    // By hand: each borehole's own and image drawdown, then B1 acts on B2 and
    // B2 (with that interference in its curve) on B1.
    const int count = steps * 60 + 1;
    std::vector<double> y1(count), y2(count);
    for (int n = 0; n < count; ++n) {
        y1[n] = Stepped({86.4, 43.2}, 0.08, n, hours) + Stepped({86.4, 43.2}, 2 * toLine1, n, hours);
        y2[n] = Stepped({43.2, 0}, 0.08, n, hours) + Stepped({43.2, 0}, 2 * toLine2, n, hours);
    }
    const std::vector<double> q1 = EffectiveIncrements(y1, steps, hours);
    for (int n = 0; n < count; ++n)
        y2[n] += Stepped(q1, apart, n, hours);
    const std::vector<double> q2 = EffectiveIncrements(y2, steps, hours);
    for (int n = 0; n < count; ++n)
        y1[n] += Stepped(q2, apart, n, hours);

    ASSERT_EQ(b1.GetHeadArray().size(), static_cast<std::size_t>(count));
    ASSERT_EQ(b2.GetRiskArray().size(), static_cast<std::size_t>(count));
    for (int n : {1, 30, 60, 61, 90, 120}) {
        EXPECT_NEAR(b1.GetHeadArray()[n].x, n * hours / 60, 1e-9) << n;
        EXPECT_NEAR(b1.GetHeadArray()[n].y, y1[n], 1e-9) << n;
        EXPECT_NEAR(b2.GetHeadArray()[n].y, y2[n], 1e-9) << n;
        EXPECT_EQ(b1.GetRiskArray()[n].y, 0) << "the Risk toggle is up";
    }
    // The log says what each well field ran, the status bar that the run finished.
    EXPECT_EQ(w.window.memLogPri->toPlainText(),
              QStringLiteral("Well field \"WF1\": 2 borehole(s) run over 2 step(s) of 24 h, risk not rated "
                             "(\"Risk\" is up).\n"
                             "Well field \"WF2\": 2 borehole(s) run over 1 step(s) of 24 h, risk not rated "
                             "(\"Risk\" is up)."));
    EXPECT_EQ(w.window.StatusMessage(), QStringLiteral("Well-field run finished: 2 well field(s), 4 borehole(s)."));
    // The interference did reach both boreholes by the end.
    EXPECT_GT(b2.GetHeadArray()[120].y, Stepped({43.2, 0}, 0.08, 120, hours) + 0.01);

    // Blocked line of sight: only the own drawdown less the river's image.
    for (int n : {30, 60}) {
        const double expected = Stepped({86.4}, 0.08, n, hours) - Stepped({86.4}, 2 * toLine1, n, hours);
        EXPECT_NEAR(b3.GetHeadArray()[n].y, expected, 1e-9) << n;
        EXPECT_NEAR(b4.GetHeadArray()[n].y, expected, 1e-9) << n;
    }
    EXPECT_TRUE(off.GetHeadArray().empty());
    EXPECT_EQ(off.ParVal, -1);
    EXPECT_EQ(off.ParMin, -1);

    // The tab's parameter follows the run: "Last" of the drawdown, one decimal.
    EXPECT_EQ(b1.Param, "Drawdown (mbgl)");
    EXPECT_DOUBLE_EQ(b1.ParVal, std::round(y1[120] * 10) / 10);
    EXPECT_DOUBLE_EQ(b1.ParLast, b1.ParVal);
    EXPECT_DOUBLE_EQ(b1.ParMin, 0);

    // Another statistic becomes the value at the next parameter change.
    w.press("dx_btnParamsMax", true);
    w.choose("dx_cmbParamsSelect", 1);
    w.choose("dx_cmbParamsSelect", 0);
    EXPECT_DOUBLE_EQ(b1.ParVal, b1.ParMax);
    EXPECT_GT(b1.ParMax, 0);

    // Running again gives the same curves.
    const TValueSeriesArray first = b1.GetHeadArray();
    w.run();
    for (std::size_t n = 0; n < first.size(); ++n)
        ASSERT_EQ(b1.GetHeadArray()[n].y, first[n].y) << n;

    // The chart of the focused borehole: drawdown on the left, risk on the right.
    w.focus(w.window.FTree->topLevel().front()->children[0]->children[0]->children[0]->children[0].get());
    w.click("dx_btnChartsLine");
    EXPECT_EQ(w.window.cx_pctMain->currentWidget(), w.window.cx_tshChart);
    EXPECT_EQ(w.window.Chart->look.title, QStringLiteral("B1: Drawdown & Risk Graph"));
    ASSERT_EQ(w.window.Chart->series().size(), 2u);
    auto* drawdown = dynamic_cast<chart::LineSeries*>(w.window.Chart->series()[0]);
    ASSERT_NE(drawdown, nullptr);
    EXPECT_EQ(drawdown->points().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(drawdown->axis, chart::Axis::Left);
    EXPECT_EQ(static_cast<chart::LineSeries*>(w.window.Chart->series()[1])->axis, chart::Axis::Right);
}

TEST(WellfieldTab, RunRefusesWhatItCannotMeasure)
{
    WellfieldWindow w;
    tree::Node* unit = w.add(w.add(w.root(), okScenario, "S1"), okUnit, "U1");
    tree::Node* wf = w.wellfield(unit, "WF1", 1, 24);
    TObjectBorehole& b1 = w.borehole(wf, "B1", 0, 0, 1, 0);
    // A no-flow boundary whose line was never drawn has no distance.
    w.boundary<TObjectNoflow>(wf, okNoflow, "N1", "");

    w.folder.dialogs->expectMessage(platform::MessageIcon::Error,
        QStringLiteral("WellfieldRunError: The distance between borehole \"B1\" and the no-flow boundary \"N1\" "
                       "cannot be measured."));
    w.run();
    EXPECT_TRUE(w.folder.dialogs->allAnswered());
    EXPECT_TRUE(b1.GetHeadArray().empty()) << "nothing is stored from a refused run";

    // A ticked borehole the run cannot take keeps its curves, and the log page says why.
    TObjectBorehole& b2 = w.borehole(wf, "B2", 0.001, 0, 1, 0);
    b2.TSel = "Calculated";
    b2.TCal = 0;
    b2.SetPumpStep(2);
    w.window.FTree->removeNode(wf->children.at(1).get());  // the boundary without a line
    w.window.memLogPri->clear();
    w.run();
    EXPECT_EQ(b1.GetHeadArray().size(), 61u);
    EXPECT_EQ(b2.GetHeadArray().size(), 2u);
    EXPECT_EQ(w.window.memLogPri->toPlainText(),
              QStringLiteral("Well field \"WF1\": borehole \"B2\" is left out of the run, its T (m\u00B2/d) "
                             "(Calculated) is not above 0; it keeps its earlier values.\n"
                             "Well field \"WF1\": 1 borehole(s) run over 1 step(s) of 24 h, risk not rated "
                             "(\"Risk\" is up)."));
    EXPECT_EQ(w.window.cx_pctMain->currentWidget(), w.window.cx_tshLog);

    // Without a coordinate system the run does not start.
    w.window.gisMap->setCs(gis::CoordinateSystem());
    w.folder.dialogs->expectMessage(platform::MessageIcon::Information,
        QStringLiteral("A coordinate system must first be specified for the model to run!"));
    w.run();
    EXPECT_TRUE(w.folder.dialogs->allAnswered());
}

TEST(WellfieldTab, EscStopsTheRunAndEveryBoreholeKeepsItsEarlierCurves)
{
    WellfieldWindow w;
    tree::Node* unit = w.add(w.add(w.root(), okScenario, "S1"), okUnit, "U1");
    // A long schedule, so the run is still under way when Esc comes.
    tree::Node* wf1 = w.wellfield(unit, "WF1", 1000, 24);
    tree::Node* wf2 = w.wellfield(unit, "WF2", 2, 24);
    std::vector<TObjectBorehole*> boreholes = {&w.borehole(wf1, "B1", 0, 0, 1, 0.01),
                                               &w.borehole(wf1, "B2", 0.001, 0, 1, 0.01),
                                               &w.borehole(wf1, "B3", 0, 0.001, 1, 0.01),
                                               &w.borehole(wf2, "B4", 0.01, 0.01, 1, 0)};
    TObjectBorehole& off = w.borehole(wf2, "Off", 0.02, 0.01, 1, 0, false);
    boreholes.push_back(&off);
    for (TObjectBorehole* b : boreholes) {
        b->SetPumpStep(5);
        for (TValueSeries& e : b->GetHeadArray())
            e = {1, 7};
    }
    w.press("dx_btnParamsRisk", true);
    bool escSent = false;
    QMetaObject::Connection hook = QObject::connect(w.window.cx_prbStatusProgress, &QProgressBar::valueChanged,
                                                    [&](int value) {
        if (value < 1 || escSent)
            return;
        escSent = true;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w.window.gisMap, &esc);
    });
    w.run();
    QObject::disconnect(hook);
    ASSERT_TRUE(escSent);

    // Stopped in the first well field: no borehole was written, not even the
    // unticked one a finished walk would have emptied.
    for (TObjectBorehole* b : boreholes) {
        ASSERT_EQ(b->GetHeadArray().size(), 5u) << b->ObjName;
        EXPECT_EQ(b->GetHeadArray()[4].y, 7) << b->ObjName;
    }
    EXPECT_TRUE(w.window.memLogPri->toPlainText().endsWith(
        QStringLiteral("Well-field run stopped in well field \"WF1\": its boreholes and those of the well fields "
                       "after it keep their earlier values.")));
    EXPECT_EQ(w.window.cx_pctMain->currentWidget(), w.window.cx_tshLog);
    EXPECT_EQ(w.window.cx_prbStatusProgress->value(), 0);
    EXPECT_EQ(w.window.StatusMessage(), QStringLiteral("Well-field run stopped in well field \"WF1\"."));

    // Run again without a stop: every curve is new.
    WellfieldWindow::as<TObjectWellfield>(wf1).PumpSteps = 2;
    w.run();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(boreholes[static_cast<std::size_t>(i)]->GetHeadArray().size(), 121u) << i;
    EXPECT_TRUE(off.GetHeadArray().empty());
}

TEST(WellfieldTab, RiskCurveWithTheBundledRules)
{
    WellfieldWindow w;
    tree::Node* unit = w.add(w.add(w.root(), okScenario, "S1"), okUnit, "U1");
    auto& u = WellfieldWindow::as<TObjectUnit>(unit);
    u.RechargeSel = "GRA2";
    u.RechargeGRA = 12;
    tree::Node* wf = w.wellfield(unit, "WF1", 2, 12);
    TObjectBorehole& b1 = w.borehole(wf, "B1", 0, 0, 1, 0.5);
    w.press("dx_btnParamsRisk", true);
    w.choose("dx_cmbParamsSelect", 1);

    w.run();

    // The rules and inputs as the bundled database holds them, read here on
    // their own; the rating of the stored drawdown must give the stored risk.
    db::Query query(&w.folder.dm.adoMain);
    query.addLine(QStringLiteral("SELECT * FROM [SusRules]"));
    query.open();
    std::vector<std::string> names;
    for (int f = 0; f < query.fieldCount(); ++f)
        names.push_back(query.fieldName(f).toStdString());
    std::vector<std::vector<std::string>> rows;
    for (; !query.eof(); query.next()) {
        rows.emplace_back();
        for (int f = 0; f < query.fieldCount(); ++f)
            rows.back().push_back(query.value(f).toString().toStdString());
    }
    query.close();
    MemoryRuleTable rules(names, rows);
    std::vector<FuzzyInputRow> inputRows;
    query.clearSql();
    query.addLine(QStringLiteral("SELECT [ID], [Input], [Func], [X0], [X1], [Favourable], [Unfavourable] FROM [SusInputs]"));
    query.open();
    for (; !query.eof(); query.next()) {
        FuzzyInputRow row;
        row.ID = static_cast<int>(query.asFloat(0));
        row.Input = query.value(1).toString().toStdString();
        row.Func = query.value(2).toString().toStdString();
        row.X0 = query.asFloat(3);
        row.X1 = query.asFloat(4);
        row.Favourable = query.asFloat(5);
        row.Unfavourable = query.asFloat(6);
        inputRows.push_back(row);
    }
    query.close();
    const std::vector<FuzzyInputRow> before = inputRows;
    MemoryInputTable inputs(inputRows);
    const TValueSeriesArray expected = WellfieldRiskCurve(WellfieldWindow::as<TObjectWellfield>(wf), RiskWellOf(b1),
                                                          b1.GetHeadArray(), 12, 2, 12, rules, inputs);

    const TValueSeriesArray& risk = b1.GetRiskArray();
    ASSERT_EQ(risk.size(), 121u);
    for (std::size_t n : {0u, 1u, 60u, 61u, 120u}) {
        EXPECT_NEAR(risk[n].x, expected[n].x, 1e-12) << n;
        EXPECT_NEAR(risk[n].y, expected[n].y, 1e-9) << n;
    }
    EXPECT_EQ(risk[0].x, risk[1].x);
    EXPECT_EQ(risk[0].y, risk[1].y);
    EXPECT_NEAR(risk[120].x, 119 * 12.0 / 60, 1e-12);
    EXPECT_GT(risk[120].y, 0);
    EXPECT_LE(risk[120].y, 100);
    EXPECT_EQ(b1.Param, "Sustainability Risk (%)");
    EXPECT_EQ(w.window.memLogPri->toPlainText(),
              QStringLiteral("Well field \"WF1\": 1 borehole(s) run over 2 step(s) of 12 h, sustainability risk rated."));
    EXPECT_EQ(w.window.StatusMessage(),
              QStringLiteral("Well-field run finished: 1 well field(s), 1 borehole(s), risk rated."));
    EXPECT_DOUBLE_EQ(b1.ParVal, std::round(risk[120].y * 10) / 10);
    EXPECT_EQ(w.window.cx_prbStatusProgress->value(), 0);

    // The reference database keeps its input rows.
    query.open();
    for (std::size_t k = 0; !query.eof(); query.next(), ++k) {
        ASSERT_LT(k, before.size());
        EXPECT_EQ(query.asFloat(3), before[k].X0);
        EXPECT_EQ(query.asFloat(4), before[k].X1);
    }

    // The borehole's graph draws the rated risk on the right axis.
    w.focus(wf->children.front().get());
    w.click("dx_btnChartsLine");
    ASSERT_EQ(w.window.Chart->series().size(), 2u);
    const auto& riskLine = static_cast<const chart::XYSeries&>(*w.window.Chart->series()[1]);
    ASSERT_EQ(riskLine.points().size(), risk.size());
    for (std::size_t n : {0u, 60u, 120u})
        EXPECT_EQ(riskLine.points()[n].y(), risk[n].y) << n;

    // The export's row carries the risk figures.
    w.click("dx_btnWellfieldExport");
    const QStringList row = w.window.memLogSec->toPlainText().split(QLatin1Char('\n')).back().split(QLatin1Char(','));
    ASSERT_EQ(row.size(), 20);
    EXPECT_EQ(row[10], QStringLiteral("Sustainability Risk (%)"));
    EXPECT_EQ(row[11], QString::number(b1.ParVal, 'f', 2));
    EXPECT_EQ(row[13], QString::number(b1.ParMax, 'f', 2));
    EXPECT_GT(b1.ParMax, 0);
}

TEST(WellfieldTab, EvaluationColoursSizesAndLabels)
{
    WellfieldWindow w;
    tree::Node* unit = w.add(w.add(w.root(), okScenario, "S1"), okUnit, "U1");
    tree::Node* wf = w.wellfield(unit, "WF1", 1, 24);
    auto& field = WellfieldWindow::as<TObjectWellfield>(wf);
    field.AbsHigh = 80, field.RecHigh = 60, field.RecLow = 20, field.AbsLow = 10;

    struct Case {
        double v;
        double thresholds[4];  // AbsHigh, RecHigh, RecLow, AbsLow
        const char* drawdown;  // status colour key with the borehole's thresholds
        const char* risk;      // with the well field's (80, 60, 20, 10)
    };
    const Case cases[] = {
        {9, {8, 6, 2, 1}, "dx_cmbStatusPointExceed", "dx_cmbStatusPointExceed"},
        {8, {8, 6, 2, 1}, "dx_cmbStatusPointWarning", "dx_cmbStatusPointExceed"},  // equal: the band below
        {4, {8, 6, 2, 1}, "dx_cmbStatusPointComply", "dx_cmbStatusPointExceed"},
        {1.5, {8, 6, 2, 1}, "dx_cmbStatusPointWarning", "dx_cmbStatusPointExceed"},
        {1, {8, 6, 2, 1}, "dx_cmbStatusPointExceed", "dx_cmbStatusPointExceed"},
        {0, {8, 6, 2, 1}, "dx_cmbStatusUndefined", "dx_cmbStatusUndefined"},
        {70, {-1, -1, -1, -1}, "dx_cmbStatusUndefined", "dx_cmbStatusPointWarning"},
        {50, {-1, -1, -1, -1}, "dx_cmbStatusUndefined", "dx_cmbStatusPointComply"},
    };
    std::vector<TObjectBorehole*> boreholes;
    for (const Case& c : cases) {
        TObjectBorehole& b = w.borehole(wf, "B", 0, 0, 1, 0);
        b.ParVal = c.v;
        b.AbsHigh = c.thresholds[0], b.RecHigh = c.thresholds[1], b.RecLow = c.thresholds[2],
        b.AbsLow = c.thresholds[3];
        boreholes.push_back(&b);
    }
    auto colour = [&](const char* key) { return w.window.Ribbon()->value(QString::fromLatin1(key)).value<QColor>(); };
    for (int item : {0, 1}) {
        // The parameter change restates every value from the (empty) curves;
        // the cases' values go in after it, then "Standard" is pressed.
        w.press("dx_btnEvalStandard", false);
        w.choose("dx_cmbParamsSelect", item);
        for (std::size_t k = 0; k < std::size(cases); ++k)
            boreholes[k]->ParVal = cases[k].v;
        w.press("dx_btnEvalStandard", true);
        for (std::size_t k = 0; k < std::size(cases); ++k)
            EXPECT_EQ(WellfieldWindow::params(*boreholes[k]).marker.color,
                      colour(item == 0 ? cases[k].drawdown : cases[k].risk))
                << "item " << item << " value " << cases[k].v;
    }
    // The toggle up paints every borehole "No Data".
    w.press("dx_btnEvalStandard", false);
    EXPECT_EQ(WellfieldWindow::params(*boreholes[0]).marker.color, colour("dx_cmbStatusUndefined"));

    // Relative: Min Point + (Max - Min) / (hi - lo) × value, in pixels.
    w.press("dx_btnEvalRelative", true);
    EXPECT_EQ(WellfieldWindow::params(*boreholes[6]).marker.size, -(8 + static_cast<int>(std::nearbyint(17.0 / 70 * 70))));
    EXPECT_EQ(WellfieldWindow::params(*boreholes[2]).marker.size, -(8 + static_cast<int>(std::nearbyint(17.0 / 70 * 4))));

    // Labels: the name, the value with "Value" down, hidden with "Label" up.
    w.press("dx_btnParamsLabel", true);
    EXPECT_EQ(WellfieldWindow::params(*boreholes[3]).labels.value, "B");
    EXPECT_TRUE(WellfieldWindow::params(*boreholes[3]).labels.visible);
    EXPECT_EQ(WellfieldWindow::params(*boreholes[3]).labels.color, QColor(255, 255, 255));
    w.press("dx_btnEvalValue", true);
    EXPECT_EQ(WellfieldWindow::params(*boreholes[3]).labels.value, "1.5");
    w.press("dx_btnParamsLabel", false);
    EXPECT_FALSE(WellfieldWindow::params(*boreholes[3]).labels.visible);
    // With "Label" up, "Value" shows nothing either.
    w.press("dx_btnEvalValue", false);
    w.press("dx_btnEvalValue", true);
    EXPECT_FALSE(WellfieldWindow::params(*boreholes[3]).labels.visible);
}

TEST(WellfieldTab, ExportListsBoreholesUnderTheirScenarioAndWellField)
{
    WellfieldWindow w;
    // A well field before any scenario gets an empty scenario name.
    tree::Node* early = w.wellfield(w.add(w.root(), okUnit, "U0"), "WF0", 1, 24);
    w.borehole(early, "B0", 0, 0, 1, 0);
    tree::Node* unit = w.add(w.add(w.root(), okScenario, "S1"), okUnit, "U1");
    tree::Node* wf = w.wellfield(unit, "WF1", 1, 24);
    TObjectBorehole& b = w.borehole(wf, "B1", 0, 0, 1.5, 0.25, false);
    b.TSel = "Calculated";
    b.TCal = 12.346;
    b.SDef = 0.0012346;
    b.RadDef = 0.15;
    b.RadiusDD = 123.4567;
    b.Param = "Drawdown (mbgl)";
    b.ParVal = 3.14159;
    w.window.memLogSec->setPlainText(QStringLiteral("old"));

    w.click("dx_btnWellfieldExport");

    const QStringList lines = w.window.memLogSec->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Name,Q (l/s),Q Step (L/s),")));
    EXPECT_EQ(lines[0].count(QLatin1Char(',')), 19);
    EXPECT_EQ(lines[1], QStringLiteral("SCENARIO: "));
    EXPECT_EQ(lines[2], QStringLiteral("WELLFIELD: WF0"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("B0,1.00,0.00,")));
    EXPECT_EQ(lines[4], QStringLiteral("SCENARIO: S1"));
    EXPECT_EQ(lines[5], QStringLiteral("WELLFIELD: WF1"));
    EXPECT_EQ(lines[6], QStringLiteral("B1,1.50,0.25,5.00,50.00,5.00,12.35,0.001235,0.1,123.457,Drawdown (mbgl),"
                                       "3.14,-1.00,-1.00,-1.00,-1.00,-1.00,-1.00,-1.00,-1.00"));
}

TEST(WellfieldTab, RunShowsItsValuesOnTheFocusedPageTheOpenGraphAndTheMap)
{
    WellfieldWindow w;
    tree::Node* wf = w.wellfield(w.add(w.add(w.root(), okScenario, "S1"), okUnit, "U1"), "WF1", 1, 24);
    w.borehole(wf, "B1", 0, 0, 1, 0);
    tree::Node* node = wf->children.back().get();
    TfrmMain& m = w.window;
    w.focus(node);
    w.click("dx_btnChartsLine");
    ASSERT_EQ(m.Chart->series().size(), 2u);
    EXPECT_TRUE(static_cast<const chart::XYSeries*>(m.Chart->series()[0])->points().empty());
    const platform::InspectorWidget& inspector = *m.nxtInspector;
    const int maximum = inspector.findRow(QStringLiteral("Maximum"));
    ASSERT_GE(maximum, 0);
    const auto& b = WellfieldWindow::as<TObjectBorehole>(node);
    EXPECT_EQ(inspector.valueText(maximum).toDouble(), b.ParMax);

    w.run();
    EXPECT_GT(b.ParMax, 0);
    EXPECT_EQ(inspector.valueText(maximum).toDouble(), b.ParMax);
    ASSERT_EQ(m.Chart->series().size(), 2u);
    EXPECT_EQ(static_cast<const chart::XYSeries*>(m.Chart->series()[0])->points().size(), 61u);
    EXPECT_EQ(m.cx_pctMain->currentWidget(), m.cx_tshSpatial);

    // The export writes the secondary log and shows it.
    w.click("dx_btnWellfieldExport");
    EXPECT_EQ(m.cx_pctMain->currentWidget(), m.cx_tshLog);
    EXPECT_FALSE(m.memLogSec->toPlainText().isEmpty());
}
