#include "database_fixtures.h"

#include "database/site_statistics.h"
#include "base/day_count.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <cmath>

namespace {

const double kMarch1 = EncodeDate(2015, 3, 1);
const double kMarch31 = EncodeDate(2015, 3, 31);
const DateWindow kMarch{kMarch1, kMarch31};

struct SiteStatisticsTest : ::testing::Test {
    QTemporaryDir dir;
    db::Connection connection;
    SiteStatistics stats{connection};

    void SetUp() override
    {
        const QString file = dir.filePath("m.sqlite");
        WriteMonitoringDatabase(file);
        connection.open(file);
        db::Query insert(&connection);
        insert.addLine("INSERT INTO [Time Waterlevel] ([SiteName],[DateTimeMeas],[WaterLevel mbgl]) VALUES");
        // Rows out of date order: "last" follows the row order.
        insert.addLine("('BH1', :d15, 10), ('BH1', :d1, 12), ('BH1', :d31, 11), ('BH1', :d31late, 99),"
                       "('BH1', :feb, 50), ('BH1', :d20, -1), ('BH1', :d21, NULL),"
                       "('BH2', :d10, -0.5), ('BH2', :d11, -1.5),"
                       "('NONE', :d10, -1), ('NONE', :d11, -1),"
                       "('Dam''s Well', :d6, 8), ('Dam''s Well', :d5, 7)");
        insert.setParameter("d1", kMarch1);
        insert.setParameter("d5", kMarch1 + 4);
        insert.setParameter("d6", kMarch1 + 5);
        insert.setParameter("d10", kMarch1 + 9);
        insert.setParameter("d11", kMarch1 + 10);
        insert.setParameter("d15", kMarch1 + 14);
        insert.setParameter("d20", kMarch1 + 19);
        insert.setParameter("d21", kMarch1 + 20);
        insert.setParameter("d31", kMarch31);
        insert.setParameter("d31late", kMarch31 + 0.375);
        insert.setParameter("feb", kMarch1 - 1);
        insert.execSql();
    }
};

TEST_F(SiteStatisticsTest, ValuesInsideTheWindow)
{
    struct Case {
        const char* site;
        double min, max, avg, last;
    } cases[] = {
        // 31 March 00:00 counts, 09:00 does not, 28 February does not; -1 and NULL never.
        {"BH1", 10, 12, 11, 11},
        {"bh1", 10, 12, 11, 11}, // text compares without case
        {"BH2", -0.5, -0.5, -0.5, -0.5},
        {"NONE", 0, 0, 0, 0}, // nothing qualifies: 0
        {"Dam's Well", 7, 8, 7.5, 7}, // last in row order, not in date order
        {"nowhere", 0, 0, 0, 0},
        {"", -0.5, 12, (10 + 12 + 11 - 0.5 + 7 + 8) / 6.0, 7}, // all sites
    };
    const QString t = "Time Waterlevel";
    const QString p = "WaterLevel mbgl";
    // The one grouped pass answers every site as its own questions do.
    const QHash<QString, SiteStatistics::SiteValues> all = stats.DataSiteValues(t, p, &kMarch).values;
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(stats.DataMinValue(t, p, c.site, kMarch), c.min) << c.site;
        EXPECT_DOUBLE_EQ(stats.DataMaxValue(t, p, c.site, kMarch), c.max) << c.site;
        EXPECT_DOUBLE_EQ(stats.DataAvgValue(t, p, c.site, kMarch), c.avg) << c.site;
        EXPECT_DOUBLE_EQ(stats.DataLastValue(t, p, c.site, kMarch), c.last) << c.site;
        if (*c.site == 0)
            continue;
        const SiteStatistics::SiteValues grouped = all.value(SiteStatistics::SiteKey(c.site));
        EXPECT_DOUBLE_EQ(grouped.Min, c.min) << c.site;
        EXPECT_DOUBLE_EQ(grouped.Max, c.max) << c.site;
        EXPECT_DOUBLE_EQ(grouped.Avg, c.avg) << c.site;
        EXPECT_DOUBLE_EQ(grouped.Last, c.last) << c.site;
    }
    EXPECT_EQ(all.size(), 3);  // sites without a qualifying value are left out

