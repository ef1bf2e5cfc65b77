/*
 * Runs a producer thread that reads rows into batches of kRowsPerBatch and runs prepare on each
 * row, while next() hands rows to the consumer one at a time. full_, free_, done_, stop_ and
 * failure_ are shared under mutex_, and changed_ wakes either side. Consumed batches return
 * through free_, so at most kBatches batches are ever allocated, and the reader stays at most that
 * far ahead.
 */
#include "database/row_feed.h"

#include "platform/workbook/workbook.h"

namespace {

constexpr size_t kRowsPerBatch = 2048;
constexpr int kBatches = 4;

} // namespace

RowFeed::RowFeed(workbook::Reader& reader, Prepare prepare)
    : reader_(reader), prepare_(std::move(prepare)), thread_([this] { produce(); })
{
}

// stop_ is checked only while waiting for a batch, so a batch already being filled is finished
// before join returns.
RowFeed::~RowFeed()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RowFeed::produce()
{
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !free_.empty() || batchesMade_ < kBatches; });
            if (stop_)
                return;
            if (!free_.empty()) {
                batch = std::move(free_.back());
                free_.pop_back();
            } else {
                ++batchesMade_;
                batch.rows.resize(kRowsPerBatch);
            }
        }
        // A recycled batch still holds its old count, so count is reset here.
        batch.count = 0;
        bool end = false;
        try {
            while (batch.count < kRowsPerBatch && !end) {
                PreparedRow& prepared = batch.rows[batch.count];
                if (reader_.nextRow(prepared.row)) {
                    prepare_(prepared);
                    ++batch.count;
                } else {
                    end = true;
                }
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            full_.push_back(std::move(batch));
            failure_ = std::current_exception();
            done_ = true;
            changed_.notify_all();
            return;
        }
        position_.store(reader_.position());
        {
            const std::lock_guard lock(mutex_);
            full_.push_back(std::move(batch));
            done_ = end;
        }
        changed_.notify_all();
        if (end)
            return;
    }
}

PreparedRow* RowFeed::next()
{
    while (index_ >= current_.count) {
        std::unique_lock lock(mutex_);
        // The first call has no batch yet. Later calls hand the spent batch back and wake the
        // producer, which may be waiting for a free batch.
        if (!current_.rows.empty()) {
            free_.push_back(std::move(current_));
            current_ = Batch();
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return !full_.empty() || done_; });
        // An empty full_ with done_ set means the end of the sheet, or a failure once the earlier
        // rows have been delivered.
        if (full_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return nullptr;
        }
        current_ = std::move(full_.front());
        full_.pop_front();
        index_ = 0;
    }
    return &current_.rows[index_++];
}
