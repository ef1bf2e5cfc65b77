#include "platform/gis/coordinate_system.h"
#include "platform/gis/cs_catalog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using gis::CatalogSystem;

const std::vector<CatalogSystem> kSystems = {
    {"EPSG:4326", "WGS 84", false},
    {"EPSG:32735", "WGS 84 / UTM zone 35S", true},
    {"EPSG:32635", "WGS 84 / UTM zone 35N", true},
    {"EPSG:2048", "Hartebeesthoek94 / Lo19", true},
    {"ESRI:4326", "Something with 4326 in its code", false},
};

TEST(CoordinateSystemCatalog, SearchesByCodeOrNameWithExactCodesFirst)
{
    struct Case {
        const char* query;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"   ", {0, 1, 2, 3, 4}},
        {"4326", {0, 4}},                // the code alone, every authority's
        {"esri:4326", {4}},              // with its authority, letter case aside
        {"zone 35", {1, 2}},             // every word, in any order
        {"35s utm", {1}},
        {"hartebeesthoek", {3}},
        {"2048", {3}},
        {"32735", {1}},
        {"WGS 84 Lo19", {}},             // a word no entry of the others holds
        {"EPSG", {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gis::SearchCatalog(kSystems, QString::fromLatin1(c.query)), c.expected) << c.query;
    // A code that equals the whole query comes before entries that only contain it.
    const std::vector<CatalogSystem> partial = {{"EPSG:24326", "A", false}, {"EPSG:4326", "B", false}};
    EXPECT_EQ(gis::SearchCatalog(partial, QStringLiteral("4326")), (std::vector<int>{1, 0}));
}

TEST(CoordinateSystemCatalog, ListsProjsHorizontalSystemsThatTheChooserAccepts)
{
    const std::vector<CatalogSystem>& systems = gis::CoordinateSystemCatalog();
    ASSERT_GT(systems.size(), 1000u);
    EXPECT_TRUE(systems.front().code.startsWith(QStringLiteral("EPSG:")));

    const auto find = [&systems](const char* code) -> const CatalogSystem* {
        for (const CatalogSystem& s : systems)
            if (s.code == QLatin1String(code))
                return &s;
        return nullptr;
    };
    const CatalogSystem* wgs84 = find("EPSG:4326");
    ASSERT_NE(wgs84, nullptr);
    EXPECT_EQ(wgs84->name, QStringLiteral("WGS 84"));
    EXPECT_FALSE(wgs84->projected);
    const CatalogSystem* utm = find("EPSG:32735");
    ASSERT_NE(utm, nullptr);
    EXPECT_TRUE(utm->projected);
    // Vertical and geocentric systems are no map systems.
    EXPECT_EQ(find("EPSG:5773"), nullptr);  // EGM96 height
    EXPECT_EQ(find("EPSG:4978"), nullptr);  // WGS 84 geocentric

    // Every authority's first and last entry reads back as the same system.
    std::set<QString> seen;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        const QString authority = systems[i].code.section(QLatin1Char(':'), 0, 0);
        const bool last = i + 1 == systems.size() || systems[i + 1].code.section(QLatin1Char(':'), 0, 0) != authority;
        if (!seen.insert(authority).second && !last)
            continue;
        SCOPED_TRACE(systems[i].code.toStdString());
        const gis::CoordinateSystem cs = gis::CoordinateSystem::FromWkt(systems[i].code.toStdString());
        EXPECT_FALSE(cs.isUnknown());
        EXPECT_EQ(cs.isProjected(), systems[i].projected);
    }
    EXPECT_TRUE(seen.count(QStringLiteral("ESRI")));
}

}  // namespace
