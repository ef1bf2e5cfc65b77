/*
 * Checks the yield run for one unit, step by step. YieldModelLoad copies a unit's selected values
 * into its model. Yearly rows become monthly rainfall and flow records. The Herold pass and the
 * threshold search split baseflow from the flow, and the unit's figures are given in each reserve
 * unit. A whole unit run is checked against numbers and log lines worked by hand. The rainfall
 * load sizes the record and the flow load fills only as many months as that record holds, so a
 * refused or rainless unit still logs each step it took while keeping its earlier figures.
 */
#include "app/yield/calc/yield_run.h"
#include "calc/hand_unit.h"
#include "base/day_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every month gets time 0; the Herold pass and the separation are judged here only on the values.
TTimeSeriesArray Flow(const std::vector<double>& values)
{
    TTimeSeriesArray flow;
    for (double value : values)
        flow.push_back({0, value});
    return flow;
}

// Every month's flow less its quick flow equals the flow itself.
void ExpectAllBaseflow(const TQuat& q)
{
    // The ASSERT returns from this helper on a size mismatch, so the loop never indexes past the
    // shorter series.
    ASSERT_EQ(q.TS_AmbientQb.size(), q.TS_NatFlow.size());
    for (std::size_t j = 0; j < q.TS_NatFlow.size(); ++j)
        EXPECT_EQ(q.TS_AmbientQb[j].f, q.TS_NatFlow[j].f);
}

void SetHandUnit(TObjectUnit& unit)
{
    // The name, zone and quaternary are the "Q1", "Z1" and "A10A" that the expected log lines
    // quote.
    unit.ObjName = "Q1";
    unit.Zone = "Z1";
    unit.Quat = "A10A";
    SetHandUnitValues(unit);
}

YieldRowFetch Rows(std::vector<YieldRow> rows)
{
    // The lambda keeps its own copy of the rows, so the fetch still works after the call's
    // argument is gone.
    return [rows] { return rows; };
}

} // namespace

