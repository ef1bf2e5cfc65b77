#pragma once
// The well-field run of one well field, apart from the window: its ticked
// members sorted into the boreholes that take part, those left out (with the
// reason) and the boundaries; the drawdown and risk of the boreholes that
// take part, with progress and stop through the run's control; and the
// results written into those boreholes in one place. The window gathers the
// input on its own thread (the tree, the map's distances, the reference
// tables) and runs RunWellfield off it.

#include "app/wellfield/calc/wellfield_drawdown.h"
#include "model/fuzzy_tables.h"

#include <memory>
#include <string>
#include <vector>

class TObjectBase;
class TObjectBorehole;
class TObjectNoflow;
class TObjectRiver;
class TObjectWellfield;

// The fuzzy rating's reference rules and input rows, read once per run and
// kept in memory: the rating writes its inputs into the rows, never into the
// reference tables.
struct RiskTables {
    std::unique_ptr<MemoryRuleTable> rules;
    MemoryInputTable inputs;
};

// A well field's ticked members by what the run does with them, in tree order.
struct WellfieldMembers {
    std::vector<TObjectBorehole*> boreholes;  // take part
    std::vector<TObjectNoflow*> noflows;
    std::vector<TObjectRiver*> rivers;
    // A line for each ticked borehole the run cannot take; it keeps its
    // earlier values, which without a word would read as this run's.
    std::vector<std::string> leftOut;
};
WellfieldMembers SortWellfieldMembers(const TObjectWellfield& wellfield,
                                      const std::vector<TObjectBase*>& tickedMembers);

// Everything one well field's run needs, gathered before it starts.
struct WellfieldRunInput {
    TObjectWellfield* wellfield = nullptr;
    std::vector<TObjectBorehole*> boreholes;  // the members that take part
    DrawdownGeometry geometry;                 // measured between them and the boundaries
    bool rate = false;                         // rate the sustainability risk too
    double recharge = 0;                       // the unit's recharge in per cent, for the rating
};

// The run's progress units: each borehole once as an interference source,
// once more when rated.
int WellfieldRunWork(const WellfieldRunInput& input);

// The drawdown of every borehole that takes part and, when rated, its risk;
// tables must be given when input.rate is set. Throws WellfieldRunError for a
// run that cannot be made and WellfieldRunStopped when control's Stop was set;
// either way nothing is written into the boreholes.
DrawdownResult RunWellfield(const WellfieldRunInput& input, RiskTables* tables, WellfieldRunControl* control);

// Writes a finished run's curves into its boreholes (steps × 60 + 1 entries each).
void WriteWellfieldResult(const WellfieldRunInput& input, const DrawdownResult& result);

// A borehole left unticked takes no part: no pumping steps and no parameter values.
void ResetUnrunBorehole(TObjectBorehole& borehole);
