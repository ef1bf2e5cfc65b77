/*
 * Loads one unit's settings and monthly records into its yield model, separates baseflow from the
 * natural flow, runs the model and turns its results into the unit's yearly figures and log lines.
 * YieldUnitRun fixes the order. YieldModelLoad clears the records, the rainfall load sizes them
 * and the flow load fills only what rainfall made room for. YieldBaseflowSeparate then writes the
 * ambient baseflow, and only a unit that passes Validate is run and gets new figures. AppendToLast
 * adds "OK" to the line just written.
 */
#include "app/yield/calc/yield_run.h"

#include "base/day_count.h"
#include "base/number_format.h"
#include "base/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kThresholdStep = 0.001;
// Thresholds are counted in steps; beyond 2^53 steps they would not be exact.
constexpr long long kMaxThresholdSteps = 1LL << 53;
// Dividing a monthly volume in m³ by it gives l/s, as WriteSummary and YieldUnitFigures do.
constexpr double kSecondsPerMonth = 2592;  // 1 l/s over a 30-day month is 2592 m³
const std::string kDashes(48, '-');
const std::string kEquals(48, '=');
const std::string kStars = std::string(": ") + std::string(42, '*');

YieldLoadResult LoadRecord(TAAYM& model, TTimeSeriesArray TQuat::*series, std::vector<YieldRow> rows, double scale)
{
    // The stable sort keeps rows of the same year in the order given.
    std::stable_sort(rows.begin(), rows.end(), [](const YieldRow& a, const YieldRow& b) { return a.YEAR < b.YEAR; });
    TTimeSeriesArray& record = model.Quat.*series;
    // Only an empty record is sized, here by rows times 12, with the row count capped so the size
    // fits an int. A record already sized (flow after rainfall) keeps its length, and extra rows
    // are counted as not taken.
    if (record.empty()) {
        constexpr std::size_t most = std::numeric_limits<int>::max() / 12;
        model.SetArraySize(static_cast<int>(std::min(rows.size(), most) * 12));
    }
    YieldLoadResult result;
    result.RowsGiven = rows.size();
    result.RowsTaken = std::min(rows.size(), record.size() / 12);
    for (std::size_t r = 0; r < result.RowsTaken; ++r) {
        for (int k = 0; k < 12; ++k) {
            // October, November, December, January ... September, all in the row's year.
            TTimeSeries& month = record[12 * r + static_cast<std::size_t>(k)];
            // Example: k 0 gives month 10, k 3 gives (12 % 12) + 1 = 1, and k 11 gives 9.
            month.t = EncodeDate(rows[r].YEAR, (k + 9) % 12 + 1, 1);
            month.f = rows[r].Values[static_cast<std::size_t>(k)] * scale;
        }
    }
    return result;
}

double Threshold(long long steps)
{
    return static_cast<double>(steps) * kThresholdStep;
}

void WriteSummary(YieldLog& log, const std::string& name, const TQuat& q)
{
    // GW_U in l/s times 86.4 m³ per day times 30 days gives m³/month.
    const double use = q.GW_U * 86.4 * 30;
    log.Add(name + kStars);
    log.Add(name + ": Potential Recharge (m³/month) = " + FormatGeneral(RoundTo(q.CP_Qrp, 0)));
    log.Add(name + ": Effective Recharge (m³/month) = " + FormatGeneral(RoundTo(q.CP_Qre, 0)));
    log.Add(name + ": Firm Yield         (m³/month) = " + FormatGeneral(RoundTo(q.GW_Q, 0)));
    log.Add(name + ": Current Use        (m³/month) = " + FormatGeneral(RoundTo(use, 0)));
    log.Add(name + kStars);
    log.Add(name + ": Potential Recharge (l/s)      = " + FormatGeneral(RoundTo(q.CP_Qrp / kSecondsPerMonth, 2)));
    log.Add(name + ": Effective Recharge (l/s)      = " + FormatGeneral(RoundTo(q.CP_Qre / kSecondsPerMonth, 2)));
    log.Add(name + ": Firm Yield         (l/s)      = " + FormatGeneral(RoundTo(q.GW_Q / kSecondsPerMonth, 2)));
    log.Add(name + ": Current Use        (l/s)      = " + FormatGeneral(RoundTo(use / kSecondsPerMonth, 2)));
}

