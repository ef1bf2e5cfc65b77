/*
 * Stores and loads the records of no-flow lines, rivers and wetlands and lists their properties.
 * After the base head, a no-flow line writes only its WKT. River and wetland share a templated
 * record of WKT, T and i and a templated property table, so their stored layout and properties
 * change for both at once.
 */
#include "model/object_boundaries.h"

#include "model/object_table.h"

namespace {
// One array per class, listing the fields in the order the record stores them.
template <class Obj> const RecordField<Obj> kBoundaryRecord[] = {&Obj::WKT, &Obj::T, &Obj::i};

template <class Obj> const PropertyTable& BoundaryProperties()
{
    // The static sits inside a function template, so river and wetland each get their own table,
    // built on the first call.
    static const PropertyTable table = WithBaseProperties({
        Property("Shape", &Obj::Shape),
        Property("WKT", &Obj::WKT),
        Property("T", &Obj::T),
        Property("i", &Obj::i),
    });
    return table;
}
} // namespace

void TObjectNoflow::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    // Only the WKT follows the head, so a no-flow record reads back with exactly these two steps.
    stream.writeText(WKT);
}

void TObjectNoflow::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    WKT = stream.readText();
}

const PropertyTable& TObjectNoflow::Properties()
{
    static const PropertyTable table = WithBaseProperties({
        Property("Shape", &TObjectNoflow::Shape),
        Property("WKT", &TObjectNoflow::WKT),
    });
    return table;
}

void TObjectRiver::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    WriteFields<TObjectRiver>(*this, stream, kBoundaryRecord<TObjectRiver>);
}

void TObjectRiver::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    ReadFields<TObjectRiver>(*this, stream, kBoundaryRecord<TObjectRiver>);
}

const PropertyTable& TObjectRiver::Properties() { return BoundaryProperties<TObjectRiver>(); }

void TObjectWetland::WriteToStream(StreamWriter& stream) const
{
    TObjectBase::WriteToStream(stream);
    WriteFields<TObjectWetland>(*this, stream, kBoundaryRecord<TObjectWetland>);
}

void TObjectWetland::ReadFromStream(StreamReader& stream)
{
    TObjectBase::ReadFromStream(stream);
    ReadFields<TObjectWetland>(*this, stream, kBoundaryRecord<TObjectWetland>);
}

const PropertyTable& TObjectWetland::Properties() { return BoundaryProperties<TObjectWetland>(); }
