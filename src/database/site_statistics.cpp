#include "database/site_statistics.h"

#include "platform/db/error.h"
#include "platform/db/sql_names.h"

SiteStatistics::SiteStatistics(db::Connection& connection) : connection_(connection) {}

QString SiteStatistics::SqlBracket(const QString& AName) { return QLatin1Char('[') + AName + QLatin1Char(']'); }

QString SiteStatistics::checkedTable(const QString& table) const
{
    const QString real = connection_.findTable(table);
    if (real.isEmpty())
        throw db::Error(QStringLiteral("The table [%1] does not exist in the monitoring database").arg(table));
    return db::Bracket(real);
}

QString SiteStatistics::checkedColumn(const QString& table, const QString& column) const
{
    const QString real = db::FindName(connection_.fieldNames(table), column);
    if (real.isEmpty())
        throw db::Error(QStringLiteral("The table [%1] has no column [%2]").arg(table, column));
    return db::Bracket(real);
}

double SiteStatistics::dateQuery(const QString& function, const QString& alias, const QString& table)
{
    const QString t = checkedTable(table);
    const QString date = checkedColumn(table, QStringLiteral("DateTimeMeas"));
    db::Query query(&connection_);
    query.addLine(QStringLiteral("SELECT ") + function + QLatin1Char('(') + date + QStringLiteral(") AS ") + alias);
    query.addLine(QStringLiteral("FROM ") + t);
    query.open();
    return query.asFloat(alias);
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
    const QString t = checkedTable(table);
    const QString p = checkedColumn(table, param);
    const QString siteColumn = site.isEmpty() ? QString() : checkedColumn(table, QStringLiteral("SiteName"));
    const QString date = checkedColumn(table, QStringLiteral("DateTimeMeas"));
    db::Query query(&connection_);
    const auto addFilter = [&] {
        query.addLine(QStringLiteral("WHERE ") + p + QStringLiteral(" > -1"));
        if (!site.isEmpty())
            query.addLine(QStringLiteral("AND ") + siteColumn + QStringLiteral("=:SiteName"));
        query.addLine(QStringLiteral("AND ") + date);
    };
    if (function.isEmpty()) {
        // The last qualifying row in row order, found through the site index.
        query.addLine(QStringLiteral("SELECT ") + p);
        query.addLine(QStringLiteral("FROM ") + t);
        query.addLine(QStringLiteral("WHERE rowid = (SELECT MAX(rowid)"));
        query.addLine(QStringLiteral("FROM ") + t);
        addFilter();
        query.addLine(QStringLiteral("BETWEEN :StartDate AND :StopDate)"));
    } else {
        query.addLine(QStringLiteral("SELECT ") + function + QLatin1Char('(') + p + QStringLiteral(") AS ") + alias);
        query.addLine(QStringLiteral("FROM ") + t);
        addFilter();
        query.addLine(QStringLiteral("BETWEEN :StartDate AND :StopDate"));
    }
    if (!site.isEmpty())
        query.setParameter(QStringLiteral("SiteName"), site);
    query.setParameter(QStringLiteral("StartDate"), window.StartDate);
    query.setParameter(QStringLiteral("StopDate"), window.StopDate);
    query.open();
    if (query.eof())
        return 0.0;
    return query.asFloat(0);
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

double SiteStatistics::DataTrendValue(const QString&, const QString&, const QString&) { return -1.0; }

void SiteStatistics::DataSeriesOpen(const QString& ASite, const QString& ATable, const QString& AParam,
                                    db::Query& AQuery, const DateWindow& AWindow)
{
    AQuery.close();
    AQuery.setConnection(&connection_);
    AQuery.clearSql();
    const QString t = checkedTable(ATable);
    const QString p = checkedColumn(ATable, AParam);
    const QString site = checkedColumn(ATable, QStringLiteral("SiteName"));
    const QString date = checkedColumn(ATable, QStringLiteral("DateTimeMeas"));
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
