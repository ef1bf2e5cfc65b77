/*
 * Implements five recharge estimators. Chloride and isotope give a percentage from a few single
 * values. EARTH, SVF and CRD step a fitted water level forward month by month from the rainfall
 * series. Each class writes its base record and then its own doubles in a fixed order, and
 * ReadFromStream reads them back in the same order. The water-level classes then add the rain and
 * level series through shared helpers; the fit itself is never written and is rebuilt by
 * CalcRecharge. The MethodOperations rows at the end bind each class to its editable fields, the
 * calculation rerun after an edit, the values copied from the parent unit, and the field reported
 * as its recharge.
 */
#include "model/recharge_methods.h"

#include "model/object_unit.h"
#include "base/rounding.h"

#include <algorithm>
#include <cmath>

namespace {
// A stored result that overflowed or has no value becomes 0.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// Every base entry comes first and the class's own follow, so base properties keep their positions
// ahead of the derived ones.
PropertyTable withBase(std::initializer_list<PropertyInfo> own)
{
    PropertyTable table = TObjectBase::Properties();
    table.insert(table.end(), own.begin(), own.end());
    return table;
}

// New entries are value-initialised, so t and f start at 0; shrinking drops entries from the end.
void resizeSeries(TTimeSeriesArray& series, std::size_t size) { series.resize(size, TTimeSeries{}); }
} // namespace

// ---- Chloride ----

void TObjectChloride::CalcRainCL()
{
    // A zero, negative, NaN or infinite distance cannot go into the log, so the estimate is set to
    // 0 without computing it.
    if (SeaDist <= 0 || !std::isfinite(SeaDist)) {
        CalcCL = 0;
        return;
    }
    // Example: SeaDist 1 gives log(1000) ≈ 6.908, so v = 11 - 5.181 = 5.819, stored as 5.82.
    // Distances large enough to push v below 0 get 0.001, so a valid distance never yields a zero
    // estimate.
    double v = 11 - 0.75 * std::log(SeaDist * 1000);
    if (v < 0)
        v = 0.001;
    // Only CalcCL is written; RainCL, which CalcRecharge uses, stays whatever the user entered.
    CalcCL = finiteOrZero(RoundTo(v, 2));
}

void TObjectChloride::CalcRecharge()
{
    // Cleared first so a zero BoreCL leaves 0 rather than the previous result. Example: RainCL
    // 5.82 and BoreCL 291 give 5.82 / 291 * 100 = 2.00.
    RechCL = 0;
    if (BoreCL != 0)
        RechCL = finiteOrZero(RoundTo(RainCL / BoreCL * 100, 2));
}

void TObjectChloride::WriteToStream(StreamWriter& stream) const
{
    // No field tags are written, so any added field must go at the same place here and in
    // ReadFromStream, or every later field is read into the wrong member.
    TObjectBase::WriteToStream(stream);
    stream.writeDouble(SeaDist);
    stream.writeDouble(CalcCL);
    stream.writeDouble(RainCL);
    stream.writeDouble(BoreCL);
    stream.writeDouble(RechCL);
}

void TObjectChloride::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    SeaDist = stream.readDouble();
    CalcCL = stream.readDouble();
    RainCL = stream.readDouble();
    BoreCL = stream.readDouble();
    RechCL = stream.readDouble();
}

const PropertyTable& TObjectChloride::Properties()
{
    // Built on the first call and returned by reference from then on; each later call gets the
    // same table.
    static const PropertyTable table = withBase({
        Property("SeaDist", &TObjectChloride::SeaDist),
        Property("CalcCL", &TObjectChloride::CalcCL),
        Property("RainCL", &TObjectChloride::RainCL),
        Property("BoreCL", &TObjectChloride::BoreCL),
        Property("RechCL", &TObjectChloride::RechCL),
    });
    return table;
}

// ---- Isotope ----

