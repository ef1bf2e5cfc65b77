/*
 * Answers fixed questions about the monitoring tables through SQLite: the first and last date of a
 * table, and the minimum, maximum, average and last value of a parameter inside a date window, for
 * one site or for all sites. Every table and column name is first checked against the table's real
 * columns and then bracketed into the SQL. The column lists and the prepared queries are cached
 * per connection generation, and both caches are dropped when the connection changes.
 * DataSiteValues skips SQL grouping: it scans the table once in rowid order with the raw SQLite
 * API, may split the rowid range between reader threads, and merges per-spelling sums into
 * per-site results keyed by SiteKey.
 */
#include "database/site_statistics.h"

#include "platform/db/error.h"
#include "platform/db/sql_names.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// A value of the parameter's column stored as a text that is not a number
// (a path, a remark): no statistic can be had from the column.
struct NotANumber {
    // The SiteName of the offending row, or empty when that row's site is NULL.
    std::string site;
    std::string text;
};

// True for a text that reads whole as a number, as SQLite turns it into one.
bool IsNumberText(std::string_view text)
{
    // Only spaces and tabs are trimmed, at both ends, so " 7.5\t" still counts as a number while a
    // text that is empty or blank does not.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    // std::from_chars rejects a leading '+', so it is dropped here; "+3" is then read as 3.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both a successful parse and the use of every character are required: "12abc" parses 12 but
    // leaves "abc" unread, so it is not a number.
    return ec == std::errc() && end == text.data() + text.size();
}

// Keeps error messages readable: a text longer than 60 characters is cut to its first 60, followed
// by "...".
QString Shortened(const QString& text) { return text.size() > 60 ? text.left(60) + QStringLiteral("...") : text; }

// The site clause is left out when the site is empty (a question over all sites, or a row whose
// SiteName is NULL). Being [[noreturn]], it can end a function that would otherwise need a return
// value.
[[noreturn]] void ThrowNotNumbers(const QString& table, const QString& column, const QString& site, const QString& text)
{
    throw db::Error(QStringLiteral("The column \"%1\" of \"%2\" does not hold numbers (%3\"%4\"): no statistics "
                                   "can be had from it. Choose a column of numbers as the parameter.")
                        .arg(column, table,
                             site.isEmpty() ? QString() : QStringLiteral("the site \"%1\" has ").arg(site),
                             Shortened(text)));
}

} // namespace

// Only a reference is kept: the connection must outlive this object, and its generation decides
// when the caches are stale.
SiteStatistics::SiteStatistics(db::Connection& connection) : connection_(connection) {}

QString SiteStatistics::SqlBracket(const QString& AName) { return QLatin1Char('[') + AName + QLatin1Char(']'); }

void SiteStatistics::forgetIfReconnected() const
{
    // generation_ starts at -1, so the first call always takes the connection's generation. After
    // that, a changed generation means the cached column lists and queries belong to a connection
    // that is gone.
    if (generation_ == connection_.generation())
        return;
    columns_.clear();
    const_cast<SiteStatistics*>(this)->statements_.clear();
    generation_ = connection_.generation();
}

db::Query& SiteStatistics::statement(const QStringList& lines)
{
    forgetIfReconnected();
    // The joined SQL text is the cache key, so a site question and an all-sites question get
    // separate entries.
    const QString key = lines.join(QLatin1Char('\n'));
    auto it = statements_.find(key);
    if (it == statements_.end()) {
        // At 64 entries the whole cache is dropped, not one entry at a time. Any reference
        // returned earlier becomes invalid then, and also on a reconnect, so a caller must finish
        // with the query before it asks for another.
        if (statements_.size() >= 64)
            statements_.clear();
        it = statements_.emplace(key, std::make_unique<db::Query>(&connection_)).first;
    }
    db::Query& query = *it->second;
    // The lines are set again on the cached query, so it holds exactly this text whatever it held
    // before.
    query.clearSql();
    for (const QString& line : lines)
        query.addLine(line);
    return query;
}

