#pragma once
// The base of every assessment object. Each kind hides WriteToStream and
// ReadFromStream with its own; the caller picks the kind's operations by
// ObjType (see object_kinds.h), never by virtual dispatch.

#include "model/inspector.h"
#include "model/properties.h"
#include "model/stream_io.h"

#include <cstdint>
#include <string>

class TObjectBase {
public:
    TObjectBase() = default;
    virtual ~TObjectBase() = default;  // owners hold kinds through base pointers
    TObjectBase(const TObjectBase&) = delete;
    TObjectBase& operator=(const TObjectBase&) = delete;

    std::int32_t ObjType = 0;
    std::int32_t ObjImage = 0;
    std::string ObjName;

    // Reads the next record's kind code; uses no data of any object.
    static std::int32_t GetObjectType(StreamReader& stream) { return stream.readInt32(); }

    // The common head: kind code, image, name.
    void WriteToStream(StreamWriter& stream) const;
    // Image and name; the kind code has been consumed by GetObjectType.
    void ReadFromStream(StreamReader& stream);

    // The study area's page: its caption and its name.
    void Process(ObjectInspector& inspector);

    static const PropertyTable& Properties();
};
