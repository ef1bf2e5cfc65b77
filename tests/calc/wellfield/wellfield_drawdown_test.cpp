/*
 * Checks WellfieldDrawdownRun, which turns DrawdownWell records and a DrawdownGeometry into a head
 * curve and a risk curve per well. The geometry holds distances between wells and from wells to
 * boundaries. Each stress step is sampled at 60 sub-steps. Expected values are sums of
 * CooperJacobTerm calls, taking rate, distance, time in days, T and S: one per rate step, per
 * image of a no-flow or river boundary and per neighbour in sight. Runs that lack a distance or
 * would divide by zero throw WellfieldRunError naming the culprit. DrawdownWellOf and
 * BoreholeTakesPart decide how a TObjectBorehole enters.
 */
#include "app/wellfield/calc/wellfield_drawdown.h"

#include "model/object_borehole.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fields in order: name, rate Q, step increment QInc, T 10, S 0.001 and radius r 0.08.
DrawdownWell well(const std::string& name, double Q, double QInc = 0)
{
    return {name, Q, QInc, 10, 0.001, 0.08};
}

// Square matrices of unknown distances and unblocked sight, with no no-flow or river rows.
DrawdownGeometry noBoundaries(std::size_t wells)
{
    DrawdownGeometry g;
    g.WellDistance.assign(wells, std::vector<std::optional<double>>(wells));
    g.SightBlocked.assign(wells, std::vector<bool>(wells, false));
    return g;
}

// Boundaries at the given distances from every borehole.
std::vector<std::vector<std::optional<double>>> boundaryAt(std::size_t wells, double d)
{
    return {std::vector<std::optional<double>>(wells, d)};
}

TEST(WellfieldDrawdown, SingleBoreholeFollowsTheWorkedExamples)
{
    // One 24-hour step gives 61 entries: the origin (0, 0) and 60 sub-steps, with x in hours.
    // Without boundaries or neighbours the risk stays zero.
    const auto one = WellfieldDrawdownRun({well("BH1", 1)}, noBoundaries(1), 1, 24);
    ASSERT_EQ(one.Head[0].size(), 61u);
    EXPECT_EQ(one.Head[0][0].x, 0);
    EXPECT_EQ(one.Head[0][0].y, 0);
    EXPECT_NEAR(one.Head[0][60].y, 10.35, 0.005);
    EXPECT_NEAR(one.Head[0][60].x, 24, 1e-9);
    // Each entry is the single term at n sub-steps.
    EXPECT_NEAR(one.Head[0][30].y, CooperJacobTerm(1, 0.08, 0.5, 10, 0.001), 1e-12);
    for (const TValueSeries& e : one.Risk[0])
        EXPECT_EQ(e.y, 0);

    const auto two = WellfieldDrawdownRun({well("BH1", 1, 0.5)}, noBoundaries(1), 2, 24);
    ASSERT_EQ(two.Head[0].size(), 121u);
    // The second step pumps 1 + 0.5; the end is Q 1 over 2 days (10.83) plus 0.5 over the second
    // day (5.18).
    EXPECT_NEAR(two.Head[0][120].y, 10.83 + 5.18, 0.01);
    EXPECT_NEAR(two.Head[0][120].x, 48, 1e-9);
    // The second step's increment starts at its first sub-step, timed from that step.
    EXPECT_NEAR(two.Head[0][61].y - two.Head[0][61 - 60].y,
                CooperJacobTerm(1, 0.08, 61.0 / 60, 10, 0.001) - CooperJacobTerm(1, 0.08, 1.0 / 60, 10, 0.001)
                    + CooperJacobTerm(0.5, 0.08, 1.0 / 60, 10, 0.001),
                1e-9);

    const auto three = WellfieldDrawdownRun({well("BH1", 1, 0.5)}, noBoundaries(1), 3, 12);
    ASSERT_EQ(three.Head[0].size(), 181u);
    EXPECT_NEAR(three.Head[0][180].x, 36, 1e-9);
    // A 12-hour step makes each sub-step 0.2 h, so entry n lies at n × 0.2 h through all three
    // steps.
    for (std::size_t n = 1; n < three.Head[0].size(); ++n)
        EXPECT_NEAR(three.Head[0][n].x, n * 12.0 / 60, 1e-9) << n;
}

TEST(WellfieldDrawdown, EarlyEntriesStayZeroWhileTheLogarithmIsNegative)
{
    DrawdownWell wide = well("BH1", 1);
    wide.r = 50;  // 2.25 T tau < r² S until tau reaches 2.5 / 22.5 days, past sub-step 6 of 1/60 day
    const auto run = WellfieldDrawdownRun({wide}, noBoundaries(1), 1, 24);
    // Sub-steps where the logarithm is still negative give 0, not a negative drawdown.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(run.Head[0][n].y, 0) << n;
    EXPECT_GT(run.Head[0][7].y, 0);
}

