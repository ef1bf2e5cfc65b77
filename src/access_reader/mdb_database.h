#pragma once
// An Access database read through mdbtools' library: its tables and their
// rows as values of the wire. Runs only in the reader's child process, where
// a crash of the library on a damaged file costs nothing but the child.

#include "access_reader/access_wire.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MdbDatabase {
public:
    // Throws access_wire::Failure-carrying ReadFailure when the file is no
    // Access database, is protected by a password or cannot be read.
    explicit MdbDatabase(const std::string& path);
    ~MdbDatabase();
    MdbDatabase(const MdbDatabase&) = delete;
    MdbDatabase& operator=(const MdbDatabase&) = delete;

    // The user's tables in the file's order, with their columns.
    const std::vector<access_wire::Table>& tables() const { return tables_; }
    // Calls row for every row of the table, in stored order.
    void readRows(std::size_t table, const std::function<void(const std::vector<access_wire::Value>&)>& row);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::vector<access_wire::Table> tables_;
    std::vector<std::string> catalogNames_;
};

struct ReadFailure {
    access_wire::Failure failure;
};
