// Inspector pages of the study area and the structural objects. The captions
// and bound names are what the edit handler and the runs look rows up by.
#include "model/assessment_level.h"
#include "model/object_base.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_scenario.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "model/page_rows.h"

using namespace page;

namespace {
// Study area and scenario: the name row stands beside the caption, not under it.
void CaptionAndName(ObjectInspector& inspector, const char* caption)
{
    // Both rows are top-level: Name gets parent -1 rather than the caption's handle, so the handle
    // is not kept.
    inspector.AddRow(Caption(caption));
    inspector.AddRow(Name(-1));
}

void RiverLike(ObjectInspector& inspector, const char* caption)
{
    // River and wetland pages differ only in their caption, so both kinds must publish properties
    // named "T" and "i" for these rows to bind.
    const int top = inspector.AddRow(Caption(caption));
    inspector.AddRow(Name(top));
    inspector.AddRow(Input("T (m\xC2\xB2/d)", top, "T").Range(0, 1000));
    inspector.AddRow(Input("GW Gradient", top, "i").Range(0, 1).Step(0.001));
}

// "Favourable" and "Unfavourable" under a bold, unbound drop-down heading.
void LimitPair(ObjectInspector& inspector, const char* caption, const char* favourable, const char* unfavourable,
               double max, double step)
{
    // The heading is a bold Combo row with no bound name, and its handle becomes the parent of the
    // pair.
    const int group = inspector.AddRow(Caption(caption, RowKind::Combo));
    // Both limits share the range 0 to max and the same step. For the blow yield, for example,
    // that is 0 to 1000 in steps of 1.
    inspector.AddRow(Input("Favourable", group, favourable).Range(0, max).Step(step));
    inspector.AddRow(Input("Unfavourable", group, unfavourable).Range(0, max).Step(step));
}

void Thresholds(ObjectInspector& inspector, int group, double max)
{
    // The four rows have a range of 0 to max but no step, and they bind the same four names on
    // every page that calls this.
    inspector.AddRow(Input("Abs(High)", group, "AbsHigh").Range(0, max));
    inspector.AddRow(Input("Rec(High)", group, "RecHigh").Range(0, max));
    inspector.AddRow(Input("Rec(Low)", group, "RecLow").Range(0, max));
    inspector.AddRow(Input("Abs(Low)", group, "AbsLow").Range(0, max));
}

// These texts match the ones SelectedValue compares. "Default" and "GRA2" pick their own value,
// and any other text, "Calculated" included, picks the calculated one.
const std::vector<std::string> kDefaultCalculated = {"Default", "Calculated"};
const std::vector<std::string> kDefaultGraCalculated = {"Default", "GRA2", "Calculated"};
const std::vector<std::string> kClasses = {"Class I", "Class II", "Class III"};
} // namespace

void TObjectBase::Process(ObjectInspector& inspector)
{
    // The base kind's page is the study area: only the caption and a name row beside it.
    inspector.Associate(*this);
    CaptionAndName(inspector, "Study Area");
}

void TObjectScenario::Process(ObjectInspector& inspector)
{
    // Same shape as the study area; only the caption differs.
    inspector.Associate(*this);
    CaptionAndName(inspector, "Scenario");
}

void TObjectNoflow::Process(ObjectInspector& inspector)
{
    inspector.Associate(*this);
    // A no-flow boundary carries only its name, and no other property is shown.
    const int top = inspector.AddRow(Caption("No-Flow Boundary"));
    inspector.AddRow(Name(top));
}

void TObjectRiver::Process(ObjectInspector& inspector)
{
    // RiverLike does not associate, so this call has to come first.
    inspector.Associate(*this);
    RiverLike(inspector, "River Boundary");
}

void TObjectWetland::Process(ObjectInspector& inspector)
{
    // Same rows as the river; only the caption tells the two apart.
    inspector.Associate(*this);
    RiverLike(inspector, "Wetland");
}

