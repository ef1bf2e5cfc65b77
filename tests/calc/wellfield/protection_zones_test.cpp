#include "app/wellfield/calc/protection_zones.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ProtectionZones, WidthsOfTheWorkedExamples)
{
    // t = 24 h = 1 day; Q in l/s.
    EXPECT_NEAR(*ZoneInfluenceRadius(10, 0.001, 1, 1, 0), 150, 1e-9);
    EXPECT_NEAR(*ZoneInfluenceRadius(10, 0.001, 1, 1, 1), 72.4, 0.05);
    // No rate counts as 0.01 m³/d: a drawdown of 1 m then reaches nowhere.
    EXPECT_NEAR(*ZoneInfluenceRadius(10, 0.001, 1, 0, 1), 0, 1e-9);

    const double tenPercent = ZoneRecharge("Default", 10, 0, 0);
    EXPECT_NEAR(*ZoneRiverBuffer(5, 0.001, tenPercent, 600), 30.4, 0.05);
    EXPECT_NEAR(*ZoneWetlandBuffer(5, 0.001, tenPercent, 600, 1000), 138.3, 0.05);

    struct Fracture {
        const char* micro;
        double width;
    };
    const Fracture fractures[] = {{"Low", 81}, {"High", 162}, {"None", 40.5}, {"Medium", 81}};
    for (const Fracture& f : fractures)
        EXPECT_NEAR(*ZoneFractureRadius(100, f.micro), f.width, 1e-9) << f.micro;
}

TEST(ProtectionZones, GuardsGiveNoBuffer)
{
    EXPECT_FALSE(ZoneInfluenceRadius(0, 0.001, 1, 1, 0));
    EXPECT_FALSE(ZoneInfluenceRadius(10, 0, 1, 1, 1));
    EXPECT_FALSE(ZoneInfluenceRadius(10, 0.001, 0, 1, 0));
    // A negative drawdown with no rate would be an infinite radius.
    EXPECT_FALSE(ZoneInfluenceRadius(10, 0.001, 1, 0, -1));
    EXPECT_FALSE(ZoneFractureRadius(0, "High"));
    EXPECT_FALSE(ZoneRiverBuffer(0, 0.001, 0.1, 600));
    EXPECT_FALSE(ZoneRiverBuffer(5, 0, 0.1, 600));
    EXPECT_FALSE(ZoneRiverBuffer(5, 0.001, 0.1, 0));
    EXPECT_FALSE(ZoneWetlandBuffer(0, 0.001, 0.1, 600, 1000));  // T guards the wetland too

    // A unit whose selector holds none of the three words gives no recharge, so no buffer.
    EXPECT_EQ(ZoneRecharge("Other", 10, 20, 30), 0);
    EXPECT_EQ(ZoneRecharge("GRA2", 10, 20, 30), 0.2);
    EXPECT_EQ(ZoneRecharge("Calculated", 10, 20, 30), 0.3);
    EXPECT_FALSE(ZoneRiverBuffer(5, 0.001, ZoneRecharge("Other", 10, 20, 30), 600));
}

TEST(ProtectionZones, MeridianOfTheWidthConversion)
{
    const std::string wkt = ZoneMeridianWkt(28.93);
    EXPECT_EQ(wkt.rfind("PROJCS[\"Transverse_Mercator\",GEOGCS[\"WGS_84\"", 0), 0u);
    EXPECT_NE(wkt.find("PARAMETER[\"Central_Meridian\",28],PARAMETER[\"Latitude_Of_Origin\",0],"),
              std::string::npos);
    EXPECT_TRUE(wkt.ends_with("PARAMETER[\"Scale_Factor\",1],UNIT[\"Meter\",1,AUTHORITY[\"EPSG\",\"9001\"]]]"));
    EXPECT_NE(ZoneMeridianWkt(-27.9).find("Central_Meridian\",-27]"), std::string::npos);
    EXPECT_NE(ZoneMeridianWkt(-0.5).find("Central_Meridian\",0]"), std::string::npos);
}

} // namespace