QStringList SiteStatistics::checkedTable(const QString& table, QString& bracketed) const
{
    forgetIfReconnected();
    // The cache is keyed by the name exactly as given, so "site info" and "Site Info" are looked
    // up and cached separately.
    if (const auto it = columns_.find(table); it != columns_.end()) {
        bracketed = db::Bracket(table);
        return it->second;
    }
    QStringList columns;
    // A name that cannot stand in brackets is never queried. Its empty column list then produces
    // the same "does not exist" error as a missing table.
    if (db::IsBracketable(table)) {
        db::Query query(&connection_);
        query.addLine(QStringLiteral("SELECT name FROM pragma_table_info(:TableName) ORDER BY cid"));
        query.setParameter(QStringLiteral("TableName"), table);
        query.open();
        for (; !query.eof(); query.next())
            columns.append(query.value(0).toString());
    }
    if (columns.isEmpty())
        throw db::Error(QStringLiteral("The table [%1] does not exist in the monitoring database").arg(table));
    bracketed = db::Bracket(table);
    // Only tables that exist are cached, so a table created later is found on the next call.
    columns_[table] = columns;
    return columns;
}

QString SiteStatistics::checkedColumn(const QString& table, const QStringList& columns, const QString& column)
{
    // db::FindName returns the table's own spelling of the column, or an empty string when there
    // is none. The bracketed real spelling, not the caller's, is what goes into the SQL.
    const QString real = db::FindName(columns, column);
    if (real.isEmpty())
        throw db::Error(QStringLiteral("The table [%1] has no column [%2]").arg(table, column));
    return db::Bracket(real);
}

double SiteStatistics::dateQuery(const QString& function, const QString& alias, const QString& table)
{
    QString t;
    const QStringList columns = checkedTable(table, t);
    const QString date = checkedColumn(table, columns, QStringLiteral("DateTimeMeas"));
    // function and alias come only from DataMinDate and DataMaxDate, so they are fixed words. The
    // span covers the whole table, with no window and no value filter.
    db::Query& query = statement({QStringLiteral("SELECT ") + function + QLatin1Char('(') + date +
                                      QStringLiteral(") AS ") + alias,
                                  QStringLiteral("FROM ") + t});
    query.open();
    const double result = query.asFloat(0);
    query.close();
    return result;
}

double SiteStatistics::DataMinDate(const QString& ATable)
{
    return dateQuery(QStringLiteral("MIN"), QStringLiteral("MinDate"), ATable);
}

double SiteStatistics::DataMaxDate(const QString& ATable)
{
    return dateQuery(QStringLiteral("MAX"), QStringLiteral("MaxDate"), ATable);
}

double SiteStatistics::valueQuery(const QString& function, const QString& alias, const QString& table,
                                  const QString& param, const QString& site, const DateWindow& window)
{
    QString t;
    const QStringList columns = checkedTable(table, t);
    const QString p = checkedColumn(table, columns, param);
    // SiteName is checked only when a site is asked for, so the all-sites questions also work on a
    // table without that column.
    const QString siteColumn = site.isEmpty() ? QString() : checkedColumn(table, columns, QStringLiteral("SiteName"));
    const QString date = checkedColumn(table, columns, QStringLiteral("DateTimeMeas"));
    QStringList lines;
    // The filter ends on "AND [date]" so that each form can add its own BETWEEN line. The
    // last-value form also closes its subquery's bracket on that line.
    const auto addFilter = [&] {
        lines.append(QStringLiteral("WHERE ") + p + QStringLiteral(" > -1"));
        if (!site.isEmpty())
            lines.append(QStringLiteral("AND ") + siteColumn + QStringLiteral("=:SiteName"));
        lines.append(QStringLiteral("AND ") + date);
    };
    // An empty function chooses the last-value form. For example, MIN of pH for one site builds
    // "SELECT MIN([pH]) AS MinVal", "FROM [Time Chemistry]", "WHERE [pH] > -1", "AND
    // [SiteName]=:SiteName", "AND [DateTimeMeas]", "BETWEEN :StartDate AND :StopDate".
    if (function.isEmpty()) {
        // The last qualifying row in row order, found through the site index.
        lines.append(QStringLiteral("SELECT ") + p);
        lines.append(QStringLiteral("FROM ") + t);
        lines.append(QStringLiteral("WHERE rowid = (SELECT MAX(rowid)"));
        lines.append(QStringLiteral("FROM ") + t);
        addFilter();
        lines.append(QStringLiteral("BETWEEN :StartDate AND :StopDate)"));
    } else {
        lines.append(QStringLiteral("SELECT ") + function + QLatin1Char('(') + p + QStringLiteral(") AS ") + alias);
        lines.append(QStringLiteral("FROM ") + t);
        addFilter();
        lines.append(QStringLiteral("BETWEEN :StartDate AND :StopDate"));
    }
    db::Query& query = statement(lines);
    if (!site.isEmpty())
        query.setParameter(QStringLiteral("SiteName"), site);
    query.setParameter(QStringLiteral("StartDate"), window.StartDate);
    query.setParameter(QStringLiteral("StopDate"), window.StopDate);
    query.open();
    // The smallest, largest or last of a text column is a text.
    if (!query.eof()) {
        const QVariant value = query.value(0);
        if (!value.isNull() && value.typeId() == QMetaType::QString &&
            !IsNumberText(value.toString().toStdString())) {
            query.close();
            ThrowNotNumbers(table, param, site, value.toString());
        }
    }
    // In the last-value form, no qualifying row makes the subquery NULL, so "rowid = NULL" matches
    // nothing and the result is 0.
    const double result = query.eof() ? 0.0 : query.asFloat(0);
    query.close();
    return result;
}