void TObjectIsotope::CalcRecharge()
{
    // Reset first, so a zero Diff2H or MAP yields 0 instead of a stale value.
    RechISO = 0;
    if (Diff2H != 0 && MAP != 0) {
        // Squaring makes the sign of Diff2H irrelevant. Example: Diff2H 10 gives (20/10)^2 = 4,
        // and with MAP 400 the result is 4 / 400 * 100 = 1.00. Diff2H 2 gives 100, which the cap
        // lowers to 20.
        double r = std::pow(20 / Diff2H, 2);
        if (r > 20)
            r = 20;
        RechISO = finiteOrZero(RoundTo(r / MAP * 100, 2));
    }
}

void TObjectIsotope::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    stream.writeDouble(MAP);
    stream.writeDouble(Diff2H);
    stream.writeDouble(RechISO);
}

void TObjectIsotope::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    MAP = stream.readDouble();
    Diff2H = stream.readDouble();
    RechISO = stream.readDouble();
}

const PropertyTable& TObjectIsotope::Properties()
{
    static const PropertyTable table = withBase({
        Property("MAP", &TObjectIsotope::MAP),
        Property("Diff2H", &TObjectIsotope::Diff2H),
        Property("RechISO", &TObjectIsotope::RechISO),
    });
    return table;
}

// ---- Shared by EARTH, SVF and CRD ----

void TWaterLevelMethod::SetRainSize(std::int32_t ASize)
{
    // Negative sizes clamp to 0. Rain and fit are resized together so each fitted step has a
    // rainfall entry; the level series keeps its own length.
    ASize = std::max<std::int32_t>(ASize, 0);
    resizeSeries(FRainData, static_cast<std::size_t>(ASize));
    resizeSeries(FFitData, static_cast<std::size_t>(ASize));
    RainSize = ASize;
}

void TWaterLevelMethod::SetLevelSize(std::int32_t ASize)
{
    ASize = std::max<std::int32_t>(ASize, 0);
    resizeSeries(FLevelData, static_cast<std::size_t>(ASize));
    LevelSize = ASize;
}

void TWaterLevelMethod::writeSeries(StreamWriter& stream) const
{
    stream.writeTimeSeries(FRainData);
    stream.writeTimeSeries(FLevelData);
}

void TWaterLevelMethod::readSeries(StreamReader& stream)
{
    // The bounded reader checks each count against what remains before
    // anything is sized.
    const TTimeSeriesArray rain = stream.readTimeSeries();
    // The count came from a non-negative int32, so converting it back keeps its value. The fit is
    // resized with the rain but holds zeros until CalcRecharge runs.
    SetRainSize(static_cast<std::int32_t>(rain.size()));
    std::copy(rain.begin(), rain.end(), FRainData.begin());
    const TTimeSeriesArray level = stream.readTimeSeries();
    SetLevelSize(static_cast<std::int32_t>(level.size()));
    std::copy(level.begin(), level.end(), FLevelData.begin());
}

// Serves as the starting value of every fit, so an empty level series starts the fit at 0.
double TWaterLevelMethod::firstLevel() const { return FLevelData.empty() ? 0.0 : FLevelData.front().f; }

bool TWaterLevelMethod::storeFit(TTimeSeriesArray& fit)
{
    // A single NaN or infinite step rejects the whole fit and leaves the previous one in place. On
    // success, the caller's array receives the old fit through the swap.
    const bool finite = std::all_of(fit.begin(), fit.end(), [](const TTimeSeries& e) { return std::isfinite(e.f); });
    if (finite)
        FFitData.swap(fit);
    return finite;
}

// ---- EARTH ----

