#pragma once
// Independent jobs on worker threads, handed out in index order to whichever
// worker is idle (a long job does not hold up the others), so that the caller
// can take the results in index order as they complete: compute in parallel,
// commit in order.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads a run uses for a setting: 0 (or less) means every core.
int RunThreadCount(int setting);

class OrderedWork {
public:
    using Job = std::function<void(std::size_t index)>;

    // Starts min(threads, count) workers at once. wake is called on a
    // worker's thread after each job ends (the window uses it to wake its
    // event loop); it must not throw.
    OrderedWork(std::size_t count, int threads, Job job, std::function<void()> wake = {});
    // Stops and waits for the jobs under way.
    ~OrderedWork();
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    std::size_t count() const { return count_; }
    int threads() const { return static_cast<int>(workers_.size()); }

    // No job starts after this; jobs under way run to their end.
    void stop();
    // The jobs handed out so far: always the first ones, 0 ... started() - 1.
    std::size_t started() const;
    // Whether job index has ended (false for a job that never started).
    bool finished(std::size_t index) const;
    // True once every job has ended or will never start.
    bool idle() const;
    // Blocks until job index has ended; false when it never starts.
    bool wait(std::size_t index);
    // What a job threw, if anything, once it has ended.
    std::exception_ptr failure(std::size_t index) const;

private:
    void work();

    const std::size_t count_;
    Job job_;
    std::function<void()> wake_;
    std::vector<std::thread> workers_;

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::size_t next_ = 0;      // the next index to hand out
    std::size_t running_ = 0;   // jobs under way
    bool stopped_ = false;
    std::vector<unsigned char> finished_;
    std::vector<std::exception_ptr> failures_;
};

// Runs job(i) for i = 0 ... count - 1 on up to threads workers and returns
// when all have ended. When jobs throw, the exception of the lowest index is
// rethrown (the one a loop in order would have met first); jobs after it are
// not started.
void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t index)>& job);
