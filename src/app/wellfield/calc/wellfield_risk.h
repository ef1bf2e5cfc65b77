#pragma once
// The well-field risk rating: the sustainability risk of each borehole at
// every sub-step of its pumping schedule, rated by the fuzzy rating from five
// inputs. The input rows live in memory for the run; the reference table
// they were loaded from is not written.

#include "app/wellfield/calc/wellfield_drawdown.h"
#include "model/fuzzy_tables.h"
#include "model/series.h"

#include <functional>
#include <string>
#include <vector>

class TObjectWellfield;
class TObjectBorehole;

// The unit's recharge in per cent that the rating uses: "Default" takes
// RechargeDef, "GRA2" RechargeGRA, anything else RechargeCal.
double WellfieldRiskRecharge(const std::string& RechargeSel, double RechargeDef, double RechargeGRA,
                             double RechargeCal);

// What the rating reads of one borehole; S chosen by its selector.
struct RiskWell {
    double Q = 0;       // l/s
    double QInc = 0;    // l/s per later step
    double StatWL = 0;  // mbgl
    double Strike = 0;  // mbgl
    double Yield = 0;   // blow yield, l/s
    double S = 0;
};
RiskWell RiskWellOf(const TObjectBorehole& borehole);

// Writes the run's values into the five input rows (ID 0 to 4) of inputs.
// The rows once per borehole; X0 of rows 0 and 2 is then set per sub-step.
// Throws FuzzyError when a row is missing.
void WriteRiskInputs(const TObjectWellfield& wellfield, const RiskWell& well, double recharge,
                     MemoryInputTable& inputs);

// The risk curve of one borehole from its head curve (steps × 60 + 1
// entries): entry n holds x one sub-step before head entry n and the risk
// rated from head entry n's drawdown; entry 0 repeats entry 1.
TValueSeriesArray WellfieldRiskCurve(const TObjectWellfield& wellfield, const RiskWell& well,
                                     const TValueSeriesArray& head, double recharge, int steps, double stepHours,
                                     const FuzzyRuleTable& rules, MemoryInputTable& inputs);

// The risk curves of a well field's boreholes, in list order. progress is
// told the borehole's position before each is rated (the caller lets window
// messages through there) and 0 at the end, also on failure. With control's
// Threads above 1 the boreholes are rated side by side, each with its own
// copy of the input rows (rules must then bear reading from several threads,
// as MemoryRuleTable does), and progress hears only the final 0; the curves,
// and the rows left behind (the last borehole's), are the same either way.
std::vector<TValueSeriesArray> WellfieldRiskCalc(const TObjectWellfield& wellfield,
                                                 const std::vector<RiskWell>& wells,
                                                 const std::vector<const TValueSeriesArray*>& heads,
                                                 double recharge, int steps, double stepHours,
                                                 const FuzzyRuleTable& rules, MemoryInputTable& inputs,
                                                 const std::function<void(int)>& progress = {},
                                                 WellfieldRunControl* control = nullptr);
