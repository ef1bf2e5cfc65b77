// The yield search over a synthetic national set: 2,000 units of 70 years
// (840 months) each, seeded, so every run measures the same work. Reports the
// time per unit and per month-step (one month of one pumping rate tried), and
// the whole set on 1 and on 8 worker threads.

#include "app/shell/calc/ordered_work.h"
#include "model/aaym.h"
#include "base/day_count.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kUnits = 2000;
constexpr int kYears = 70;
constexpr int kMonths = kYears * 12;
constexpr double kExponents[] = {0, 1.0, 2.5};

struct Unit {
    double area, sy, level, drop, percent, limit, extinction, riparian, power;
    double et[12];  // January ... December, mm/month
    std::vector<double> rainfall;  // mm/month, October ... September rows
    std::vector<double> baseflow;  // m3/month
};

double LogUniform(std::mt19937_64& random, double low, double high)
{
    return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
}

double Recharge(const Unit& u, double p)
{
    if (u.percent == -1)
        return p >= 35 ? (148 * std::log(12 * p) - 880) / 12 : 0;
    return p < u.limit ? 0 : (p - u.limit) * u.percent / 100;
}

std::vector<Unit> MakeNationalSet()
{
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::normal_distribution<double> normal(0, 1);
    // Summer rainfall: share of the annual total of October ... September.
    const double shares[12] = {0.07, 0.11, 0.13, 0.15, 0.14, 0.12, 0.07, 0.04, 0.02, 0.02, 0.03, 0.05};
    const double shareSum = 0.95;
    std::vector<Unit> units(kUnits);
    for (int k = 0; k < kUnits; ++k) {
        Unit& u = units[static_cast<std::size_t>(k)];
        u.area = LogUniform(random, 50, 2000);
        u.sy = LogUniform(random, 0.001, 0.05);
        u.level = 5 + 35 * uniform(random);
        u.drop = 5 + 20 * uniform(random);
        if (uniform(random) < 0.15) {
            u.percent = -1;  // the cave rule
            u.limit = -1;
        } else {
            u.percent = 1 + 9 * uniform(random);
            u.limit = 30 * uniform(random);
        }
        u.extinction = 2 + 8 * uniform(random);
        u.riparian = 2 * uniform(random);
        u.power = kExponents[k % 3];
        for (int m = 0; m < 12; ++m)  // highest in January
            u.et[m] = 120 + 60 * std::cos(2 * M_PI * m / 12);

        const double annual = 250 + 750 * uniform(random);
        u.rainfall.resize(kMonths);
        for (int y = 0; y < kYears; ++y) {
            const double wetness = std::exp(0.25 * normal(random) - 0.03125);
            for (int m = 0; m < 12; ++m) {
                const double noise = std::exp(0.6 * normal(random) - 0.18);
                u.rainfall[static_cast<std::size_t>(y * 12 + m)] = annual * shares[m] / shareSum * wetness * noise;
            }
        }
        // The separated baseflow: a share of the recharge of the last twelve months.
        const double share = 0.3 * uniform(random);
        u.baseflow.resize(kMonths);
        double window = 0;
        for (int i = 0; i < kMonths; ++i) {
            const auto at = static_cast<std::size_t>(i);
            window += u.area * 1e6 * Recharge(u, u.rainfall[at]) / 1000;
            if (i >= 12)
                window -= u.area * 1e6 * Recharge(u, u.rainfall[at - 12]) / 1000;
            u.baseflow[at] = share * window / std::min(i + 1, 12);
        }
    }
    return units;
}

const std::vector<Unit>& NationalSet()
{
    static const std::vector<Unit> units = MakeNationalSet();
    return units;
}

// The yield run's calling order: inputs, empty series, records, Run.
std::size_t RunUnit(TAAYM& model, const Unit& u)
{
    TQuat& q = model.Quat;
    q.PH_Area = u.area;
    q.GW_Sy = u.sy;
    q.GW_h = u.level;
    q.GW_dH = u.drop;
    q.RE_Percent = u.percent;
    q.RE_Limit = u.limit;
    q.ET_Ext = u.extinction;
    q.ET_Rip = u.riparian;
    q.ET_Pow = u.power;
    double* byMonth[] = {&q.ET_Jan, &q.ET_Feb, &q.ET_Mar, &q.ET_Apr, &q.ET_May, &q.ET_Jun, &q.ET_Jul, &q.ET_Aug,
        &q.ET_Sep, &q.ET_Oct, &q.ET_Nov, &q.ET_Dec};
    for (int m = 0; m < 12; ++m)
        *byMonth[m] = u.et[m];
    model.SetArraySize(0);
    model.SetArraySize(kMonths);
    for (int i = 0; i < kMonths; ++i) {
        const auto at = static_cast<std::size_t>(i);
        q.TS_Rainfall[at].t = EncodeDate(2000 + i / 12 - kYears, (i % 12 + 9) % 12 + 1, 1);
        q.TS_Rainfall[at].f = u.rainfall[at];
        q.TS_AmbientQb[at].f = u.baseflow[at];
    }
    benchmark::DoNotOptimize(model.Run());
    return q.TS_TransQy.size();
}

void Report(benchmark::State& state, double units, double passes)
{
    const double steps = passes * kMonths;
    state.counters["units"] = units;
    state.counters["rates_per_unit"] = passes / units;
    state.counters["time_per_unit"] =
        benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["time_per_month_step"] =
        benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The units of one evapotranspiration exponent (a third of the set each).
void BM_YieldSearchByExponent(benchmark::State& state)
{
    const double power = kExponents[state.range(0)];
    std::vector<const Unit*> units;
    for (const Unit& u : NationalSet())
        if (u.power == power)
            units.push_back(&u);
    TAAYM model;
    double passes = 0;
    for (auto _ : state) {
        passes = 0;
        for (const Unit* u : units)
            passes += static_cast<double>(RunUnit(model, *u));
    }
    state.SetLabel(power == 0 ? "ET_Pow 0" : power == 1.0 ? "ET_Pow 1.0" : "ET_Pow 2.5");
    Report(state, static_cast<double>(units.size()), passes);
}

// The whole set, as the national yield run does it.
void BM_NationalRun(benchmark::State& state)
{
    TAAYM model;
    double passes = 0;
    for (auto _ : state) {
        passes = 0;
        for (const Unit& u : NationalSet())
            passes += static_cast<double>(RunUnit(model, u));
    }
    Report(state, kUnits, passes);
}

// The whole set on worker threads as the window's run hands units out (the
// next unit to the next idle worker), each worker with a model of its own.
// The 1-thread case runs first; later cases report their speed-up over it.
double gOneThreadSeconds = 0;

void BM_NationalRunThreads(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const std::vector<Unit>& units = NationalSet();
    std::vector<std::size_t> passes(units.size());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ParallelFor(units.size(), threads, [&](std::size_t i) {
            thread_local TAAYM model;
            passes[i] = RunUnit(model, units[i]);
        });
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double total = 0;
    for (std::size_t p : passes)
        total += static_cast<double>(p);
    Report(state, kUnits, total);
    state.counters["threads"] = threads;
    if (threads == 1)
        gOneThreadSeconds = seconds;
    else if (gOneThreadSeconds > 0)
        state.counters["speedup"] = gOneThreadSeconds / seconds;
}

} // namespace

BENCHMARK(BM_YieldSearchByExponent)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NationalRun)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_NationalRunThreads)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
