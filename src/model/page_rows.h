#pragma once
// Shorthands for the row shapes that recur on the objects' pages.

#include "model/inspector.h"

#include <string>
#include <vector>

namespace page {
// A bold caption: a group's heading.
inline InspectorRow Caption(std::string text, RowKind kind = RowKind::Text, int parent = -1)
{
    return Row(kind, std::move(text), parent).Bold();
}

// The editable name every page shows.
inline InspectorRow Name(int parent) { return Row(RowKind::Text, "Name", parent).Bind("ObjName").AutoApply(); }

// An editable number, written as it is typed.
inline InspectorRow Input(std::string caption, int parent, std::string name)
{
    return Row(RowKind::Spin, std::move(caption), parent).Bind(std::move(name)).AutoApply();
}

// A calculated result: read-only and red.
inline InspectorRow Result(std::string caption, int parent, std::string name)
{
    return Row(RowKind::Spin, std::move(caption), parent).Bind(std::move(name)).ReadOnly().Colour(RowColour::Red);
}

// A value taken over from elsewhere and not editable: read-only and grey.
inline InspectorRow Taken(std::string caption, int parent, std::string name, RowKind kind = RowKind::Spin)
{
    return Row(kind, std::move(caption), parent).Bind(std::move(name)).ReadOnly().Colour(RowColour::Gray);
}

// A drop-down bound to a text property; it also takes typed text.
inline InspectorRow Choice(std::string caption, int parent, std::string name, std::vector<std::string> lines)
{
    return Row(RowKind::Combo, std::move(caption), parent).Bind(std::move(name)).Lines(std::move(lines));
}
} // namespace page