double SiteStatistics::DataMinValue(const QString& ATable, const QString& AParam, const QString& ASite,
                                    const DateWindow& AWindow)
{
    return valueQuery(QStringLiteral("MIN"), QStringLiteral("MinVal"), ATable, AParam, ASite, AWindow);
}

double SiteStatistics::DataMaxValue(const QString& ATable, const QString& AParam, const QString& ASite,
                                    const DateWindow& AWindow)
{
    return valueQuery(QStringLiteral("MAX"), QStringLiteral("MaxVal"), ATable, AParam, ASite, AWindow);
}

double SiteStatistics::DataAvgValue(const QString& ATable, const QString& AParam, const QString& ASite,
                                    const DateWindow& AWindow)
{
    return valueQuery(QStringLiteral("AVG"), QStringLiteral("AvgVal"), ATable, AParam, ASite, AWindow);
}

double SiteStatistics::DataLastValue(const QString& ATable, const QString& AParam, const QString& ASite,
                                     const DateWindow& AWindow)
{
    return valueQuery(QString(), QString(), ATable, AParam, ASite, AWindow);
}

QString SiteStatistics::SiteKey(const QString& ASite)
{
    // Only characters below 128 are lowered, as SQLite's NOCASE does: "ÄB" becomes "Äb" and "Well
    // A" becomes "well a".
    QString key = ASite;
    for (QChar& c : key)
        if (c.unicode() < 128)
            c = c.toLower();
    return key;
}

namespace {

// One site spelling's running figures. The sum is compensated, so that the
// average does not depend on how the table was split between readers.
struct Sum {
    // min and max mean nothing until count is above 0. carry collects the rounding error of every
    // addition to sum (Neumaier's compensated summation).
    double min = 0, max = 0, sum = 0, carry = 0, last = 0;
    long long count = 0;
    long long order = 0;  // the rowid of "last"

