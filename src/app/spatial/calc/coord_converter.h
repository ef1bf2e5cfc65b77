#pragma once
// The coordinate converter's text format: one point per line, fields split at
// commas and at blanks outside double quotes, X and Y taken by the chosen
// format, the further fields passed through unchanged. Numbers are read and
// written with "." (the C locale). The conversion itself is handed in.

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A field that does not read as a number.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The format list's entries in order: "x,y,z,name", "y,x,z,name",
// "lon,lat,z,name", "lat,lon,z,name".
const std::vector<std::string>& ConverterFormats();
// The entry's index; nullopt for any text that is not one of the entries.
std::optional<int> ConverterFormatIndex(std::string_view text);

// Splits a line as a comma-separated text list: commas and blanks (any
// character up to the space) separate fields, runs of blanks around a comma
// count once, a comma at the very end adds an empty field, and a field in
// double quotes keeps its blanks and commas (a doubled quote is one quote).
std::vector<std::string> ConverterSplit(std::string_view line);

// The field as a finite number with "." as the decimal separator; throws
// ConvertError ("'text' is not a valid floating point value").
double ConverterNumber(const std::string& field);

struct ConverterPoint {
    double x = 0;
    double y = 0;
};

// X and Y of a split line (at least two fields) by the format's index.
ConverterPoint ConverterReadPoint(const std::vector<std::string>& fields, int format);

// The converted X, ",", the converted Y, then "," and each field from the
// third on, as split.
std::string ConverterOutputLine(ConverterPoint point, const std::vector<std::string>& fields);

// Converts the lines in order with the given point conversion. A line of fewer
// than two fields is reported to onShort (its index) and skipped; every
// converted line goes to onLine at once, so a ConvertError (or an error of the
// conversion) leaves the lines before it delivered.
void ConvertLines(const std::vector<std::string>& lines, int format,
                  const std::function<ConverterPoint(ConverterPoint)>& convert,
                  const std::function<void(const std::string&)>& onLine,
                  const std::function<void(std::size_t)>& onShort);
