/*
 * Turns workbook cells into the values a database column stores. ColumnValue switches on the
 * cell's kind and the column's kind. Text bound for a date column goes through ParseTextDate,
 * which tries a plain day count, a zoned ISO stamp, an English month name and then digits in the
 * locale's short-date order; each form yields whole days plus a time-of-day fraction from
 * TimeOfDay. Numeric text passes through NumberText first, every date headed for a date column is
 * checked with IsRecordDate, and each refusal is thrown as db::Error naming the column.
 */
#include "database/import_cells.h"

#include "base/day_count.h"
#include "platform/db/error.h"

#include <QDateTime>
#include <QRegularExpression>

namespace import_cells {

namespace {

// The order of day, month and year in the locale's short date format.
struct DateOrder {
    // The defaults (day 0, month 1, year 2) are the day/month/year order, used when the format
    // cannot be read; the values index the three digit groups ParseTextDate captures.
    int day = 0, month = 1, year = 2;
};

// Ranks the first positions of 'd', 'M' and 'y' in the short format: each part's index is the
// number of the other two that come before it. For "M/d/yy", M is at 0, d at 2 and y at 4, which
// gives month 0, day 1 and year 2.
DateOrder OrderOf(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd');
    const qsizetype m = format.indexOf(u'M');
    const qsizetype y = format.indexOf(u'y');
    // A format that lacks any of the three letters cannot be ranked, so the day/month/year default
    // is returned.
    if (d < 0 || m < 0 || y < 0)
        return {};
    DateOrder order;
    order.day = (d > m) + (d > y);
    order.month = (m > d) + (m > y);
    order.year = (y > d) + (y > m);
    return order;
}

// Writes the time as a fraction of a day. For "8:00 PM", h becomes 8 + 12 = 20, so the fraction is
// 72000 / 86400 ≈ 0.833. Returns false for an out-of-range clock, and in that case fraction is
// left untouched.
bool TimeOfDay(const QString& hours, const QString& minutes, const QString& seconds, const QString& meridiem,
               double& fraction)
{
    // No hours captured means no time was written, so the date stands at midnight.
    if (hours.isEmpty()) {
        fraction = 0;
        return true;
    }
    int h = hours.toInt();
    const int m = minutes.toInt();
    const int s = seconds.isEmpty() ? 0 : seconds.toInt();
    if (!meridiem.isEmpty()) {
        // A 12-hour clock: 12 AM is midnight, 12 PM noon.
        if (h < 1 || h > 12)
            return false;
        // Any meridiem starting with 'p' adds 12 after h % 12. So "12 AM" becomes 0 and "12 PM"
        // becomes 12.
        h = h % 12 + (meridiem.startsWith(u'p', Qt::CaseInsensitive) ? 12 : 0);
    }
    // This also catches a 24-hour "25:00" or "8:75", since without a meridiem the hours went
    // unchecked above.
    if (h > 23 || m > 59 || s > 59)
        return false;
    fraction = (h * 3600.0 + m * 60.0 + s) / 86400.0;
    return true;
}

// Counts days from midnight 1899-12-30 in UTC, so no daylight-saving shift changes the result, and
// rounds to the millisecond. For example, 1.25 gives "1899/12/31 06:00:00". A whole day count
// prints without a time.
QString DateText(double dayCount)
{
    const QDateTime dt = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                             .addMSecs(static_cast<qint64>(std::llround(dayCount * 86400000.0)));
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy/MM/dd"))
                                    : dt.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

// Never returns: it always throws, so callers need no return after it.
[[noreturn]] void NotADate(const QString& shown, const QString& column)
{
    throw db::Error(QStringLiteral("%1 is not a date for the column [%2]; write it as 2010-11-16 or "
                                   "2010-11-16 08:00, or make the cell a date")
                        .arg(shown, column));
}

// 1 to 12 for an English month name or its abbreviation ("Sept" and a
// closing dot allowed), else 0.
int MonthNamed(QString name)
{
    // Indexed from zero in calendar order, so the month number is the index plus one.
    static const char* const months[] = {"january", "february", "march",     "april",   "may",      "june",
                                         "july",    "august",   "september", "october", "november", "december"};
    name = name.toLower();
    if (name.endsWith(u'.'))
        name.chop(1);
    // "Sept" is the one four-letter abbreviation accepted. Any other abbreviation must be exactly
    // three letters, such as "Nov"; "Nove" gives 0.
    if (name == QLatin1String("sept"))
        return 9;
    for (int m = 0; m < 12; ++m) {
        const QLatin1String full(months[m]);
        if (name == full || (name.size() == 3 && full.startsWith(name)))
            return m + 1;
    }
    return 0;
}

// The time of day of an optional " h:mm[:ss][ AM|PM]" tail; empty: midnight.
const QString kTimeTail = QStringLiteral(R"((?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*([AaPp][Mm]))?)?)");

// "16-Nov-2010", "16 November 2010", "Nov 16, 2010", "2010-Nov-16", with an
// optional time: a month written in words leaves no doubt about the order.
// Two-digit years are refused with them ("10-Nov-16" reads either way).
bool ParseNamedMonth(const QString& text, double& dayCount)
{
    static const QRegularExpression dayFirst(QStringLiteral(R"(^\s*(\d{1,2})[ /.-]+([A-Za-z]{3,9}\.?)[ /.,-]+(\d{4}))") +
                                             kTimeTail + QStringLiteral(R"(\s*$)"));
    static const QRegularExpression monthFirst(QStringLiteral(R"(^\s*([A-Za-z]{3,9}\.?)[ /.-]+(\d{1,2}),?[ /.-]+(\d{4}))") +
                                               kTimeTail + QStringLiteral(R"(\s*$)"));
    static const QRegularExpression yearFirst(QStringLiteral(R"(^\s*(\d{4})[ /.-]+([A-Za-z]{3,9}\.?)[ /.-]+(\d{1,2}))") +
                                              kTimeTail + QStringLiteral(R"(\s*$)"));
    int year = 0, month = 0, day = 0;
    // The patterns are tried in turn and m is reassigned each time, so captures 4 to 7 afterwards
    // come from whichever pattern matched.
    QRegularExpressionMatch m = dayFirst.match(text);
    if (m.hasMatch()) {
        day = m.captured(1).toInt();
        month = MonthNamed(m.captured(2));
        year = m.captured(3).toInt();
    } else if ((m = monthFirst.match(text)).hasMatch()) {
        month = MonthNamed(m.captured(1));
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else if ((m = yearFirst.match(text)).hasMatch()) {
        year = m.captured(1).toInt();
        month = MonthNamed(m.captured(2));
        day = m.captured(3).toInt();
    } else {
        return false;
    }
    // A word that matched the letters but is no month, such as "16-Foo-2010", gives month 0 and is
    // refused here.
    if (month == 0 || !IsValidDate(year, month, day))
        return false;
    double fraction = 0;
    if (!TimeOfDay(m.captured(4), m.captured(5), m.captured(6), m.captured(7), fraction))
        return false;
    dayCount = EncodeDate(year, month, day) + fraction;
    return true;
}

// "2010-11-16T08:00Z", "2010-11-16T08:00:00+02:00": the time as written is
// kept and the zone dropped. Readings are kept in the site's clock time and
// the stored dates carry no zone; converting would also make the result
// depend on the computer the import runs on.
bool ParseZonedIso(const QString& text, double& dayCount)
{
    // Captures 7 and 8 are the offset's hours and minutes, both empty for "Z". Fractional seconds
    // are matched but not captured, so they are dropped.
    static const QRegularExpression zoned(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})[T ](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?\s*(?:[Zz]|[+-](\d{2})(?::?(\d{2}))?)\s*$)"));
    const QRegularExpressionMatch m = zoned.match(text);
    if (!m.hasMatch())
        return false;
    // The offset is only range-checked and never applied. "+15:00" is refused, while "+02:00"
    // leaves the written clock time unchanged.
    if (m.captured(7).toInt() > 14 || m.captured(8).toInt() > 59)
        return false;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    double fraction = 0;
    // An empty meridiem makes TimeOfDay read the hours on a 24-hour clock.
    if (!IsValidDate(year, month, day) || !TimeOfDay(m.captured(4), m.captured(5), m.captured(6), {}, fraction))
        return false;
    dayCount = EncodeDate(year, month, day) + fraction;
    return true;
}

[[noreturn]] void OutsideSpan(const QString& shown, const QString& column)
{
    throw db::Error(QStringLiteral("%1 is outside the dates %2 to %3 that the column [%4] takes")
                        .arg(shown, QString::number(kFirstRecordYear), QString::number(kLastRecordYear), column));
}

} // namespace

// The forms are tried in a fixed order, and the first that matches sets dayCount. The digit form
// is tried last because its reading depends on the locale.
bool ParseTextDate(const QString& text, const QLocale& locale, double& dayCount)
{
    double number = 0;
    // Text that db::ParseNumber accepts returns false before any date form is tried.
    if (db::ParseNumber(text, number))
        return false; // a number typed as text is no date
    if (db::ParseDayCount(text, dayCount) || ParseZonedIso(text, dayCount) || ParseNamedMonth(text, dayCount))
        return true;
    // The \2 backreference makes both separators the same, so "16/11-2010" does not match.
    // Captures 5 to 8 are the optional time.
    static const QRegularExpression regional(QStringLiteral(
        R"(^\s*(\d{1,4})([/.-])(\d{1,2})\2(\d{1,4})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*([AaPp][Mm]))?)?\s*$)"));
    const QRegularExpressionMatch m = regional.match(text);
    if (!m.hasMatch())
        return false;
    // A four-digit year first leaves no doubt ("2010.11.16"): year, month, day
    // whatever the locale's order.
    const DateOrder order = m.captured(1).size() == 4 ? DateOrder{2, 1, 0} : OrderOf(locale);
    const QString parts[3] = {m.captured(1), m.captured(3), m.captured(4)};
    const QString& yearText = parts[order.year];
    // A year of one or three digits, such as "16/11/210", is refused rather than guessed.
    if (yearText.size() != 2 && yearText.size() != 4)
        return false;
    int year = yearText.toInt();
    if (yearText.size() == 2)
        year += year < 30 ? 2000 : 1900;
    const int month = parts[order.month].toInt();
    const int day = parts[order.day].toInt();
    // Both digit groups may hold up to four digits, so a month or day longer than two digits in
    // the locale's order is refused here.
    if (parts[order.month].size() > 2 || parts[order.day].size() > 2 || !IsValidDate(year, month, day))
        return false;
    double fraction = 0;
    if (!TimeOfDay(m.captured(5), m.captured(6), m.captured(7), m.captured(8), fraction))
        return false;
    dayCount = EncodeDate(year, month, day) + fraction;
    return true;
}

// Rewrites text only when all of these hold: the locale's decimal point is not '.', the text has
// no '.', it has exactly one decimal point, and the rewritten text parses as a number. "12,5"
// becomes "12.5", while "1,2,5" is returned unchanged.
QString NumberText(const QString& text, const QLocale& locale)
{
    const QString comma = locale.decimalPoint();
    if (comma == QLatin1String(".") || text.contains(u'.') || text.count(comma) != 1)
        return text;
    QString plain = text;
    plain.replace(comma, QStringLiteral("."));
    double number = 0;
    return db::ParseNumber(plain, number) ? plain : text;
}

bool TrimCell(workbook::Cell& cell)
{
    if (cell.kind != workbook::CellKind::Text)
        return false;
    const QString trimmed = cell.text.trimmed();
    // Trimming only removes characters, so an equal length means nothing changed and the cell is
    // left as it was.
    if (trimmed.size() == cell.text.size())
        return false;
    cell.text = trimmed;
    // A cell of only whitespace becomes Empty, which ColumnValue turns into a null value.
    if (trimmed.isEmpty())
        cell.kind = workbook::CellKind::Empty;
    return true;
}

QVariant ColumnValue(const workbook::Cell& cell, const db::ColumnType& type, const QString& column,
                     const QLocale& locale)
{
    using workbook::CellKind;
    switch (cell.kind) {
    case CellKind::Empty:
        return QVariant();
    case CellKind::Error:
        throw db::Error(QStringLiteral("the cell holds the error %1").arg(cell.text));
    case CellKind::Unsupported:
        throw db::Error(QStringLiteral("the value is %1, which the column [%2] cannot take").arg(cell.text, column));
    case CellKind::Boolean:
        // A boolean in a date column is refused, shown as TRUE or FALSE. A text column gets those
        // words, and other columns get the stored number.
        if (type.kind == db::ColumnKind::Date)
            NotADate(cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), column);
        if (type.kind == db::ColumnKind::Text)
            return db::ConvertForColumn(cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), type,
                                        column);
        return db::ConvertForColumn(cell.number, type, column);
    case CellKind::Date:
        // A date going into a text column is written as "yyyy/MM/dd" with an optional time, so the
        // span check applies only to date columns.
        if (type.kind == db::ColumnKind::Text)
            return db::ConvertForColumn(DateText(cell.number), type, column);
        if (type.kind == db::ColumnKind::Date && !IsRecordDate(cell.number))
            OutsideSpan(DateText(cell.number), column);
        return db::ConvertForColumn(cell.number, type, column);
    case CellKind::Number:
        // A number going into a date column is taken as a day count and shown with 15 significant
        // digits if it falls outside the span.
        if (type.kind == db::ColumnKind::Date && !IsRecordDate(cell.number))
            OutsideSpan(QString::number(cell.number, 'g', 15), column);
        return db::ConvertForColumn(cell.number, type, column);
    case CellKind::Text:
        if (type.kind == db::ColumnKind::Date) {
            double dayCount = 0;
            if (!ParseTextDate(cell.text, locale, dayCount))
                NotADate(db::QuoteShort(cell.text), column);
            if (!IsRecordDate(dayCount))
                OutsideSpan(db::QuoteShort(cell.text), column);
            // A parsed text date is returned as its day count directly, without going through
            // db::ConvertForColumn.
            return dayCount;
        }
        // Only numeric columns get the decimal-comma rewrite; other columns take the text as
        // written.
        if (type.kind == db::ColumnKind::Float || type.kind == db::ColumnKind::Integer)
            return db::ConvertForColumn(NumberText(cell.text, locale), type, column);
        return db::ConvertForColumn(cell.text, type, column);
    }
    // Reached only for a cell kind that no case above handles; the result is a null value.
    return QVariant();
}

} // namespace import_cells
