/*
 * Converts values to what each declared column kind stores. ParseDeclaredType maps a SQL type name
 * to a ColumnKind and size. ConvertForColumn then turns an incoming value into null, a double, a
 * day count, an integer within the 32-bit range or length-checked text, or throws db::Error naming
 * the column. Dates become day counts through EncodeDate, with the time of day as a fraction.
 */
#include "platform/db/convert.h"

#include "base/day_count.h"
#include "base/number_format.h"
#include "platform/db/error.h"

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace db {

// Only the leading word and an optional parenthesised size are read, so "VARCHAR(40) NOT NULL"
// gives Text of size 40. The size is kept for text kinds only. An unmatched or unknown word gives
// a default-constructed ColumnType.
ColumnType ParseDeclaredType(const QString& declared)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([A-Za-z]+)\s*(?:\(\s*(\d+)\s*\))?)"));
    const QRegularExpressionMatch m = pattern.match(declared);
    if (!m.hasMatch())
        return {};
    const QString word = m.captured(1).toUpper();
    ColumnType type;
    if (word == u"TEXT" || word == u"VARCHAR" || word == u"CHAR" || word == u"NVARCHAR" ||
        word == u"NCHAR" || word == u"CLOB" || word == u"STRING" || word == u"MEMO") {
        type.kind = ColumnKind::Text;
        type.size = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    } else if (word == u"FLOAT" || word == u"REAL" || word == u"DOUBLE" || word == u"NUMERIC" ||
               word == u"DECIMAL" || word == u"NUMBER") {
        type.kind = ColumnKind::Float;
    } else if (word.startsWith(u"INT") || word == u"LONG" || word == u"SMALLINT" ||
               word == u"BIGINT" || word == u"TINYINT") {
        type.kind = ColumnKind::Integer;
    } else if (word == u"DATE" || word == u"DATETIME" || word == u"TIMESTAMP") {
        type.kind = ColumnKind::Date;
    }
    return type;
}

// from_chars takes no leading '+', so one is skipped first. The whole trimmed text must be
// consumed, so "12abc" and "1,5" fail. Out-of-range, infinite and NaN results are refused, and
// number is untouched on failure.
bool ParseNumber(const QString& text, double& number)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty())
        return false;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return false;
    number = value;
    return true;
}

double ValueAsFloat(const QVariant& value)
{
    if (value.isNull())
        return 0.0;
    if (value.typeId() == QMetaType::QString) {
        double number = 0;
        if (!ParseNumber(value.toString(), number))
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        return number;
    }
    return value.toDouble();
}

// Accepts yyyy-mm-dd or yyyy/mm/dd, with the same separator twice by the backreference, optionally
// followed by a space or T and hh:mm[:ss[.ffffff]]. Any other text is tried as a plain day count.
// A time of 12:00 adds 43200/86400 = 0.5.
bool ParseDayCount(const QString& text, double& dayCount)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})([/-])(\d{1,2})\2(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,6}))?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return ParseNumber(text, dayCount);
    const int year = m.captured(1).toInt();
    const int month = m.captured(3).toInt();
    const int day = m.captured(4).toInt();
    if (!IsValidDate(year, month, day))
        return false;
    const int hour = m.captured(5).toInt();
    const int minute = m.captured(6).toInt();
    const int second = m.captured(7).toInt();
    // The digits after the point are a decimal fraction of a second, so ".25" adds 0.25 s.
    const double fraction = m.captured(8).isEmpty() ? 0.0 : ("0." + m.captured(8)).toDouble();
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    dayCount = EncodeDate(year, month, day) + (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    return true;
}

// Cuts texts over 80 characters to 80 and appends "...", keeping messages short.
QString QuoteShort(const QString& text)
{
    return QLatin1Char('"') + (text.size() > 80 ? text.left(80) + QStringLiteral("...") : text) + QLatin1Char('"');
}

namespace {

QString Shown(const QVariant& value) { return QuoteShort(value.toString()); }

[[noreturn]] void Refuse(const QVariant& value, const QString& what, const QString& column)
{
    throw Error(QStringLiteral("%1 is not a valid %2 value for the column [%3]")
                    .arg(Shown(value), what, column));
}

// Uses the date and clock time as they stand in the value's own time spec; 18:00 adds 0.75.
double DayCountOf(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return EncodeDate(d.year(), d.month(), d.day()) + t.msecsSinceStartOfDay() / 86400000.0;
}

// Bool counts as a number (true is 1) for Float, Integer and Date columns; the Text case excludes
// it separately.
bool IsNumberType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Numbers and dates as a double, text parsed by parse; false for anything else.
template <class Parse>
bool AsDouble(const QVariant& value, double& out, Parse parse)
{
    if (IsNumberType(value)) {
        out = value.toDouble();
        return std::isfinite(out);
    }
    if (value.typeId() == QMetaType::QDateTime) {
        out = DayCountOf(value.toDateTime());
        return true;
    }
    if (value.typeId() == QMetaType::QDate) {
        // A date alone is taken at midnight, giving a whole day count.
        out = DayCountOf(value.toDate().startOfDay(Qt::UTC));
        return true;
    }
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return parse(value.toString(), out);
    return false;
}

} // namespace

// Null stays null for every kind. Blank text becomes null for any kind but Text, so an empty cell
// clears a numeric column instead of failing.
QVariant ConvertForColumn(const QVariant& value, const ColumnType& type, const QString& column)
{
    if (value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText && type.kind != ColumnKind::Text && value.toString().trimmed().isEmpty())
        return QVariant();

    switch (type.kind) {
    case ColumnKind::Float: {
        double number = 0;
        if (!AsDouble(value, number, ParseNumber))
            Refuse(value, QStringLiteral("floating point"), column);
        return number;
    }
    case ColumnKind::Date: {
        double dayCount = 0;
        if (!AsDouble(value, dayCount, ParseDayCount))
            Refuse(value, QStringLiteral("date"), column);
        return dayCount;
    }
    case ColumnKind::Integer: {
        double number = 0;
        if (!AsDouble(value, number, ParseNumber))
            Refuse(value, QStringLiteral("integer"), column);
        // Rounds in the current rounding mode, by default to nearest with ties to even, so 2.5
        // gives 2. The result must fit 32 bits even though it is returned as qlonglong.
        const double rounded = std::nearbyint(number);
        if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
            Refuse(value, QStringLiteral("integer"), column);
        return static_cast<qlonglong>(rounded);
    }
    case ColumnKind::Text: {
        QString text;
        // Numbers are written in general format, while bool falls through to toString
        // ("true"/"false"). A date-time at exactly midnight is written without its time.
        if (IsNumberType(value) && value.typeId() != QMetaType::Bool)
            text = QString::fromStdString(FormatGeneral(value.toDouble()));
        else if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            text = dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy/MM/dd"))
                                            : dt.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        } else
            text = value.toString();
        // The UTF-16 length is checked first, and code points are counted only when it exceeds the
        // size, so a character outside the BMP counts once.
        if (type.size > 0 && text.size() > type.size && text.toUcs4().size() > type.size)
            throw Error(QStringLiteral("%1 is longer than the %2 characters of the column [%3]")
                            .arg(Shown(text))
                            .arg(type.size)
                            .arg(column));
        return text;
    }
    // Any keeps the value as given, except date-times, which are stored as day counts.
    case ColumnKind::Any:
        if (value.typeId() == QMetaType::QDateTime)
            return DayCountOf(value.toDateTime());
        return value;
    }
    return value;
}

} // namespace db