TEST(YieldRun, ModelLoadBySelections)
{
    struct Case {
        const char* SYieldSel;
        const char* RechargeSel;
        const char* RechargeThr;
        const char* BaseSelect;
        const char* ET_Model;
        double sy, percent, limit, baseflow, power;
    };
    // Selections are matched case for case. "gra2" gets 0.3, as "Calibrated" does, and "linear"
    // gets power 0, as "Constant" does. "cave model" leaves percent 11 and limit 5 as with no
    // threshold, while "Cave Model" sets both to -1 whatever the recharge selection. An unknown
    // base selection such as "Other" takes BaseDefault.
    const Case cases[] = {
        {"Default", "Default", "", "Default", "Linear", 0.1, 11, 5, 1, 1.0},
        {"GRA2", "Default", "", "Hughes", "Exponential", 0.2, 11, 5, 2, 2.5},
        {"Calibrated", "GRA2", "", "Pitman", "Constant", 0.3, 12, 5, 3, 0},
        {"gra2", "Calibrated", "", "Schultz", "linear", 0.3, 13, 5, 4, 0},
        {"Default", "GRA2", "Cave Model", "VTonder", "Linear", 0.1, -1, -1, 5, 1.0},
        {"Default", "Default", "cave model", "Calculated", "Linear", 0.1, 11, 5, 6, 1.0},
        {"Default", "Default", "", "Other", "Linear", 0.1, 11, 5, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.SYieldSel) + "/" + c.RechargeSel + "/" + c.RechargeThr + "/" + c.BaseSelect);
        TObjectUnit unit;
        unit.ObjName = "U";
        unit.Area = 20;
        unit.Level = 15;
        unit.ExistingUse = 3;
        unit.DSL = 7;
        unit.HydroMAP = 650;
        unit.SYieldSel = c.SYieldSel;
        unit.SYieldDef = 0.1;
        unit.SYieldGRA = 0.2;
        unit.SYieldCal = 0.3;
        unit.RechargeSel = c.RechargeSel;
        unit.RechargeThr = c.RechargeThr;
        unit.RechargeDef = 11;
        unit.RechargeGRA = 12;
        unit.RechargeCal = 13;
        unit.RechargeLim = 5;
        unit.BaseSelect = c.BaseSelect;
        unit.BaseDefault = 1;
        unit.BaseHughes = 2;
        unit.BasePitman = 3;
        unit.BaseSchultz = 4;
        unit.BaseVTonder = 5;
        unit.BaseCalculate = 6;
        unit.BaseNoFlow = 0.5;
        unit.ET_Model = c.ET_Model;
        unit.ET_Extinct = 4;
        unit.ET_Riparian = 2;
        unit.ET_Jan = 101;
        unit.ET_Jun = 106;
        unit.ET_Dec = 112;
        TQuat& q = unit.AAYM().Quat;
        q.GW_T = 99;  // not copied: kept
        // The series are sized to 24 months before the load, so the empty checks below show that
        // the load empties them.
        unit.AAYM().SetArraySize(24);

        YieldModelLoad(unit);
        EXPECT_EQ(q.PH_Name, "U");
        EXPECT_EQ(q.PH_Area, 20);
        EXPECT_EQ(q.GW_h, 15);
        EXPECT_EQ(q.GW_U, 3);
        EXPECT_EQ(q.GW_dH, 7);
        EXPECT_EQ(q.RE_Precip, 650);
        EXPECT_EQ(q.GW_Sy, c.sy);
        EXPECT_EQ(q.RE_Percent, c.percent);
        EXPECT_EQ(q.RE_Limit, c.limit);
        EXPECT_EQ(q.BF_Baseflow, c.baseflow);
        EXPECT_EQ(q.BF_NoFlow, 0.5);
        EXPECT_EQ(q.ET_Pow, c.power);
        EXPECT_EQ(q.ET_Ext, 4);
        EXPECT_EQ(q.ET_Rip, 2);
        EXPECT_EQ(q.ET_Jan, 101);
        EXPECT_EQ(q.ET_Jun, 106);
        EXPECT_EQ(q.ET_Dec, 112);
        EXPECT_EQ(q.GW_T, 99);
        EXPECT_TRUE(q.TS_Rainfall.empty());
        EXPECT_TRUE(q.TS_TransHy.empty());
    }
}

TEST(YieldRun, RecordsFromRows)
{
    TObjectUnit unit;
    unit.Scale = 0.5;
    TQuat& q = unit.AAYM().Quat;
    q.RE_Precip = 600;
    YieldRow late = Row(1991, 2);
    YieldRow early = Row(1990, 1);
    // Reading the expected values below, a row figure of 1, 4 and 2 comes out as 6, 24 and 12 in
    // the record.
    early.Values[3] = 4;  // January

    // Rows come in by "YEAR"; an empty record sizes all series.
    const YieldLoadResult rain = YieldRainfallLoad(unit, {late, early});
    EXPECT_EQ(rain.RowsGiven, 2u);
    EXPECT_EQ(rain.RowsTaken, 2u);
    ASSERT_EQ(q.TS_Rainfall.size(), 24u);
    EXPECT_EQ(q.TS_TransHy.size(), 24u);
    // Each row fills twelve months from October to September, and all twelve are dated the 1st of
    // the month in the row's own year, January to September included. The later row follows from
    // index 12.
    const int months[] = {10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(q.TS_Rainfall[k].t, EncodeDate(1990, months[k], 1));
        EXPECT_EQ(q.TS_Rainfall[12 + k].t, EncodeDate(1991, months[k], 1));
    }
    EXPECT_DOUBLE_EQ(q.TS_Rainfall[0].f, 6);
    EXPECT_DOUBLE_EQ(q.TS_Rainfall[3].f, 24);
    EXPECT_DOUBLE_EQ(q.TS_Rainfall[12].f, 12);

    // Three flow rows for a two-row record: the two earliest years fill it.
    const YieldLoadResult flow = YieldFlowLoad(unit, {Row(2003, 3), Row(2001, 1), Row(2002, 2)});
    EXPECT_EQ(flow.RowsGiven, 3u);
    EXPECT_EQ(flow.RowsTaken, 2u);
    ASSERT_EQ(q.TS_NatFlow.size(), 24u);
    // The rows are taken in year order, so 2001 fills months 0 to 11 and 2002 fills months 12 to
    // 23. Here a row value of 1 gives 500000 and a value of 2 gives 1000000.
    EXPECT_DOUBLE_EQ(q.TS_NatFlow[0].f, 500000);
    EXPECT_DOUBLE_EQ(q.TS_NatFlow[23].f, 1000000);

    // Fewer flow rows: the months without one keep natural flow 0.
    unit.AAYM().SetArraySize(24);
    EXPECT_EQ(YieldFlowLoad(unit, {Row(2001, 1)}).RowsTaken, 1u);
    EXPECT_DOUBLE_EQ(q.TS_NatFlow[11].f, 500000);
    EXPECT_EQ(q.TS_NatFlow[12].f, 0);
}

