/*
 * Builds drawdown-over-time curves for a set of pumping boreholes with the Cooper–Jacob
 * approximation, adding up the effect of each stepped rate change. Each pumping step is split into
 * kSubSteps entries, and each step's rate change adds a term to every later entry.
 * WellfieldDrawdownRun checks the inputs and sizes one Head and one Risk array per well. It then
 * applies, in this order, each well's own pumping, image wells at twice each no-flow boundary
 * distance (added) and river distance (subtracted), and interference between wells. The
 * interference pass reads the source's Head curve as the earlier passes left it. Bad data raises
 * WellfieldRunError, and arrays of the wrong shape raise std::invalid_argument.
 */
#include "app/calc/wellfield_drawdown.h"

#include "model/object_borehole.h"

#include <cmath>

namespace {

constexpr int kSubSteps = 60;
// The run's own constants: 4 × 3.141592 and 2.3, not 4π and ln 10.
constexpr double kFourPi = 12.566368;
constexpr double kLn10 = 2.3;
constexpr double kLitresPerSecondToCubicMetresPerDay = 86.4;

// A 24-hour step gives 24 / 24 / 60 = 1/60 day per sub-step.
double subStepDays(double stepHours) { return stepHours / 24 / kSubSteps; }

// Entry 0 is time zero, followed by 60 entries per step: 3 steps give 181 entries.
std::size_t entryCount(int steps) { return static_cast<std::size_t>(steps) * kSubSteps + 1; }

// A well with both Q and QInc at zero adds nothing, so its distances are never needed.
bool pumps(const DrawdownWell& well) { return !(well.Q == 0 && well.QInc == 0); }

double cooperJacobLog(double rho, double tau, double T, double S)
{
    // The result is negative when tau is too early for distance rho. Callers treat a negative
    // result as no drawdown.
    return std::log10(2.25 * T * tau / (rho * rho * S));
}

// Adds term(tau) to every entry from step p on, tau counted from that step's
// start as a running sum; x is rewritten on the way (the pass p = l leaves
// each entry's final x).
template <class Term>
void superpose(TValueSeriesArray& head, int p, int steps, double delta, Term term)
{
    double tau = 0;
    for (int l = p; l < steps; ++l) {
        for (int m = 0; m < kSubSteps; ++m) {
            tau += delta;
            // Entry 0 is never touched. With p = 1, the first entry reached is 61 with tau =
            // delta, so a later step's term starts at its own step's beginning.
            TValueSeries& entry = head[static_cast<std::size_t>(kSubSteps * l + m + 1)];
            entry.x = (kSubSteps * l * delta + tau) * 24;
            entry.y += term(tau);
        }
    }
}

// A boundary by its name, else by its position in the list.
std::string nameAt(const std::vector<std::string>& names, std::size_t index)
{
    // A boundary with no name is shown by its 1-based position, so index 2 gives "3".
    if (index < names.size() && !names[index].empty())
        return "\"" + names[index] + "\"";
    return std::to_string(index + 1);
}

// The distance the run needs, refused when it is missing, negative or zero.
double neededDistance(const std::vector<std::vector<std::optional<double>>>& table, std::size_t row,
                      std::size_t column, const std::string& between)
{
    std::optional<double> d;
    if (row < table.size() && column < table[row].size())
        d = table[row][column];
    // A missing, NaN, infinite or negative distance is refused here. Zero is refused separately
    // because rho² would divide by zero in the log.
    if (!d || !std::isfinite(*d) || *d < 0)
        throw WellfieldRunError("The distance between " + between + " cannot be measured.");
    if (*d == 0)
        throw WellfieldRunError("The distance between " + between + " is zero; move one of them.");
    return *d;
}

void checkArrays(const std::vector<DrawdownWell>& wells, const DrawdownResult& result, int steps)
{
    // Every pass checks the shape itself, so each can be called on its own. Both arrays of each
    // well need entryCount(steps) entries.
    if (result.Head.size() != wells.size() || result.Risk.size() != wells.size())
        throw std::invalid_argument("well-field run: one head and one risk array per borehole");
    for (std::size_t i = 0; i < wells.size(); ++i) {
        if (result.Head[i].size() != entryCount(steps) || result.Risk[i].size() != entryCount(steps))
            throw std::invalid_argument("well-field run: arrays not sized to the pumping schedule");
    }
}

void imagePass(const std::vector<DrawdownWell>& wells, const std::vector<std::string>& names,
               const std::vector<std::vector<std::optional<double>>>& distances, const char* kind, double sign,
               DrawdownResult& result, int steps, double stepHours)
{
    checkArrays(wells, result, steps);
    // With no wells or no boundaries, nothing is added, but the shape check has still run.
    if (wells.empty() || distances.empty())
        return;
    const double delta = subStepDays(stepHours);
    for (std::size_t b = 0; b < distances.size(); ++b) {
        for (std::size_t i = 0; i < wells.size(); ++i) {
            const DrawdownWell& well = wells[i];
            // Non-pumping wells are skipped before the distance lookup, so a missing distance for
            // them does not refuse the run.
            if (!pumps(well))
                continue;
            const double d = neededDistance(distances, b, i,
                                            "borehole \"" + well.ObjName + "\" and the " + kind + " "
                                                + nameAt(names, b));
            for (int p = 0; p < steps; ++p) {
                // Step 0 adds the starting rate, and each later step adds QInc, so the rate during
                // step p is Q + p·QInc.
                const double dQ = p == 0 ? well.Q : well.QInc;
                superpose(result.Head[i], p, steps, delta, [&](double tau) {
                    // The image well stands at twice the boundary distance. A sign of +1 (no-flow)
                    // adds drawdown, and -1 (river) takes it away.
                    return sign * CooperJacobTerm(dQ, 2 * d, tau, well.T, well.S);
                });
            }
        }
    }
}

} // namespace

