/*
 * Checks the shared day-count, rounding and number-formatting helpers against tables of worked
 * cases. Day counts start at 0 on 30 December 1899, and encoding and decoding must give each other
 * back. Decoding drops the time of day and gives an empty date for counts that are far too large
 * or NaN. Rounding is ties-to-even at a given number of decimals, and general formatting keeps
 * fifteen significant digits.
 */
#include "base/day_count.h"
#include "base/number_format.h"
#include "base/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST(DayCount, EncodeAndDecode)
{
    struct Case {
        int year, month, day;
        double count;
    };
    // Day 1 is 31 December 1899, so 1 January 1900 is 2 and 28 February is 2 + 31 + 27 = 60; 1
    // March 1900 is 61, with no 29 February counted between them.
    const Case cases[] = {
        {1899, 12, 30, 0},
        {1899, 12, 29, -1},
        {1900, 1, 1, 2},
        {1900, 2, 28, 60},
        {1900, 3, 1, 61},  // 1900 is no leap year
        {2000, 1, 1, 36526},
        {2000, 2, 29, 36585},
        {2000, 3, 1, 36586},
        {2000, 10, 1, 36800},
        {2100, 3, 1, 73110},
        {1800, 1, 1, -36522},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.count);
        // The braced CalendarDate is wrapped in parentheses because the macro would otherwise
        // split its arguments at the commas inside the braces.
        EXPECT_EQ(DecodeDate(c.count), (CalendarDate{c.year, c.month, c.day}));
        EXPECT_EQ(YearOf(c.count), c.year);
        EXPECT_EQ(MonthOf(c.count), c.month);
    }
}

TEST(DayCount, TimeOfDayIsDropped)
{
    struct Case {
        double count;
        CalendarDate date;
    };
    // The fraction is the time of day on either side of the epoch: -1.25 is
    // 06:00 on the day before it.
    const Case cases[] = {
        {36526.75, {2000, 1, 1}},
        {36526.999999, {2000, 1, 1}},
        {0.5, {1899, 12, 30}},
        {-0.5, {1899, 12, 30}},
        {-1.25, {1899, 12, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(DecodeDate(c.count), c.date);
    }
    // A count far beyond any year, and NaN, both decode to a default CalendarDate rather than to
    // some wrapped date.
    EXPECT_EQ(DecodeDate(1e300), CalendarDate{});
    EXPECT_EQ(DecodeDate(std::numeric_limits<double>::quiet_NaN()), CalendarDate{});
}

TEST(DayCount, ValidDates)
{
    struct Case {
        int year, month, day;
        bool valid;
    };
    const Case cases[] = {
        {2000, 2, 29, true},
        {1900, 2, 29, false},
        {2024, 2, 29, true},
        {2023, 2, 29, false},
        {2023, 4, 31, false},
        {2023, 12, 31, true},
        {2023, 13, 1, false},
        {2023, 0, 1, false},
        {2023, 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid) << c.year << "-" << c.month << "-" << c.day;
}

TEST(Rounding, TiesToEvenAtTheGivenDecimals)
{
    struct Case {
        double value;
        int decimals;
        double rounded;
    };
    // Negative decimals round to tens, hundreds and so on: 1250 at -2 is a tie and goes to the
    // even 12 hundreds, 1200, while 1350 goes to 1400.
    const Case cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {0.125, 2, 0.12},  // an exact binary tie
        {0.375, 2, 0.38},
        {2.675, 2, 2.67},  // stored just below the tie
        {1.23456, 3, 1.235},
        {-1.23449, 3, -1.234},
        {1250, -2, 1200},
        {1350, -2, 1400},
        {5184, 3, 5184},
        {0.1 + 0.2, 1, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundTo(c.value, c.decimals), c.rounded);
    }
    EXPECT_TRUE(std::isnan(RoundTo(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(RoundTo(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
    // A value near the largest double comes back unchanged at 3 decimals instead of overflowing to
    // infinity.
    EXPECT_EQ(RoundTo(1e308, 3), 1e308);
}

TEST(NumberFormat, GeneralFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Small values switch to E notation between 0.0001 and 0.00001, and large ones once they pass
    // fifteen digits. Trailing zeros are dropped, and negative zero prints without a sign.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {5184, "5184"},
        {259.2, "259.2"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {3 * 0.2 * 100, "60"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456, "1.23456789012346E15"},
        {1.5e20, "1.5E20"},
        {9.999999999999999e14, "1E15"},  // rounding to 15 digits carries into a new digit
        {100, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatGeneral(c.value), c.text);
    }
    // NaN and infinity print as upper-case words, and infinity keeps its sign.
    EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::infinity()), "-INF");
}
