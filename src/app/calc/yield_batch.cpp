/*
 * Runs yield units in parallel while writing their log lines in list order. The item list mixes
 * scenario headers (no Unit) with units. The constructor collects the unit positions, gives each
 * unit its own line buffer and starts an OrderedWork over them. Each call to WriteReady writes
 * headers and finished units up to the first unit still running. On a failed unit, WriteReady
 * stops the rest and rethrows. YieldRunInOrder does the same work serially into the log.
 */
#include "app/calc/yield_batch.h"

#include <exception>

namespace {

YieldRowFetch Given(const std::vector<YieldRow>& rows)
{
    // The fetch holds a reference to rows and copies them on each call, so rows must outlive it.
    // The items stay in m_items for the batch's life.
    return [&rows] { return rows; };
}

} // namespace

YieldBatch::YieldBatch(std::vector<YieldRunItem> items, int reserveUnit, int threads, std::function<void()> wake)
    : m_items(std::move(items)),
      m_units([this] {
          std::vector<std::size_t> units;
          for (std::size_t i = 0; i < m_items.size(); ++i)
              if (m_items[i].Unit)
                  units.push_back(i);
          return units;
      }()),
      m_lines(m_units.size()),
      m_reserveUnit(reserveUnit),
      m_work(m_units.size(), RunThreadCount(threads),
             [this](std::size_t u) {
                 YieldRunItem& item = m_items[m_units[u]];
                 // Each job writes only its own m_lines[u], so no two workers share a buffer.
                 YieldUnitRun(*item.Unit, Given(item.Rain), Given(item.Flow), m_reserveUnit, m_lines[u]);
             },
             std::move(wake))
{
}

void YieldBatch::WriteReady(YieldLog& log)
{
    while (m_written < m_items.size()) {
        const YieldRunItem& item = m_items[m_written];
        if (!item.Unit) {
            WriteScenarioHeader(log, item.Scenario);
            ++m_written;
            continue;
        }
        const std::size_t u = m_unitsWritten;
        // Writing stops at the first unfinished unit to keep list order, and a later call picks up
        // from there.
        if (!m_work.finished(u))
            return;
        for (const std::string& line : m_lines[u].Lines)
            log.Add(line);
        m_lines[u].Lines = {};
        ++m_written;
        ++m_unitsWritten;
        // A failed unit's lines are written before its exception is rethrown. Stopping the work
        // keeps unclaimed units from starting.
        if (std::exception_ptr failure = m_work.failure(u)) {
            m_work.stop();
            std::rethrow_exception(failure);
        }
    }
}

const TObjectUnit* YieldBatch::NextUnit() const
{
    return m_unitsWritten < m_units.size() ? m_items[m_units[m_unitsWritten]].Unit : nullptr;
}

std::string YieldBatch::NextScenario() const
{
    if (m_unitsWritten >= m_units.size())
        return {};
    // The search walks back from the next unit to the nearest header, and gives an empty string
    // when none comes before it.
    for (std::size_t i = m_units[m_unitsWritten]; i-- > 0;)
        if (!m_items[i].Unit)
            return m_items[i].Scenario;
    return {};
}

std::string YieldStopLine(const YieldBatch& batch)
{
    const TObjectUnit* next = batch.NextUnit();
    if (!next)
        return "Run stopped: every unit was run.";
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
