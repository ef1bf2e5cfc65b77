/*
 * Pins the default field values of boreholes, wellfields and units. It also checks how the
 * borehole's two curves resize and expose their storage. The last test checks the ordered property
 * names each kind publishes through its KindOperations entry. Those names must match in order as
 * well as spelling, after the three base names.
 */
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(StructuralObjects, BoreholeDefaults)
{
    TObjectBorehole b;
    EXPECT_EQ(b.TSel, "Default");
    EXPECT_EQ(b.SSel, "Default");
    EXPECT_EQ(b.RadSel, "Default");
    EXPECT_EQ(b.Micro, "None");
    EXPECT_EQ(b.Param, "None");
    // The limit and parameter fields start at -1, while the position fields and Q start at 0.
    for (double v : {b.ParVal, b.ParMin, b.ParMax, b.ParAvg, b.ParLast, b.AbsHigh, b.RecHigh, b.RecLow, b.AbsLow})
        EXPECT_EQ(v, -1);
    for (double v : {b.X, b.Y, b.Z, b.Q})
        EXPECT_EQ(v, 0);
    EXPECT_TRUE(b.Shape.empty());
    EXPECT_TRUE(b.GetHeadArray().empty());
    EXPECT_TRUE(b.GetRiskArray().empty());
}

TEST(StructuralObjects, WellfieldDefaults)
{
    TObjectWellfield w;
    EXPECT_EQ(w.PumpSteps, 1);
    EXPECT_EQ(w.PumpHours, 24);
    const double limits[] = {w.DrawdownF, w.DrawdownU, w.BlowYieldF, w.BlowYieldU, w.PumpingF,
                             w.PumpingU,  w.AquiferF,  w.AquiferU,   w.RechargeF,  w.RechargeU};
    // These are paired by index with the ten limits above, F before U for each.
    const double expected[] = {0.136, 0.9, 30, 3, 0.15, 0.9, 0.15, 0.0001, 35, 1};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(limits[k], expected[k]) << k;
    for (double v : {w.AbsHigh, w.RecHigh, w.RecLow, w.AbsLow})
        EXPECT_EQ(v, -1);
}

TEST(StructuralObjects, SetPumpStepKeepsOldEntriesAndZeroesNewOnes)
{
    TObjectBorehole b;
    // Growing from 61 to 121 keeps the first 61 points of both curves and zero-fills the rest. A
    // step of 0 empties both curves, and a negative step throws invalid_argument.
    b.SetPumpStep(61);
    for (int k = 0; k < 61; ++k) {
        b.GetHeadArray()[k] = {k + 1.0, k + 2.0};
        b.GetRiskArray()[k] = {k + 3.0, k + 4.0};
    }
    b.SetPumpStep(121);
    EXPECT_EQ(b.PumpStep(), 121);
    ASSERT_EQ(b.GetHeadArray().size(), 121u);
    ASSERT_EQ(b.GetRiskArray().size(), 121u);
    for (int k = 0; k < 121; ++k) {
        const bool kept = k < 61;
        EXPECT_EQ(b.GetHeadArray()[k].x, kept ? k + 1.0 : 0.0);
        EXPECT_EQ(b.GetHeadArray()[k].y, kept ? k + 2.0 : 0.0);
        EXPECT_EQ(b.GetRiskArray()[k].x, kept ? k + 3.0 : 0.0);
        EXPECT_EQ(b.GetRiskArray()[k].y, kept ? k + 4.0 : 0.0);
    }
    b.SetPumpStep(0);
    EXPECT_EQ(b.PumpStep(), 0);
    EXPECT_TRUE(b.GetHeadArray().empty());
    EXPECT_TRUE(b.GetRiskArray().empty());
    EXPECT_THROW(b.SetPumpStep(-1), std::invalid_argument);
}

TEST(StructuralObjects, CurvesAreTheObjectsOwnStorage)
{
    TObjectBorehole b;
    b.SetPumpStep(2);
    // The returned reference is the object's live storage, so writes through it or through a fresh
    // GetRiskArray() call show up in later reads.
    TValueSeriesArray& head = b.GetHeadArray();
    head[1] = {60.0, 2.5};
    b.GetRiskArray()[1].y = 40.0;
    EXPECT_EQ(b.GetHeadArray()[1].y, 2.5);
    EXPECT_EQ(b.GetRiskArray()[1].y, 40.0);
}

TEST(StructuralObjects, UnitOwnsItsYieldModel)
{
    TObjectUnit unit;
    // The constructor creates FAAYM, and AAYM() returns that same object.
    ASSERT_TRUE(unit.FAAYM);
    EXPECT_EQ(&unit.AAYM(), unit.FAAYM.get());
    EXPECT_EQ(unit.Scale, 0);
    EXPECT_EQ(unit.WKT, "");
}

// The names the inspector binds to, in declaration order after the base's three.
TEST(StructuralObjects, PropertyNames)
{
    const struct {
        std::int32_t code;
        const char* names;
    } cases[] = {
        {okScenario, ""},
        {okWellfield, "PumpSteps PumpHours DrawdownF DrawdownU BlowYieldF BlowYieldU PumpingF PumpingU AquiferF "
                      "AquiferU RechargeF RechargeU AbsHigh RecHigh RecLow AbsLow"},
        {okUnit, "Shape WKT Zone Quat Scale Area Level DSL SYieldSel SYieldDef SYieldGRA SYieldCal ExistingUse "
                 "FirmYield NormalYield RechargeSel RechargeDef RechargeGRA RechargeCal RechargeThr RechargeLim "
                 "HydroMAP HydroMAR HydroMAE BaseSelect BaseDefault BaseHughes BasePitman BaseSchultz BaseVTonder "
                 "BaseCalculate BaseNoFlow ET_Model ET_Extinct ET_Riparian ET_Jan ET_Feb ET_Mar ET_Apr ET_May "
                 "ET_Jun ET_Jul ET_Aug ET_Sep ET_Oct ET_Nov ET_Dec RD_Pop RD_BHN RD_Dep CalBHN CalUSE CalBFV "
                 "CalAAY CalNEW CalRDM CalOLD CalRES AquiferType Indicator VostLevel ClassSLC ClassEIC ClassWQC"},
        {okBorehole, "Shape WKT X Y Z Q QInc StatWL Strike Yield TSel TDef TCal SSel SDef SCal RadSel RadDef "
                     "RadCal RadiusDD Micro Param ParVal ParMin ParMax ParAvg ParLast AbsHigh RecHigh RecLow AbsLow"},
        {okNoflow, "Shape WKT"},
        {okRiver, "Shape WKT T i"},
        {okWetland, "Shape WKT T i"},
    };
    for (const auto& c : cases) {
        const KindOperations* ops = FindKind(c.code);
        // A code that FindKind does not know fails here instead of dereferencing a null pointer.
        ASSERT_TRUE(ops) << c.code;
        // Every expected list starts with the base's three names. An empty entry, as for
        // okScenario, adds no trailing space.
        std::string names = "ObjType ObjImage ObjName";
        names += *c.names ? std::string(" ") + c.names : "";
        std::string actual;
        // The names are joined by single spaces, so one string comparison checks order and
        // spelling together.
        for (const PropertyInfo& info : ops->properties())
            actual += (actual.empty() ? "" : " ") + info.name;
        EXPECT_EQ(actual, names) << ops->className;
    }
}

} // namespace
