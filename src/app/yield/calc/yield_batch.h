#pragma once
// The yield run over many units: each ticked unit is computed on a worker
// thread, and its log lines are written in tree order as soon as it and every
// unit before it are done, so the log and the objects come out exactly as a
// run unit by unit would leave them. A stop lets the units under way finish
// and starts no other: every unit holds either its old values or its new ones.

#include "app/shell/calc/ordered_work.h"
#include "app/yield/calc/yield_run.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One step of the run in tree order: a ticked scenario's header (Unit null),
// or a ticked unit with the reference rows of its zone and its quaternary.
struct YieldRunItem {
    std::string Scenario;
    TObjectUnit* Unit = nullptr;
    std::vector<YieldRow> Rain;
    std::vector<YieldRow> Flow;
};

class YieldBatch {
public:
    // Starts computing at once on RunThreadCount(threads) workers. A unit is
    // only touched by its worker until its lines are written. wake as for
    // OrderedWork.
    YieldBatch(std::vector<YieldRunItem> items, int reserveUnit, int threads, std::function<void()> wake = {});

    // Writes, in order, every item not yet written whose unit is done, up to
    // the first unit still under way (or not started after a stop). Throws
    // what a unit's computation threw, after writing its lines.
    void WriteReady(YieldLog& log);
    // Every item written.
    bool Complete() const { return written_ == items_.size(); }
    // Nothing is under way: after a stop, WriteReady then writes all that was started.
    bool Idle() const { return work_.idle(); }
    void Stop() { work_.stop(); }

    std::size_t UnitCount() const { return units_.size(); }
    std::size_t UnitsWritten() const { return unitsWritten_; }
    // The first unit whose lines are not written; null when all are.
    const TObjectUnit* NextUnit() const;
    // The scenario of that unit (the last header before it).
    std::string NextScenario() const;
    int Threads() const { return work_.threads(); }

private:
    std::vector<YieldRunItem> items_;
    std::vector<std::size_t> units_;  // item positions of the units, in order
    std::vector<YieldLines> lines_;   // per unit
    std::size_t written_ = 0;         // items written
    std::size_t unitsWritten_ = 0;
    int reserveUnit_;
    OrderedWork work_;  // last: its workers read the members above
};

// The line that ends a stopped run, naming where it stopped.
std::string YieldStopLine(const YieldBatch& batch);

// Units over a run of items at once on the calling thread, as a run unit by
// unit does it: the reference the parallel run is measured against.
void YieldRunInOrder(std::vector<YieldRunItem>& items, int reserveUnit, YieldLog& log);