TEST(YieldRun, HeroldPassStartsFromStateZero)
{
    struct Case {
        std::vector<double> flow;
        double h, PG, Decay;
        std::vector<double> baseflow;
    };
    const Case cases[] = {
        // State raised to the threshold each month.
        {{10, 4, 10}, 5, 0.1, 0.5, {0, 4, 5}},
        // A state above the threshold decays and grows with the quick flow.
        {{100, 50, 50}, 1, 0.1, 0.5, {0, 10, 9}},
    };
    for (const Case& c : cases) {
        TTimeSeriesArray baseflow;
        // Both passes write into the same output series. The second pass must give the same
        // figures, so nothing left in baseflow from the first pass is carried in.
        for (int pass = 0; pass < 2; ++pass) {
            double sum = 0;
            for (double value : c.baseflow)
                sum += value;
            // The return value is the mean baseflow over the record, here the sum of the three
            // months divided by 3.
            EXPECT_DOUBLE_EQ(HeroldPass(Flow(c.flow), c.h, c.PG, c.Decay, baseflow), sum / 3);
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_DOUBLE_EQ(baseflow[j].f, c.baseflow[j]);
        }
    }
}

TEST(YieldRun, SeparationBisectionMatchesAScan)
{
    const std::vector<double> values = {5, 120.0004, 40, 0, 300, 80, 10, 60.5, 200, 15, 0, 90};
    const TTimeSeriesArray flow = Flow(values);
    // The mean separated baseflow at every threshold up to the highest flow.
    std::vector<double> means(300001);
    TTimeSeriesArray scratch;
    for (std::size_t k = 1; k < means.size(); ++k)
        means[k] = HeroldPass(flow, static_cast<double>(k) * 0.001, 0.001, 0.0, scratch);
    double meanFlow = 0;
    for (double value : values)
        meanFlow += value / 12;

    std::vector<double> targets = {0.0001, 1, meanFlow - 0.001};
    for (std::size_t k : {1, 7, 1000, 4999, 60500, 120000, 120001, 200000, 299999})
        targets.push_back(means[k]);
    for (double target : targets) {
        SCOPED_TRACE(target);
        std::size_t first = 1;
        while (!(means[first] > target))
            ++first;
        TObjectUnit unit;
        TQuat& q = unit.AAYM().Quat;
        unit.AAYM().SetArraySize(12);
        q.TS_NatFlow = flow;
        // The target is a monthly volume in m³, and BF_Baseflow is in Mm³/a. For example, a target
        // of 1 m³ a month gives 1 × 12 / 1000000 = 0.000012.
        q.BF_Baseflow = target * 12 / 1000000;
        const YieldSeparation result = YieldBaseflowSeparate(unit, 0.001, 0.0);
        EXPECT_EQ(result.outcome, YieldSeparation::Separated);
        // The search must land exactly on the smallest grid threshold whose mean is strictly above
        // the target. Targets taken straight from the scan check that a mean equal to the target
        // is not enough.
        EXPECT_EQ(result.Threshold, static_cast<double>(first) * 0.001);
        HeroldPass(flow, result.Threshold, 0.001, 0.0, scratch);
        for (std::size_t j = 0; j < 12; ++j)
            EXPECT_EQ(q.TS_AmbientQb[j].f, scratch[j].f);
    }
}

