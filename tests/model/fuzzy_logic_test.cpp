/*
 * Tests the fuzzy risk rating, from the two membership curves up to whole rule tables.
 * CalcFuzzyRisk takes a rule table, whose columns are input names plus a Weight, and an input
 * table with limits for each input ID. It returns a risk in percent and keeps a matrix of its last
 * rating, which WriteMatrix can save. The same ratings are checked against a table read one cell
 * at a time, and the errors must name the input that caused them.
 */
#include "model/fuzzy_logic.h"
#include "fixtures/full_rule_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// These are the column names of the full rule table. The code uses them to build a rule table that
// has the same columns but no rows.
const std::vector<std::string> kRuleFields = {"Drawdown", "BlowYield", "PumpingRate", "AquiferType", "Recharge", "Weight"};

// The limits of a new well field, the values at the favourable limits.
MemoryInputTable standardInputs()
{
    // Each row holds an ID, a name, an empty text, X0, X1, F, U and the curve name. X0 starts at
    // F, so every membership is 1.
    return MemoryInputTable({
        {0, "Drawdown", "", 0.136, 1, 0.136, 0.9, "Cosine"},
        {1, "BlowYield", "", 30, 1, 30, 3, "Power"},
        {2, "PumpingRate", "", 0.15, 1, 0.15, 0.9, "Cosine"},
        {3, "AquiferType", "", 0.15, 1, 0.15, 0.0001, "Cosine"},
        {4, "Recharge", "", 35, 1, 35, 1, "Power"},
    });
}

// A table that offers no loaded rows, as a database table reads: cell by cell.
class CellByCellRules : public FuzzyRuleTable {
public:
    // Every call is forwarded to the wrapped table, so the risks must match the directly read
    // table exactly. The wrapper holds only a reference, so the wrapped table must outlive it.
    explicit CellByCellRules(const FuzzyRuleTable& inner) : m_inner(inner) {}
    int recordCount() const override { return m_inner.recordCount(); }
    int fieldCount() const override { return m_inner.fieldCount(); }
    std::string fieldName(int field) const override { return m_inner.fieldName(field); }
    std::string_view text(int row, int field) const override { return m_inner.text(row, field); }
    double number(int row, int field) const override { return m_inner.number(row, field); }

private:
    const FuzzyRuleTable& m_inner;
};

// x for a wanted cosine membership on limits F = 0, U = K (smaller favourable).
double cosineInputFor(double mu) { return std::acos(2 * mu - 1); }

} // namespace

TEST(FuzzyMembership, CurvesAtLimitsAndBetween)
{
    struct Case {
        const char* what;
        bool power;
        double X0, X1, F, U;
        double mu;
        double tolerance;
    };
    // The curve input is X0 / X1, with an X1 of 0 taken as 1e-9. The cosine curve gives 0.5
    // halfway from F to U. A quarter of the way, (30 - 23.25) / 27 = 0.25, gives (1 + cos(pi / 4))
    // / 2 = 0.8536. The power curve instead gives 0.894 at its midpoint, whichever side is
    // favourable.
    const Case cases[] = {
        {"cosine midpoint, smaller favourable", false, 0.518, 1, 0.136, 0.9, 0.5, 1e-6},
        {"cosine at F", false, 0.136, 1, 0.136, 0.9, 1, 0},
        {"cosine at U", false, 0.9, 1, 0.136, 0.9, 0, 0},
        {"cosine larger favourable, at F", false, 30, 1, 30, 3, 1, 0},
        {"cosine larger favourable, at U", false, 3, 1, 30, 3, 0, 0},
        {"cosine larger favourable, three quarters", false, 23.25, 1, 30, 3, 0.853553, 1e-5},
        {"cosine step when F = U", false, 2, 1, 2, 2, 1, 0},
        {"cosine step above F = U", false, 2.01, 1, 2, 2, 0, 0},
        {"power span 27 at 16.5", true, 16.5, 1, 30, 3, 0.894, 5e-4},
        {"power smaller favourable, mirror", true, 16.5, 1, 3, 30, 0.894, 5e-4},
        {"power at F", true, 30, 1, 30, 3, 1, 0},
        {"power at U", true, 3, 1, 30, 3, 0, 0},
        {"X0 / X1", true, 33, 2, 30, 3, 0.894, 5e-4},
        {"X1 = 0 divides by 1e-9", false, 1e-10, 0, 0.136, 0.9, 1, 0},  // x = 0.1 < F
        {"X1 = 0, larger than U", false, 1e-9, 0, 0.136, 0.9, 0, 0},    // x = 1 > U
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double mu =
            c.power ? PowerMembership(c.X0, c.X1, c.F, c.U) : CosineMembership(c.X0, c.X1, c.F, c.U);
        EXPECT_NEAR(mu, c.mu, c.tolerance);
    }
}

