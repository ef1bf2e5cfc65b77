#include "app/wellfield/calc/wellfield_drawdown.h"

#include "app/shell/calc/ordered_work.h"
#include "model/object_borehole.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

constexpr int kSubSteps = 60;
// The run's own constants: 4 × 3.141592 and 2.3, not 4π and ln 10.
constexpr double kFourPi = 12.566368;
constexpr double kLn10 = 2.3;
constexpr double kLitresPerSecondToCubicMetresPerDay = 86.4;

double subStepDays(double stepHours) { return stepHours / 24 / kSubSteps; }

std::size_t entryCount(int steps) { return static_cast<std::size_t>(steps) * kSubSteps + 1; }

bool pumps(const DrawdownWell& well) { return !(well.Q == 0 && well.QInc == 0); }

double cooperJacobLog(double rho, double tau, double T, double S)
{
    return std::log10(2.25 * T * tau / (rho * rho * S));
}

int threadsOf(const WellfieldRunControl* control) { return control ? control->Threads : 1; }

void checkStop(const WellfieldRunControl* control)
{
    if (control)
        control->CheckStop();
}

// The sub-step times and the logarithm of one distance, shared by every
// step's increment. A step's time runs from its own start as a running sum of
// δ, so the k-th sub-step after any step's start has the same time tau[k];
// the terms are therefore the same numbers, step after step, as when each
// pass evaluated them afresh.
struct Superposition {
    int steps = 0;
    double delta = 0;
    std::vector<double> tau;          // [k], k = 0 ... steps × 60
    std::vector<double> logTimesLn;   // [k]: log10(...) × 2.3, 0 where the logarithm is negative
    std::vector<unsigned char> acts;  // [k]: the logarithm is not negative
    std::vector<double> y;            // the curve's drawdowns while terms are added

    Superposition(int steps_, double stepHours) : steps(steps_), delta(subStepDays(stepHours))
    {
        const std::size_t count = entryCount(steps);
        tau.resize(count);
        double t = 0;
        for (std::size_t k = 1; k < count; ++k) {
            t += delta;
            tau[k] = t;
        }
        logTimesLn.resize(count);
        acts.resize(count);
        y.resize(count);
    }

    void atDistance(double rho, double T, double S)
    {
        for (std::size_t k = 1; k < tau.size(); ++k) {
            const double L = cooperJacobLog(rho, tau[k], T, S);
            acts[k] = !(L < 0);
            logTimesLn[k] = acts[k] ? L * kLn10 : 0.0;
        }
    }

    // Each entry's hours since pumping began, as the pass of its own step writes it.
    void writeTimes(TValueSeriesArray& head) const
    {
        for (int l = 0; l < steps; ++l)
            for (int m = 0; m < kSubSteps; ++m)
                head[static_cast<std::size_t>(kSubSteps * l + m + 1)].x = (kSubSteps * l * delta + tau[m + 1]) * 24;
    }

    // Adds sign × (logTimesLn[k] × rate(p) × scale / divisor) to entry 60 p + k
    // for every step p, in step order (so each entry sums its terms in the
    // same order), for the sub-steps whose logarithm is not negative. A
    // drawdown is never -0, so adding a zero term changes nothing: with a
    // finite rate the terms of the other sub-steps are added as zeros, which
    // lets the loop run without a branch.
    template <class Rate>
    void add(TValueSeriesArray& head, Rate rate, double scale, double divisor, double sign, bool skipZeroRates)
    {
        for (std::size_t n = 0; n < head.size(); ++n)
            y[n] = head[n].y;
        for (int p = 0; p < steps; ++p) {
            const double r = rate(p);
            if (skipZeroRates && r == 0)
                continue;
            double* entries = y.data() + static_cast<std::size_t>(kSubSteps * p);
            const double* logs = logTimesLn.data();
            const std::size_t last = static_cast<std::size_t>(kSubSteps * (steps - p));
            if (std::isfinite(r)) {
                for (std::size_t k = 1; k <= last; ++k)
                    entries[k] += sign * (logs[k] * r * scale / divisor);
            } else {
                for (std::size_t k = 1; k <= last; ++k)
                    if (acts[k])
                        entries[k] += sign * (logs[k] * r * scale / divisor);
            }
        }
        for (std::size_t n = 0; n < head.size(); ++n)
            head[n].y = y[n];
    }
};

