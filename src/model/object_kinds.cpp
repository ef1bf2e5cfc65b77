#include "model/object_kinds.h"

#include "model/baseflow_methods.h"
#include "model/recharge_methods.h"

#include <array>

namespace {
// Add each kind here as it is built.
const std::array kKinds = {
    MakeKindOperations<TObjectBase>(okStudyArea, "TObjectBase"),
    MakeKindOperations<TObjectChloride>(okChloride, "TObjectChloride"),
    MakeKindOperations<TObjectEarth>(okEarth, "TObjectEarth"),
    MakeKindOperations<TObjectCRD>(okCRD, "TObjectCRD"),
    MakeKindOperations<TObjectSVF>(okSVF, "TObjectSVF"),
    MakeKindOperations<TObjectIsotope>(okIsotope, "TObjectIsotope"),
    MakeKindOperations<TObjectHerold>(okHerold, "TObjectHerold"),
    MakeKindOperations<TObjectBalance>(okBalance, "TObjectBalance"),
};
} // namespace

const KindOperations* FindKind(std::int32_t code)
{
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

std::unique_ptr<TObjectBase> ReadObject(StreamReader& stream)
{
    const std::int32_t code = TObjectBase::GetObjectType(stream);
    const KindOperations* ops = FindKind(code);
    if (!ops)
        return nullptr;
    std::unique_ptr<TObjectBase> object = ops->create();
    object->ObjType = code;
    ops->read(*object, stream);
    return object;
}
