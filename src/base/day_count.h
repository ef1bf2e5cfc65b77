#pragma once
// Dates as day counts from 1899-12-30, time of day as the fraction. Pure
// calendar arithmetic (proleptic Gregorian), free of time zones.

#include <cstdint>

struct CalendarDate {
    int year = 1899;
    int month = 12;
    int day = 30;
    bool operator==(const CalendarDate&) const = default;
};

bool IsValidDate(int year, int month, int day);
// Whole day count of a calendar date (1899-12-30 gives 0).
double EncodeDate(int year, int month, int day);
// The calendar date of a count; the fraction is the time of day on either
// side of the epoch (-1.25 is 06:00 on 1899-12-29), so it is dropped.
CalendarDate DecodeDate(double dayCount);
int YearOf(double dayCount);
int MonthOf(double dayCount);

// The years a record's date may fall in. A date outside them is a typing or
// conversion fault (a number such as 1e7 read as a date), and month-by-month
// arithmetic up to it would run without bound.
inline constexpr int kFirstRecordYear = 1800;
inline constexpr int kLastRecordYear = 2200;
// True for a finite day count from 1800-01-01 to the end of 2200.
bool IsRecordDate(double dayCount);