TEST(YieldRun, SeparationWithoutTargetFlowOrRoom)
{
    struct Case {
        const char* name;
        std::vector<double> flow;
        double baseflow;  // Mm3/a
        YieldSeparation::Outcome outcome;
        double threshold;
    };
    const Case cases[] = {
        {"no target", {1000, 2000}, 0, YieldSeparation::NoTarget, 0},
        {"no flow", {0, 0}, 1, YieldSeparation::NoFlow, 0},
        {"empty record", {}, 1, YieldSeparation::NoFlow, 0},
        // 1 Mm3/a is 83,333 m3 a month, above the mean flow of 1500.
        {"capped", {1000, 2000.0005}, 1, YieldSeparation::Capped, 2000.001},
        // A target equal to the mean flow cannot be exceeded either.
        {"target at the mean", {1200, 1200}, 0.0144, YieldSeparation::Capped, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TObjectUnit unit;
        TQuat& q = unit.AAYM().Quat;
        unit.AAYM().SetArraySize(static_cast<int>(c.flow.size()));
        q.TS_NatFlow = Flow(c.flow);
        q.BF_Baseflow = c.baseflow;
        const YieldSeparation result = YieldBaseflowSeparate(unit, 0.001, 0.0);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_DOUBLE_EQ(result.Threshold, c.threshold);
        // A capped run takes every month's flow, the first month included, as baseflow. A Herold
        // pass gives the first month 0.
        if (c.outcome == YieldSeparation::Capped)
            ExpectAllBaseflow(q);
        else
            for (const TTimeSeries& month : q.TS_AmbientQb)
                EXPECT_EQ(month.f, 0);
    }
}

TEST(YieldRun, FiguresByReserveUnit)
{
    struct Case {
        int reserveUnit;
        double bfv, rdm;
    };
    // A baseflow of 1 Mm3/a and a recharge of 10 % of 500 mm on 100 km2 (5 Mm3/a).
    const Case cases[] = {
        {ruMillionM3PerYear, 1, 5},
        {ruM3PerDay, 2777.7778, 13888.8889},
        {ruLitresPerSecond, 32.1502, 160.751},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserveUnit);
        TObjectUnit unit;
        unit.Area = 100;
        unit.HydroMAP = 500;
        TQuat& q = unit.AAYM().Quat;
        q.BF_Baseflow = 1;
        q.RE_Percent = 10;
        q.GW_Q = 2592 * 3;
        YieldUnitFigures(unit, c.reserveUnit);
        // GW_Q is in m³ a month, and 2592 m³ is 1 l/s over 30 days (86400 × 30 / 1000). So 7776
        // gives 3 l/s, and 3 over 100 km² gives 0.03.
        EXPECT_EQ(unit.FirmYield, 3);
        EXPECT_EQ(unit.NormalYield, 0.03);
        EXPECT_DOUBLE_EQ(unit.CalBFV, c.bfv);
        EXPECT_DOUBLE_EQ(unit.CalRDM, c.rdm);
        // CalRES is baseflow over recharge as a percentage: 1 / 5 = 20 %.
        EXPECT_EQ(unit.CalRES, 20);
    }

    // No area: no yield per km2, no recharge volume, no reserve percentage.
    TObjectUnit bare;
    bare.AAYM().Quat.GW_Q = 2592;
    bare.AAYM().Quat.BF_Baseflow = 1;
    YieldUnitFigures(bare, ruMillionM3PerYear);
    EXPECT_EQ(bare.FirmYield, 1);
    EXPECT_EQ(bare.NormalYield, 0);
    EXPECT_EQ(bare.CalRDM, 0);
    EXPECT_EQ(bare.CalRES, 0);
    // With no area, CalOLD takes -1 instead of a figure.
    EXPECT_EQ(bare.CalOLD, -1);

    // The cave relation: the model's own mean recharge of 2 mm a month on 100 km2.
    TObjectUnit cave;
    cave.Area = 100;
    cave.HydroMAP = 500;
    // A percent of -1 takes the recharge from TS_Recharge rather than from HydroMAP. 2 mm a month
    // × 12 on 100 km² gives 2.4 Mm³/a.
    cave.AAYM().Quat.RE_Percent = -1;
    cave.AAYM().SetArraySize(24);
    for (TTimeSeries& month : cave.AAYM().Quat.TS_Recharge)
        month.f = 2;
    YieldUnitFigures(cave, ruMillionM3PerYear);
    EXPECT_DOUBLE_EQ(cave.CalRDM, 2.4);
}

