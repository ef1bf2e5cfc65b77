/*
 * Computes the two membership curves and the fuzzy risk rating. CalcFuzzyRisk fills one flat
 * matrix of FRows by FFields + 2 cells. Its first FFields - 1 columns hold each rule's Favourable
 * or Unfavourable states, which are then replaced by memberships. Column FFields - 1 holds the
 * weight, and the last two columns hold the firing strength and the strength times the weight.
 * WriteMatrix writes that matrix out through a temporary file.
 */
#include "model/fuzzy_logic.h"

#include "base/number_format.h"
#include "base/rounding.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

namespace {
// Replacing this with a more precise pi would shift the curve's values.
constexpr double kPi = 3.141592;  // the curve's own constant, six decimals

// A zero divisor becomes 1e-9, so an X0 of 0 still gives 0 rather than NaN.
double inputValue(double X0, double X1) { return X1 == 0 ? X0 / 1e-9 : X0 / X1; }

// 1 at or past the favourable limit, 0 at or past the unfavourable one (either
// may be the larger); empty between them, where the curve decides.
std::optional<double> beyondLimits(double x, double F, double U)
{
    // Example with F = 10 and U = 2: x = 12 gives 1, x = 1 gives 0, and x = 5 is left to the
    // curve.
    if (F > U) {
        if (x >= F)
            return 1.0;
        if (x <= U)
            return 0.0;
    } else {
        if (x <= F)
            return 1.0;
        if (x >= U)
            return 0.0;
    }
    return std::nullopt;
}
} // namespace

double PowerCurveExponent(double span, double level)
{
    // Example with span 10: the ratio is (0 + 7) / 10 = 0.7, and for level 0.5 the exponent is
    // about 1.943. Near a span of 1.954 the two terms cancel, and below that the ratio is
    // negative. A zero span gives NaN, which also fails the check.
    const double ratio = ((span - 10) * 1.7 / 10 + 0.7 * span) / span;
    if (!(ratio > 0))
        return std::numeric_limits<double>::quiet_NaN();
    return std::log10(level) / std::log10(ratio);
}

double CosineMembership(double X0, double X1, double Favourable, double Unfavourable)
{
    const double x = inputValue(X0, X1);
    const double F = Favourable;
    const double U = Unfavourable;
    if (const std::optional<double> limit = beyondLimits(x, F, U))
        return *limit;
    if (F > U)
        return (std::cos((x - U) * kPi / (F - U) - kPi) + 1) * 0.5;
    return (std::cos((x - F) * kPi / (U - F)) + 1) * 0.5;
}

double PowerMembership(double X0, double X1, double Favourable, double Unfavourable)
{
    const double x = inputValue(X0, X1);
    const double F = Favourable;
    const double U = Unfavourable;
    // The limits decide first; the exponent is needed only between them.
    if (const std::optional<double> limit = beyondLimits(x, F, U))
        return *limit;
    const double d = F > U ? F - U : U - F;
    const double g = PowerCurveExponent(d, 0.5);
    if (!std::isfinite(g) || !(g > 0))
        throw FuzzyError("the power curve needs limits more than 1.954 apart (Favourable " + FormatGeneral(F)
                         + ", Unfavourable " + FormatGeneral(U) + ")");
    // The curve gives 1 at x = F and 0 where x reaches the other limit, since the base is then 1.
    return F > U ? 1 - std::pow((F - x) / d, g) : 1 - std::pow((x - F) / d, g);
}

double TFuzzyLogic::CalcFuzzyRisk(const FuzzyRuleTable& ARuleTable, FuzzyInputTable& AInputTable)
{
    // This order is required. SizeMatrix sets FFields for LoadRules, EvaluateInputs overwrites the
    // loaded states, and AggregateRisk fills the last two columns.
    ClearMatrix();
    SizeMatrix(ARuleTable.recordCount(), ARuleTable.fieldCount());
    LoadRules(ARuleTable);
    EvaluateInputs(ARuleTable, AInputTable);
    return RoundTo(AggregateRisk() * 100, 1);
}

void TFuzzyLogic::ClearMatrix()
{
    FMatrix.clear();
    FRows = 0;
    FColumns = 0;
    FFields = 0;
}

void TFuzzyLogic::SizeMatrix(int rows, int fields)
{
    // Negative counts act as zero. With no rules the matrix is empty, and AggregateRisk returns
    // 1.0, which gives 100.0.
    rows = std::max(rows, 0);
    fields = std::max(fields, 0);
    // Without a weight column a rule has nothing to assert.
    if (rows > 0 && fields < 1)
        throw FuzzyError("The fuzzy rule table has no columns");
    FRows = rows;
    FFields = fields;
    FColumns = fields + 2;
    FMatrix.assign(static_cast<std::size_t>(FRows) * static_cast<std::size_t>(FColumns), 0.0);
}