// A selection of exactly "Default" takes the default value; any other text takes the calibrated
// one. S and radius follow the same rule.
double BoreholeT(const TObjectBorehole& borehole) { return borehole.TSel == "Default" ? borehole.TDef : borehole.TCal; }

double BoreholeS(const TObjectBorehole& borehole) { return borehole.SSel == "Default" ? borehole.SDef : borehole.SCal; }

double BoreholeRadius(const TObjectBorehole& borehole)
{
    return borehole.RadSel == "Default" ? borehole.RadDef : borehole.RadCal;
}

DrawdownWell DrawdownWellOf(const TObjectBorehole& borehole)
{
    return {borehole.ObjName, borehole.Q, borehole.QInc, BoreholeT(borehole), BoreholeS(borehole),
            BoreholeRadius(borehole)};
}

bool BoreholeTakesPart(const TObjectBorehole& borehole, double PumpHours)
{
    // The effective radius and QInc are not checked here. WellfieldDrawdownRun and the pumping
    // pass refuse those cases later.
    return BoreholeT(borehole) > 0 && BoreholeS(borehole) > 0 && PumpHours / 24 > 0 && borehole.Q >= 0;
}

double CooperJacobTerm(double dQ, double rho, double tau, double T, double S)
{
    // A zero rate change returns before the log is evaluated, so rho, T and S are not used.
    if (dQ == 0)
        return 0;
    const double L = cooperJacobLog(rho, tau, T, S);
    if (L < 0)
        return 0;
    // The rate in L/s is turned into m³/day with 86.4. For example, L = 1, dQ = 10 and T = 100
    // give 1 × 2.3 × 864 / 1256.6368 ≈ 1.58.
    return L * kLn10 * dQ * kLitresPerSecondToCubicMetresPerDay / (kFourPi * T);
}

void WellfieldDrawdownPumping(const std::vector<DrawdownWell>& wells, DrawdownResult& result, int steps,
                              double stepHours)
{
    checkArrays(wells, result, steps);
    const double delta = subStepDays(stepHours);
    for (std::size_t i = 0; i < wells.size(); ++i) {
        const DrawdownWell& well = wells[i];
        // Both arrays are cleared first, so running twice on the same result starts from zero. No
        // pass in this file writes Risk beyond this reset.
        for (TValueSeries& e : result.Head[i])
            e = {};
        for (TValueSeries& e : result.Risk[i])
            e = {};
        // The radius is demanded only of pumping wells. The negated test also refuses NaN.
        if (pumps(well) && !(well.r > 0 && std::isfinite(well.r)))
            throw WellfieldRunError("Borehole \"" + well.ObjName + "\" has no effective radius.");
        for (int p = 0; p < steps; ++p) {
            const double dQ = p == 0 ? well.Q : well.QInc;
            superpose(result.Head[i], p, steps, delta,
                      [&](double tau) { return CooperJacobTerm(dQ, well.r, tau, well.T, well.S); });
        }
    }
}

