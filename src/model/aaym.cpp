/*
 * Computes a monthly groundwater balance for one unit held in Quat, then searches for the pumping
 * rate it can sustain. Run validates the inputs, turns rainfall into recharge, and runs the
 * ambient, steady and transient passes in that order, since each reads series the one before
 * wrote. The transient search tries multiples of kRateStep a group of kLanes rates at a time,
 * through a lane function picked by FLaneCode. It replays single lanes to fill the Temp and Trans
 * series and the yield and assurance curves. Its large buffers belong to the thread and are reused
 * across units.
 */
#include "model/aaym.h"

#include "model/aaym_lanes.h"
#include "base/day_count.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

using namespace yield_lanes;

constexpr double kRateStep = 259.2;  // 0.1 l/s over a 30-day month, in m3
constexpr double kSquareMetresPerKm2 = 1000000.0;

// The search's work buffers: the levels of every lane of a group are about
// half a megabyte a unit, so they belong to the thread that searches, reused by
// every unit it runs, not to each unit (a national run keeps thousands).
struct SearchScratch {
    // levels keeps every lane per month, with month i of lane j at i * kLanes + j. The other three
    // hold the steady series, copied once per search, and newYear flags months that start a later
    // calendar year.
    std::vector<double> levels, recharge, evaporation, baseflow;
    std::vector<unsigned char> newYear;
};

SearchScratch& ThreadScratch()
{
    // Built on a thread's first search and kept until the thread ends. Because assign and resize
    // reuse its capacity, the buffers stay at the size of the largest unit run so far.
    thread_local SearchScratch scratch;
    return scratch;
}

// Each input with the words the unit's page shows for it, for refusals a user can act on.
struct InputName {
    const char* shown;
    const char* code;
};
// The inputs array in Validate must list these in the same order. Its static_assert checks only
// the count, so a reordered entry would name the wrong input in a refusal.
const InputName kInputNames[] = {{"Area (km\xC2\xB2)", "PH_Area"}, {"Level (mbgl)", "GW_h"},
    {"Specific Yield", "GW_Sy"}, {"Dead Storage (m)", "GW_dH"}, {"Recharge", "RE_Percent"},
    {"Threshold (mm)", "RE_Limit"}, {"Extinction Depth (m)", "ET_Ext"}, {"Effective Area (%)", "ET_Rip"},
    {"Evapotranspiration", "ET_Pow"}, {"January (mm)", "ET_Jan"}, {"February (mm)", "ET_Feb"},
    {"March (mm)", "ET_Mar"}, {"April (mm)", "ET_Apr"}, {"May (mm)", "ET_May"}, {"June (mm)", "ET_Jun"},
    {"July (mm)", "ET_Jul"}, {"August (mm)", "ET_Aug"}, {"September (mm)", "ET_Sep"},
    {"October (mm)", "ET_Oct"}, {"November (mm)", "ET_Nov"}, {"December (mm)", "ET_Dec"}};

// "Area (km²)" (PH_Area): the page's words, then the model's name of the input.
std::string Named(const InputName& input)
{
    return std::string("\"") + input.shown + "\" (" + input.code + ")";
}
std::string Named(std::string_view code)
{
    // Linear lookup; a code not in the table comes back bare, without the page's words or quotes.
    for (const InputName& input : kInputNames)
        if (code == input.code)
            return Named(input);
    return std::string(code);
}

} // namespace

void TAAYM::SetArraySize(int ASize)
{
    // A size of 0 or below empties every series and frees its storage by swapping it with a new
    // array. Any other size zeroes every value, and existing entries keep their dates.
    const std::size_t size = ASize > 0 ? static_cast<std::size_t>(ASize) : 0;
    TQuat& q = Quat;
    for (TTimeSeriesArray* series : {&q.TS_Rainfall, &q.TS_Recharge, &q.TS_NatFlow, &q.TS_AmbientHd,
             &q.TS_AmbientQr, &q.TS_AmbientQe, &q.TS_AmbientQb, &q.TS_AmbientQn, &q.TS_AmbientQp,
             &q.TS_SteadyHd, &q.TS_SteadyQr, &q.TS_SteadyQe, &q.TS_SteadyQb, &q.TS_SteadyQn, &q.TS_SteadyQp,
             &q.TS_TempHd, &q.TS_TempQr, &q.TS_TempQe, &q.TS_TempQb, &q.TS_TempQn, &q.TS_TempQp,
             &q.TS_TransHd, &q.TS_TransQr, &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQn, &q.TS_TransQp,
             &q.TS_TransHy}) {
        if (size == 0) {
            TTimeSeriesArray().swap(*series);
            continue;
        }
        series->resize(size);
        for (TTimeSeries& entry : *series)
            entry.f = 0;
    }
}

