#pragma once
// A scenario groups the units of one assessment; it adds nothing to the base,
// so its record is the head alone.

#include "model/object_base.h"

class TObjectScenario : public TObjectBase {
public:
    void Process(ObjectInspector& inspector);
};
