// A well-field risk run's worth of ratings: 50 boreholes, 240 pumping steps
// of 60 sub-steps each, every one rated against the full 32-rule table.

#include "model/fuzzy_logic.h"
#include "../tests/fixtures/full_rule_table.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Each timed iteration rates 50 × 14,400 = 720,000 input sets against the same rule table, reusing
// one TFuzzyLogic object.
void BM_WellFieldRatings(benchmark::State& state)
{
    constexpr int kBoreholes = 50;
    constexpr int kSubSteps = 240 * 60;
    const MemoryRuleTable rules = FullRuleTable();
    MemoryInputTable inputs({
        {0, "Drawdown", "", 0, 50, 0.136, 0.9, "Cosine"},
        {1, "BlowYield", "", 5, 1, 30, 3, "Power"},
        {2, "PumpingRate", "", 0, 5, 0.15, 0.9, "Cosine"},
        {3, "AquiferType", "", 0.001, 1, 0.15, 0.0001, "Cosine"},
        {4, "Recharge", "", 12, 1, 35, 1, "Power"},
    });
    // These references point into the table's own rows, so assigning X0 below changes what
    // CalcFuzzyRisk reads; the other three inputs keep their initial values.
    FuzzyInputRow& drawdown = *inputs.find(0);
    FuzzyInputRow& pumping = *inputs.find(2);
    TFuzzyLogic fuzzy;
    for (auto _ : state) {
        double total = 0;
        for (int b = 0; b < kBoreholes; ++b) {
            for (int s = 0; s < kSubSteps; ++s) {
                // For example, b = 2 and s = 100 give a drawdown of 0.4 and a pumping rate of
                // 0.52.
                drawdown.X0 = 0.002 * s + 0.1 * b;
                pumping.X0 = 0.5 + 0.0002 * s;
                total += fuzzy.CalcFuzzyRisk(rules, inputs);
            }
        }
        // Summing every rating and passing the total here keeps the ratings from being optimised
        // away.
        benchmark::DoNotOptimize(total);
    }
    state.counters["ratings"] = kBoreholes * kSubSteps;
}
BENCHMARK(BM_WellFieldRatings)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