// Returns an empty string when every check passes, otherwise the message of the first failing
// check in the order below; Run computes nothing while there is a message.
std::string TAAYM::Validate() const
{
    const TQuat& q = Quat;
    const double inputs[] = {q.PH_Area, q.GW_h, q.GW_Sy, q.GW_dH, q.RE_Percent, q.RE_Limit, q.ET_Ext, q.ET_Rip,
        q.ET_Pow, q.ET_Jan, q.ET_Feb, q.ET_Mar, q.ET_Apr, q.ET_May, q.ET_Jun, q.ET_Jul, q.ET_Aug, q.ET_Sep, q.ET_Oct,
        q.ET_Nov, q.ET_Dec};
    static_assert(std::size(inputs) == std::size(kInputNames));
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        if (!std::isfinite(inputs[i]))
            return Named(kInputNames[i]) + " is not a finite number";
    }
    // Every later loop indexes all series by rainfall month, so they must all share its length.
    const std::size_t n = q.TS_Rainfall.size();
    if (n == 0)
        return "the rainfall record is empty";
    for (const TTimeSeriesArray* series : {&q.TS_Recharge, &q.TS_NatFlow, &q.TS_AmbientHd, &q.TS_AmbientQr,
             &q.TS_AmbientQe, &q.TS_AmbientQb, &q.TS_AmbientQn, &q.TS_AmbientQp, &q.TS_SteadyHd, &q.TS_SteadyQr,
             &q.TS_SteadyQe, &q.TS_SteadyQb, &q.TS_SteadyQn, &q.TS_SteadyQp, &q.TS_TempHd, &q.TS_TempQr,
             &q.TS_TempQe, &q.TS_TempQb, &q.TS_TempQn, &q.TS_TempQp, &q.TS_TransHd, &q.TS_TransQr,
             &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQn, &q.TS_TransQp, &q.TS_TransHy}) {
        if (series->size() != n)
            return "the series are not all as long as the rainfall record";
    }
    // A value that is not a number would make every level NaN, and a NaN level
    // never reaches the failure depth.
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(q.TS_Rainfall[i].f))
            return "the rainfall of month " + std::to_string(i + 1) + " is not a finite number";
        if (!std::isfinite(q.TS_AmbientQb[i].f))
            return "the baseflow of month " + std::to_string(i + 1) + " is not a finite number";
    }
    // The search divides failed years by the last year minus the first, so a record inside one
    // calendar year would give 0 evaluated years; years Y through Y+3 give 3.
    const int first = YearOf(q.TS_Rainfall.front().t);
    int current = first;
    for (const TTimeSeries& month : q.TS_Rainfall)
        current = std::max(current, YearOf(month.t));
    if (current == first)
        return "the rainfall record covers fewer than two calendar years";
    // Written negated so that 0 and negatives fail; both feed the storage volume that level
    // changes divide by.
    if (!(q.PH_Area > 0))
        return Named("PH_Area") + " is not above 0";
    if (!(q.GW_Sy > 0))
        return Named("GW_Sy") + " is not above 0";
    if (q.ET_Pow < 0)
        return "the exponent of " + Named("ET_Pow") + " is below 0";
    if (q.ET_Ext == 0 && q.ET_Pow != 0)
        return Named("ET_Ext") + " is 0 with a Linear or Exponential \"Evapotranspiration\"";
    return {};
}

// An unavailable code is refused, and the previous FLaneCode stays in use.
bool TAAYM::UseLaneCode(TLaneCode code)
{
    if (!LaneCodeAvailable(code))
        return false;
    FLaneCode = code;
    return true;
}

// FSearchCapped is reset here and set only by the search. All three passes run even when an
// earlier one cut baseflow, and the result names the first pass that cut it: ambient, then steady,
// then transient.
int TAAYM::Run()
{
    FSearchCapped = false;
    if (!Validate().empty()) {
        ClearResults();
        return bmNone;
    }
    BuildRecharge();
    const bool ambientCut = RunAmbient();
    const bool steadyCut = RunSteady();
    const bool transientCut = RunTransient();
    if (ambientCut)
        return bmAmbient;
    if (steadyCut)
        return bmSteady;
    if (transientCut)
        return bmTransient;
    return bmNone;
}