    // Without a window: the whole series, and its span as the date questions give it.
    const SiteStatistics::SiteScan whole = stats.DataSiteValues(t, p, nullptr);
    EXPECT_EQ(whole.firstDate, stats.DataMinDate(t));
    EXPECT_EQ(whole.lastDate, stats.DataMaxDate(t));
    const DateWindow span{whole.firstDate, whole.lastDate};
    for (const char* site : {"BH1", "BH2", "Dam's Well", "NONE"}) {
        const SiteStatistics::SiteValues v = whole.values.value(SiteStatistics::SiteKey(site));
        EXPECT_DOUBLE_EQ(v.Min, stats.DataMinValue(t, p, site, span)) << site;
        EXPECT_DOUBLE_EQ(v.Max, stats.DataMaxValue(t, p, site, span)) << site;
        EXPECT_DOUBLE_EQ(v.Avg, stats.DataAvgValue(t, p, site, span)) << site;
        EXPECT_DOUBLE_EQ(v.Last, stats.DataLastValue(t, p, site, span)) << site;
    }
    // The late 31 March reading counts once the window reaches past it.
    EXPECT_EQ(stats.DataLastValue(t, p, "BH1", {kMarch1, kMarch31 + 1}), 99.0);
    EXPECT_EQ(stats.DataMaxValue(t, p, "BH1", {kMarch1 - 1, kMarch1 - 1}), 50.0);
    EXPECT_EQ(SiteStatistics::DataTrendValue(t, p, "BH1"), -1.0);
}

TEST_F(SiteStatisticsTest, DatesSeriesAndFailures)
{
    EXPECT_EQ(kMarch1, 42064.0); // day counts made during static initialisation
    EXPECT_EQ(stats.DataMinDate("Time Waterlevel"), kMarch1 - 1);
    EXPECT_EQ(stats.DataMaxDate("Time Waterlevel"), kMarch31 + 0.375);
    EXPECT_EQ(stats.DataMinDate("Time Rainfall"), 0.0); // empty table: date zero

    db::Query series;
    stats.DataSeriesOpen("bh1", "Time Waterlevel", "WaterLevel mbgl", series, kMarch);
    std::vector<std::pair<double, double>> rows;
    for (; !series.eof(); series.next())
        rows.emplace_back(series.asFloat(0), series.asFloat(1));
    const std::vector<std::pair<double, double>> expected = {{kMarch1, 12}, {kMarch1 + 14, 10}, {kMarch31, 11}};
    EXPECT_EQ(rows, expected);
    series.close();

    EXPECT_EQ(SiteStatistics::SqlBracket("Time Waterlevel"), "[Time Waterlevel]");
    // Names the database lacks fail before any statement is built.
    EXPECT_THROW(stats.DataMinValue("Time Waterlevel", "Level] FROM x --", "BH1", kMarch), db::Error);
    EXPECT_THROW(stats.DataMinDate("Nope"), db::Error);
    // A text column whose values are not numbers fails.
    connection.exec("INSERT INTO [Time Waterlevel] ([SiteName],[DateTimeMeas],[Comment]) VALUES ('BH1', 42064, 'dry')");
    EXPECT_THROW(stats.DataMaxValue("Time Waterlevel", "Comment", "BH1", kMarch), db::Error);
    // The pass of every site fails too, naming the column, with the window and without.
    for (const DateWindow* window : {&kMarch, static_cast<const DateWindow*>(nullptr)}) {
        try {
            stats.DataSiteValues("Time Waterlevel", "comment", window);
            ADD_FAILURE() << "no failure";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), "The column \"Comment\" of \"Time Waterlevel\" does not hold numbers (the site "
                                   "\"BH1\" has \"dry\"): no statistics can be had from it. Choose a column of "
                                   "numbers as the parameter.");
        }
    }
    // Texts that are numbers (a TEXT(4) column of yields) count as their numbers.
    connection.exec("INSERT INTO [BH Yield] ([SiteName],[DateTimeMeas],[Yield L/s]) VALUES ('BH1', 42065, '2.5'), "
                    "('BH1', 42066, '1.5')");
    EXPECT_EQ(stats.DataSiteValues("BH Yield", "Yield L/s", &kMarch).values.value("bh1").Max, 2.5);
    EXPECT_EQ(stats.DataSiteValues("BH Yield", "Yield L/s", &kMarch).values.value("bh1").Avg, 2);
    EXPECT_EQ(stats.DataMaxValue("BH Yield", "Yield L/s", "BH1", kMarch), 2.5);
}

