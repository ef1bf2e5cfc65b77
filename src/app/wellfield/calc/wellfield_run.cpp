/*
 * Turns one well field's ticked tree members into a drawdown run and writes the outcome back.
 * SortWellfieldMembers splits the members into boreholes that take part, boreholes left out with a
 * log message, and no-flow and river boundaries. RunWellfield computes the drawdown of the
 * taking-part boreholes and, when input.rate is set, rates the risk from the heads it just
 * computed. It reads the boreholes only through const pointers, so WriteWellfieldResult must be
 * called afterwards to copy the curves in. WellfieldRunWork sizes the progress for the run, and
 * ResetUnrunBorehole clears a borehole that takes no part.
 */
#include "app/wellfield/calc/wellfield_run.h"

#include "app/wellfield/calc/wellfield_risk.h"
#include "model/kinds.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_wellfield.h"

#include <algorithm>

namespace {

// Sub-steps per pumping step in every written curve, so a well field of 4 steps gets curves of 4 ×
// 60 + 1 = 241 entries.
constexpr int kSubSteps = 60;

void CopyInto(TValueSeriesArray& target, const TValueSeriesArray& source)
{
    // Copies only as many entries as both arrays hold, so a shorter source leaves the target's
    // tail untouched and a longer one is cut off.
    std::copy_n(source.begin(), std::min(target.size(), source.size()), target.begin());
}

} // namespace

WellfieldMembers SortWellfieldMembers(const TObjectWellfield& wellfield,
                                      const std::vector<TObjectBase*>& tickedMembers)
{
    WellfieldMembers members;
    for (TObjectBase* member : tickedMembers) {
        if (!member)
            continue;
        // Members of any other kind are dropped without a word, and each static_cast relies on
        // ObjType matching the object's actual class.
        switch (member->ObjType) {
        case okBorehole: {
            auto* borehole = static_cast<TObjectBorehole*>(member);
            // An empty reason means the borehole can run with the well field's pumping hours; any
            // other reason goes into a log line and the borehole is not written.
            const std::string reason = BoreholeLeftOutReason(*borehole, wellfield.PumpHours);
            if (reason.empty())
                members.boreholes.push_back(borehole);
            else
                members.leftOut.push_back("Well field \"" + wellfield.ObjName + "\": borehole \"" +
                                          borehole->ObjName + "\" is left out of the run, " + reason +
                                          "; it keeps its earlier values.");
            break;
        }
        case okNoflow:
            members.noflows.push_back(static_cast<TObjectNoflow*>(member));
            break;
        case okRiver:
            members.rivers.push_back(static_cast<TObjectRiver*>(member));
            break;
        default:
            break;
        }
    }
    return members;
}

int WellfieldRunWork(const WellfieldRunInput& input)
{
    // For example, 3 boreholes rated give 6 units and unrated give 3.
    return static_cast<int>(input.boreholes.size() * (input.rate ? 2 : 1));
}

DrawdownResult RunWellfield(const WellfieldRunInput& input, RiskTables* tables, WellfieldRunControl* control)
{
    const TObjectWellfield& wellfield = *input.wellfield;
    std::vector<DrawdownWell> wells;
    for (const TObjectBorehole* borehole : input.boreholes)
        wells.push_back(DrawdownWellOf(*borehole));
    DrawdownResult result =
        WellfieldDrawdownRun(wells, input.geometry, wellfield.PumpSteps, wellfield.PumpHours, control);
    if (input.rate) {
        std::vector<RiskWell> riskWells;
        for (const TObjectBorehole* borehole : input.boreholes)
            riskWells.push_back(RiskWellOf(*borehole));
        // The heads are pointers into result.Head, so result must not change until
        // WellfieldRiskCalc returns; their order matches riskWells and input.boreholes.
        std::vector<const TValueSeriesArray*> heads;
        for (const TValueSeriesArray& head : result.Head)
            heads.push_back(&head);
        // tables is dereferenced with no null check, which is why a caller that sets rate must
        // pass it.
        result.Risk = WellfieldRiskCalc(wellfield, riskWells, heads, input.recharge, wellfield.PumpSteps,
                                        wellfield.PumpHours, *tables->rules, tables->inputs, {}, control);
    }
    return result;
}

void WriteWellfieldResult(const WellfieldRunInput& input, const DrawdownResult& result)
{
    // A negative PumpSteps counts as zero, which gives a single entry.
    const auto count = static_cast<std::int32_t>(std::max(input.wellfield->PumpSteps, 0) * kSubSteps + 1);
    // The result vectors are indexed by the borehole's position in input.boreholes, the order the
    // run was built in.
    for (std::size_t i = 0; i < input.boreholes.size(); ++i) {
        TObjectBorehole& borehole = *input.boreholes[i];
        borehole.SetPumpStep(count);
        CopyInto(borehole.GetHeadArray(), result.Head[i]);
        CopyInto(borehole.GetRiskArray(), result.Risk[i]);
    }
}

void ResetUnrunBorehole(TObjectBorehole& borehole)
{
    borehole.SetPumpStep(0);
    // All five parameter values are set to -1 in one chained assignment.
    borehole.ParMin = borehole.ParMax = borehole.ParAvg = borehole.ParLast = borehole.ParVal = -1;
}
