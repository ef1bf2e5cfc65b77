/*
 * Stores a well field as the base head followed by its pumping settings, risk-input limits and
 * thresholds, and publishes the same fields by name. The record list and the property table give
 * the fields in the same order, and each is set up once.
 */
#include "model/object_wellfield.h"

#include "model/object_table.h"

namespace {
using T = TObjectWellfield;
// PumpSteps is an int32 and goes through writeInt32 and readInt32; every other field here is a
// double.
const RecordField<T> kRecord[] = {
    &T::PumpSteps,  &T::PumpHours, &T::DrawdownF, &T::DrawdownU, &T::BlowYieldF, &T::BlowYieldU,
    &T::PumpingF,   &T::PumpingU,  &T::AquiferF,  &T::AquiferU,  &T::RechargeF,  &T::RechargeU,
    &T::AbsHigh,    &T::RecHigh,   &T::RecLow,    &T::AbsLow,
};
} // namespace

void TObjectWellfield::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    WriteFields<T>(*this, stream, kRecord);
}

void TObjectWellfield::ReadFromStream(StreamReader& stream)
{
    // Reading overwrites all sixteen fields, so the header's starting values last only until a
    // record is read into the object.
    TObjectBase::ReadFromStream(stream);
    ReadFields<T>(*this, stream, kRecord);
}

const PropertyTable& TObjectWellfield::Properties()
{
    static const PropertyTable table = WithBaseProperties({
        Property("PumpSteps", &T::PumpSteps),
        Property("PumpHours", &T::PumpHours),
        Property("DrawdownF", &T::DrawdownF),
        Property("DrawdownU", &T::DrawdownU),
        Property("BlowYieldF", &T::BlowYieldF),
        Property("BlowYieldU", &T::BlowYieldU),
        Property("PumpingF", &T::PumpingF),
        Property("PumpingU", &T::PumpingU),
        Property("AquiferF", &T::AquiferF),
        Property("AquiferU", &T::AquiferU),
        Property("RechargeF", &T::RechargeF),
        Property("RechargeU", &T::RechargeU),
        Property("AbsHigh", &T::AbsHigh),
        Property("RecHigh", &T::RecHigh),
        Property("RecLow", &T::RecLow),
        Property("AbsLow", &T::AbsLow),
    });
    return table;
}