const char* ResultText(int code)
{
    switch (code) {
    case bmAmbient:
        return ": Baseflow modification in ambient state!";
    case bmSteady:
        return ": Baseflow modification in steady state!";
    case bmTransient:
        return ": Baseflow criteria determined firm yield";
    default:
        return ": No baseflow modification took place";
    }
}

} // namespace

void YieldLines::AppendToLast(const std::string& text)
{
    // With no line yet, an empty one is added so the text is not lost.
    if (Lines.empty())
        Lines.emplace_back();
    Lines.back() += text;
}

void YieldModelLoad(TObjectUnit& unit)
{
    TAAYM& model = unit.AAYM();
    TQuat& q = model.Quat;
    q.PH_Name = unit.ObjName;
    q.PH_Area = unit.Area;
    q.GW_h = unit.Level;
    q.GW_U = unit.ExistingUse;
    q.GW_dH = unit.DSL;
    q.RE_Precip = unit.HydroMAP;

    q.GW_Sy = SelectedValue(unit.SYieldSel, unit.SYieldDef, unit.SYieldGRA, unit.SYieldCal);

    if (unit.RechargeThr == "Cave Model") {
        // -1 marks the cave relation; YieldUnitFigures checks for it to take recharge from the
        // model's own series.
        q.RE_Percent = -1;
        q.RE_Limit = -1;
    } else {
        q.RE_Percent = SelectedValue(unit.RechargeSel, unit.RechargeDef, unit.RechargeGRA, unit.RechargeCal);
        q.RE_Limit = unit.RechargeLim;
    }

    // A choice that matches none of the names below keeps the default baseflow.
    q.BF_Baseflow = unit.BaseDefault;
    if (unit.BaseSelect == "Hughes")
        q.BF_Baseflow = unit.BaseHughes;
    else if (unit.BaseSelect == "Pitman")
        q.BF_Baseflow = unit.BasePitman;
    else if (unit.BaseSelect == "Schultz")
        q.BF_Baseflow = unit.BaseSchultz;
    else if (unit.BaseSelect == "VTonder")
        q.BF_Baseflow = unit.BaseVTonder;
    else if (unit.BaseSelect == "Calculated")
        q.BF_Baseflow = unit.BaseCalculate;
    q.BF_NoFlow = unit.BaseNoFlow;

    if (unit.ET_Model == "Linear")
        q.ET_Pow = 1.0;
    else if (unit.ET_Model == "Exponential")
        q.ET_Pow = 2.5;
    else
        q.ET_Pow = 0;
    q.ET_Ext = unit.ET_Extinct;
    q.ET_Rip = unit.ET_Riparian;
    q.ET_Jan = unit.ET_Jan;
    q.ET_Feb = unit.ET_Feb;
    q.ET_Mar = unit.ET_Mar;
    q.ET_Apr = unit.ET_Apr;
    q.ET_May = unit.ET_May;
    q.ET_Jun = unit.ET_Jun;
    q.ET_Jul = unit.ET_Jul;
    q.ET_Aug = unit.ET_Aug;
    q.ET_Sep = unit.ET_Sep;
    q.ET_Oct = unit.ET_Oct;
    q.ET_Nov = unit.ET_Nov;
    q.ET_Dec = unit.ET_Dec;

    // Clears the records so the rainfall load that follows sizes them afresh, since LoadRecord
    // only sizes an empty record.
    model.SetArraySize(0);
}

YieldLoadResult YieldRainfallLoad(TObjectUnit& unit, std::vector<YieldRow> rows)
{
    TAAYM& model = unit.AAYM();
    // Rows are scaled by RE_Precip / 100: a value of 10 with RE_Precip 600 becomes 60.
    return LoadRecord(model, &TQuat::TS_Rainfall, std::move(rows), model.Quat.RE_Precip / 100);
}