void TObjectEarth::CalcRecharge()
{
    // A zero or negative resistance or specific yield would divide by zero or give no meaningful
    // step, so the previous fit is kept.
    if (Resistance <= 0 || SYield <= 0)
        return;
    // RechERH is the user's percentage input here, not a result: 10 becomes the fraction 0.1.
    const double a = RechERH / 100;
    const std::size_t n = FRainData.size();
    TTimeSeriesArray fit(n);
    if (n > 0)
        fit[0].f = firstLevel();
    // Each step decays the previous level by 1/Resistance and adds the previous month's rain,
    // divided by 1000, times the fraction over specific yield. Example: previous 5, Resistance 10,
    // a 0.1, rain 100, SYield 0.05 give 5 - 0.5 + 0.2 = 4.7.
    for (std::size_t i = 1; i < n; ++i)
        fit[i].f = fit[i - 1].f - fit[i - 1].f / Resistance + a * (FRainData[i - 1].f / 1000) / SYield;
    // The result is not needed here: an overflowing run simply keeps the old fit.
    storeFit(fit);
}

void TObjectEarth::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    stream.writeDouble(RechERH);
    stream.writeDouble(Resistance);
    stream.writeDouble(SYield);
    writeSeries(stream);
}

void TObjectEarth::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    RechERH = stream.readDouble();
    Resistance = stream.readDouble();
    SYield = stream.readDouble();
    readSeries(stream);
}

const PropertyTable& TObjectEarth::Properties()
{
    static const PropertyTable table = withBase({
        Property("RechERH", &TObjectEarth::RechERH),
        Property("Resistance", &TObjectEarth::Resistance),
        Property("SYield", &TObjectEarth::SYield),
        Property("RainSize", &TObjectEarth::RainSize),
        Property("LevelSize", &TObjectEarth::LevelSize),
    });
    return table;
}

// ---- SVF ----

void TObjectSVF::CalcRecharge()
{
    // The same guard as EARTH: without a positive area and specific yield, the old fit stays.
    if (Area <= 0 || SYield <= 0)
        return;
    // Each step adds a fixed net-flow rise of (qin - qout) / (SYield * A). Example: Inflow 1000,
    // Outflow 500, Area 1 and SYield 0.1 give 15000 / 100000 = 0.15 per step.
    const double A = Area * 1000000;
    const double qin = Inflow * 30;
    const double qout = Outflow * 30;
    const double a = RechSVF / 100;
    const std::size_t n = FRainData.size();
    TTimeSeriesArray fit(n);
    if (n > 0)
        fit[0].f = firstLevel();
    // Unlike EARTH, there is no decay term, so the level keeps accumulating rain recharge and the
    // constant net flow month after month.
    for (std::size_t i = 1; i < n; ++i)
        fit[i].f = a * (FRainData[i - 1].f / 1000) / SYield + fit[i - 1].f + (qin - qout) / (SYield * A);
    storeFit(fit);
}

void TObjectSVF::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    stream.writeDouble(RechSVF);
    stream.writeDouble(SYield);
    stream.writeDouble(Inflow);
    stream.writeDouble(Outflow);
    writeSeries(stream);
}

void TObjectSVF::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    RechSVF = stream.readDouble();
    SYield = stream.readDouble();
    Inflow = stream.readDouble();
    Outflow = stream.readDouble();
    readSeries(stream);
}

const PropertyTable& TObjectSVF::Properties()
{
    static const PropertyTable table = withBase({
        Property("Area", &TObjectSVF::Area),
        Property("RechSVF", &TObjectSVF::RechSVF),
        Property("SYield", &TObjectSVF::SYield),
        Property("Inflow", &TObjectSVF::Inflow),
        Property("Outflow", &TObjectSVF::Outflow),
        Property("RainSize", &TObjectSVF::RainSize),
        Property("LevelSize", &TObjectSVF::LevelSize),
    });
    return table;
}

// ---- CRD ----

