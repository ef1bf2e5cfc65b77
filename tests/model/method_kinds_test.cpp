/*
 * Checks the table of method operations against the inspector pages and the unit averaging. For
 * each method kind, MethodOf returns its operations: edit rules that tie a bound row name and a
 * page caption to a recalculation, an optional refresh caption, flags saying whether the kind
 * averages into unit recharge or baseflow, and an optional takeFromUnit. Structural kinds have no
 * operations. AverageMethodsIntoUnit reads the ticked objects and writes the unit's recharge,
 * specific yield and baseflow means.
 */
#include "model/baseflow_methods.h"
#include "model/kinds.h"
#include "model/method_kinds.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/recharge_methods.h"
#include "recording_inspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// There are seven method kinds, and every test below loops over some or all of them.
const std::int32_t kMethodKinds[] = {okChloride, okEarth, okCRD, okSVF, okIsotope, okHerold, okBalance};

// The kind code is also written into ObjType, so anything that reads the code from the object sees
// the same kind that CreateObject built.
std::unique_ptr<TObjectBase> Make(std::int32_t code)
{
    auto object = CreateObject(code);
    object->ObjType = code;
    return object;
}

// A rule the window can never meet (a name no row is bound to, a caption the
// page does not show) would fail silently; the table is checked against the pages.
TEST(MethodKinds, EveryRuleNamesAnEditableRowAndACaptionOfItsPage)
{
    for (const std::int32_t code : kMethodKinds) {
        auto object = Make(code);
        const MethodOperations* method = MethodOf(*object);
        ASSERT_NE(method, nullptr) << code;
        EXPECT_FALSE(method->editRules.empty()) << code;
        RecordingInspector page;
        // RecordingInspector records the rows and captions that ProcessObject shows. A rule is
        // only reachable if its name matches a row's property exactly and that row is editable.
        ProcessObject(*object, page);
        const auto rowBoundTo = [&](std::string_view name) {
            return std::find_if(page.rows.begin(), page.rows.end(),
                                [&](const InspectorRow& row) { return row.property == name; });
        };
        for (const MethodEditRule& rule : method->editRules) {
            const auto row = rowBoundTo(rule.name);
            ASSERT_NE(row, page.rows.end()) << code << " " << rule.name;
            EXPECT_FALSE(row->readOnly) << code << " " << rule.name;
            EXPECT_EQ(page.count(rule.caption), 1) << code << " " << rule.caption;
            EXPECT_NE(rule.calc, nullptr);
        }
        if (method->refreshAfterEveryEdit) {
            // The refresh caption must also appear exactly once on the page.
            EXPECT_EQ(page.count(method->refreshAfterEveryEdit), 1) << code;
        }
        // A kind with neither flag set would never reach any unit mean.
        EXPECT_TRUE(method->recharge || method->baseflow) << code << " averages into nothing";
    }
}

TEST(MethodKinds, StructuralKindsAreNoMethods)
{
    // Each of these eight structural kinds must return no operations.
    for (const std::int32_t code : {okStudyArea, okScenario, okWellfield, okUnit, okBorehole, okNoflow, okRiver, okWetland})
        EXPECT_EQ(MethodOf(*Make(code)), nullptr) << code;
}

TEST(MethodKinds, EditRulesRecalculateTheirMethod)
{
    auto chloride = Make(okChloride);
    auto& cl = static_cast<TObjectChloride&>(*chloride);
    cl.RainCL = 2;
    cl.BoreCL = 20;
    const MethodEditRule* rule = FindEditRule(cl, "BoreCL");
    ASSERT_NE(rule, nullptr);
    // The rule for BoreCL recomputes RechCL from the values set here: RainCL 2 and BoreCL 20 give
    // 10.
    rule->calc(cl);
    EXPECT_DOUBLE_EQ(cl.RechCL, 10.0);
    // Rule lookup is case sensitive. A computed result such as RechCL has no rule of its own.
    EXPECT_EQ(FindEditRule(cl, "borecl"), nullptr) << "bound names match exactly";
    EXPECT_EQ(FindEditRule(cl, "RechCL"), nullptr) << "a result row starts nothing";
}

