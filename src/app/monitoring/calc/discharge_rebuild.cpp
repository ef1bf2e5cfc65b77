/*
 * Rebuilds monthly discharge rows from cumulative meter readings. RebuildDischarges groups every
 * reading under its case-folded site name, then hands each listed site's group to
 * IntegrateMeterReadings. That function checks the dates, sorts by date and walks the readings
 * once, carrying the previous reading's time, value and factor. Each interval's volume is split
 * across month boundaries in proportion to time. A row is written at each boundary crossed, and
 * the remainder starts the next month. The rows of all sites are joined in the order of the site
 * list.
 */
#include "app/monitoring/calc/discharge_rebuild.h"

#include "base/day_count.h"
#include "base/rounding.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace {

// Only the year and month are kept, so 2020-12-15 18:00 gives 2021-01-01. December rolls over into
// January of the next year.
double FirstOfNextMonth(double date)
{
    const CalendarDate d = DecodeDate(date);
    return d.month == 12 ? EncodeDate(d.year + 1, 1, 1) : EncodeDate(d.year, d.month + 1, 1);
}

std::string DateText(double date)
{
    const CalendarDate d = DecodeDate(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// Only ASCII letters change. The result is the grouping key, so "Site A" and "SITE a" share one
// group.
std::string FoldCase(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The error names the site, the reading's date and the missing column, so that the reading can be
// found.
double Required(const std::optional<double>& value, const char* field, const std::string& site, double date)
{
    if (!value)
        throw DischargeError("The meter reading of site '" + site + "' on " + DateText(date) + " has no " + field);
    return *value;
}

} // namespace

std::vector<TimeDischargeRow> IntegrateMeterReadings(const std::string& site, std::vector<MeterReadingRow> readings)
{
    // The monthly walk below runs from the first reading to the last: a date
    // outside the years a record may carry would make it run away.
    for (const MeterReadingRow& reading : readings) {
        if (!reading.DateTimeMeas)
            throw DischargeError("A meter reading of site '" + site + "' has no date");
        if (!IsRecordDate(*reading.DateTimeMeas)) {
            char text[160];
            std::snprintf(text, sizeof text, "' is dated %.15g (a day count), outside the years %d to %d",
                          *reading.DateTimeMeas, kFirstRecordYear, kLastRecordYear);
            throw DischargeError("A meter reading of site '" + site + text);
        }
    }
    // The stable sort keeps readings with equal dates in their input order. Every date was checked
    // above, so the dereferences are sound.
    std::stable_sort(readings.begin(), readings.end(),
        [](const MeterReadingRow& a, const MeterReadingRow& b) { return *a.DateTimeMeas < *b.DateTimeMeas; });

    std::vector<TimeDischargeRow> rows;
    // With no readings there are no rows, and front() and back() below are never reached.
    if (readings.empty())
        return rows;
    auto write = [&](double date, double volume) {
        TimeDischargeRow row;
        row.SiteName = site;
        row.DateTimeMeas = date;
        // Only the written value is rounded. The running volume stays unrounded.
        row.Discharge = RoundTo(volume, 2);
        rows.push_back(std::move(row));
    };

    const double last = *readings.back().DateTimeMeas;
    double previous = *readings.front().DateTimeMeas;  // P
    double boundary = FirstOfNextMonth(previous);       // B
    double reading = 0;                                 // R
    double factor = 0;                                  // F
    double volume = 0;                                  // A
    // The loop stops once the next boundary reaches the last reading's date. A month that ends at
    // or after the last reading therefore gets no row.
    for (std::size_t i = 0; i < readings.size() && boundary < last; ++i) {
        const double t = *readings[i].DateTimeMeas;
        const double r = Required(readings[i].MeterReading, "MeterReading", site, t);
        const double f = Required(readings[i].ConversionFactor, "ConversionFactor", site, t);
        // A zero-length interval adds no volume: the first reading, or a reading on the same date
        // as the one before. It also never reaches the division below. It only replaces the
        // carried reading and factor.
        if (t != previous) {
            // The interval uses the factor of the reading that opened it. Example: 900 at factor
            // 1.5, then 1000, gives 100 × 1.5 = 150. After a drop to 50 at factor 2, the meter
            // counts as restarted, giving 50 × 2 = 100.
            double difference = r - reading;
            double intervalFactor = factor;
            if (difference < 0) {
                difference = r;
                intervalFactor = f;
            }
            const double intervalVolume = difference * intervalFactor;
            if (boundary > t) {
                volume += intervalVolume;
            } else {
                // The volume is spread evenly per day. Example: 40 m3 from Jan 31 00:00 to Feb 2
                // 00:00 is 20 per day. Feb 1 gets the month's running total plus 20, and 20
                // carries into February.
                const double rate = intervalVolume / (t - previous);
                volume += (boundary - previous) * rate;
                write(boundary, volume);
                // Each whole month lying inside the interval gets its own row of month length ×
                // rate. A reading exactly on a boundary writes that boundary's row and carries
                // zero forward.
                for (double next = FirstOfNextMonth(boundary); next < t; next = FirstOfNextMonth(boundary)) {
                    volume = (next - boundary) * rate;
                    boundary = next;
                    write(boundary, volume);
                }
                // This is an assignment, not an addition, because the month just ended has already
                // been written.
                volume = (t - boundary) * rate;
                boundary = FirstOfNextMonth(boundary);
            }
        }
        previous = t;
        reading = r;
        factor = f;
    }
    return rows;
}

// Returns nullopt only when there are no readings at all. Readings that match no listed site give
// an empty vector instead.
std::optional<std::vector<TimeDischargeRow>> RebuildDischarges(
    const std::vector<std::string>& sites, const std::vector<MeterReadingRow>& readings)
{
    if (readings.empty())
        return std::nullopt;
    std::unordered_map<std::string, std::vector<MeterReadingRow>> bySite;
    for (const MeterReadingRow& reading : readings)
        bySite[FoldCase(reading.SiteName)].push_back(reading);

    std::vector<TimeDischargeRow> rows;
    for (const std::string& site : sites) {
        if (site.empty())
            continue; // a row without a name holds no site; later rows still do
        const auto found = bySite.find(FoldCase(site));
        if (found == bySite.end())
            continue;
        // The site name is passed as listed, so the rows carry that spelling. A DischargeError
        // from any site ends the whole rebuild without a result.
        std::vector<TimeDischargeRow> siteRows = IntegrateMeterReadings(site, found->second);
        rows.insert(rows.end(), std::make_move_iterator(siteRows.begin()), std::make_move_iterator(siteRows.end()));
    }
    return rows;
}