YieldLoadResult YieldFlowLoad(TObjectUnit& unit, std::vector<YieldRow> rows)
{
    // Example: Scale 0.5 turns a row value of 2 into 1,000,000.
    return LoadRecord(unit.AAYM(), &TQuat::TS_NatFlow, std::move(rows), unit.Scale * 1000000);
}

double HeroldPass(const TTimeSeriesArray& flow, double h, double PG, double Decay, TTimeSeriesArray& baseflow)
{
    baseflow.resize(flow.size());
    double state = 0;
    double sum = 0;
    for (std::size_t j = 0; j < flow.size(); ++j) {
        const double q = flow[j].f;
        // Only a month above h has quick flow, measured against the filtered state. The state is
        // floored at h, so every later month above h keeps at least h as baseflow. Example with PG
        // 0.001, Decay 0, h 1: q 5 from state 0 gives quick 5 and baseflow 0, and the state rises
        // to 1; the next q 5 gives quick 4 and baseflow 1.
        const double quick = q > h ? q - state : 0;
        state = Decay * state + PG * quick;
        if (state < h)
            state = h;
        baseflow[j].f = q - quick;
        sum += q - quick;
    }
    // Returns the mean baseflow per month, or 0 for an empty flow.
    return flow.empty() ? 0 : sum / static_cast<double>(flow.size());
}

YieldSeparation YieldBaseflowSeparate(TObjectUnit& unit, double PG, double Decay)
{
    TQuat& q = unit.AAYM().Quat;
    YieldSeparation result;
    // Multiplying by 1,000,000 / 12 gives the monthly target the flows are compared with: 1.2
    // gives 100,000. A NaN fails both this test and the <= 0 test, so it is caught here first.
    result.Target = q.BF_Baseflow * 1000000 / 12;
    if (!std::isfinite(result.Target)) {
        result.outcome = YieldSeparation::NotFinite;
        return result;
    }
    if (q.BF_Baseflow <= 0) {
        result.outcome = YieldSeparation::NoTarget;
        return result;
    }
    const TTimeSeriesArray& flow = q.TS_NatFlow;
    double sum = 0;
    double highest = 0;
    // highest starts at 0, so negative months never bring it below 0.
    for (const TTimeSeries& month : flow) {
        sum += month.f;
        highest = std::max(highest, month.f);
    }
    if (!std::isfinite(sum)) {
        result.outcome = YieldSeparation::NotFinite;
        return result;
    }
    result.MeanFlow = flow.empty() ? 0 : sum / static_cast<double>(flow.size());
    if (result.MeanFlow <= 0) {
        result.outcome = YieldSeparation::NoFlow;
        return result;
    }

    // The fewest steps at which no month's flow is above the threshold: there
    // every month is all baseflow and the mean separated baseflow is the mean flow.
    long long all = kMaxThresholdSteps;
    if (highest / kThresholdStep < static_cast<double>(kMaxThresholdSteps)) {
        // The ceil is corrected both ways because highest / 0.001 may round; afterwards
        // Threshold(all) >= highest > Threshold(all - 1), unless all is 1. Example: highest 0.0025
        // gives 3 steps, a threshold of 0.003. Flows too large for exact steps keep 2^53.
        all = std::max(1LL, static_cast<long long>(std::ceil(highest / kThresholdStep)));
        while (Threshold(all) < highest)
            ++all;
        while (all > 1 && Threshold(all - 1) >= highest)
            --all;
    }

    long long steps = all;
    // A target at or above the mean flow cannot be exceeded, so all flow becomes baseflow at the
    // all-steps threshold.
    if (result.Target >= result.MeanFlow) {
        result.outcome = YieldSeparation::Capped;
        result.Target = result.MeanFlow;
    } else {
        // mean(low) does not exceed the target (0 steps is no threshold at all),
        // mean(high) does.
        result.outcome = YieldSeparation::Separated;
        TTimeSeriesArray scratch;
        long long low = 0;
        long long high = all;
        // The bisection keeps the invariant above and stops with high = low + 1, taking the step
        // just past the last one whose mean does not exceed the target. It needs at most about 53
        // passes.
        while (high - low > 1) {
            const long long middle = low + (high - low) / 2;
            if (HeroldPass(flow, Threshold(middle), PG, Decay, scratch) > result.Target)
                high = middle;
            else
                low = middle;
        }
        steps = high;
    }
    result.Threshold = Threshold(steps);
    // The final pass at the chosen threshold writes the ambient baseflow into the model; the
    // passes above only used scratch.
    HeroldPass(flow, result.Threshold, PG, Decay, q.TS_AmbientQb);
    return result;
}