TEST(FuzzyMembership, PowerExponentAndItsLimit)
{
    // A span of 10 gives an exponent of log10(0.5) / log10(0.7). Some spans, including zero, give
    // NaN, and a membership that needs a NaN exponent throws.
    EXPECT_NEAR(PowerCurveExponent(27, 0.5), 3.233, 5e-4);
    EXPECT_NEAR(PowerCurveExponent(10, 0.5), std::log10(0.5) / std::log10(0.7), 1e-12);
    EXPECT_TRUE(std::isnan(PowerCurveExponent(1.7 / 0.87, 0.5)));
    EXPECT_TRUE(std::isnan(PowerCurveExponent(1.9, 0.5)));
    EXPECT_TRUE(std::isnan(PowerCurveExponent(0, 0.5)));

    // The limits decide before the exponent is needed; between them it fails.
    EXPECT_EQ(PowerMembership(1, 1, 1, 2), 1.0);
    EXPECT_EQ(PowerMembership(2, 1, 1, 2), 0.0);
    EXPECT_EQ(PowerMembership(5, 1, 5, 5), 1.0);
    EXPECT_THROW(PowerMembership(1.5, 1, 1, 2), FuzzyError);
    EXPECT_THROW(PowerMembership(1.5, 1, 2, 1), FuzzyError);
}

TEST(FuzzyRating, SmallRuleTables)
{
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        std::vector<std::vector<std::string>> rules;
        std::vector<double> inputs;  // X0 of inputs 0, 1 on limits F = 0, U = K (cosine)
        double risk;
    };
    const double K = 3.141592;
    // Risk is 100 times the strength-weighted mean of the rule weights, where a rule's strength is
    // the smallest of its memberships. Here the strengths are min(0.3, 0.9) = 0.3 and min(0.7,
    // 0.1) = 0.1, so (0.3 * 0.8 + 0.1 * 0.2) / 0.4 = 0.65, which is 65. When no rule has any
    // strength, the result is 100.
    const Case cases[] = {
        {"strengths 0.3 and 0.1, weights 0.8 and 0.2", {"Drawdown", "BlowYield", "Weight"},
         {{"Favourable", "Favourable", "0.8"}, {"Unfavourable", "Unfavourable", "0.2"}},
         {cosineInputFor(0.3), cosineInputFor(0.9)}, 65.0},
        {"no rules", {"Drawdown", "Weight"}, {}, {}, 100.0},
        {"nothing fires", {"Drawdown", "Weight"}, {{"Favourable", "0.3"}}, {K}, 100.0},
        {"an unfavourable entry takes 1 - mu", {"Drawdown", "Weight"},
         {{"Unfavourable", "0.4"}, {"Favourable", "0.9"}}, {cosineInputFor(0.25)}, 52.5},
        {"12.25 goes to the even neighbour", {"Drawdown", "Weight"}, {{"Favourable", "0.1225"}}, {0}, 12.2},
        {"weight only", {"Weight"}, {{"0.37"}}, {}, 37.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRuleTable rules(c.fields, c.rules);
        MemoryInputTable inputs;
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            inputs.rows().push_back({static_cast<int>(i), "", "", c.inputs[i], 1, 0, K, "Cosine"});
        TFuzzyLogic fuzzy;
        EXPECT_DOUBLE_EQ(fuzzy.CalcFuzzyRisk(rules, inputs), c.risk);
    }
}

TEST(FuzzyRating, FullRuleTable)
{
    struct Case {
        const char* what;
        std::vector<double> X0;  // inputs 0 .. 4
        double risk;
    };
    const Case cases[] = {
        {"all at favourable limits", {0.136, 30, 0.15, 0.15, 35}, 0.0},
        {"all at unfavourable limits", {0.9, 3, 0.9, 0.0001, 1}, 100.0},
        {"blow yield unfavourable", {0.136, 2, 0.15, 0.15, 35}, 20.0},
        {"drawdown at its midpoint", {0.518, 30, 0.15, 0.15, 35}, 10.0},
        {"drawdown and pumping halfway", {0.518, 30, 0.525, 0.15, 35}, 20.0},
        {"blow yield 16.5 on the power curve", {0.136, 16.5, 0.15, 0.15, 35}, 2.1},
    };
    const MemoryRuleTable rules = FullRuleTable();
    // This wraps the same full table, so the cell-by-cell path must give the same risk as the
    // directly read table.
    const CellByCellRules cellByCell(rules);
    TFuzzyLogic fuzzy;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryInputTable inputs = standardInputs();
        for (int j = 0; j < 5; ++j)
            inputs.find(j)->X0 = c.X0[static_cast<std::size_t>(j)];
        EXPECT_DOUBLE_EQ(fuzzy.CalcFuzzyRisk(rules, inputs), c.risk);
        // The matrix has one row per rule. Its columns are the five memberships plus the weight,
        // the strength and their product, making 8.
        EXPECT_EQ(fuzzy.rowCount(), 32);
        EXPECT_EQ(fuzzy.columnCount(), 8);
        EXPECT_DOUBLE_EQ(fuzzy.CalcFuzzyRisk(cellByCell, inputs), c.risk);
    }
}

