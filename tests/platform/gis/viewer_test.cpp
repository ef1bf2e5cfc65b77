// The viewer widget: transform, zoom and scale, the built-in zoom and drag
// modes, hit testing, removal announcements, redraw lock and the overlay.
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

using namespace gis;

// Sets up a 400 x 300 viewer holding one layer of three red points. It shows the extent 100 x 75,
// which makes the zoom exactly 4 pixels per unit.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer.resize(400, 300);
        auto layer = std::make_unique<LayerVector>("sites");
        // The raw pointer stays usable after ownership moves to the viewer, because the viewer
        // keeps the layer until the test removes it.
        sites = layer.get();
        for (Point p : {Point{10, 10}, Point{50, 40}, Point{90, 70}}) {
            Shape& s = sites->createShape(ShapeType::Point);
            s.addPoint(p);
            s.editParams().marker.color = QColor(255, 0, 0);
            s.editParams().marker.size = -10;
        }
        viewer.addLayer(std::move(layer));
        viewer.setVisibleExtent(Extent(0, 0, 100, 75));
    }

    // Renders the widget and reads the pixel at the screen position of a map point. The
    // coordinates are truncated, not rounded.
    QColor shown(Point map)
    {
        const QImage image = viewer.grab().toImage();
        const QPointF s = viewer.mapToScreen(map);
        return image.pixelColor(static_cast<int>(s.x()), static_cast<int>(s.y()));
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The left button counts as held while pressing or moving, and nothing is held once the
        // release arrives, as Qt reports a real mouse.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, QPointF(at), viewer.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &event);
    }

    Viewer viewer;
    LayerVector* sites = nullptr;
};

void ExpectNear(QPointF a, QPointF b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
}

TEST_F(ViewerTest, VisibleExtentIsShownWholeAndCentred)
{
    // 100 x 75 units fill 400 x 300 pixels exactly; a taller extent is fitted by its height.
    EXPECT_DOUBLE_EQ(viewer.zoom(), 4);
    // The y axis is flipped: the top of the map, y = 75, lands on screen row 0.
    ExpectNear(viewer.mapToScreen({0, 75}), {0, 0});
    ExpectNear(viewer.mapToScreen({100, 0}), {400, 300});
    viewer.setVisibleExtent(Extent(0, 0, 10, 30));
    // The extent 10 x 30 is taller than the view's 4:3, so its height decides the zoom: 300 / 30 =
    // 10. The width then spans 400 / 10 = 40 units, centred on x = 5, which gives -15 to 25.
    EXPECT_DOUBLE_EQ(viewer.zoom(), 10);
    const Extent e = viewer.visibleExtent();
    EXPECT_DOUBLE_EQ(e.ymin, 0);
    EXPECT_DOUBLE_EQ(e.ymax, 30);
    EXPECT_DOUBLE_EQ(e.xmin, -15);
    EXPECT_DOUBLE_EQ(e.xmax, 25);
    // An empty extent changes nothing.
    viewer.setVisibleExtent(Extent());
    EXPECT_EQ(viewer.visibleExtent(), e);
}

TEST_F(ViewerTest, ZoomByAFactorKeepsThePointUnderTheMouseFixed)
{
    const struct {
        double factor;
        QPointF at;
    } cases[] = {{1.5, {100, 50}}, {2.0 / 3.0, {399, 299}}, {2, {0, 0}}, {0.5, {200, 150}}};
    for (const auto& c : cases) {
        const Point before = viewer.screenToMap(c.at);
        const double zoom = viewer.zoom();
        viewer.zoomBy(c.factor, c.at);
        EXPECT_DOUBLE_EQ(viewer.zoom(), zoom * c.factor);
        ExpectNear(viewer.mapToScreen(before), c.at);
    }
    // Twice in, twice out: the zoom is back.
    const double zoom = viewer.zoom();
    viewer.setZoom(viewer.zoom() * 2);
    viewer.setZoom(viewer.zoom() / 2);
    EXPECT_DOUBLE_EQ(viewer.zoom(), zoom);
}

TEST_F(ViewerTest, EveryViewChangeIsAnnounced)
{
    int changes = 0;
    QObject::connect(&viewer, &Viewer::zoomChanged, [&] { ++changes; });
    viewer.zoomBy(1.5, {10, 10});
    viewer.pan({5, 5});
    viewer.setCenter({50, 50});
    viewer.fullExtent();
    // zoomBy, pan, setCenter and fullExtent each emit zoomChanged once, even when only the
    // position moves.
    EXPECT_EQ(changes, 4);
    // Full extent: the union of the layers' extents.
    const Extent e = viewer.visibleExtent();
    // The three points span x from 10 to 90 and y from 10 to 70.
    EXPECT_TRUE(e.contains(Extent(10, 10, 90, 70)));
}