void TAAYM::ClearResults()
{
    TQuat& q = Quat;
    // Results are zeroed in place, so every series keeps its length and dates for the next run;
    // only the two curves are emptied.
    q.GW_Q = q.GW_Hm = q.CP_Qrp = q.CP_Qre = 0;
    q.CP_Avg_AQe = q.CP_Avg_AQb = q.CP_Avg_AQn = q.CP_Avg_AQp = 0;
    q.CP_Avg_SQe = q.CP_Avg_SQb = q.CP_Avg_SQn = q.CP_Avg_SQp = 0;
    q.CP_Avg_TQe = q.CP_Avg_TQb = q.CP_Avg_TQn = q.CP_Avg_TQp = 0;
    q.TS_TransQy.clear();
    q.TS_TransQa.clear();
    // The inputs (rainfall, natural flow, separated baseflow) stay as given.
    for (TTimeSeriesArray* series : {&q.TS_Recharge, &q.TS_AmbientHd, &q.TS_AmbientQr, &q.TS_AmbientQe,
             &q.TS_AmbientQn, &q.TS_AmbientQp, &q.TS_SteadyHd, &q.TS_SteadyQr, &q.TS_SteadyQe, &q.TS_SteadyQb,
             &q.TS_SteadyQn, &q.TS_SteadyQp, &q.TS_TempHd, &q.TS_TempQr, &q.TS_TempQe, &q.TS_TempQb,
             &q.TS_TempQn, &q.TS_TempQp, &q.TS_TransHd, &q.TS_TransQr, &q.TS_TransQe, &q.TS_TransQb,
             &q.TS_TransQn, &q.TS_TransQp, &q.TS_TransHy}) {
        for (TTimeSeries& entry : *series)
            entry.f = 0;
    }
}

double TAAYM::SeriesMean(const TTimeSeriesArray& series) const
{
    // An empty series gives 0 instead of a division by zero.
    if (series.empty())
        return 0;
    double sum = 0;
    for (const TTimeSeries& entry : series)
        sum += entry.f;
    return sum / static_cast<double>(series.size());
}

double TAAYM::MonthEvaporation(double date) const
{
    const TQuat& q = Quat;
    const double byMonth[] = {q.ET_Jan, q.ET_Feb, q.ET_Mar, q.ET_Apr, q.ET_May, q.ET_Jun, q.ET_Jul, q.ET_Aug,
        q.ET_Sep, q.ET_Oct, q.ET_Nov, q.ET_Dec};
    // MonthOf is taken as 1 to 12, so month 1 picks ET_Jan.
    return byMonth[MonthOf(date) - 1];
}

double TAAYM::EvaporationFactor(double value, double rise) const
{
    // Applies the factor that WithFactor selects from Quat to value. rise is GW_h minus the
    // month's previous level.
    return WithFactor(Quat, [&](const auto& factor) { return factor(value, rise); });
}

void TAAYM::StampDates(int i)
{
    TQuat& q = Quat;
    // Gives every other series, including the inputs TS_NatFlow and TS_AmbientQb, the rainfall
    // date of month i, so all of them share one time axis.
    const double date = q.TS_Rainfall[i].t;
    for (TTimeSeriesArray* series : {&q.TS_Recharge, &q.TS_NatFlow, &q.TS_AmbientHd, &q.TS_AmbientQr,
             &q.TS_AmbientQe, &q.TS_AmbientQb, &q.TS_AmbientQn, &q.TS_AmbientQp, &q.TS_SteadyHd, &q.TS_SteadyQr,
             &q.TS_SteadyQe, &q.TS_SteadyQb, &q.TS_SteadyQn, &q.TS_SteadyQp, &q.TS_TempHd, &q.TS_TempQr,
             &q.TS_TempQe, &q.TS_TempQb, &q.TS_TempQn, &q.TS_TempQp, &q.TS_TransHd, &q.TS_TransQr,
             &q.TS_TransQe, &q.TS_TransQb, &q.TS_TransQn, &q.TS_TransQp, &q.TS_TransHy})
        (*series)[i].t = date;
}