void TObjectWellfield::Process(ObjectInspector& inspector)
{
    inspector.Associate(*this);
    const int top = inspector.AddRow(Caption("Well Field"));
    inspector.AddRow(Name(top));
    // PumpSteps is an int32, so this row is a Number rather than a Spin. It is built by hand to
    // give it the range 1 to 1000.
    inspector.AddRow(Row(RowKind::Number, "Pump Steps", top).Bind("PumpSteps").Range(1, 1000).AutoApply());
    inspector.AddRow(Input("Stress Period (hrs)", top, "PumpHours").Range(0, 36000).Step(0.1));
    // Each pair binds the F and U fields of one input. The range follows the quantity: 0 to 1 for
    // drawdown, pumping ratio and storativity, 0 to 1000 for blow yield and 0 to 100 for recharge
    // in percent.
    LimitPair(inspector, "INPUT: Drawdown / Water Strike", "DrawdownF", "DrawdownU", 1, 0.01);
    LimitPair(inspector, "INPUT: Blow Yield (L/s)", "BlowYieldF", "BlowYieldU", 1000, 1);
    LimitPair(inspector, "INPUT: Pumping Rate / Blow Yield", "PumpingF", "PumpingU", 1, 0.01);
    LimitPair(inspector, "INPUT: Storativity", "AquiferF", "AquiferU", 1, 0.01);
    LimitPair(inspector, "INPUT: Recharge (%)", "RechargeF", "RechargeU", 100, 0.1);
    // The heading's handle goes straight in as the parent of the four threshold rows, with a cap
    // of 100 here against 10000 on the borehole.
    Thresholds(inspector, inspector.AddRow(Caption("Risk Standard", RowKind::Combo)), 100);
}

void TObjectBorehole::Process(ObjectInspector& inspector)
{
    inspector.Associate(*this);
    const int top = inspector.AddRow(Caption("Borehole"));
    inspector.AddRow(Name(top));
    // The coordinates are read-only but keep the default colour, unlike Taken rows, which are
    // grey.
    inspector.AddRow(Row(RowKind::Spin, "X-Coord", top).Bind("X").ReadOnly());
    inspector.AddRow(Row(RowKind::Spin, "Y-Coord", top).Bind("Y").ReadOnly());
    // Z is editable but, unlike the Input rows, has no AutoApply.
    inspector.AddRow(Row(RowKind::Spin, "Z(mamsl)", top).Bind("Z"));
    inspector.AddRow(Input("Abstraction (L/s)", top, "Q").Step(0.1));
    inspector.AddRow(Input("Increment (L/s)", top, "QInc").Range(0, 10).Step(0.1));
    inspector.AddRow(Input("Static Level (mbgl)", top, "StatWL").Range(0.1, 1000).Step(1));
    inspector.AddRow(Input("Water Strike (mbgl)", top, "Strike").Range(0.1, 1000).Step(1));
    inspector.AddRow(Input("Blow Yield (L/s)", top, "Yield").Range(0.1, 1000).Step(1));

    // The three selectors: "Default" picks the child "Default", any other text "Calculated".
    const int t = inspector.AddRow(Choice("T (m\xC2\xB2/d)", -1, "TSel", kDefaultCalculated).Bold());
    inspector.AddRow(Input("Default", t, "TDef").Range(0, 1000));
    inspector.AddRow(Result("Calculated", t, "TCal"));
    const int s = inspector.AddRow(Choice("Storativity", -1, "SSel", kDefaultCalculated).Bold());
    inspector.AddRow(Input("Default", s, "SDef").Range(0, 1).Step(0.01));
    inspector.AddRow(Result("Calculated", s, "SCal"));
    const int radius = inspector.AddRow(Choice("Effective Radius (m)", -1, "RadSel", kDefaultCalculated).Bold());
    inspector.AddRow(Input("Default", radius, "RadDef").Range(0.01, 1000).Step(0.01));
    inspector.AddRow(Result("Calculated", radius, "RadCal"));
    // Sits under the radius selector, although it is not one of the selector's choices.
    inspector.AddRow(Input("Radius DD (m)", radius, "RadiusDD").Range(0, 10).Step(0.1));

    // A top-level drop-down with no child rows.
    inspector.AddRow(Choice("Microbial Risk", -1, "Micro", {"High", "Low", "None"}));

    // Six read-only rows in the default colour; none of them can be edited from this page.
    const int selection = inspector.AddRow(Caption("Selection", RowKind::Combo));
    inspector.AddRow(Row(RowKind::Text, "Parameter", selection).Bind("Param").ReadOnly());
    inspector.AddRow(Row(RowKind::Spin, "Value", selection).Bind("ParVal").ReadOnly());
    inspector.AddRow(Row(RowKind::Spin, "Minimum", selection).Bind("ParMin").ReadOnly());
    inspector.AddRow(Row(RowKind::Spin, "Maximum", selection).Bind("ParMax").ReadOnly());
    inspector.AddRow(Row(RowKind::Spin, "Average", selection).Bind("ParAvg").ReadOnly());
    inspector.AddRow(Row(RowKind::Spin, "Last", selection).Bind("ParLast").ReadOnly());

    // The same four threshold rows as on the well field, with a cap of 10000.
    Thresholds(inspector, inspector.AddRow(Caption("Standard", RowKind::Combo)), 10000);
}