TEST_F(ViewerTest, ScaleIsScreenOverGroundAtTheScreenResolution)
{
    // A projected system in metres: 400 pixels show 1000 m.
    viewer.setCs(CoordinateSystem::FromEpsg(32735));
    viewer.setVisibleExtent(Extent(0, 0, 1000, 750));
    // 400 pixels at the logical dpi give a width in inches; times 0.0254 gives metres. 1 / scale
    // is then ground metres over screen metres.
    const double screenMetres = 400.0 / viewer.logicalDpiX() * 0.0254;
    EXPECT_NEAR(1 / viewer.scaleAsFloat(), 1000 / screenMetres, 1e-6);
    // In degrees, one unit is a degree of the equator (111 319.49 m on WGS 84).
    viewer.setCs(CoordinateSystem::FromEpsg(4326));
    // The same 1000-unit width now reads as 1000 degrees, each converted at the length of a degree
    // of the equator.
    EXPECT_NEAR(1 / viewer.scaleAsFloat(), 1000 * 111319.49079327357 / screenMetres, 1e-3);
}

TEST_F(ViewerTest, ALonePointIsShownAroundItAtOneToFiftyThousand)
{
    // A layer of one point has an extent of no size; whatever the view was
    // before (here a whole hemisphere, as an empty map starts), the point is
    // shown in the middle at 1:50,000, in degrees as in metres.
    for (int epsg : {4326, 32735}) {
        SCOPED_TRACE(epsg);
        viewer.setCs(CoordinateSystem::FromEpsg(epsg));
        viewer.setVisibleExtent(Extent(-180, -90, 180, 90));
        const Point place{26.61, -28.79};
        viewer.setVisibleExtent(Extent(place.x, place.y, place.x, place.y));
        EXPECT_NEAR(1 / viewer.scaleAsFloat(), 50000, 1e-6);
        // (200, 150) is the middle of the 400 x 300 view.
        ExpectNear(viewer.mapToScreen(place), {200, 150});
    }
}

TEST_F(ViewerTest, FirstLayerGivesAnEmptyViewerItsSystem)
{
    Viewer other;
    auto layer = std::make_unique<LayerVector>("a");
    layer->setCs(CoordinateSystem::FromEpsg(4326));
    other.addLayer(std::move(layer));
    EXPECT_EQ(other.cs().name(), "WGS_84");
    auto second = std::make_unique<LayerVector>("b");
    second->setCs(CoordinateSystem::FromEpsg(32735));
    other.addLayer(std::move(second));
    // A later layer in another system leaves the viewer's system unchanged.
    EXPECT_EQ(other.cs().name(), "WGS_84");
}

TEST_F(ViewerTest, ZoomModeZoomsToTheDraggedRectangleOrTwiceOnAClick)
{
    viewer.setMode(Viewer::Mode::Zoom);
    // The dragged rectangle is 100 x 50 pixels, a 2:1 shape wider than the view's 4:3, so its
    // width is what fills the view.
    const Extent wanted = viewer.transform().screenToMap(QRectF(QPointF(100, 100), QPointF(200, 150)));
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {200, 150});
    mouse(QEvent::MouseButtonRelease, {200, 150});
    // Wider than the view: its width fills the view, centred.
    const Extent shown = viewer.visibleExtent();
    EXPECT_DOUBLE_EQ(shown.xmin, wanted.xmin);
    EXPECT_DOUBLE_EQ(shown.xmax, wanted.xmax);
    EXPECT_TRUE(shown.contains(wanted));

    const double zoom = viewer.zoom();
    const Point under = viewer.screenToMap({31, 40});
    // The mouse moves by only one pixel, which counts as a click. The zoom doubles and the point
    // under the release stays under the mouse.
    mouse(QEvent::MouseButtonPress, {30, 40});
    mouse(QEvent::MouseButtonRelease, {31, 40});
    EXPECT_DOUBLE_EQ(viewer.zoom(), zoom * 2);
    ExpectNear(viewer.mapToScreen(under), {31, 40});
}

