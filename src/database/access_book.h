#pragma once
// An Access database read as a book of tables: each table a sheet whose
// header is its column names. The reading runs in a child process (the
// reader program beside the executable), so a crash, hang or runaway memory
// of mdbtools' library on a damaged file becomes an error naming the file;
// the window and its session are untouched.

#include "access_reader/access_wire.h"
#include "platform/process/limited_child.h"
#include "platform/workbook/cells.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct AccessReaderSettings {
    QString program;         // the reader program
    process::Limits limits;  // its memory cap and how long it may stay silent
};

class AccessBook final : public workbook::Book {
public:
    // Starts the reader on path and reads the file's tables. Throws db::Error
    // naming the file when it is no Access database, is protected by a
    // password or damaged, or when the reader fails; ImportCancelled when
    // cancelled() turns true meanwhile. cancelled is asked from the reading
    // threads and must be safe to call from them.
    AccessBook(const QString& path, const AccessReaderSettings& settings, std::function<bool()> cancelled = {});
    ~AccessBook() override;

    QStringList sheetNames() const override { return names_; }
    std::unique_ptr<workbook::SheetRows> open(int sheet) override;
    qint64 sheetSize(int sheet) const override;
    bool isDatabase() const override { return true; }
    QString path() const { return path_; }

    // The rows of a table as the reader sends them (for the rows of an open sheet).
    bool nextRow(std::vector<access_wire::Value>& values);
    void requestTable(int table);

private:
    [[noreturn]] void fail(const std::exception& failure);
    // The next frame's payload; its type is returned.
    access_wire::Message readFrame(std::string& payload);

    QString path_;
    std::unique_ptr<process::LimitedChild> child_;
    std::function<bool()> cancelled_;
    std::vector<access_wire::Table> tables_;
    QStringList names_;
    bool streaming_ = false; // a table's rows are on the way
    std::string payload_;
};
