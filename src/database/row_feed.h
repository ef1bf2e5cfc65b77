#pragma once
// Reads a sheet's rows on a thread of its own, a few batches ahead of the
// copy, and prepares each (its cells converted for the table) there, so
// reading the workbook and writing the database overlap.

#include "platform/workbook/cells.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace workbook {
class Reader;
}

struct PreparedRow {
    workbook::Row row;
    std::vector<QVariant> values; // by table column
    bool any = false;             // holds a value for the table
    QString error;                // why the row cannot be stored, if it cannot
};

class RowFeed {
public:
    using Prepare = std::function<void(PreparedRow&)>;
    // The reader has read the sheet's header; the feed reads the rest,
    // running prepare on each row on its own thread.
    RowFeed(workbook::Reader& reader, Prepare prepare);
    ~RowFeed();
    RowFeed(const RowFeed&) = delete;
    RowFeed& operator=(const RowFeed&) = delete;

    // The next row (the caller may change it until the next call); null at
    // the end of the sheet. A failure of the reader is thrown here, after the
    // rows read before it.
    PreparedRow* next();
    // How far the reader has come, as Reader::position().
    qint64 position() const { return position_.load(); }

private:
    struct Batch {
        std::vector<PreparedRow> rows;
        size_t count = 0;
    };
    void produce();

    workbook::Reader& reader_;
    Prepare prepare_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> full_;
    std::vector<Batch> free_;
    int batchesMade_ = 0;
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::atomic<qint64> position_{0};
    Batch current_;
    size_t index_ = 0;
    std::thread thread_;
};
