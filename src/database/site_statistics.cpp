#include "database/site_statistics.h"

#include "platform/db/error.h"
#include "platform/db/sql_names.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

SiteStatistics::SiteStatistics(db::Connection& connection) : connection_(connection) {}

QString SiteStatistics::SqlBracket(const QString& AName) { return QLatin1Char('[') + AName + QLatin1Char(']'); }

void SiteStatistics::forgetIfReconnected() const
{
    if (generation_ == connection_.generation())
        return;
    columns_.clear();
    const_cast<SiteStatistics*>(this)->statements_.clear();
    generation_ = connection_.generation();
}

db::Query& SiteStatistics::statement(const QStringList& lines)
{
    forgetIfReconnected();
    const QString key = lines.join(QLatin1Char('\n'));
    auto it = statements_.find(key);
    if (it == statements_.end()) {
        if (statements_.size() >= 64)
            statements_.clear();
        it = statements_.emplace(key, std::make_unique<db::Query>(&connection_)).first;
    }
    db::Query& query = *it->second;
    query.clearSql();
    for (const QString& line : lines)
        query.addLine(line);
    return query;
}

QStringList SiteStatistics::checkedTable(const QString& table, QString& bracketed) const
{
    forgetIfReconnected();
    if (const auto it = columns_.find(table); it != columns_.end()) {
        bracketed = db::Bracket(table);
        return it->second;
    }
    QStringList columns;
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
    columns_[table] = columns;
    return columns;
}

QString SiteStatistics::checkedColumn(const QString& table, const QStringList& columns, const QString& column)
{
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
    const QString siteColumn = site.isEmpty() ? QString() : checkedColumn(table, columns, QStringLiteral("SiteName"));
    const QString date = checkedColumn(table, columns, QStringLiteral("DateTimeMeas"));
    QStringList lines;
    const auto addFilter = [&] {
        lines.append(QStringLiteral("WHERE ") + p + QStringLiteral(" > -1"));
        if (!site.isEmpty())
            lines.append(QStringLiteral("AND ") + siteColumn + QStringLiteral("=:SiteName"));
        lines.append(QStringLiteral("AND ") + date);
    };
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
    QString key = ASite;
    for (QChar& c : key)
        if (c.unicode() < 128)
            c = c.toLower();
    return key;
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
    // read a row, both many times slower on millions of rows.
    QString sql = QStringLiteral("SELECT ") + site + QLatin1Char(',') + date + QLatin1Char(',') + p +
                  QStringLiteral(" FROM ") + t + QStringLiteral(" NOT INDEXED WHERE ") + date +
                  QStringLiteral(" IS NOT NULL");
    if (AWindow)
        sql += QStringLiteral(" AND ") + p + QStringLiteral(" > -1 AND ") + date + QStringLiteral(" BETWEEN ?1 AND ?2");
    sql += QStringLiteral(" ORDER BY rowid");
    sqlite3* h = connection_.handle();
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> closing(statement, sqlite3_finalize);
    if (AWindow) {
        sqlite3_bind_double(statement, 1, AWindow->StartDate);
        sqlite3_bind_double(statement, 2, AWindow->StopDate);
    }

    struct Sum {
        double min = 0, max = 0, sum = 0, last = 0;
        long long count = 0;
        long long order = 0;  // the row of "last", in row order
    };
    // Keyed by the stored spelling (looked up without copying the text);
    // spellings of one site are joined after the pass.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Sum, TextHash, std::equal_to<>> bySpelling;
    bySpelling.reserve(16384);
    SiteScan scan;
    long long order = 0;
    int step = 0;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        ++order;
        if (ATick && (order & 0xFFFF) == 0)
            ATick();
        const double day = sqlite3_column_double(statement, 1);
        if (!AWindow) {
            // The whole series: its span, and every value in it.
            if (!scan.any || day < scan.firstDate)
                scan.firstDate = day;
            if (!scan.any || day > scan.lastDate)
                scan.lastDate = day;
            scan.any = true;
            if (sqlite3_column_type(statement, 2) == SQLITE_NULL || sqlite3_column_double(statement, 2) <= -1)
                continue;
        }
        const double value = sqlite3_column_double(statement, 2);
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const std::string_view spelling =
            name ? std::string_view(name, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)))
                 : std::string_view();
        auto found = bySpelling.find(spelling);
        if (found == bySpelling.end())
            found = bySpelling.emplace(std::string(spelling), Sum{}).first;
        Sum& sum = found->second;
        if (sum.count == 0 || value < sum.min)
            sum.min = value;
        if (sum.count == 0 || value > sum.max)
            sum.max = value;
        sum.sum += value;
        ++sum.count;
        sum.last = value;
        sum.order = order;
    }
    if (step != SQLITE_DONE)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)));

    QHash<QString, Sum> bySite;
    for (const auto& [spelling, sum] : bySpelling) {
        Sum& joined = bySite[SiteKey(QString::fromStdString(spelling))];
        if (joined.count == 0) {
            joined = sum;
            continue;
        }
        joined.min = std::min(joined.min, sum.min);
        joined.max = std::max(joined.max, sum.max);
        joined.sum += sum.sum;
        joined.count += sum.count;
        if (sum.order > joined.order) {
            joined.last = sum.last;
            joined.order = sum.order;
        }
    }
    scan.values.reserve(static_cast<qsizetype>(bySite.size()));
    for (auto it = bySite.cbegin(); it != bySite.cend(); ++it) {
        const Sum& sum = it.value();
        scan.values.insert(it.key(), SiteValues{sum.min, sum.max, sum.sum / static_cast<double>(sum.count), sum.last});
    }
    return scan;
}

double SiteStatistics::DataTrendValue(const QString&, const QString&, const QString&) { return -1.0; }

void SiteStatistics::DataSeriesOpen(const QString& ASite, const QString& ATable, const QString& AParam,
                                    db::Query& AQuery, const DateWindow& AWindow)
{
    AQuery.close();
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
