#include "app/wellfield/calc/wellfield_risk.h"

#include "model/fuzzy_logic.h"
#include "model/object_wellfield.h"

#include <gtest/gtest.h>

namespace {

// Two rules: all favourable carries no risk; the one input named
// unfavourable (the others favourable) carries full risk. With the other
// inputs fully favourable the risk is 100 × (1 − membership of that input).
MemoryRuleTable oneInputRules(int unfavourableInput)
{
    std::vector<std::string> risky(5, "Favourable");
    risky[static_cast<std::size_t>(unfavourableInput)] = "Unfavourable";
    risky.push_back("1");
    return MemoryRuleTable({"Drawdown", "BlowYield", "PumpingRate", "AquiferType", "Recharge", "Weight"},
                           {{"Favourable", "Favourable", "Favourable", "Favourable", "Favourable", "0"}, risky});
}

// The rows as the reference table holds them; the run overwrites the values.
MemoryInputTable referenceInputs()
{
    return MemoryInputTable({
        {0, "Drawdown", "", 0, 1, 0, 0, "Cosine"},
        {1, "BlowYield", "", 0, 1, 0, 0, "Cosine"},
        {2, "PumpingRate", "", 0, 1, 0, 0, "Cosine"},
        {3, "AquiferType", "", 0, 1, 0, 0, "Cosine"},
        {4, "Recharge", "", 0, 1, 0, 0, "Cosine"},
    });
}

// Favourable everywhere except what a test varies: blow yield 50 l/s
// (favourable above 30), S 0.2 (above 0.15), recharge 40 % (above 35),
// available drawdown 10 m.
RiskWell favourableWell()
{
    RiskWell w;
    w.Q = 1;
    w.QInc = 0;
    w.StatWL = 5;
    w.Strike = 15;
    w.Yield = 50;
    w.S = 0.2;
    return w;
}

TValueSeriesArray headOf(int steps, double hours, double drawdown)
{
    TValueSeriesArray head(static_cast<std::size_t>(steps) * 60 + 1);
    for (std::size_t n = 1; n < head.size(); ++n)
        head[n] = {n * hours / 60, drawdown};
    return head;
}

TEST(WellfieldRisk, DrawdownAgainstAvailableDrawdown)
{
    const TObjectWellfield wellfield;  // drawdown favourable up to 0.136, unfavourable from 0.9
    const MemoryRuleTable rules = oneInputRules(0);
    struct Case {
        double drawdown;
        double risk;
    };
    // 5.18 m of 10 m available is the cosine curve's midpoint.
    const Case cases[] = {{0, 0}, {1.36, 0}, {5.18, 50}, {9, 100}, {12, 100}};
    for (const Case& c : cases) {
        MemoryInputTable inputs = referenceInputs();
        const TValueSeriesArray risk =
            WellfieldRiskCurve(wellfield, favourableWell(), headOf(1, 24, c.drawdown), 40, 1, 24, rules, inputs);
        ASSERT_EQ(risk.size(), 61u);
        EXPECT_NEAR(risk[30].y, c.risk, 0.05) << c.drawdown;
    }
}

TEST(WellfieldRisk, CurveTimingAndTheRowsLeftBehind)
{
    TObjectWellfield wellfield;
    wellfield.PumpingF = 0.01;  // rate over blow yield: favourable to 1 %, unfavourable from 5 %
    wellfield.PumpingU = 0.05;
    const MemoryRuleTable rules = oneInputRules(2);
    RiskWell w = favourableWell();
    w.Q = 0.5;   // 1 % of the blow yield in the first step
    w.QInc = 1;  // 3 % in the second, 5 % in the third
    MemoryInputTable inputs = referenceInputs();
    const TValueSeriesArray head = headOf(3, 12, 0);
    const TValueSeriesArray risk = WellfieldRiskCurve(wellfield, w, head, 40, 3, 12, rules, inputs);
    ASSERT_EQ(risk.size(), head.size());
    // Entry 0 repeats entry 1, both at x 0; the last lies one sub-step before the end.
    EXPECT_EQ(risk[0].x, 0);
    EXPECT_EQ(risk[1].x, 0);
    EXPECT_EQ(risk[0].y, risk[1].y);
    EXPECT_NEAR(risk[180].x, 36 - 12.0 / 60, 1e-9);
    EXPECT_NEAR(risk[61].x, head[60].x, 1e-9);
    // The rate steps up at each step's first sub-step.
    EXPECT_NEAR(risk[60].y, 0, 0.05);
    EXPECT_NEAR(risk[61].y, 50, 0.05);
    EXPECT_NEAR(risk[121].y, 100, 0.05);

    // The rows keep the last values, as the rating saw them.
    const FuzzyInputRow expected[] = {
        {0, "", "", 0, 10, wellfield.DrawdownF, wellfield.DrawdownU, ""},
        {1, "", "", 50, 1, wellfield.BlowYieldF, wellfield.BlowYieldU, ""},
        {2, "", "", 2.5, 50, 0.01, 0.05, ""},
        {3, "", "", 0.2, 1, wellfield.AquiferF, wellfield.AquiferU, ""},
        {4, "", "", 40, 1, wellfield.RechargeF, wellfield.RechargeU, ""},
    };
    for (const FuzzyInputRow& e : expected) {
        const FuzzyInputRow* row = inputs.find(e.ID);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->X0, e.X0) << e.ID;
        EXPECT_EQ(row->X1, e.X1) << e.ID;
        EXPECT_EQ(row->Favourable, e.Favourable) << e.ID;
        EXPECT_EQ(row->Unfavourable, e.Unfavourable) << e.ID;
        EXPECT_EQ(row->Func, "Cosine") << e.ID;
    }
}

TEST(WellfieldRisk, ProgressAndFailures)
{
    const TObjectWellfield wellfield;
    const MemoryRuleTable rules = oneInputRules(0);
    const TValueSeriesArray head = headOf(1, 24, 1);
    std::vector<int> progress;
    const auto record = [&](int i) { progress.push_back(i); };

    MemoryInputTable inputs = referenceInputs();
    const auto curves = WellfieldRiskCalc(wellfield, {favourableWell(), favourableWell()}, {&head, &head}, 40, 1, 24,
                                          rules, inputs, record);
    EXPECT_EQ(curves.size(), 2u);
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 0}));

    progress.clear();
    EXPECT_TRUE(WellfieldRiskCalc(wellfield, {}, {}, 40, 1, 24, rules, inputs, record).empty());
    EXPECT_EQ(progress, (std::vector<int>{0}));

    // A missing input row is an error naming it, and the progress is still reset.
    progress.clear();
    MemoryInputTable short_ = referenceInputs();
    short_.rows().erase(short_.rows().begin() + 3);
    try {
        WellfieldRiskCalc(wellfield, {favourableWell()}, {&head}, 40, 1, 24, rules, short_, record);
        ADD_FAILURE() << "no error";
    } catch (const FuzzyError& e) {
        EXPECT_NE(std::string(e.what()).find("ID = 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(progress, (std::vector<int>{0, 0}));
}

TEST(WellfieldRisk, RechargeChosenByTheUnit)
{
    EXPECT_EQ(WellfieldRiskRecharge("Default", 1, 2, 3), 1);
    EXPECT_EQ(WellfieldRiskRecharge("GRA2", 1, 2, 3), 2);
    EXPECT_EQ(WellfieldRiskRecharge("Calculated", 1, 2, 3), 3);
    EXPECT_EQ(WellfieldRiskRecharge("", 1, 2, 3), 3);
}

} // namespace
