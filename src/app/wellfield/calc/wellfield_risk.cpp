/*
 * Rates each borehole's sustainability risk along its head curve with the fuzzy rating.
 * WriteRiskInputs fills the five input rows once per borehole from the well field's favourable and
 * unfavourable values and the borehole's own values. rateCurve then sets the X0 of the drawdown
 * and pumping rows at each sub-step and calls CalcFuzzyRisk. WellfieldRiskCalc runs rateCurve over
 * the list in one of two ways: on the calling thread with the caller's rows, or side by side with
 * a copy of the rows per borehole. The parallel path then copies the last borehole's rows back, so
 * both paths leave the same rows behind.
 */
#include "app/wellfield/calc/wellfield_risk.h"

#include "app/shell/calc/ordered_work.h"
#include "app/wellfield/calc/wellfield_drawdown.h"
#include "model/fuzzy_logic.h"
#include "model/object_borehole.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"

#include <stdexcept>

namespace {

constexpr int kSubSteps = 60;

// Looks up an input row by ID and throws FuzzyError when it is missing, so callers can hold the
// returned reference without a null check.
FuzzyInputRow& row(MemoryInputTable& inputs, int id)
{
    FuzzyInputRow* found = inputs.find(id);
    if (!found)
        throw FuzzyError("Fuzzy input row ID = " + std::to_string(id) + " is missing from \"SusInputs\"");
    return *found;
}

void setRow(MemoryInputTable& inputs, int id, double X1, double Favourable, double Unfavourable)
{
    FuzzyInputRow& r = row(inputs, id);
    r.X1 = X1;
    r.Favourable = Favourable;
    r.Unfavourable = Unfavourable;
}

// Resets the progress display however the rating ends.
struct ProgressReset {
    // A reference, so the caller's progress function must outlive this guard; the destructor
    // reports 0 both on a normal return and while an exception unwinds.
    const std::function<void(int)>& progress;
    ~ProgressReset()
    {
        if (progress)
            progress(0);
    }
};

TValueSeriesArray rateCurve(TFuzzyLogic& fuzzy, const TObjectWellfield& wellfield, const RiskWell& well,
                            const TValueSeriesArray& head, double recharge, int steps, double stepHours,
                            const FuzzyRuleTable& rules, MemoryInputTable& inputs)
{
    // Negative steps count as zero and give one entry; 3 steps give 181 entries, the size the
    // drawdown run gives each head array.
    const std::size_t count = static_cast<std::size_t>(steps < 0 ? 0 : steps) * kSubSteps + 1;
    if (head.size() != count)
        throw std::invalid_argument("well-field risk: the head curve does not fit the pumping schedule");
    WriteRiskInputs(wellfield, well, recharge, inputs);
    // These references are taken after WriteRiskInputs has filled the rows; only their X0 changes
    // from sub-step to sub-step.
    FuzzyInputRow& drawdown = row(inputs, 0);
    FuzzyInputRow& pumping = row(inputs, 2);
    TValueSeriesArray risk(count);
    const double delta = stepHours / 24 / kSubSteps;
    for (int p = 0; p < steps; ++p) {
        // The rate in force during step p: Q 2, QInc 0.5 and p 3 give 3.5 l/s.
        const double rate = p * well.QInc + well.Q;
        for (int m = 0; m < kSubSteps; ++m) {
            const std::size_t n = static_cast<std::size_t>(kSubSteps * p + m + 1);
            drawdown.X0 = head[n].y;
            pumping.X0 = rate;
            // Hours at the sub-step's start, one sub-step before the head entry: with 24-hour
            // steps, n 61 (p 1, m 0) gets 24 h while head entry 61 holds 24.4 h.
            risk[n].x = (kSubSteps * p + m) * delta * 24;
            risk[n].y = fuzzy.CalcFuzzyRisk(rules, inputs);
            // Entry 0 has no sub-step of its own, so it copies the first rated entry; with zero
            // steps it keeps its default value.
            if (n == 1)
                risk[0] = risk[1];
        }
    }
    return risk;
}

} // namespace

