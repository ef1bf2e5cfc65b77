/*
 * Holds the table of kinds and routes creation, storage and page building through it. Each row
 * comes from MakeKindOperations for the kind's class, so a lookup by code yields function pointers
 * that cast the base object back to that class. FindKind scans the fifteen rows one by one. Codes
 * without a row give null or cause no action.
 */
#include "model/object_kinds.h"

#include "model/baseflow_methods.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_scenario.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "model/recharge_methods.h"

#include <array>

namespace {
// Add each kind here as it is built.
const std::array kKinds = {
    MakeKindOperations<TObjectBase>(okStudyArea, "TObjectBase"),
    MakeKindOperations<TObjectScenario>(okScenario, "TObjectScenario"),
    MakeKindOperations<TObjectWellfield>(okWellfield, "TObjectWellfield"),
    MakeKindOperations<TObjectUnit>(okUnit, "TObjectUnit"),
    MakeKindOperations<TObjectBorehole>(okBorehole, "TObjectBorehole"),
    MakeKindOperations<TObjectNoflow>(okNoflow, "TObjectNoflow"),
    MakeKindOperations<TObjectRiver>(okRiver, "TObjectRiver"),
    MakeKindOperations<TObjectWetland>(okWetland, "TObjectWetland"),
    MakeKindOperations<TObjectChloride>(okChloride, "TObjectChloride", &kChlorideMethod),
    MakeKindOperations<TObjectEarth>(okEarth, "TObjectEarth", &kEarthMethod),
    MakeKindOperations<TObjectCRD>(okCRD, "TObjectCRD", &kCRDMethod),
    MakeKindOperations<TObjectSVF>(okSVF, "TObjectSVF", &kSVFMethod),
    MakeKindOperations<TObjectIsotope>(okIsotope, "TObjectIsotope", &kIsotopeMethod),
    MakeKindOperations<TObjectHerold>(okHerold, "TObjectHerold", &kHeroldMethod),
    MakeKindOperations<TObjectBalance>(okBalance, "TObjectBalance", &kBalanceMethod),
};
} // namespace

const KindOperations* FindKind(std::int32_t code)
{
    // A linear scan; if codes repeat, the first row wins.
    for (const KindOperations& ops : kKinds) {
        if (ops.code == code)
            return &ops;
    }
    return nullptr;
}

std::unique_ptr<TObjectBase> CreateObject(std::int32_t code)
{
    const KindOperations* ops = FindKind(code);
    return ops ? ops->create() : nullptr;
}

void WriteObject(const TObjectBase& object, StreamWriter& stream)
{
    if (const KindOperations* ops = FindKind(object.ObjType))
        ops->write(object, stream);
}

void ProcessObject(TObjectBase& object, ObjectInspector& inspector, const PageContext& context)
{
    if (const KindOperations* ops = FindKind(object.ObjType))
        ops->process(object, inspector, context);
}

std::unique_ptr<TObjectBase> ReadObject(StreamReader& stream)
{
    // The code is read before creating the object, so the stream stands at the image when
    // ops->read runs.
    const std::int32_t code = TObjectBase::GetObjectType(stream);
    const KindOperations* ops = FindKind(code);
    // For an unknown code, only the code has been consumed; the rest of that record stays in the
    // stream.
    if (!ops)
        return nullptr;
    std::unique_ptr<TObjectBase> object = ops->create();
    // ObjType is set here because create leaves it at its default of 0 and the kind's reader does
    // not read it.
    object->ObjType = code;
    ops->read(*object, stream);
    return object;
}
