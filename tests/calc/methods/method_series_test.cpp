#include "app/methods/calc/method_series.h"
#include "base/day_count.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

double D(int y, int m, int d) { return EncodeDate(y, m, d); }

// A base rainfall record: one value for every month of the years, dated on the first.
TTimeSeriesArray Base(int fromYear, int toYear, double (*value)(int year, int month))
{
    TTimeSeriesArray base;
    for (int y = fromYear; y <= toYear; ++y)
        for (int m = 1; m <= 12; ++m)
            base.push_back({D(y, m, 1), value(y, m)});
    return base;
}

struct Entry {
    int year;
    int month;
    double value;
};

void ExpectMonths(const TTimeSeriesArray& series, const std::vector<Entry>& expected)
{
    ASSERT_EQ(series.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(series[i].t, D(expected[i].year, expected[i].month, 1)) << i;
        EXPECT_DOUBLE_EQ(series[i].f, expected[i].value) << i;
    }
}

} // namespace

TEST(CalcRainfall, MonthsSpanTheLevelsAndTakeBaseThenLastGaugeThenTheMean)
{
    // Base rainfall for 2010 only: month m is worth m in 2010; the mean of a
    // calendar month is then m as well, except March which has two entries.
    TTimeSeriesArray rain = Base(2010, 2010, [](int, int m) { return double(m); });
    rain.push_back({D(2009, 3, 1), 13});  // March's mean is (3 + 13) / 2 = 8
    const TTimeSeriesArray gauge = {
        {D(2010, 12, 5), 30},  // covered by the base rainfall: 12 stands
        {D(2011, 1, 10), 10}, {D(2011, 1, 20), 30},  // the last record of a month
        {D(2011, 2, 2), -0.5},
    };
    // Levels from 15 November 2010 to 1 April 2011: April does not open.
    const TTimeSeriesArray level = {{D(2010, 11, 15), 5}, {D(2011, 2, 1), 6}, {D(2011, 4, 1), 7}};
    const std::vector<int> missing = CalcRainfall(rain, gauge, level);
    EXPECT_TRUE(missing.empty());
    ExpectMonths(rain, {{2010, 11, 11}, {2010, 12, 12}, {2011, 1, 30}, {2011, 2, -0.5}, {2011, 3, 8}});
}

TEST(CalcRainfall, EdgesOfTheLevelSpan)
{
    const TTimeSeriesArray base = Base(2000, 2000, [](int, int m) { return 100.0 + m; });
    const struct {
        const char* name;
        TTimeSeriesArray level;
        std::size_t months;
    } cases[] = {
        {"one record", {{D(2015, 3, 15), 1}}, 0},
        {"all on one date", {{D(2015, 3, 15), 1}, {D(2015, 3, 15), 2}}, 0},
        {"15 March to 1 June", {{D(2015, 3, 15), 1}, {D(2015, 6, 1), 2}}, 3},
        {"1 June 09:00 opens June", {{D(2015, 3, 15), 1}, {D(2015, 6, 1) + 0.375, 2}}, 4},
        {"within one month", {{D(2015, 3, 2), 1}, {D(2015, 3, 20), 2}}, 1},
    };
    for (const auto& c : cases) {
        TTimeSeriesArray rain = base;
        EXPECT_TRUE(CalcRainfall(rain, {}, c.level).empty()) << c.name;
        ASSERT_EQ(rain.size(), c.months) << c.name;
        for (std::size_t i = 0; i < rain.size(); ++i)  // nothing but means
            EXPECT_EQ(rain[i].f, 100.0 + MonthOf(rain[i].t)) << c.name;
    }
}

TEST(CalcRainfall, MonthsWithoutBaseNorGaugeHaveNoMeanWhenTheBaseLacksTheirMonth)
{
    // An empty base: the gauge covers January only.
    TTimeSeriesArray rain;
    const TTimeSeriesArray level = {{D(2015, 1, 10), 1}, {D(2015, 3, 10), 2}};
    EXPECT_EQ(CalcRainfall(rain, {{D(2015, 1, 3), 4}}, level), std::vector<int>({2, 3}));
    ExpectMonths(rain, {{2015, 1, 4}, {2015, 2, -1}, {2015, 3, -1}});

    // A record sized by a flow load: zero-valued entries dated on day 0
    // (December 1899) give December a mean of 0 and no other month one.
    rain = TTimeSeriesArray(24);
    const TTimeSeriesArray year = {{D(2015, 11, 10), 1}, {D(2016, 2, 10), 2}};
    EXPECT_EQ(CalcRainfall(rain, {}, year), std::vector<int>({1, 2, 11}));
    ExpectMonths(rain, {{2015, 11, -1}, {2015, 12, 0}, {2016, 1, -1}, {2016, 2, -1}});
}

TEST(CalcFlow, EachMonthTakesItsFirstGaugeRecordOrZero)
{
    TTimeSeriesArray flow = {{D(2000, 1, 1), 99}};
    CalcFlow(flow, {});
    ExpectMonths(flow, {{2000, 1, 99}});  // no gauge: as it came

    CalcFlow(flow, {{D(2015, 3, 3), 5}, {D(2015, 3, 20), 7}, {D(2015, 5, 4), 9}, {D(2015, 6, 1), 11}});
    ExpectMonths(flow, {{2015, 3, 5}, {2015, 4, 0}, {2015, 5, 9}});
}
