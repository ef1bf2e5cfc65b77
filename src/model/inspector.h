#pragma once
// What the objects' pages need of the object inspector. The model builds pages
// through this interface only; the window supplies a widget behind it.

#include <optional>
#include <string>
#include <vector>

class TObjectBase;

enum class RowKind {
    Text,    // line of text
    Spin,    // number with spin buttons
    Number,  // number without spin buttons
    Combo,   // drop-down list that also takes typed text
};

enum class RowColour { Default, Red, Gray, Blue };

// One row of a page. The setters return the row so a page reads like its table.
struct InspectorRow {
    RowKind kind = RowKind::Text;
    std::string caption;
    int parent = -1;            // handle of an earlier row, or -1 for the top level
    std::string property;       // bound name as the page gives it; empty for a group caption
    bool readOnly = false;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step; // spin increment
    bool autoApply = false;     // write on every change, not only when the editor is left
    bool bold = false;
    RowColour colour = RowColour::Default;
    std::vector<std::string> lines; // the drop-down's list

    bool operator==(const InspectorRow&) const = default;

    InspectorRow& Bind(std::string name) { property = std::move(name); return *this; }
    InspectorRow& ReadOnly() { readOnly = true; return *this; }
    InspectorRow& Range(double low, double high) { min = low; max = high; return *this; }
    InspectorRow& Step(double increment) { step = increment; return *this; }
    InspectorRow& AutoApply() { autoApply = true; return *this; }
    InspectorRow& Bold() { bold = true; return *this; }
    InspectorRow& Colour(RowColour c) { colour = c; return *this; }
    InspectorRow& Lines(std::vector<std::string> values) { lines = std::move(values); return *this; }
};

inline InspectorRow Row(RowKind kind, std::string caption, int parent = -1)
{
    InspectorRow row;
    row.kind = kind;
    row.caption = std::move(caption);
    row.parent = parent;
    return row;
}

class ObjectInspector {
public:
    virtual ~ObjectInspector() = default;
    // Bound rows read and write this object's properties from now on.
    virtual void Associate(TObjectBase& object) = 0;
    // Appends a row; the handle it returns names it as a parent of later rows.
    virtual int AddRow(const InspectorRow& row) = 0;
};

// Extra input some pages take: the unit's reserve captions end in this text.
struct PageContext {
    std::string reserveUnit = "Mm\xC2\xB3/a";
};
