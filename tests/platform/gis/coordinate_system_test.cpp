// Coordinate systems: names, transforms in x = longitude order, metric measures.
#include "platform/gis/coordinate_system.h"
#include "platform/gis/layer.h"

#include <gtest/gtest.h>

#include <ogr_geometry.h>

#include <cmath>

namespace {

using namespace gis;

TEST(GisCoordinateSystem, NamesAsTheStatusBarShowsThem)
{
    // A default system is unknown and names itself UNKNOWN.
    EXPECT_EQ(CoordinateSystem().name(), "UNKNOWN");
    // Blank WKT gives an unknown system rather than an error.
    EXPECT_TRUE(CoordinateSystem::FromWkt("  ").isUnknown());
    const CoordinateSystem wgs = CoordinateSystem::FromEpsg(4326);
    // Names use underscores for spaces, as the UTM name further on shows too.
    EXPECT_EQ(wgs.name(), "WGS_84");
    EXPECT_TRUE(wgs.isGeographic());
    EXPECT_EQ(wgs.epsg(), 4326);
    // A round trip through wkt() keeps the name and compares equal under isSame.
    EXPECT_EQ(CoordinateSystem::FromWkt(wgs.wkt()).name(), "WGS_84");
    EXPECT_TRUE(CoordinateSystem::FromWkt(wgs.wkt()).isSame(wgs));
    const CoordinateSystem utm = CoordinateSystem::FromEpsg(32735);
    EXPECT_EQ(utm.name(), "WGS_84_/_UTM_zone_35S");
    EXPECT_TRUE(utm.isProjected());
    // geographic() of a projected system gives its geographic base.
    EXPECT_EQ(utm.geographic().name(), "WGS_84");
    EXPECT_FALSE(utm.isSame(wgs));
    // Malformed WKT and an EPSG code that resolves to no system both throw GisError.
    EXPECT_THROW(CoordinateSystem::FromWkt("PROJCS[broken"), GisError);
    EXPECT_THROW(CoordinateSystem::FromEpsg(999999), GisError);
}

TEST(GisCoordinateSystem, TransformsUseLongitudeAsX)
{
    const CoordinateSystem wgs = CoordinateSystem::FromEpsg(4326);
    const CoordinateSystem mercator = CoordinateSystem::FromEpsg(3857);
    // Points are {longitude, latitude}: 28 east, 26 south.
    const Point p = Transform(wgs, mercator, {28, -26});
    // Closed form of the spherical Mercator on R = 6378137 m.
    EXPECT_NEAR(p.x, 3116945.742, 1e-3);
    EXPECT_NEAR(p.y, -2999080.943, 1e-3);
    // The inverse returns the start to within 1e-9 degrees.
    const Point back = Transform(mercator, wgs, p);
    EXPECT_NEAR(back.x, 28, 1e-9);
    EXPECT_NEAR(back.y, -26, 1e-9);

    // Unknown or equal systems leave points as they are.
    EXPECT_EQ(Transform(CoordinateSystem(), mercator, {28, -26}), (Point{28, -26}));
    EXPECT_EQ(Transform(wgs, CoordinateSystem::FromEpsg(4326), {28, -26}), (Point{28, -26}));

    // The extent's xmin maps like longitude 28 and its ymax like latitude -25.
    const Extent e = CoordinateTransform(wgs, mercator).apply(Extent(28, -26, 29, -25));
    EXPECT_NEAR(e.xmin, 3116945.742, 1e-3);
    EXPECT_NEAR(e.ymax, Transform(wgs, mercator, {28, -25}).y, 1e-3);
}

TEST(GisCoordinateSystem, TransverseMercatorFromEsriStyleTextAndBuilder)
{
    // The text the zone buffers build, central meridian 28.
    const std::string wkt =
        "PROJCS[\"Transverse_Mercator\",GEOGCS[\"WGS_84\",DATUM[\"World_Geodetic_System_1984\","
        "SPHEROID[\"WGS_1984\",6378137,298.257223563],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],"
        "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\",AUTHORITY[\"EPSG\",\"9807\"]],"
        "PARAMETER[\"Central_Meridian\",28],PARAMETER[\"Latitude_Of_Origin\",0],PARAMETER[\"False_Easting\",0],"
        "PARAMETER[\"False_Northing\",0],PARAMETER[\"Scale_Factor\",1],UNIT[\"Meter\",1,AUTHORITY[\"EPSG\",\"9001\"]]]";
    // The text uses underscore names and a TOWGS84 clause, and must still parse as a projected
    // system.
    const CoordinateSystem tm = CoordinateSystem::FromWkt(wkt);
    ASSERT_TRUE(tm.isProjected());
    const CoordinateSystem wgs = CoordinateSystem::FromEpsg(4326);
    // With false easting 0, x = 0 lies on the central meridian 28. Some 2700 km south of the
    // equator lies beyond latitude -24.
    const Point onMeridian = Transform(tm, wgs, {0, -2700000});
    EXPECT_NEAR(onMeridian.x, 28, 1e-9);
    EXPECT_LT(onMeridian.y, -24);

    // Builder: on the central meridian, y is the meridian arc (1 degree from the equator: 110574.389 m).
    const CoordinateSystem built = CoordinateSystem::TransverseMercator(wgs, 0);
    // Built with 0, longitude 0 maps to x = 0, so y alone measures the arc to latitude 1.
    const Point arc = Transform(wgs, built, {0, 1});
    EXPECT_NEAR(arc.x, 0, 1e-6);
    EXPECT_NEAR(arc.y, 110574.389, 1e-3);
    // An unknown base system cannot be built on and throws.
    EXPECT_THROW(CoordinateSystem::TransverseMercator(CoordinateSystem(), 0), GisError);
}

TEST(GisCoordinateSystem, MetricMeasuresOnGeographicData)
{
    const CoordinateSystem wgs = CoordinateSystem::FromEpsg(4326);
    // 0.01 degree east-west at 28E 26S.
    EXPECT_NEAR(MetricDistance(wgs, {28, -26}, {28.01, -26}), 1001.18, 0.01);
    // Identical points give exactly zero.
    EXPECT_EQ(MetricDistance(wgs, {28, -26}, {28, -26}), 0);

    // A one-degree cell on the equator: the ellipsoid's quadrilateral area
    // (authalic formula, 12308463894 m2) within the bulge of its geodesic edges.
    LayerVector layer("cells");
    layer.setCs(wgs);
    // The layer's system is geographic, so areaCS and lengthCS are reported in square metres and
    // metres, not in degrees.
    Shape& cell = layer.createShape(ShapeType::Polygon);
    cell.importWkt("POLYGON ((0 0,1 0,1 1,0 1,0 0))");
    EXPECT_NEAR(cell.areaCS(), 12308463894.0, 12308463894.0 * 1e-4);
    // The perimeter is two one-degree meridian edges of 110574.389 m each plus the two east-west
    // edges; 30 m of slack covers the geodesic edges.
    EXPECT_NEAR(cell.lengthCS(), 2 * 110574.389 + 111319.491 + 111302.65, 30);

    Shape& line = layer.createShape(ShapeType::Arc);
    line.importWkt("LINESTRING (28 -26,28.01 -26)");
    EXPECT_NEAR(line.lengthCS(), 1001.18, 0.01);
    // A line has length but no area.
    EXPECT_EQ(line.areaCS(), 0);

    // A hole is taken off.
    Shape& ring = layer.createShape(ShapeType::Polygon);
    ring.importWkt("POLYGON ((0 0,1 0,1 1,0 1,0 0),(0.25 0.25,0.75 0.25,0.75 0.75,0.25 0.75,0.25 0.25))");
    // The hole is half the cell's width in each direction, so it removes a quarter, leaving 0.75.
    EXPECT_NEAR(ring.areaCS() / cell.areaCS(), 0.75, 1e-3);

    // Projected data: planar measures in metres.
    LayerVector utm("utm");
    utm.setCs(CoordinateSystem::FromEpsg(32735));
    Shape& square = utm.createShape(ShapeType::Polygon);
    square.importWkt("POLYGON ((500000 7000000,501000 7000000,501000 7001000,500000 7001000,500000 7000000))");
    // In a projected system the 1000 m square measures by plane geometry: 1e6 m² of area and a
    // 4000 m perimeter.
    EXPECT_DOUBLE_EQ(square.areaCS(), 1e6);
    EXPECT_DOUBLE_EQ(square.lengthCS(), 4000);
}

}  // namespace
