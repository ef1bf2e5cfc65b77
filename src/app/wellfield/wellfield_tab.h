#pragma once
// The plain parts of the "Well Field" tab: the distances and lines of sight
// the drawdown run needs, measured on the objects' own geometries; the
// statistics of a result series; the rows of the comma-separated summary.

#include "app/wellfield/calc/wellfield_drawdown.h"
#include "model/series.h"

#include <string>
#include <vector>

namespace gis {
class CoordinateSystem;
}
class TObjectBorehole;
class TObjectNoflow;
class TObjectRiver;

// Distances in metres, the positions in the given geographic system (the
// sites' degrees): between boreholes by their X and Y, from a borehole to a
// boundary's well-known text. A distance
// that cannot be had (no or unreadable geometry, an unknown or projected
// system) is left empty, for the run to refuse when it needs it. A pair's
// line of sight is blocked when the straight line between the two boreholes
// meets any boundary's geometry.
DrawdownGeometry WellfieldGeometry(const gis::CoordinateSystem& cs, const std::vector<TObjectBorehole*>& wells,
                                   const std::vector<TObjectNoflow*>& noflows,
                                   const std::vector<TObjectRiver*>& rivers);

// Minimum, maximum, average and last of the y values (entry 0 included);
// all four -1 for an empty series.
void SeriesStatistics(const TValueSeriesArray& series, double& AMin, double& AMax, double& AAvg, double& ALast);

// The summary's header and one borehole's row: fields joined by ",", numbers
// in fixed notation with "." as the separator.
std::string WellfieldExportHeader();
std::string WellfieldExportRow(const TObjectBorehole& borehole);