void YieldUnitFigures(TObjectUnit& unit, int reserveUnit)
{
    const TQuat& q = unit.AAYM().Quat;
    // Example: GW_Q 259,200 m³/month gives a FirmYield of 100 l/s.
    unit.FirmYield = RoundTo(q.GW_Q / kSecondsPerMonth, 2);
    unit.NormalYield = unit.Area == 0 ? 0 : RoundTo(unit.FirmYield / unit.Area, 4);
    // Litres per person per day: 0.001 turns litres into m³.
    unit.CalBHN = RoundTo(unit.RD_Dep / 100 * (unit.RD_Pop * unit.RD_BHN) * 365 * 0.001 / 1000000, 4);
    // ExistingUse is in l/s at 86.4 m³/day per l/s, so 10 l/s gives 0.3154 Mm³/a.
    unit.CalUSE = RoundTo(86.4 * unit.ExistingUse * 365 / 1000000, 4);
    unit.CalBFV = RoundTo(q.BF_Baseflow, 4);
    unit.CalAAY = RoundTo(86.4 * unit.FirmYield * 365 / 1000000, 4);
    unit.CalNEW = RoundTo(unit.CalAAY - unit.CalBHN - unit.CalUSE, 4);
    double recharge;
    if (q.RE_Percent == -1) {
        // The cave relation has no percentage: the volume is the model's own
        // mean monthly recharge (mm) over a year on the unit's area.
        double sum = 0;
        for (const TTimeSeries& month : q.TS_Recharge)
            sum += month.f;
        const double mean = q.TS_Recharge.empty() ? 0 : sum / static_cast<double>(q.TS_Recharge.size());
        // The mean monthly mm times 12 gives mm a year, and dividing by 1000 gives metres of water
        // over the area.
        recharge = mean * 12 / 1000 * unit.Area;
    } else {
        recharge = q.RE_Percent / 100 * (unit.HydroMAP / 1000) * unit.Area;
    }
    unit.CalRDM = RoundTo(recharge, 4);
    unit.CalOLD = RoundTo(unit.CalRDM - unit.CalBHN - unit.CalUSE - unit.CalBFV, 4);
    // The share of recharge, in percent, taken by basic human need plus baseflow. Example: BHN
    // 0.01 plus BFV 0.09 of a CalRDM of 1.0 gives 10.
    unit.CalRES = unit.CalRDM == 0 ? 0 : RoundTo((unit.CalBHN + unit.CalBFV) / unit.CalRDM * 100, 4);

    double factor;
    // Example: 0.36 Mm³/a becomes 1,000 m³/day, or 0.36e9 / 31,104,000 ≈ 11.5741 in l/s.
    if (reserveUnit == ruM3PerDay)
        factor = 1000000.0 / 360;  // a 360-day year
    else if (reserveUnit == ruLitresPerSecond)
        factor = 1000000000.0 / 31104000;  // 360 days of 86,400 s
    else
        return;  // Mm³/a as computed
    // CalRES, FirmYield and NormalYield are not in this list, so they are left in their own units
    // whatever unit is chosen.
    for (double* figure : {&unit.CalBHN, &unit.CalUSE, &unit.CalBFV, &unit.CalAAY, &unit.CalNEW, &unit.CalRDM,
             &unit.CalOLD})
        *figure = RoundTo(*figure * factor, 4);
}

void WriteScenarioHeader(YieldLog& log, const std::string& scenarioName)
{
    log.Add(kEquals);
    log.Add("SCENARIO: " + scenarioName);
    log.Add(kEquals);
}