void WellfieldDrawdownNoflow(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                             DrawdownResult& result, int steps, double stepHours)
{
    imagePass(wells, geometry.NoflowNames, geometry.NoflowDistance, "no-flow boundary", 1.0, result, steps,
              stepHours);
}

void WellfieldDrawdownRiver(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                            DrawdownResult& result, int steps, double stepHours)
{
    imagePass(wells, geometry.RiverNames, geometry.RiverDistance, "river", -1.0, result, steps, stepHours);
}

void WellfieldInterference(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                           DrawdownResult& result, int steps, double stepHours)
{
    checkArrays(wells, result, steps);
    const double delta = subStepDays(stepHours);
    for (std::size_t i = 0; i < wells.size(); ++i) {
        const DrawdownWell& source = wells[i];
        if (!pumps(source))
            continue;
        for (std::size_t j = 0; j < wells.size(); ++j) {
            const DrawdownWell& target = wells[j];
            // Wells are matched by name, so two wells with the same name never affect each other.
            if (target.ObjName == source.ObjName)
                continue;
            // A missing row or cell in SightBlocked counts as not blocked.
            const bool blocked = i < geometry.SightBlocked.size() && j < geometry.SightBlocked[i].size()
                && geometry.SightBlocked[i][j];
            if (blocked)
                continue;
            const double d = neededDistance(geometry.WellDistance, i, j,
                                            "boreholes \"" + source.ObjName + "\" and \"" + target.ObjName + "\"");
            // The source's rate per step is read back from its own curve (with
            // the interference it has received so far) at the step ends.
            const double stepLog = cooperJacobLog(source.r, stepHours / 24, source.T, source.S);
            // The log over one full step at the source's radius is the divisor for Qeff, so zero
            // or a non-finite value is refused.
            if (stepLog == 0 || !std::isfinite(stepLog))
                throw WellfieldRunError("Borehole \"" + source.ObjName
                                        + "\": the step length is too short for its effective radius to "
                                          "give an interference rate.");
            const TValueSeriesArray& y = result.Head[i];
            for (int p = 0; p < steps; ++p) {
                const double rise = y[static_cast<std::size_t>(kSubSteps * (p + 1))].y
                    - y[static_cast<std::size_t>(kSubSteps * p)].y;
                // This inverts the Cooper–Jacob formula on the step's rise in drawdown. A rise of
                // 0.5 with T = 100 and stepLog = 2 gives 628.32 / 4.6 ≈ 136.6. No 86.4 is applied,
                // unlike CooperJacobTerm.
                const double Qeff = kFourPi * source.T * rise / (kLn10 * stepLog);
                superpose(result.Head[j], p, steps, delta, [&](double tau) {
                    const double L = cooperJacobLog(d, tau, source.T, source.S);
                    return L < 0 ? 0.0 : L * kLn10 * Qeff / (kFourPi * source.T);
                });
            }
        }
    }
}

DrawdownResult WellfieldDrawdownRun(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                                    int steps, double stepHours)
{
    // Zero steps is allowed and gives one entry per well.
    if (steps < 0)
        throw WellfieldRunError("The number of pumping steps cannot be negative.");
    // The joining test keeps these out; a caller that skipped it gets a refusal, not NaN curves.
    for (const DrawdownWell& well : wells) {
        // The negated form also refuses NaN. Every well is checked, pumping or not.
        if (!(well.T > 0 && well.S > 0 && stepHours > 0 && std::isfinite(well.T) && std::isfinite(well.S)
              && std::isfinite(stepHours)))
            throw WellfieldRunError("Borehole \"" + well.ObjName
                                    + "\" needs a transmissivity, a storativity and a step length above 0.");
    }
    DrawdownResult result;
    result.Head.assign(wells.size(), TValueSeriesArray(entryCount(steps)));
    result.Risk.assign(wells.size(), TValueSeriesArray(entryCount(steps)));
    // This order is needed because WellfieldInterference reads each source's Head after its own
    // pumping and its boundary images.
    WellfieldDrawdownPumping(wells, result, steps, stepHours);
    WellfieldDrawdownNoflow(wells, geometry, result, steps, stepHours);
    WellfieldDrawdownRiver(wells, geometry, result, steps, stepHours);
    WellfieldInterference(wells, geometry, result, steps, stepHours);
    return result;
}