void TAAYM::BuildRecharge()
{
    TQuat& q = Quat;
    const int n = static_cast<int>(q.TS_Rainfall.size());
    for (int i = 0; i < n; ++i) {
        StampDates(i);
        const double p = q.TS_Rainfall[i].f;
        double r = 0;
        // A RE_Percent of -1 selects the cave relation instead of a percentage. For example, 50 mm
        // gives (148 × ln 600 − 880) / 12, about 5.6 mm, while below 35 mm recharge stays 0.
        if (q.RE_Percent == -1) {
            // The annual cave relation on twelve times the month, spread over twelve months.
            if (p >= 35)
                r = (148 * std::log(12 * p) - 880) / 12;
        } else if (!(p < q.RE_Limit)) {
            // Rainfall at or above RE_Limit recharges RE_Percent % of the excess, so 80 mm with a
            // 20 mm threshold at 10 % gives 6 mm.
            r = (p - q.RE_Limit) * q.RE_Percent / 100;
        }
        q.TS_Recharge[i].f = r;
    }
}

bool TAAYM::RunAmbient()
{
    TQuat& q = Quat;
    const std::size_t n = q.TS_Rainfall.size();
    // Converts km² to m², so storage is the volume in m³ that one metre of level holds, and arip
    // is the area that evaporates.
    const double area = q.PH_Area * kSquareMetresPerKm2;
    const double storage = q.GW_Sy * area;
    const double arip = q.ET_Rip / 100 * area;
    bool cut = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Recharge in mm over the area becomes a volume: 5 mm on 2 km² is 0.005 × 2,000,000 =
        // 10,000 m³.
        const double qr = area * q.TS_Recharge[i].f / 1000;
        // The month's depth in metres passes the factor with no rise and is spread over arip. That
        // volume then passes the factor again, with the rise since GW_h.
        double qe = EvaporationFactor(MonthEvaporation(q.TS_Rainfall[i].t) / 1000, 0) * arip;
        double qb = q.TS_AmbientQb[i].f;
        const double qp = 0;
        const double previous = i == 0 ? q.GW_h : q.TS_AmbientHd[i - 1].f;
        qe = EvaporationFactor(qe, q.GW_h - previous);
        double surplus = qr - qe - qb;
        // Outflows above recharge are cut, evaporation first and then baseflow. For example,
        // recharge 100, baseflow 120 and evaporation 30 end as evaporation 0, baseflow 100 and a
        // cut.
        if (surplus < 0) {
            surplus = 0;
            qe = qr - qb;
            if (qe < 0) {
                qe = 0;
                qb = qr;
                cut = true;
            }
        }
        // Every branch above makes recharge minus the outflows and surplus zero, up to rounding,
        // so each ambient level stays at GW_h.
        const double level = previous - (qr - qe - qb - surplus) / storage;
        q.TS_AmbientHd[i].f = level;
        q.TS_AmbientQr[i].f = qr;
        q.TS_AmbientQe[i].f = qe;
        q.TS_AmbientQb[i].f = qb;
        q.TS_AmbientQn[i].f = qe + qb + qp;
        q.TS_AmbientQp[i].f = qp;
    }
    q.CP_Avg_AQe = SeriesMean(q.TS_AmbientQe);
    q.CP_Avg_AQb = SeriesMean(q.TS_AmbientQb);
    q.CP_Avg_AQn = SeriesMean(q.TS_AmbientQn);
    q.CP_Avg_AQp = SeriesMean(q.TS_AmbientQp);
    return cut;
}

