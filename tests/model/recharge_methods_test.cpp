/*
 * Checks the recharge estimators against worked numbers and their guards. The chloride and isotope
 * objects compute one value from their fields. The earth, SVF and CRD objects step a fit series
 * through monthly rainfall, starting from the first observed level. Each water-level test fills
 * rain and levels through fillRain, calls CalcRecharge and reads the fit back as plain values. The
 * checks cover the fit's length, its start and what a guard or a non-finite result leaves in it.
 * The last test pins how the size setters share storage between rain and fit.
 */
#include "model/recharge_methods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Rain times step by 31 from 36526 and level times by 31 from 36530, so each level sits four days
// after its rain entry. Each size is set before its entries are written, because the arrays are
// indexed rather than appended to.
template <class Method> void fillRain(Method& m, const std::vector<double>& rain, const std::vector<double>& levels)
{
    m.SetRainSize(static_cast<int>(rain.size()));
    for (std::size_t i = 0; i < rain.size(); ++i)
        m.GetRainArray()[i] = {36526.0 + 31.0 * static_cast<double>(i), rain[i]};
    m.SetLevelSize(static_cast<int>(levels.size()));
    for (std::size_t i = 0; i < levels.size(); ++i)
        m.GetLevelArray()[i] = {36530.0 + 31.0 * static_cast<double>(i), levels[i]};
}

// Only the f values are collected; the earth test checks the t values on its own.
std::vector<double> fitValues(const TWaterLevelMethod& m)
{
    std::vector<double> v;
    for (const TTimeSeries& e : m.GetFitArray())
        v.push_back(e.f);
    return v;
}

void expectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "entry " << i;
}

} // namespace

TEST(Chloride, RainChlorideFromDistance)
{
    struct Case {
        double seaDist;
        double calcCL;
    };
    // The 1000 case traces as 11 - 0.75 ln(1e6) = 11 - 10.36 = 0.638, which rounds to 0.64.
    const Case cases[] = {
        {1000, 0.64},
        {100, 2.37},   // 11 - 0.75 ln(1e5) = 2.3653
        {3000, 0.0},   // beyond ~2342 km the floor 0.001 rounds to 0.00
        {0, 0.0},      // no distance, no estimate
        {-5, 0.0},
    };
    for (const Case& c : cases) {
        TObjectChloride cl;
        cl.SeaDist = c.seaDist;
        // CalcCL is preset to 99 so that the 0 and -5 cases prove a 0 is written rather than the
        // old value kept.
        cl.CalcCL = 99;
        cl.CalcRainCL();
        EXPECT_DOUBLE_EQ(cl.CalcCL, c.calcCL) << "SeaDist " << c.seaDist;
        EXPECT_TRUE(std::isfinite(cl.CalcCL));
    }
}

TEST(Chloride, RechargeIsRainOverBoreholeChloride)
{
    struct Case {
        double rainCL, boreCL, rechCL;
    };
    // The expectations follow RechCL = RainCL / BoreCL * 100 to two places, so 1 / 3 * 100 gives
    // 33.33.
    const Case cases[] = {
        {1, 10, 10.0},  // the creation values
        {1, 3, 33.33},
        {5, 0, 0.0},    // no borehole chloride: 0 whatever the rain
        {-1, 4, -25.0}, // no guard on signs
    };
    for (const Case& c : cases) {
        TObjectChloride cl;
        cl.RainCL = c.rainCL;
        cl.BoreCL = c.boreCL;
        cl.RechCL = 99;
        cl.CalcRecharge();
        EXPECT_DOUBLE_EQ(cl.RechCL, c.rechCL) << c.rainCL << " / " << c.boreCL;
    }
}

TEST(Isotope, RechargeShareOfRainfall)
{
    struct Case {
        double diff2H, map, rechISO;
    };
    // The expectations follow R = 400 / Diff2H squared, capped at 20, then RechISO = R / MAP *
    // 100. For 5 and 500 that is 400 / 25 = 16, and 16 / 500 * 100 = 3.2.
    const Case cases[] = {
        {0.1, 500, 4.0},   // R = 40000 capped to 20 mm/a
        {5, 500, 3.2},     // R = 16, uncapped
        {-5, 500, 3.2},    // the sign does not matter
        {std::sqrt(20.0), 400, 5.0},  // R exactly at the cap
        {0, 500, 0.0},
        {5, 0, 0.0},
        {3, 700, 2.86},    // 20/700*100 = 2.857... rounded
    };
    for (const Case& c : cases) {
        TObjectIsotope iso;
        iso.Diff2H = c.diff2H;
        iso.MAP = c.map;
        iso.RechISO = 99;
        iso.CalcRecharge();
        // A tolerance is used instead of exact equality because the sqrt(20) case need not square
        // back to exactly 20.
        EXPECT_NEAR(iso.RechISO, c.rechISO, 1e-12) << c.diff2H << ", " << c.map;
    }
}

