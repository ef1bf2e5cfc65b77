// A well field of 50 boreholes pumped for 20 years in monthly steps (240
// steps of 730 hours, each rate raised a little every month), with two
// no-flow boundaries and two rivers: the drawdown passes and the risk rating
// (every sub-step rated against the full 32-rule table), on 1 and on 8
// worker threads. The 8-thread case reports its speed-up over the first.

#include "app/wellfield/calc/wellfield_drawdown.h"
#include "app/wellfield/calc/wellfield_risk.h"
#include "model/fuzzy_logic.h"
#include "model/object_wellfield.h"
#include "../tests/fixtures/full_rule_table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Fifty boreholes share one field; every per-borehole list and every row of the distance tables
// below has this many entries, in the same order.
constexpr int kBoreholes = 50;
constexpr int kSteps = 240;
// 240 steps of 730 hours make 175,200 hours, which is 20 years of 8,760 hours each.
constexpr double kStepHours = 730;

// wells[i], risk[i] and index i of each geometry list all describe the same borehole.
struct Field {
    std::vector<DrawdownWell> wells;
    std::vector<RiskWell> risk;
    DrawdownGeometry geometry;
};

Field MakeField()
{
    // A fixed seed gives the 1-thread and 8-thread cases the same field, so their times can be
    // compared.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> uniform(0, 1);
    Field f;
    std::vector<double> x, y;
    for (int i = 0; i < kBoreholes; ++i) {
        x.push_back(5000 * uniform(random));
        y.push_back(5000 * uniform(random));
        DrawdownWell w;
        w.ObjName = "BH" + std::to_string(i + 1);
        w.Q = 0.5 + 2 * uniform(random);
        w.QInc = 0.002 * uniform(random);
        w.T = 20 + 200 * uniform(random);
        w.S = 0.0005 + 0.005 * uniform(random);
        w.r = 0.08 + 0.1 * uniform(random);
        f.wells.push_back(w);
        // Each risk entry takes its rate, rate increase and storativity from the drawdown well
        // just made; its other three values are drawn afresh.
        f.risk.push_back({w.Q, w.QInc, 10 + 20 * uniform(random), 60 + 40 * uniform(random),
                          3 + 10 * uniform(random), w.S});
    }
    // Boundaries: lines x = -500, y = 5500 (no-flow), x = 5600, y = -400 (rivers).
    f.geometry.NoflowNames = {"West fault", "North dyke"};
    f.geometry.RiverNames = {"East river", "South river"};
    // Each list holds one distance per borehole to its straight boundary; a borehole at x = 1000
    // lies 1500 from the west fault and 4600 from the east river.
    std::vector<std::optional<double>> west, north, east, south;
    for (int i = 0; i < kBoreholes; ++i) {
        west.push_back(x[i] + 500);
        north.push_back(5500 - y[i]);
        east.push_back(5600 - x[i]);
        south.push_back(y[i] + 400);
    }
    f.geometry.NoflowDistance = {west, north};
    f.geometry.RiverDistance = {east, south};
    // The diagonal stays empty (no distance from a borehole to itself), and SightBlocked's
    // diagonal stays false.
    f.geometry.WellDistance.assign(kBoreholes, std::vector<std::optional<double>>(kBoreholes));
    f.geometry.SightBlocked.assign(kBoreholes, std::vector<bool>(kBoreholes, false));
    for (int i = 0; i < kBoreholes; ++i)
        for (int j = 0; j < kBoreholes; ++j)
            if (i != j) {
                f.geometry.WellDistance[i][j] = std::hypot(x[i] - x[j], y[i] - y[j]);
                // A dyke across the field's middle cuts a few sight lines.
                f.geometry.SightBlocked[i][j] = (x[i] < 2500) != (x[j] < 2500) && y[i] > 4000 && y[j] > 4000;
            }
    return f;
}

// The 1-thread case leaves its total here for the 8-thread case. Arg(1) is registered first, so it
// runs first; if a filter leaves it out, no speed-up is reported.
double gOneThreadSeconds = 0;

void BM_WellfieldRun(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const Field field = MakeField();
    const MemoryRuleTable rules = FullRuleTable();
    TObjectWellfield wellfield;
    double drawdownSeconds = 0, riskSeconds = 0;
    for (auto _ : state) {
        // The input table is built inside the loop, so each iteration gets a new one.
        MemoryInputTable inputs({
            {0, "Drawdown", "", 0, 0, 0, 0, "Cosine"},
            {1, "BlowYield", "", 0, 0, 0, 0, "Power"},
            {2, "PumpingRate", "", 0, 0, 0, 0, "Cosine"},
            {3, "AquiferType", "", 0, 0, 0, 0, "Cosine"},
            {4, "Recharge", "", 0, 0, 0, 0, "Power"},
        });
        WellfieldRunControl control;
        control.Threads = threads;
        // Two clock readings split the pass: drawdown from start to middle, risk rating from
        // middle to end.
        const auto start = std::chrono::steady_clock::now();
        DrawdownResult result = WellfieldDrawdownRun(field.wells, field.geometry, kSteps, kStepHours, &control);
        const auto middle = std::chrono::steady_clock::now();
        // The pointers refer to result.Head, which stays alive until the end of the iteration,
        // past the risk call.
        std::vector<const TValueSeriesArray*> heads;
        for (const TValueSeriesArray& head : result.Head)
            heads.push_back(&head);
        result.Risk = WellfieldRiskCalc(wellfield, field.risk, heads, 12, kSteps, kStepHours, rules, inputs, {},
                                        &control);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(result);
        // These counters are overwritten on every iteration and so hold the last one; with
        // Iterations(1) that is the only one.
        drawdownSeconds = std::chrono::duration<double>(middle - start).count();
        riskSeconds = std::chrono::duration<double>(end - middle).count();
    }
    state.counters["threads"] = threads;
    state.counters["drawdown_s"] = drawdownSeconds;
    state.counters["risk_s"] = riskSeconds;
    const double total = drawdownSeconds + riskSeconds;
    if (threads == 1)
        gOneThreadSeconds = total;
    else if (gOneThreadSeconds > 0)
        state.counters["speedup"] = gOneThreadSeconds / total;
}

} // namespace

// Real time is reported because the main thread's CPU time would not include the time spent in the
// worker threads.
BENCHMARK(BM_WellfieldRun)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
