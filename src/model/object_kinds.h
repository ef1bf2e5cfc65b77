#pragma once
// The one table from kind code to a kind's operations. Codes that name no
// kind have no entry: nothing is created for them and dispatch passes over them.
// Adding a kind is one row; a recharge or baseflow method's row also points at
// its method operations (model/method_kinds.h), defined in the method's file.

#include "model/kinds.h"
#include "model/method_kinds.h"
#include "model/object_base.h"

#include <cstdint>
#include <memory>

struct KindOperations {
    std::int32_t code;
    const char* className;
    std::unique_ptr<TObjectBase> (*create)();
    const PropertyTable& (*properties)();
    void (*write)(const TObjectBase&, StreamWriter&);
    void (*read)(TObjectBase&, StreamReader&);
    // Builds the kind's inspector page (the unit's takes the reserve unit text).
    void (*process)(TObjectBase&, ObjectInspector&, const PageContext&);
    // Null for kinds that are no recharge or baseflow method.
    const MethodOperations* method;
};

template <class T>
KindOperations MakeKindOperations(std::int32_t code, const char* className, const MethodOperations* method = nullptr)
{
    return KindOperations{
        code,
        className,
        []() -> std::unique_ptr<TObjectBase> { return std::make_unique<T>(); },
        &T::Properties,
        [](const TObjectBase& o, StreamWriter& s) { static_cast<const T&>(o).WriteToStream(s); },
        [](TObjectBase& o, StreamReader& s) { static_cast<T&>(o).ReadFromStream(s); },
        [](TObjectBase& o, ObjectInspector& i, const PageContext& c) {
            T& self = static_cast<T&>(o);
            if constexpr (requires { self.Process(i, c.reserveUnit); })
                self.Process(i, c.reserveUnit);
            else
                self.Process(i);
        },
        method,
    };
}

// Null for codes that name no kind.
const KindOperations* FindKind(std::int32_t code);

// A fresh object of the kind, with its defaults; ObjType, ObjImage and ObjName
// are left for the creator to set. Null for codes that name no kind.
std::unique_ptr<TObjectBase> CreateObject(std::int32_t code);

// Writes the object's record with its kind's writer; nothing for a non-kind.
void WriteObject(const TObjectBase& object, StreamWriter& stream);

// Builds the object's page with its kind's Process; nothing for a non-kind.
void ProcessObject(TObjectBase& object, ObjectInspector& inspector, const PageContext& context = {});

// The loader's protocol: read the code, create, set ObjType, read the rest.
// Null when the code names no kind; throws StreamError on a bad record.
std::unique_ptr<TObjectBase> ReadObject(StreamReader& stream);