TEST(WellfieldDrawdown, ImageWellsOfNoflowAndRiverBoundaries)
{
    const std::vector<DrawdownWell> wells = {well("BH1", 1, 0.5)};
    const auto plain = WellfieldDrawdownRun(wells, noBoundaries(1), 3, 24);
    DrawdownGeometry noflow = noBoundaries(1);
    // One boundary 100 m from the well, so its image well lies 200 m away.
    noflow.NoflowDistance = boundaryAt(1, 100);
    DrawdownGeometry river = noBoundaries(1);
    river.RiverDistance = boundaryAt(1, 100);
    const auto raised = WellfieldDrawdownRun(wells, noflow, 3, 24);
    const auto lowered = WellfieldDrawdownRun(wells, river, 3, 24);

    // The image at 200 m adds nothing before 40 / 22.5 days (sub-step 106 of 1/60 day).
    EXPECT_EQ(raised.Head[0][106].y, plain.Head[0][106].y);
    EXPECT_GT(raised.Head[0][107].y, plain.Head[0][107].y);
    // At every entry the no-flow image raises the drawdown by exactly what the river image at the
    // same distance lowers it, and never by a negative amount.
    for (std::size_t n = 0; n < plain.Head[0].size(); ++n) {
        const double up = raised.Head[0][n].y - plain.Head[0][n].y;
        const double down = plain.Head[0][n].y - lowered.Head[0][n].y;
        EXPECT_NEAR(up, down, 1e-12) << n;
        EXPECT_GE(up, 0) << n;
    }
}

TEST(WellfieldDrawdown, InterferenceBetweenBoreholes)
{
    const std::vector<DrawdownWell> wells = {well("A", 1), well("B", 0.5)};
    DrawdownGeometry open = noBoundaries(2);
    open.WellDistance = {{std::nullopt, 50.0}, {50.0, std::nullopt}};
    DrawdownGeometry blocked = open;
    blocked.SightBlocked = {{false, true}, {true, false}};

    DrawdownResult alone;
    for (const DrawdownWell& w : wells) {
        const auto single = WellfieldDrawdownRun({w}, noBoundaries(1), 1, 24);
        alone.Head.push_back(single.Head[0]);
    }
    const auto apart = WellfieldDrawdownRun(wells, blocked, 1, 24);
    const auto together = WellfieldDrawdownRun(wells, open, 1, 24);
    // Blocked sight must give each well exactly its drawdown when run alone.
    EXPECT_EQ(apart.Head[1][60].y, alone.Head[1][60].y);
    EXPECT_EQ(apart.Head[0][60].y, alone.Head[0][60].y);

    // A's rate read back from its own curve is its pumped rate, so B gets A's
    // Cooper-Jacob term at 50 m.
    EXPECT_NEAR(together.Head[1][60].y - alone.Head[1][60].y, CooperJacobTerm(1, 50, 1, 10, 0.001), 1e-9);
    // B was rated after A acted on it, so A gets more than B's own term.
    EXPECT_GT(together.Head[0][60].y - alone.Head[0][60].y, CooperJacobTerm(0.5, 50, 1, 10, 0.001));
}

TEST(WellfieldDrawdown, BoreholesThatDoNotAct)
{
    // No rate: zero drawdown, no image, no interference; its missing distances are not needed.
    const std::vector<DrawdownWell> wells = {well("Idle", 0, 0), well("A", 1)};
    DrawdownGeometry g = noBoundaries(2);
    g.NoflowDistance = {{std::nullopt, 80.0}};
    // Only A's distance to the idle well is given, and the idle well's missing no-flow distance is
    // accepted too.
    g.WellDistance = {{std::nullopt, std::nullopt}, {30.0, std::nullopt}};
    const auto run = WellfieldDrawdownRun(wells, g, 2, 24);
    ASSERT_EQ(run.Head[0].size(), 121u);
    EXPECT_GT(run.Head[0][120].y, 0);  // A acts on the idle one
    const auto idleAlone = WellfieldDrawdownRun({well("Idle", 0, 0)}, noBoundaries(1), 2, 24);
    for (const TValueSeries& e : idleAlone.Head[0])
        EXPECT_EQ(e.y, 0);

    // Two boreholes of the same name never act on each other.
    DrawdownGeometry twins = noBoundaries(2);
    twins.WellDistance = {{std::nullopt, 0.0}, {0.0, std::nullopt}};
    const auto same = WellfieldDrawdownRun({well("A", 1), well("A", 1)}, twins, 1, 24);
    EXPECT_EQ(same.Head[0][60].y, same.Head[1][60].y);
    // Same-named wells 0 m apart run and each matches the single-well value of the first test.
    EXPECT_NEAR(same.Head[0][60].y, 10.35, 0.005);
}

