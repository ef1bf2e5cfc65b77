// Which number formats make a cell's number a date or a time.
#include "platform/workbook/number_format.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using workbook::NumberKind;

// Letters inside quotes, after a backslash or underscore, or in brackets such as [Red] and [$-409]
// do not count; [h] still makes a time, and a d in the second section leaves a number.
TEST(WorkbookNumberFormat, DateAndTimeLettersCountOnlyOutsideQuotesAndBrackets)
{
    const struct {
        const char* code;
        NumberKind kind;
    } cases[] = {
        {"d/m/yyyy h:mm", NumberKind::Date},
        {"yyyy-mm-dd;@", NumberKind::Date},
        {"mmm yyyy", NumberKind::Date},
        {"[$-409]d-mmm-yy", NumberKind::Date},
        {"h:mm", NumberKind::Time},
        {"[h]:mm", NumberKind::Time},
        {"mm:ss", NumberKind::Time},
        {"h:mm AM/PM", NumberKind::Time},
        {"General", NumberKind::Number},
        {"0.00E+00", NumberKind::Number},
        {"[Red]#,##0.0\" days\"", NumberKind::Number},
        {"\\d0", NumberKind::Number},
        {"0_m", NumberKind::Number},
        {"[$-409]General", NumberKind::Number},
        {"0;\"day\" d", NumberKind::Number},
    };
    // The code itself is printed with a failing case.
    for (const auto& c : cases)
        EXPECT_EQ(workbook::FormatCodeKind(QString::fromLatin1(c.code)), c.kind) << c.code;

    // Built-in ids are judged by number alone, with no format code to read.
    EXPECT_EQ(workbook::BuiltInFormatKind(14), NumberKind::Date);
    EXPECT_EQ(workbook::BuiltInFormatKind(22), NumberKind::Date);
    EXPECT_EQ(workbook::BuiltInFormatKind(20), NumberKind::Time);
    EXPECT_EQ(workbook::BuiltInFormatKind(46), NumberKind::Time);
    EXPECT_EQ(workbook::BuiltInFormatKind(2), NumberKind::Number);
    EXPECT_EQ(workbook::BuiltInFormatKind(49), NumberKind::Number);
}

} // namespace
