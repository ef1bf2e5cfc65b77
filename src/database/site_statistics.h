#pragma once
// The fixed questions the evaluation, the charts and the methods ask of the
// monitoring database: first and last dates of a table, and minimum,
// maximum, average and last value of a parameter inside the date window.
// Only stored values greater than -1 count; no qualifying value gives 0.

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QString>
#include <QStringList>

#include <QHash>

#include <algorithm>
#include <functional>
#include <thread>
#include <map>
#include <memory>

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
    // The four statistics of every site at once, from one pass over the table
    // in row order; keyed by SiteKey. A site without a qualifying value is
    // absent (its statistics are 0, as the per-site questions give). Without
    // a window the pass takes the whole series and also finds its first and
    // last date (as DataMinDate and DataMaxDate).
    struct SiteValues {
        double Min = 0;
        double Max = 0;
        double Avg = 0;
        double Last = 0;
    };
    struct SiteScan {
        QHash<QString, SiteValues> values;
        bool any = false;  // the table holds a dated row
        double firstDate = 0;
        double lastDate = 0;
    };
    // ATick, when given, is called every few ten thousand rows (to keep a window painting).
    SiteScan DataSiteValues(const QString& ATable, const QString& AParam, const DateWindow* AWindow,
                            const std::function<void()>& ATick = {});
    // How many readers a large table's pass is split between, each taking
    // at least AMinRowsPerReader rows of it.
    void SetPassReaders(int AReaders, long long AMinRowsPerReader);
    // A site name as the database compares names: ASCII letters without case.
    static QString SiteKey(const QString& ASite);
    static double DataTrendValue(const QString& ATable, const QString& AParam, const QString& ASite);
    // Leaves AQuery open on the site's dated values inside the window, in date order.
    void DataSeriesOpen(const QString& ASite, const QString& ATable, const QString& AParam, db::Query& AQuery,
                        const DateWindow& AWindow);

private:
    // The table's columns (one schema query); throws db::Error when the
    // database has no such table or the name cannot stand in brackets.
    QStringList checkedTable(const QString& table, QString& bracketed) const;
    // The column as the table spells it, bracketed; throws db::Error when the table lacks it.
    static QString checkedColumn(const QString& table, const QStringList& columns, const QString& column);
    // A query holding the statement of these lines, prepared once per connection.
    db::Query& statement(const QStringList& lines);
    void forgetIfReconnected() const;
    double dateQuery(const QString& function, const QString& alias, const QString& table);
    double valueQuery(const QString& function, const QString& alias, const QString& table, const QString& param,
                      const QString& site, const DateWindow& window);

    db::Connection& connection_;
    int passReaders_ = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    long long minRowsPerReader_ = 250000;
    mutable int generation_ = -1;
    mutable std::map<QString, QStringList> columns_;
    std::map<QString, std::unique_ptr<db::Query>> statements_;
};