// The level depends on these two texts alone, so any change to AquiferType or Indicator needs
// another call to keep VostLevel in step.
void TObjectUnit::CalcLevel() { VostLevel = AssessmentLevel(AquiferType, Indicator); }

void TObjectUnit::Process(ObjectInspector& inspector, const std::string& AUnit)
{
    inspector.Associate(*this);
    // Runs before the rows are built, so the Level drop-down shows the level for the current
    // aquifer type and indicator and replaces any stored VostLevel.
    CalcLevel();
    // Closes a caption with the unit text: with AUnit "l/s", "Basic Human Need (" becomes "Basic
    // Human Need (l/s)".
    auto reserve = [&AUnit](const char* beginning) { return beginning + AUnit + ")"; };

    // The first three groups are flat: headings and values all at the top level.
    inspector.AddRow(Caption("Delineation"));
    // The name also has parent -1, so it sits beside the Delineation heading rather than under it.
    inspector.AddRow(Name(-1));
    inspector.AddRow(Caption("Assessment"));
    // The texts chosen here and in Indicator are the two inputs CalcLevel passes to
    // AssessmentLevel.
    inspector.AddRow(Choice("Aquifer Type", -1, "AquiferType",
                            {"Sole-source aquifer", "Special aquifer", "Major Aquifer", "Minor Aquifer", "Poor Aquifer"}));
    inspector.AddRow(Choice("Indicator", -1, "Indicator",
                            {"Sole source dependency", "Highly impacted", "High risk", "Moderately impacted",
                             "Moderate risk", "No sole source dependency", "Low level of impact", "Low risk"}));
    // The list says "Intermediate"; the derived level is stored as "Intermeadiate" and shows as typed text.
    inspector.AddRow(Choice("Level", -1, "VostLevel", {"Desktop", "Rapid", "Intermediate", "Comprehensive"}));
    inspector.AddRow(Caption("Classification"));
    // The three classifications share one option list.
    inspector.AddRow(Choice("Stress Level", -1, "ClassSLC", kClasses));
    inspector.AddRow(Choice("Environmental", -1, "ClassEIC", kClasses));
    inspector.AddRow(Choice("Water Quality", -1, "ClassWQC", kClasses));

    // From here on, each group keeps its heading's handle and its rows are nested under it.
    const int reserveGroup = inspector.AddRow(Caption("Reserve"));
    inspector.AddRow(Input("Population", reserveGroup, "RD_Pop").Range(0, 1000000));
    inspector.AddRow(Input("Basic Human Need (l/p/d)", reserveGroup, "RD_BHN").Range(0, 1000));
    inspector.AddRow(Input("Groundwater Dependance (%)", reserveGroup, "RD_Dep").Range(0, 100));
    inspector.AddRow(Result(reserve("Basic Human Need ("), reserveGroup, "CalBHN"));
    // Unlike the other results, this read-only row also carries AutoApply.
    inspector.AddRow(Result(reserve("Current Use ("), reserveGroup, "CalUSE").AutoApply());
    inspector.AddRow(Result(reserve("Baseflow ("), reserveGroup, "CalBFV"));
    inspector.AddRow(Result(reserve("Aquifer Yield ("), reserveGroup, "CalAAY"));
    // Colour(Blue) is applied on top of the red that Result sets.
    inspector.AddRow(Result(reserve("Allocable [OLD] ("), reserveGroup, "CalOLD").Colour(RowColour::Blue));
    inspector.AddRow(Result(reserve("Allocable [NEW] ("), reserveGroup, "CalNEW"));
    // Ends in a fixed "(%Recharge)" instead of the unit text, so it does not go through reserve.
    inspector.AddRow(Result("Reserve (%Recharge)", reserveGroup, "CalRES"));

    const int physical = inspector.AddRow(Caption("Physical"));
    // These are shown as Text rows even where the field is a double, as Scale and Area are.
    inspector.AddRow(Taken("Rain Zone", physical, "Zone", RowKind::Text));
    inspector.AddRow(Taken("Quaternary", physical, "Quat", RowKind::Text));
    inspector.AddRow(Taken("Scaling", physical, "Scale", RowKind::Text));
    inspector.AddRow(Taken("Area (km\xC2\xB2)", physical, "Area", RowKind::Text));

    const int groundwater = inspector.AddRow(Caption("Groundwater"));
    inspector.AddRow(Input("Level (mbgl)", groundwater, "Level").Range(0, 10000));
    inspector.AddRow(Input("Dead Storage (m)", groundwater, "DSL").Range(0, 1000));
    inspector.AddRow(Input("Existing Use (l/s)", groundwater, "ExistingUse").Range(0, 1000000));
    inspector.AddRow(Result("Firm Yield (l/s)", groundwater, "FirmYield"));
    inspector.AddRow(Result("Firm Yield (l/s/km\xC2\xB2)", groundwater, "NormalYield"));
    // Unlike the Recharge and Baseflow selectors, this one is nested under Groundwater and is not
    // bold.
    const int syield = inspector.AddRow(Choice("Specific Yield", groundwater, "SYieldSel", kDefaultGraCalculated));
    inspector.AddRow(Input("Default", syield, "SYieldDef").Range(0, 1).Step(0.01));
    // GRA2 is grey and read-only here, while under the Recharge selector the GRA2 value is an
    // input.
    inspector.AddRow(Taken("GRA2", syield, "SYieldGRA"));
    inspector.AddRow(Result("Calculated", syield, "SYieldCal"));

    const int recharge = inspector.AddRow(Choice("Recharge", -1, "RechargeSel", kDefaultGraCalculated).Bold());
    inspector.AddRow(Input("Default (%)", recharge, "RechargeDef").Range(0, 100).Step(0.1));
    inspector.AddRow(Input("GRA2 (%)", recharge, "RechargeGRA").Range(0, 100).Step(0.01));
    inspector.AddRow(Result("Calculated (%)", recharge, "RechargeCal"));
    // Offers two options, and RechargeLim sits under this selector whichever one is chosen.
    const int threshold = inspector.AddRow(Choice("Threshold", -1, "RechargeThr", {"Threshold", "Cave Model"}));
    inspector.AddRow(Input("Threshold (mm)", threshold, "RechargeLim").Range(0, 1000));

    const int hydrology = inspector.AddRow(Caption("Hydrology"));
    inspector.AddRow(Input("MAP (mm/a)", hydrology, "HydroMAP").Range(0, 10000));
    inspector.AddRow(Input("MAR (mm/a)", hydrology, "HydroMAR").Range(0, 10000));
    inspector.AddRow(Input("MAE (mm/a)", hydrology, "HydroMAE").Range(0, 10000));

    // Hughes, Pitman, Schultz and VTonder each have a grey, read-only row below, "Default" has an
    // input and the calculated value has a red result.
    const int baseflow = inspector.AddRow(
        Choice("Baseflow/EWR", -1, "BaseSelect", {"Default", "Hughes", "Pitman", "Schultz", "VTonder", "Calculated"})
            .Bold());
    inspector.AddRow(Input("Default (Mm\xC2\xB3/a)", baseflow, "BaseDefault").Range(0, 1000).Step(0.1));
    inspector.AddRow(Taken("Hughes (Mm\xC2\xB3/a)", baseflow, "BaseHughes"));
    inspector.AddRow(Taken("Pitman (Mm\xC2\xB3/a)", baseflow, "BasePitman"));
    inspector.AddRow(Taken("Schultz (Mm\xC2\xB3/a)", baseflow, "BaseSchultz"));
    // Bound in this spelling; the case-blind lookup finds BaseVTonder.
    inspector.AddRow(Taken("VTonder (Mm\xC2\xB3/a)", baseflow, "BaseVtonder"));
    inspector.AddRow(Result("Calculate (Mm\xC2\xB3/a)", baseflow, "BaseCalculate"));
    // No Flow has no matching option in the selector above it.
    inspector.AddRow(Taken("No Flow (%)", baseflow, "BaseNoFlow"));

    const int et = inspector.AddRow(
        Choice("Evapotranspiration", -1, "ET_Model", {"Constant", "Linear", "Exponential"}).Bold());
    inspector.AddRow(Input("Extinction Depth (m)", et, "ET_Extinct").Range(0, 100).Step(0.1));
    inspector.AddRow(Input("Effective Area (%)", et, "ET_Riparian").Range(0, 100).Step(0.1));
    static const char* const kMonths[12][2] = {
        {"January (mm)", "ET_Jan"}, {"February (mm)", "ET_Feb"}, {"March (mm)", "ET_Mar"},
        {"April (mm)", "ET_Apr"},   {"May (mm)", "ET_May"},      {"June (mm)", "ET_Jun"},
        {"July (mm)", "ET_Jul"},    {"August (mm)", "ET_Aug"},   {"September (mm)", "ET_Sep"},
        {"October (mm)", "ET_Oct"}, {"November (mm)", "ET_Nov"}, {"December (mm)", "ET_Dec"},
    };
    // Adds twelve grey, read-only rows under the evapotranspiration selector, in calendar order.
    for (const auto& month : kMonths)
        inspector.AddRow(Taken(month[0], et, month[1]));
}
