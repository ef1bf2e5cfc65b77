#pragma once
// The monthly series the water-level and Herold methods start from: a gap-free
// monthly rainfall over the span of the observed levels, and a monthly river
// flow over the span of the flow-gauge records. Monthly entries are dated on
// the first day of their month.

#include "model/series.h"

#include <vector>

// ARain holds the base rainfall on entry and the new monthly series on return.
// The series runs from the month of the first level record through the last
// month whose first day lies before the last level record. A month takes the
// base rainfall where the base covers it, else its last gauge record, else the
// mean of the base rainfall of its calendar month. Answers the calendar months
// (1 ... 12) that needed a mean but have no base entry; their entries are left
// at -1. AGauge and ALevel are in date order.
std::vector<int> CalcRainfall(TTimeSeriesArray& ARain, const TTimeSeriesArray& AGauge,
                              const TTimeSeriesArray& ALevel);

// AFlow becomes the monthly flow over the span of the gauge records (the same
// months as the rainfall above), each month the value of its first gauge
// record or 0; an empty AGauge leaves AFlow as it came.
void CalcFlow(TTimeSeriesArray& AFlow, const TTimeSeriesArray& AGauge);
