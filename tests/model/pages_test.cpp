/*
 * Checks the property page that ProcessObject builds for each object kind by driving it into a
 * RecordingInspector and comparing every recorded row with an expected table. Each expected row
 * names its parent by caption, so ExpectPage turns the recorded parent index back into that
 * caption and compares whole rows through one descriptive string. Build is the common entry point:
 * it runs ProcessObject once and checks the page was associated with that object exactly once.
 * Later tests also check that building a page writes derived values back into the object, such as
 * the unit's assessment level and the method results.
 */
#include "model/baseflow_methods.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "model/recharge_methods.h"

#include "recording_inspector.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// One expected row: the row as a page would add it, with its parent named by caption.
struct Expected {
    // Caption of the parent row, or empty for a top-level row; matching by caption keeps the
    // tables readable without counting row indexes.
    std::string under;
    InspectorRow row;
};

// A top-level row, with no parent caption.
Expected At(InspectorRow row) { return {"", std::move(row)}; }
// A row nested under the row whose caption is given; ExpectPage compares against the caption of
// the recorded parent.
Expected Under(std::string parent, InspectorRow row) { return {std::move(parent), std::move(row)}; }

// Flattens every field of a row into one string, so a single EXPECT_EQ compares them all and a
// failure prints both rows in full instead of only the first differing field.
std::string Describe(const std::string& under, const InspectorRow& r)
{
    // Unset optional bounds print as "-", so a missing range or step differs visibly from a range
    // that starts at 0.
    auto number = [](const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("-"); };
    std::ostringstream out;
    out << '"' << r.caption << "\" under \"" << under << "\" kind " << static_cast<int>(r.kind) << " bound \""
        << r.property << "\" range " << number(r.min) << ".." << number(r.max) << " step " << number(r.step)
        << (r.readOnly ? " read-only" : "") << (r.autoApply ? " auto-apply" : "") << (r.bold ? " bold" : "")
        << " colour " << static_cast<int>(r.colour) << " lines";
    // Each choice line is bracketed, so a combo with lines {"a b"} cannot describe the same as one
    // with {"a", "b"}.
    for (const std::string& line : r.lines)
        out << " [" << line << ']';
    return out.str();
}

// Rows must match in count and in order; a row moved to another place fails even when all its
// fields are right.
void ExpectPage(const RecordingInspector& page, const std::vector<Expected>& table)
{
    // Stops at a count mismatch before indexing, since the loop reads page.rows by the table's
    // indexes.
    ASSERT_EQ(page.rows.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const InspectorRow& actual = page.rows[i];
        // A negative parent marks a top-level row and compares as the empty caption, the same as a
        // row made with At.
        const std::string under = actual.parent < 0 ? "" : page.rows[static_cast<std::size_t>(actual.parent)].caption;
        // A parent must be an earlier row, which rules out a row that is its own parent and any
        // cycle among the rows.
        ASSERT_LT(actual.parent, static_cast<int>(i)) << "row " << i;
        EXPECT_EQ(Describe(under, actual), Describe(table[i].under, table[i].row)) << "row " << i;
    }
}

// The default PageContext is used by every kind except the unit, which gets the text its reserve
// captions end in.
RecordingInspector Build(TObjectBase& object, const PageContext& context = {})
{
    RecordingInspector page;
    ProcessObject(object, page, context);
    // The inspector must be bound to this very object, and bound once; a second association would
    // show as a count of 2.
    EXPECT_EQ(page.associated, &object);
    EXPECT_EQ(page.associations, 1);
    return page;
}

