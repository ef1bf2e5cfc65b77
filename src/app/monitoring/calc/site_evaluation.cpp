/*
 * Handles per-site work for map markers and the "[DATA]" layer. A TSite is reset with -1 standing
 * for no value, filled from layer attributes, and written back as attribute text. Its standards
 * come from a StandardSource, and its chosen statistic is compared with them to give a status,
 * label and marker size. -1 is the sentinel shared by all of these steps. A statistic at or below
 * -1 counts as absent, and four standards all at -1 mean no standard. Numbers are formatted and
 * parsed with to_chars and from_chars, so the text never depends on the locale.
 */
#include "app/monitoring/calc/site_evaluation.h"

#include "base/rounding.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

// Only ASCII letters change.
std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Links a numeric TSite member to its layer attribute and to the log suffix written when the
// attribute's text cannot be read.
struct NumberField {
    double TSite::*member;
    const char* attribute;
    const char* suffix;
};

} // namespace

// Every statistic and standard starts at -1, so a fresh site has no value and no standard.
void SiteInit(const std::string& ASiteName, const std::string& AAltName, const std::string& ASiteType,
              const std::string& APriField, TSite& ASite)
{
    ASite.SiteName = ASiteName;
    ASite.AltName = AAltName;
    ASite.SiteType = ASiteType;
    ASite.Status = SiteStatusText(SiteStatus::None);
    ASite.Param = APriField;
    ASite.Min = ASite.Max = ASite.Avg = ASite.Last = -1;
    ASite.AbsHi = ASite.RecHi = ASite.RecLo = ASite.AbsLo = -1;
}

// The match ignores letter case. Any other text, including an empty or longer code, gives
// "Undefined".
std::string SiteTypeWord(const std::string& SiteType)
{
    const std::string t = upper(SiteType);
    if (t == "B")
        return "Borehole";
    if (t == "P")
        return "Pumping Hole";
    if (t == "S")
        return "Surface";
    if (t == "R")
        return "Rain Gauge";
    if (t == "G")
        return "Flow Gauge";
    return "Undefined";
}

// Uses the same letter codes as SiteTypeWord. Anything else gives style 3.
int SiteMarkerStyle(const std::string& SiteType)
{
    const std::string t = upper(SiteType);
    if (t == "B")
        return 1;
    if (t == "P")
        return 2;
    if (t == "S")
        return 0;
    if (t == "R")
        return 4;
    if (t == "G")
        return 5;
    return 3;
}

namespace {

// The statistic of code 1 to 4 as the site holds it; nothing for another code.
std::optional<double> StatisticOf(const TSite& ASite, int AStat)
{
    switch (AStat) {
    case 1: return ASite.Min;
    case 2: return ASite.Max;
    case 3: return ASite.Avg;
    case 4: return ASite.Last;
    default: return std::nullopt;
    }
}

// The statistics count only values above -1, so -1 (or below) is no value.
bool IsNoValue(double statistic) { return statistic <= -1; }

} // namespace

// An absent statistic gives 0. SiteHasStatistic tells that apart from a real 0, which is above -1
// and so counts as a value.
double SiteStatistic(const TSite& ASite, int AStat)
{
    const std::optional<double> v = StatisticOf(ASite, AStat);
    return v && !IsNoValue(*v) ? *v : 0;
}

bool SiteHasStatistic(const TSite& ASite, int AStat)
{
    const std::optional<double> v = StatisticOf(ASite, AStat);
    return v && !IsNoValue(*v);
}

// "COMPLY " and "EXCEED " are padded to the width of "WARNING". "NONE" is not padded.
const char* SiteStatusText(SiteStatus status)
{
    switch (status) {
    case SiteStatus::Comply: return "COMPLY ";
    case SiteStatus::Warning: return "WARNING";
    case SiteStatus::Exceed: return "EXCEED ";
    case SiteStatus::None: break;
    }
    return "NONE";
}

// Only exact -1 in all four counts as no standard. Four zeros still count as a standard.
bool HasStandard(double AbsHi, double RecHi, double RecLo, double AbsLo)
{
    return !(AbsHi == -1 && RecHi == -1 && RecLo == -1 && AbsLo == -1);
}

bool SiteHasStandard(const TSite& ASite)
{
    return HasStandard(ASite.AbsHi, ASite.RecHi, ASite.RecLo, ASite.AbsLo);
}

