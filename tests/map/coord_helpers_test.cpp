// Sheet codes and distances in metres from map coordinates.
#include "map/coord_helpers.h"
#include "platform/gis/layer.h"

#include <gtest/gtest.h>

namespace {

using gismap::CoordCalcDistance;
using gismap::CoordPointToPoint;
using gismap::CoordPointToShape;
using gismap::CoordTopoReference;

TEST(CoordHelpers, TopographicSheetCodes)
{
    const struct {
        double lon, lat;
        const char* cs;
        const char* code;
    } cases[] = {
        {28.2, -25.7, "WGS_84", "2528CA"},
        {30.6, 5.9, "WGS_84", "530DC"},
        {28.5, -26.5, "WGS_84", "2628AD"},  // exactly half a degree: A, then D against the unreduced 0.5
        {18.9, -33.95, "WGS_84", "3318DD"},
        {0.3, 0.3, "WGS_84", "00AD"},
        {-28.2, 25.7, "WGS_84", "2528CA"},  // the hemisphere does not show
        {28.2, -25.7, "GCS_WGS_1984", "N/A"},
        {28.2, -25.7, "UNKNOWN", "N/A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoordTopoReference(c.lon, c.lat, c.cs), c.code) << c.lon << ", " << c.lat << " in " << c.cs;
}

TEST(CoordHelpers, DistancesInMetresOnAGeographicSystem)
{
    const auto wgs84 = gis::CoordinateSystem::FromEpsg(4326);
    EXPECT_DOUBLE_EQ(CoordCalcDistance(wgs84, 28.2, -25.7, 28.2, -25.7), 0);
    // One degree along the equator of the Transverse Mercator system on WGS 84.
    const double degree = CoordCalcDistance(wgs84, 0, 0, 1, 0);
    EXPECT_NEAR(degree, 111320, 100);
    // Map distances are a stretch of the equator whatever their direction.
    EXPECT_DOUBLE_EQ(CoordPointToPoint(wgs84, 28, -25, 29, -25), CoordPointToPoint(wgs84, 28, -25, 28, -24));
    EXPECT_DOUBLE_EQ(CoordPointToPoint(wgs84, 28, -25, 29, -25), degree);
    // Two real points are projected where they lie: a degree of longitude is shorter at 60 south.
    EXPECT_LT(CoordCalcDistance(wgs84, 28, -60, 29, -60), degree * 0.6);

    gis::LayerVector layer("lines");
    gis::Shape& line = layer.createShape(gis::ShapeType::Arc);
    line.addPoint({0, 0});
    line.addPoint({0, 2});
    EXPECT_DOUBLE_EQ(CoordPointToShape(wgs84, 1, 1, &line), degree);
    EXPECT_EQ(CoordPointToShape(wgs84, 1, 1, nullptr), -1);
}

TEST(CoordHelpers, NoDistanceWithoutAGeographicSystem)
{
    const gis::CoordinateSystem unknown;
    gis::LayerVector layer("points");
    gis::Shape& point = layer.createShape(gis::ShapeType::Point);
    point.addPoint({0, 0});
    EXPECT_EQ(CoordCalcDistance(unknown, 0, 0, 1, 1), -1);
    EXPECT_EQ(CoordPointToPoint(unknown, 0, 0, 1, 1), -1);
    EXPECT_EQ(CoordPointToShape(unknown, 1, 1, &point), -1);
    // A projected map has no degrees to convert: no distance either, and no failure.
    const auto utm = gis::CoordinateSystem::FromEpsg(32735);
    EXPECT_EQ(CoordCalcDistance(utm, 0, 0, 1000, 0), -1);
}

}  // namespace
