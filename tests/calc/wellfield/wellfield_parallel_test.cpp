// The well-field run with its boreholes shared out over worker threads: the
// curves and the rating rows left behind are the same, bit for bit, as on one
// thread; a step's terms are the very numbers a fresh evaluation gives; a
// stop request ends the run between boreholes.
#include "app/wellfield/calc/wellfield_drawdown.h"
#include "app/wellfield/calc/wellfield_risk.h"
#include "model/fuzzy_logic.h"
#include "model/object_wellfield.h"
#include "fixtures/full_rule_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool SameBits(const TValueSeriesArray& a, const TValueSeriesArray& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TValueSeries)) == 0;
}

// Nine boreholes: an idle one, a falling rate, two of one name, a pair whose
// line of sight a boundary cuts; two no-flow boundaries and a river.
struct MixedField {
    std::vector<DrawdownWell> wells;
    std::vector<RiskWell> risk;
    DrawdownGeometry geometry;

    MixedField()
    {
        const std::size_t n = 9;
        for (std::size_t i = 0; i < n; ++i) {
            std::string name = "B";
            name += std::to_string(i);
            DrawdownWell w{name, 0.5 + 0.3 * static_cast<double>(i), 0.1, 20.0 + 7 * i,
                           0.001 + 0.0002 * i, 0.1};
            if (i == 2)
                w.Q = w.QInc = 0;
            if (i == 3)
                w.QInc = -0.2;
            if (i == 6)
                w.ObjName = "B5";
            wells.push_back(w);
            risk.push_back({w.Q, w.QInc, 10, 50 + 3.0 * i, 4 + 0.5 * i, w.S});
        }
        geometry.WellDistance.assign(n, std::vector<std::optional<double>>(n));
        geometry.SightBlocked.assign(n, std::vector<bool>(n, false));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (i != j)
                    geometry.WellDistance[i][j] = 40.0 + 13.0 * static_cast<double>((i * 7 + j * 3) % 11);
        geometry.SightBlocked[1][4] = geometry.SightBlocked[4][1] = true;
        for (double base : {120.0, 300.0}) {
            std::vector<std::optional<double>> d;
            for (std::size_t i = 0; i < n; ++i)
                d.push_back(base + 10.0 * i);
            geometry.NoflowDistance.push_back(d);
        }
        geometry.RiverDistance.push_back(std::vector<std::optional<double>>(n, 250.0));
    }
};

} // namespace

TEST(WellfieldParallel, SameCurvesAndRowsOnAnyNumberOfThreads)
{
    const MixedField field;
    const MemoryRuleTable rules = FullRuleTable();
    TObjectWellfield wellfield;
    auto run = [&](int threads, MemoryInputTable& inputs) {
        WellfieldRunControl control;
        control.Threads = threads;
        DrawdownResult result = WellfieldDrawdownRun(field.wells, field.geometry, 4, 12, &control);
        std::vector<const TValueSeriesArray*> heads;
        for (const TValueSeriesArray& head : result.Head)
            heads.push_back(&head);
        result.Risk = WellfieldRiskCalc(wellfield, field.risk, heads, 15, 4, 12, rules, inputs, {}, &control);
        // Each borehole once as a source, once rated.
        EXPECT_EQ(control.Done, 2 * static_cast<int>(field.wells.size()));
        return result;
    };
    MemoryInputTable oneRows = RiskInputRows();
    const DrawdownResult one = run(1, oneRows);
    // The fixture has interference, boundaries and risk to speak of.
    ASSERT_GT(one.Head[2].back().y, 0);
    ASSERT_GT(one.Risk[0].back().y, 0);
    for (int threads : {3, 8}) {
        SCOPED_TRACE(threads);
        MemoryInputTable rows = RiskInputRows();
        const DrawdownResult many = run(threads, rows);
        for (std::size_t i = 0; i < field.wells.size(); ++i) {
            EXPECT_TRUE(SameBits(many.Head[i], one.Head[i])) << i;
            EXPECT_TRUE(SameBits(many.Risk[i], one.Risk[i])) << i;
        }
        for (int id = 0; id < 5; ++id) {
            EXPECT_EQ(rows.find(id)->X0, oneRows.find(id)->X0) << id;
            EXPECT_EQ(rows.find(id)->X1, oneRows.find(id)->X1) << id;
        }
    }
}

TEST(WellfieldParallel, EachEntrySumsTheFreshTermsOfItsStepsInOrder)
{
    // A falling rate over three steps, no boundaries: entry 60 l + m + 1 is
    // the sum, step by step, of the term of each increment at the time run up
    // from that step's start.
    const DrawdownWell well{"B1", 2, -0.5, 35, 0.002, 0.15};
    DrawdownGeometry none;
    none.WellDistance = {{std::nullopt}};
    none.SightBlocked = {{false}};
    const int steps = 3;
    const double hours = 7;
    const DrawdownResult result = WellfieldDrawdownRun({well}, none, steps, hours);
    const double delta = hours / 24 / 60;
    std::vector<double> tau(1, 0.0);
    for (int k = 1; k <= steps * 60; ++k)
        tau.push_back(tau.back() + delta);
    for (int n = 1; n <= steps * 60; ++n) {
        double y = 0;
        for (int p = 0; 60 * p < n; ++p)
            y += CooperJacobTerm(p == 0 ? well.Q : well.QInc, well.r, tau[static_cast<std::size_t>(n - 60 * p)],
                                 well.T, well.S);
        EXPECT_EQ(result.Head[0][static_cast<std::size_t>(n)].y, y) << n;
    }
}

TEST(WellfieldParallel, StopEndsTheRunBetweenBoreholes)
{
    const MixedField field;
    for (int threads : {1, 4}) {
        WellfieldRunControl control;
        control.Threads = threads;
        control.Stop = true;
        EXPECT_THROW(WellfieldDrawdownRun(field.wells, field.geometry, 2, 12, &control), WellfieldRunStopped);

        const DrawdownResult result = WellfieldDrawdownRun(field.wells, field.geometry, 2, 12);
        std::vector<const TValueSeriesArray*> heads;
        for (const TValueSeriesArray& head : result.Head)
            heads.push_back(&head);
        MemoryInputTable inputs = RiskInputRows();
        const MemoryRuleTable rules = FullRuleTable();
        EXPECT_THROW(WellfieldRiskCalc(TObjectWellfield(), field.risk, heads, 15, 2, 12, rules, inputs, {}, &control),
                     WellfieldRunStopped);
    }
}
