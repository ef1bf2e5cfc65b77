#pragma once
// The boundaries of a well field drawn on the map: no-flow lines, rivers and
// wetlands. River and wetland share one layout.

#include "model/object_base.h"

#include <string>

class TObjectNoflow : public TObjectBase {
public:
    ShapeRef Shape;  // the line in "[NOFLOW]"; not owned, not stored
    std::string WKT;

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);

    void Process(ObjectInspector& inspector);

    static const PropertyTable& Properties();
};

class TObjectRiver : public TObjectBase {
public:
    ShapeRef Shape;  // the line in "[RIVER]"; not owned, not stored
    std::string WKT;
    double T = 0;  // transmissivity next to the boundary, m²/d
    double i = 0;  // groundwater gradient

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);

    void Process(ObjectInspector& inspector);

    static const PropertyTable& Properties();
};

class TObjectWetland : public TObjectBase {
public:
    ShapeRef Shape;  // the polygon in "[WETLAND]"; not owned, not stored
    std::string WKT;
    double T = 0;
    double i = 0;

    void WriteToStream(StreamWriter& stream) const;
    void ReadFromStream(StreamReader& stream);

    void Process(ObjectInspector& inspector);

    static const PropertyTable& Properties();
};
