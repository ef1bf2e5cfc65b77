/*
 * Sorts the aquifer type into one of four classes and the indicator into one of four pressure
 * classes, then reads the level from a 3 by 4 grid. Any aquifer type outside the three named
 * classes gives "Desktop", whatever the indicator.
 */
#include "model/assessment_level.h"

namespace {
// Enum order is the grid's order: the first three aquifer classes are its rows and the four
// pressure classes its columns. Aquifer::Other must stay last, since it has no row.
enum class Aquifer { MajorOrBetter, Minor, Poor, Other };
enum class Pressure { Dependent, HighRisk, Moderate, Other };

Aquifer aquiferOf(std::string_view type)
{
    if (type == "Sole-source aquifer" || type == "Special aquifer" || type == "Major Aquifer")
        return Aquifer::MajorOrBetter;
    if (type == "Minor Aquifer")
        return Aquifer::Minor;
    if (type == "Poor Aquifer")
        return Aquifer::Poor;
    return Aquifer::Other;
}

Pressure pressureOf(std::string_view indicator)
{
    if (indicator == "Sole source dependency" || indicator == "Highly impacted")
        return Pressure::Dependent;
    if (indicator == "High risk")
        return Pressure::HighRisk;
    if (indicator == "Moderately impacted" || indicator == "Moderate risk")
        return Pressure::Moderate;
    return Pressure::Other;
}
} // namespace

std::string AssessmentLevel(std::string_view aquiferType, std::string_view indicator)
{
    static const char* const kComprehensive = "Comprehensive";
    static const char* const kIntermediate = "Intermeadiate";
    static const char* const kRapid = "Rapid";
    // Rows: aquifer classes; columns: indicator classes, in enum order.
    static const char* const kGrid[3][4] = {
        {kComprehensive, kComprehensive, kIntermediate, kIntermediate},
        {kComprehensive, kIntermediate, kIntermediate, kRapid},
        {kIntermediate, kRapid, kRapid, kRapid},
    };
    const Aquifer aquifer = aquiferOf(aquiferType);
    if (aquifer == Aquifer::Other)
        return "Desktop";
    // For example, "Minor Aquifer" with "High risk" gives row 1, column 1: the intermediate level.
    // An unrecognised indicator falls into the last column rather than failing.
    return kGrid[static_cast<int>(aquifer)][static_cast<int>(pressureOf(indicator))];
}