void TObjectCRD::CalcRecharge()
{
    // S stays 0 when the guard below fails, so with n > 0 and MAP > 0, RechCRD is then reset to 0.
    // With n = 0 or MAP ≤ 0, RechCRD keeps its previous value.
    double S = 0;
    const std::size_t n = FRainData.size();
    if (Area > 0 && SYield > 0) {
        const double A = Area * 1000000;
        const double qin = Inflow * 30;
        const double qout = Outflow * 30;
        // Example: Cutoff 120 gives 120 / 12 / 1000 = 0.01 per step, on the same scale as rain
        // divided by 1000.
        const double c = Cutoff / 12 / 1000;
        TTimeSeriesArray fit(n);
        if (n > 0)
            fit[0].f = firstLevel();
        for (std::size_t i = 1; i < n; ++i) {
            // Rain below the cutoff makes d negative, lowering both the sum and the level.
            // Example: rain 50, c 0.01 and Fraction 0.5 give d = (0.05 - 0.01) * 0.5 = 0.02.
            const double d = (FRainData[i - 1].f / 1000 - c) * Fraction;
            // The final percentage comes from this sum. Example: S 0.22 with n 12 and MAP 550
            // gives 0.22 * 12000 / 12 = 220, then 220 / 550 * 100 = 40.0.
            S = S + d;
            fit[i].f = d / SYield + fit[i - 1].f + (qin - qout) / (SYield * A);
        }
        // An overflowing run counts as a skipped one: fit untouched, sum 0.
        if (!std::isfinite(S) || !storeFit(fit))
            S = 0;
    }
    // The sum has n-1 terms and is divided by n.
    if (n > 0 && MAP > 0)
        RechCRD = finiteOrZero(RoundTo(S * 12 * 1000 / static_cast<double>(n) / MAP * 100, 1));
}

// MAP and Area are not written, because takeFromUnit in kCRDMethod supplies them from the parent
// unit.
void TObjectCRD::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    stream.writeDouble(RechCRD);
    stream.writeDouble(Fraction);
    stream.writeDouble(Cutoff);
    stream.writeDouble(SYield);
    stream.writeDouble(Inflow);
    stream.writeDouble(Outflow);
    writeSeries(stream);
}

void TObjectCRD::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    RechCRD = stream.readDouble();
    Fraction = stream.readDouble();
    Cutoff = stream.readDouble();
    SYield = stream.readDouble();
    Inflow = stream.readDouble();
    Outflow = stream.readDouble();
    readSeries(stream);
}

const PropertyTable& TObjectCRD::Properties()
{
    static const PropertyTable table = withBase({
        Property("MAP", &TObjectCRD::MAP),
        Property("Area", &TObjectCRD::Area),
        Property("RechCRD", &TObjectCRD::RechCRD),
        Property("Fraction", &TObjectCRD::Fraction),
        Property("Cutoff", &TObjectCRD::Cutoff),
        Property("SYield", &TObjectCRD::SYield),
        Property("Inflow", &TObjectCRD::Inflow),
        Property("Outflow", &TObjectCRD::Outflow),
        Property("RainSize", &TObjectCRD::RainSize),
        Property("LevelSize", &TObjectCRD::LevelSize),
    });
    return table;
}

// ------------------------------------------------------------------ method rows

