#pragma once
// The fixed questions the evaluation, the charts and the methods ask of the
// monitoring database: first and last dates of a table, and minimum,
// maximum, average and last value of a parameter inside the date window.
// Only stored values greater than -1 count; no qualifying value gives 0.

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>

// The Monitoring tab's StartDate and StopDate as day counts, both inclusive.
struct DateWindow {
    double StartDate = 0;
    double StopDate = 0;
};

class SiteStatistics {
public:
    explicit SiteStatistics(db::Connection& connection);

    // "[" + name + "]", nothing inside escaped (names are checked before use).
    static QString SqlBracket(const QString& AName);

    double DataMinDate(const QString& ATable);
    double DataMaxDate(const QString& ATable);
    // An empty site means all sites.
    double DataMinValue(const QString& ATable, const QString& AParam, const QString& ASite, const DateWindow& AWindow);
    double DataMaxValue(const QString& ATable, const QString& AParam, const QString& ASite, const DateWindow& AWindow);
    double DataAvgValue(const QString& ATable, const QString& AParam, const QString& ASite, const DateWindow& AWindow);
    // The value of the last qualifying row in row order.
    double DataLastValue(const QString& ATable, const QString& AParam, const QString& ASite, const DateWindow& AWindow);
    static double DataTrendValue(const QString& ATable, const QString& AParam, const QString& ASite);
    // Leaves AQuery open on the site's dated values inside the window, in date order.
    void DataSeriesOpen(const QString& ASite, const QString& ATable, const QString& AParam, db::Query& AQuery,
                        const DateWindow& AWindow);

private:
    // The table's and column's names as the database spells them, bracketed;
    // throws db::Error for names the database lacks.
    QString checkedTable(const QString& table) const;
    QString checkedColumn(const QString& table, const QString& column) const;
    double dateQuery(const QString& function, const QString& alias, const QString& table);
    double valueQuery(const QString& function, const QString& alias, const QString& table, const QString& param,
                      const QString& site, const DateWindow& window);

    db::Connection& connection_;
};
