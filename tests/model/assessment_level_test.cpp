/*
 * Checks AssessmentLevel against a table of aquifer and indicator text pairs, each with the level
 * it must return, including empty texts and near-miss spellings.
 */
#include "model/assessment_level.h"

#include <gtest/gtest.h>

TEST(AssessmentLevel, Grid)
{
    struct Case {
        const char* aquifer;
        const char* indicator;
        const char* level;
    };
    // Special, Sole-source and Major aquifers give the same level for the indicators tried here,
    // while any aquifer text outside the listed ones, empty included, gives Desktop whatever the
    // indicator; for Major Aquifer an unmatched indicator, empty or lower-case, gives
    // Intermeadiate.
    const Case cases[] = {
        {"Sole-source aquifer", "Sole source dependency", "Comprehensive"},
        {"Special aquifer", "Highly impacted", "Comprehensive"},
        {"Major Aquifer", "High risk", "Comprehensive"},
        {"Major Aquifer", "Moderately impacted", "Intermeadiate"},
        {"Special aquifer", "Moderate risk", "Intermeadiate"},
        {"Sole-source aquifer", "Low risk", "Intermeadiate"},
        {"Major Aquifer", "", "Intermeadiate"},
        {"Minor Aquifer", "Highly impacted", "Comprehensive"},
        {"Minor Aquifer", "High risk", "Intermeadiate"},
        {"Minor Aquifer", "Moderate risk", "Intermeadiate"},
        {"Minor Aquifer", "Low risk", "Rapid"},
        {"Poor Aquifer", "Sole source dependency", "Intermeadiate"},
        {"Poor Aquifer", "High risk", "Rapid"},
        {"Poor Aquifer", "Moderately impacted", "Rapid"},
        {"Poor Aquifer", "No sole source dependency", "Rapid"},
        {"", "Sole source dependency", "Desktop"},
        {"", "", "Desktop"},
        // Texts compare letter for letter: these fall to "any other text".
        {"major aquifer", "Sole source dependency", "Desktop"},
        {"Major Aquifer", "high risk", "Intermeadiate"},
        {"Minor Aquifer ", "High risk", "Desktop"},
    };
    // All rows run in one test, so the streamed pair names the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(AssessmentLevel(c.aquifer, c.indicator), c.level) << c.aquifer << " / " << c.indicator;
}
