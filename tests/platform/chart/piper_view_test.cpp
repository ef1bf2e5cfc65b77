/*
 * Checks that a PiperView draws two triangles of side 1 and a four-sided outline at one scale in
 * both directions, at a wide and at a tall widget size. It also checks that a point given in
 * diagram units is drawn on the pixel that toPixel reports. Each pass builds the view, sizes it
 * and grabs the rendered image. It then compares mapped side lengths and pixel colours at
 * positions computed from toPixel.
 */
#include "platform/chart/piper_view.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using chart::PiperView;

// Euclidean pixel distance, used to compare triangle sides after mapping.
double Length(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Flooring picks the pixel whose square holds the point, so x = 10.7 reads column 10.
QColor At(const QImage& image, QPointF p)
{
    return image.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

TEST(PiperView, TrianglesKeepTheirShapeAndPointsLandWhereComputed)
{
    // Height of an equilateral triangle of side 1, so (0.5, h) is the apex above the unit base.
    const double h = std::sqrt(3.0) / 2;
    // Half calcium, half magnesium: the middle of the calcium-magnesium side.
    const QPointF caMg(0.25, h / 2);

    const struct {
        int width, height;
    } sizes[] = {{1000, 500}, {400, 800}};
    // A landscape and a portrait size are both checked, so the equal-scale checks hold whichever
    // side of the widget is longer.
    for (const auto size : sizes) {
        PiperView view;
        view.title = "Piper Plot";
        view.legendTitle << "Evaluate: Ca mg/l";
        const QPointF corners[] = {{0, 0}, {1, 0}, {0.5, h}, {1.2, 0}, {2.2, 0}, {1.7, h}};
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 3; ++i)
                view.addLine(corners[3 * t + i], corners[3 * t + (i + 1) % 3], QPen(Qt::black, 3));
        view.addOutline(QPolygonF({{1.1, 0.17}, {1.6, 1.04}, {1.1, 1.9}, {0.6, 1.04}}));
        const int ions = view.addGroup("Ions", true, 0);
        view.addPoint(ions, caMg, 5, Qt::red, "BH1");
        view.resize(size.width, size.height);
        const QImage image = view.grab().toImage();

        // One scale both ways: every side of a triangle as long as the others.
        const double base = Length(view.toPixel({0, 0}), view.toPixel({1, 0}));
        EXPECT_NEAR(Length(view.toPixel({0, 0}), view.toPixel({0.5, h})), base, 1e-9);
        EXPECT_NEAR(Length(view.toPixel({1, 0}), view.toPixel({0.5, h})), base, 1e-9);
        EXPECT_NEAR(view.unitsPerPixel() * base, 1.0, 1e-9);
        EXPECT_TRUE(view.diagramArea().contains(view.toPixel({0, 0})));
        EXPECT_TRUE(view.diagramArea().contains(view.toPixel({2.2, 0})));

        const QPointF centre = view.toPixel(caMg);
        EXPECT_EQ(At(image, centre), QColor(Qt::red)) << size.width;
        // Eight pixels right of the centre must lie outside the red marker that was added with
        // size 5.
        EXPECT_NE(At(image, centre + QPointF(8, 0)), QColor(Qt::red));
        // Half a pixel above the mapped base line still falls inside the 3-pixel-wide black pen
        // stroke.
        EXPECT_EQ(At(image, view.toPixel({0.5, 0}) - QPointF(0, 0.5)), QColor(Qt::black));
        // A point inside the left triangle, clear of its edges and of the marker, stays background
        // white.
        EXPECT_EQ(At(image, view.toPixel({0.5, 0.3})), QColor(Qt::white));
    }
}

}  // namespace
