#pragma once
// What a cell's number format says about its number: a plain number, a date
// (with or without a time of day) or a time of day / duration only. A
// workbook stores dates as serial numbers; only the format tells them apart.

#include "platform/workbook/cells.h"

#include <QStringView>

#include <map>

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

// The number formats a workbook declares by id; an id it does not declare
// is a built-in one. A declared id overrides the built-in meaning.
class NumberFormats {
public:
    void declare(int id, QStringView code) { declared_[id] = FormatCodeKind(code); }
    NumberKind kind(int id) const
    {
        const auto found = declared_.find(id);
        return found != declared_.end() ? found->second : BuiltInFormatKind(id);
    }

private:
    std::map<int, NumberKind> declared_;
};

// The cell a stored number makes under its format: a date is moved from the
// 1904 date system to the 1900 one; a time of day or a duration has no
// calendar day to move.
void SetNumberCell(Cell& cell, double number, NumberKind kind, bool date1904);

} // namespace workbook