TEST_F(ViewerTest, DragModeMovesTheMapWithTheMouse)
{
    viewer.setMode(Viewer::Mode::Drag);
    const Point grabbed = viewer.screenToMap({100, 100});
    const double zoom = viewer.zoom();
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {150, 80});
    mouse(QEvent::MouseButtonRelease, {160, 70});
    // The map point grabbed at the press follows the mouse to where it is released, and the zoom
    // is untouched.
    ExpectNear(viewer.mapToScreen(grabbed), {160, 70});
    EXPECT_DOUBLE_EQ(viewer.zoom(), zoom);
}

TEST_F(ViewerTest, SelectModeLeavesTheViewAndPassesTheMouseOn)
{
    viewer.setMode(Viewer::Mode::Select);
    std::vector<QPoint> pressed;
    int released = 0;
    // Only the press position is recorded, so the check also shows that the press signal carries
    // screen coordinates.
    QObject::connect(&viewer, &Viewer::mousePressed, [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint at) {
        pressed.push_back(at);
    });
    QObject::connect(&viewer, &Viewer::mouseReleased, [&] { ++released; });
    const Extent before = viewer.visibleExtent();
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseButtonRelease, {200, 150});
    EXPECT_EQ(viewer.visibleExtent(), before);
    EXPECT_EQ(pressed, std::vector<QPoint>{QPoint(100, 100)});
    EXPECT_EQ(released, 1);
}

TEST_F(ViewerTest, ScrollBarsMoveTheViewOverTheFullExtent)
{
    viewer.setScrollBarsVisible(true);
    // The visible bars take room from the map, so the view becomes narrower than the widget.
    EXPECT_LT(viewer.transform().viewSize().width(), 400);
    viewer.setVisibleExtent(Extent(40, 30, 60, 45));
    auto* bar = viewer.findChildren<QScrollBar*>().at(0);
    ASSERT_EQ(bar->orientation(), Qt::Horizontal);
    const Extent before = viewer.visibleExtent();
    // The bar counts pixels from the left of the full extent (10 .. 90).
    EXPECT_EQ(bar->value(), static_cast<int>(std::lround((before.xmin - 10) * viewer.zoom())));
    bar->setValue(bar->value() + 40);
    // Moving the bar 40 pixels shifts the view by 40 / zoom map units sideways and leaves y alone.
    EXPECT_NEAR(viewer.visibleExtent().xmin, before.xmin + 40 / viewer.zoom(), 1e-9);
    EXPECT_NEAR(viewer.visibleExtent().ymin, before.ymin, 1e-9);

    viewer.setScrollBarsVisible(false);
    EXPECT_EQ(viewer.transform().viewSize(), QSize(400, 300));
}

TEST_F(ViewerTest, LocateFindsTheTopmostShapeWithinTheTolerance)
{
    auto above = std::make_unique<LayerVector>("above");
    Shape& cover = above->createShape(ShapeType::Point);
    cover.addPoint({50.5, 40});
    LayerVector* aboveLayer = &static_cast<LayerVector&>(viewer.addLayer(std::move(above)));
    // At zoom 4, five pixels are 1.25 map units. The covering point is 0.5 units, or 2 pixels,
    // from (50, 40).
    const double fivePixels = viewer.pixelsToMap(5);

    auto hit = viewer.locate({50, 40}, fivePixels);
    ASSERT_TRUE(hit);
    // The layer added last is on top, so its shape wins over the site below it.
    EXPECT_EQ(hit->layer, aboveLayer);
    EXPECT_EQ(hit->id, cover.id());

    aboveLayer->setActive(false);
    // Once its layer is inactive, the covering point is skipped and the site underneath is found.
    hit = viewer.locate({50, 40}, fivePixels);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->layer, sites);
    EXPECT_EQ(hit->id, sites->shapeAt(1).id());

    // Six pixels away is outside the five-pixel tolerance.
    EXPECT_FALSE(viewer.locate({50 + viewer.pixelsToMap(6), 40}, fivePixels));
    sites->shapeAt(1).setHidden(true);
    // A hidden shape is never found, even when it lies exactly under the search point.
    EXPECT_FALSE(viewer.locate({50, 40}, fivePixels));
}

