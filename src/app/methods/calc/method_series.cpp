/*
 * Builds the monthly rainfall and flow series from dated records. Small helpers turn a date into a
 * year and month, step to the next month and count the months between two. MonthsBetween lays out
 * one entry per month, each dated on the first day of its month. EntryOf maps any date onto its
 * entry by the month offset from the series start. CalcRainfall fills the laid-out months from the
 * gauge records, then overwrites them with the base rainfall, then fills the rest with
 * calendar-month means. CalcFlow keeps the first gauge record of each month.
 */
#include "app/methods/calc/method_series.h"

#include "base/day_count.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace {

struct Month {
    int year;
    int month;
};

Month MonthOfDate(double t)
{
    const CalendarDate date = DecodeDate(t);
    return {date.year, date.month};
}

double FirstDay(Month m) { return EncodeDate(m.year, m.month, 1); }

// December rolls into January of the next year: {2020, 12} gives {2021, 1}.
Month NextMonth(Month m) { return m.month == 12 ? Month{m.year + 1, 1} : Month{m.year, m.month + 1}; }

// Example: from {2020, 11} to {2021, 2} gives 12 + (2 − 11) = 3.
int MonthsFrom(Month from, Month to) { return (to.year - from.year) * 12 + (to.month - from.month); }

// Entries dated on the first day of each month from the month of d while the
// current date lies before e, valued v.
TTimeSeriesArray MonthsBetween(double d, double e, double v)
{
    TTimeSeriesArray months;
    double cur = d;
    Month m = MonthOfDate(d);
    // If d lies on or after e, the series is empty. Example: d = 15 Mar and e = 10 May yield
    // entries for 1 Mar, 1 Apr and 1 May; the loop stops once cur reaches 1 Jun.
    while (cur < e) {
        months.push_back({FirstDay(m), v});
        m = NextMonth(m);
        cur = FirstDay(m);
    }
    return months;
}

// The index of the entry of t's month in a series that starts at first, if any.
std::optional<std::size_t> EntryOf(const TTimeSeriesArray& months, double t)
{
    if (months.empty())
        return std::nullopt;
    // The offset is the entry index only because the entries are consecutive months starting at
    // the first one. Dates before the first month or past the last one get nothing.
    const int k = MonthsFrom(MonthOfDate(months.front().t), MonthOfDate(t));
    if (k < 0 || static_cast<std::size_t>(k) >= months.size())
        return std::nullopt;
    return static_cast<std::size_t>(k);
}

} // namespace

std::vector<int> CalcRainfall(TTimeSeriesArray& ARain, const TTimeSeriesArray& AGauge,
                              const TTimeSeriesArray& ALevel)
{
    // These are indexed by calendar month 1 to 12, so slot 0 stays unused.
    std::array<int, 13> count{};
    std::array<double, 13> sum{};
    for (const TTimeSeries& entry : ARain) {
        const int m = MonthOfDate(entry.t).month;
        ++count[static_cast<std::size_t>(m)];
        sum[static_cast<std::size_t>(m)] += entry.f;
    }

    TTimeSeriesArray months;
    // An empty ALevel leaves no months. In that case nothing is filled or reported, and ARain ends
    // up empty.
    if (!ALevel.empty())
        months = MonthsBetween(ALevel.front().t, ALevel.back().t, -1);
    for (const TTimeSeries& record : AGauge)
        if (const auto k = EntryOf(months, record.t))
            months[*k].f = record.f;
    // The base rainfall goes in last: where both cover a month, it stands.
    for (const TTimeSeries& entry : ARain)
        if (const auto k = EntryOf(months, entry.t))
            months[*k].f = entry.f;

    std::vector<int> withoutMean;
    for (TTimeSeries& entry : months) {
        // Only entries still at the -1 marker take a mean. Any filled month keeps its value.
        if (entry.f != -1)
            continue;
        const auto m = static_cast<std::size_t>(MonthOfDate(entry.t).month);
        if (count[m] > 0) {
            entry.f = sum[m] / count[m];
        } else {
            // Each calendar month is reported once, even when several years of it lack a mean.
            bool listed = false;
            for (int w : withoutMean)
                listed = listed || w == static_cast<int>(m);
            if (!listed)
                withoutMean.push_back(static_cast<int>(m));
        }
    }
    std::sort(withoutMean.begin(), withoutMean.end());
    // The base series is replaced by the months laid out over the level span.
    ARain = std::move(months);
    return withoutMean;
}

void CalcFlow(TTimeSeriesArray& AFlow, const TTimeSeriesArray& AGauge)
{
    if (AGauge.empty())
        return;
    TTimeSeriesArray months = MonthsBetween(AGauge.front().t, AGauge.back().t, 0);
    std::vector<bool> taken(months.size(), false);
    // A month takes its first gauge record.
    for (const TTimeSeries& record : AGauge) {
        const auto k = EntryOf(months, record.t);
        if (k && !taken[*k]) {
            months[*k].f = record.f;
            taken[*k] = true;
        }
    }
    AFlow = std::move(months);
}
