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
// The calendar date of the day a count falls in (the fraction is dropped).
CalendarDate DecodeDate(double dayCount);
int YearOf(double dayCount);
int MonthOf(double dayCount);
