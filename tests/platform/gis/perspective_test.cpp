// The 3D view's perspective of the map: where ground points show for cameras
// turned and tilted every way, which pixel shows which ground, and the cutting
// of rings and lines to the drawn region so that nothing behind the camera is
// projected and nothing lands far off the view.
#include "platform/gis/perspective.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace gis;

const QSize kView(400, 300);

// A camera 100 units from the point (50, 50), for each heading and tilt below.
struct Turned {
    double heading;
    double tilt;
};
const Turned kCameras[] = {{0, 0}, {0, 45}, {90, 30}, {200, 60}, {315, 80}, {45, 85}};

Camera Around(const Turned& t)
{
    return Camera::Looking({50, 50}, 100, t.heading, t.tilt);
}

// Within the view grown by the region's margin (and a hair for rounding).
bool NearView(QPointF s)
{
    const double m = Perspective::kMargin + 1e-6;
    return s.x() >= -m && s.x() <= kView.width() + m && s.y() >= -m && s.y() <= kView.height() + m;
}

TEST(Perspective, TheTargetShowsAtTheCentreAndEveryPixelBelowTheHorizonShowsItsOwnGround)
{
    for (const Turned& t : kCameras) {
        SCOPED_TRACE(testing::Message() << "heading " << t.heading << ", tilt " << t.tilt);
        const Camera camera = Around(t);
        EXPECT_NEAR(camera.target().x, 50, 1e-9);
        EXPECT_NEAR(camera.target().y, 50, 1e-9);
        EXPECT_NEAR(camera.distance(), 100, 1e-9);
        const Perspective seen(camera, kView);
        const QPointF centre = seen.project({50, 50});
        EXPECT_NEAR(centre.x(), 200, 1e-6);
        EXPECT_NEAR(centre.y(), 150, 1e-6);
        const QTransform transform = seen.transform();
        for (const QPointF pixel : {QPointF(0, 299), QPointF(399, 299), QPointF(200, 150), QPointF(13, 170)}) {
            const std::optional<Point> ground = seen.groundAt(pixel);
            ASSERT_TRUE(ground);
            ASSERT_TRUE(seen.inRegion(*ground));
            const QPointF back = seen.project(*ground);
            EXPECT_NEAR(back.x(), pixel.x(), 1e-6);
            EXPECT_NEAR(back.y(), pixel.y(), 1e-6);
            // The painter's projective transform agrees.
            const QPointF mapped = transform.map(QPointF(ground->x, ground->y));
            EXPECT_NEAR(mapped.x(), pixel.x(), 1e-4);
            EXPECT_NEAR(mapped.y(), pixel.y(), 1e-4);
        }
    }
    // Above the horizon there is no ground: at 85 degrees the top row looks at the sky.
    EXPECT_FALSE(Perspective(Around({45, 85}), kView).groundAt({200, 0}));
}

TEST(Perspective, TheHeadingTurnsTheMapAndTheTiltFoldsItAway)
{
    // Facing north the east lies right; facing east the north lies left;
    // facing south the north lies down the screen.
    const Point north{50, 60}, east{60, 50};
    const Perspective facingNorth(Around({0, 0}), kView);
    EXPECT_GT(facingNorth.project(east).x(), 200);
    EXPECT_LT(facingNorth.project(north).y(), 150);
    const Perspective facingEast(Around({90, 0}), kView);
    EXPECT_LT(facingEast.project(north).x(), 200);
    EXPECT_LT(facingEast.project(east).y(), 150);
    const Perspective facingSouth(Around({180, 30}), kView);
    EXPECT_GT(facingSouth.project(north).y(), 150);

    // Tilted, the ground beyond the target is drawn smaller than the ground before it.
    const Perspective tilted(Around({0, 60}), kView);
    const double nearWidth = tilted.project({55, 45}).x() - tilted.project({45, 45}).x();
    const double farWidth = tilted.project({55, 55}).x() - tilted.project({45, 55}).x();
    EXPECT_GT(nearWidth, farWidth * 1.05);
}

TEST(Perspective, RingsAndLinesAreCutToTheDrawnRegion)
{
    for (const Turned& t : kCameras) {
        SCOPED_TRACE(testing::Message() << "heading " << t.heading << ", tilt " << t.tilt);
        const Camera camera = Around(t);
        const Perspective seen(camera, kView);
        // A square around everything, the camera's own ground included: what
        // is left projects near the view, and covers the view's centre.
        const std::vector<Point> huge{{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}};
        EXPECT_FALSE(seen.allInRegion(huge));
        std::vector<Point> cut;
        seen.clipRing(huge, cut);
        ASSERT_GE(cut.size(), 3u);
        for (const Point& p : cut)
            EXPECT_TRUE(NearView(seen.project(p))) << p.x << ", " << p.y;

        // A line from far behind the camera, through the target, to far beyond.
        const double back = std::sin(t.heading * M_PI / 180), up = std::cos(t.heading * M_PI / 180);
        const std::vector<Point> line{{50 - back * 1e5, 50 - up * 1e5}, {50, 50}, {50 + back * 1e5, 50 + up * 1e5}};
        std::vector<std::vector<Point>> pieces;
        seen.clipLine(line, pieces);
        ASSERT_EQ(pieces.size(), 1u) << "one piece through the target";
        ASSERT_EQ(pieces.front().size(), 3u);
        EXPECT_EQ(pieces.front()[1], (Point{50, 50}));
        for (const Point& p : pieces.front())
            EXPECT_TRUE(NearView(seen.project(p))) << p.x << ", " << p.y;
    }

    // Wholly behind the camera: nothing is left. In front: untouched.
    const Perspective seen(Around({0, 45}), kView);
    std::vector<Point> cut;
    seen.clipRing({{40, -500}, {60, -500}, {60, -480}, {40, -480}}, cut);
    EXPECT_TRUE(cut.empty());
    const std::vector<Point> small{{49, 49}, {51, 49}, {51, 51}, {49, 51}};
    EXPECT_TRUE(seen.allInRegion(small));
    seen.clipRing(small, cut);
    EXPECT_EQ(cut, small);

    // A line that leaves the view and comes back is two pieces.
    std::vector<std::vector<Point>> pieces;
    seen.clipLine({{45, 50}, {-5000, 50}, {55, 50}}, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].front(), (Point{45, 50}));
    EXPECT_EQ(pieces[1].back(), (Point{55, 50}));
}

TEST(Perspective, TheGroundExtentHoldsTheViewAndStopsAtTheFarLimit)
{
    // Straight down: about the view's own rectangle of ground.
    const Extent below = Perspective(Around({0, 0}), kView).groundExtent();
    EXPECT_TRUE(below.contains(Point{50, 50}));
    EXPECT_LT(below.width(), 200);
    // Near the horizon the ground goes on out to the far limit, no further.
    const Camera low = Around({0, 85});
    const Extent far = Perspective(low, kView).groundExtent();
    EXPECT_TRUE(far.contains(Point{50, 50}));
    EXPECT_NEAR(far.ymax, low.y + Perspective::kFar * low.z, 1e-6 * far.ymax);
}

}  // namespace
