/*
 * Opens and checks SQLite files through Qt's QSQLITE driver, each Connection under its own
 * registered Qt connection name, and turns SQLite failures into db::Error or DatabaseInUse. open
 * settles read-only access both before and after opening, and bumps the generation. close releases
 * every attached Dataset before closing the Qt database. Datasets join and leave the list through
 * setConnection, so it holds exactly the datasets pointing here.
 */
#include "platform/db/connection.h"

#include "platform/db/error.h"
#include "platform/db/sql_names.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <sqlite3.h>

namespace db {

namespace {

// Qt's own wait for a lock, kept as the program's.
int gLockWaitMs = 5000;

// Extended result codes keep the primary code in the low byte, so a variant such as
// SQLITE_BUSY_SNAPSHOT still counts as a lock refusal.
bool RefusedForLock(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// An absolute file: URI carries the mode (ro, rw or rwc). The mode is only honoured when
// QSQLITE_OPEN_URI is among the connect options.
QString UriFor(const QString& path, const QString& mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=") + mode);
    return url.toString(QUrl::FullyEncoded);
}

QString ErrorText(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

// Each call yields a new name counted from 1, so no two Qt connections collide; the atomic counter
// keeps this so across threads.
QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("karvelin-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// Uses a throwaway Qt connection in mode rwc, stamps the application id, then creates and drops a
// probe table so the new file is really written. The inner block ends the database and query
// copies before removeDatabase. On any failure the file is deleted before throwing; the path did
// not exist on entry.
void CreateDatabaseFile(const QString& path)
{
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("Database %1 already exists").arg(path));
    const QString name = NextConnectionName();
    QString failure;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        database.setDatabaseName(UriFor(path, QStringLiteral("rwc")));
        if (!database.open()) {
            failure = ErrorText(database.lastError());
        } else {
            QSqlQuery query(database);
            if (!query.exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId)) ||
                !query.exec(QStringLiteral("CREATE TABLE karvelin_probe (x)")) ||
                !query.exec(QStringLiteral("DROP TABLE karvelin_probe")))
                failure = ErrorText(query.lastError());
            query.finish();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        QFile::remove(path);
        throw Error(QStringLiteral("Unable to create database %1: %2").arg(path, failure));
    }
}

// Reads the 100-byte SQLite header. The magic text must match, and the big-endian 32-bit
// application id at offset 68 must equal kApplicationId. An unreadable, short or foreign file
// gives false rather than throwing.
bool IsOwnDatabaseFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])); };
    const std::uint32_t id = byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71);
    return id == static_cast<std::uint32_t>(kApplicationId);
}

Connection::Connection() : name_(NextConnectionName())
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
}

Connection::~Connection()
{
    // Datasets are cut loose over a copy of the list, because setConnection(nullptr) erases from
    // datasets_ while the loop runs.
    close();
    for (Dataset* dataset : std::vector<Dataset*>(datasets_))
        dataset->setConnection(nullptr);
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

sqlite3* Connection::handle() const
{
    requireConnected();
    const QVariant v = database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw Error(QStringLiteral("The SQLite handle is not available"));
    sqlite3* h = *static_cast<sqlite3* const*>(v.constData());
    if (!h)
        throw Error(QStringLiteral("The SQLite handle is not available"));
    return h;
}

// A failure throws with the path and leaves connected_ false, though path_ and the read-only
// fields already hold the new values.
void Connection::open(const QString& path, Access access)
{
    close();
    path_ = path;
    readOnly_ = access == Access::ReadOnly;
    readOnlyReason_ = readOnly_ ? QStringLiteral("opened read-only") : QString();
    // Asked first, so that SQLite never tries to write beside such a file.
    if (!readOnly_ && ::access(QFile::encodeName(path).constData(), W_OK) != 0 &&
        (errno == EROFS || errno == EACCES || errno == EPERM)) {
        // Only errors meaning the file cannot be written switch to read-only. Others, such as a
        // missing file, keep rw so that opening reports the real error.
        readOnly_ = true;
        readOnlyReason_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    QSqlDatabase database = this->database();
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(gLockWaitMs));
    database.setDatabaseName(UriFor(path, readOnly_ ? QStringLiteral("ro") : QStringLiteral("rw")));
    if (!database.open())
        throw Error(QStringLiteral("%1: %2").arg(path, ErrorText(database.lastError())));
    QString failure;
    {
        QSqlQuery probe(database);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next())
            failure = ErrorText(probe.lastError());
    }
    if (!failure.isEmpty()) {
        database.close();
        throw Error(QStringLiteral("%1: %2").arg(path, failure));
    }
    // Set before the read-only check below, because handle() requires a connection.
    connected_ = true;
    ++generation_;
    // SQLite opens a file it may not write read-only on its own.
    if (!readOnly_ && sqlite3_db_readonly(handle(), "main") == 1) {
        readOnly_ = true;
        readOnlyReason_ = QStringLiteral("the file cannot be written");
    }
}

