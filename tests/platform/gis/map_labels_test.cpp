// Labels placed without overlaps, and the viewer's kept pictures: a crowded
// layer's labels never cover one another or cross the view's edge, a label
// left out for want of room shows once a zoom makes room, and the pictures the
// viewer keeps between frames give the pixels a fresh drawing gives after a
// selection, a new layer or a pan.
#include "platform/gis/label_placement.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace gis;

TEST(LabelPlacer, TakesTheFirstFreeCandidateInsideTheView)
{
    // A 200 x 100 view with one box placed at (100, 40) - (140, 60).
    struct Case {
        const char* what;
        QRectF box;
        bool free;
    };
    const Case cases[] = {
        {"overlapping the placed box", QRectF(120, 50, 40, 20), false},
        {"touching its edge", QRectF(140, 40, 30, 20), true},
        {"clear of it", QRectF(10, 10, 30, 20), true},
        {"crossing the left edge", QRectF(-1, 10, 30, 20), false},
        {"crossing the bottom edge", QRectF(10, 85, 30, 20), false},
        {"filling the view up to its edges", QRectF(0, 0, 100, 40), true},
    };
    for (const Case& c : cases) {
        LabelPlacer placer(QSizeF(200, 100));
        ASSERT_TRUE(placer.place(QRectF(100, 40, 40, 20)));
        EXPECT_EQ(placer.isFree(c.box), c.free) << c.what;
    }

    // Around a point whose right is taken, the label goes above it; with right
    // and above taken, to the left; with only below free, below.
    const QPointF anchor(100, 50);
    const QSizeF size(30, 10);
    const std::vector<QRectF> candidates = PointLabelCandidates(anchor, size, 4);
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_GT(candidates[0].left(), anchor.x());
    EXPECT_LT(candidates[1].bottom(), anchor.y());
    EXPECT_LT(candidates[2].right(), anchor.x());
    EXPECT_GT(candidates[3].top(), anchor.y());
    // Other labels' boxes, small ones in the middle of the positions taken.
    auto blocker = [&](int i) {
        const QPointF c = candidates[static_cast<std::size_t>(i)].center();
        return QRectF(c - QPointF(1, 1), QSizeF(2, 2));
    };
    for (int taken = 0; taken <= 4; ++taken) {
        LabelPlacer placer(QSizeF(200, 100));
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE(placer.place(blocker(i)));
        EXPECT_EQ(placer.place(candidates), taken < 4 ? taken : -1) << taken << " positions taken";
    }
}

// A 400 x 300 viewer showing (0, 0) - (100, 75): 4 pixels a unit.
class MapLabelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer.resize(400, 300);
        viewer.setVisibleExtent(Extent(0, 0, 100, 75));
    }

    LayerVector& addVector(const std::string& name)
    {
        return *viewer.addLayer(std::make_unique<LayerVector>(name)).asVector();
    }

    static Shape& addPoint(LayerVector& layer, Point p, const std::string& label)
    {
        Shape& s = layer.createShape(ShapeType::Point);
        s.addPoint(p);
        s.editParams().marker.size = -6;
        s.editParams().labels.value = label;
        s.editParams().labels.halo = QColor(255, 255, 255);
        return s;
    }

    static Shape& addSquare(LayerVector& layer, double x0, double y0, double x1, double y1, QColor fill)
    {
        Shape& s = layer.createShape(ShapeType::Polygon);
        for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
            s.addPoint(p);
        s.editParams().area.color = fill;
        return s;
    }

    // The labels the viewer's view places now.
    std::vector<PlacedLabel> placedNow()
    {
        QImage scratch(viewer.size(), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        QPainter painter(&scratch);
        return RenderLabels(painter, viewer.layers(), viewer.transform(), viewer.renderOptions());
    }

    static bool isPlaced(const std::vector<PlacedLabel>& placed, ShapeId id)
    {
        return std::any_of(placed.begin(), placed.end(), [&](const PlacedLabel& p) { return p.shape == id; });
    }

    // The map drawn afresh, with nothing kept from earlier frames.
    QImage drawnAfresh()
    {
        QImage image(viewer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        RenderCache fresh;
        RenderOptions options = viewer.renderOptions();
        options.cache = &fresh;
        RenderLayers(painter, viewer.layers(), viewer.transform(), options);
        return image;
    }

    QImage shown() { return viewer.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

    QColor shownAt(const QImage& image, Point map, QPointF offset = {})
    {
        const QPointF s = viewer.mapToScreen(map) + offset;
        return image.pixelColor(static_cast<int>(std::floor(s.x())), static_cast<int>(std::floor(s.y())));
    }

    // Pixels whose colour differs by more than a shade (letters' soft edges
    // laid over the map in one step or two may round differently).
    // Where an outline crosses the edge of the view it was drawn in, Qt may end
    // it a pixel differently than where it runs on through the view: a pan
    // leaves a few such pixels along the old edge (a sheet misplaced, stale
    // or missing differs in hundreds).
    static int differing(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2 ||
                    std::abs(p.blue() - q.blue()) > 2)
                    ++n;
            }
        return n;
    }

    Viewer viewer;
};