TEST(Earth, WorkedExampleAndGuards)
{
    TObjectEarth e;
    e.Resistance = 2;
    e.RechERH = 10;
    e.SYield = 0.1;
    // There are three rain months but two levels, so the fit takes the rain's length and starts at
    // the first level, 10. Step i uses rain i - 1: the 100 feeds the second entry and the 40 feeds
    // the third.
    fillRain(e, {100, 40, 70}, {10, 11});
    e.CalcRecharge();
    // 10 - 5 + 0.1 * 0.1 / 0.1, then 5.1 - 2.55 + 0.1 * 0.04 / 0.1
    expectValues(fitValues(e), {10, 5.1, 2.59});
    for (const TTimeSeries& f : e.GetFitArray())
        EXPECT_EQ(f.t, 0.0);

    // Guards leave the fit as it was.
    for (auto guard : {+[](TObjectEarth& o) { o.Resistance = 0; }, +[](TObjectEarth& o) { o.SYield = 0; },
                       +[](TObjectEarth& o) { o.SYield = -1; }}) {
        TObjectEarth g;
        g.Resistance = 2;
        g.RechERH = 10;
        g.SYield = 0.1;
        fillRain(g, {100, 40, 70}, {10});
        // The fit already has the rain's length, three, from fillRain. A planted 7 in the middle
        // shows that each guard returns before the fit is touched.
        g.GetFitArray()[1].f = 7;
        guard(g);
        g.CalcRecharge();
        expectValues(fitValues(g), {0, 7, 0});
    }
}

TEST(Svf, WorkedExampleAndGuards)
{
    TObjectSVF s;
    s.Area = 1;
    s.SYield = 0.1;
    s.RechSVF = 10;
    s.Inflow = 100;
    // There are three levels but two rain months, so the fit has two entries. With Inflow 0 the
    // same rain adds 0.1 (see the no-level test), so Inflow 100 accounts for the remaining 0.03 of
    // 20.13.
    fillRain(s, {100, 0}, {20, 25, 30});
    s.CalcRecharge();
    expectValues(fitValues(s), {20, 20.13});

    TObjectSVF g;
    g.SYield = 0.1;
    g.RechSVF = 10;
    fillRain(g, {100, 0}, {20});
    g.GetFitArray()[0].f = 3;
    // Area 0 leaves the planted 3 and the zero second entry as they were.
    g.CalcRecharge();  // Area 0
    expectValues(fitValues(g), {3, 0});
}

TEST(Crd, WorkedExampleTwoTermsOverThreeMonths)
{
    TObjectCRD c;
    c.Area = 1;
    c.MAP = 500;
    c.Cutoff = 600;
    c.Fraction = 0.1;
    c.SYield = 0.01;
    fillRain(c, {100, 50, 80}, {20});
    c.CalcRecharge();
    // The level moves by 0.5 in the second month only. RechCRD sums two terms over three months of
    // rain, so the check rules out 6.0 as well as confirming 4.0.
    expectValues(fitValues(c), {20, 20.5, 20.5});
    EXPECT_DOUBLE_EQ(c.RechCRD, 4.0);  // not 6.0
}

