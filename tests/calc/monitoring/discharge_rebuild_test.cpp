#include "app/monitoring/calc/discharge_rebuild.h"
#include "base/day_count.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

MeterReadingRow Reading(double date, double value, double factor, const std::string& site = "BH1")
{
    return {site, date, value, factor};
}

struct Month {
    double date;
    double volume;
};

void ExpectRows(const std::vector<TimeDischargeRow>& rows, const std::vector<Month>& expected,
    const std::string& site = "BH1")
{
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].SiteName, site);
        EXPECT_EQ(rows[i].DateTimeMeas, expected[i].date);
        EXPECT_DOUBLE_EQ(rows[i].Discharge, expected[i].volume);
        EXPECT_EQ(rows[i].Flag, "C");
        EXPECT_EQ(rows[i].Comment, "");
    }
}

} // namespace

TEST(DischargeRebuild, WorkedExample)
{
    const auto rows = IntegrateMeterReadings("BH1",
        {Reading(EncodeDate(2015, 1, 15), 100, 2), Reading(EncodeDate(2015, 2, 10), 126, 1),
            Reading(EncodeDate(2015, 4, 20), 195, 1), Reading(EncodeDate(2015, 5, 5), 210, 1)});
    // 34 m3 of January, 18 + 19 of February, 31 of March, 19 + 11 of April;
    // the 4 m3 of May are never written.
    ExpectRows(rows, {{EncodeDate(2015, 2, 1), 34}, {EncodeDate(2015, 3, 1), 37}, {EncodeDate(2015, 4, 1), 31},
                         {EncodeDate(2015, 5, 1), 30}});
}

