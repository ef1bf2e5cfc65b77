/*
 * Converts between calendar dates and day counts from 1899-12-30. Encoding uses a days-from-1970
 * civil count shifted by a compile-time epoch constant, and decoding reverses it after dropping
 * the time-of-day fraction. Dates are checked for validity, and only day counts from 1800 to the
 * end of 2200 are accepted as record dates.
 */
#include "base/day_count.h"

#include <cmath>

namespace {
// Days from 1970-01-01 (Howard Hinnant's civil-days algorithm).
// constexpr, so the epoch below is fixed at compile time and callers in other
// files' static initialisers never see it still zero.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as months of the previous year, so years start in March and the
    // leap day falls last; for example, 2000-01-15 is counted in year 1999.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // This is the day of a year that starts in March, where March is 0: for example, m = 3, d = 1
    // gives (153 × 0 + 2) / 5 + 0 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CalendarDate civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CalendarDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// The days from 1970-01-01 back to 1899-12-30, a negative number. Subtracting it in EncodeDate
// makes 1899-12-30 count as 0.
constexpr std::int64_t kEpochFromUnix = daysFromCivil(1899, 12, 30);
} // namespace

bool IsValidDate(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1)
        return false;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

double EncodeDate(int year, int month, int day)
{
    return static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochFromUnix);
}

CalendarDate DecodeDate(double dayCount)
{
    // Counts past any calendar (NaN, infinities, far beyond year 200,000) give
    // the epoch, as the integer conversion would be undefined.
    if (!(std::fabs(dayCount) < 1e8))
        return CalendarDate{};
    // The count is truncated toward zero, so −1.25 becomes −1 and decodes to 1899-12-29.
    return civilFromDays(static_cast<std::int64_t>(std::trunc(dayCount)) + kEpochFromUnix);
}

int YearOf(double dayCount) { return DecodeDate(dayCount).year; }

int MonthOf(double dayCount) { return DecodeDate(dayCount).month; }

bool IsRecordDate(double dayCount)
{
    // The bounds are encoded once, on the first call, as static locals.
    static const double first = EncodeDate(kFirstRecordYear, 1, 1);
    static const double afterLast = EncodeDate(kLastRecordYear + 1, 1, 1);
    return std::isfinite(dayCount) && dayCount >= first && dayCount < afterLast;
}