TEST(FuzzyRating, ErrorsNameTheInput)
{
    const MemoryRuleTable rules = FullRuleTable();
    TFuzzyLogic fuzzy;

    // Erasing the row with ID 2 must not count as membership 1. The error still quotes the name,
    // even though the row that held it is gone.
    MemoryInputTable missing = standardInputs();
    missing.rows().erase(missing.rows().begin() + 2);
    try {
        fuzzy.CalcFuzzyRisk(rules, missing);
        FAIL() << "a missing input row must not rate as favourable";
    } catch (const FuzzyError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("\"PumpingRate\" (ID = 2)"));
    }

    MemoryInputTable narrow = standardInputs();
    *narrow.find(4) = {4, "Recharge", "", 1.5, 1, 2, 1, "Power"};
    try {
        fuzzy.CalcFuzzyRisk(rules, narrow);
        FAIL() << "a power curve without an exponent must not rate";
    } catch (const FuzzyError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("\"Recharge\" (ID = 4)"));
        EXPECT_THAT(e.what(), testing::HasSubstr("1.954"));
    }
    // The same narrow limits are fine while the value lies at or beyond them.
    narrow.find(4)->X0 = 2;
    // At F the membership is 1 before any exponent is computed, so every input is favourable and
    // the risk is 0.
    EXPECT_DOUBLE_EQ(fuzzy.CalcFuzzyRisk(rules, narrow), 0.0);

    // No rules read no inputs.
    MemoryInputTable none;
    EXPECT_DOUBLE_EQ(fuzzy.CalcFuzzyRisk(MemoryRuleTable(kRuleFields, {}), none), 100.0);

    // Rules without even a weight column assert nothing.
    EXPECT_THROW(fuzzy.CalcFuzzyRisk(MemoryRuleTable({}, {{}}), none), FuzzyError);

    // A rule cell that is neither word nor number fails in the table.
    MemoryRuleTable bad({"Drawdown", "Weight"}, {{"Favorable", "0.5"}});
    MemoryInputTable inputs = standardInputs();
    // The misspelt word is rejected by the table itself, as std::invalid_argument rather than
    // FuzzyError.
    EXPECT_THROW(fuzzy.CalcFuzzyRisk(bad, inputs), std::invalid_argument);
}

TEST(FuzzyRating, WriteMatrixShowsTheLastRating)
{
    const double K = 3.141592;
    MemoryRuleTable rules({"Drawdown", "BlowYield", "Weight"},
                          {{"Favourable", "Favourable", "0.8"}, {"Unfavourable", "Unfavourable", "0.2"}});
    MemoryInputTable inputs({{0, "", "", cosineInputFor(0.3), 1, 0, K, "Cosine"},
                             {1, "", "", cosineInputFor(0.9), 1, 0, K, "Cosine"}});
    TFuzzyLogic fuzzy;
    ASSERT_DOUBLE_EQ(fuzzy.CalcFuzzyRisk(rules, inputs), 65.0);

    // The process ID in the name keeps concurrent test runs from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("karvelin_matrix_" + std::to_string(::getpid()) + ".txt");
    fuzzy.WriteMatrix(path.string());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Each rule row holds the memberships, the weight, the strength and strength times weight,
    // each with two decimals and a trailing comma. For example, 0.3 * 0.8 = 0.24.
    EXPECT_EQ(text.str(), "0.30,0.90,0.80,0.30,0.24,\n"
                          "0.70,0.10,0.20,0.10,0.02,\n");
    std::filesystem::remove(path);

    // A file that cannot be opened for writing throws instead of being skipped.
    EXPECT_THROW(fuzzy.WriteMatrix("/nonexistent-folder/matrix.txt"), std::runtime_error);
}