    void addToSum(double value)
    {
        const double total = sum + value;
        // The branch takes the operand of larger magnitude, so the low-order bits lost from the
        // sum are recovered exactly. For example, with sum 1e16 and value 1, total stays 1e16 and
        // carry gains (1e16 - 1e16) + 1 = 1.
        carry += std::abs(sum) >= std::abs(value) ? (sum - total) + value : (value - total) + sum;
        sum = total;
    }
    void add(double value, long long rowid)
    {
        if (count == 0 || value < min)
            min = value;
        if (count == 0 || value > max)
            max = value;
        addToSum(value);
        ++count;
        // Each call replaces last, because within one part the rows arrive in ascending rowid.
        last = value;
        order = rowid;
    }
    void join(const Sum& other)
    {
        if (other.count == 0)
            return;
        // An empty receiver copies the other part whole, including its carry.
        if (count == 0) {
            *this = other;
            return;
        }
        min = std::min(min, other.min);
        max = std::max(max, other.max);
        // The other part's sum and its carry are added separately, each through the compensated
        // addition, so neither part's correction is lost.
        addToSum(other.sum);
        addToSum(other.carry);
        count += other.count;
        // The part with the higher rowid supplies last. This keeps the result the same whatever
        // order the parts are joined in.
        if (other.order > order) {
            last = other.last;
            order = other.order;
        }
    }
    // count is above 0 here, because every map entry is created for the first add or for a join of
    // a part that holds a value.
    double average() const { return (sum + carry) / static_cast<double>(count); }
};

// Keyed by the stored spelling (looked up without copying the text);
// spellings of one site are joined after the pass.
struct TextHash {
    using is_transparent = void;
    // is_transparent, together with std::equal_to<>, lets find take a string_view. Only a new
    // spelling builds a std::string.
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using SpellingSums = std::unordered_map<std::string, Sum, TextHash, std::equal_to<>>;

struct PartScan {
    SpellingSums bySpelling;
    // any, firstDate and lastDate are filled only by a scan without a window.
    bool any = false;
    double firstDate = 0;
    double lastDate = 0;
};

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement Prepare(sqlite3* h, const QByteArray& sql)
{
    sqlite3_stmt* statement = nullptr;
    // On failure the possibly null statement is finalized, which SQLite allows, and the
    // connection's message is thrown. On success the returned pointer finalizes the statement when
    // it goes out of scope.
    if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    return Statement(statement, sqlite3_finalize);
}

// Reads the rows of [AFirst, ALast] (rowids) of the pass's statement: columns
// site, date, value, rowid; parameters window start and stop, first and last rowid.
PartScan ScanPart(sqlite3* h, const QByteArray& sql, const DateWindow* window, long long first, long long last,
                  const std::function<void()>& tick)
{
    const Statement statement = Prepare(h, sql);
    sqlite3_stmt* s = statement.get();
    // The parameter numbers match the ?1 to ?4 of the SQL built in DataSiteValues. Without a
    // window, ?1 and ?2 do not appear in the SQL, so the zeros bound to them go unused.
    sqlite3_bind_double(s, 1, window ? window->StartDate : 0);
    sqlite3_bind_double(s, 2, window ? window->StopDate : 0);
    sqlite3_bind_int64(s, 3, first);
    sqlite3_bind_int64(s, 4, last);
    PartScan scan;
    // Room for many site spellings up front, so the map seldom rehashes while it is filled.
    scan.bySpelling.reserve(16384);
    long long rows = 0;
    int step = 0;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        // The mask calls tick once every 65536 rows. Reader threads pass no tick, so only a scan
        // on the calling thread ticks here.
        if (tick && (++rows & 0xFFFF) == 0)
            tick();
        // Asked before any reading as a number, which changes the type it reports.
        if (sqlite3_column_type(s, 2) == SQLITE_TEXT) {
            const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)),
                                        static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
            if (!IsNumberText(text)) {
                const char* site = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                // Thrown as its own type rather than db::Error so that DataSiteValues can name the
                // table and column in the message. When a reader thread throws it, the thread's
                // future carries it back.
                throw NotANumber{site ? site : "", std::string(text)};
            }
        }
        if (!window) {
            // The whole series: its span, and every value in it.
            const double day = sqlite3_column_double(s, 1);
            if (!scan.any || day < scan.firstDate)
                scan.firstDate = day;
            if (!scan.any || day > scan.lastDate)
                scan.lastDate = day;
            scan.any = true;
            // Without a window the SQL does not filter values, so NULLs and values at or below -1
            // are dropped here, as the windowed SQL's "> -1" drops them.
            if (sqlite3_column_type(s, 2) == SQLITE_NULL || sqlite3_column_double(s, 2) <= -1)
                continue;
        }
        const double value = sqlite3_column_double(s, 2);
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // A NULL SiteName becomes an empty spelling, so those rows are summed together with rows
        // whose name is empty.
        const std::string_view spelling =
            name ? std::string_view(name, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))) : std::string_view();
        auto found = scan.bySpelling.find(spelling);
        if (found == scan.bySpelling.end())
            found = scan.bySpelling.emplace(std::string(spelling), Sum{}).first;
        found->second.add(value, sqlite3_column_int64(s, 3));
    }
    // Any result other than SQLITE_DONE is an error. The partial scan is discarded by the throw.
    if (step != SQLITE_DONE)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)));
    return scan;
}