TEST_F(MapLabelsTest, CrowdedLabelsNeverOverlapNorCrossTheEdge)
{
    // 600 places with names of 4 to 20 letters, many of them near the edges.
    LayerVector& places = addVector("places");
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(-2, 102), y(-2, 77);
    std::uniform_int_distribution<int> length(4, 20);
    for (int i = 0; i < 600; ++i)
        addPoint(places, {x(random), y(random)}, std::string(static_cast<std::size_t>(length(random)), 'W'));
    // A second layer over it: its labels go first.
    LayerVector& wells = addVector("wells");
    Shape& well = addPoint(wells, {50, 37}, "Well 1");

    const std::vector<PlacedLabel> placed = placedNow();
    ASSERT_GT(placed.size(), 20u);
    EXPECT_LT(placed.size(), 600u);
    EXPECT_EQ(placed.front().shape, well.id());
    const QRectF view(QPointF(0, 0), QSizeF(viewer.size()));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(view.contains(placed[i].box)) << i;
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].box.intersects(placed[j].box)) << i << " and " << j;
    }

    // A place on the right edge is labelled on its left rather than cut.
    LayerVector& edge = addVector("edge");
    Shape& east = addPoint(edge, {99, 10}, "Eastern bore");
    const std::vector<PlacedLabel> again = placedNow();
    const auto found = std::find_if(again.begin(), again.end(), [&](const PlacedLabel& p) { return p.shape == east.id(); });
    ASSERT_NE(found, again.end());
    EXPECT_LT(found->box.right(), viewer.mapToScreen({99, 10}).x());

    // Printed into a page's box, the labels stay inside that box, not the screen's.
    QImage page(1000, 800, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    const ViewTransform box = ViewTransform::Fitted(Extent(0, 0, 100, 75), QSize(260, 190));
    for (const PlacedLabel& p : RenderLabels(painter, viewer.layers(), box, viewer.renderOptions(300)))
        EXPECT_TRUE(QRectF(0, 0, 260, 190).contains(p.box));
}

TEST_F(MapLabelsTest, LabelLeftOutForWantOfRoomShowsOnceAZoomMakesRoom)
{
    // Five places a unit apart: at 4 pixels a unit their labels crowd each
    // other out, at 128 pixels a unit each has room.
    LayerVector& places = addVector("places");
    std::vector<Shape*> shapes;
    for (int i = 0; i < 5; ++i)
        shapes.push_back(&addPoint(places, {48.0 + (i % 3), 36.0 + (i / 3)}, "Borehole " + std::to_string(i + 1)));
    for (Shape* s : shapes)
        s->editParams().labels.color = QColor(255, 0, 0);
    Shape& last = *shapes.back();

    const std::vector<PlacedLabel> before = placedNow();
    ASSERT_FALSE(isPlaced(before, last.id()));
    EXPECT_TRUE(isPlaced(before, shapes.front()->id()));
    shown();

    viewer.zoomBy(32, viewer.mapToScreen({49, 36.5}));
    const std::vector<PlacedLabel> after = placedNow();
    for (Shape* s : shapes)
        EXPECT_TRUE(isPlaced(after, s->id()));
    // And the viewer shows it: red letters in the box the label took.
    const auto taken = std::find_if(after.begin(), after.end(), [&](const PlacedLabel& p) { return p.shape == last.id(); });
    ASSERT_NE(taken, after.end());
    const QImage image = shown();
    int red = 0;
    const QRect box = taken->box.toAlignedRect().intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 10);
}

TEST_F(MapLabelsTest, KeptPicturesShowWhatAFreshDrawingShows)
{
    LayerVector& zones = addVector("zones");
    addSquare(zones, 10, 10, 45, 40, QColor(0, 0, 255));
    Shape& selectable = addSquare(zones, 55, 10, 90, 40, QColor(0, 160, 0));
    LayerVector& veil = addVector("veil");
    veil.setTransparency(50);
    addSquare(veil, 30, 30, 70, 60, QColor(255, 200, 0));
    LayerVector& sites = addVector("sites");
    std::mt19937 random(11);
    // Clear of the places the pixels are checked at, so no label covers them.
    std::uniform_real_distribution<double> x(40, 100), y(0, 75);
    for (int i = 0; i < 80; ++i)
        addPoint(sites, {x(random), y(random)}, "Site " + std::to_string(i));
    Shape& marked = addPoint(sites, {20, 60}, "Marked");
    marked.editParams().marker.color = QColor(255, 0, 0);
    marked.editParams().marker.size = -10;

    constexpr int kEdgePixels = 8;
    EXPECT_EQ(differing(shown(), drawnAfresh()), 0);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    LayerVector* added = nullptr;
    const Step steps[] = {
        {"a shape selected", [&] { selectable.setSelected(true); }},
        {"a layer added", [&] {
             added = &addVector("new");
             addSquare(*added, 5, 50, 15, 70, QColor(128, 0, 128));
         }},
        {"a pan by whole pixels", [&] { viewer.pan(QPointF(37, -23)); }},
        {"a pan the other way", [&] { viewer.pan(QPointF(-41, 14)); }},
        {"a pan by part of a pixel", [&] { viewer.pan(QPointF(10.5, 0.25)); }},
        {"the selection cleared", [&] { selectable.setSelected(false); }},
        {"a layer's look changed", [&] { zones.shapeAt(0).editParams().area.color = QColor(0, 200, 200); }},
        {"a zoom", [&] { viewer.zoomBy(1.25, QPointF(100, 150)); }},
    };
    for (const Step& step : steps) {
        step.change();
        viewer.updateMap();
        const QImage kept = shown();
        const int differ = differing(kept, drawnAfresh());
        EXPECT_GE(differ, 0) << step.what;
        EXPECT_LE(differ, kEdgePixels) << step.what;
        // Where the view's transform puts things now: the marked site and the
        // first zone's middle (away from the veil and any label).
        EXPECT_EQ(shownAt(kept, {20, 60}), QColor(255, 0, 0)) << step.what;
        EXPECT_EQ(shownAt(kept, {15, 15}), zones.shapeAt(0).params().area.color) << step.what;
    }
    EXPECT_EQ(shownAt(shown(), {10, 60}), QColor(128, 0, 128));
}

}  // namespace