TEST(MethodKinds, MethodsTakeTheirUnitsValues)
{
    TObjectUnit unit;
    unit.HydroMAP = 640;
    unit.Area = 125.5;
    struct Case {
        std::int32_t code;
        double map;   // expected MAP afterwards, -1 where the kind has none
        double area;  // expected Area afterwards, -1 where the kind has none
    };
    // A value of -1 marks a property the kind does not have: CRD takes both MAP and Area, SVF only
    // Area, and Isotope only MAP.
    const Case cases[] = {{okCRD, 640, 125.5}, {okSVF, -1, 125.5}, {okIsotope, 640, -1}};
    for (const Case& c : cases) {
        auto method = Make(c.code);
        TakeFromUnit(*method, unit);
        if (c.map >= 0) {
            const auto map = GetProperty(*method, "MAP");
            ASSERT_TRUE(map) << c.code;
            EXPECT_DOUBLE_EQ(std::get<double>(*map), c.map) << c.code;
        }
        if (c.area >= 0) {
            const auto area = GetProperty(*method, "Area");
            ASSERT_TRUE(area) << c.code;
            EXPECT_DOUBLE_EQ(std::get<double>(*area), c.area) << c.code;
        }
    }
    for (const std::int32_t code : {okChloride, okEarth, okHerold, okBalance}) {
        auto method = Make(code);
        EXPECT_EQ(MethodOf(*method)->takeFromUnit, nullptr) << code;
    }
}

TEST(MethodKinds, UnitAveragesTakeEachMethodIntoItsOwnMean)
{
    auto chloride = Make(okChloride);
    static_cast<TObjectChloride&>(*chloride).RechCL = 4.0;
    auto earth = Make(okEarth);
    static_cast<TObjectEarth&>(*earth).RechERH = 6.05;
    static_cast<TObjectEarth&>(*earth).SYield = 0.012345;
    auto herold = Make(okHerold);
    static_cast<TObjectHerold&>(*herold).GroundQ = 1.25;
    auto balance = Make(okBalance);
    static_cast<TObjectBalance&>(*balance).GroundQ = 2.0;
    auto unitChild = Make(okBorehole);

    TObjectUnit unit;
    const std::vector<const TObjectBase*> ticked = {chloride.get(), earth.get(), herold.get(), balance.get(),
                                                   unitChild.get()};
    // Recharge averages chloride and EARTH: (4 + 6.05) / 2 = 5.025, which rounds to 5.0. Specific
    // yield comes from EARTH alone, 0.012345 rounded to 0.0123. Baseflow is the unrounded mean
    // (1.25 + 2) / 2 = 1.625. The borehole belongs to no mean.
    AverageMethodsIntoUnit(unit, ticked, true);
    EXPECT_DOUBLE_EQ(unit.RechargeCal, 5.0);      // (4 + 6.05) / 2 to one decimal
    EXPECT_DOUBLE_EQ(unit.SYieldCal, 0.0123);     // EARTH alone, to four decimals
    EXPECT_DOUBLE_EQ(unit.BaseCalculate, 1.625);  // unrounded

    TObjectUnit none;
    none.RechargeCal = 9;
    none.SYieldCal = 0.5;
    none.BaseCalculate = 3;
    // With children but nothing ticked, recharge and baseflow go to 0 and specific yield to
    // 0.0001.
    AverageMethodsIntoUnit(none, {}, true);
    EXPECT_EQ(none.RechargeCal, 0);
    EXPECT_EQ(none.SYieldCal, 0.0001);
    EXPECT_EQ(none.BaseCalculate, 0);

    TObjectUnit childless;
    childless.RechargeCal = 9;
    childless.SYieldCal = 0.5;
    childless.BaseCalculate = 3;
    // With the last argument false, only the baseflow is reset.
    AverageMethodsIntoUnit(childless, {}, false);
    EXPECT_EQ(childless.RechargeCal, 9) << "a unit without children keeps its recharge";
    EXPECT_EQ(childless.SYieldCal, 0.5);
    EXPECT_EQ(childless.BaseCalculate, 0);
}

} // namespace
