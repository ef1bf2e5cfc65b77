#pragma once
// Monthly discharges from cumulative meter readings. The volume between two
// readings is spread evenly over the time between them (time of day included)
// and summed per calendar month; each month's total is dated the first day of
// the following month. Only months that end before a site's last reading get
// a row. Reading the rows and writing "Time Discharge" stay with the caller.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// One row of "Meter Discharge"; an empty field is nullopt. Dates are day counts.
struct MeterReadingRow {
    std::string SiteName;
    std::optional<double> DateTimeMeas;
    std::optional<double> MeterReading;
    std::optional<double> ConversionFactor;
};

// One row of "Time Discharge", all five columns in column order.
struct TimeDischargeRow {
    std::string SiteName;
    double DateTimeMeas = 0;  // the first day of a month at 00:00
    double Discharge = 0;     // "Discharge m3": the month before that day, rounded to 2 decimals
    std::string Flag = "C";
    std::string Comment;
};

// A reading that cannot be integrated; the message names the site and the reading.
class DischargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of one site from its readings, given in date order (they are
// sorted by date here anyway; readings of the same date keep their order, so
// the later one sets the reading and factor). A reading below the one before
// counts as a meter that restarted from zero: the new reading is the volume
// since, at the new reading's factor. Throws DischargeError for a reading
// without a date, or without a value or factor where one is needed.
std::vector<TimeDischargeRow> IntegrateMeterReadings(
    const std::string& site, std::vector<MeterReadingRow> readings);

// The whole rebuild: sites in "Site Info" order up to the first empty name,
// each with its readings matched by name without regard to ASCII letter case
// (as the database compares text). nullopt when there are no readings at all:
// then "Time Discharge" keeps its rows; otherwise the result replaces them all.
std::optional<std::vector<TimeDischargeRow>> RebuildDischarges(
    const std::vector<std::string>& sites, const std::vector<MeterReadingRow>& readings);