// Adds the terms of the well's rate increments at distance rho; increments
// of 0 add nothing.
void addRateTerms(Superposition& s, TValueSeriesArray& head, const DrawdownWell& well, double rho, double sign)
{
    s.writeTimes(head);
    if (well.Q == 0 && (well.QInc == 0 || s.steps < 2))
        return;
    s.atDistance(rho, well.T, well.S);
    s.add(head, [&](int p) { return p == 0 ? well.Q : well.QInc; }, kLitresPerSecondToCubicMetresPerDay,
          kFourPi * well.T, sign, true);
}

// A boundary by its name, else by its position in the list.
std::string nameAt(const std::vector<std::string>& names, std::size_t index)
{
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
    if (!d || !std::isfinite(*d) || *d < 0)
        throw WellfieldRunError("The distance between " + between + " cannot be measured.");
    if (*d == 0)
        throw WellfieldRunError("The distance between " + between + " is zero; move one of them.");
    return *d;
}

void checkArrays(const std::vector<DrawdownWell>& wells, const DrawdownResult& result, int steps)
{
    if (result.Head.size() != wells.size() || result.Risk.size() != wells.size())
        throw std::invalid_argument("well-field run: one head and one risk array per borehole");
    for (std::size_t i = 0; i < wells.size(); ++i) {
        if (result.Head[i].size() != entryCount(steps) || result.Risk[i].size() != entryCount(steps))
            throw std::invalid_argument("well-field run: arrays not sized to the pumping schedule");
    }
}

void imagePass(const std::vector<DrawdownWell>& wells, const std::vector<std::string>& names,
               const std::vector<std::vector<std::optional<double>>>& distances, const char* kind, double sign,
               DrawdownResult& result, int steps, double stepHours, WellfieldRunControl* control)
{
    checkArrays(wells, result, steps);
    if (wells.empty() || distances.empty())
        return;
    // Every distance first, boundary by boundary, so a refusal names the
    // first one missing and nothing has been written.
    std::vector<std::vector<double>> d(distances.size(), std::vector<double>(wells.size()));
    for (std::size_t b = 0; b < distances.size(); ++b)
        for (std::size_t i = 0; i < wells.size(); ++i)
            if (pumps(wells[i]))
                d[b][i] = neededDistance(distances, b, i,
                                         "borehole \"" + wells[i].ObjName + "\" and the " + kind + " "
                                             + nameAt(names, b));
    // A borehole's image wells go onto its own curve alone, boundary by boundary.
    ParallelFor(wells.size(), threadsOf(control), [&](std::size_t i) {
        checkStop(control);
        const DrawdownWell& well = wells[i];
        if (!pumps(well))
            return;
        Superposition s(steps, stepHours);
        for (std::size_t b = 0; b < distances.size(); ++b)
            addRateTerms(s, result.Head[i], well, 2 * d[b][i], sign);
    });
}

// Which boreholes' interference rates are ready; waiting ends with a stop
// when another task has failed.
class RatesBoard {
public:
    explicit RatesBoard(std::size_t count) : ready_(count, 0) {}
    void publish(std::size_t i)
    {
        {
            std::lock_guard lock(mutex_);
            ready_[i] = 1;
        }
        changed_.notify_all();
    }
    void abort()
    {
        {
            std::lock_guard lock(mutex_);
            aborted_ = true;
        }
        changed_.notify_all();
    }
    void wait(std::size_t i)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_[i] || aborted_; });
        if (!ready_[i])
            throw WellfieldRunStopped();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<unsigned char> ready_;
    bool aborted_ = false;
};

} // namespace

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
    return BoreholeLeftOutReason(borehole, PumpHours).empty();
}