TEST(Crd, GuardsAndShortSeries)
{
    struct Case {
        const char* what;
        double area, map;
        std::vector<double> rain;
        double rechBefore, rechAfter;
        std::vector<double> fitAfter;
    };
    // RechCRD starts at 7 so a reset to 0 can be told from a kept value. Area 0 and a single month
    // reset it; MAP 0 and empty rain keep it. In every case the fit has the rain's length.
    const Case cases[] = {
        {"area 0 resets the result, fit untouched", 0, 500, {100, 50, 80}, 7, 0.0, {0, 0, 0}},
        {"MAP 0 keeps the result", 1, 0, {100, 50, 80}, 7, 7, {20, 20.5, 20.5}},
        {"one month: fit is the first level, 0.0", 1, 500, {100}, 7, 0.0, {20}},
        {"no rainfall keeps the result, empties the fit", 1, 500, {}, 7, 7, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TObjectCRD c;
        c.Area = k.area;
        c.MAP = k.map;
        c.Cutoff = 600;
        c.Fraction = 0.1;
        c.SYield = 0.01;
        c.RechCRD = k.rechBefore;
        fillRain(c, k.rain, {20});
        c.CalcRecharge();
        EXPECT_DOUBLE_EQ(c.RechCRD, k.rechAfter);
        expectValues(fitValues(c), k.fitAfter);
    }
}

TEST(WaterLevelMethods, NoObservedLevelStartsTheFitAtZero)
{
    TObjectEarth e;
    e.Resistance = 2;
    e.RechERH = 10;
    e.SYield = 0.1;
    // With no levels each fit starts at 0 instead. Earth and SVF both rise by the same 0.1 from
    // 100 of rain.
    fillRain(e, {100, 0}, {});
    e.CalcRecharge();
    expectValues(fitValues(e), {0, 0.1});

    TObjectSVF s;
    s.Area = 1;
    s.SYield = 0.1;
    s.RechSVF = 10;
    fillRain(s, {100, 0}, {});
    s.CalcRecharge();
    expectValues(fitValues(s), {0, 0.1});

    TObjectCRD c;
    c.Area = 1;
    c.MAP = 500;
    c.Cutoff = 600;
    c.Fraction = 0.1;
    c.SYield = 0.01;
    fillRain(c, {100, 50, 80}, {});
    c.CalcRecharge();
    expectValues(fitValues(c), {0, 0.5, 0.5});
    EXPECT_DOUBLE_EQ(c.RechCRD, 4.0);  // the recharge needs no level
}

TEST(WaterLevelMethods, OverflowNeverReachesTheFit)
{
    // Each object gets inputs whose arithmetic goes non-finite. Every expected fit is all zeros,
    // even where a first level of 10 exists, so no NaN or infinity is stored.
    const double huge = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    TObjectEarth e;
    e.Resistance = nan;  // as a damaged record could hold
    e.RechERH = 10;
    e.SYield = 0.1;
    fillRain(e, {100, 50}, {10});
    e.CalcRecharge();
    expectValues(fitValues(e), {0, 0});

    TObjectSVF s;
    s.Area = 1;
    s.SYield = 1e-300;
    s.RechSVF = 10;
    fillRain(s, {huge, huge, huge}, {10});
    s.CalcRecharge();
    expectValues(fitValues(s), {0, 0, 0});

    TObjectCRD c;
    c.Area = 1;
    c.MAP = 500;
    c.Fraction = huge;
    c.SYield = 0.01;
    c.RechCRD = 7;
    fillRain(c, {huge, huge, huge}, {10});
    c.CalcRecharge();
    expectValues(fitValues(c), {0, 0, 0});
    // RechCRD is also reset from 7 to 0.
    EXPECT_EQ(c.RechCRD, 0.0);
}

TEST(WaterLevelMethods, SizesKeepEntriesAndShareStorage)
{
    TObjectCRD c;
    c.SetRainSize(2);
    c.GetRainArray()[1] = {36557, 42};
    c.GetFitArray()[0].f = 5;
    // Growing rain from 2 to 4 keeps rain entry 1 and fit entry 0 and zeroes the new entries. The
    // fit follows the rain's size, while SetLevelSize resizes only the level array.
    c.SetRainSize(4);
    EXPECT_EQ(c.RainSize, 4);
    ASSERT_EQ(c.GetRainArray().size(), 4u);
    ASSERT_EQ(c.GetFitArray().size(), 4u);
    EXPECT_EQ(c.GetRainArray()[1].f, 42);
    EXPECT_EQ(c.GetFitArray()[0].f, 5);
    EXPECT_EQ(c.GetRainArray()[3].f, 0);
    c.SetLevelSize(3);
    EXPECT_EQ(c.LevelSize, 3);
    EXPECT_EQ(c.GetLevelArray().size(), 3u);
    EXPECT_EQ(c.GetRainArray().size(), 4u);
    // A negative size clamps RainSize to 0 and empties both rain and fit.
    c.SetRainSize(-1);
    EXPECT_EQ(c.RainSize, 0);
    EXPECT_TRUE(c.GetRainArray().empty());
    EXPECT_TRUE(c.GetFitArray().empty());
}
