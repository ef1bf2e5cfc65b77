#pragma once
// The one conversion by declared column type that every write goes through.
// SQLite keeps whatever it is given; this refuses what the column's type
// cannot hold, as an engine with real column types would.

#include <QString>
#include <QVariant>

namespace db {

enum class ColumnKind { Text, Float, Integer, Date, Any };

struct ColumnType {
    ColumnKind kind = ColumnKind::Any;
    int size = 0; // characters for Text; 0 = no limit
    bool operator==(const ColumnType&) const = default;
};

// From a declared type such as "TEXT(50) COLLATE NOCASE", "FLOAT", "DATE".
ColumnType ParseDeclaredType(const QString& declared);

// The value as the column stores it: null, a double (Float and Date as a day
// count), a qlonglong (Integer) or a QString (Text). Throws db::Error with a
// message naming the value and the column when the type cannot take it.
// Empty or blank text becomes null in number and date columns.
QVariant ConvertForColumn(const QVariant& value, const ColumnType& type, const QString& column);

// Text read as a day count: "yyyy/m/d" or "yyyy-m-d" with an optional time
// "h:mm[:ss[.fff]]" after a blank or "T", or a plain number (a serial day).
// Returns false when the text is none of these.
bool ParseDayCount(const QString& text, double& dayCount);

// A number in the C locale, the whole text (blanks around it allowed).
bool ParseNumber(const QString& text, double& number);

// A text as messages quote it: in double quotes, cut to its first 80 characters.
QString QuoteShort(const QString& text);

// A read value as a float: null is 0, text must be a number (db::Error otherwise).
double ValueAsFloat(const QVariant& value);

} // namespace db
