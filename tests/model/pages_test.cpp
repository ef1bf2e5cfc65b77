#include "model/object_kinds.h"

#include "recording_inspector.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// One expected row: the row as a page would add it, with its parent named by caption.
struct Expected {
    std::string under;
    InspectorRow row;
};

Expected At(InspectorRow row) { return {"", std::move(row)}; }
[[maybe_unused]] Expected Under(std::string parent, InspectorRow row) { return {std::move(parent), std::move(row)}; }

std::string Describe(const std::string& under, const InspectorRow& r)
{
    auto number = [](const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("-"); };
    std::ostringstream out;
    out << '"' << r.caption << "\" under \"" << under << "\" kind " << static_cast<int>(r.kind) << " bound \""
        << r.property << "\" range " << number(r.min) << ".." << number(r.max) << " step " << number(r.step)
        << (r.readOnly ? " read-only" : "") << (r.autoApply ? " auto-apply" : "") << (r.bold ? " bold" : "")
        << " colour " << static_cast<int>(r.colour) << " lines";
    for (const std::string& line : r.lines)
        out << " [" << line << ']';
    return out.str();
}

void ExpectPage(const RecordingInspector& page, const std::vector<Expected>& table)
{
    ASSERT_EQ(page.rows.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const InspectorRow& actual = page.rows[i];
        const std::string under = actual.parent < 0 ? "" : page.rows[static_cast<std::size_t>(actual.parent)].caption;
        ASSERT_LT(actual.parent, static_cast<int>(i)) << "row " << i;
        EXPECT_EQ(Describe(under, actual), Describe(table[i].under, table[i].row)) << "row " << i;
    }
}

RecordingInspector Build(TObjectBase& object, const PageContext& context = {})
{
    RecordingInspector page;
    ProcessObject(object, page, context);
    EXPECT_EQ(page.associated, &object);
    EXPECT_EQ(page.associations, 1);
    return page;
}
} // namespace

TEST(Pages, StudyAreaNameStandsBesideItsCaption)
{
    TObjectBase area;
    ExpectPage(Build(area), {
        At(Row(RowKind::Text, "Study Area").Bold()),
        At(Row(RowKind::Text, "Name").Bind("ObjName").AutoApply()),
    });
}

TEST(Pages, CodesThatNameNoKindBuildNothing)
{
    TObjectBase stray;
    stray.ObjType = 3;
    RecordingInspector page;
    ProcessObject(stray, page);
    EXPECT_EQ(page.associated, nullptr);
    EXPECT_TRUE(page.rows.empty());
}