TEST(DischargeRebuild, EdgeCases)
{
    const double jan15 = EncodeDate(2015, 1, 15);
    const double mar1 = EncodeDate(2015, 3, 1);
    const double feb1 = EncodeDate(2015, 2, 1);
    struct Case {
        const char* name;
        std::vector<MeterReadingRow> readings;
        std::vector<Month> rows;
    };
    const Case cases[] = {
        {"single reading", {Reading(jan15, 100, 1)}, {}},
        {"all in one month", {Reading(jan15, 100, 1), Reading(jan15 + 5, 150, 1), Reading(jan15 + 10, 170, 1)}, {}},
        // 17 of the 45 days of 90 m3; February's share is never written.
        {"ends on a month boundary", {Reading(jan15, 0, 1), Reading(mar1, 90, 1)}, {{feb1, 34}}},
        // The later reading at the same time sets reading and factor; nothing
        // is counted between the two.
        {"same date and time", {Reading(jan15, 100, 1), Reading(jan15, 10, 3), Reading(mar1, 25, 1)}, {{feb1, 17}}},
        // Readings given out of date order are taken in date order.
        {"unordered", {Reading(mar1, 90, 1), Reading(jan15, 0, 1)}, {{feb1, 34}}},
        // The reading of 20 January adds its whole interval to January; the next
        // interval (40 m3 over 40 days) is spread from 20 January on.
        {"reading inside the month",
            {Reading(jan15, 0, 1), Reading(jan15 + 5, 7, 1), Reading(jan15 + 45, 47, 1)}, {{feb1, 7 + 12}}},
        // Time of day counts: from 18:00 on 31 January, a quarter of a day in January.
        {"time of day", {Reading(feb1 - 0.25, 0, 1), Reading(feb1 + 0.75, 8, 1)}, {{feb1, 2}}},
        // A meter below its last reading restarted from zero: 30 units at the
        // new reading's factor 2 over 15 days, 10 of them in January.
        {"meter restarted", {Reading(feb1 - 10, 500, 1), Reading(feb1 + 5, 30, 2)}, {{feb1, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRows(IntegrateMeterReadings("BH1", c.readings), c.rows);
    }
}

TEST(DischargeRebuild, SitesInOrderAndBadReadings)
{
    const double jan15 = EncodeDate(2015, 1, 15);
    const double mar1 = EncodeDate(2015, 3, 1);
    const double feb1 = EncodeDate(2015, 2, 1);

    EXPECT_FALSE(RebuildDischarges({"BH1"}, {}).has_value());

    // Sites in "Site Info" order, readings matched without letter case; an
    // empty name is passed over and the sites after it still get their rows;
    // readings of unknown sites are ignored.
    const auto rows = RebuildDischarges({"bh2", "BH1", "", "BH3"},
        {Reading(jan15, 0, 1, "BH1"), Reading(mar1, 45, 1, "BH1"), Reading(jan15, 0, 2, "BH2"),
            Reading(mar1, 45, 2, "BH2"), Reading(jan15, 0, 1, "BH3"), Reading(mar1, 45, 1, "BH3"),
            Reading(jan15, 0, 1, "BH9"), Reading(mar1, 45, 1, "BH9")});
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].SiteName, "bh2");
    EXPECT_EQ((*rows)[0].DateTimeMeas, feb1);
    EXPECT_DOUBLE_EQ((*rows)[0].Discharge, 34);
    EXPECT_EQ((*rows)[1].SiteName, "BH1");
    EXPECT_DOUBLE_EQ((*rows)[1].Discharge, 17);
    EXPECT_EQ((*rows)[2].SiteName, "BH3");

    // An empty value or factor fails where it is needed; a reading past the
    // last month written is never needed.
    MeterReadingRow noValue = Reading(mar1, 45, 1);
    noValue.MeterReading.reset();
    EXPECT_THROW(IntegrateMeterReadings("BH1", {Reading(jan15, 0, 1), noValue}), DischargeError);
    EXPECT_EQ(IntegrateMeterReadings("BH1", {Reading(jan15, 0, 1), Reading(mar1, 45, 1), noValue}).size(), 1u);
    MeterReadingRow noFactor = Reading(jan15, 0, 1);
    noFactor.ConversionFactor.reset();
    EXPECT_THROW(IntegrateMeterReadings("BH1", {noFactor, Reading(mar1, 45, 1)}), DischargeError);
    MeterReadingRow noDate = Reading(jan15, 0, 1);
    noDate.DateTimeMeas.reset();
    EXPECT_THROW(RebuildDischarges({"BH1"}, {noDate, Reading(mar1, 45, 1)}), DischargeError);
    try {
        IntegrateMeterReadings("BH1", {Reading(jan15, 0, 1), noValue});
    } catch (const DischargeError& error) {
        EXPECT_EQ(std::string(error.what()), "The meter reading of site 'BH1' on 2015-03-01 has no MeterReading");
    }
}

// A date far outside any record (a number typed into a date column) is
// refused before the monthly walk starts, instead of walking to it.
TEST(DischargeRebuild, DatesOutsideTheRecordYearsAreRefusedBeforeTheWalk)
{
    const double jan15 = EncodeDate(2015, 1, 15);
    const struct {
        double date;
        const char* text;
    } cases[] = {
        {1e308, "1e+308"},
        {1e7, "10000000"},
        {EncodeDate(1799, 12, 31), "-36523"},
        {EncodeDate(2201, 1, 1), "109940"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            RebuildDischarges({"BH1"}, {Reading(jan15, 0, 1), Reading(c.date, 45, 1)});
            ADD_FAILURE() << "no error";
        } catch (const DischargeError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("A meter reading of site 'BH1' is dated ") + c.text +
                                                     " (a day count), outside the years 1800 to 2200");
        }
    }
    // The edges of the range are dates like any other.
    EXPECT_EQ(IntegrateMeterReadings("BH1", {Reading(EncodeDate(1800, 1, 1), 0, 1), Reading(EncodeDate(1800, 3, 2), 1, 1)})
                  .size(),
              2u);
    EXPECT_NO_THROW(IntegrateMeterReadings("BH1", {Reading(EncodeDate(2200, 12, 1), 0, 1),
                                                   Reading(EncodeDate(2200, 12, 31) + 0.5, 1, 1)}));
}
