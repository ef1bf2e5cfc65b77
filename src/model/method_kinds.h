#pragma once
// What the tree does with a recharge or baseflow method beyond creating,
// storing and showing it: which edits recalculate what, which of its unit's
// values it takes, and what it adds to its unit's averages. Each method file
// defines its row; the kind table (object_kinds.cpp) points at it, and the
// window walks these rows instead of switching on kinds.

#include "model/object_base.h"

#include <span>
#include <string_view>

class TObjectUnit;

// An edited inspector row, recognised by the exact name it is bound to: the
// recalculation it starts and the caption of the row that shows the result again.
struct MethodEditRule {
    std::string_view name;
    void (*calc)(TObjectBase&);
    const char* caption;
};

struct MethodOperations {
    std::span<const MethodEditRule> editRules;
    // A caption shown again after every edit of the object, matched or not.
    const char* refreshAfterEveryEdit = nullptr;
    // The method draws a graph on the chart page when it is focused or edited.
    bool hasGraph = false;
    // Copies the unit's values the method works with; null when it takes none.
    void (*takeFromUnit)(TObjectBase& method, const TObjectUnit& unit) = nullptr;
    // Its share of the unit's averages; null when it adds nothing to that average.
    double (*recharge)(const TObjectBase&) = nullptr;       // "RechargeCal"
    double (*baseflow)(const TObjectBase&) = nullptr;       // "BaseCalculate"
    double (*specificYield)(const TObjectBase&) = nullptr;  // "SYieldCal"
};

// Adapts a member function to a rule's recalculation.
template <class T, void (T::*Calc)()> void CalculateAs(TObjectBase& object) { (static_cast<T&>(object).*Calc)(); }

// Adapts a member to an average's share.
template <class T, double T::*Field> double ShareOf(const TObjectBase& object)
{
    return static_cast<const T&>(object).*Field;
}

// The method operations of the object's kind; null for objects that are no method.
const MethodOperations* MethodOf(const TObjectBase& object);

// Copies what the method takes from its unit; nothing for other objects.
void TakeFromUnit(TObjectBase& method, const TObjectUnit& unit);

// The rule for an edit of the named row, or null.
const MethodEditRule* FindEditRule(const TObjectBase& object, std::string_view name);

// Sets the unit's "RechargeCal", "SYieldCal" and "BaseCalculate" to the means
// over the methods ticked for it. A unit with no children at all keeps its
// recharge and specific yield; without a method for an average, that average
// takes its default (0, or 0.0001 for the specific yield).
void AverageMethodsIntoUnit(TObjectUnit& unit, std::span<const TObjectBase* const> tickedMethods, bool hasChildren);
