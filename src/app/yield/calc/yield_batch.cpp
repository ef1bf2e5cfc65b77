/*
 * Runs a list of scenario headers and units, computing the units in parallel through OrderedWork
 * while writing their buffered log lines strictly in list order. Each unit logs into its own
 * YieldLines slot, which WriteReady drains once that unit and every earlier one are done. Headers
 * are written as soon as they are reached. The counters written_ and unitsWritten_ mark how far
 * the log has come, and they drive the stop message. YieldRunInOrder does the same steps on one
 * thread, straight into the log.
 */
#include "app/yield/calc/yield_batch.h"

#include <exception>

namespace {

YieldRowFetch Given(const std::vector<YieldRow>& rows)
{
    // The fetch hands back a copy of rows held by reference, so the item owning them must outlive
    // it; in the batch, items_ does.
    return [&rows] { return rows; };
}

} // namespace

YieldBatch::YieldBatch(std::vector<YieldRunItem> items, int reserveUnit, int threads, std::function<void()> wake)
    : items_(std::move(items)),
      units_([this] {
          std::vector<std::size_t> units;
          for (std::size_t i = 0; i < items_.size(); ++i)
              if (items_[i].Unit)
                  units.push_back(i);
          return units;
      }()),
      lines_(units_.size()),
      reserveUnit_(reserveUnit),
      work_(units_.size(), RunThreadCount(threads),
             [this](std::size_t u) {
                 YieldRunItem& item = items_[units_[u]];
                 YieldUnitRun(*item.Unit, Given(item.Rain), Given(item.Flow), reserveUnit_, lines_[u]);
             },
             std::move(wake))
{
}

void YieldBatch::WriteReady(YieldLog& log)
{
    while (written_ < items_.size()) {
        const YieldRunItem& item = items_[written_];
        if (!item.Unit) {
            WriteScenarioHeader(log, item.Scenario);
            ++written_;
            continue;
        }
        const std::size_t u = unitsWritten_;
        if (!work_.finished(u))
            return;
        for (const std::string& line : lines_[u].Lines)
            log.Add(line);
        // Written lines are released, so a long run does not keep every unit's text.
        lines_[u].Lines = {};
        ++written_;
        ++unitsWritten_;
        // written_ has already moved past the failed unit, so a later call resumes after it
        // instead of writing its lines twice.
        if (std::exception_ptr failure = work_.failure(u)) {
            work_.stop();
            std::rethrow_exception(failure);
        }
    }
}

const TObjectUnit* YieldBatch::NextUnit() const
{
    return unitsWritten_ < units_.size() ? items_[units_[unitsWritten_]].Unit : nullptr;
}

std::string YieldBatch::NextScenario() const
{
    if (unitsWritten_ >= units_.size())
        return {};
    // Walks back from the unit's item to the nearest header. With no header before it, the
    // scenario is empty.
    for (std::size_t i = units_[unitsWritten_]; i-- > 0;)
        if (!items_[i].Unit)
            return items_[i].Scenario;
    return {};
}

std::string YieldStopLine(const YieldBatch& batch)
{
    const TObjectUnit* next = batch.NextUnit();
    if (!next)
        return "Run stopped: every unit was run.";
    // Example: 10 units with 4 written gives "4 of 10 units run; it and the 5 after it keep their
    // earlier values."
    const std::size_t left = batch.UnitCount() - batch.UnitsWritten();
    return "Run stopped before unit \"" + next->ObjName + "\" of scenario \"" + batch.NextScenario() + "\": " +
        std::to_string(batch.UnitsWritten()) + " of " + std::to_string(batch.UnitCount()) + " units run; " +
        (left == 1 ? std::string("it keeps its") : "it and the " + std::to_string(left - 1) + " after it keep their") +
        " earlier values.";
}

void YieldRunInOrder(std::vector<YieldRunItem>& items, int reserveUnit, YieldLog& log)
{
    for (YieldRunItem& item : items) {
        if (item.Unit)
            YieldUnitRun(*item.Unit, Given(item.Rain), Given(item.Flow), reserveUnit, log);
        else
            WriteScenarioHeader(log, item.Scenario);
    }
}