bool TAAYM::RunSteady()
{
    TQuat& q = Quat;
    const std::size_t n = q.TS_Rainfall.size();
    const double storage = q.GW_Sy * q.PH_Area * kSquareMetresPerKm2;
    q.GW_Hm = 0;
    // Each month moves the level by its ambient outflow minus the record's mean, so the moves sum
    // to zero and the last level returns to GW_h up to rounding. GW_Hm keeps the largest level and
    // is never below 0, since it starts there.
    const double mean = SeriesMean(q.TS_AmbientQn);
    bool cut = false;
    for (std::size_t i = 0; i < n; ++i) {
        const double qr = q.TS_AmbientQr[i].f;
        double qe = q.TS_AmbientQe[i].f;
        double qb = q.TS_AmbientQb[i].f;
        const double qp = q.TS_AmbientQp[i].f;
        const double outflow = q.TS_AmbientQn[i].f;
        const double previous = i == 0 ? q.GW_h : q.TS_SteadyHd[i - 1].f;
        qe = EvaporationFactor(qe, q.GW_h - previous);
        const double level = previous - (outflow - mean) / storage;
        if (level > q.GW_Hm)
            q.GW_Hm = level;
        // These are the same cuts as in the ambient pass, but here they change only the reported
        // flows, not the level set from the ambient outflow.
        if (qr - qe - qb < 0) {
            qe = qr - qb;
            if (qe < 0) {
                qe = 0;
                qb = qr;
                cut = true;
            }
        }
        q.TS_SteadyHd[i].f = level;
        q.TS_SteadyQr[i].f = qr;
        q.TS_SteadyQe[i].f = qe;
        q.TS_SteadyQb[i].f = qb;
        q.TS_SteadyQn[i].f = qe + qb + qp;
        q.TS_SteadyQp[i].f = qp;
    }
    q.CP_Avg_SQe = SeriesMean(q.TS_SteadyQe);
    q.CP_Avg_SQb = SeriesMean(q.TS_SteadyQb);
    q.CP_Avg_SQn = SeriesMean(q.TS_SteadyQn);
    q.CP_Avg_SQp = SeriesMean(q.TS_SteadyQp);
    return cut;
}

bool TAAYM::RunTransient()
{
    TQuat& q = Quat;
    q.GW_Q = 0;
    q.TS_TransQy.clear();
    q.TS_TransQa.clear();
    q.CP_Qrp = q.CP_Qre = 0;
    // Search is instantiated for each factor type that WithFactor can pass; its result tells
    // whether any taken rate cut baseflow.
    const bool cut = WithFactor(q, [this](const auto& factor) { return Search(factor); });
    // The curves stay with the unit until its next run: no spare room behind them.
    q.TS_TransQy.shrink_to_fit();
    q.TS_TransQa.shrink_to_fit();
    q.CP_Qrp = SeriesMean(q.TS_TransQr);
    q.CP_Qre = SeriesMean(q.TS_TransQn);
    q.CP_Avg_TQe = SeriesMean(q.TS_TransQe);
    q.CP_Avg_TQb = SeriesMean(q.TS_TransQb);
    q.CP_Avg_TQn = SeriesMean(q.TS_TransQn);
    q.CP_Avg_TQp = SeriesMean(q.TS_TransQp);
    // Raised to the mean transient outflow when that is larger.
    if (q.CP_Qre > q.CP_Qrp)
        q.CP_Qrp = q.CP_Qre;
    return cut;
}