// A pass split between readers of their own joins its parts as one pass
// does: "last" in row order across the parts, every value counted once, the
// span from every part; an open transaction keeps the pass on its own
// connection, which alone sees the rows not yet committed.
TEST_F(SiteStatisticsTest, PassSplitBetweenReaders)
{
    const QString t = "Time Waterlevel";
    const QString p = "WaterLevel mbgl";
    const auto expectSame = [&](const SiteStatistics::SiteScan& one, const SiteStatistics::SiteScan& split,
                                const char* what) {
        EXPECT_EQ(split.any, one.any) << what;
        EXPECT_EQ(split.firstDate, one.firstDate) << what;
        EXPECT_EQ(split.lastDate, one.lastDate) << what;
        ASSERT_EQ(split.values.keys().size(), one.values.size()) << what;
        for (auto it = one.values.cbegin(); it != one.values.cend(); ++it) {
            const SiteStatistics::SiteValues v = split.values.value(it.key(), {-9, -9, -9, -9});
            EXPECT_EQ(v.Min, it->Min) << what << ' ' << qPrintable(it.key());
            EXPECT_EQ(v.Max, it->Max) << what << ' ' << qPrintable(it.key());
            EXPECT_DOUBLE_EQ(v.Avg, it->Avg) << what << ' ' << qPrintable(it.key());
            EXPECT_EQ(v.Last, it->Last) << what << ' ' << qPrintable(it.key());
        }
    };
    const SiteStatistics::SiteScan oneWindow = stats.DataSiteValues(t, p, &kMarch);
    const SiteStatistics::SiteScan oneWhole = stats.DataSiteValues(t, p, nullptr);
    for (const int readers : {2, 3, 4, 13, 20}) {
        SiteStatistics split(connection);
        split.SetPassReaders(readers, 1);
        expectSame(oneWindow, split.DataSiteValues(t, p, &kMarch, [] {}), "window");
        expectSame(oneWhole, split.DataSiteValues(t, p, nullptr), "whole");
    }
    // The split figures are the per-site questions' figures.
    SiteStatistics split(connection);
    split.SetPassReaders(4, 1);
    const SiteStatistics::SiteScan whole = split.DataSiteValues(t, p, nullptr);
    const DateWindow span{whole.firstDate, whole.lastDate};
    for (const char* site : {"BH1", "BH2", "Dam's Well"}) {
        const SiteStatistics::SiteValues v = whole.values.value(SiteStatistics::SiteKey(site));
        EXPECT_EQ(v.Last, stats.DataLastValue(t, p, site, span)) << site;
        EXPECT_DOUBLE_EQ(v.Avg, stats.DataAvgValue(t, p, site, span)) << site;
    }
    EXPECT_FALSE(split.DataSiteValues("Time Rainfall", "Rainfall mm", nullptr).any);

    connection.beginTransaction();
    connection.exec("INSERT INTO [Time Waterlevel] ([SiteName],[DateTimeMeas],[WaterLevel mbgl]) "
                    "VALUES ('BH9', 42070, 4)");
    EXPECT_EQ(split.DataSiteValues(t, p, &kMarch).values.value("bh9").Last, 4.0);
    connection.rollback();
}

} // namespace
