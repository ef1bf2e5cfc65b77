#include "database/site_statistics.h"

#include "platform/db/error.h"
#include "platform/db/sql_names.h"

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

QHash<QString, SiteStatistics::SiteValues> SiteStatistics::DataSiteValues(const QString& ATable,
                                                                          const QString& AParam,
                                                                          const DateWindow& AWindow)
{
    QString t;
    const QStringList columns = checkedTable(ATable, t);
    const QString p = checkedColumn(ATable, columns, AParam);
    const QString site = checkedColumn(ATable, columns, QStringLiteral("SiteName"));
    const QString date = checkedColumn(ATable, columns, QStringLiteral("DateTimeMeas"));
    // Grouped through the (site, date) index; the last row in row order is the
    // group's largest rowid, read back by its key.
    db::Query& query = statement({
        QStringLiteral("SELECT g.Site, g.MinVal, g.MaxVal, g.AvgVal, r.") + p,
        QStringLiteral("FROM (SELECT v.") + site + QStringLiteral(" AS Site, MIN(v.") + p +
            QStringLiteral(") AS MinVal, MAX(v.") + p + QStringLiteral(") AS MaxVal, AVG(v.") + p +
            QStringLiteral(") AS AvgVal, MAX(v.rowid) AS LastRow"),
        QStringLiteral("FROM ") + t + QStringLiteral(" AS v"),
        QStringLiteral("WHERE v.") + p + QStringLiteral(" > -1"),
        QStringLiteral("AND v.") + date + QStringLiteral(" BETWEEN :StartDate AND :StopDate"),
        QStringLiteral("GROUP BY v.") + site + QStringLiteral(") AS g"),
        QStringLiteral("JOIN ") + t + QStringLiteral(" AS r ON r.rowid = g.LastRow"),
    });
    query.setParameter(QStringLiteral("StartDate"), AWindow.StartDate);
    query.setParameter(QStringLiteral("StopDate"), AWindow.StopDate);
    query.open();
    QHash<QString, SiteValues> values;
    for (; !query.eof(); query.next()) {
        SiteValues v;
        v.Min = query.asFloat(1);
        v.Max = query.asFloat(2);
        v.Avg = query.asFloat(3);
        v.Last = query.asFloat(4);
        values.insert(SiteKey(query.value(0).toString()), v);
    }
    query.close();
    return values;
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