TEST(YieldRun, HandComputedUnit)
{
    TObjectUnit unit;
    SetHandUnit(unit);
    YieldLines log;
    // The rows are given out of year order, and the run sorts them by year.
    YieldUnitRun(unit, Rows({Row(2001, 10), Row(2000, 10), Row(2002, 10)}),
        Rows({Row(2000, 0.002), Row(2001, 0.002), Row(2002, 0.002)}), ruMillionM3PerYear, log);

    const TQuat& q = unit.AAYM().Quat;
    // Separation: the first month is all quick flow, every later month keeps
    // the threshold h; 35 h / 36 first exceeds 1000 at h = 1028.572.
    EXPECT_EQ(q.TS_AmbientQb[0].f, 0);
    for (std::size_t j = 1; j < 36; ++j)
        EXPECT_DOUBLE_EQ(q.TS_AmbientQb[j].f, 1028.572);
    // The steady state peaks 0.1 m below the start in the first month; the
    // firm yield, 17 steps of 259.2 m3, ends the second year at 10.94 m, under
    // 11.1; 18 steps pass the first year only, 20 fail both.
    EXPECT_NEAR(q.GW_Hm, 10.1, 1e-6);
    // 17 × 259.2 = 4406.4 m³ a month, and 259.2 m³ is 0.1 l/s over 30 days. That gives the 1.7 l/s
    // firm yield below.
    EXPECT_DOUBLE_EQ(q.GW_Q, 4406.4);
    EXPECT_EQ(q.TS_TransQa.size(), 20u);
    // The effective recharge is the firm yield plus the mean baseflow, 1028.572 × 35 / 36 ≈
    // 1000.0006, because the first of the 36 months holds 0.
    EXPECT_NEAR(q.CP_Qre, 4406.4 + 1028.572 * 35 / 36, 1e-9);

    EXPECT_EQ(unit.FirmYield, 1.7);
    EXPECT_EQ(unit.NormalYield, 1.7);
    EXPECT_DOUBLE_EQ(unit.CalBHN, 0.0073);  // 40 % of 2000 people at 25 l/d
    EXPECT_DOUBLE_EQ(unit.CalUSE, 0.0158);
    EXPECT_DOUBLE_EQ(unit.CalBFV, 0.012);
    EXPECT_DOUBLE_EQ(unit.CalAAY, 0.0536);
    EXPECT_DOUBLE_EQ(unit.CalNEW, 0.0305);
    EXPECT_DOUBLE_EQ(unit.CalRDM, 0.05);
    EXPECT_DOUBLE_EQ(unit.CalOLD, 0.0149);
    EXPECT_DOUBLE_EQ(unit.CalRES, 38.6);

    const std::string stars = "Q1: " + std::string(42, '*');
    const std::vector<std::string> expected = {
        std::string(48, '-'),
        "Q1: Building rainfall record...OK",
        "Q1: Building flow record...OK",
        "Q1: Initializing Herold method:",
        "Q1: PG = 0.001",
        "Q1: Decay = 0.0",
        "Q1: Performing baseflow separation...OK",
        "Q1: Running model...OK",
        "Q1: No baseflow modification took place",
        stars,
        "Q1: Potential Recharge (m³/month) = 5406",
        "Q1: Effective Recharge (m³/month) = 5406",
        "Q1: Firm Yield         (m³/month) = 4406",
        "Q1: Current Use        (m³/month) = 1296",
        stars,
        "Q1: Potential Recharge (l/s)      = 2.09",
        "Q1: Effective Recharge (l/s)      = 2.09",
        "Q1: Firm Yield         (l/s)      = 1.7",
        "Q1: Current Use        (l/s)      = 0.5",
        std::string(48, '-'),
        " ",
    };
    // In the l/s block each monthly figure is divided by 2592. For example, 5406.4 m³ gives 2.09
    // l/s and 1296 m³ gives 0.5 l/s.
    EXPECT_EQ(log.Lines, expected);

    YieldLines header;
    WriteScenarioHeader(header, "Base");
    EXPECT_EQ(header.Lines, (std::vector<std::string>{std::string(48, '='), "SCENARIO: Base", std::string(48, '=')}));
}

