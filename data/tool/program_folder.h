#pragma once
// Builds the files of the program folder from the sources in data/: the
// reference database, the catchment layer, the sample monitoring workbook and
// the sample boundary layer.
// Everything is deterministic: the same sources give the same files.

#include "csv.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

using LonLat = std::pair<double, double>;

struct Catchment {
    std::string name;
    std::string zone;
    int col = 0;
    int row = 0;
    std::vector<LonLat> ring;  // closed: the last point repeats the first
    double areaKm2 = 0;        // geodesic area of the ring
    size_t csvRow = 0;         // the row of catchments.csv with its attributes
};

// The grid the sample catchments are drawn on (geographic WGS 84, degrees).
struct CatchmentGrid {
    int cols = 6;
    int rows = 5;
    double west = 26.0;
    double north = -28.5;
    double cellLon = 0.25;
    double cellLat = 0.20;
};

// One ring per catchments.csv row, on a grid of jittered vertices whose
// edges are shared point for point by the two catchments on either side.
std::vector<Catchment> BuildCatchments(const CsvTable& attributes, const CatchmentGrid& grid = {});
double GeodesicAreaKm2(const std::vector<LonLat>& ring);
double GeodesicDistanceM(const LonLat& a, const LonLat& b);
bool RingContains(const std::vector<LonLat>& ring, const LonLat& point);

// The attribute fields of the catchment layer, in the layer's order.
const std::vector<std::string>& CatchmentFieldNames();
void WriteCatchmentLayer(const std::vector<Catchment>& catchments, const CsvTable& attributes,
                         const std::string& shpPath);

// The lines beside the sample well field (a river and a no-flow line), from
// boundaries.csv; the layer's name is also its file's name in Samples/.
const char* BoundaryLayerName();
void WriteBoundaryLayer(const CsvTable& boundaries, const std::string& shpPath);

// Monthly records, October first.
struct MonthlyRecord {
    std::string key;  // rain zone or catchment name
    int year = 0;
    std::array<double, 12> values{};
};
constexpr int kFirstRecordYear = 1920;
constexpr int kRecordYears = 75;

// Shares of the mean annual precipitation (%) per zone and year.
std::vector<MonthlyRecord> SynthesiseRainShares(const CsvTable& zones);
// Natural flow (million m3) per catchment and year, driven by its zone's shares.
std::vector<MonthlyRecord> SynthesiseNaturalFlow(const std::vector<Catchment>& catchments,
                                                 const CsvTable& attributes,
                                                 const std::vector<MonthlyRecord>& rain);

// The chemistry parameters of the sample workbook: the "Time Chemistry"
// columns after the eight fixed ones of the monitoring schema, all numbers.
const std::vector<std::string>& SampleChemistryColumns();

void WriteReferenceDatabase(const std::string& dataDir, const std::vector<MonthlyRecord>& rain,
                            const std::vector<MonthlyRecord>& flow, const std::string& path);
void WriteMonitoringWorkbook(const std::string& dataDir, const std::vector<Catchment>& catchments,
                             const CsvTable& attributes, const std::string& path);

// Builds every file under binDir; throws std::runtime_error with the reason.
void BuildProgramFolder(const std::string& dataDir, const std::string& binDir);

} // namespace datagen
