/*
 * Stores a unit as a record and publishes its fields by name. The record is the base head followed
 * by the fields in kRecord, and WriteFields and ReadFields both walk that one list. The property
 * table is a separate list, built once, that also exposes Shape and keeps the declaration order.
 * Shape and the yield model are left out of the record, so reading a record keeps whatever they
 * already hold.
 */
#include "model/object_unit.h"

#include "model/object_table.h"

namespace {
using T = TObjectUnit;
// Record order: ClassEIC comes before ClassSLC, unlike the declaration order.
const RecordField<T> kRecord[] = {
    &T::WKT,         &T::Zone,        &T::Quat,          &T::Scale,       &T::Area,        &T::Level,
    &T::DSL,         &T::SYieldSel,   &T::SYieldDef,     &T::SYieldGRA,   &T::SYieldCal,   &T::ExistingUse,
    &T::FirmYield,   &T::NormalYield, &T::RechargeSel,   &T::RechargeDef, &T::RechargeGRA, &T::RechargeCal,
    &T::RechargeThr, &T::RechargeLim, &T::HydroMAP,      &T::HydroMAR,    &T::HydroMAE,    &T::BaseSelect,
    &T::BaseDefault, &T::BaseHughes,  &T::BasePitman,    &T::BaseSchultz, &T::BaseVTonder, &T::BaseCalculate,
    &T::BaseNoFlow,  &T::ET_Model,    &T::ET_Extinct,    &T::ET_Riparian, &T::ET_Jan,      &T::ET_Feb,
    &T::ET_Mar,      &T::ET_Apr,      &T::ET_May,        &T::ET_Jun,      &T::ET_Jul,      &T::ET_Aug,
    &T::ET_Sep,      &T::ET_Oct,      &T::ET_Nov,        &T::ET_Dec,      &T::RD_Pop,      &T::RD_BHN,
    &T::RD_Dep,      &T::CalBHN,      &T::CalUSE,        &T::CalBFV,      &T::CalAAY,      &T::CalNEW,
    &T::CalRDM,      &T::CalOLD,      &T::CalRES,        &T::AquiferType, &T::Indicator,   &T::VostLevel,
    &T::ClassEIC,    &T::ClassSLC,    &T::ClassWQC,
};
} // namespace

// Creating the yield model here is what lets AAYM() dereference FAAYM on every unit without a
// check; the header's member initialisers supply the zeros and empty texts.
TObjectUnit::TObjectUnit() : FAAYM(std::make_unique<TAAYM>()) {}

void TObjectUnit::WriteToStream(StreamWriter& stream) const
{
    // The base head goes first and ReadFromStream takes it back first; swapping the two calls on
    // one side only would shift every later field.
    TObjectBase::WriteToStream(stream);
    // Each member's type picks the stream call: a double goes to writeDouble and a text to
    // writeText. Inserting a member in the middle of kRecord moves every field after it, for
    // writer and reader alike.
    WriteFields<T>(*this, stream, kRecord);
}

void TObjectUnit::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    // Assigns each field in kRecord order; Shape and FAAYM are not touched, so they keep their
    // values through a read.
    ReadFields<T>(*this, stream, kRecord);
}

const PropertyTable& TObjectUnit::Properties()
{
    // Built on the first call and shared after that. Its names are what the pages bind rows to,
    // matched without regard to letter case.
    static const PropertyTable table = WithBaseProperties({
        Property("Shape", &T::Shape),
        Property("WKT", &T::WKT),
        Property("Zone", &T::Zone),
        Property("Quat", &T::Quat),
        Property("Scale", &T::Scale),
        Property("Area", &T::Area),
        Property("Level", &T::Level),
        Property("DSL", &T::DSL),
        Property("SYieldSel", &T::SYieldSel),
        Property("SYieldDef", &T::SYieldDef),
        Property("SYieldGRA", &T::SYieldGRA),
        Property("SYieldCal", &T::SYieldCal),
        Property("ExistingUse", &T::ExistingUse),
        Property("FirmYield", &T::FirmYield),
        Property("NormalYield", &T::NormalYield),
        Property("RechargeSel", &T::RechargeSel),
        Property("RechargeDef", &T::RechargeDef),
        Property("RechargeGRA", &T::RechargeGRA),
        Property("RechargeCal", &T::RechargeCal),
        Property("RechargeThr", &T::RechargeThr),
        Property("RechargeLim", &T::RechargeLim),
        Property("HydroMAP", &T::HydroMAP),
        Property("HydroMAR", &T::HydroMAR),
        Property("HydroMAE", &T::HydroMAE),
        Property("BaseSelect", &T::BaseSelect),
        Property("BaseDefault", &T::BaseDefault),
        Property("BaseHughes", &T::BaseHughes),
        Property("BasePitman", &T::BasePitman),
        Property("BaseSchultz", &T::BaseSchultz),
        Property("BaseVTonder", &T::BaseVTonder),
        Property("BaseCalculate", &T::BaseCalculate),
        Property("BaseNoFlow", &T::BaseNoFlow),
        Property("ET_Model", &T::ET_Model),
        Property("ET_Extinct", &T::ET_Extinct),
        Property("ET_Riparian", &T::ET_Riparian),
        Property("ET_Jan", &T::ET_Jan),
        Property("ET_Feb", &T::ET_Feb),
        Property("ET_Mar", &T::ET_Mar),
        Property("ET_Apr", &T::ET_Apr),
        Property("ET_May", &T::ET_May),
        Property("ET_Jun", &T::ET_Jun),
        Property("ET_Jul", &T::ET_Jul),
        Property("ET_Aug", &T::ET_Aug),
        Property("ET_Sep", &T::ET_Sep),
        Property("ET_Oct", &T::ET_Oct),
        Property("ET_Nov", &T::ET_Nov),
        Property("ET_Dec", &T::ET_Dec),
        Property("RD_Pop", &T::RD_Pop),
        Property("RD_BHN", &T::RD_BHN),
        Property("RD_Dep", &T::RD_Dep),
        Property("CalBHN", &T::CalBHN),
        Property("CalUSE", &T::CalUSE),
        Property("CalBFV", &T::CalBFV),
        Property("CalAAY", &T::CalAAY),
        Property("CalNEW", &T::CalNEW),
        Property("CalRDM", &T::CalRDM),
        Property("CalOLD", &T::CalOLD),
        Property("CalRES", &T::CalRES),
        Property("AquiferType", &T::AquiferType),
        Property("Indicator", &T::Indicator),
        Property("VostLevel", &T::VostLevel),
        Property("ClassSLC", &T::ClassSLC),
        Property("ClassEIC", &T::ClassEIC),
        Property("ClassWQC", &T::ClassWQC),
    });
    // The reference stays valid for the rest of the program because the table is a function-local
    // static.
    return table;
}
