// The map toolbar's selection and zoom tools, the minimap and its view
// rectangle, the layer chosen in the legend and the 2D/3D switch.
#include "map_fixture.h"

#include "platform/gis/shape.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using platform::MessageIcon;

// A map holding "land", a 10 by 10 degree square read from a file, and
// "sites", three points made in memory, the current layer.
class MapView : public MapFixture {
protected:
    MapView()
    {
        mini->resize(200, 150);
        const QString path = dir.filePath(QStringLiteral("land.geojson"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"NAME":"a"},)"
                   R"("geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]]]}}]})");
        file.close();
        gis.LayerAdd(path);
        land = map->layer("land");
    }

    void AddSites()
    {
        NewLayer(QStringLiteral("sites"));
        AddSite(QStringLiteral("sites"), QStringLiteral("A"), 1, 1);
        AddSite(QStringLiteral("sites"), QStringLiteral("B"), 2, 8);
        sites = map->layer("sites")->asVector();
    }

    // The minimap's view rectangle, corners in their stored order.
    gis::Part Rectangle() const
    {
        const gis::LayerVector* rect = mini->layer("layer_rect")->asVector();
        return rect->shapeAt(0).parts().at(0);
    }

    static QRgb Pixel(QWidget* widget, QPointF at)
    {
        return widget->grab().toImage().pixel(at.toPoint());
    }

    QTemporaryDir dir;
    gis::Layer* land = nullptr;
    gis::LayerVector* sites = nullptr;
};

bool Near(gis::Point a, gis::Point b, double tolerance = 1e-6)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