// The unit's page after its reserve group: the same whatever the reserve unit.
std::vector<Expected> WithUnitTail(std::vector<Expected> rows)
{
    // Every row in the tail is a spin bound to a property; the helpers below add the editable or
    // read-only styling.
    auto spin = [](const char* caption, const char* name) { return Row(RowKind::Spin, caption).Bind(name); };
    // An editable input from 0 to max that applies as soon as it changes, e.g. input("Level
    // (mbgl)", "Level", 10000) is a 0..10000 spin.
    auto input = [&](const char* caption, const char* name, double max) {
        return spin(caption, name).Range(0, max).AutoApply();
    };
    // A read-only result shown in red, for values the model calculates.
    auto red = [&](const char* caption, const char* name) {
        return spin(caption, name).ReadOnly().Colour(RowColour::Red);
    };
    // A read-only value shown in grey, used for the GRA2 and the Hughes to VTonder figures and the
    // monthly evapotranspiration.
    auto grey = [&](const char* caption, const char* name) {
        return spin(caption, name).ReadOnly().Colour(RowColour::Gray);
    };
    // Text rows in the Physical group are read-only and grey, so Zone, Quat, Scale and Area are
    // shown but never edited on this page.
    auto greyText = [](const char* caption, const char* name) {
        return Under("Physical", Row(RowKind::Text, caption).Bind(name).ReadOnly().Colour(RowColour::Gray));
    };
    // The Specific Yield and Recharge selectors share these three choices, and each is followed by
    // one row per choice in the same order.
    const std::vector<std::string> sources = {"Default", "GRA2", "Calculated"};
    // Selector groups here are combos bound to a "Sel" or model property, with one child row for
    // each possible source of the value.
    const std::vector<Expected> tail = {
        At(Row(RowKind::Text, "Physical").Bold()),
        greyText("Rain Zone", "Zone"),
        greyText("Quaternary", "Quat"),
        greyText("Scaling", "Scale"),
        greyText("Area (km²)", "Area"),
        At(Row(RowKind::Text, "Groundwater").Bold()),
        Under("Groundwater", input("Level (mbgl)", "Level", 10000)),
        Under("Groundwater", input("Dead Storage (m)", "DSL", 1000)),
        Under("Groundwater", input("Existing Use (l/s)", "ExistingUse", 1000000)),
        Under("Groundwater", red("Firm Yield (l/s)", "FirmYield")),
        Under("Groundwater", red("Firm Yield (l/s/km²)", "NormalYield")),
        Under("Groundwater", Row(RowKind::Combo, "Specific Yield").Bind("SYieldSel").Lines(sources)),
        Under("Specific Yield", input("Default", "SYieldDef", 1).Step(0.01)),
        Under("Specific Yield", grey("GRA2", "SYieldGRA")),
        Under("Specific Yield", red("Calculated", "SYieldCal")),
        At(Row(RowKind::Combo, "Recharge").Bind("RechargeSel").Lines(sources).Bold()),
        Under("Recharge", input("Default (%)", "RechargeDef", 100).Step(0.1)),
        Under("Recharge", input("GRA2 (%)", "RechargeGRA", 100).Step(0.01)),
        Under("Recharge", red("Calculated (%)", "RechargeCal")),
        At(Row(RowKind::Combo, "Threshold").Bind("RechargeThr").Lines({"Threshold", "Cave Model"})),
        Under("Threshold", input("Threshold (mm)", "RechargeLim", 1000)),
        At(Row(RowKind::Text, "Hydrology").Bold()),
        Under("Hydrology", input("MAP (mm/a)", "HydroMAP", 10000)),
        Under("Hydrology", input("MAR (mm/a)", "HydroMAR", 10000)),
        Under("Hydrology", input("MAE (mm/a)", "HydroMAE", 10000)),
        At(Row(RowKind::Combo, "Baseflow/EWR").Bind("BaseSelect")
               .Lines({"Default", "Hughes", "Pitman", "Schultz", "VTonder", "Calculated"}).Bold()),
        Under("Baseflow/EWR", input("Default (Mm³/a)", "BaseDefault", 1000).Step(0.1)),
        Under("Baseflow/EWR", grey("Hughes (Mm³/a)", "BaseHughes")),
        Under("Baseflow/EWR", grey("Pitman (Mm³/a)", "BasePitman")),
        Under("Baseflow/EWR", grey("Schultz (Mm³/a)", "BaseSchultz")),
        Under("Baseflow/EWR", grey("VTonder (Mm³/a)", "BaseVtonder")),
        Under("Baseflow/EWR", red("Calculate (Mm³/a)", "BaseCalculate")),
        Under("Baseflow/EWR", grey("No Flow (%)", "BaseNoFlow")),
        At(Row(RowKind::Combo, "Evapotranspiration").Bind("ET_Model").Lines({"Constant", "Linear", "Exponential"}).Bold()),
        Under("Evapotranspiration", input("Extinction Depth (m)", "ET_Extinct", 100).Step(0.1)),
        Under("Evapotranspiration", input("Effective Area (%)", "ET_Riparian", 100).Step(0.1)),
    };
    // The tail follows whatever head the caller passes, so the rows before "Physical" are where
    // unit pages differ.
    rows.insert(rows.end(), tail.begin(), tail.end());
    const char* months[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                            "October", "November", "December"};
    const char* names[] = {"ET_Jan", "ET_Feb", "ET_Mar", "ET_Apr", "ET_May", "ET_Jun", "ET_Jul", "ET_Aug", "ET_Sep",
                           "ET_Oct", "ET_Nov", "ET_Dec"};
    // Twelve grey rows, one per month, e.g. m = 0 gives caption "January (mm)" bound to "ET_Jan";
    // the months and names arrays must stay in step.
    for (int m = 0; m < 12; ++m)
        rows.push_back(Under("Evapotranspiration", grey((std::string(months[m]) + " (mm)").c_str(), names[m])));
    return rows;
}
} // namespace

