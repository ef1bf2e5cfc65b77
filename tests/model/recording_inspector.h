#pragma once
// Keeps what a page builds, so tests can compare it with the page's table.

#include "model/inspector.h"

#include <algorithm>
#include <string>
#include <vector>

class RecordingInspector : public ObjectInspector {
public:
    TObjectBase* associated = nullptr;
    int associations = 0;
    std::vector<InspectorRow> rows;

    void Associate(TObjectBase& object) override
    {
        associated = &object;
        ++associations;
    }
    int AddRow(const InspectorRow& row) override
    {
        rows.push_back(row);
        return static_cast<int>(rows.size()) - 1;
    }

    long count(const std::string& caption) const
    {
        return std::count_if(rows.begin(), rows.end(), [&](const InspectorRow& r) { return r.caption == caption; });
    }
};
