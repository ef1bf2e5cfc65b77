/*
 * Checks the monitoring site evaluation through its free functions. SiteInit resets a TSite
 * record, and SiteEvaluateStandard classifies one chosen statistic against the four thresholds.
 * RelativeMarkerSize and SiteLabelText turn statistics into marker sizes and labels. The data
 * layer texts come from DataLayerAttributeLines or DataLayerRefreshValues and are read back with
 * SiteReadFromAttributes. SiteStandardLoad fills the thresholds from a StandardSource, answered
 * here by FakeStandards. Among the statistic codes used, 0 labels with the site name, 3 is the
 * average and 4 the last value.
 */
#include "app/monitoring/calc/site_evaluation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>

namespace {

// Builds site BH1 of type B for EC mS/m; the five arguments replace the four thresholds and Last,
// while Min, Max and Avg keep the -1 that SiteInit sets.
TSite siteWith(double AbsLo, double RecLo, double RecHi, double AbsHi, double last)
{
    TSite s;
    SiteInit("BH1", "Alt", "B", "EC mS/m", s);
    s.AbsLo = AbsLo;
    s.RecLo = RecLo;
    s.RecHi = RecHi;
    s.AbsHi = AbsHi;
    s.Last = last;
    return s;
}

// Status and Min are preset so the checks prove SiteInit overwrites them; Xcoord is preset to
// prove it is left alone, and the type letter keeps its case.
TEST(SiteEvaluation, FreshSite)
{
    TSite s;
    s.Xcoord = 28.5;
    s.Status = "EXCEED ";
    s.Min = 3;
    SiteInit("BH1", "Alt", "b", "EC mS/m", s);
    EXPECT_EQ(s.SiteName, "BH1");
    EXPECT_EQ(s.AltName, "Alt");
    EXPECT_EQ(s.SiteType, "b");
    EXPECT_EQ(s.Status, "NONE");
    EXPECT_EQ(s.Param, "EC mS/m");
    EXPECT_EQ(s.Xcoord, 28.5);
    for (const double v : {s.Min, s.Max, s.Avg, s.Last, s.AbsHi, s.RecHi, s.RecLo, s.AbsLo})
        EXPECT_EQ(v, -1);
}

TEST(SiteEvaluation, StatusAgainstTheStandards)
{
    struct Case {
        double AbsLo, RecLo, RecHi, AbsHi, v;
        const char* status;
    };
    // With thresholds 2, 5, 10, 20 the cases pin each boundary: a value at AbsLo (2) already
    // exceeds, one at RecHi (10) still complies and one at AbsHi (20) only warns. Every status
    // text but NONE is seven characters, padded with a blank.
    const Case cases[] = {
        {2, 5, 10, 20, 1, "EXCEED "},  {2, 5, 10, 20, 3, "WARNING"},  {2, 5, 10, 20, 7, "COMPLY "},
        {2, 5, 10, 20, 15, "WARNING"}, {2, 5, 10, 20, 25, "EXCEED "}, {2, 5, 10, 20, 20, "WARNING"},
        {2, 5, 10, 20, 10, "COMPLY "}, {2, 5, 10, 20, 2, "EXCEED "},  {2, 5, 10, 20, 0, "NONE"},
        {-1, -1, -1, -1, 7, "NONE"},
        // A site standard with only AbsHigh set keeps its zeros.
        {0, 0, 0, 20, 3, "WARNING"},
        // Reference thresholds with only AbsHigh set keep their -1s.
        {-1, -1, -1, 20, 3, "WARNING"}, {-1, -1, -1, 20, 25, "EXCEED "},
    };
    for (const Case& c : cases) {
        const TSite s = siteWith(c.AbsLo, c.RecLo, c.RecHi, c.AbsHi, c.v);
        // Code 4 evaluates Last; with the flag false the result is None whatever the value.
        EXPECT_STREQ(SiteStatusText(SiteEvaluateStandard(s, 4, true)), c.status) << c.v;
        EXPECT_EQ(SiteEvaluateStandard(s, 4, false), SiteStatus::None) << c.v;
    }
    // Code 0 and unknown codes evaluate the value 0.
    EXPECT_EQ(SiteEvaluateStandard(siteWith(2, 5, 10, 20, 7), 0, true), SiteStatus::None);
    EXPECT_EQ(SiteEvaluateStandard(siteWith(2, 5, 10, 20, 7), 9, true), SiteStatus::None);
}

TEST(SiteEvaluation, RelativeMarkerSize)
{
    struct Case {
        double v, low, high;
        bool down;
        int size;
    };
    // The expected sizes rise by one pixel per unit here, where (24 - 8) / (20 - 4) is 1: 10
    // expects 18 and 20 expects 28. Equal low and high, or down false, give the minimum 8, yet -1
    // still expects 7, so only the one-pixel floor clamps.
    const Case cases[] = {
        {10, 4, 20, true, 18}, {6.5, 4, 20, true, 14}, {7.5, 4, 20, true, 16}, {20, 4, 20, true, 28},
        {10, 4, 4, true, 8},   {10, 4, 20, false, 8},  {-1, 4, 20, true, 7},
        // Sizes below one pixel are clamped.
        {-100, 4, 20, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeMarkerSize(c.v, c.low, c.high, 8, 24, c.down), c.size) << c.v;
}

TEST(SiteEvaluation, Labels)
{
    TSite s = siteWith(2, 5, 10, 20, 1);
    s.Avg = 7.26;
    // Code 3 labels the average with one decimal, so 7.26 shows as 7.3; an unknown code or a false
    // flag gives an empty label.
    EXPECT_EQ(SiteLabelText(s, 3, true), "7.3");
    EXPECT_EQ(SiteLabelText(s, 0, true), "BH1");
    EXPECT_EQ(SiteLabelText(s, 7, true), "");
    EXPECT_EQ(SiteLabelText(s, 3, false), "");
}

TEST(SiteEvaluation, ASiteWithoutValuesIsLabelledEmptyAndPaintedAsNoData)
{
    // A rain gauge refreshed for a chemistry parameter it never measures,
    // through the layer's texts as the window does it.
    TSite gauge = siteWith(2, 5, 10, 20, -1);
    std::map<std::string, std::string> attributes = {{"X", "1"}, {"Y", "2"}, {"Z(mamsl)", "3"}};
    for (const auto& [field, text] : DataLayerRefreshValues(gauge))
        attributes[field] = text;
    TSite read;
    read.Min = read.Max = read.Avg = read.Last = 8;  // the site read before it
    // The empty log shows empty statistic texts are not errors, and the checks below show they
    // clear the 8s of the previous site instead of keeping them.
    EXPECT_TRUE(SiteReadFromAttributes([&](const std::string& f) { return attributes[f]; }, "RG1", read).empty());
    // A site whose values are 0 is labelled with them.
    TSite zero = siteWith(2, 5, 10, 20, 0);
    zero.Min = zero.Max = zero.Avg = 0;
    for (int stat = 1; stat <= 4; ++stat) {
        SCOPED_TRACE(stat);
        EXPECT_EQ(SiteLabelText(read, stat, true), "");
        EXPECT_FALSE(SiteHasStatistic(read, stat));
        EXPECT_EQ(SiteEvaluateStandard(read, stat, true), SiteStatus::None);
        // A raw -1 gives 7 in RelativeMarkerSize, so the minimum 8 here shows SiteStatistic does
        // not hand back -1 for a missing statistic.
        EXPECT_EQ(RelativeMarkerSize(SiteStatistic(read, stat), 4, 20, 8, 24, true), 8);
        // 0 counts as a value and gets a label, although as Last it still evaluates to NONE.
        EXPECT_EQ(SiteLabelText(zero, stat, true), "0.0");
    }
    EXPECT_EQ(SiteLabelText(read, 0, true), "RG1");
}

TEST(SiteEvaluation, SiteTypes)
{
    struct Case {
        const char* type;
        const char* word;
        int style;
    };
    // Only the letter decides, in either case; any other letter and the empty type give Undefined
    // with style 3.
    const Case cases[] = {{"B", "Borehole", 1},    {"b", "Borehole", 1},   {"P", "Pumping Hole", 2},
                          {"S", "Surface", 0},     {"r", "Rain Gauge", 4}, {"G", "Flow Gauge", 5},
                          {"X", "Undefined", 3},   {"", "Undefined", 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(SiteTypeWord(c.type), c.word) << c.type;
        EXPECT_EQ(SiteMarkerStyle(c.type), c.style) << c.type;
    }
}

TEST(SiteEvaluation, LayerTextsInTheCLocaleBothWays)
{
    // A user locale with a decimal comma must change neither direction.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Without that locale installed the test still runs, in the locale already set.
    const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    // A new feature's sixteen name,value lines: X and Y with eight decimals, Z with two, Status
    // NONE and thresholds at -1.
    const std::vector<std::string> lines = DataLayerAttributeLines("BH1", "Alt", "p", 28.123456789, -25.5, 1234.567);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[2], "Type,Pumping Hole");
    EXPECT_EQ(lines[3], "X,28.12345679");
    EXPECT_EQ(lines[4], "Y,-25.50000000");
    EXPECT_EQ(lines[5], "Z(mamsl),1234.57");
    EXPECT_EQ(lines[6], "Status,NONE");
    EXPECT_EQ(lines[15], "Abs(Low),-1");

    // What a refresh writes reads back as the same numbers.
    TSite written = siteWith(2.5, 5, 10.25, 20, 7.126);
    written.Min = 0.1;
    std::map<std::string, std::string> attributes = {{"X", "28.12345679"}, {"Y", "-25.5"}, {"Z(mamsl)", "1234.57"}};
    for (const auto& [field, text] : DataLayerRefreshValues(written))
        attributes[field] = text;
    EXPECT_EQ(attributes["Last"], "7.13");
    EXPECT_EQ(attributes["Average"], "") << "no value of the statistic";
    EXPECT_EQ(attributes["Rec(Low)"], "5.00");
    TSite read;
    // Reading uses the written texts, so Last returns rounded to 7.13 rather than 7.126, and the
    // empty average returns as -1.
    const auto log = SiteReadFromAttributes([&](const std::string& f) { return attributes[f]; }, "BH1", read);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(read.Status, "NONE");
    EXPECT_EQ(read.Param, "EC mS/m");
    EXPECT_EQ(read.Xcoord, 28.12345679);
    EXPECT_EQ(read.Min, 0.1);
    EXPECT_EQ(read.Avg, -1);
    EXPECT_EQ(read.Last, 7.13);
    EXPECT_EQ(read.RecHi, 10.25);
    EXPECT_EQ(read.AbsLo, 2.5);

    if (commaLocale)
        std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(SiteEvaluation, UnreadableAttributesAreLoggedAndKeepTheRecord)
{
    // Each text tests one reading rule: a decimal comma, a leading blank, letters, nan, an empty
    // threshold and trailing letters fail, while 1e1 and -1 are read.
    std::map<std::string, std::string> attributes = {
        {"Status", "WARNING"}, {"X", "1,5"}, {"Y", "2"},       {"Z(mamsl)", " 3"},   {"Parameter", "pH"},
        {"Minimum", "4"},     {"Maximum", "abc"}, {"Average", "nan"}, {"Last", "1e1"}, {"Abs(High)", ""},
        {"Rec(High)", "9"},   {"Rec(Low)", "-1"}, {"Abs(Low)", "2x"},
    };
    TSite s = siteWith(7, 7, 7, 7, 7);
    s.Xcoord = 11;
    s.Zcoord = 13;
    s.Max = 17;
    const auto log = SiteReadFromAttributes([&](const std::string& f) { return attributes[f]; }, "S1", s);
    const std::vector<std::string> expected = {
        "Site: S1 -> XCoord Invalid",         "Site: S1 -> ZCoord Invalid",    "Site: S1 -> Max Invalid",
        "Site: S1 -> Avg Invalid",            "Site: S1 -> Absolute High Invalid", "Site: S1 -> Absolute Low Invalid",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(s.Status, "WARNING");
    EXPECT_EQ(s.Param, "pH");
    // A failed field keeps its earlier value (X 11, Z 13, Max 17, AbsHi 7); readable ones, such as
    // Last from 1e1, are taken.
    EXPECT_EQ(s.Xcoord, 11);
    EXPECT_EQ(s.Ycoord, 2);
    EXPECT_EQ(s.Zcoord, 13);
    EXPECT_EQ(s.Min, 4);
    EXPECT_EQ(s.Max, 17);
    EXPECT_EQ(s.Last, 10);
    EXPECT_EQ(s.AbsHi, 7);
    EXPECT_EQ(s.RecLo, -1);

    // A site without a feature: its position and thresholds are reported;
    // the elevation and the statistics are empty for a site without them.
    TSite missing;
    missing.Min = 3;
    // Six lines for X, Y and the four thresholds; the preset Min of 3 becomes -1 because an empty
    // statistic clears it.
    EXPECT_EQ(SiteReadFromAttributes([](const std::string&) { return std::string(); }, "S2", missing).size(), 6u);
    EXPECT_EQ(missing.Min, -1);
}

// Answers the three threshold questions from fixed rows and records them.
class FakeStandards : public StandardSource {
public:
    // Name returned for every site; empty means the site has no standard of its own.
    std::string standard;
    std::optional<StandardValues> site;
    std::optional<StandardValues> reference;
    // Every question in call order, tagged A, B or C by method and followed by its arguments.
    std::vector<std::string> asked;

    std::string siteStandardName(const std::string& siteName) override
    {
        asked.push_back("A " + siteName);
        return standard;
    }
    std::optional<StandardValues> siteStandard(const std::string& parameter, const std::string& name) override
    {
        asked.push_back("B " + parameter + " / " + name);
        return site;
    }
    std::optional<StandardValues> referenceStandard(const std::string& key) override
    {
        asked.push_back("C " + key);
        return reference;
    }
};

// The site's own row wins unless the standard name is empty or default in any case, or the row is
// missing or all zero. A reference row that is missing or all zero leaves all four thresholds at
// -1. In every case the name is asked first and the reference row last.
TEST(SiteEvaluation, ThresholdLookup)
{
    const StandardValues own{1, 2, 3, 4};
    const StandardValues ref{2, 5, 10, 20};
    const StandardValues zeros{};
    struct Case {
        const char* what;
        std::string standard;
        std::optional<StandardValues> site, reference;
        StandardValues expected;  // -1s written as such
    };
    const Case cases[] = {
        {"own standard", "WHO", own, ref, own},
        {"no standard", "", own, ref, ref},
        {"default in any case", "deFault", own, ref, ref},
        {"own standard all zero", "WHO", zeros, ref, ref},
        {"own standard without a row", "WHO", std::nullopt, ref, ref},
        {"own standard with only AbsHigh", "WHO", StandardValues{0, 0, 0, 20}, ref, {0, 0, 0, 20}},
        {"nothing anywhere", "", std::nullopt, std::nullopt, {-1, -1, -1, -1}},
        {"reference all zero", "", std::nullopt, zeros, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        FakeStandards source;
        source.standard = c.standard;
        source.site = c.site;
        source.reference = c.reference;
        TSite s;
        SiteStandardLoad("EC mS/m", "BH'1", s, source);
        EXPECT_EQ(s.AbsLo, c.expected.AbsLow) << c.what;
        EXPECT_EQ(s.RecLo, c.expected.RecLow) << c.what;
        EXPECT_EQ(s.RecHi, c.expected.RecHigh) << c.what;
        EXPECT_EQ(s.AbsHi, c.expected.AbsHigh) << c.what;
        ASSERT_FALSE(source.asked.empty());
        EXPECT_EQ(source.asked.front(), "A BH'1") << c.what;
        EXPECT_EQ(source.asked.back(), "C EC") << c.what;
    }

    FakeStandards source;
    source.standard = "Who";
    TSite s;
    SiteStandardLoad("pH", "BH1", s, source);
    // The standard name is passed on in its own case. The reference key is the parameter's first
    // word in upper case, so pH asks for PH.
    EXPECT_EQ(source.asked, (std::vector<std::string>{"A BH1", "B pH / Who", "C PH"}));
    EXPECT_EQ(StandardReferenceKey("Cl mg/l"), "CL");
    EXPECT_EQ(StandardReferenceKey(""), "");
}

} // namespace