TEST_F(ViewerTest, RemovedLayersAndShapesAreAnnounced)
{
    auto other = std::make_unique<LayerVector>("other");
    other->createShape(ShapeType::Point).addPoint({1, 1});
    viewer.addLayer(std::move(other));
    const ShapeId first = sites->shapeAt(0).id();
    const ShapeId second = sites->shapeAt(1).id();

    std::vector<std::string> removedNames;
    QObject::connect(&viewer, &Viewer::layerRemoved, [&](Layer* layer) { removedNames.push_back(layer->name()); });
    std::vector<ShapeId> shapes;
    QObject::connect(&viewer, &Viewer::shapeRemoved, [&](ShapeId id) { shapes.push_back(id); });

    ASSERT_TRUE(sites->removeShape(first));
    EXPECT_EQ(shapes, std::vector<ShapeId>{first});

    // A layer outside the viewer is none of its business.
    LayerVector loose("loose");
    loose.removeShape(loose.createShape(ShapeType::Point).id());
    EXPECT_EQ(shapes.size(), 1u);

    viewer.removeLayer(viewer.layerIndex("sites"));
    EXPECT_EQ(removedNames, std::vector<std::string>{"sites"});
    // Removing the layer announces each of its two remaining shapes, which brings the count to 3.
    EXPECT_EQ(shapes.size(), 3u);
    // The removed layer's shapes can no longer be found by id.
    EXPECT_EQ(FindShape(second), nullptr);
    EXPECT_EQ(viewer.layerIndex("sites"), -1);

    viewer.clearLayers();
    // clearLayers announces every layer still present, here only "other".
    EXPECT_EQ(removedNames, (std::vector<std::string>{"sites", "other"}));
    EXPECT_TRUE(viewer.isEmpty());
}

TEST_F(ViewerTest, LockedViewerKeepsItsPictureUntilUnlocked)
{
    const Point site{50, 40};
    EXPECT_EQ(shown(site), QColor(255, 0, 0));
    viewer.lock();
    sites->shapeAt(1).editParams().marker.color = QColor(0, 0, 255);
    // While the viewer is locked, updateMap keeps the old picture; unlock draws the change.
    viewer.updateMap();
    EXPECT_EQ(shown(site), QColor(255, 0, 0));
    viewer.unlock();
    EXPECT_EQ(shown(site), QColor(0, 0, 255));
}

TEST_F(ViewerTest, ClipboardGetsTheMapAsShown)
{
    // Zooming first makes sure the copy follows the current view and not the full extent.
    viewer.zoomBy(2, {100, 100});
    viewer.setRubberBand(QRect(0, 0, 400, 300), QColor(0, 0, 255));
    viewer.copyToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), viewer.size());
    const QPointF site = viewer.mapToScreen({50, 40});
    EXPECT_EQ(copied.pixelColor(site.toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(copied.pixelColor(0, 0), QColor(255, 255, 255));
}

TEST_F(ViewerTest, OverlayShowsFlashRubberBandAndHintOverTheMap)
{
    const Shape& target = sites->shapeAt(1);
    viewer.flash(target.id(), QColor(0, 255, 0));
    // The flash is drawn over the map, so the marker shows in green.
    EXPECT_EQ(shown({50, 40}), QColor(0, 255, 0));
    // The map itself is unchanged: a fresh drawing shows the marker.
    QImage map(viewer.size(), QImage::Format_ARGB32);
    {
        QPainter p(&map);
        // render draws the map alone, without the overlay, so the marker keeps its own red.
        viewer.render(p, viewer.visibleExtent(), viewer.size());
    }
    const QPointF s = viewer.mapToScreen({50, 40});
    EXPECT_EQ(map.pixelColor(s.toPoint()), QColor(255, 0, 0));
    // A removed shape stops flashing.
    sites->removeShape(target.id());
    // Removing the flashed shape clears the flash, and flashedShape then reads 0.
    EXPECT_EQ(viewer.flashedShape(), 0);

    viewer.setRubberBand(QRect(250, 150, 50, 50), QColor(0, 0, 255));
    QImage image = viewer.grab().toImage();
    int dots = 0;
    for (int x = 250; x < 300; ++x)
        dots += image.pixelColor(x, 150) == QColor(0, 0, 255);
    // The band's top edge is drawn in dashes, so only part of its 50 pixels are blue; its inside
    // is not filled and stays white.
    EXPECT_GT(dots, 10);
    EXPECT_EQ(image.pixelColor(275, 175), QColor(255, 255, 255));
    viewer.clearRubberBand();

    viewer.showHint("BH12", {20, 20}, QColor(135, 206, 235));
    ASSERT_TRUE(viewer.hintRect());
    // The hint box sits 10 pixels right of and below the given point: (20, 20) becomes (30, 30).
    EXPECT_EQ(viewer.hintRect()->topLeft(), QPoint(30, 30));
    image = viewer.grab().toImage();
    EXPECT_EQ(image.pixelColor(viewer.hintRect()->topLeft() + QPoint(2, 2)), QColor(135, 206, 235));
    viewer.hideHint();
    EXPECT_FALSE(viewer.hintRect());
}

}  // namespace
