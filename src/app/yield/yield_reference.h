#pragma once
// The reference rows that fill a unit's yield-model records: the rainfall
// rows of its zone ("WR_Rain", "ZONE", "PER_") and the flow rows of its
// quaternary ("WR_Flow", "NAME", "VAL_").

#include "app/yield/calc/yield_run.h"

#include <QString>

#include <string>
#include <vector>

namespace db {
class Connection;
}

// The rows whose key field equals key, in "YEAR" order: the year and the
// twelve months October ... September of the columns prefix + month.
std::vector<YieldRow> ReferenceRows(db::Connection& reference, const QString& table, const QString& keyField,
    const std::string& key, const QString& prefix);
