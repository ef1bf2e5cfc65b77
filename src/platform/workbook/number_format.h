#pragma once
// What a cell's number format says about its number: a plain number, a date
// (with or without a time of day) or a time of day / duration only. A
// workbook stores dates as serial numbers; only the format tells them apart.

#include <QStringView>

namespace workbook {

enum class NumberKind { Number, Date, Time };

// The built-in formats a workbook refers to by id alone (14-22, 45-47 and
// the East Asian date ids 27-36, 50-58).
NumberKind BuiltInFormatKind(int id);

// A format code such as "d/m/yyyy h:mm", "[h]:mm", "0.00" or "\"d\"0".
// Letters inside quotes, escaped with a backslash, or in brackets (colours,
// locales, conditions) do not count; the elapsed-time brackets [h], [m] and
// [s] do. Only the first section decides.
NumberKind FormatCodeKind(QStringView code);

} // namespace workbook