TEST_F(MapView, ToolbarToolsChangeTheViewAndTheSelection)
{
    AddSites();
    const auto selected = [this] { return sites->selectedIds().size(); };
    const struct {
        const char* name;
        QPointer<QAction> TpelTatukGISPlugin::*button;
        std::function<void()> before;
        std::function<void()> check;
    } cases[] = {
        {"zoom in doubles the zoom", &TpelTatukGISPlugin::btnZoomIn, [this] { map->setZoom(10); },
         [this] { EXPECT_DOUBLE_EQ(map->zoom(), 20); }},
        {"zoom out halves it", &TpelTatukGISPlugin::btnZoomOut, [this] { map->setZoom(20); },
         [this] { EXPECT_DOUBLE_EQ(map->zoom(), 10); }},
        {"zoom extent shows every layer", &TpelTatukGISPlugin::btnZoomExtent, [this] { map->setZoom(1000); },
         [this] { EXPECT_TRUE(map->visibleExtent().contains(gis::Extent(0, 0, 10, 10))); }},
        {"zoom layer shows the current layer", &TpelTatukGISPlugin::btnZoomLayer, [this] { map->setZoom(1); },
         [this] {
             EXPECT_TRUE(Near(map->center(), {1.5, 4.5}));
             EXPECT_TRUE(map->visibleExtent().contains(sites->extent()));
             EXPECT_FALSE(map->visibleExtent().contains(gis::Extent(0, 0, 10, 10)));
         }},
        {"select all selects the current layer", &TpelTatukGISPlugin::btnToolSelect, [] {},
         [&] { EXPECT_EQ(selected(), 2u); }},
        {"deselect all clears it", &TpelTatukGISPlugin::btnToolDeselect,
         [this] { sites->shapeAt(0).setSelected(true); }, [&] { EXPECT_EQ(selected(), 0u); }},
        {"refresh leaves the default cursor", &TpelTatukGISPlugin::btnToolRefresh,
         [this] { gis.CursorSet(Qt::WaitCursor); },
         [] {
             const QCursor* cursor = QGuiApplication::overrideCursor();
             EXPECT_TRUE(!cursor || cursor->shape() == Qt::ArrowCursor);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        (gis.*c.button)->trigger();
        c.check();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MapView, ZoomLastWalksBackOneViewAtATime)
{
    const std::size_t start = gis.ZoomHistory().size();
    const gis::Extent a(0, 0, 8, 6), b(1, 1, 5, 4), c(2, 2, 4, 3.5);
    for (const gis::Extent& e : {a, b, c})
        map->setVisibleExtent(e);
    ASSERT_EQ(gis.ZoomHistory().size(), start + 3);
    gis.btnZoomLast->trigger();
    EXPECT_TRUE(Near(map->visibleExtent().center(), b.center()));
    gis.btnZoomLast->trigger();
    EXPECT_TRUE(Near(map->visibleExtent().center(), a.center()));
    EXPECT_EQ(gis.ZoomHistory().size(), start + 1);
    // Stepping back records nothing; a new view is recorded again.
    map->setVisibleExtent(c);
    EXPECT_EQ(gis.ZoomHistory().size(), start + 2);
}

TEST_F(MapFixture, ZoomLastRightAfterStartDoesNothing)
{
    gis.btnZoomLast->trigger();  // no view recorded
    NewLayer(QStringLiteral("sites"));
    map->setCenter({3, 4});
    gis.btnZoomLast->trigger();  // one view recorded
    EXPECT_TRUE(map->center() == (gis::Point{3, 4}));
    EXPECT_EQ(gis.ZoomHistory().size(), 1u);
}

TEST_F(MapView, MinimapShowsTheViewAndMovesTheMap)
{
    gis.btnMiniAdd->trigger();
    ASSERT_EQ(mini->layerCount(), 3);
    EXPECT_EQ(mini->layerAt(0)->name(), "land");
    EXPECT_EQ(mini->layerAt(1)->name(), "layer_rect");
    EXPECT_EQ(mini->layerAt(2)->name(), "layer_outl");
    EXPECT_TRUE(mini->visibleExtent().contains(gis::Extent(0, 0, 10, 10)));

    // The rectangle follows every view change: corners from the south-west, counter-clockwise.
    map->setVisibleExtent(gis::Extent(1, 1, 3, 3));
    const gis::Extent seen = map->visibleExtent();
    const gis::Part corners = {{seen.xmin, seen.ymin}, {seen.xmax, seen.ymin}, {seen.xmax, seen.ymax},
                               {seen.xmin, seen.ymax}};
    EXPECT_EQ(Rectangle(), corners);
    const gis::Part outline = mini->layer("layer_outl")->asVector()->shapeAt(0).parts().at(0);
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_EQ(outline.front(), outline.back());

    // Drawn red over the land, which keeps its own colour elsewhere.
    const QRgb inside = Pixel(mini, mini->mapToScreen(seen.center()));
    EXPECT_GT(qRed(inside), qGreen(inside) + 60);
    const QRgb outside = Pixel(mini, mini->mapToScreen({8, 8}));
    EXPECT_EQ(qRed(outside), qGreen(outside));

    // A left drag on the minimap centres the map on the rectangle's new centre.
    const QPointF from = mini->mapToScreen(seen.center());
    const QPointF to = mini->mapToScreen({6, 7});
    gis.MiniMouseDown(Qt::LeftButton, Qt::NoModifier, int(from.x()), int(from.y()));
    gis.MiniMouseMove(Qt::NoModifier, int(to.x()), int(to.y()));
    gis.MiniMouseUp(Qt::LeftButton, Qt::NoModifier, int(to.x()), int(to.y()));
    const gis::Point target = mini->screenToMap(QPointF(QPoint(int(to.x()), int(to.y()))));
    EXPECT_TRUE(Near(map->center(), target));
    EXPECT_NE(Rectangle(), corners);  // the rectangle follows the map there

    // Without a press, moving does nothing; with Ctrl held the map follows the mouse.
    const QPointF over = mini->mapToScreen({3, 3});
    gis.MiniMouseMove(Qt::NoModifier, int(over.x()), int(over.y()));
    EXPECT_TRUE(Near(map->center(), target));
    gis.MiniMouseMove(Qt::ControlModifier, int(over.x()), int(over.y()));
    EXPECT_TRUE(Near(map->center(), mini->screenToMap(QPointF(QPoint(int(over.x()), int(over.y()))))));

    // The minimap's own mouse events reach the handlers.
    const QPointF last = mini->mapToScreen({7, 2});
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, last, mini->mapToGlobal(last), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mini, &event);
    }
    EXPECT_TRUE(Near(map->center(), mini->screenToMap(last)));
    EXPECT_TRUE(mini->visibleExtent().contains(gis::Extent(0, 0, 10, 10)));  // the minimap itself never zooms

    // Zoomed out beyond the whole world, the rectangle stays where it was.
    const gis::Part before = Rectangle();
    map->setVisibleExtent(gis::Extent(-1000, -500, 1000, 500));
    EXPECT_EQ(Rectangle(), before);
}

TEST_F(MapView, MinimapCentreStaysInsideTheMap)
{
    gis.btnMiniAdd->trigger();
    map->setVisibleExtent(gis::Extent(0, 0, 4, 3));
    const gis::Extent seen = map->visibleExtent();
    const double hw = seen.width() / 2, hh = seen.height() / 2;
    const struct {
        gis::Point pos, expected;
    } cases[] = {
        {{5, 5}, {5, 5}},
        {{-3, 5}, {hw, 5}},
        {{12, -1}, {10 - hw, hh}},
        {{5, 20}, {5, 10 - hh}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(gis.MiniRecalc(c.pos), c.expected)) << c.pos.x << "," << c.pos.y;
}

TEST_F(MapView, MinimapForgetsItsShapesWhenTheyGo)
{
    // A layer made in memory has no file: the minimap stays as it was.
    AddSites();
    gis.btnMiniAdd->trigger();
    EXPECT_TRUE(mini->isEmpty());

    legend->setCurrentLayer(land);
    gis.btnMiniAdd->trigger();
    ASSERT_EQ(mini->layerCount(), 3);
    const gis::Point centre = map->center();
    mini->removeLayer(mini->layerIndex("layer_rect"));
    map->setZoom(map->zoom() * 2);
    gis.MiniMouseDown(Qt::LeftButton, Qt::NoModifier, 10, 10);
    gis.MiniMouseUp(Qt::LeftButton, Qt::NoModifier, 10, 10);
    EXPECT_TRUE(Near(map->center(), centre));

    // Removing the minimap empties it; loading again brings both shapes back.
    gis.btnMiniRemove->trigger();
    EXPECT_TRUE(mini->isEmpty());
    map->setZoom(map->zoom() * 2);
    gis.MiniMouseMove(Qt::ControlModifier, 10, 10);
    EXPECT_TRUE(Near(map->center(), centre));
    gis.btnMiniAdd->trigger();
    EXPECT_EQ(Rectangle().size(), 4u);
}

TEST_F(MapFixture, MinimapOfAnEmptyMapIsNotAdded)
{
    gis.btnMiniAdd->trigger();
    EXPECT_TRUE(mini->isEmpty());
}

TEST_F(MapView, ChosenLayerEnablesTheDrawingToolsItTakes)
{
    AddSites();
    auto& points = NewLayer(QStringLiteral("wells"));
    points.setSupportedShapes({gis::ShapeType::Point});
    auto& data = NewLayer(QStringLiteral("[DATA]"));
    const struct {
        gis::Layer* layer;
        bool polygon, line, point;
    } cases[] = {
        {sites, false, false, true},  // made in memory, but it holds points: one kind per layer
        {&points, false, false, true},
        {&data, false, false, false},  // the program's own sites are never drawn into
        {sites, false, false, true},
    };
    for (const auto& c : cases) {
        legend->setCurrentLayer(c.layer);
        EXPECT_EQ(gis.btnEditPoly->isEnabled(), c.polygon) << c.layer->name();
        EXPECT_EQ(gis.btnEditLine->isEnabled(), c.line) << c.layer->name();
        EXPECT_EQ(gis.btnEditPoint->isEnabled(), c.point) << c.layer->name();
    }
    EXPECT_EQ(gismap::StatusPanelText(status, 3), QStringLiteral("WGS_84"));
}

TEST_F(MapFixture, ThreeDOfAnEmptyMapIsRefused)
{
    dialogs.expectMessage(MessageIcon::None, QStringLiteral("No layers available for 3D view!"));
    gis.View3DClick();
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_FALSE(map->view3D());
    EXPECT_FALSE(status->isHidden());
    EXPECT_FALSE(toolbar->isHidden());
    EXPECT_TRUE(gis.btnView2D->isChecked());
}

TEST_F(MapView, ThreeDShowsTheMapInPerspectiveAndTheWheelMovesTheCamera)
{
    gis.btnMiniAdd->trigger();
    map->setVisibleExtent(gis::Extent(2, 2, 8, 8));
    const gis::Extent flat = map->visibleExtent();
    gis.btnView3D->trigger();
    ASSERT_TRUE(map->view3D());
    // The first view shows the flat view's width across its centre.
    const std::optional<QPointF> west = map->project3D({flat.xmin, flat.center().y});
    const std::optional<QPointF> east = map->project3D({flat.xmax, flat.center().y});
    ASSERT_TRUE(west && east);
    EXPECT_NEAR(west->x(), 0, 1e-6);
    EXPECT_NEAR(east->x(), map->width(), 1e-6);
    EXPECT_TRUE(status->isHidden());
    EXPECT_TRUE(toolbar->isHidden());
    EXPECT_TRUE(attrib->isHidden());
    EXPECT_FALSE(control3D->isHidden());
    EXPECT_EQ(control3D->viewer(), map);
    gis.ControlRefresh();  // the 2D overlays stay away whatever the settings
    for (QWidget* overlay : {static_cast<QWidget*>(mini), static_cast<QWidget*>(scale), static_cast<QWidget*>(arrow)})
        EXPECT_TRUE(overlay->isHidden());

    // The land in front, drawn smaller with distance; the sky above the horizon in the universe colour.
    const std::optional<QPointF> nearPoint = map->project3D({5, 3});
    const std::optional<QPointF> farPoint = map->project3D({5, 9});
    ASSERT_TRUE(nearPoint && farPoint);
    EXPECT_GT(nearPoint->y(), farPoint->y());
    const std::optional<QPointF> nearLeft = map->project3D({4, 3}), farLeft = map->project3D({4, 9});
    EXPECT_GT(nearPoint->x() - nearLeft->x(), farPoint->x() - farLeft->x());
    const QImage picture = map->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(nearPoint->toPoint())), QColor(192, 192, 192));
    EXPECT_EQ(QColor(picture.pixel(map->width() / 2, 2)), QColor(Qt::white));

    // The map's mouse rests in 3D; the wheel moves the camera 1.05 times closer or farther.
    const double zoom = map->zoom();
    gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, 100, 100);
    gis.MapMouseUp(Qt::LeftButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(map->zoom(), zoom);
    const auto spread = [this] { return map->project3D({6, 5})->x() - map->project3D({4, 5})->x(); };
    const double before = spread();
    const double height = map->camera().z;
    bool handled = false;
    gis.MapMouseWheelUp(Qt::NoModifier, map->mapToGlobal(QPoint(100, 100)), handled);
    EXPECT_TRUE(handled);
    EXPECT_DOUBLE_EQ(map->camera().z, height * 1.05);
    gis.MapMouseWheelDown(Qt::NoModifier, map->mapToGlobal(QPoint(100, 100)), handled);
    gis.MapMouseWheelDown(Qt::NoModifier, map->mapToGlobal(QPoint(100, 100)), handled);
    EXPECT_DOUBLE_EQ(map->camera().z, height / 1.05);
    EXPECT_EQ(map->zoom(), zoom);
    // Closer, the ground looks larger; the view's centre stays where it was.
    EXPECT_GT(spread(), before);
    EXPECT_NEAR(map->camera().target().x, map->firstCamera().target().x, 1e-9);
    EXPECT_NEAR(map->camera().target().y, map->firstCamera().target().y, 1e-9);

    gis.btnView2D->trigger();
    EXPECT_FALSE(map->view3D());
    EXPECT_TRUE(control3D->isHidden());
    for (QWidget* shown : {static_cast<QWidget*>(status), static_cast<QWidget*>(toolbar),
                           static_cast<QWidget*>(attrib), static_cast<QWidget*>(mini),
                           static_cast<QWidget*>(scale), static_cast<QWidget*>(arrow)})
        EXPECT_FALSE(shown->isHidden()) << shown->metaObject()->className();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The 3D control's commands and their keys: each turns, tilts, moves or
// zooms the camera about the view's centre by its step, and "First view" (Home)
// brings back the camera 3D started with.
TEST_F(MapView, TheControlAndTheKeysWorkTheCameraAboutTheViewsCentre)
{
    gis.btnView3D->trigger();
    ASSERT_TRUE(map->view3D());
    const gis::Camera first = map->camera();
    const gis::Point centre = first.target();
    const double width = 2 * first.distance() * std::tan(gis::Perspective::kHalfFovDegrees * M_PI / 180);
    struct Step {
        const char* button;
        int key;
        Qt::KeyboardModifiers keys;
        double heading, tilt;  // changes, in degrees
        double east, north;    // moves of the centre
        double distance;       // times the distance
    } steps[] = {
        {"btn3DTurnLeft", Qt::Key_Left, Qt::ShiftModifier, -15, 0, 0, 0, 1},
        {"btn3DTurnRight", Qt::Key_Right, Qt::ShiftModifier, 15, 0, 0, 0, 1},
        {"btn3DTiltUp", Qt::Key_Up, Qt::ShiftModifier, 0, 5, 0, 0, 1},
        {"btn3DTiltDown", Qt::Key_Down, Qt::ShiftModifier, 0, -5, 0, 0, 1},
        {"btn3DNorth", Qt::Key_Up, Qt::NoModifier, 0, 0, 0, width, 1},
        {"btn3DSouth", Qt::Key_Down, Qt::NoModifier, 0, 0, 0, -width, 1},
        {"btn3DEast", Qt::Key_Right, Qt::NoModifier, 0, 0, width, 0, 1},
        {"btn3DWest", Qt::Key_Left, Qt::NoModifier, 0, 0, -width, 0, 1},
        {"btn3DZoomIn", Qt::Key_Plus, Qt::NoModifier, 0, 0, 0, 0, 1 / gis::Viewer::kZoomStep},
        {"btn3DZoomOut", Qt::Key_Minus, Qt::NoModifier, 0, 0, 0, 0, gis::Viewer::kZoomStep},
    };
    for (const Step& step : steps) {
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(testing::Message() << step.button << (byKey ? " by its key" : " clicked"));
            if (byKey) {
                QTest::keyClick(map, static_cast<Qt::Key>(step.key), step.keys);
            } else {
                auto* button = control3D->findChild<QToolButton*>(QString::fromLatin1(step.button));
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            }
            const gis::Camera& now = map->camera();
            EXPECT_NEAR(std::remainder(now.heading - first.heading - step.heading, 360), 0, 1e-9);
            EXPECT_NEAR(now.tilt, first.tilt + step.tilt, 1e-9);
            EXPECT_NEAR(now.target().x, centre.x + step.east, 1e-9 * width);
            EXPECT_NEAR(now.target().y, centre.y + step.north, 1e-9 * width);
            EXPECT_NEAR(now.distance(), first.distance() * step.distance, 1e-9 * width);
            EXPECT_EQ(control3D->readout(), QStringLiteral("Heading %1°, tilt %2°")
                                                .arg(std::lround(now.heading) % 360)
                                                .arg(std::lround(now.tilt)));
            if (byKey)
                QTest::keyClick(map, Qt::Key_Home);
            else
                QTest::mouseClick(control3D->findChild<QToolButton*>(QStringLiteral("btn3DFirstView")), Qt::LeftButton);
            EXPECT_EQ(map->camera(), first);
        }
    }

    // The tilt stops at looking straight down and near the horizon.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(map, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(map->camera().tilt, 0);
    EXPECT_NEAR(map->camera().target().x, centre.x, 1e-9 * width);
    EXPECT_NEAR(map->camera().target().y, centre.y, 1e-9 * width);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(map, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(map->camera().tilt, gis::Viewer::kMaxTilt);
    // Turned all the way round, the heading comes back to where it was.
    QTest::keyClick(map, Qt::Key_Home);
    for (int i = 0; i < 24; ++i)
        QTest::keyClick(map, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(std::remainder(map->camera().heading - first.heading, 360), 0, 1e-9);
}

// A left drag over the 3D map turns it sideways and tilts it up and down; the
// component's own mouse work (zoom, selection, hints) rests.
TEST_F(MapView, ADragOverThe3DMapTurnsAndTiltsIt)
{
    AddSites();
    gis.btnModeSelect->trigger();
    gis.btnView3D->trigger();
    const gis::Camera first = map->camera();
    const double zoom = map->zoom();
    const QPoint from(200, 150);
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    QTest::mouseMove(map, from + QPoint(20, -10));
    QTest::mouseMove(map, from + QPoint(40, -20));
    QTest::mouseRelease(map, Qt::LeftButton, {}, from + QPoint(40, -20));
    EXPECT_NEAR(map->camera().heading, first.heading + 40 * gis::Viewer::kDragTurn, 1e-9);
    EXPECT_NEAR(map->camera().tilt, first.tilt + 20 * gis::Viewer::kDragTilt, 1e-9);
    EXPECT_NEAR(map->camera().target().x, first.target().x, 1e-9);
    EXPECT_NEAR(map->camera().target().y, first.target().y, 1e-9);
    EXPECT_EQ(map->zoom(), zoom);
    EXPECT_FALSE(map->rubberBand());
    EXPECT_TRUE(sites->selectedIds().empty());
    // A move without the button held turns nothing.
    const gis::Camera turned = map->camera();
    QTest::mouseMove(map, from);
    EXPECT_EQ(map->camera(), turned);
}

}  // namespace
