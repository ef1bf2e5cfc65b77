// Topology over GEOS: intersections (repairing bad rings), unions, buffers, relations.
#include "platform/gis/geometry_util.h"
#include "platform/gis/layer.h"
#include "platform/gis/topology.h"

#include <gtest/gtest.h>

#include <ogr_geometry.h>

#include <cmath>

namespace {

using namespace gis;

// Returns 0 for a null result; otherwise it adds the geometry to a throwaway layer and reads the
// area of the shape that comes back, so the areas are measured by the same layer code the viewer
// uses.
double AreaOf(const OGRGeometry* g)
{
    if (!g)
        return 0;
    LayerVector scratch;
    return scratch.addGeometry(*g).area();
}

TEST(GisTopology, IntersectionUnionAndBufferAreas)
{
    const auto a = GeometryFromWkt("POLYGON ((0 0,2 0,2 2,0 2,0 0))");
    // Both squares are 2 x 2 and share the unit square from (1, 1) to (2, 2), so their
    // intersection is 1 and their union is 4 + 4 - 1 = 7.
    const auto b = GeometryFromWkt("POLYGON ((1 1,3 1,3 3,1 3,1 1))");
    const auto far = GeometryFromWkt("POLYGON ((5 5,6 5,6 6,5 6,5 5))");
    // A self-crossing ring ("bow tie") that GEOS refuses unless repaired first.
    const auto bowtie = GeometryFromWkt("POLYGON ((0 0,2 2,2 0,0 2,0 0))");

    EXPECT_DOUBLE_EQ(AreaOf(Intersection(*a, *b).get()), 1);
    EXPECT_DOUBLE_EQ(AreaOf(Union(*a, *b).get()), 7);
    // Disjoint inputs give a null pointer rather than an empty geometry.
    EXPECT_EQ(Intersection(*a, *far), nullptr);
    // The ring crosses itself at (1, 1), leaving two lobes: the triangle (1 1, 2 2, 2 0) and the
    // triangle (1 1, 0 2, 0 0), each of area 1. Both lie inside a, so the repaired intersection is
    // 2.
    EXPECT_DOUBLE_EQ(AreaOf(Intersection(*bowtie, *a).get()), 2);

    const auto point = GeometryFromWkt("POINT (0 0)");
    // The circle comes back as a polygon, so its area only approaches pi, hence the tolerance.
    EXPECT_NEAR(AreaOf(Buffer(*point, 1).get()), M_PI, 0.01);
    // Square 2 x 2 grown by 1: the square, four 2 x 1 strips and four quarter circles.
    EXPECT_NEAR(AreaOf(Buffer(*a, 1).get()), 4 + 8 + M_PI, 0.01);
    // Shrinking by 1.5 removes more than the square's half-width of 1, so nothing is left and the
    // result is null.
    EXPECT_EQ(Buffer(*a, -1.5), nullptr);
}

TEST(GisTopology, RelationsByCode)
{
    const auto square = GeometryFromWkt("POLYGON ((0 0,2 0,2 2,0 2,0 0))");
    // holds lists the codes from 0 to 8 for which RelateByCode must answer true, and every other
    // code must answer false. interiors is the expected answer for InteriorsIntersect.
    const struct { const char* wkt; std::vector<int> holds; bool interiors; } cases[] = {
        {"POLYGON ((0 0,2 0,2 2,0 2,0 0))", {0, 2, 6, 7}, true},   // equal
        {"POLYGON ((2 0,3 0,3 2,2 2,2 0))", {2, 3}, false},        // shares an edge only
        {"POLYGON ((1 1,3 1,3 3,1 3,1 1))", {2, 4}, true},         // overlaps
        {"LINESTRING (-1 1,3 1)", {2, 5}, true},                   // crosses
        {"POINT (1 1)", {2, 7}, true},                             // inside
        {"POINT (5 5)", {1}, false},                               // apart
    };
    for (const auto& c : cases) {
        const auto other = GeometryFromWkt(c.wkt);
        // Every code is checked in both directions, so a stray true fails the test as surely as a
        // missing one.
        for (int code = 0; code <= 8; ++code) {
            const bool expected = std::find(c.holds.begin(), c.holds.end(), code) != c.holds.end();
            EXPECT_EQ(RelateByCode(*square, *other, code), expected) << c.wkt << " code " << code;
        }
        EXPECT_EQ(Relate(*square, *other, Relation::InteriorsIntersect), c.interiors) << c.wkt;
    }
}

TEST(GisTopology, RubberBandSelectsShapesWhoseInteriorsMeetTheRectangle)
{
    LayerVector layer("parcels");
    ShapeId inside = layer.addGeometry(*GeometryFromWkt("POLYGON ((1 1,2 1,2 2,1 2,1 1))")).id();
    layer.addGeometry(*GeometryFromWkt("POLYGON ((4 0,5 0,5 4,4 4,4 0))"));  // touches the edge x = 4
    ShapeId crossing = layer.addGeometry(*GeometryFromWkt("LINESTRING (3 -1,3 9)")).id();
    layer.addGeometry(*GeometryFromWkt("POINT (9 9)"));
    const auto band = RectangleGeometry(Extent(0, 0, 4, 4));
    // The polygon at x = 4 only meets the band's boundary, and the point at (9, 9) lies outside
    // it, so both are left out. The expected ids follow the order in which the shapes were added.
    EXPECT_EQ(layer.queryRelated(*band, Relation::InteriorsIntersect), (std::vector<ShapeId>{inside, crossing}));
}

}  // namespace