// For these two kinds the Name row sits at top level beside the caption, while the no-flow
// boundary nests its Name under its caption.
TEST(Pages, StudyAreaAndScenarioNameStandsBesideTheCaption)
{
    for (auto [code, caption] : {std::pair{okStudyArea, "Study Area"}, std::pair{okScenario, "Scenario"}}) {
        auto object = CreateObject(code);
        object->ObjType = code;
        ExpectPage(Build(*object), {
            At(Row(RowKind::Text, caption).Bold()),
            At(Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
        });
    }
    // A no-flow boundary's page has only the caption and the Name row, with no hydraulic inputs.
    TObjectNoflow noflow;
    noflow.ObjType = okNoflow;
    ExpectPage(Build(noflow), {
        At(Row(RowKind::Text, "No-Flow Boundary").Bold()),
        Under("No-Flow Boundary", Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
    });
}

// Rivers and wetlands share one page layout and differ only in caption; each also binds T and the
// gradient i.
TEST(Pages, RiverAndWetland)
{
    for (auto [code, caption] : {std::pair{okRiver, "River Boundary"}, std::pair{okWetland, "Wetland"}}) {
        auto object = CreateObject(code);
        object->ObjType = code;
        ExpectPage(Build(*object), {
            At(Row(RowKind::Text, caption).Bold()),
            Under(caption, Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
            Under(caption, Row(RowKind::Spin, "T (m²/d)").Bind("T").Range(0, 1000).AutoApply()),
            Under(caption, Row(RowKind::Spin, "GW Gradient").Bind("i").Range(0, 1).Step(0.001).AutoApply()),
        });
    }
}

// The well field page is a header group followed by five input groups of favourable and
// unfavourable limits, then the risk standard.
TEST(Pages, WellField)
{
    TObjectWellfield field;
    field.ObjType = okWellfield;
    // Builds one limit group: a bold combo caption with a Favourable and an Unfavourable spin
    // sharing the same range and step, e.g. Drawdown is 0..1 in steps of 0.01.
    auto limits = [](const char* group, const char* f, const char* u, double max, double step) {
        return std::vector<Expected>{
            At(Row(RowKind::Combo, group).Bold()),
            Under(group, Row(RowKind::Spin, "Favourable").Bind(f).Range(0, max).Step(step).AutoApply()),
            Under(group, Row(RowKind::Spin, "Unfavourable").Bind(u).Range(0, max).Step(step).AutoApply()),
        };
    };
    std::vector<Expected> table = {
        At(Row(RowKind::Text, "Well Field").Bold()),
        Under("Well Field", Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
        Under("Well Field", Row(RowKind::Number, "Pump Steps").Bind("PumpSteps").Range(1, 1000).AutoApply()),
        Under("Well Field", Row(RowKind::Spin, "Stress Period (hrs)").Bind("PumpHours").Range(0, 36000).Step(0.1).AutoApply()),
    };
    // The groups must appear in this order, since ExpectPage compares row by row.
    for (const auto& group : {limits("INPUT: Drawdown / Water Strike", "DrawdownF", "DrawdownU", 1, 0.01),
                              limits("INPUT: Blow Yield (L/s)", "BlowYieldF", "BlowYieldU", 1000, 1),
                              limits("INPUT: Pumping Rate / Blow Yield", "PumpingF", "PumpingU", 1, 0.01),
                              limits("INPUT: Storativity", "AquiferF", "AquiferU", 1, 0.01),
                              limits("INPUT: Recharge (%)", "RechargeF", "RechargeU", 100, 0.1)})
        table.insert(table.end(), group.begin(), group.end());
    // The risk standard heads four spins, each ranged 0..100, bound to the same four names the
    // borehole uses with a 0..10000 range.
    table.push_back(At(Row(RowKind::Combo, "Risk Standard").Bold()));
    for (auto [caption, name] : {std::pair{"Abs(High)", "AbsHigh"}, {"Rec(High)", "RecHigh"}, {"Rec(Low)", "RecLow"},
                                 {"Abs(Low)", "AbsLow"}})
        table.push_back(Under("Risk Standard", Row(RowKind::Spin, caption).Bind(name).Range(0, 100).AutoApply()));
    ExpectPage(Build(field), table);
}

// The borehole page lists position and yield first, then three Default/Calculated selectors, the
// microbial risk, a read-only selection summary and the standard.
TEST(Pages, Borehole)
{
    TObjectBorehole bore;
    bore.ObjType = okBorehole;
    // T, Storativity and Effective Radius share these two choices, each followed by an editable
    // Default and a red Calculated row.
    const std::vector<std::string> choice = {"Default", "Calculated"};
    auto spin = [](const char* caption, const char* name) { return Row(RowKind::Spin, caption).Bind(name); };
    auto red = [&](const char* caption, const char* name) {
        return spin(caption, name).ReadOnly().Colour(RowColour::Red);
    };
    // X and Y are read-only and Z has no range, while the other inputs carry ranges and apply on
    // change.
    ExpectPage(Build(bore), {
        At(Row(RowKind::Text, "Borehole").Bold()),
        Under("Borehole", Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
        Under("Borehole", spin("X-Coord", "X").ReadOnly()),
        Under("Borehole", spin("Y-Coord", "Y").ReadOnly()),
        Under("Borehole", spin("Z(mamsl)", "Z")),
        Under("Borehole", spin("Abstraction (L/s)", "Q").Step(0.1).AutoApply()),
        Under("Borehole", spin("Increment (L/s)", "QInc").Range(0, 10).Step(0.1).AutoApply()),
        Under("Borehole", spin("Static Level (mbgl)", "StatWL").Range(0.1, 1000).Step(1).AutoApply()),
        Under("Borehole", spin("Water Strike (mbgl)", "Strike").Range(0.1, 1000).Step(1).AutoApply()),
        Under("Borehole", spin("Blow Yield (L/s)", "Yield").Range(0.1, 1000).Step(1).AutoApply()),
        At(Row(RowKind::Combo, "T (m²/d)").Bind("TSel").Lines(choice).Bold()),
        Under("T (m²/d)", spin("Default", "TDef").Range(0, 1000).AutoApply()),
        Under("T (m²/d)", red("Calculated", "TCal")),
        At(Row(RowKind::Combo, "Storativity").Bind("SSel").Lines(choice).Bold()),
        Under("Storativity", spin("Default", "SDef").Range(0, 1).Step(0.01).AutoApply()),
        Under("Storativity", red("Calculated", "SCal")),
        At(Row(RowKind::Combo, "Effective Radius (m)").Bind("RadSel").Lines(choice).Bold()),
        Under("Effective Radius (m)", spin("Default", "RadDef").Range(0.01, 1000).Step(0.01).AutoApply()),
        Under("Effective Radius (m)", red("Calculated", "RadCal")),
        Under("Effective Radius (m)", spin("Radius DD (m)", "RadiusDD").Range(0, 10).Step(0.1).AutoApply()),
        At(Row(RowKind::Combo, "Microbial Risk").Bind("Micro").Lines({"High", "Low", "None"})),
        At(Row(RowKind::Combo, "Selection").Bold()),
        Under("Selection", Row(RowKind::Text, "Parameter").Bind("Param").ReadOnly()),
        Under("Selection", spin("Value", "ParVal").ReadOnly()),
        Under("Selection", spin("Minimum", "ParMin").ReadOnly()),
        Under("Selection", spin("Maximum", "ParMax").ReadOnly()),
        Under("Selection", spin("Average", "ParAvg").ReadOnly()),
        Under("Selection", spin("Last", "ParLast").ReadOnly()),
        At(Row(RowKind::Combo, "Standard").Bold()),
        Under("Standard", spin("Abs(High)", "AbsHigh").Range(0, 10000).AutoApply()),
        Under("Standard", spin("Rec(High)", "RecHigh").Range(0, 10000).AutoApply()),
        Under("Standard", spin("Rec(Low)", "RecLow").Range(0, 10000).AutoApply()),
        Under("Standard", spin("Abs(Low)", "AbsLow").Range(0, 10000).AutoApply()),
    });
}

// The PageContext text is the unit appended to reserve captions, e.g. "m³/d" gives "Current Use
// (m³/d)".
TEST(Pages, UnitDerivesItsLevelAndEndsReserveCaptionsInTheUnit)
{
    TObjectUnit unit;
    unit.ObjType = okUnit;
    // Building the page overwrites VostLevel from the aquifer type and indicator, so this stored
    // choice must not survive.
    unit.VostLevel = "Comprehensive";  // a choice made on the page lasts only until it is built again
    // With the aquifer type and indicator left empty, the derived level is expected to be
    // "Desktop".
    RecordingInspector fresh = Build(unit, PageContext{"m³/d"});
    EXPECT_EQ(unit.VostLevel, "Desktop");

    // A different aquifer type and indicator must give a different derived level on the next
    // build.
    unit.AquiferType = "Minor Aquifer";
    unit.Indicator = "High risk";
    RecordingInspector page = Build(unit, PageContext{"m³/d"});
    EXPECT_EQ(unit.VostLevel, "Intermeadiate");

    // The flat head of the page, then the reserve group with its built captions.
    const std::vector<std::string> classes = {"Class I", "Class II", "Class III"};
    auto red = [](const char* caption, const char* name) {
        return Under("Reserve", Row(RowKind::Spin, caption).Bind(name).ReadOnly().Colour(RowColour::Red));
    };
    // Unlike the other kinds, the unit's head rows are all top-level until the Reserve group,
    // whose rows nest under it.
    const std::vector<Expected> head = {
        At(Row(RowKind::Text, "Delineation").Bold()),
        At(Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
        At(Row(RowKind::Text, "Assessment").Bold()),
        At(Row(RowKind::Combo, "Aquifer Type").Bind("AquiferType").Lines({"Sole-source aquifer", "Special aquifer",
            "Major Aquifer", "Minor Aquifer", "Poor Aquifer"})),
        At(Row(RowKind::Combo, "Indicator").Bind("Indicator").Lines({"Sole source dependency", "Highly impacted",
            "High risk", "Moderately impacted", "Moderate risk", "No sole source dependency", "Low level of impact",
            "Low risk"})),
        At(Row(RowKind::Combo, "Level").Bind("VostLevel").Lines({"Desktop", "Rapid", "Intermediate", "Comprehensive"})),
        At(Row(RowKind::Text, "Classification").Bold()),
        At(Row(RowKind::Combo, "Stress Level").Bind("ClassSLC").Lines(classes)),
        At(Row(RowKind::Combo, "Environmental").Bind("ClassEIC").Lines(classes)),
        At(Row(RowKind::Combo, "Water Quality").Bind("ClassWQC").Lines(classes)),
        At(Row(RowKind::Text, "Reserve").Bold()),
        Under("Reserve", Row(RowKind::Spin, "Population").Bind("RD_Pop").Range(0, 1000000).AutoApply()),
        Under("Reserve", Row(RowKind::Spin, "Basic Human Need (l/p/d)").Bind("RD_BHN").Range(0, 1000).AutoApply()),
        Under("Reserve", Row(RowKind::Spin, "Groundwater Dependance (%)").Bind("RD_Dep").Range(0, 100).AutoApply()),
        red("Basic Human Need (m³/d)", "CalBHN"),
        Under("Reserve", Row(RowKind::Spin, "Current Use (m³/d)").Bind("CalUSE").ReadOnly().Colour(RowColour::Red).AutoApply()),
        red("Baseflow (m³/d)", "CalBFV"),
        red("Aquifer Yield (m³/d)", "CalAAY"),
        Under("Reserve", Row(RowKind::Spin, "Allocable [OLD] (m³/d)").Bind("CalOLD").ReadOnly().Colour(RowColour::Blue)),
        red("Allocable [NEW] (m³/d)", "CalNEW"),
        red("Reserve (%Recharge)", "CalRES"),
    };
    // The tail after the reserve group is shared and checked through WithUnitTail.
    ExpectPage(page, WithUnitTail(head));
    // The rows themselves must not depend on the aquifer type, indicator or derived level; only
    // the stored values change between the builds.
    EXPECT_EQ(page.rows, fresh.rows);

    // Selector texts are compared letter for letter by the runs: each heads its own group once.
    for (const char* selector : {"Specific Yield", "Recharge", "Threshold", "Baseflow/EWR", "Evapotranspiration"})
        EXPECT_EQ(page.count(selector), 1) << selector;
}

// Code 3 names no kind here, so ProcessObject must leave the inspector untouched.
TEST(Pages, CodesThatNameNoKindBuildNothing)
{
    TObjectBase stray;
    stray.ObjType = 3;
    RecordingInspector page;
    ProcessObject(stray, page);
    // Neither associated nor filled: a page without an object would show rows bound to nothing.
    EXPECT_EQ(page.associated, nullptr);
    EXPECT_TRUE(page.rows.empty());
}

// Every property a page binds must exist in that kind's property table, or an edit on that row
// could not reach the object.
TEST(Pages, EveryBoundNameResolvesInItsKindsTable)
{
    // Sweeps a range of codes; CreateObject returns null for codes that name no kind, and those
    // are skipped.
    for (std::int32_t code = -1; code <= 20; ++code) {
        auto object = CreateObject(code);
        if (!object)
            continue;
        object->ObjType = code;
        RecordingInspector page;
        ProcessObject(*object, page);
        // A kind that builds no rows at all would pass the binding check trivially, so an empty
        // page fails here.
        ASSERT_FALSE(page.rows.empty()) << code;
        for (const InspectorRow& row : page.rows) {
            if (!row.property.empty()) {
                EXPECT_NE(FindProperty(*object, row.property), nullptr) << code << " " << row.caption;
            }
        }
    }
}

// Every method page has the same shape: a bold caption, a Name row, then the method's rows in
// order, all nested under the caption.
TEST(Pages, MethodPages)
{
    // Method inputs carry their own lower bound, e.g. Specific Yield starts at 0.0001 instead of
    // 0.
    auto input = [](const char* caption, const char* name, double min, double max) {
        return Row(RowKind::Spin, caption).Bind(name).Range(min, max).AutoApply();
    };
    // A calculated method result: read-only, red, with no range.
    auto result = [](const char* caption, const char* name) {
        return Row(RowKind::Spin, caption).Bind(name).ReadOnly().Colour(RowColour::Red);
    };
    struct Page {
        std::int32_t code;
        const char* caption;
        std::vector<InspectorRow> rows;
    };
    const Page pages[] = {
        {okChloride, "Chloride Method", {
            input("Distance to Sea (km))", "SeaDist", 0, 10000).Step(100),
            result("Estimated Rain Cl (mg/l)", "CalcCL"),
            input("Rainfall Cl (mg/l)", "RainCL", 0, 1000).Step(0.1),
            input("Borehole Cl (mg/l)", "BoreCL", 0, 10000),
            result("Recharge (%)", "RechCL")}},
        {okEarth, "EARTH Method", {
            input("Recharge (%)", "RechERH", 0.1, 100).Step(0.1),
            input("Resistance", "Resistance", 1, 10000).Step(1),
            input("Specific Yield", "SYield", 0.0001, 1).Step(0.0001)}},
        {okSVF, "SVF Method", {
            input("Recharge (%)", "RechSVF", 0.1, 100).Step(0.1),
            input("Specific Yield", "SYield", 0.0001, 1).Step(0.0001),
            input("Inflow (m³/d)", "Inflow", 0, 86400).Step(10),
            input("Outflow (m³/d)", "Outflow", 0, 86400).Step(10)}},
        {okCRD, "CRD Method", {
            result("Recharge (%)", "RechCRD"),
            input("Fraction", "Fraction", 0.01, 1).Step(0.01),
            input("Cutoff (mm/a)", "Cutoff", 1, 1000).Step(1),
            input("Specific Yield", "SYield", 0.0001, 1).Step(0.0001),
            input("Inflow (m³/d)", "Inflow", 0, 86400).Step(10),
            input("Outflow (m³/d)", "Outflow", 0, 86400).Step(10)}},
        {okIsotope, "Isotope Method", {
            input("²H Difference from MWL", "Diff2H", 0, 1000).Step(0.1),
            result("Recharge (%)", "RechISO")}},
        {okHerold, "Herold Method", {
            input("PG (%)", "PG", 0, 10).Step(0.1),
            input("QGMax", "QGmax", 0, 10).Step(0.1),
            input("Decay", "Decay", 0, 1).Step(0.01),
            result("Baseflow (Mm³/a)", "GroundQ")}},
        {okBalance, "Mass Balance Method", {
            input("River (mg/l)", "RiverC", 0, 10000),
            input("Runoff (mg/l)", "RunoffC", 0, 10000),
            input("Groundwater (mg/l)", "GroundC", 0, 10000),
            input("River Flow (Mm³/a)", "TotalQ", 0, 10000),
            result("Baseflow (Mm³/a)", "GroundQ")}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.caption);
        auto object = CreateObject(p.code);
        object->ObjType = p.code;
        // The first two rows are shared by every method page, so each Page entry lists only what
        // follows them.
        std::vector<Expected> table = {
            At(Row(RowKind::Text, p.caption).Bold()),
            Under(p.caption, Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
        };
        for (const InspectorRow& row : p.rows)
            table.push_back(Under(p.caption, row));
        ExpectPage(Build(*object), table);
    }
}

// Each caption listed must occur exactly once, since a second row with the same text would make a
// lookup by caption ambiguous.
TEST(Pages, CaptionsTheEditHandlerResyncsAppearOnce)
{
    const std::pair<std::int32_t, std::vector<const char*>> lookups[] = {
        {okChloride, {"Estimated Rain Cl (mg/l)", "Recharge (%)"}},
        {okEarth, {"Recharge (%)", "Resistance", "Specific Yield"}},
        {okCRD, {"Fraction", "Cutoff (mm/a)", "Specific Yield", "Inflow (m³/d)", "Outflow (m³/d)", "Recharge (%)"}},
        {okSVF, {"Recharge (%)", "Specific Yield", "Inflow (m³/d)", "Outflow (m³/d)"}},
        {okIsotope, {"Recharge (%)"}},
        {okHerold, {"Baseflow (Mm³/a)"}},
        {okBalance, {"Baseflow (Mm³/a)"}},
    };
    for (const auto& [code, captions] : lookups) {
        auto object = CreateObject(code);
        object->ObjType = code;
        const RecordingInspector page = Build(*object);
        // page.count compares captions exactly, so "Recharge (%)" does not also count a caption
        // that only contains it.
        for (const char* caption : captions)
            EXPECT_EQ(page.count(caption), 1) << code << " " << caption;
    }
}

// Building these pages recalculates their results from the stored series, while the chloride page
// only shows what is stored.
TEST(Pages, EarthSvfCrdAndHeroldRecalculateWhileChlorideShowsStoredResults)
{
    TObjectEarth earth;
    earth.ObjType = okEarth;
    earth.Resistance = 2;
    earth.RechERH = 10;
    earth.SYield = 0.1;
    earth.SetRainSize(3);
    earth.SetLevelSize(1);
    earth.GetRainArray() = {{36526, 100}, {36557, 40}, {36585, 70}};
    earth.GetLevelArray() = {{36526, 10}};
    // A stale fit value of 7, which the build must replace.
    earth.GetFitArray()[1].f = 7;  // stale, as after a load or a change elsewhere
    Build(earth);
    // The fit has one entry per rain entry (3), not per level entry (1).
    ASSERT_EQ(earth.GetFitArray().size(), 3u);
    // The recalculated value replaces the stale 7 set before the build.
    EXPECT_NEAR(earth.GetFitArray()[1].f, 5.1, 1e-9);

    TObjectSVF svf;
    svf.ObjType = okSVF;
    svf.Area = 1;
    svf.SYield = 0.1;
    svf.RechSVF = 10;
    svf.Inflow = 100;
    svf.SetRainSize(2);
    svf.SetLevelSize(3);
    svf.GetRainArray() = {{36526, 100}, {36557, 0}};
    svf.GetLevelArray() = {{36526, 20}, {36557, 25}, {36585, 30}};
    svf.GetFitArray()[1].f = 7;
    Build(svf);
    // Here there are two rain entries against three level entries, and the fit again follows the
    // rain count.
    ASSERT_EQ(svf.GetFitArray().size(), 2u);
    EXPECT_NEAR(svf.GetFitArray()[1].f, 20.13, 1e-9);

    TObjectCRD crd;
    crd.ObjType = okCRD;
    crd.Area = 1;
    crd.MAP = 500;
    crd.Cutoff = 600;
    crd.Fraction = 0.1;
    crd.SYield = 0.01;
    crd.SetRainSize(3);
    crd.SetLevelSize(1);
    crd.GetRainArray() = {{36526, 100}, {36557, 50}, {36585, 80}};
    crd.GetLevelArray() = {{36526, 20}};
    // A stored result of 99 that the build must overwrite with the recalculated 4.0.
    crd.RechCRD = 99;
    Build(crd);
    EXPECT_DOUBLE_EQ(crd.RechCRD, 4.0);

    TObjectHerold herold;
    herold.ObjType = okHerold;
    herold.QGmax = 10e6;
    herold.PG = 50;
    herold.Decay = 0.5;
    herold.SetFlowSize(4);
    herold.GetFlowArray() = {{36526, 5e6}, {36557, 30e6}, {36585, 20e6}, {36616, 8e6}};
    // GroundQ starts at 1, so the expected 114.0 can only come from a recalculation over the four
    // flow entries.
    herold.GroundQ = 1;
    Build(herold);
    EXPECT_DOUBLE_EQ(herold.GroundQ, 114.0);

    TObjectChloride chloride;
    chloride.ObjType = okChloride;
    chloride.SeaDist = 50;
    chloride.RainCL = 2;
    chloride.BoreCL = 20;
    // CalcCL and RechCL hold values that do not follow from SeaDist, RainCL and BoreCL; the build
    // must leave them as stored.
    chloride.CalcCL = 3;
    chloride.RechCL = 42;
    Build(chloride);
    EXPECT_EQ(chloride.CalcCL, 3);
    EXPECT_EQ(chloride.RechCL, 42);
}