double WellfieldRiskRecharge(const std::string& RechargeSel, double RechargeDef, double RechargeGRA,
                             double RechargeCal)
{
    return SelectedValue(RechargeSel, RechargeDef, RechargeGRA, RechargeCal);
}

RiskWell RiskWellOf(const TObjectBorehole& borehole)
{
    return {borehole.Q, borehole.QInc, borehole.StatWL, borehole.Strike, borehole.Yield, BoreholeS(borehole)};
}

void WriteRiskInputs(const TObjectWellfield& wellfield, const RiskWell& well, double recharge,
                     MemoryInputTable& inputs)
{
    // Row 0's X1 is the strike depth minus the static water level.
    setRow(inputs, 0, well.Strike - well.StatWL, wellfield.DrawdownF, wellfield.DrawdownU);
    setRow(inputs, 1, 1, wellfield.BlowYieldF, wellfield.BlowYieldU);
    row(inputs, 1).X0 = well.Yield;
    setRow(inputs, 2, well.Yield, wellfield.PumpingF, wellfield.PumpingU);
    setRow(inputs, 3, 1, wellfield.AquiferF, wellfield.AquiferU);
    row(inputs, 3).X0 = well.S;
    setRow(inputs, 4, 1, wellfield.RechargeF, wellfield.RechargeU);
    row(inputs, 4).X0 = recharge;
}

TValueSeriesArray WellfieldRiskCurve(const TObjectWellfield& wellfield, const RiskWell& well,
                                     const TValueSeriesArray& head, double recharge, int steps, double stepHours,
                                     const FuzzyRuleTable& rules, MemoryInputTable& inputs)
{
    TFuzzyLogic fuzzy;
    return rateCurve(fuzzy, wellfield, well, head, recharge, steps, stepHours, rules, inputs);
}

std::vector<TValueSeriesArray> WellfieldRiskCalc(const TObjectWellfield& wellfield,
                                                 const std::vector<RiskWell>& wells,
                                                 const std::vector<const TValueSeriesArray*>& heads,
                                                 double recharge, int steps, double stepHours,
                                                 const FuzzyRuleTable& rules, MemoryInputTable& inputs,
                                                 const std::function<void(int)>& progress,
                                                 WellfieldRunControl* control)
{
    if (heads.size() != wells.size())
        throw std::invalid_argument("well-field risk: one head curve per borehole");
    ProgressReset reset{progress};
    // Every curve is checked before any rating starts, so a null pointer fails before any work is
    // done.
    for (const TValueSeriesArray* head : heads)
        if (!head)
            throw std::invalid_argument("well-field risk: missing head curve");
    std::vector<TValueSeriesArray> curves;
    // Without control, or with one thread, a single TFuzzyLogic and the caller's rows serve each
    // borehole in turn, and progress hears each position.
    if (!control || control->Threads <= 1) {
        TFuzzyLogic fuzzy;
        curves.reserve(wells.size());
        for (std::size_t i = 0; i < wells.size(); ++i) {
            if (control)
                control->CheckStop();
            if (progress)
                progress(static_cast<int>(i));
            curves.push_back(
                rateCurve(fuzzy, wellfield, wells[i], *heads[i], recharge, steps, stepHours, rules, inputs));
            if (control)
                control->Step();
        }
        return curves;
    }
    // Every input row a rating reads is written for its borehole first, so a
    // copy of the rows per borehole rates exactly as the shared rows would.
    curves.resize(wells.size());
    // Starts as a copy of the caller's rows, so an empty list leaves inputs as they were.
    MemoryInputTable last = inputs;
    ParallelFor(wells.size(), control->Threads, [&](std::size_t i) {
        control->CheckStop();
        // Each task copies the caller's rows, which no task writes, so no task sees another's X0
        // values.
        MemoryInputTable own = inputs;
        TFuzzyLogic fuzzy;
        curves[i] = rateCurve(fuzzy, wellfield, wells[i], *heads[i], recharge, steps, stepHours, rules, own);
        // Only the last borehole's task writes last, so no two tasks touch it.
        if (i + 1 == wells.size())
            last = std::move(own);
        control->Step();
    });
    inputs = std::move(last);
    return curves;
}