void TFuzzyLogic::LoadRules(const FuzzyRuleTable& ARuleTable)
{
    for (int r = 0; r < FRows; ++r) {
        // A row the table already holds as numbers is copied as it stands, FFields values.
        // Otherwise each cell's text is read, so the weight column may be a plain number.
        if (const double* loaded = ARuleTable.loadedRow(r)) {
            std::copy(loaded, loaded + FFields, &at(r, 0));
            continue;
        }
        for (int j = 0; j < FFields; ++j) {
            const std::string_view text = ARuleTable.text(r, j);
            if (text == "Favourable")
                at(r, j) = 1.0;
            else if (text == "Unfavourable")
                at(r, j) = 0.0;
            else
                at(r, j) = ARuleTable.number(r, j);
        }
    }
}

void TFuzzyLogic::EvaluateInputs(const FuzzyRuleTable& ARuleTable, FuzzyInputTable& AInputTable)
{
    if (FRows == 0)
        return;
    // An input's membership does not depend on the rule: work it out once.
    const int inputs = FFields - 1;
    FMembership.assign(static_cast<std::size_t>(std::max(inputs, 0)), 0.0);
    for (int j = 0; j < inputs; ++j) {
        const auto which = [&] {
            return "Fuzzy input \"" + ARuleTable.fieldName(j) + "\" (ID = " + std::to_string(j) + ")";
        };
        if (!AInputTable.selectRow(j))
            throw FuzzyError(which() + " has no row in the input table");
        const double X0 = AInputTable.number("X0");
        const double X1 = AInputTable.number("X1");
        const double F = AInputTable.number("Favourable");
        const double U = AInputTable.number("Unfavourable");
        const std::string func = AInputTable.text("Func");
        try {
            // Any Func other than "Power", an empty one included, uses the cosine curve.
            FMembership[static_cast<std::size_t>(j)] =
                func == "Power" ? PowerMembership(X0, X1, F, U) : CosineMembership(X0, X1, F, U);
        } catch (const FuzzyError& e) {
            throw FuzzyError(which() + ": " + e.what());
        }
    }
    for (int r = 0; r < FRows; ++r) {
        for (int j = 0; j < inputs; ++j) {
            const double mu = FMembership[static_cast<std::size_t>(j)];
            // Only a state of exactly 1.0 takes the membership; anything else takes its
            // complement. For example, with mu 0.8 a Favourable cell becomes 0.8 and an
            // Unfavourable one 0.2.
            at(r, j) = at(r, j) == 1.0 ? mu : 1 - mu;
        }
    }
}

double TFuzzyLogic::AggregateRisk()
{
    double sumM = 0;
    double sumW = 0;
    for (int r = 0; r < FRows; ++r) {
        // Starts at 1, so a rule with no inputs fires fully.
        double m = 1.0;
        for (int j = 0; j < FFields - 1; ++j)
            m = std::min(m, at(r, j));
        at(r, FFields) = m;
        at(r, FFields + 1) = at(r, FFields - 1) * m;
        sumM += m;
        sumW += at(r, FFields + 1);
    }
    // Example: strengths 0.8 and 0.2 with weights 0.1 and 0.9 give 0.26 / 1.0, a risk of 26.0.
    // When no rule fires the result is 1.0, a risk of 100.
    return sumM == 0 ? 1.0 : sumW / sumM;
}

void TFuzzyLogic::WriteMatrix(const std::string& AFileName) const
{
    namespace fs = std::filesystem;
    const fs::path target(AFileName);
    // Writes to the name plus ".tmp" and renames it over the target at the end, so the target is
    // only ever replaced by a complete file. The temporary file is removed on any failure.
    fs::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("Cannot create file \"" + AFileName + "\"");
        // A fixed-notation double can have over 300 integer digits.
        char buffer[400];  // room for the widest %.2f of a double
        for (int r = 0; r < FRows; ++r) {
            std::string line;
            for (int c = 0; c < FColumns; ++c) {
                // to_chars: "." whatever locale the process runs in.
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, cell(r, c), std::chars_format::fixed, 2);
                line.append(buffer, result.ptr);
                // Every cell, the last one included, is followed by a comma.
                line += ',';
            }
            line += '\n';
            out << line;
        }
        // Closed before the check, so a failure while flushing is caught too.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw std::runtime_error("Cannot write file \"" + AFileName + "\"");
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error("Cannot write file \"" + AFileName + "\": " + ec.message());
    }
}
