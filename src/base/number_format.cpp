/*
 * Formats a double in the general style. NaN, the infinities and zero are handled directly;
 * otherwise the value is printed to fifteen significant digits in scientific form, trailing zeros
 * are stripped, and the exponent decides between fixed and scientific output.
 */
#include "base/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

std::string FormatGeneral(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0.0)
        return "0";

    // Fifteen significant digits in scientific form give the digits and the exponent.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    std::string text(buffer);
    const std::size_t e = text.find('E');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa = text.substr(0, e);
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits = mantissa;
    digits.erase(1, 1);  // the decimal point
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // For example, 1.5e20 has exponent 20 and gives "1.5E20", while 0.0001 has exponent −4 and
    // stays fixed.
    if (exponent >= 15 || exponent < -4) {
        out.append(digits, 0, 1);
        if (digits.size() > 1)
            out.append(".").append(digits, 1);
        out.append("E").append(std::to_string(exponent));
    } else if (exponent < 0) {
        // For example, 0.00125 has digits "125" and exponent −3, giving "0." + "00" + "125" =
        // "0.00125".
        out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    } else {
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            // For example, 1500 has digits "15" and exponent 3, so integerDigits is 4 and two
            // zeros are padded: "1500".
            out.append(digits).append(integerDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, integerDigits).append(".").append(digits, integerDigits);
        }
    }
    return out;
}
