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
