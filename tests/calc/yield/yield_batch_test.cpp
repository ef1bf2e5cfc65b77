// The yield run over many units on worker threads: the jobs' hand-out and
// stop, and a mixed run whose log and objects must equal, byte for byte, those
// of the same run made unit by unit.
#include "app/shell/calc/ordered_work.h"
#include "app/yield/calc/yield_batch.h"
#include "calc/hand_unit.h"
#include "model/stream_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<YieldRow> Years(int first, int count, double value)
{
    std::vector<YieldRow> rows;
    for (int y = 0; y < count; ++y)
        rows.push_back(Row(first + y, value * (1 + 0.1 * (y % 3))));
    return rows;
}

// Everything the run leaves in a unit: its stored record and its model.
std::vector<std::uint8_t> UnitBytes(const TObjectUnit& unit)
{
    StreamWriter out;
    unit.WriteToStream(out);
    const TQuat& q = unit.AAYM().Quat;
    for (double value : {q.GW_Q, q.GW_Hm, q.GW_Sy, q.RE_Percent, q.BF_Baseflow, q.CP_Qrp, q.CP_Qre, q.CP_Avg_AQe,
             q.CP_Avg_AQb, q.CP_Avg_AQn, q.CP_Avg_AQp, q.CP_Avg_SQe, q.CP_Avg_SQb, q.CP_Avg_SQn, q.CP_Avg_SQp,
             q.CP_Avg_TQe, q.CP_Avg_TQb, q.CP_Avg_TQn, q.CP_Avg_TQp})
        out.writeDouble(value);
    for (const TTimeSeriesArray* series : {&q.TS_Rainfall, &q.TS_Recharge, &q.TS_NatFlow, &q.TS_AmbientHd,
             &q.TS_AmbientQr, &q.TS_AmbientQe, &q.TS_AmbientQb, &q.TS_AmbientQn, &q.TS_AmbientQp, &q.TS_SteadyHd,
             &q.TS_SteadyQr, &q.TS_SteadyQe, &q.TS_SteadyQb, &q.TS_SteadyQn, &q.TS_SteadyQp, &q.TS_TransHd,
             &q.TS_TransQr, &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQn, &q.TS_TransQp, &q.TS_TransHy})
        out.writeTimeSeries(*series);
    out.writeValueSeries(q.TS_TransQy);
    out.writeValueSeries(q.TS_TransQa);
    return out.take();
}

// Two scenarios of mixed units: plain ones of different sizes, one refused
// (area 0), one whose yield search meets the pass cap, one with surplus flow
// rows, one whose target baseflow is above its flow.
struct MixedRun {
    std::vector<std::unique_ptr<TObjectUnit>> units;
    std::vector<YieldRunItem> items;

    MixedRun()
    {
        auto add = [&](const std::string& name, int years, auto&& change) {
            auto unit = std::make_unique<TObjectUnit>();
            unit->ObjName = name;
            SetHandUnitValues(*unit);
            unit->FirmYield = -7;  // an earlier run's figure
            unit->CalRES = -7;
            change(*unit);
            YieldRunItem item{{}, unit.get(), Years(2000, years, 10), Years(2000, years, 0.002)};
            items.push_back(std::move(item));
            units.push_back(std::move(unit));
        };
        auto same = [](TObjectUnit&) {};
        items.push_back({"Wet", nullptr, {}, {}});
        add("U1", 3, same);
        add("Capped", 2, [](TObjectUnit& u) { u.DSL = 1e12; });  // no rate ever fails
        add("Refused", 3, [](TObjectUnit& u) { u.Area = 0; });
        add("U2", 12, [](TObjectUnit& u) { u.Area = 3; });
        items.push_back({"Dry", nullptr, {}, {}});
        add("Surplus", 2, same);
        items.back().Flow = Years(2000, 4, 0.002);
        add("HighTarget", 5, [](TObjectUnit& u) { u.BaseDefault = 1; });
        for (int k = 0; k < 6; ++k)
            add("V" + std::to_string(k), 4 + k, [k](TObjectUnit& u) { u.ET_Model = k % 2 ? "Linear" : "Exponential"; });
    }
    std::vector<std::vector<std::uint8_t>> objects() const
    {
        std::vector<std::vector<std::uint8_t>> bytes;
        for (const auto& unit : units)
            bytes.push_back(UnitBytes(*unit));
        return bytes;
    }
};

// Runs the batch to its end the way the window does, without a window.
void RunToEnd(YieldBatch& batch, YieldLines& log)
{
    while (!batch.Complete()) {
        batch.WriteReady(log);
        if (!batch.Complete() && !batch.Idle())
            std::this_thread::yield();
    }
}

} // namespace