// The yield search: rates 259.2, 518.4 ... until a rate's assurance falls below
// 10 %. The Temp and Trans series and the curves end exactly as if the rates were
// tried one after the other; only the work series are filled per group of rates.
template <class Factor> bool TAAYM::Search(const Factor& factor)
{
    TQuat& q = Quat;
    const std::size_t n = q.TS_Rainfall.size();
    const double gwh = q.GW_h;
    // Computed once, so each month step multiplies instead of dividing.
    const double inverseStorage = 1.0 / (q.GW_Sy * (q.PH_Area * kSquareMetresPerKm2));
    // Passed to the lanes as the failure limit: the steady pass's largest level plus the dead
    // storage GW_dH.
    const double failureDepth = q.GW_Hm + q.GW_dH;

    SearchScratch& work = ThreadScratch();
    // Years change only when a month's year is greater than the current one.
    work.newYear.assign(n, 0);
    const int firstYear = YearOf(q.TS_Rainfall[0].t);
    int currentYear = firstYear;
    for (std::size_t i = 0; i < n; ++i) {
        const int year = YearOf(q.TS_Rainfall[i].t);
        if (year > currentYear) {
            currentYear = year;
            work.newYear[i] = 1;
        }
    }
    const long long evaluatedYears = currentYear - firstYear;

    work.levels.resize(n * kLanes);
    work.recharge.resize(n);
    work.evaporation.resize(n);
    work.baseflow.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        work.recharge[i] = q.TS_SteadyQr[i].f;
        work.evaporation[i] = q.TS_SteadyQe[i].f;
        work.baseflow[i] = q.TS_SteadyQb[i].f;
    }
    const std::vector<double>& recharge = work.recharge;
    const std::vector<double>& levels = work.levels;

    // Replays month i of a lane from its stored level of the month before.
    auto replay = [&](int lane, std::size_t i, double qp) {
        const double previous = i == 0 ? gwh : levels[(i - 1) * kLanes + lane];
        return StepMonth(factor, previous, gwh, recharge[i], work.evaporation[i], work.baseflow[i], qp,
            inverseStorage);
    };

    double qp = 0;
    int passes = 0;
    bool anyCut = false;
    bool more = true;
    const GroupInputs inputs{work.recharge.data(), work.evaporation.data(), work.baseflow.data(),
        work.newYear.data(), n, gwh, inverseStorage, failureDepth, work.levels.data()};
    const SimulateGroupFn<Factor> simulate = PickSimulateGroup<Factor>(FLaneCode);
    LaneGroup group;
    while (more) {
        std::array<double, kLanes>& rate = group.rate;
        // Each group continues from the last rate taken: the first group gives 259.2, 518.4 and so
        // on, and each later group starts one step above the previous group's last rate.
        double next = qp;
        for (int j = 0; j < kLanes; ++j) {
            next = next + kRateStep;
            rate[j] = next;
        }
        simulate(factor, inputs, group);
        const std::array<int, kLanes>& failedYears = group.failedYears;
        const std::array<std::size_t, kLanes>& tempEnd = group.tempEnd;
        const std::array<double, kLanes>& laneCut = group.cut;

        // Take the rates in order until the search ends.
        int taken = 0;
        int lastPassed = -1;
        for (int j = 0; j < kLanes && more; ++j) {
            ++passes;
            ++taken;
            qp = rate[j];
            // Assurance is the share of evaluated years without failure: 3 failed out of 20 gives
            // 0.85, and a yield 0.85 times the rate. Only a rate with no failed year equals its
            // yield and becomes GW_Q.
            const double ratio = 1 - static_cast<double>(failedYears[j]) / static_cast<double>(evaluatedYears);
            const double qy = qp * ratio;
            if (qy == qp)
                q.GW_Q = qp;
            if (failedYears[j] == 0)
                lastPassed = j;
            q.TS_TransQy.push_back({qp, qy});
            q.TS_TransQa.push_back({qp, ratio * 100});
            anyCut = anyCut || laneCut[j] != 0;
            // An assurance of exactly 10 % goes on; compared in whole numbers.
            if (10LL * failedYears[j] > 9LL * evaluatedYears) {
                more = false;
            } else if (passes >= MaxSearchPasses) {
                FSearchCapped = true;
                more = false;
            }
        }

        // The work series: each month holds the latest rate that still wrote it.
        std::size_t covered = 0;
        // Later rates win the months they reached. With tempEnd 12, 8 and 5 for three taken lanes,
        // lane 2 writes months 0–4, lane 1 months 5–7 and lane 0 months 8–11. Months past every
        // tempEnd keep the values of earlier groups.
        for (int j = taken - 1; j >= 0; --j) {
            for (std::size_t i = covered; i < tempEnd[j]; ++i) {
                const TransientMonth m = replay(j, i, rate[j]);
                q.TS_TempHd[i].f = m.level;
                q.TS_TempQr[i].f = recharge[i];
                q.TS_TempQe[i].f = m.qe;
                q.TS_TempQb[i].f = m.qb;
                q.TS_TempQn[i].f = m.qe + m.qb + rate[j];
            }
            covered = std::max(covered, tempEnd[j]);
        }
        // Every month records the last taken rate, whichever lane wrote it.
        for (TTimeSeries& entry : q.TS_TempQp)
            entry.f = rate[taken - 1];

        // The Trans series come from the group's last rate with no failed year. A group without
        // one leaves the values of an earlier group.
        if (lastPassed >= 0) {
            for (std::size_t i = 0; i < n; ++i) {
                const TransientMonth m = replay(lastPassed, i, rate[lastPassed]);
                q.TS_TransHd[i].f = m.level;
                q.TS_TransQr[i].f = recharge[i];
                q.TS_TransQe[i].f = m.qe;
                q.TS_TransQb[i].f = m.qb;
                q.TS_TransQn[i].f = m.qe + m.qb + rate[lastPassed];
                q.TS_TransQp[i].f = rate[lastPassed];
            }
        }
        // Only the final group writes TS_TransHy, from the stored levels of the last taken rate.
        if (!more) {
            for (std::size_t i = 0; i < n; ++i)
                q.TS_TransHy[i].f = levels[i * kLanes + (taken - 1)];
        }
    }
    return anyCut;
}
