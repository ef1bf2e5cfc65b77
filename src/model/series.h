#pragma once
// Series records shared by the assessment objects, the yield model and the runs.

#include <vector>

// One dated value; t is a day count from 1899-12-30 with the time of day as fraction.
struct TTimeSeries {
    double t = 0.0;
    double f = 0.0;
};

// One point of a curve (time and drawdown, rate and assurance ...).
struct TValueSeries {
    double x = 0.0;
    double y = 0.0;
};

using TTimeSeriesArray = std::vector<TTimeSeries>;
using TValueSeriesArray = std::vector<TValueSeries>;