TEST(WellfieldDrawdown, RefusesWhatWouldBeNoDistanceOrADivisionByZero)
{
    struct Case {
        const char* what;
        std::vector<DrawdownWell> wells;
        DrawdownGeometry geometry;
        std::string mentions;
    };
    DrawdownGeometry unmeasuredBoundary = noBoundaries(1);
    unmeasuredBoundary.NoflowNames = {"Fault"};
    unmeasuredBoundary.NoflowDistance = {{std::nullopt}};
    DrawdownGeometry onRiver = noBoundaries(1);
    onRiver.RiverNames = {"Vaal"};
    onRiver.RiverDistance = {{0.0}};
    DrawdownGeometry negative = noBoundaries(1);
    negative.NoflowDistance = {{-1.0}};
    DrawdownGeometry samePlace = noBoundaries(2);
    samePlace.WellDistance = {{std::nullopt, 0.0}, {0.0, std::nullopt}};
    DrawdownGeometry unmeasuredPair = noBoundaries(2);
    DrawdownGeometry near = noBoundaries(2);
    near.WellDistance = {{std::nullopt, 10.0}, {10.0, std::nullopt}};
    DrawdownWell noRadius = well("R0", 1);
    noRadius.r = 0;
    // 2.25 × 2 × 1 day / (3² × 0.5) = 1: the step-length logarithm is 0.
    DrawdownWell flat{"Flat", 1, 0, 2, 0.5, 3};

    const Case cases[] = {
        {"boundary without distance", {well("A", 1)}, unmeasuredBoundary, "\"Fault\""},
        {"borehole on a river", {well("A", 1)}, onRiver, "\"Vaal\""},
        {"the -1 of a missing feature", {well("A", 1)}, negative, "no-flow boundary 1"},
        {"two boreholes at one place", {well("A", 1), well("B", 1)}, samePlace, "\"B\""},
        {"pair without distance", {well("A", 1), well("B", 1)}, unmeasuredPair, "\"A\""},
        {"no effective radius", {noRadius}, noBoundaries(1), "\"R0\""},
        {"zero step logarithm", {flat, well("B", 0)}, near, "\"Flat\""},
        {"no transmissivity", {DrawdownWell{"T0", 1, 0, 0, 0.001, 0.08}}, noBoundaries(1), "\"T0\""},
    };
    for (const Case& c : cases) {
        try {
            WellfieldDrawdownRun(c.wells, c.geometry, 1, 24);
            ADD_FAILURE() << c.what << ": no refusal";
        } catch (const WellfieldRunError& e) {
            // A refused well or named boundary must appear in quotes; an unnamed boundary appears
            // by kind and one-based number.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.what << ": " << e.what();
        }
    }

    // A blocked pair needs no distance.
    DrawdownGeometry blocked = unmeasuredPair;
    blocked.SightBlocked = {{false, true}, {true, false}};
    EXPECT_NO_THROW(WellfieldDrawdownRun({well("A", 1), well("B", 1)}, blocked, 1, 24));
}

TEST(WellfieldDrawdown, BoreholeSelectionAndJoining)
{
    TObjectBorehole b;
    b.TSel = "Calculated";
    b.TCal = 20;
    b.SSel = "Default";
    b.RadSel = "Calculated";
    b.RadCal = 0.2;
    // Each selector picks its source: Calculated takes TCal and RadCal, Default takes SDef.
    const DrawdownWell w = DrawdownWellOf(b);
    EXPECT_EQ(w.T, 20);
    EXPECT_EQ(w.S, b.SDef);
    EXPECT_EQ(w.r, 0.2);

    struct Case {
        double T, S, hours, Q;
        const char* leftOut;  // empty when the borehole joins
    };
    const double nan = std::nan("");
    // A zero rate joins; only a negative one is left out. A NaN T fails like 0 because it is not
    // above 0. The reason is empty exactly when the borehole joins.
    const Case cases[] = {
        {10, 0.001, 24, 0, ""},
        {0, 0.001, 24, 1, "its T (m\xC2\xB2/d) (Default) is not above 0"},
        {nan, 0.001, 24, 1, "its T (m\xC2\xB2/d) (Default) is not above 0"},
        {10, 0, 24, 1, "its storativity (Default) is not above 0"},
        {10, 0.001, 0, 1, "the well field's stress period (hrs) is not above 0"},
        {10, 0.001, 24, -0.1, "its abstraction (L/s) is below 0"},
    };
    for (const Case& c : cases) {
        TObjectBorehole x;
        x.TDef = c.T;
        x.SDef = c.S;
        x.Q = c.Q;
        EXPECT_EQ(BoreholeTakesPart(x, c.hours), *c.leftOut == '\0') << c.T << " " << c.S << " " << c.hours << " " << c.Q;
        EXPECT_EQ(BoreholeLeftOutReason(x, c.hours), c.leftOut);
    }
}

} // namespace
