/*
 * Implements the Herold separation, which splits a monthly flow series into a fit series and a
 * yearly groundwater figure, and the chemical mass balance, which derives groundwater flow from
 * three concentrations and a total flow. Each class streams its own fields after the base object's
 * and appends them to the base property table. The method rows pair each input property with a
 * CalculateAs of the class's CalcBaseflow, and read GroundQ through ShareOf.
 */
#include "model/baseflow_methods.h"

#include "base/rounding.h"

#include <algorithm>
#include <cmath>

namespace {
// Builds a new table with the base object's properties first, followed by the class's own in the
// order given.
PropertyTable withBase(std::initializer_list<PropertyInfo> own)
{
    PropertyTable table = TObjectBase::Properties();
    table.insert(table.end(), own.begin(), own.end());
    return table;
}
} // namespace

// ---- Herold ----

void TObjectHerold::SetFlowSize(std::int32_t ASize)
{
    // Clamped before the cast to size_t, so a negative count cannot turn into a huge size.
    ASize = std::max<std::int32_t>(ASize, 0);
    FFlowData.resize(static_cast<std::size_t>(ASize), TTimeSeries{});
    FFitData.resize(static_cast<std::size_t>(ASize), TTimeSeries{});
    FlowSize = ASize;
}

void TObjectHerold::CalcBaseflow()
{
    const std::size_t n = FFlowData.size();
    if (n < 1)
        return;
    // Works on a local series and only swaps it in at the end, so a non-finite result leaves
    // FFitData and GroundQ as they were.
    TTimeSeriesArray fit(n);
    // G starts at QGmax and never drops below it. Example with QGmax 10, PG 50, Decay 0.5: a month
    // of 30 gives e = 20, G = 10 + 5 = 15 and fit 10. A next month of 12 gives e = -3, G = 6,
    // clamped to 10, and fit 15.
    double G = QGmax;
    double S = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double q = FFlowData[i].f;
        // G is still the previous month's storage term here, so e can be
        // negative and the month's baseflow exceed its flow.
        const double e = q > QGmax ? q - G : 0.0;
        G = PG * e / 100 + Decay * G;
        if (G < QGmax)
            G = QGmax;
        S = S + q - e;
        fit[i].f = q - e;
    }
    // The mean monthly fit times 12, divided by a million and rounded to three decimals.
    const double groundQ = RoundTo(S / static_cast<double>(n) * 12 / 1000000, 3);
    // Arithmetic that overflowed leaves the object as it was, like an empty series.
    const bool finite = std::isfinite(groundQ)
        && std::all_of(fit.begin(), fit.end(), [](const TTimeSeries& e) { return std::isfinite(e.f); });
    if (!finite)
        return;
    FFitData.swap(fit);
    GroundQ = groundQ;
}

void TObjectHerold::WriteToStream(StreamWriter& stream) const
{
    // The write order must match the read order in ReadFromStream.
    TObjectBase::WriteToStream(stream);
    stream.writeDouble(PG);
    stream.writeDouble(QGmax);
    stream.writeDouble(Decay);
    stream.writeDouble(GroundQ);
    stream.writeTimeSeries(FFlowData);
}

void TObjectHerold::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    PG = stream.readDouble();
    QGmax = stream.readDouble();
    Decay = stream.readDouble();
    GroundQ = stream.readDouble();
    // The fit series is not stored. After reading, it only has the flow's length, and CalcBaseflow
    // must run again to refill it.
    const TTimeSeriesArray flow = stream.readTimeSeries();
    SetFlowSize(static_cast<std::int32_t>(flow.size()));
    std::copy(flow.begin(), flow.end(), FFlowData.begin());
}

const PropertyTable& TObjectHerold::Properties()
{
    static const PropertyTable table = withBase({
        Property("PG", &TObjectHerold::PG),
        Property("QGmax", &TObjectHerold::QGmax),
        Property("Decay", &TObjectHerold::Decay),
        Property("GroundQ", &TObjectHerold::GroundQ),
        Property("FlowSize", &TObjectHerold::FlowSize),
    });
    return table;
}

// ---- Mass balance ----

void TObjectBalance::CalcBaseflow()
{
    // Reset first, so concentrations that fail either check leave 0. Example: RiverC 30, RunoffC
    // 10, GroundC 50 and TotalQ 2 give 20 / 40 x 2 = 1.000. An overflowing quotient also gives 0.
    GroundQ = 0;
    if (GroundC - RunoffC > 0 && RiverC - RunoffC > 0) {
        const double q = RoundTo((RiverC - RunoffC) / (GroundC - RunoffC) * TotalQ, 3);
        GroundQ = std::isfinite(q) ? q : 0.0;
    }
}

void TObjectBalance::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    stream.writeDouble(RiverC);
    stream.writeDouble(RunoffC);
    stream.writeDouble(GroundC);
    stream.writeDouble(TotalQ);
    stream.writeDouble(GroundQ);
}

void TObjectBalance::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    RiverC = stream.readDouble();
    RunoffC = stream.readDouble();
    GroundC = stream.readDouble();
    TotalQ = stream.readDouble();
    GroundQ = stream.readDouble();
}

const PropertyTable& TObjectBalance::Properties()
{
    static const PropertyTable table = withBase({
        Property("RiverC", &TObjectBalance::RiverC),
        Property("RunoffC", &TObjectBalance::RunoffC),
        Property("GroundC", &TObjectBalance::GroundC),
        Property("TotalQ", &TObjectBalance::TotalQ),
        Property("GroundQ", &TObjectBalance::GroundQ),
    });
    return table;
}

// ------------------------------------------------------------------ method rows

namespace {

const char* const kBaseflowCaption = "Baseflow (Mm\xC2\xB3/a)";

constexpr auto heroldBaseflow = &CalculateAs<TObjectHerold, &TObjectHerold::CalcBaseflow>;
const MethodEditRule kHeroldEdits[] = {
    {"PG", heroldBaseflow, kBaseflowCaption},
    {"QGmax", heroldBaseflow, kBaseflowCaption},
    {"Decay", heroldBaseflow, kBaseflowCaption},
};

constexpr auto balanceBaseflow = &CalculateAs<TObjectBalance, &TObjectBalance::CalcBaseflow>;
const MethodEditRule kBalanceEdits[] = {
    {"RiverC", balanceBaseflow, kBaseflowCaption},
    {"RunoffC", balanceBaseflow, kBaseflowCaption},
    {"GroundC", balanceBaseflow, kBaseflowCaption},
    {"TotalQ", balanceBaseflow, kBaseflowCaption},
};

} // namespace

// The Herold row shows a graph; the balance row leaves hasGraph at its default.
const MethodOperations kHeroldMethod{
    .editRules = kHeroldEdits,
    .hasGraph = true,
    .baseflow = &ShareOf<TObjectHerold, &TObjectHerold::GroundQ>,
};

const MethodOperations kBalanceMethod{
    .editRules = kBalanceEdits,
    .baseflow = &ShareOf<TObjectBalance, &TObjectBalance::GroundQ>,
};
