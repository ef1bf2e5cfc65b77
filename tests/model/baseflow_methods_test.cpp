/*
 * Tests Herold baseflow separation and the mass-balance baseflow. Each test sets a method object's
 * inputs, calls CalcBaseflow, and reads the results from the fit array and GroundQ. A flow series
 * has to be sized with SetFlowSize before it is filled, because that call also sizes the fit array
 * that CalcBaseflow writes into.
 */
#include "model/baseflow_methods.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// SetFlowSize runs first so that the flow and fit arrays hold flows.size() entries. Entry times
// then start at 36526 and step by 31 per month.
void setFlows(TObjectHerold& h, const std::vector<double>& flows)
{
    h.SetFlowSize(static_cast<int>(flows.size()));
    for (std::size_t i = 0; i < flows.size(); ++i)
        h.GetFlowArray()[i] = {36526.0 + 31.0 * static_cast<double>(i), flows[i]};
}

// Copies only the f of each fit entry, because the cases compare baseflow values and check the
// times on their own.
std::vector<double> fitValues(const TObjectHerold& h)
{
    std::vector<double> v;
    for (const TTimeSeries& e : h.GetFitArray())
        v.push_back(e.f);
    return v;
}

} // namespace

TEST(Herold, SeparationCases)
{
    struct Case {
        const char* what;
        double qgmax, pg, decay;
        std::vector<double> flows;
        std::vector<double> baseflow;
        double groundQ;
    };
    // In every case the expected GroundQ is the mean baseflow times 12 divided by 1e6, rounded to
    // three decimals. For example, (5e6 + 10e6 + 15e6 + 8e6) / 4 = 9.5e6, and 9.5e6 * 12 / 1e6 =
    // 114. Likewise, {10, 100} gives 55 * 12 / 1e6 = 0.00066, which rounds to 0.001.
    const Case cases[] = {
        {"worked example", 10, 50, 0.5, {5, 30, 20, 8}, {5, 10, 15, 8}, 0.0},  // 9.5*12/1e6 rounds to 0.000
        {"worked example in m3", 10e6, 50, 0.5, {5e6, 30e6, 20e6, 8e6}, {5e6, 10e6, 15e6, 8e6}, 114.0},
        {"negative quick flow: baseflow above the flow", 10, 100, 1, {100, 20}, {10, 100}, 0.001},
        {"creation values: positive flow is all runoff", 0, 0, 0, {5, 0, -3}, {0, 0, -3}, 0.0},
        {"rounding to 3 decimals", 0, 0, 0, {-1000}, {-1000}, -0.012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TObjectHerold h;
        h.QGmax = c.qgmax;
        h.PG = c.pg;
        h.Decay = c.decay;
        setFlows(h, c.flows);
        h.CalcBaseflow();
        const std::vector<double> fit = fitValues(h);
        ASSERT_EQ(fit.size(), c.baseflow.size());
        for (std::size_t i = 0; i < fit.size(); ++i)
            EXPECT_DOUBLE_EQ(fit[i], c.baseflow[i]) << "month " << i;
        EXPECT_DOUBLE_EQ(h.GroundQ, c.groundQ);
        // CalcBaseflow fills only the f of each fit entry, so every time stays at zero.
        for (const TTimeSeries& e : h.GetFitArray())
            EXPECT_EQ(e.t, 0.0);
    }
}

// With no flow there is nothing to separate. When the sum overflows, the result is thrown away:
// GroundQ and a fit value set beforehand must both survive unchanged.
TEST(Herold, NothingChangesWithoutFlowOrOnOverflow)
{
    TObjectHerold empty;
    empty.GroundQ = 3.5;
    empty.CalcBaseflow();
    EXPECT_EQ(empty.GroundQ, 3.5);
    EXPECT_TRUE(empty.GetFitArray().empty());

    const double huge = std::numeric_limits<double>::max();
    TObjectHerold h;
    h.GroundQ = 3.5;
    setFlows(h, {-huge, -huge});
    h.GetFitArray()[1].f = 4;
    h.CalcBaseflow();  // the sum overflows to -inf
    EXPECT_EQ(h.GroundQ, 3.5);
    EXPECT_EQ(h.GetFitArray()[1].f, 4);
}

// Growing keeps the old entries and zero-fills the new ones. The fit array always follows the flow
// size, down to empty at zero.
TEST(Herold, FlowSizeKeepsEntriesAndSizesTheFit)
{
    TObjectHerold h;
    setFlows(h, {1, 2});
    h.SetFlowSize(3);
    EXPECT_EQ(h.FlowSize, 3);
    ASSERT_EQ(h.GetFlowArray().size(), 3u);
    EXPECT_EQ(h.GetFitArray().size(), 3u);
    EXPECT_EQ(h.GetFlowArray()[1].f, 2);
    EXPECT_EQ(h.GetFlowArray()[2].f, 0);
    h.SetFlowSize(0);
    EXPECT_TRUE(h.GetFlowArray().empty());
    EXPECT_TRUE(h.GetFitArray().empty());
}

TEST(Balance, MassBalanceCases)
{
    struct Case {
        double riverC, runoffC, groundC, totalQ, groundQ;
    };
    // Every expected value fits (RiverC - RunoffC) / (GroundC - RunoffC) * TotalQ: 9 / 99 * 1
    // rounds to 0.091, and 50 / 25 * 2 gives 4. A zero divisor or a river at or below runoff gives
    // 0.
    const Case cases[] = {
        {10, 1, 100, 1, 0.091},  // the creation values
        {10, 5, 5, 2, 0.0},      // groundwater = runoff
        {5, 5, 100, 2, 0.0},     // river = runoff
        {3, 5, 100, 2, 0.0},     // river below runoff
        {50, 0, 25, 2, 4.0},     // river above groundwater: more than the total flow
    };
    for (const Case& c : cases) {
        TObjectBalance b;
        b.RiverC = c.riverC;
        b.RunoffC = c.runoffC;
        b.GroundC = c.groundC;
        b.TotalQ = c.totalQ;
        // Starting GroundQ at 99 shows that every case, including the ones that end at zero,
        // overwrites it.
        b.GroundQ = 99;
        b.CalcBaseflow();
        EXPECT_DOUBLE_EQ(b.GroundQ, c.groundQ) << c.riverC << " " << c.runoffC << " " << c.groundC;
    }
}
