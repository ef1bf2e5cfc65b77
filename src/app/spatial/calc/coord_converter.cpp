/*
 * Reads point lines for the coordinate converter and writes them back. ConvertLines splits each
 * line, reads X and Y through ConverterReadPoint and ConverterNumber, passes the point to the
 * caller's conversion and rebuilds the line with ConverterOutputLine. The format index only
 * decides whether the first two fields are swapped, and nothing is kept between lines.
 */
#include "app/spatial/calc/coord_converter.h"

#include "base/number_format.h"

#include <charconv>
#include <cmath>

namespace {

// Control characters and the space count as blanks. NUL is left out because it ends a line in
// ConverterSplit, and where char is signed, bytes above 127 are negative and so never blanks.
bool IsBlank(char c) { return c >= 1 && c <= ' '; }

// The quoted text from the opening quote at pos; pos ends after the closing
// quote (or at the end of the line when there is none).
std::string Quoted(std::string_view line, std::size_t& pos)
{
    std::string text;
    // Steps over the opening quote; a doubled quote inside adds one quote, so "a""b" gives a"b.
    ++pos;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c != '"') {
            text += c;
            continue;
        }
        if (pos < line.size() && line[pos] == '"') {
            text += '"';
            ++pos;
            continue;
        }
        break;
    }
    return text;
}

}  // namespace

const std::vector<std::string>& ConverterFormats()
{
    static const std::vector<std::string> formats = {"x,y,z,name", "y,x,z,name", "lon,lat,z,name",
                                                     "lat,lon,z,name"};
    return formats;
}

std::optional<int> ConverterFormatIndex(std::string_view text)
{
    const std::vector<std::string>& formats = ConverterFormats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == text)
            return static_cast<int>(i);
    return std::nullopt;
}

std::vector<std::string> ConverterSplit(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    while (pos < line.size() && line[pos] != '\0') {
        if (line[pos] == '"') {
            fields.push_back(Quoted(line, pos));
        } else {
            const std::size_t start = pos;
            while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != ',' && line[pos] != '\0')
                ++pos;
            fields.emplace_back(line.substr(start, pos - start));
        }
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        // Two commas in a row leave pos on the second, so the next pass reads an empty bare field:
        // "1,,2" gives 1, empty, 2.
        if (pos < line.size() && line[pos] == ',') {
            if (pos + 1 == line.size())
                fields.emplace_back();
            do
                ++pos;
            while (pos < line.size() && IsBlank(line[pos]));
        }
    }
    return fields;
}

double ConverterNumber(const std::string& field)
{
    std::string_view text(field);
    // std::from_chars rejects a leading plus, so one is dropped unless a minus follows: "+1.5"
    // reads 1.5, while "+-1" and a lone "+" keep it and fail.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be consumed and the value finite: "1.5x" stops early, and "inf" or
    // "nan", which from_chars accepts, fail here.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw ConvertError("'" + field + "' is not a valid floating point value");
    return value;
}

ConverterPoint ConverterReadPoint(const std::vector<std::string>& fields, int format)
{
    if (fields.size() < 2)
        throw ConvertError("a point needs two fields");
    // For format 1 ("y,x,z,name") the fields 3 and 5 give x 5 and y 3.
    const double first = ConverterNumber(fields[0]);
    const double second = ConverterNumber(fields[1]);
    // Formats 1 and 3 give Y first.
    if (format == 1 || format == 3)
        return {second, first};
    return {first, second};
}

std::string ConverterOutputLine(ConverterPoint point, const std::vector<std::string>& fields)
{
    std::string line = FormatGeneral(point.x) + "," + FormatGeneral(point.y);
    // Fields are appended as split, without their quotes, so 1,2,10,"well A" ends in ,10,well A.
    for (std::size_t i = 2; i < fields.size(); ++i)
        line += "," + fields[i];
    return line;
}

void ConvertLines(const std::vector<std::string>& lines, int format,
                  const std::function<ConverterPoint(ConverterPoint)>& convert,
                  const std::function<void(const std::string&)>& onLine,
                  const std::function<void(std::size_t)>& onShort)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = ConverterSplit(lines[i]);
        // An empty line splits into no fields and lands here, as does a lone number.
        if (fields.size() < 2) {
            onShort(i);
            continue;
        }
        onLine(ConverterOutputLine(convert(ConverterReadPoint(fields, format)), fields));
    }
}
