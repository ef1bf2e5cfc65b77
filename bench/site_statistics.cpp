// The four site statistics for every site of a large "Time Waterlevel":
// 2,000 sites, 1,000,000 rows stored day by day (so a site's rows are spread
// over the whole table), a quarter of the values -1 or empty.
#include "database/schema.h"
#include "database/site_statistics.h"
#include "base/day_count.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// 2,000 sites × 500 dates gives the 1,000,000 rows.
constexpr int kSites = 2000;
constexpr int kDays = 500;

struct Fixture {
    QTemporaryDir dir;
    db::Connection connection;
    QStringList sites;
    // Dates are day numbers; row d is dated first + d * 7 + 0.5, a week apart.
    double first = EncodeDate(2010, 1, 1);

    // The constructor creates the monitoring tables and their indexes before any rows are
    // inserted, then fills the table inside one transaction with a single prepared statement.
    Fixture()
    {
        const QString file = dir.filePath("big.sqlite");
        db::CreateDatabaseFile(file);
        connection.open(file);
        for (const schema::MonitoringTable& table : schema::MonitoringTables())
            connection.exec(QString::fromStdString(schema::CreateStatement(table)));
        for (const std::string& index : schema::MonitoringIndexStatements())
            connection.exec(QString::fromStdString(index));
        for (int s = 0; s < kSites; ++s)
            sites.append(QStringLiteral("BH%1").arg(s));
        std::mt19937 random(7);
        std::uniform_real_distribution<double> level(0.0, 80.0);
        connection.beginTransaction();
        QSqlQuery insert(connection.database());
        insert.prepare("INSERT INTO [Time Waterlevel] ([SiteName],[DateTimeMeas],[WaterLevel mbgl]) VALUES (?,?,?)");
        // The loop runs over dates first and sites second, so consecutive rows belong to different
        // sites and each site's rows are spread across the table.
        for (int d = 0; d < kDays; ++d)
            for (int s = 0; s < kSites; ++s) {
                insert.bindValue(0, sites[s]);
                insert.bindValue(1, first + d * 7 + 0.5);
                // Each value in 0 to 7 is equally likely. A pick of 0 stores -1 and a pick of 1
                // stores NULL, a quarter of the rows between them; a level is drawn only for picks
                // 2 to 7.
                const unsigned pick = random() % 8;
                insert.bindValue(2, pick == 0 ? QVariant(-1.0) : pick == 1 ? QVariant() : QVariant(level(random)));
                insert.exec();
            }
        insert.finish();
        connection.commit();
    }
};

Fixture& Data()
{
    // The fixture is built on the first Data() call, which comes before any timing loop. All
    // benchmarks then share its database.
    static Fixture fixture;
    return fixture;
}

void AllSites(benchmark::State& state, bool window)
{
    Fixture& f = Data();
    SiteStatistics stats(f.connection);
    // The whole window covers 3,500 days. The half window runs from first + 875 to first + 2625,
    // the middle half of the series.
    const DateWindow all{f.first, f.first + kDays * 7};
    const DateWindow half{f.first + kDays * 7 / 4, f.first + kDays * 7 * 3 / 4};
    const DateWindow& w = window ? half : all;
    const QString t = "Time Waterlevel";
    const QString p = "WaterLevel mbgl";
    for (auto _ : state) {
        double sum = 0;
        for (const QString& site : f.sites) {
            // Four queries per site make 8,000 queries per iteration.
            sum += stats.DataMinValue(t, p, site, w);
            sum += stats.DataMaxValue(t, p, site, w);
            sum += stats.DataAvgValue(t, p, site, w);
            sum += stats.DataLastValue(t, p, site, w);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["sites"] = kSites;
    // This counter reports the size of the whole table, whichever window is used.
    state.counters["rows"] = kSites * kDays;
}

void BM_FourStatisticsAllSites_WholeSeries(benchmark::State& state) { AllSites(state, false); }
void BM_FourStatisticsAllSites_HalfWindow(benchmark::State& state) { AllSites(state, true); }

void BM_MinMaxDate(benchmark::State& state)
{
    Fixture& f = Data();
    SiteStatistics stats(f.connection);
    for (auto _ : state) {
        benchmark::DoNotOptimize(stats.DataMinDate("Time Waterlevel"));
        benchmark::DoNotOptimize(stats.DataMaxDate("Time Waterlevel"));
    }
}

void BM_MaxAllSitesInWindow(benchmark::State& state)
{
    Fixture& f = Data();
    SiteStatistics stats(f.connection);
    const DateWindow all{f.first, f.first + kDays * 7};
    for (auto _ : state)
        benchmark::DoNotOptimize(stats.DataMaxValue("Time Waterlevel", "WaterLevel mbgl", QString(), all));
}

void BM_SeriesOfOneSite(benchmark::State& state)
{
    Fixture& f = Data();
    SiteStatistics stats(f.connection);
    const DateWindow all{f.first, f.first + kDays * 7};
    // One query object is reused: each iteration opens it, reads it to the end and closes it
    // before the next open.
    db::Query query;
    for (auto _ : state) {
        // BH1234 is one of the generated names, BH0 to BH1999.
        stats.DataSeriesOpen("BH1234", "Time Waterlevel", "WaterLevel mbgl", query, all);
        double sum = 0;
        for (; !query.eof(); query.next())
            sum += query.asFloat(1);
        query.close();
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_FourStatisticsAllSites_WholeSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourStatisticsAllSites_HalfWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMaxDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaxAllSitesInWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesOfOneSite)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The application object exists before any benchmark calls Data(), so the database is opened
    // only after it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
