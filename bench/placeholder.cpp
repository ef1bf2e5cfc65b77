/*
 * Times repeated FormatGeneral calls on the fixed number 259.2.
 */
#include "model/number_format.h"

#include <benchmark/benchmark.h>

static void BM_FormatGeneral(benchmark::State& state)
{
    double v = 259.2;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatGeneral(v));
}
BENCHMARK(BM_FormatGeneral);
BENCHMARK_MAIN();