// A value of 0 gives no status, because SiteStatistic returns 0 for an absent statistic. The bands
// are tested from the top with strict comparisons. Example: limits 100/80/20/10 give 150 Exceed,
// 90 Warning, 80 Comply, 15 Warning and 5 Exceed.
SiteStatus EvaluateStandard(double v, double AbsHi, double RecHi, double RecLo, double AbsLo, bool standardDown)
{
    if (!HasStandard(AbsHi, RecHi, RecLo, AbsLo))
        return SiteStatus::None;
    if (v == 0 || !standardDown)
        return SiteStatus::None;
    if (v > AbsHi)
        return SiteStatus::Exceed;
    if (v > RecHi)
        return SiteStatus::Warning;
    if (v > RecLo)
        return SiteStatus::Comply;
    if (v > AbsLo)
        return SiteStatus::Warning;
    return SiteStatus::Exceed;
}

SiteStatus SiteEvaluateStandard(const TSite& ASite, int AStat, bool standardDown)
{
    return EvaluateStandard(SiteStatistic(ASite, AStat), ASite.AbsHi, ASite.RecHi, ASite.RecLo, ASite.AbsLo,
                            standardDown);
}

// The size scales v itself, not v − ALow. Example: points 4 to 20 over 0 to 100 give v 50 a size
// of 4 + round(0.16 × 50) = 12. The result is clamped to 1..INT_MAX, and a NaN size becomes 1.
int RelativeMarkerSize(double v, double ALow, double AHigh, int minPoint, int maxPoint, bool relativeDown)
{
    double size = minPoint;
    if (relativeDown && AHigh > ALow)
        size = minPoint + RoundTo(static_cast<double>(maxPoint - minPoint) / (AHigh - ALow) * v, 0);
    // A value below the range would make the marker vanish or turn inside out.
    if (!(size >= 1))
        return 1;
    if (size >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(size);
}

// Code 0 labels with the name. Codes 1 to 4 label with the statistic to one decimal. An absent
// statistic or any other code gives an empty label.
std::string SiteLabelText(const TSite& ASite, int AStat, bool labelDown)
{
    if (!labelDown)
        return {};
    if (AStat == 0)
        return ASite.SiteName;
    if (SiteHasStatistic(ASite, AStat))
        return FormatFixedC(SiteStatistic(ASite, AStat), 1);
    return {};
}

// The decimal point is always '.'. If the text does not fit, the result is empty.
std::string FormatFixedC(double value, int decimals)
{
    char buffer[400];  // room for the widest fixed double
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

// The whole text must parse. Leading spaces, a leading '+', trailing characters, and infinite or
// NaN results all give nothing.
std::optional<double> ReadDecimalC(std::string_view text)
{
    double value = 0;
    const char* begin = text.data();
    const char* stop = text.data() + text.size();
    const auto [end, ec] = std::from_chars(begin, stop, value, std::chars_format::general);
    if (text.empty() || ec != std::errc() || end != stop || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The "name,value" lines for a new site. They match SiteInit's resets: status NONE and every
// statistic and standard -1. An elevation, if given, is written to 2 decimals.
std::vector<std::string> DataLayerAttributeLines(const std::string& SiteName, const std::string& AltName,
                                                 const std::string& SiteType, double Xcoord, double Ycoord,
                                                 std::optional<double> Zcoord)
{
    return {"SiteName," + SiteName,
            "AltName," + AltName,
            "Type," + SiteTypeWord(SiteType),
            "X," + FormatFixedC(Xcoord, 8),
            "Y," + FormatFixedC(Ycoord, 8),
            "Z(mamsl)," + (Zcoord ? FormatFixedC(*Zcoord, 2) : std::string()),
            "Status,NONE",
            "Parameter,NONE",
            "Minimum,-1",
            "Maximum,-1",
            "Average,-1",
            "Last,-1",
            "Abs(High),-1",
            "Rec(High),-1",
            "Rec(Low),-1",
            "Abs(Low),-1"};
}

// The standards are always written, even -1 as "-1.00". Only the statistics become empty, which
// SiteReadFromAttributes reads back as -1.
std::vector<std::pair<std::string, std::string>> DataLayerRefreshValues(const TSite& ASite)
{
    // A site without a value of the parameter gets empty statistics, as a
    // site without an elevation gets an empty "Z(mamsl)".
    const auto statistic = [](double v) { return IsNoValue(v) ? std::string() : FormatFixedC(v, 2); };
    return {{"Status", ASite.Status},
            {"Parameter", ASite.Param},
            {"Minimum", statistic(ASite.Min)},
            {"Maximum", statistic(ASite.Max)},
            {"Average", statistic(ASite.Avg)},
            {"Last", statistic(ASite.Last)},
            {"Abs(Low)", FormatFixedC(ASite.AbsLo, 2)},
            {"Rec(Low)", FormatFixedC(ASite.RecLo, 2)},
            {"Rec(High)", FormatFixedC(ASite.RecHi, 2)},
            {"Abs(High)", FormatFixedC(ASite.AbsHi, 2)}};
}

// Status and parameter are copied as text. A field that cannot be read keeps its previous value
// and adds one log line. An empty "Z(mamsl)" also leaves Zcoord unchanged, without a log line.
std::vector<std::string> SiteReadFromAttributes(const std::function<std::string(const std::string&)>& attribute,
                                                const std::string& ASiteName, TSite& ASite)
{
    static const NumberField kPosition[] = {
        {&TSite::Xcoord, "X", " -> XCoord Invalid"},
        {&TSite::Ycoord, "Y", " -> YCoord Invalid"},
        {&TSite::Zcoord, "Z(mamsl)", " -> ZCoord Invalid"},
    };
    static const NumberField kValues[] = {
        {&TSite::Min, "Minimum", " -> Min Invalid"},
        {&TSite::Max, "Maximum", " -> Max Invalid"},
        {&TSite::Avg, "Average", " -> Avg Invalid"},
        {&TSite::Last, "Last", " -> Last Invalid"},
        {&TSite::AbsHi, "Abs(High)", " -> Absolute High Invalid"},
        {&TSite::RecHi, "Rec(High)", " -> Recomended High Invalid"},
        {&TSite::RecLo, "Rec(Low)", " -> Recomended Low Invalid"},
        {&TSite::AbsLo, "Abs(Low)", " -> Absolute Low Invalid"},
    };
    std::vector<std::string> log;
    const auto read = [&](const NumberField& field) {
        // A site without an elevation is built with an empty "Z(mamsl)", one
        // without a value of the parameter refreshed with empty statistics:
        // no fault.
        const bool statistic = field.member == &TSite::Min || field.member == &TSite::Max ||
                               field.member == &TSite::Avg || field.member == &TSite::Last;
        if ((field.member == &TSite::Zcoord || statistic) && attribute(field.attribute).empty()) {
            if (statistic)
                ASite.*field.member = -1;
            return;
        }
        if (const auto value = ReadDecimalC(attribute(field.attribute)))
            ASite.*field.member = *value;
        else
            log.push_back("Site: " + ASiteName + field.suffix);
    };
    ASite.SiteName = ASiteName;
    ASite.Status = attribute("Status");
    for (const NumberField& field : kPosition)
        read(field);
    ASite.Param = attribute("Parameter");
    for (const NumberField& field : kValues)
        read(field);
    return log;
}

// Takes the first space-delimited word in upper case, so "  ec mS/m" gives "EC". Blank text gives
// an empty key.
std::string StandardReferenceKey(const std::string& AParameter)
{
    const std::size_t begin = AParameter.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    const std::size_t end = AParameter.find(' ', begin);
    return upper(AParameter.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

// A site standard is taken first unless its name is blank or "DEFAULT" in any case. A missing one
// falls back to a value-initialized StandardValues. The reference standard for the parameter's
// first word is used only if all four values are still 0. Four zeros left at the end become -1,
// which means no standard.
void SiteStandardLoad(const std::string& AParameter, const std::string& ASiteName, TSite& ASite,
                      StandardSource& source)
{
    ASite.AbsLo = ASite.RecLo = ASite.RecHi = ASite.AbsHi = 0;
    const auto take = [&](const StandardValues& values) {
        ASite.AbsLo = values.AbsLow;
        ASite.RecLo = values.RecLow;
        ASite.RecHi = values.RecHigh;
        ASite.AbsHi = values.AbsHigh;
    };
    const auto allZero = [&] { return ASite.AbsLo == 0 && ASite.RecLo == 0 && ASite.RecHi == 0 && ASite.AbsHi == 0; };
    const std::string standard = source.siteStandardName(ASiteName);
    if (!standard.empty() && upper(standard) != "DEFAULT")
        take(source.siteStandard(AParameter, standard).value_or(StandardValues{}));
    const std::optional<StandardValues> reference = source.referenceStandard(StandardReferenceKey(AParameter));
    if (reference && allZero())
        take(*reference);
    if (allZero())
        ASite.AbsLo = ASite.RecLo = ASite.RecHi = ASite.AbsHi = -1;
}
