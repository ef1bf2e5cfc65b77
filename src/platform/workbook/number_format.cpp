/*
 * Tells from a cell's number format, given as a built-in id or as a format code, whether its
 * number is a plain number, a date or a time, and stores it in a Cell of that kind.
 */
#include "platform/workbook/number_format.h"

namespace workbook {

namespace {

// The days between the 1904 system's day 0 and the 1900 system's.
constexpr double kDays1904 = 1462;

} // namespace

void SetNumberCell(Cell& cell, double number, NumberKind kind, bool date1904)
{
    cell.number = number;
    switch (kind) {
    case NumberKind::Number:
        cell.kind = CellKind::Number;
        break;
    case NumberKind::Date:
        cell.kind = CellKind::Date;
        // Day 0 of the 1904 system is day 1462 of the 1900 one, so a 1904 serial of 0 is stored as
        // 1462.
        if (date1904)
            cell.number += kDays1904;
        break;
    case NumberKind::Time:
        cell.kind = CellKind::Date;
        break;
    }
}

NumberKind BuiltInFormatKind(int id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
        return NumberKind::Time;
    return NumberKind::Number;
}

namespace {

// True only when the bracket holds one of h, m or s, repeated in any case: "[hh]" and "[M]" count,
// while "[h:mm]" and "[Red]" do not.
bool IsElapsedBracket(QStringView inside)
{
    if (inside.isEmpty())
        return false;
    const QChar first = inside.front().toLower();
    if (first != u'h' && first != u'm' && first != u's')
        return false;
    for (QChar c : inside)
        if (c.toLower() != first)
            return false;
    return true;
}

} // namespace

NumberKind FormatCodeKind(QStringView code)
{
    bool day = false;   // d or y: a calendar date
    bool month = false; // m: a month, or minutes beside h or s
    bool time = false;  // h or s, or an elapsed-time bracket
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // An unclosed quote or bracket ends the scan, as if the rest of the code were inside
            // it.
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown or used as padding, never a format letter
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            if (IsElapsedBracket(code.mid(i + 1, close - i - 1)))
                time = true;
            i = close;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'd':
        case u'y':
            day = true;
            break;
        case u'm':
            month = true;
            break;
        case u'h':
        case u's':
            time = true;
            break;
        default:
            break;
        }
    }
    // An m beside h or s reads as minutes: "mm:ss" and "[h]:mm" are times, "mmm yyyy" and "mm"
    // alone are dates, and "d h:mm" is a date because d wins.
    if (day || (month && !time))
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    return NumberKind::Number;
}

} // namespace workbook