namespace {

// These captions are shared by rows of several methods.
const char* const kRechargeCaption = "Recharge (%)";
const char* const kSpecificYieldCaption = "Specific Yield";
const char* const kInflowCaption = "Inflow (m\xC2\xB3/d)";
const char* const kOutflowCaption = "Outflow (m\xC2\xB3/d)";

// One CalculateAs instantiation per class and member; the same pointer serves every field that
// reruns that calculation.
constexpr auto chlorideRecharge = &CalculateAs<TObjectChloride, &TObjectChloride::CalcRecharge>;
// Editing SeaDist reruns only CalcRainCL, which updates CalcCL. RechCL changes only when RainCL or
// BoreCL is edited.
const MethodEditRule kChlorideEdits[] = {
    {"SeaDist", &CalculateAs<TObjectChloride, &TObjectChloride::CalcRainCL>, "Estimated Rain Cl (mg/l)"},
    {"RainCL", chlorideRecharge, kRechargeCaption},
    {"BoreCL", chlorideRecharge, kRechargeCaption},
};

// Only Diff2H is listed, because MAP is not user-edited here but copied from the unit by
// takeFromUnit.
const MethodEditRule kIsotopeEdits[] = {
    {"Diff2H", &CalculateAs<TObjectIsotope, &TObjectIsotope::CalcRecharge>, kRechargeCaption},
};

// Each of the three EARTH inputs reruns the whole simulation from the first level.
constexpr auto earthRecharge = &CalculateAs<TObjectEarth, &TObjectEarth::CalcRecharge>;
const MethodEditRule kEarthEdits[] = {
    {"RechERH", earthRecharge, kRechargeCaption},
    {"Resistance", earthRecharge, "Resistance"},
    {"SYield", earthRecharge, kSpecificYieldCaption},
};

constexpr auto svfRecharge = &CalculateAs<TObjectSVF, &TObjectSVF::CalcRecharge>;
const MethodEditRule kSVFEdits[] = {
    {"RechSVF", svfRecharge, kRechargeCaption},
    {"SYield", svfRecharge, kSpecificYieldCaption},
    {"Inflow", svfRecharge, kInflowCaption},
    {"Outflow", svfRecharge, kOutflowCaption},
};

constexpr auto crdRecharge = &CalculateAs<TObjectCRD, &TObjectCRD::CalcRecharge>;
const MethodEditRule kCRDEdits[] = {
    {"Fraction", crdRecharge, "Fraction"},
    {"Cutoff", crdRecharge, "Cutoff (mm/a)"},
    {"SYield", crdRecharge, kSpecificYieldCaption},
    {"Inflow", crdRecharge, kInflowCaption},
    {"Outflow", crdRecharge, kOutflowCaption},
};

} // namespace

// Chloride has no graph and copies nothing from the unit; its reported recharge is RechCL.
const MethodOperations kChlorideMethod{
    .editRules = kChlorideEdits,
    .recharge = &ShareOf<TObjectChloride, &TObjectChloride::RechCL>,
};

const MethodOperations kIsotopeMethod{
    .editRules = kIsotopeEdits,
    .takeFromUnit = [](TObjectBase& method, const TObjectUnit& unit) {
        // The cast relies on this row being used only with TObjectIsotope objects. The copied MAP
        // feeds the next CalcRecharge.
        static_cast<TObjectIsotope&>(method).MAP = unit.HydroMAP;
    },
    .recharge = &ShareOf<TObjectIsotope, &TObjectIsotope::RechISO>,
};

// EARTH reports RechERH, the percentage the user calibrates against the levels, and also exposes
// SYield.
const MethodOperations kEarthMethod{
    .editRules = kEarthEdits,
    .hasGraph = true,
    .recharge = &ShareOf<TObjectEarth, &TObjectEarth::RechERH>,
    .specificYield = &ShareOf<TObjectEarth, &TObjectEarth::SYield>,
};

const MethodOperations kSVFMethod{
    .editRules = kSVFEdits,
    .hasGraph = true,
    .takeFromUnit = [](TObjectBase& method, const TObjectUnit& unit) {
        // Area is copied on each call rather than stored, since the SVF record does not hold it.
        static_cast<TObjectSVF&>(method).Area = unit.Area;
    },
    .recharge = &ShareOf<TObjectSVF, &TObjectSVF::RechSVF>,
};

// Every edit of a CRD object can move its recharge, so that row is shown again.
const MethodOperations kCRDMethod{
    .editRules = kCRDEdits,
    .refreshAfterEveryEdit = kRechargeCaption,
    .hasGraph = true,
    .takeFromUnit = [](TObjectBase& method, const TObjectUnit& unit) {
        // CRD needs both values: MAP for the final percentage and Area for the net-flow term of
        // each step.
        auto& crd = static_cast<TObjectCRD&>(method);
        crd.MAP = unit.HydroMAP;
        crd.Area = unit.Area;
    },
    .recharge = &ShareOf<TObjectCRD, &TObjectCRD::RechCRD>,
};
