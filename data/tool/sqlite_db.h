/*
 * Ties one SQLite connection to the object's lifetime. The constructor opens or creates the file,
 * the destructor closes it, and copying is disabled so that only one owner ever closes it. Exec
 * runs whole SQL text, and Prepare returns a statement that the caller must finalize. Step runs a
 * prepared statement that returns no rows and readies it for the next bindings. Columns reads a
 * table's declared column types.
 */
#pragma once
// A thin owner of one sqlite3 connection for the data tool: every failure
// throws with SQLite's message.

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

class Database {
public:
    explicit Database(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            // sqlite3_open_v2 can fail yet still allocate a handle, which has to be closed; a null
            // handle means no handle could be allocated at all.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot create " + path + ": " + message);
        }
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocates the message, so it is copied before sqlite3_free releases it and
            // the exception is thrown.
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("SQL failed: " + message);
        }
    }
    sqlite3_stmt* Prepare(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error("SQL failed: " + std::string(sqlite3_errmsg(db_)) + " in " + sql);
        return statement;
    }
    void Step(sqlite3_stmt* statement)
    {
        // Anything but SQLITE_DONE counts as failure, so a statement that yields rows cannot be
        // run through Step.
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error("insert failed: " + std::string(sqlite3_errmsg(db_)));
        // The reset readies the statement to run again, and clearing the bindings stops the
        // previous row's values from carrying into a parameter left unbound.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    // Declared types of a table's columns, in column order.
    std::vector<std::pair<std::string, std::string>> Columns(const std::string& table)
    {
        std::vector<std::pair<std::string, std::string>> columns;
        // In the table_info result, column 1 holds the name and column 2 the declared type. An
        // unknown table gives no rows rather than an error, which is why the empty result is
        // checked.
        sqlite3_stmt* statement = Prepare("PRAGMA table_info([" + table + "])");
        while (sqlite3_step(statement) == SQLITE_ROW)
            columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
        sqlite3_finalize(statement);
        if (columns.empty())
            throw std::runtime_error("schema has no table " + table);
        return columns;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace datagen
