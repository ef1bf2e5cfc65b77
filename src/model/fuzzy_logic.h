#pragma once
// The sustainability risk rating of a pumping borehole: a zero-order fuzzy
// inference over five inputs. Each input gets a membership in "favourable"
// from a smooth curve between its two limits; each rule fires with the
// minimum of its memberships (or their complements); the risk is the
// firing-weighted mean of the rules' weights, in per cent.

#include "model/fuzzy_tables.h"

#include <stdexcept>
#include <string>
#include <vector>

class FuzzyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The power curve's exponent for a span between the limits; NaN where it has
// no real value (spans of about 1.954 or less).
double PowerCurveExponent(double span, double level);

// Membership in "favourable" of the input X0 / X1 (X0 / 1e-9 when X1 is 0)
// between the limits F and U; larger values are favourable when F > U.
double CosineMembership(double X0, double X1, double Favourable, double Unfavourable);
// Throws FuzzyError when the value lies between limits too close together for
// the curve to exist.
double PowerMembership(double X0, double X1, double Favourable, double Unfavourable);

class TFuzzyLogic {
public:
    // The risk in per cent, one decimal. Throws FuzzyError when an input row
    // is missing or its power curve has no exponent; failures of the tables
    // themselves pass through.
    double CalcFuzzyRisk(const FuzzyRuleTable& ARuleTable, FuzzyInputTable& AInputTable);

    // The last rating's matrix, one line per rule, each cell with two
    // decimals and a comma. Throws std::runtime_error when the file cannot be
    // written; an existing file is only replaced by a complete one.
    void WriteMatrix(const std::string& AFileName) const;

    // Cells of the last rating: per rule its input memberships, its weight,
    // its firing strength and strength x weight.
    int rowCount() const { return FRows; }
    int columnCount() const { return FColumns; }
    double cell(int row, int column) const { return FMatrix[index(row, column)]; }

private:
    void ClearMatrix();
    void SizeMatrix(int rows, int fields);
    void LoadRules(const FuzzyRuleTable& ARuleTable);
    void EvaluateInputs(const FuzzyRuleTable& ARuleTable, FuzzyInputTable& AInputTable);
    double AggregateRisk();

    std::size_t index(int row, int column) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(FColumns) + static_cast<std::size_t>(column);
    }
    double& at(int row, int column) { return FMatrix[index(row, column)]; }

    // One flat block, reused between ratings so that a run of many ratings
    // does not allocate per rule.
    std::vector<double> FMatrix;
    int FRows = 0;
    int FColumns = 0;
    int FFields = 0;
    std::vector<double> FMembership;
};
