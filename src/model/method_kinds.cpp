/*
 * Applies a method object's operations, found through its kind's row: copying values from a unit,
 * finding the edit rule for a bound name, and averaging the ticked methods' shares into the unit's
 * calculated values.
 */
#include "model/method_kinds.h"

#include "base/rounding.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"

namespace {

// A running sum and count, so each mean is taken only over the methods that supply that share.
struct Mean {
    double sum = 0;
    int count = 0;
    void add(double value)
    {
        sum += value;
        ++count;
    }
};

} // namespace

const MethodOperations* MethodOf(const TObjectBase& object)
{
    const KindOperations* kind = FindKind(object.ObjType);
    return kind ? kind->method : nullptr;
}

void TakeFromUnit(TObjectBase& method, const TObjectUnit& unit)
{
    if (const MethodOperations* ops = MethodOf(method); ops && ops->takeFromUnit)
        ops->takeFromUnit(method, unit);
}

const MethodEditRule* FindEditRule(const TObjectBase& object, std::string_view name)
{
    const MethodOperations* ops = MethodOf(object);
    if (!ops)
        return nullptr;
    for (const MethodEditRule& rule : ops->editRules) {
        // Names match exactly, with letter case, unlike property lookups.
        if (rule.name == name)
            return &rule;
    }
    return nullptr;
}

void AverageMethodsIntoUnit(TObjectUnit& unit, std::span<const TObjectBase* const> tickedMethods, bool hasChildren)
{
    Mean recharge, baseflow, specificYield;
    for (const TObjectBase* method : tickedMethods) {
        // Null entries and objects whose kind has no method operations are skipped and not
        // counted.
        const MethodOperations* ops = method ? MethodOf(*method) : nullptr;
        if (!ops)
            continue;
        if (ops->recharge)
            recharge.add(ops->recharge(*method));
        if (ops->baseflow)
            baseflow.add(ops->baseflow(*method));
        if (ops->specificYield)
            specificYield.add(ops->specificYield(*method));
    }
    if (hasChildren) {
        // For example, specific yields 0.002 and 0.003 give 0.0025 at four places, and no specific
        // yield at all gives 0.0001.
        unit.SYieldCal = specificYield.count > 0 ? RoundTo(specificYield.sum / specificYield.count, 4) : 0.0001;
        unit.RechargeCal = recharge.count > 0 ? RoundTo(recharge.sum / recharge.count, 1) : 0;
    }
    // Unlike the other two, the baseflow mean is set even without children, and it is not rounded.
    unit.BaseCalculate = baseflow.count > 0 ? baseflow.sum / baseflow.count : 0;
}