TEST(OrderedWork, HonoursTheThreadCountAndRunsEachJobOnce)
{
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        // Each of the first `threads` jobs waits until that many run at once:
        // fewer workers would never get there, more would be seen.
        std::mutex mutex;
        std::condition_variable cv;
        int running = 0, most = 0, arrived = 0;
        std::set<std::thread::id> workers;
        std::vector<std::size_t> order;
        OrderedWork work(12, threads, [&](std::size_t i) {
            std::unique_lock lock(mutex);
            order.push_back(i);
            workers.insert(std::this_thread::get_id());
            most = std::max(most, ++running);
            if (i < static_cast<std::size_t>(threads)) {
                ++arrived;
                cv.notify_all();
                ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return arrived == threads; }));
            }
            --running;
        });
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_TRUE(work.wait(i));
        EXPECT_EQ(work.threads(), threads);
        EXPECT_EQ(most, threads);
        EXPECT_EQ(workers.size(), static_cast<std::size_t>(threads));
        // Each job ran once.
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], i);
        EXPECT_EQ(order.size(), 12u);
    }
    EXPECT_EQ(RunThreadCount(5), 5);
    EXPECT_GE(RunThreadCount(0), 1);
    EXPECT_EQ(RunThreadCount(0), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

TEST(OrderedWork, StopLetsJobsUnderWayFinishAndStartsNoOther)
{
    std::atomic<bool> release{false};
    std::atomic<int> began{0};
    OrderedWork work(50, 4, [&](std::size_t) {
        ++began;
        while (!release)
            std::this_thread::yield();
    });
    while (began < 4)
        std::this_thread::yield();
    work.stop();
    release = true;
    const std::size_t started = work.started();
    EXPECT_EQ(started, 4u);
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_EQ(work.wait(i), i < started) << i;
    EXPECT_TRUE(work.idle());
}

TEST(OrderedWork, ParallelForRethrowsTheFirstFailureInIndexOrder)
{
    for (int threads : {1, 4}) {
        std::vector<int> done(40, 0);
        try {
            ParallelFor(40, threads, [&](std::size_t i) {
                if (i == 17 || i == 29)
                    throw std::runtime_error("job " + std::to_string(i));
                done[i] = 1;
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "job 17");
        }
        for (std::size_t i = 0; i < 17; ++i)
            EXPECT_EQ(done[i], 1) << i;
    }
}

TEST(YieldBatch, ParallelRunEqualsTheRunUnitByUnit)
{
    MixedRun reference;
    YieldLines expected;
    YieldRunInOrder(reference.items, ruM3PerDay, expected);
    // The fixture meets the cases it is for.
    auto has = [&](const std::string& text) {
        return std::any_of(expected.Lines.begin(), expected.Lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    ASSERT_TRUE(has("Capped: Yield search stopped after"));
    ASSERT_TRUE(has("Refused: Model not run, the unit is refused"));
    ASSERT_TRUE(has("Surplus: 2 of 4 flow rows left out"));
    ASSERT_TRUE(has("HighTarget: Target baseflow"));

    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        MixedRun run;
        YieldBatch batch(run.items, ruM3PerDay, threads);
        EXPECT_EQ(batch.Threads(), threads);
        YieldLines log;
        RunToEnd(batch, log);
        EXPECT_EQ(log.Lines, expected.Lines);
        EXPECT_EQ(run.objects(), reference.objects());
        EXPECT_EQ(batch.UnitsWritten(), batch.UnitCount());
        EXPECT_EQ(batch.NextUnit(), nullptr);
    }
}

TEST(YieldBatch, StopLeavesEveryUnitWholeAndSaysWhere)
{
    MixedRun reference;
    YieldLines all;
    YieldRunInOrder(reference.items, ruMillionM3PerYear, all);
    const auto done = reference.objects();
    const auto before = MixedRun().objects();

    // One worker, stopped once the first unit is written: it is then on the
    // capped unit, the slow one.
    MixedRun run;
    YieldBatch batch(run.items, ruMillionM3PerYear, 1);
    YieldLines log;
    while (batch.UnitsWritten() == 0)
        batch.WriteReady(log);
    batch.Stop();
    while (!batch.Idle())
        std::this_thread::yield();
    batch.WriteReady(log);
    ASSERT_FALSE(batch.Complete());
    const std::size_t written = batch.UnitsWritten();
    ASSERT_GE(written, 1u);
    ASSERT_LT(written, run.units.size());
    log.Add(YieldStopLine(batch));

    // Each unit holds all of its new values or all of its old ones.
    const auto after = run.objects();
    for (std::size_t u = 0; u < after.size(); ++u)
        EXPECT_EQ(after[u], u < written ? done[u] : before[u]) << run.units[u]->ObjName;
    // The log is the run's own up to the first unit not written, then the stop line.
    MixedRun shorter;
    const TObjectUnit* next = shorter.units[written].get();
    auto end = std::find_if(shorter.items.begin(), shorter.items.end(),
                            [&](const YieldRunItem& item) { return item.Unit == next; });
    shorter.items.erase(end, shorter.items.end());
    YieldLines expected;
    YieldRunInOrder(shorter.items, ruMillionM3PerYear, expected);
    expected.Add("Run stopped before unit \"" + next->ObjName + "\" of scenario \"" + std::string(written < 4 ? "Wet" : "Dry") + "\": " + std::to_string(written) +
                 " of 12 units run; it and the " + std::to_string(11 - written) + " after it keep their earlier values.");
    EXPECT_EQ(log.Lines, expected.Lines);
}