void YieldUnitRun(TObjectUnit& unit, const YieldRowFetch& rainRows, const YieldRowFetch& flowRows,
    int reserveUnit, YieldLog& log)
{
    YieldModelLoad(unit);
    TAAYM& model = unit.AAYM();
    const std::string& name = unit.ObjName;
    log.Add(kDashes);

    log.Add(name + ": Building rainfall record...");
    // The rows are fetched only when this step is reached, after its line is logged.
    std::vector<YieldRow> rainRecord = rainRows();
    const bool noRain = rainRecord.empty();
    YieldRainfallLoad(unit, std::move(rainRecord));
    log.AppendToLast("OK");
    // The input a refusal or an empty flow comes from is named, so it can be put right.
    if (noRain)
        log.Add(name + ": Rain zone \"" + unit.Zone + "\" has no rows in \"WR_Rain\"");

    log.Add(name + ": Building flow record...");
    std::vector<YieldRow> flowRecord = flowRows();
    const bool noFlow = flowRecord.empty();
    // Without rainfall the flow is not loaded, so every flow row is reported below as left out,
    // with room for 0.
    YieldLoadResult flow{flowRecord.size(), 0};
    // Without rainfall rows there is no record for the flow to fill; sizing
    // one by the flow rows would only hide why the unit is refused.
    if (!model.Quat.TS_Rainfall.empty())
        flow = YieldFlowLoad(unit, std::move(flowRecord));
    log.AppendToLast("OK");
    // A missing rain zone already explains the refusal, so a missing quaternary is only reported
    // when rain was found.
    if (noFlow && !noRain)
        log.Add(name + ": Quaternary \"" + unit.Quat + "\" has no rows in \"WR_Flow\": its natural flow is 0");
    if (flow.RowsTaken < flow.RowsGiven) {
        log.Add(name + ": " + std::to_string(flow.RowsGiven - flow.RowsTaken) + " of " +
            std::to_string(flow.RowsGiven) + " flow rows left out: the rainfall record has room for " +
            std::to_string(flow.RowsTaken));
    }

    log.Add(name + ": Initializing Herold method:");
    log.Add(name + ": PG = 0.001");
    log.Add(name + ": Decay = 0.0");
    log.Add(name + ": Performing baseflow separation...");
    // These arguments must match the PG and Decay values just logged.
    const YieldSeparation separation = YieldBaseflowSeparate(unit, 0.001, 0.0);
    log.AppendToLast("OK");
    if (separation.outcome == YieldSeparation::Capped) {
        // The target is recomputed from BF_Baseflow because the separation replaced its own Target
        // with the mean flow.
        const double target = RoundTo(model.Quat.BF_Baseflow * 1000000 / 12, 2);
        log.Add(name + ": Target baseflow (m³/month) = " + FormatGeneral(target) +
            " is not below the mean natural flow (m³/month) = " + FormatGeneral(RoundTo(separation.MeanFlow, 2)) +
            ": all flow taken as baseflow");
    }

    std::string refusal = model.Validate();
    // Validate's reason takes precedence; a non-finite separation only refuses a unit that the
    // model otherwise accepts.
    if (refusal.empty() && separation.outcome == YieldSeparation::NotFinite)
        refusal = "the natural flow or the target baseflow \"Baseflow/EWR\" (BF_Baseflow) is not a finite number";
    // A refused unit is not run, so YieldUnitFigures leaves its figures as they were.
    if (!refusal.empty()) {
        log.Add(name + ": Model not run, the unit is refused: " + refusal);
    } else {
        log.Add(name + ": Running model...");
        const int code = model.Run();
        // The figures are computed from the model's results, so this call must follow Run.
        YieldUnitFigures(unit, reserveUnit);
        log.AppendToLast("OK");
        log.Add(name + ResultText(code));
        if (model.SearchCapped()) {
            log.Add(name + ": Yield search stopped after " + std::to_string(TAAYM::MaxSearchPasses) +
                " pumping rates");
        }
        WriteSummary(log, name, model.Quat);
    }
    log.Add(kDashes);
    log.Add(" ");
}
