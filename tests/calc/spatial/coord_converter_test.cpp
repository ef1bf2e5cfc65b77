// The converter's text format: splitting, formats, output lines, bad lines.
#include "app/spatial/calc/coord_converter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// Lines in the order ConvertLines delivered them, and the indices of the lines it reported as too
// short.
struct Outcome {
    std::vector<std::string> out;
    std::vector<std::size_t> shortLines;
};

// Runs ConvertLines, by default with a conversion that returns the point unchanged, and collects
// what both callbacks receive.
Outcome Convert(const std::vector<std::string>& lines, int format,
            std::function<ConverterPoint(ConverterPoint)> convert = [](ConverterPoint p) { return p; })
{
    Outcome run;
    ConvertLines(lines, format, convert, [&](const std::string& line) { run.out.push_back(line); },
                 [&](std::size_t index) { run.shortLines.push_back(index); });
    return run;
}

// Blanks around a comma and runs of blanks or tabs make one separator, but each comma starts a
// field, so ,, and a trailing comma give empty fields. Quotes keep commas and blanks inside one
// field, a doubled quote stands for one quote, and an unclosed quote runs to the end.
TEST(CoordConverter, SplitsAtCommasAndBlanksOutsideQuotes)
{
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"25.5,-28.5,120,BH 1", {"25.5", "-28.5", "120", "BH", "1"}},
        {"  1 , 2\t3  ", {"1", "2", "3"}},
        {"1,,2", {"1", "", "2"}},
        {"1,2,", {"1", "2", ""}},
        {"1,2,\"BH 1, deep\"", {"1", "2", "BH 1, deep"}},
        {"\"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
        {"1,\"open quote", {"1", "open quote"}},
        {"12.5", {"12.5"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConverterSplit(c.line), c.fields) << c.line;
}

TEST(CoordConverter, FormatsChooseXAndY)
{
    // The listed entries pick the fields; anything else is not a format.
    const struct {
        const char* text;
        int index;
        double x, y;
    } cases[] = {
        {"x,y,z,name", 0, 25.5, -28.5},
        {"y,x,z,name", 1, -28.5, 25.5},
        {"lon,lat,z,name", 2, 25.5, -28.5},
        {"lat,lon,z,name", 3, -28.5, 25.5},
    };
    const Fields fields = ConverterSplit("25.5,-28.5,120,BH 1");
    for (const auto& c : cases) {
        ASSERT_EQ(ConverterFormatIndex(c.text), c.index) << c.text;
        const ConverterPoint p = ConverterReadPoint(fields, c.index);
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
    }
    // Only an exact match counts: a change of case, a trailing blank, a missing field or another
    // order all fail.
    for (const char* typed : {"", "x,y", "X,Y,Z,NAME", "x,y,z,name ", "z,x,y"})
        EXPECT_FALSE(ConverterFormatIndex(typed).has_value()) << typed;
}

TEST(CoordConverter, ConvertsLinesAndSkipsShortOnes)
{
    // Equal systems: the point stays; the blank splits the name.
    EXPECT_EQ(Convert({"25.5,-28.5,120,BH 1"}, 0).out, std::vector<std::string>{"25.5,-28.5,120,BH,1"});
    // Output always starts with x then y, so format 3 swaps the first two fields back.
    EXPECT_EQ(Convert({"25.5,-28.5,120,BH 1"}, 3).out, std::vector<std::string>{"-28.5,25.5,120,BH,1"});

    // A single field is reported by its index and the others still convert.
    const Outcome run = Convert({"1,2", "12.5", "3 4 \"a b\"", ""}, 0,
                            [](ConverterPoint p) { return ConverterPoint{p.x * 10, p.y + 0.25}; });
    // 1 × 10 and 2 + 0.25 give 10,2.25; the quoted a b stays one field.
    EXPECT_EQ(run.out, (std::vector<std::string>{"10,2.25", "30,4.25,a b"}));
    // Lines with fewer than two fields are reported by zero-based index.
    EXPECT_EQ(run.shortLines, (std::vector<std::size_t>{1, 3}));

    // Shortest general notation, up to 15 significant digits.
    EXPECT_EQ(Convert({"0.1 1e-5"}, 0, [](ConverterPoint p) { return ConverterPoint{p.x + 0.2, p.y}; }).out,
              std::vector<std::string>{"0.3,1E-5"});
}

TEST(CoordConverter, NumbersReadWithAPointOnly)
{
    EXPECT_EQ(ConverterNumber("-28.5"), -28.5);
    EXPECT_EQ(ConverterNumber("+3"), 3);
    EXPECT_EQ(ConverterNumber("2E3"), 2000);
    for (const char* bad : {"25,5", "abc", "", "1.2.3", "nan", "inf", "12m", "+-1"})
        EXPECT_THROW(ConverterNumber(bad), ConvertError) << bad;
    try {
        ConverterNumber("abc");
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }

    // A bad number ends the run; the lines before it were delivered.
    std::vector<std::string> out;
    EXPECT_THROW(ConvertLines({"1,2", "3,x", "5,6"}, 0, [](ConverterPoint p) { return p; },
                              [&](const std::string& line) { out.push_back(line); }, [](std::size_t) {}),
                 ConvertError);
    EXPECT_EQ(out, std::vector<std::string>{"1,2"});
}

}  // namespace