std::string BoreholeLeftOutReason(const TObjectBorehole& borehole, double PumpHours)
{
    // Written as tests that pass, so a NaN fails them as it would the joining test.
    if (!(BoreholeT(borehole) > 0))
        return "its T (m\xC2\xB2/d) (" + borehole.TSel + ") is not above 0";
    if (!(BoreholeS(borehole) > 0))
        return "its storativity (" + borehole.SSel + ") is not above 0";
    if (!(PumpHours / 24 > 0))
        return "the well field's stress period (hrs) is not above 0";
    if (!(borehole.Q >= 0))
        return "its abstraction (L/s) is below 0";
    return {};
}

double CooperJacobTerm(double dQ, double rho, double tau, double T, double S)
{
    if (dQ == 0)
        return 0;
    const double L = cooperJacobLog(rho, tau, T, S);
    if (L < 0)
        return 0;
    return L * kLn10 * dQ * kLitresPerSecondToCubicMetresPerDay / (kFourPi * T);
}

void WellfieldDrawdownPumping(const std::vector<DrawdownWell>& wells, DrawdownResult& result, int steps,
                              double stepHours, WellfieldRunControl* control)
{
    checkArrays(wells, result, steps);
    for (const DrawdownWell& well : wells)
        if (pumps(well) && !(well.r > 0 && std::isfinite(well.r)))
            throw WellfieldRunError("Borehole \"" + well.ObjName + "\" has no effective radius.");
    ParallelFor(wells.size(), threadsOf(control), [&](std::size_t i) {
        checkStop(control);
        const DrawdownWell& well = wells[i];
        for (TValueSeries& e : result.Head[i])
            e = {};
        for (TValueSeries& e : result.Risk[i])
            e = {};
        Superposition s(steps, stepHours);
        addRateTerms(s, result.Head[i], well, well.r, 1.0);
    });
}

void WellfieldDrawdownNoflow(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                             DrawdownResult& result, int steps, double stepHours, WellfieldRunControl* control)
{
    imagePass(wells, geometry.NoflowNames, geometry.NoflowDistance, "no-flow boundary", 1.0, result, steps,
              stepHours, control);
}

void WellfieldDrawdownRiver(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                            DrawdownResult& result, int steps, double stepHours, WellfieldRunControl* control)
{
    imagePass(wells, geometry.RiverNames, geometry.RiverDistance, "river", -1.0, result, steps, stepHours, control);
}