// A read-only connection of its own for one reader thread.
struct ReaderConnection {
    sqlite3* handle = nullptr;
    explicit ReaderConnection(const char* file)
    {
        // NOMUTEX is enough because each reader's connection is used by its own thread only. A
        // failed open can leave the handle null, in which case the message cannot come from
        // SQLite; sqlite3_close accepts null.
        if (sqlite3_open_v2(file, &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory");
            sqlite3_close(handle);
            throw db::Error(message);
        }
        // The table is read straight from the file's mapping, not copied page by page.
        sqlite3_exec(handle, "PRAGMA mmap_size=1099511627776", nullptr, nullptr, nullptr);
    }
    ~ReaderConnection() { sqlite3_close(handle); }
    ReaderConnection(const ReaderConnection&) = delete;
    ReaderConnection& operator=(const ReaderConnection&) = delete;
};

} // namespace

void SiteStatistics::SetPassReaders(int AReaders, long long AMinRowsPerReader)
{
    // Both values are at least 1. With one reader, a pass is never split.
    passReaders_ = std::max(1, AReaders);
    minRowsPerReader_ = std::max(1LL, AMinRowsPerReader);
}

SiteStatistics::SiteScan SiteStatistics::DataSiteValues(const QString& ATable, const QString& AParam,
                                                        const DateWindow* AWindow, const std::function<void()>& ATick)
{
    QString t;
    const QStringList columns = checkedTable(ATable, t);
    const QString p = checkedColumn(ATable, columns, AParam);
    const QString site = checkedColumn(ATable, columns, QStringLiteral("SiteName"));
    const QString date = checkedColumn(ATable, columns, QStringLiteral("DateTimeMeas"));
    // One pass over the table in row order, summed up here: grouping in SQL
    // sorts the rows or reads them through the (site, date) index, one random
    // read a row, both many times slower on millions of rows. A large table
    // is split by rowid between readers with connections of their own.
    QString sql = QStringLiteral("SELECT ") + site + QLatin1Char(',') + date + QLatin1Char(',') + p +
                  QStringLiteral(",rowid FROM ") + t + QStringLiteral(" NOT INDEXED WHERE rowid BETWEEN ?3 AND ?4 AND ") +
                  date + QStringLiteral(" IS NOT NULL");
    // With a window the rows are filtered in SQL. Without one, every dated row is returned so that
    // ScanPart can find the span.
    if (AWindow)
        sql += QStringLiteral(" AND ") + p + QStringLiteral(" > -1 AND ") + date + QStringLiteral(" BETWEEN ?1 AND ?2");
    sql += QStringLiteral(" ORDER BY rowid");
    const QByteArray text = sql.toUtf8();
    sqlite3* h = connection_.handle();

    // On an empty table both ends stay at these defaults, giving 0 rows and one scan of BETWEEN 0
    // AND -1, which returns nothing.
    long long firstRow = 0;
    long long lastRow = -1;
    // Each end alone: asked together, SQLite reads the whole table for them.
    for (const char* order : {"ASC", "DESC"}) {
        const Statement end = Prepare(h, (QStringLiteral("SELECT rowid FROM ") + t + QStringLiteral(" ORDER BY rowid ") +
                                          QLatin1String(order) + QStringLiteral(" LIMIT 1"))
                                             .toUtf8());
        if (sqlite3_step(end.get()) == SQLITE_ROW)
            (*order == 'A' ? firstRow : lastRow) = sqlite3_column_int64(end.get(), 0);
    }
    const char* file = sqlite3_db_filename(h, "main");
    const long long rows = lastRow - firstRow + 1;
    // rows is the rowid span, gaps included. With the default minimum of 250000: 1000000 rows and
    // 4 allowed readers give 4 readers, 600000 rows give 2, and 100000 rows give 0, which is
    // clamped to 1.
    const int readers = static_cast<int>(std::clamp<long long>(rows / minRowsPerReader_, 1, passReaders_));
    // Readers of their own see only what is committed to a file.
    const bool split = readers > 1 && file && *file && sqlite3_get_autocommit(h);

    std::vector<PartScan> parts;
    try {
        if (!split) {
            parts.push_back(ScanPart(h, text, AWindow, firstRow, lastRow, ATick));
        } else {
            const std::string path(file);
            std::vector<std::future<PartScan>> running;
            // Rounded-up division. For example, 10 rows from rowid 0 between 4 readers give 3
            // each: 0-2, 3-5, 6-8, and 9-9, the last one clamped to lastRow.
            const long long each = (rows + readers - 1) / readers;
            for (int i = 0; i < readers; ++i) {
                const long long from = firstRow + i * each;
                const long long to = std::min(lastRow, from + each - 1);
                // path and text are copied into each task. AWindow points at the caller's window,
                // which stays alive because this function waits for every reader.
                running.push_back(std::async(std::launch::async, [path, text, AWindow, from, to] {
                    const ReaderConnection reader(path.c_str());
                    return ScanPart(reader.handle, text, AWindow, from, to, {});
                }));
            }
            for (auto& part : running) {
                // The calling thread waits in 40 ms steps so that it can keep calling ATick while
                // the readers work.
                while (part.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
                    if (ATick)
                        ATick();
            }
            for (auto& part : running)
                parts.push_back(part.get());  // rethrows a reader's failure
        }
    } catch (const NotANumber& value) {
        // The reader's raw texts are turned into the user-facing message, with the column as the
        // table spells it.
        ThrowNotNumbers(ATable, db::FindName(columns, AParam), QString::fromStdString(value.site),
                        QString::fromStdString(value.text));
    }

    SiteScan scan;
    QHash<QString, Sum> bySite;
    for (const PartScan& part : parts) {
        if (part.any) {
            // Only parts that saw a dated row take part in the span, so an empty slice cannot pull
            // firstDate down to 0.
            scan.firstDate = scan.any ? std::min(scan.firstDate, part.firstDate) : part.firstDate;
            scan.lastDate = scan.any ? std::max(scan.lastDate, part.lastDate) : part.lastDate;
            scan.any = true;
        }
        for (const auto& [spelling, sum] : part.bySpelling)
            bySite[SiteKey(QString::fromStdString(spelling))].join(sum);
    }
    scan.values.reserve(static_cast<qsizetype>(bySite.size()));
    for (auto it = bySite.cbegin(); it != bySite.cend(); ++it) {
        const Sum& sum = it.value();
        scan.values.insert(it.key(), SiteValues{sum.min, sum.max, sum.average(), sum.last});
    }
    return scan;
}

double SiteStatistics::DataTrendValue(const QString&, const QString&, const QString&) { return -1.0; }

void SiteStatistics::DataSeriesOpen(const QString& ASite, const QString& ATable, const QString& AParam,
                                    db::Query& AQuery, const DateWindow& AWindow)
{
    AQuery.close();
    // The caller's query is closed and moved to this connection before its SQL is replaced. The
    // date order at the end gives the series in time order, not in rowid order.
    AQuery.setConnection(&connection_);
    AQuery.clearSql();
    QString t;
    const QStringList columns = checkedTable(ATable, t);
    const QString p = checkedColumn(ATable, columns, AParam);
    const QString site = checkedColumn(ATable, columns, QStringLiteral("SiteName"));
    const QString date = checkedColumn(ATable, columns, QStringLiteral("DateTimeMeas"));
    AQuery.addLine(QStringLiteral("SELECT ") + date + QLatin1Char(',') + p);
    AQuery.addLine(QStringLiteral("FROM ") + t);
    AQuery.addLine(QStringLiteral("WHERE ") + p + QStringLiteral(" > -1"));
    AQuery.addLine(QStringLiteral("AND ") + site + QStringLiteral("=:SiteName"));
    AQuery.addLine(QStringLiteral("AND ") + date);
    AQuery.addLine(QStringLiteral("BETWEEN :StartDate AND :StopDate"));
    AQuery.addLine(QStringLiteral("ORDER BY ") + date);
    AQuery.setParameter(QStringLiteral("SiteName"), ASite);
    AQuery.setParameter(QStringLiteral("StartDate"), AWindow.StartDate);
    AQuery.setParameter(QStringLiteral("StopDate"), AWindow.StopDate);
    AQuery.open();
}
