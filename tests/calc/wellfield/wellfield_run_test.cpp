// One well field's run as the window coordinates it: its ticked members
// sorted, the run of the boreholes that take part (the very curves of the
// drawdown and risk passes), the stop that writes nothing, and the write-back.
#include "app/wellfield/calc/wellfield_drawdown.h"
#include "app/wellfield/calc/wellfield_risk.h"
#include "app/wellfield/calc/wellfield_run.h"
#include "fixtures/full_rule_table.h"
#include "model/kinds.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_wellfield.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool SameBits(const TValueSeriesArray& a, const TValueSeriesArray& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TValueSeries)) == 0;
}

std::unique_ptr<TObjectBorehole> Borehole(const std::string& name, double q, double t = 50, double s = 0.001)
{
    auto b = std::make_unique<TObjectBorehole>();
    b->ObjType = okBorehole;
    b->ObjName = name;
    b->Q = q;
    b->QInc = 0.5;
    b->TSel = b->SSel = b->RadSel = "Default";
    b->TDef = t;
    b->SDef = s;
    b->RadDef = 0.1;
    b->StatWL = 12;
    b->Strike = 60;
    b->Yield = 5;
    return b;
}

DrawdownGeometry TwoWellGeometry()
{
    DrawdownGeometry g;
    g.WellDistance = {{std::nullopt, 300.0}, {300.0, std::nullopt}};
    g.SightBlocked = {{false, false}, {false, false}};
    return g;
}

TEST(WellfieldRun, MembersAreSortedAndBoreholesTheRunCannotTakeAreNamed)
{
    TObjectWellfield wellfield;
    wellfield.ObjName = "North";
    auto good = Borehole("PB1", 2);
    auto noT = Borehole("PB2", 2, 0);
    auto negative = Borehole("PB3", -1);
    TObjectNoflow fault;
    fault.ObjType = okNoflow;
    TObjectRiver river;
    river.ObjType = okRiver;
    const WellfieldMembers members =
        SortWellfieldMembers(wellfield, {good.get(), &fault, noT.get(), &river, negative.get(), nullptr});
    ASSERT_EQ(members.boreholes.size(), 1u);
    EXPECT_EQ(members.boreholes[0], good.get());
    EXPECT_EQ(members.noflows, std::vector<TObjectNoflow*>{&fault});
    EXPECT_EQ(members.rivers, std::vector<TObjectRiver*>{&river});
    ASSERT_EQ(members.leftOut.size(), 2u);
    EXPECT_EQ(members.leftOut[0], "Well field \"North\": borehole \"PB2\" is left out of the run, its T (m\xC2\xB2/d) "
                                  "(Default) is not above 0; it keeps its earlier values.");
    EXPECT_NE(members.leftOut[1].find("\"PB3\" is left out of the run, its abstraction (L/s) is below 0"),
              std::string::npos);

    wellfield.PumpHours = 0;
    EXPECT_TRUE(SortWellfieldMembers(wellfield, {good.get()}).boreholes.empty());
}

// Two boreholes 300 m apart, nothing between them, in one well field.
struct TwoWellField {
    TObjectWellfield wellfield;
    std::unique_ptr<TObjectBorehole> a = Borehole("PB1", 2);
    std::unique_ptr<TObjectBorehole> b = Borehole("PB2", 1.5);
    WellfieldRunInput input{&wellfield, {a.get(), b.get()}, TwoWellGeometry(), false, 0};
};

TEST(WellfieldRun, TheRunGivesThePassesCurvesAndWritesThemIntoItsBoreholes)
{
    TwoWellField field;
    TObjectWellfield& wellfield = field.wellfield;
    TObjectBorehole* a = field.a.get();
    TObjectBorehole* b = field.b.get();
    WellfieldRunInput& input = field.input;
    wellfield.PumpSteps = 3;
    wellfield.PumpHours = 720;
    input.rate = true;
    input.recharge = 4;
    RiskTables tables{std::make_unique<MemoryRuleTable>(FullRuleTable()), RiskInputRows()};
    EXPECT_EQ(WellfieldRunWork(input), 4);

    const DrawdownResult result = RunWellfield(input, &tables, nullptr);

    const std::vector<DrawdownWell> wells = {DrawdownWellOf(*a), DrawdownWellOf(*b)};
    const DrawdownResult drawdown = WellfieldDrawdownRun(wells, input.geometry, 3, 720);
    MemoryInputTable inputs = RiskInputRows();
    const MemoryRuleTable rules = FullRuleTable();
    const std::vector<TValueSeriesArray> risk = WellfieldRiskCalc(
        wellfield, {RiskWellOf(*a), RiskWellOf(*b)}, {&drawdown.Head[0], &drawdown.Head[1]}, 4, 3, 720, rules, inputs);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(SameBits(result.Head[i], drawdown.Head[i])) << i;
        EXPECT_TRUE(SameBits(result.Risk[i], risk[i])) << i;
    }

    WriteWellfieldResult(input, result);
    EXPECT_EQ(a->GetHeadArray().size(), 3u * 60 + 1);
    EXPECT_TRUE(SameBits(a->GetHeadArray(), result.Head[0]));
    EXPECT_TRUE(SameBits(b->GetRiskArray(), result.Risk[1]));
    EXPECT_NE(b->GetHeadArray().back().y, 0);
}

TEST(WellfieldRun, AStoppedRunThrowsAndAnUnratedRunNeedsNoTables)
{
    TwoWellField field;
    TObjectWellfield& wellfield = field.wellfield;
    const WellfieldRunInput& input = field.input;
    EXPECT_EQ(WellfieldRunWork(input), 2);

    WellfieldRunControl control;
    control.Stop = true;
    EXPECT_THROW(RunWellfield(input, nullptr, &control), WellfieldRunStopped);

    const DrawdownResult result = RunWellfield(input, nullptr, nullptr);
    ASSERT_EQ(result.Head.size(), 2u);
    EXPECT_NE(result.Head[0].back().y, 0);

    auto idle = Borehole("OB1", 0);
    WriteWellfieldResult(WellfieldRunInput{&wellfield, {idle.get()}, {}, false, 0}, {{result.Head[0]}, {result.Risk[0]}});
    ASSERT_FALSE(idle->GetHeadArray().empty());
    ResetUnrunBorehole(*idle);
    EXPECT_TRUE(idle->GetHeadArray().empty());
    EXPECT_EQ(idle->ParMin, -1);
    EXPECT_EQ(idle->ParVal, -1);
}

} // namespace
