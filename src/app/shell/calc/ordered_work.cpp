/*
 * Runs indexed jobs on worker threads that each take the next index under one mutex, record the
 * job's exception and a finished flag, then notify waiters and call the wake hook. Callers poll
 * finished() and idle() or block in wait(), then read failures. ParallelFor builds on it so
 * failures surface as a loop in order would meet them.
 */
#include "app/shell/calc/ordered_work.h"

#include <algorithm>
#include <limits>

int RunThreadCount(int setting)
{
    if (setting > 0)
        return setting;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the core count is unknown; one thread is used then.
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, std::numeric_limits<int>::max()));
}

OrderedWork::OrderedWork(std::size_t count, int threads, Job job, std::function<void()> wake)
    : count_(count), job_(std::move(job)), wake_(std::move(wake)), finished_(count, 0), failures_(count)
{
    // Never more workers than jobs and at least one: count 3 with 8 threads starts 3 workers,
    // threads 0 starts 1.
    const std::size_t workers = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    workers_.reserve(workers);
    try {
        for (std::size_t w = 0; w < workers; ++w)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        // The constructor is about to throw, so the destructor will not run, and threads left
        // joinable in workers_ would end the program.
        stop();
        for (std::thread& worker : workers_)
            worker.join();
        throw;
    }
}

OrderedWork::~OrderedWork()
{
    stop();
    for (std::thread& worker : workers_)
        worker.join();
}

void OrderedWork::work()
{
    for (;;) {
        std::size_t index;
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || next_ >= count_)
                return;
            index = next_++;
            ++running_;
        }
        std::exception_ptr failure;
        try {
            job_(index);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            failures_[index] = failure;
            finished_[index] = 1;
            --running_;
        }
        ended_.notify_all();
        if (wake_)
            wake_();
    }
}

void OrderedWork::stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    ended_.notify_all();
}

std::size_t OrderedWork::started() const
{
    std::lock_guard lock(mutex_);
    return next_;
}

bool OrderedWork::finished(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    return index < count_ && finished_[index];
}

bool OrderedWork::idle() const
{
    std::lock_guard lock(mutex_);
    return running_ == 0 && (stopped_ || next_ >= count_);
}

bool OrderedWork::wait(std::size_t index)
{
    std::unique_lock lock(mutex_);
    if (index >= count_)
        return false;
    // A job not handed out before stop() never ends: stopped with next_ at 4, wait(6) returns
    // false at once.
    ended_.wait(lock, [&] { return finished_[index] || (stopped_ && index >= next_); });
    return finished_[index] != 0;
}

std::exception_ptr OrderedWork::failure(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    return index < count_ ? failures_[index] : nullptr;
}

void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t index)>& job)
{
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
        // A skipped job returns normally, so it counts as finished with no failure.
        if (i > failedAt.load())
            return;
        try {
            job(i);
        } catch (...) {
            std::size_t seen = failedAt.load();
            // Lowers failedAt to the least failing index; failures at 5 then 3 leave 3.
            while (i < seen && !failedAt.compare_exchange_weak(seen, i)) {
            }
            throw;
        }
    });
    for (std::size_t i = 0; i < count; ++i)
        work.wait(i);
    for (std::size_t i = 0; i < count; ++i)
        if (std::exception_ptr failure = work.failure(i))
            std::rethrow_exception(failure);
}
