#pragma once
// Monitoring sites as the map's "[DATA]" layer holds them, their standard
// thresholds, and the evaluations that paint them: status against the
// standards, marker size relative to the others, and the label. Numbers
// travel through the layer as text in the C locale both ways.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One monitoring site as the evaluation and the charts see it; -1 in any of
// the eight numbers means no value.
struct TSite {
    std::string SiteName;
    std::string AltName;
    std::string SiteType;
    std::string Status;
    double Xcoord = 0;
    double Ycoord = 0;
    double Zcoord = 0;
    std::string Param;
    double Min = -1;
    double Max = -1;
    double Avg = -1;
    double Last = -1;
    double AbsHi = -1;
    double RecHi = -1;
    double RecLo = -1;
    double AbsLo = -1;
};

// A fresh site: the given texts, "NONE", the primary field, -1 in all eight
// numbers; the coordinates are left as they were.
void SiteInit(const std::string& ASiteName, const std::string& AAltName, const std::string& ASiteType,
              const std::string& APriField, TSite& ASite);

// The "Type" word and the marker style code of a site type (compared in
// upper case; anything else is "Undefined", diagonal cross).
std::string SiteTypeWord(const std::string& SiteType);
int SiteMarkerStyle(const std::string& SiteType);

// The statistic of code 1 Min, 2 Max, 3 Avg, 4 Last; 0 (the statistics'
// "no value") for any other code and for a statistic the site has no value of.
double SiteStatistic(const TSite& ASite, int AStat);
// Whether the code is 1 to 4 and the site has a value of that statistic.
bool SiteHasStatistic(const TSite& ASite, int AStat);

enum class SiteStatus { None, Comply, Warning, Exceed };

// "NONE", "COMPLY ", "WARNING", "EXCEED ": compared by exact text elsewhere.
const char* SiteStatusText(SiteStatus status);

// The rules of the evaluation against standards, first that holds deciding:
// all four thresholds -1, a value of 0 or the "Standard" toggle up give
// None; then strictly greater than AbsHi Exceed, than RecHi Warning, than
// RecLo Comply, than AbsLo Warning, else Exceed.
SiteStatus EvaluateStandard(double v, double AbsHi, double RecHi, double RecLo, double AbsLo,
                            bool standardDown = true);
SiteStatus SiteEvaluateStandard(const TSite& ASite, int AStat, bool standardDown);
// False when all four thresholds are -1: no standard applies to the site's parameter.
bool SiteHasStandard(const TSite& ASite);

// Marker size in pixels: minPoint plus the nearest whole number (ties to
// even) of (maxPoint - minPoint) / (AHigh - ALow) × v when the "Relative"
// toggle is down and AHigh > ALow, else minPoint; never below 1 pixel and
// not capped above.
int RelativeMarkerSize(double v, double ALow, double AHigh, int minPoint, int maxPoint, bool relativeDown);

// The label of a site: empty unless "Label" is down; then the site name for
// code 0, the statistic with one decimal for codes 1 to 4, empty otherwise
// and for a site without a value of the statistic.
std::string SiteLabelText(const TSite& ASite, int AStat, bool labelDown);

// Fixed notation with the given decimals, "." as separator.
std::string FormatFixedC(double value, int decimals);
// The whole text read as a decimal number with "." as separator; nothing
// when anything else is in the text or the number is not finite.
std::optional<double> ReadDecimalC(std::string_view text);

// The attribute lines ("field,value") of a new "[DATA]" feature, in order;
// a site without an elevation gets an empty "Z(mamsl)".
std::vector<std::string> DataLayerAttributeLines(const std::string& SiteName, const std::string& AltName,
                                                 const std::string& SiteType, double Xcoord, double Ycoord,
                                                 std::optional<double> Zcoord);

// The attributes a refresh writes into a site's feature, in the order
// written; statistics without a value (-1) are written empty.
std::vector<std::pair<std::string, std::string>> DataLayerRefreshValues(const TSite& ASite);

// Reads a site back from its feature's attribute texts (attribute answers the
// text of a field by name). Unreadable numbers keep the record's previous
// value; each gives one line for the primary log, returned in order. An
// empty statistic reads as -1 (no value), an empty "Z(mamsl)" keeps Zcoord.
std::vector<std::string> SiteReadFromAttributes(const std::function<std::string(const std::string&)>& attribute,
                                                const std::string& ASiteName, TSite& ASite);

// The four threshold values of a standard row; a missing value reads 0.
struct StandardValues {
    double AbsLow = 0;
    double RecLow = 0;
    double RecHigh = 0;
    double AbsHigh = 0;
};

// The three questions of the threshold lookup, asked in this order.
class StandardSource {
public:
    virtual ~StandardSource() = default;
    // The "Standard" of the site's row in [Site Info]; empty when none.
    virtual std::string siteStandardName(const std::string& siteName) = 0;
    // The first row of [Site Standard] for the parameter and standard name.
    virtual std::optional<StandardValues> siteStandard(const std::string& parameter,
                                                       const std::string& standard) = 0;
    // The first row of the reference [Standard] for the key.
    virtual std::optional<StandardValues> referenceStandard(const std::string& key) = 0;
};

// The reference key of a parameter: its first word in upper case ("EC mS/m" -> "EC").
std::string StandardReferenceKey(const std::string& AParameter);

// Fills the four thresholds of ASite: the site's own standard, else the
// reference standard of the parameter, else -1.
void SiteStandardLoad(const std::string& AParameter, const std::string& ASiteName, TSite& ASite,
                      StandardSource& source);
