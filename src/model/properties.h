#pragma once
// Published values of the assessment objects, reached by name (letter case
// ignored). The inspector binds its rows to these names and the edit handler
// picks what to recalculate from them.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class TObjectBase;

// Opaque, non-owning reference to a map feature; the map decides what the id means.
struct ShapeRef {
    std::int64_t id = 0;
    bool empty() const { return id == 0; }
    bool operator==(const ShapeRef&) const = default;
};

enum class PropertyType { Integer, Float, Text, Shape };

using PropertyValue = std::variant<std::int32_t, double, std::string, ShapeRef>;

struct PropertyInfo {
    std::string name;
    PropertyType type;
    std::function<PropertyValue(const TObjectBase&)> get;
    // Converts between integer and floating point; throws std::invalid_argument otherwise.
    std::function<void(TObjectBase&, const PropertyValue&)> set;
};

using PropertyTable = std::vector<PropertyInfo>;

namespace property_detail {
template <class Field> constexpr PropertyType typeOf();
template <> constexpr PropertyType typeOf<std::int32_t>() { return PropertyType::Integer; }
template <> constexpr PropertyType typeOf<double>() { return PropertyType::Float; }
template <> constexpr PropertyType typeOf<std::string>() { return PropertyType::Text; }
template <> constexpr PropertyType typeOf<ShapeRef>() { return PropertyType::Shape; }

template <class Field> Field convert(const PropertyValue& value)
{
    if constexpr (std::is_same_v<Field, std::int32_t> || std::is_same_v<Field, double>) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            return static_cast<Field>(*i);
        if (const auto* d = std::get_if<double>(&value))
            return static_cast<Field>(*d);
    } else if (const auto* v = std::get_if<Field>(&value)) {
        return *v;
    }
    throw std::invalid_argument("property value of the wrong type");
}
} // namespace property_detail

// One table entry bound to a public field of class Obj.
template <class Obj, class Field> PropertyInfo Property(std::string name, Field Obj::*member)
{
    PropertyInfo info;
    info.name = std::move(name);
    info.type = property_detail::typeOf<Field>();
    info.get = [member](const TObjectBase& o) { return PropertyValue(static_cast<const Obj&>(o).*member); };
    info.set = [member](TObjectBase& o, const PropertyValue& v) {
        static_cast<Obj&>(o).*member = property_detail::convert<Field>(v);
    };
    return info;
}

// The object's table, chosen by its kind code; empty for codes that name no kind.
const PropertyTable& PropertiesOf(const TObjectBase& object);
const PropertyInfo* FindProperty(const TObjectBase& object, std::string_view name);
std::optional<PropertyValue> GetProperty(const TObjectBase& object, std::string_view name);
// False when the object has no property of that name.
bool SetProperty(TObjectBase& object, std::string_view name, const PropertyValue& value);

bool SameTextIgnoringCase(std::string_view a, std::string_view b);
