#pragma once
// A connection to one SQLite database file through Qt's SQLite driver.
// Opening never creates a file (URI mode=rw) and runs a probe query, so a
// file that is not a database fails here and not at the first table.

#include "platform/db/convert.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct sqlite3;

namespace db {

// Marks the database files this program makes (PRAGMA application_id);
// only such files are ever replaced or deleted.
inline constexpr std::int32_t kApplicationId = 0x4B564C4E; // "KVLN"

// Makes a new, empty database file carrying kApplicationId. Fails when a file
// of that path exists already.
void CreateDatabaseFile(const QString& path);
// True when the file is a SQLite database carrying kApplicationId.
bool IsOwnDatabaseFile(const QString& path);

struct ColumnInfo {
    QString name;
    QString declaredType;
    ColumnType type;
};

class Dataset;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Closes first, then opens the existing database file at path. A file
    // that cannot be written (read-only media, no permission) opens read-only;
    // ReadOnly asks for that whatever the file allows.
    enum class Access { ReadWrite, ReadOnly };
    void open(const QString& path, Access access = Access::ReadWrite);
    // True when the open database takes no changes; readOnlyReason says why.
    bool readOnly() const { return connected_ && readOnly_; }
    QString readOnlyReason() const { return readOnlyReason_; }
    // Throws db::Error naming the database and the reason when it is read-only.
    void requireWritable() const;
    // Closes every table and query on the connection, then the connection.
    // Closing a closed connection does nothing.
    void close();
    bool connected() const { return connected_; }
    // Grows with every open, so holders of schema facts know when to forget them.
    int generation() const { return generation_; }
    QString path() const { return path_; }
    QSqlDatabase database() const;
    // The SQLite handle under Qt's driver, for the bulk paths Qt SQL makes slow.
    sqlite3* handle() const;

    // Table names in the order the file lists them, without SQLite's own.
    QStringList tableNames() const;
    // The table's real name (found ignoring letter case), or an empty text.
    QString findTable(const QString& name) const;
    // The table's columns in order; throws db::Error when there is no such table.
    std::vector<ColumnInfo> columns(const QString& table) const;
    QStringList fieldNames(const QString& table) const;

    // How long a statement waits for another connection's lock before it is
    // refused with DatabaseInUse; taken by connections opened afterwards.
    static void setLockWait(int milliseconds);
    static int lockWait();

    // Runs one statement without result; throws db::Error on failure
    // (DatabaseInUse when another connection's lock refused it).
    void exec(const QString& sql);
    // Throws the failure of a statement on this connection: DatabaseInUse
    // when SQLite refused it for another connection's lock, else db::Error
    // with prefix before SQLite's text.
    [[noreturn]] void fail(const QSqlError& error, const QString& prefix = {}) const;
    [[noreturn]] void fail(int sqliteCode, const QString& prefix = {}) const;
    void beginTransaction();
    void commit();
    void rollback();

private:
    friend class Dataset;
    void attach(Dataset* dataset);
    void detach(Dataset* dataset);
    void requireConnected() const;

    QString name_;
    QString path_;
    bool connected_ = false;
    bool readOnly_ = false;
    QString readOnlyReason_;
    int generation_ = 0;
    std::vector<Dataset*> datasets_;
};

// Tables and queries: closed by their connection when it closes.
class Dataset {
public:
    Dataset() = default;
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;
    virtual void close() = 0;

protected:
    // Called when the connection closes: let go of everything tied to it.
    virtual void release() { close(); }
    friend class Connection;
    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }

private:
    Connection* connection_ = nullptr;
};

} // namespace db