TEST(YieldRun, RefusedUnitKeepsItsFigures)
{
    TObjectUnit unit;
    SetHandUnit(unit);
    unit.Area = 0;
    // A BaseDefault of 1 Mm³/a is 1000000 / 12 = 83333.33 m³ a month, above the flow of 2000. The
    // separation is therefore capped and all flow is taken as baseflow.
    unit.BaseDefault = 1;  // above the mean flow
    unit.CalBHN = 9;
    unit.FirmYield = 8;
    YieldLines log;
    YieldUnitRun(unit, Rows({Row(2000, 10), Row(2001, 10)}),
        Rows({Row(2000, 0.002), Row(2001, 0.002), Row(2002, 0.002), Row(2003, 0.002)}), ruMillionM3PerYear, log);

    const std::vector<std::string> expected = {
        std::string(48, '-'),
        "Q1: Building rainfall record...OK",
        "Q1: Building flow record...OK",
        "Q1: 2 of 4 flow rows left out: the rainfall record has room for 2",
        "Q1: Initializing Herold method:",
        "Q1: PG = 0.001",
        "Q1: Decay = 0.0",
        "Q1: Performing baseflow separation...OK",
        "Q1: Target baseflow (m³/month) = 83333.33 is not below the mean natural flow (m³/month) = 2000: all "
        "flow taken as baseflow",
        "Q1: Model not run, the unit is refused: \"Area (km²)\" (PH_Area) is not above 0",
        std::string(48, '-'),
        " ",
    };
    EXPECT_EQ(log.Lines, expected);
    // The refusal comes after the separation, and the figures of the earlier run stay as they
    // were.
    EXPECT_EQ(unit.CalBHN, 9);
    EXPECT_EQ(unit.FirmYield, 8);

    // A zone without rainfall rows: no record for the flow either; the log names the zone.
    YieldLines noRain;
    YieldUnitRun(unit, Rows({}), Rows({Row(2000, 0.002)}), ruMillionM3PerYear, noRain);
    // With no rainfall rows the record has room for 0 months, so the one flow row is left out. The
    // separation still logs "OK" before the unit is refused for its empty record.
    ASSERT_EQ(noRain.Lines.size(), 12u);
    EXPECT_EQ(noRain.Lines[2], "Q1: Rain zone \"Z1\" has no rows in \"WR_Rain\"");
    EXPECT_EQ(noRain.Lines[4], "Q1: 1 of 1 flow rows left out: the rainfall record has room for 0");
    EXPECT_EQ(noRain.Lines[8], "Q1: Performing baseflow separation...OK");
    EXPECT_EQ(noRain.Lines[9], "Q1: Model not run, the unit is refused: the rainfall record is empty");
    EXPECT_EQ(unit.CalBHN, 9);

    // A quaternary without flow rows runs on a flow of 0, and the log says whose rows are missing.
    YieldLines noFlow;
    // The area is raised above 0 so this unit is not refused. Missing flow rows are then logged
    // but still count as building the flow record.
    unit.Area = 10;
    YieldUnitRun(unit, Rows({Row(2000, 10), Row(2001, 10)}), Rows({}), ruMillionM3PerYear, noFlow);
    ASSERT_GE(noFlow.Lines.size(), 4u);
    EXPECT_EQ(noFlow.Lines[2], "Q1: Building flow record...OK");
    EXPECT_EQ(noFlow.Lines[3], "Q1: Quaternary \"A10A\" has no rows in \"WR_Flow\": its natural flow is 0");
}
