#pragma once
// The aquifer yield run's arithmetic for one unit: the copy of the unit's
// parameters into its yield model, the monthly rainfall and natural-flow
// records from reference rows, the Herold baseflow separation, the unit's
// yield and reserve figures, and the lines of the primary log. The shell
// walks the tree, reads the reference rows and shows the log.

#include "model/object_unit.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One reference row: "YEAR" and the twelve months October ... September
// ("PER_OCT" ... "PER_SEP" of "WR_Rain", "VAL_OCT" ... "VAL_SEP" of "WR_Flow").
struct YieldRow {
    int YEAR = 0;
    std::array<double, 12> Values{};
};

// How many rows a record load was given and how many it filled in.
struct YieldLoadResult {
    std::size_t RowsGiven = 0;
    std::size_t RowsTaken = 0;
};

// The log the run writes to; the shell's is the primary log memo.
class YieldLog {
public:
    virtual ~YieldLog() = default;
    virtual void Add(const std::string& line) = 0;
    virtual void AppendToLast(const std::string& text) = 0;
};

// A log kept as lines.
class YieldLines : public YieldLog {
public:
    std::vector<std::string> Lines;
    void Add(const std::string& line) override { Lines.push_back(line); }
    void AppendToLast(const std::string& text) override;
};

// Reserve unit indexes of the "Reserve Unit" combo.
enum YieldReserveUnit : int {
    ruMillionM3PerYear = 0,  // "Mm³/a"
    ruM3PerDay = 1,          // "m³/d"
    ruLitresPerSecond = 2,   // "l/s"
};

// Copies the unit's parameters into its model's Quat, then empties the series.
void YieldModelLoad(TObjectUnit& unit);

// TS_Rainfall from the unit's zone's rows: month k of row r is entry
// 12 r + k, dated the first of the month in the row's "YEAR", valued
// per cent × RE_Precip / 100 (mm). Rows are taken in "YEAR" order (equal years
// keep their order). An empty record is first sized to the rows (all 28
// series); rows beyond a filled record's length are left out.
YieldLoadResult YieldRainfallLoad(TObjectUnit& unit, std::vector<YieldRow> rows);
// TS_NatFlow the same way from the unit's quaternary's rows, valued
// million m³ × Scale × 1,000,000 (m³/month). Rows pair with the rainfall rows
// by position; those beyond the record's length are left out.
YieldLoadResult YieldFlowLoad(TObjectUnit& unit, std::vector<YieldRow> rows);

// What the baseflow separation did.
struct YieldSeparation {
    enum Outcome {
        NoTarget,   // BF_Baseflow is not above 0: TS_AmbientQb untouched
        NoFlow,     // the mean natural flow is not above 0: untouched
        NotFinite,  // a flow or the target is not a number: untouched
        Separated,  // the threshold meets the target
        Capped,     // the target is not below the mean flow: all flow is baseflow
    };
    Outcome outcome = NoTarget;
    double Target = 0;     // the monthly target in m³, BF_Baseflow × 1,000,000 / 12
    double MeanFlow = 0;   // m³/month
    double Threshold = 0;  // the flow threshold h of the separation kept
};

// One Herold pass at threshold h, from state 0: a month's quick flow is its
// flow less the state when the flow is above h, else 0; the state becomes
// Decay × state + PG × quick flow, raised to h. Writes each month's flow less
// its quick flow into baseflow (same length as flow) and returns their mean.
double HeroldPass(const TTimeSeriesArray& flow, double h, double PG, double Decay, TTimeSeriesArray& baseflow);

// TS_AmbientQb from TS_NatFlow: the threshold is the smallest multiple of
// 0.001 at which the mean separated baseflow exceeds the monthly target,
// found by bisection (the mean grows with the threshold). A target not below
// the mean flow is capped at it: the threshold is then the smallest multiple
// of 0.001 not below any month's flow.
YieldSeparation YieldBaseflowSeparate(TObjectUnit& unit, double PG, double Decay);

// The unit's FirmYield, NormalYield and reserve figures from its model's
// last run, rounded as stored, the reserve figures in the reserve unit.
void YieldUnitFigures(TObjectUnit& unit, int reserveUnit);

// The three lines that open a ticked scenario.
void WriteScenarioHeader(YieldLog& log, const std::string& scenarioName);
// The line after the last scenario.
inline constexpr const char* kYieldRunComplete = "Model run complete!";

// Steps of one ticked unit, from the model load to the closing blank line.
// The rows are fetched when the record is built, so a failing fetch leaves
// the lines written so far. A unit whose inputs the model refuses gets a line
// with the reason, keeps its figures, and the run goes on.
using YieldRowFetch = std::function<std::vector<YieldRow>()>;
void YieldUnitRun(TObjectUnit& unit, const YieldRowFetch& rainRows, const YieldRowFetch& flowRows,
    int reserveUnit, YieldLog& log);