void WellfieldInterference(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                           DrawdownResult& result, int steps, double stepHours, WellfieldRunControl* control)
{
    checkArrays(wells, result, steps);
    // The pairs that interfere, with their distances, and each source's
    // step-length logarithm: all checked before anything is written.
    struct Pair {
        std::size_t other;  // the borehole at the pair's other end
        double d;
    };
    std::vector<std::vector<Pair>> pairs(wells.size());
    std::vector<double> stepLogs(wells.size());
    for (std::size_t i = 0; i < wells.size(); ++i) {
        const DrawdownWell& source = wells[i];
        if (!pumps(source))
            continue;
        for (std::size_t j = 0; j < wells.size(); ++j) {
            const DrawdownWell& target = wells[j];
            if (target.ObjName == source.ObjName)
                continue;
            const bool blocked = i < geometry.SightBlocked.size() && j < geometry.SightBlocked[i].size()
                && geometry.SightBlocked[i][j];
            if (blocked)
                continue;
            const double d = neededDistance(geometry.WellDistance, i, j,
                                            "boreholes \"" + source.ObjName + "\" and \"" + target.ObjName + "\"");
            const double stepLog = cooperJacobLog(source.r, stepHours / 24, source.T, source.S);
            if (stepLog == 0 || !std::isfinite(stepLog))
                throw WellfieldRunError("Borehole \"" + source.ObjName
                                        + "\": the step length is too short for its effective radius to "
                                          "give an interference rate.");
            stepLogs[i] = stepLog;
            pairs[i].push_back({j, d});
        }
    }

    // Each target adds its sources' terms in list order. A source's rates
    // need its own curve with the terms of every earlier source added, so
    // each borehole has two tasks: the terms of the sources before it, after
    // which its rates are read and published, and the terms of the sources
    // after it. All first tasks are handed out before any second one, and a
    // task waits only for rates of boreholes whose first task was handed out
    // before it, so the work flows as a wavefront without waiting source by
    // source for all targets.
    const std::size_t n = wells.size();
    std::vector<std::vector<Pair>> sources(n);  // per target: (source, distance), sources in list order
    for (std::size_t i = 0; i < n; ++i)
        for (const Pair& pair : pairs[i])
            sources[pair.other].push_back({i, pair.d});
    std::vector<std::vector<double>> rates(n);
    RatesBoard board(n);
    ParallelFor(2 * n, threadsOf(control), [&](std::size_t task) {
        const bool before = task < n;
        const std::size_t j = before ? task : task - n;
        try {
            checkStop(control);
            if (!before)
                board.wait(j);
            TValueSeriesArray& head = result.Head[j];
            Superposition s(steps, stepHours);
            for (const Pair& from : sources[j]) {
                const std::size_t i = from.other;
                if (before ? i > j : i < j)
                    continue;
                board.wait(i);
                const DrawdownWell& source = wells[i];
                s.writeTimes(head);
                s.atDistance(from.d, source.T, source.S);
                s.add(head, [&](int p) { return rates[i][static_cast<std::size_t>(p)]; }, 1.0, kFourPi * source.T,
                      1.0, false);
            }
            if (before) {
                if (!pairs[j].empty()) {
                    // The source's rate per step, read back from its own curve at the step ends.
                    const DrawdownWell& source = wells[j];
                    rates[j].resize(static_cast<std::size_t>(std::max(steps, 0)));
                    for (int p = 0; p < steps; ++p) {
                        const double rise = head[static_cast<std::size_t>(kSubSteps * (p + 1))].y
                            - head[static_cast<std::size_t>(kSubSteps * p)].y;
                        rates[j][static_cast<std::size_t>(p)] =
                            kFourPi * source.T * rise / (kLn10 * stepLogs[j]);
                    }
                }
                board.publish(j);
                if (control)
                    control->Step();
            }
        } catch (...) {
            board.abort();
            throw;
        }
    });
}

DrawdownResult WellfieldDrawdownRun(const std::vector<DrawdownWell>& wells, const DrawdownGeometry& geometry,
                                    int steps, double stepHours, WellfieldRunControl* control)
{
    if (steps < 0)
        throw WellfieldRunError("The number of pumping steps cannot be negative.");
    // The joining test keeps these out; a caller that skipped it gets a refusal, not NaN curves.
    for (const DrawdownWell& well : wells) {
        if (!(well.T > 0 && well.S > 0 && stepHours > 0 && std::isfinite(well.T) && std::isfinite(well.S)
              && std::isfinite(stepHours)))
            throw WellfieldRunError("Borehole \"" + well.ObjName
                                    + "\" needs a transmissivity, a storativity and a step length above 0.");
    }
    DrawdownResult result;
    result.Head.assign(wells.size(), TValueSeriesArray(entryCount(steps)));
    result.Risk.assign(wells.size(), TValueSeriesArray(entryCount(steps)));
    WellfieldDrawdownPumping(wells, result, steps, stepHours, control);
    WellfieldDrawdownNoflow(wells, geometry, result, steps, stepHours, control);
    WellfieldDrawdownRiver(wells, geometry, result, steps, stepHours, control);
    WellfieldInterference(wells, geometry, result, steps, stepHours, control);
    return result;
}
