/*
 * Parses a chart's colon-separated value text into its scale and values, and picks a black or
 * white halo that contrasts with a text colour.
 */
#include "platform/gis/draw_params.h"

#include <charconv>

namespace gis {

bool ParseChartValues(const std::string& text, ChartValues& out)
{
    std::vector<double> numbers;
    std::size_t start = 0;
    // Every colon-separated item must be a whole number once spaces are trimmed; an empty item,
    // from "1::2", a trailing colon or empty text, fails the whole text. "0:0:12:8:0" gives
    // minimum 0, maximum 0 and values 12, 8 and 0.
    while (start <= text.size()) {
        std::size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        const auto first = item.find_first_not_of(' ');
        const auto last = item.find_last_not_of(' ');
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        double value = 0;
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || ec != std::errc() || ptr != item.data() + item.size())
            return false;
        numbers.push_back(value);
        start = end + 1;
    }
    // At least one value must follow the minimum and the maximum.
    if (numbers.size() < 3)
        return false;
    out.minimum = numbers[0];
    out.maximum = numbers[1];
    out.values.assign(numbers.begin() + 2, numbers.end());
    return true;
}

QColor ContrastHalo(const QColor& text)
{
    return text.lightnessF() > 0.5 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

}  // namespace gis
