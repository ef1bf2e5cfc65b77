/*
 * Implements the record head shared by every kind and the property access by name. Properties are
 * found through the kind table by ObjType. GetProperty and SetProperty therefore work only for
 * objects whose code names a kind, and they match names without letter case.
 */
#include "model/object_base.h"

#include "model/object_kinds.h"

#include <cctype>

void TObjectBase::WriteToStream(StreamWriter& stream) const
{
    // The kind code is written here but not read back in ReadFromStream, because the loader
    // consumes it first with GetObjectType.
    stream.writeInt32(ObjType);
    stream.writeInt32(ObjImage);
    stream.writeText(ObjName);
}

void TObjectBase::ReadFromStream(StreamReader& stream)
{
    ObjImage = stream.readInt32();
    ObjName = stream.readText();
}

const PropertyTable& TObjectBase::Properties()
{
    static const PropertyTable table = {
        Property("ObjType", &TObjectBase::ObjType),
        Property("ObjImage", &TObjectBase::ObjImage),
        Property("ObjName", &TObjectBase::ObjName),
    };
    return table;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts keep bytes above 127 from reaching tolower as negative values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

const PropertyTable& PropertiesOf(const TObjectBase& object)
{
    // An empty table for codes with no kind, so FindProperty finds nothing instead of failing.
    static const PropertyTable none;
    const KindOperations* ops = FindKind(object.ObjType);
    return ops ? ops->properties() : none;
}

const PropertyInfo* FindProperty(const TObjectBase& object, std::string_view name)
{
    // The first name that matches wins.
    for (const PropertyInfo& info : PropertiesOf(object)) {
        if (SameTextIgnoringCase(info.name, name))
            return &info;
    }
    return nullptr;
}

std::optional<PropertyValue> GetProperty(const TObjectBase& object, std::string_view name)
{
    const PropertyInfo* info = FindProperty(object, name);
    if (!info)
        return std::nullopt;
    return info->get(object);
}

bool SetProperty(TObjectBase& object, std::string_view name, const PropertyValue& value)
{
    const PropertyInfo* info = FindProperty(object, name);
    if (!info)
        return false;
    info->set(object, value);
    return true;
}
