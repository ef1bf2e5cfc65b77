/*
 * Stores and loads a borehole's record and lists its properties by name. The record is the base
 * head, then the fields of kRecord in array order, then the head and risk curves. Reading and
 * writing share that order, so any change to kRecord changes the stored layout. SetPumpStep keeps
 * both curves and FPumpStep at one length.
 */
#include "model/object_borehole.h"

#include "model/object_table.h"

#include <algorithm>
#include <stdexcept>

namespace {
using T = TObjectBorehole;
// Record order, before the two curves.
const RecordField<T> kRecord[] = {
    &T::WKT,    &T::X,      &T::Y,      &T::Z,      &T::Q,       &T::QInc,    &T::StatWL,  &T::Strike,
    &T::Yield,  &T::TSel,   &T::TDef,   &T::TCal,   &T::SSel,    &T::SDef,    &T::SCal,    &T::RadSel,
    &T::RadDef, &T::RadCal, &T::RadiusDD, &T::Micro, &T::Param,  &T::ParVal,  &T::ParMin,  &T::ParMax,
    &T::ParAvg, &T::ParLast, &T::AbsHigh, &T::RecHigh, &T::RecLow, &T::AbsLow,
};
} // namespace

void TObjectBorehole::SetPumpStep(std::int32_t AStep)
{
    // The check comes before any resize, so a negative step leaves both curves and FPumpStep
    // unchanged.
    if (AStep < 0)
        throw std::invalid_argument("negative pump step");
    const auto size = static_cast<std::size_t>(AStep);
    FHeadData.resize(size);
    FRiskData.resize(size);
    // FPumpStep is set last, after both curves have the new length.
    FPumpStep = AStep;
}

void TObjectBorehole::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    WriteFields<T>(*this, stream, kRecord);
    stream.writeValueSeries(FHeadData);
    stream.writeValueSeries(FRiskData);
}

void TObjectBorehole::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    ReadFields<T>(*this, stream, kRecord);
    // Each stored count sizes both curves, so a head count that differs from
    // the risk count leaves both at the risk count, the head keeping its first
    // entries. The reader checks each count against the bytes that remain.
    const TValueSeriesArray head = stream.readValueSeries();
    // For example, a stored head of 3 entries and a risk of 5: both are first sized to 3 and the
    // head filled, then the second SetPumpStep grows both to 5, zeroing the head's two new
    // entries, and the risk takes its 5.
    SetPumpStep(static_cast<std::int32_t>(head.size()));
    // The copy fits because the resize just before gave the curve exactly head.size() entries.
    std::copy(head.begin(), head.end(), FHeadData.begin());
    const TValueSeriesArray risk = stream.readValueSeries();
    SetPumpStep(static_cast<std::int32_t>(risk.size()));
    std::copy(risk.begin(), risk.end(), FRiskData.begin());
}

const PropertyTable& TObjectBorehole::Properties()
{
    // Shape is listed but is not in kRecord, so it can be reached by name yet is never stored.
    static const PropertyTable table = WithBaseProperties({
        Property("Shape", &T::Shape),
        Property("WKT", &T::WKT),
        Property("X", &T::X),
        Property("Y", &T::Y),
        Property("Z", &T::Z),
        Property("Q", &T::Q),
        Property("QInc", &T::QInc),
        Property("StatWL", &T::StatWL),
        Property("Strike", &T::Strike),
        Property("Yield", &T::Yield),
        Property("TSel", &T::TSel),
        Property("TDef", &T::TDef),
        Property("TCal", &T::TCal),
        Property("SSel", &T::SSel),
        Property("SDef", &T::SDef),
        Property("SCal", &T::SCal),
        Property("RadSel", &T::RadSel),
        Property("RadDef", &T::RadDef),
        Property("RadCal", &T::RadCal),
        Property("RadiusDD", &T::RadiusDD),
        Property("Micro", &T::Micro),
        Property("Param", &T::Param),
        Property("ParVal", &T::ParVal),
        Property("ParMin", &T::ParMin),
        Property("ParMax", &T::ParMax),
        Property("ParAvg", &T::ParAvg),
        Property("ParLast", &T::ParLast),
        Property("AbsHigh", &T::AbsHigh),
        Property("RecHigh", &T::RecHigh),
        Property("RecLow", &T::RecLow),
        Property("AbsLow", &T::AbsLow),
    });
    return table;
}
