/*
 * Runs a fixed number of indexed jobs on a pool of threads and lets callers collect the results
 * index by index. Each worker claims the next index under one mutex, runs the job outside the
 * lock, then records a finished flag and any exception for that index. It then wakes waiters and
 * calls the optional wake callback. stop keeps unclaimed indexes from starting, and the destructor
 * stops the pool and joins it. ParallelFor builds on this to give a loop that stops like a serial
 * one and rethrows the failure with the lowest index.
 */
#include "app/calc/ordered_work.h"

#include <algorithm>
#include <limits>

// A positive setting is used as given. Otherwise the hardware thread count is used, with 1 when
// that count is unknown (0), and the result is capped to the int range.
int RunThreadCount(int setting)
{
    if (setting > 0)
        return setting;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, std::numeric_limits<int>::max()));
}

OrderedWork::OrderedWork(std::size_t count, int threads, Job job, std::function<void()> wake)
    : m_count(count), m_job(std::move(job)), m_wake(std::move(wake)), m_finished(count, 0), m_failures(count)
{
    // There are never more workers than jobs and never fewer than one per job: count 3 with
    // threads 8 gives 3 workers, and count 0 gives none, so nothing runs.
    const std::size_t workers = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    m_workers.reserve(workers);
    // The threads capture this, so if one fails to start, the ones already running are stopped and
    // joined before the exception leaves the constructor.
    try {
        for (std::size_t w = 0; w < workers; ++w)
            m_workers.emplace_back([this] { work(); });
    } catch (...) {
        stop();
        for (std::thread& worker : m_workers)
            worker.join();
        throw;
    }
}

OrderedWork::~OrderedWork()
{
    // Stopping first makes each worker quit after its current job instead of draining the
    // remaining indexes.
    stop();
    for (std::thread& worker : m_workers)
        worker.join();
}

void OrderedWork::work()
{
    for (;;) {
        std::size_t index;
        {
            std::lock_guard lock(m_mutex);
            // Indexes are claimed strictly upward, so m_next is both the next index and the count
            // of started jobs.
            if (m_stopped || m_next >= m_count)
                return;
            index = m_next++;
            ++m_running;
        }
        std::exception_ptr failure;
        try {
            // The job runs outside the lock so workers overlap. An exception is stored for its
            // index instead of ending the thread.
            m_job(index);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_failures[index] = failure;
            m_finished[index] = 1;
            --m_running;
        }
        // Waiters are notified after the lock is released. The wake callback runs on the worker
        // thread.
        m_ended.notify_all();
        if (m_wake)
            m_wake();
    }
}

void OrderedWork::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_ended.notify_all();
}

std::size_t OrderedWork::started() const
{
    std::lock_guard lock(m_mutex);
    return m_next;
}

bool OrderedWork::finished(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    return index < m_count && m_finished[index];
}

bool OrderedWork::idle() const
{
    std::lock_guard lock(m_mutex);
    // Idle means no job is running and no further index will be claimed.
    return m_running == 0 && (m_stopped || m_next >= m_count);
}

bool OrderedWork::wait(std::size_t index)
{
    std::unique_lock lock(m_mutex);
    if (index >= m_count)
        return false;
    // The wait ends when the index has finished, or when the pool is stopped and the index was
    // never claimed; in the second case the result is false. An index claimed before stop still
    // finishes, so its wait returns true.
    m_ended.wait(lock, [&] { return m_finished[index] || (m_stopped && index >= m_next); });
    return m_finished[index] != 0;
}

std::exception_ptr OrderedWork::failure(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    return index < m_count ? m_failures[index] : nullptr;
}

void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t index)>& job)
{
    // With one thread or one job, the loop runs on the caller, and the first exception leaves
    // directly, so later jobs never run.
    if (count == 0)
        return;
    if (threads <= 1 || count == 1) {
        for (std::size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    // Jobs after a failed one are not started: a loop in order would not have reached them.
    std::atomic<std::size_t> failedAt{count};
    OrderedWork work(count, threads, [&](std::size_t i) {
        // Jobs above the lowest failed index return at once. Lower ones still run, so a failure at
        // 5 does not skip 3.
        if (i > failedAt.load())
            return;
        try {
            job(i);
        } catch (...) {
            std::size_t seen = failedAt.load();
            // This compare-exchange loop lowers failedAt to the smallest failing index: failures
            // at 7 and then 4 leave 4. A failed exchange reloads seen, and the loop ends once seen
            // is already lower.
            while (i < seen && !failedAt.compare_exchange_weak(seen, i)) {
            }
            throw;
        }
    });
    // The function waits for every index before looking at failures, and then rethrows the first
    // stored one in index order.
    for (std::size_t i = 0; i < count; ++i)
        work.wait(i);
    for (std::size_t i = 0; i < count; ++i)
        if (std::exception_ptr failure = work.failure(i))
            std::rethrow_exception(failure);
}
