/*
 * Tests the column conversion helpers. ParseDeclaredType reads a declared SQL column type into a
 * kind and a text length. ConvertForColumn turns a value into what a column of that type stores,
 * or throws db::Error with a message naming the value and the column. Table-driven cases cover the
 * accepted forms of each kind and the exact wording of each refusal.
 */
#include "base/day_count.h"
#include "platform/db/convert.h"
#include "platform/db/error.h"

#include <QDateTime>
#include <gtest/gtest.h>

using db::ColumnKind;
using db::ColumnType;
using db::ConvertForColumn;

TEST(DeclaredType, ReadsTheSchemaTypes)
{
    // An empty declared type gives Any, and a COLLATE clause after the length leaves the length as
    // written.
    struct Case {
        const char* declared;
        ColumnType expected;
    } cases[] = {
        {"TEXT(50) COLLATE NOCASE", {ColumnKind::Text, 50}},
        {"TEXT(1)", {ColumnKind::Text, 1}},
        {"FLOAT", {ColumnKind::Float, 0}},
        {"DATE", {ColumnKind::Date, 0}},
        {"INTEGER", {ColumnKind::Integer, 0}},
        {"", {ColumnKind::Any, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::ParseDeclaredType(c.declared), c.expected) << c.declared;
}

TEST(ConvertForColumn, AcceptsWhatTheTypeHolds)
{
    const ColumnType flt{ColumnKind::Float, 0};
    const ColumnType date{ColumnKind::Date, 0};
    const ColumnType text4{ColumnKind::Text, 4};
    const ColumnType integer{ColumnKind::Integer, 0};
    // Dates compare as day numbers from EncodeDate with the time as a fraction of the day: 09:00
    // is 9/24 = 0.375 and 18:00 is 0.75. A bare number, as text or as a double, is taken as a day
    // number already.
    const double march1 = EncodeDate(2015, 3, 1);
    // Empty text becomes null for a float column but stays empty text for a text column. A number
    // written to a text column becomes its string form, and a whole double becomes a 64-bit
    // integer for an integer column.
    struct Case {
        ColumnType type;
        QVariant in;
        QVariant out;
    } cases[] = {
        {flt, QString("1.5"), 1.5},
        {flt, QString(" -2e1 "), -20.0},
        {flt, 3, 3.0},
        {flt, QString(""), QVariant()},
        {flt, QVariant(), QVariant()},
        {date, QString("2015/03/01"), march1},
        {date, QString("2015-03-01 09:00"), march1 + 0.375},
        {date, QString("2015/03/01 18:00:00"), march1 + 0.75},
        {date, QString("42064"), 42064.0},
        {date, 42064.5, 42064.5},
        {date, QDateTime(QDate(2015, 3, 1), QTime(6, 0), Qt::UTC), march1 + 0.25},
        {text4, QString("abcd"), QString("abcd")},
        {text4, 1.5, QString("1.5")},
        {text4, QString(""), QString("")},
        {integer, QString("3"), 3LL},
        {integer, 2.0, 2LL},
    };
    for (const Case& c : cases) {
        const QVariant out = ConvertForColumn(c.in, c.type, "col");
        EXPECT_EQ(out, c.out) << c.in.toString().toStdString();
    }
}

TEST(ConvertForColumn, RefusesWithAMessageNamingValueAndColumn)
{
    // Comma decimals, values with a "<" qualifier, day-first dates and impossible days such as 30
    // February are refused rather than read loosely. Text over the declared length is refused too.
    struct Case {
        ColumnType type;
        QVariant in;
        const char* message;
    } cases[] = {
        {{ColumnKind::Float, 0}, QString("<0.1"), "\"<0.1\" is not a valid floating point value for the column [WaterLevel mbgl]"},
        {{ColumnKind::Float, 0}, QString("1,5"), "\"1,5\" is not a valid floating point value for the column [WaterLevel mbgl]"},
        {{ColumnKind::Date, 0}, QString("31/03/2015"), "\"31/03/2015\" is not a valid date value for the column [WaterLevel mbgl]"},
        {{ColumnKind::Date, 0}, QString("2015/02/30"), "\"2015/02/30\" is not a valid date value for the column [WaterLevel mbgl]"},
        {{ColumnKind::Text, 4}, QString("12.5 L"), "\"12.5 L\" is longer than the 4 characters of the column [WaterLevel mbgl]"},
        {{ColumnKind::Integer, 0}, QString("x"), "\"x\" is not a valid integer value for the column [WaterLevel mbgl]"},
    };
    for (const Case& c : cases) {
        try {
            ConvertForColumn(c.in, c.type, "WaterLevel mbgl");
            // Reaching here means no exception was thrown, which fails that case.
            ADD_FAILURE() << "accepted " << c.in.toString().toStdString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QString(c.message));
        }
    }
}