void Connection::requireWritable() const
{
    requireConnected();
    if (readOnly_)
        throw Error(QStringLiteral("The database %1 is read-only (%2): changes cannot be saved")
                        .arg(QDir::toNativeSeparators(path_), readOnlyReason_));
}

// Iterates a copy, since a release may detach its dataset and erase it from datasets_. On a
// never-opened connection only connected_ is cleared.
void Connection::close()
{
    for (Dataset* dataset : std::vector<Dataset*>(datasets_))
        dataset->release();
    QSqlDatabase database = this->database();
    if (database.isOpen())
        database.close();
    connected_ = false;
}

void Connection::requireConnected() const
{
    if (!connected_)
        throw Error(QStringLiteral("The database connection is not open"));
}

// Names starting with sqlite_, in any letter case, are SQLite's internal tables and are left out.
QStringList Connection::tableNames() const
{
    requireConnected();
    QStringList names;
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")))
        throw Error(ErrorText(query.lastError()));
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

QString Connection::findTable(const QString& name) const
{
    return FindName(tableNames(), name);
}

std::vector<ColumnInfo> Connection::columns(const QString& table) const
{
    const QString real = findTable(table);
    if (real.isEmpty())
        throw Error(QStringLiteral("The table [%1] does not exist in %2").arg(table, path_));
    std::vector<ColumnInfo> result;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"));
    query.addBindValue(real);
    if (!query.exec())
        throw Error(ErrorText(query.lastError()));
    while (query.next()) {
        ColumnInfo column;
        column.name = query.value(0).toString();
        column.declaredType = query.value(1).toString();
        column.type = ParseDeclaredType(column.declaredType);
        result.push_back(column);
    }
    return result;
}

QStringList Connection::fieldNames(const QString& table) const
{
    QStringList names;
    for (const ColumnInfo& column : columns(table))
        names.append(column.name);
    return names;
}

void Connection::setLockWait(int milliseconds) { gLockWaitMs = milliseconds; }

int Connection::lockWait() { return gLockWaitMs; }

void Connection::exec(const QString& sql)
{
    requireConnected();
    QSqlQuery query(database());
    if (!query.exec(sql))
        fail(query.lastError());
}

// nativeErrorCode holds SQLite's numeric code as text. When it does not parse, the lock check is
// skipped and a plain Error is thrown.
void Connection::fail(const QSqlError& error, const QString& prefix) const
{
    bool numbered = false;
    const int code = error.nativeErrorCode().toInt(&numbered);
    if (numbered && RefusedForLock(code))
        throw DatabaseInUse(path_);
    throw Error(prefix + ErrorText(error));
}

// When connected, the text is the connection's last message; otherwise only the generic text for
// the code is available, as handle() would throw.
void Connection::fail(int sqliteCode, const QString& prefix) const
{
    if (RefusedForLock(sqliteCode))
        throw DatabaseInUse(path_);
    throw Error(prefix + QString::fromUtf8(connected_ ? sqlite3_errmsg(handle()) : sqlite3_errstr(sqliteCode)));
}

void Connection::beginTransaction()
{
    // Read-only databases are refused when the transaction starts, while commit only needs a
    // connection.
    requireWritable();
    if (!database().transaction())
        fail(database().lastError());
}

void Connection::commit()
{
    requireConnected();
    if (!database().commit())
        fail(database().lastError());
}

// Never throws: a failed rollback is ignored, and a closed connection is left alone.
void Connection::rollback()
{
    if (connected_)
        database().rollback();
}

void Connection::attach(Dataset* dataset) { datasets_.push_back(dataset); }

void Connection::detach(Dataset* dataset)
{
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), dataset), datasets_.end());
}

Dataset::~Dataset()
{
    if (connection_)
        connection_->detach(this);
}

// Leaves the old connection's list before joining the new one, and returns early when nothing
// changes, so a dataset is never listed twice.
void Dataset::setConnection(Connection* connection)
{
    if (connection_ == connection)
        return;
    if (connection_)
        connection_->detach(this);
    connection_ = connection;
    if (connection_)
        connection_->attach(this);
}

} // namespace db
