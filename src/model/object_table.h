#pragma once
// Helpers for the kinds' property tables and records.

#include "model/object_base.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

// The base's three entries, then the kind's own in declaration order.
inline PropertyTable WithBaseProperties(std::initializer_list<PropertyInfo> own)
{
    PropertyTable table = TObjectBase::Properties();
    table.insert(table.end(), own.begin(), own.end());
    return table;
}

// One stored field of kind T. A kind lists its fields once, in record order,
// and both its writer and its reader walk that list, so they cannot disagree.
template <class T> using RecordField = std::variant<std::int32_t T::*, double T::*, std::string T::*>;

template <class T> void WriteFields(const T& object, StreamWriter& stream, std::span<const RecordField<T>> fields)
{
    for (const RecordField<T>& field : fields) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(object.*member)>;
                if constexpr (std::is_same_v<Value, std::int32_t>)
                    stream.writeInt32(object.*member);
                else if constexpr (std::is_same_v<Value, double>)
                    stream.writeDouble(object.*member);
                else
                    stream.writeText(object.*member);
            },
            field);
    }
}

template <class T> void ReadFields(T& object, StreamReader& stream, std::span<const RecordField<T>> fields)
{
    for (const RecordField<T>& field : fields) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(object.*member)>;
                if constexpr (std::is_same_v<Value, std::int32_t>)
                    object.*member = stream.readInt32();
                else if constexpr (std::is_same_v<Value, double>)
                    object.*member = stream.readDouble();
                else
                    object.*member = stream.readText();
            },
            field);
    }
}
