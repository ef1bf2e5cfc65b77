// The map's modes, mouse, wheel and keys, measuring and the status bar that
// follows the mouse.
#include "map_fixture.h"

#include "platform/gis/shape.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

using Mode = gis::Viewer::Mode;

// A geographic map centred on (0, 0) at 100 pixels a degree: the screen point
// (200 + 100 x, 150 - 100 y) shows the map point (x, y).
class MapInteraction : public MapFixture {
protected:
    MapInteraction()
    {
        map->setCs(gis::CoordinateSystem::FromEpsg(4326));
        auto& sites = NewLayer(QStringLiteral("sites"));
        AddSite(QStringLiteral("sites"), QStringLiteral("A"), 0, 0);
        AddSite(QStringLiteral("sites"), QStringLiteral("B"), 0.5, 0.2);   // screen (250, 130)
        AddSite(QStringLiteral("sites"), QStringLiteral("C"), -1.5, 0.3);  // screen (50, 120)
        layer = &sites;
        map->setCenter({0, 0});
        map->setZoom(100);
        gis.SetOnSelectEvent([this](QObject*) { ++selectEvents; });
    }

    static QPoint Screen(double x, double y) { return QPoint(200 + static_cast<int>(x * 100), 150 - static_cast<int>(y * 100)); }

    void Click(QPoint at, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        gis.MapMouseDown(Qt::LeftButton, shift, at.x(), at.y());
        gis.MapMouseUp(Qt::LeftButton, shift, at.x(), at.y());
    }

    void Drag(QPoint from, QPoint to)
    {
        gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, from.x(), from.y());
        gis.MapMouseMove(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
        gis.MapMouseUp(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
    }

    void Move(QPoint at) { gis.MapMouseMove(Qt::NoButton, Qt::NoModifier, at.x(), at.y()); }

    QStringList Selected() const
    {
        QStringList names;
        for (gis::ShapeId id : layer->selectedIds())
            names << QString::fromStdString(layer->shape(id)->fieldText("SiteName"));
        return names;
    }

    QString Panel(int index) const { return gismap::StatusPanelText(status, index); }

    gis::LayerVector* InfoLayer() const
    {
        gis::Layer* found = map->layer("layer_info");
        return found ? found->asVector() : nullptr;
    }

    gis::LayerVector* layer = nullptr;
    int selectEvents = 0;
};

TEST_F(MapInteraction, ModeButtonsSetTheViewerModeAndMeasuringStartsFresh)
{
    const struct {
        QPointer<QAction> TpelTatukGISPlugin::*button;
        Mode mode;
        gis::ShapeType measuring;  // Unknown: no measuring layer
    } cases[] = {
        {&TpelTatukGISPlugin::btnModePan, Mode::Drag, gis::ShapeType::Unknown},
        {&TpelTatukGISPlugin::btnModeDist, Mode::Edit, gis::ShapeType::Arc},
        {&TpelTatukGISPlugin::btnModeInfo, Mode::Select, gis::ShapeType::Unknown},
        {&TpelTatukGISPlugin::btnModeArea, Mode::Edit, gis::ShapeType::Polygon},
        {&TpelTatukGISPlugin::btnModeArea, Mode::Edit, gis::ShapeType::Polygon},
        {&TpelTatukGISPlugin::btnModeSelect, Mode::Select, gis::ShapeType::Unknown},
        {&TpelTatukGISPlugin::btnModeDist, Mode::Edit, gis::ShapeType::Arc},
        {&TpelTatukGISPlugin::btnModeZoom, Mode::Zoom, gis::ShapeType::Unknown},
    };
    for (const auto& c : cases) {
        QAction* button = gis.*c.button;
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        button->trigger();
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(map->mode(), c.mode) << button->text().toStdString();
        gis::LayerVector* info = InfoLayer();
        if (c.measuring == gis::ShapeType::Unknown) {
            EXPECT_EQ(info, nullptr) << button->text().toStdString();
            continue;
        }
        ASSERT_NE(info, nullptr) << button->text().toStdString();
        // One empty measuring shape in a hidden layer on top, in the map's system.
        EXPECT_EQ(map->layerIndex(info), map->layerCount() - 1);
        EXPECT_TRUE(info->hideFromLegend());
        EXPECT_EQ(info->cs().name(), "WGS_84");
        ASSERT_EQ(info->shapeCount(), 1);
        EXPECT_EQ(info->shapeAt(0).type(), c.measuring);
        EXPECT_TRUE(info->shapeAt(0).isEmpty());
        if (c.measuring == gis::ShapeType::Arc) {
            EXPECT_EQ(info->params().line.color, QColor(Qt::red));
            EXPECT_EQ(info->params().line.width, -1);
        } else {
            EXPECT_EQ(info->params().area.color, QColor(Qt::white));
            EXPECT_EQ(info->params().area.outlineColor, QColor(Qt::red));
            EXPECT_EQ(info->transparency(), 50);
        }
    }
    EXPECT_EQ(legend->layerNames(), QStringList{QStringLiteral("sites")});
}

TEST_F(MapInteraction, MeasuresDistancesAndAreasInKilometres)
{
    // A click without movement adds the point twice; the length does not change by it.
    gis.btnModeDist->trigger();
    Click(Screen(0, 0));
    Click(Screen(1, 0));
    Move(Screen(2, 2));
    EXPECT_EQ(InfoLayer()->shapeAt(0).pointCount(), 4);
    EXPECT_EQ(Panel(8), QStringLiteral("Measurement"));
    EXPECT_EQ(Panel(9), QStringLiteral("km = 111.3"));  // one degree of the equator

    // The closed triangle: perimeter 2 + sqrt(2) degrees, area half a square degree.
    gis.btnModeArea->trigger();
    for (const QPoint at : {Screen(0, 0), Screen(1, 0), Screen(0, 1)})
        Click(at);
    Move(Screen(2, 2));
    EXPECT_EQ(InfoLayer()->shapeCount(), 1);
    EXPECT_EQ(Panel(9), QString::fromUtf8("km = 380.3 | km\u00b2 = 6196.3"));

    // Ending the measurement brings the coordinates back.
    gis.btnModePan->trigger();
    EXPECT_EQ(InfoLayer(), nullptr);
    Move(Screen(1, 0.5));
    EXPECT_EQ(Panel(8), QStringLiteral("Coordinate"));
    EXPECT_EQ(Panel(9), QStringLiteral("X : 1.000000 | Y : 0.500000"));
}

TEST_F(MapFixture, MeasuresInMetresOnAProjectedMap)
{
    // The helper has no answer off a geographic map; the shape's own measures stand in.
    map->setCs(gis::CoordinateSystem::FromEpsg(32735));
    NewLayer(QStringLiteral("sites"));
    map->setCenter({500000, 7000000});
    map->setZoom(0.1);  // 10 metres a pixel
    gis.btnModeArea->trigger();
    for (const QPoint at : {QPoint(200, 150), QPoint(300, 150), QPoint(300, 50), QPoint(200, 50)}) {
        gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
        gis.MapMouseUp(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
    }
    gis.MapMouseMove(Qt::NoButton, Qt::NoModifier, 10, 10);
    EXPECT_EQ(gismap::StatusPanelText(status, 9), QString::fromUtf8("km = 4.0 | km\u00b2 = 1.0"));
}

TEST_F(MapInteraction, MeasuringLayerGoneWithItsLayersLeavesNoReference)
{
    gis.btnModeDist->trigger();
    Click(Screen(0, 0));
    dialogs.expectYesNo(QStringLiteral("Are you sure you want to remove all the layers?"), true);
    gis.btnLayerClear->trigger();
    EXPECT_TRUE(map->isEmpty());

    // Clicks on a new layer in distance mode add nothing and measure nothing.
    auto& again = NewLayer(QStringLiteral("again"));
    AddSite(QStringLiteral("again"), QStringLiteral("X"), 0, 0);
    Click(Screen(1, 1));
    Move(Screen(1, 1));
    EXPECT_EQ(map->layerCount(), 1);
    EXPECT_EQ(again.shapeCount(), 1);
    EXPECT_EQ(Panel(8), QStringLiteral("Coordinate"));

    // A user's layer of the measuring layer's name is neither measured into nor removed.
    gis.LayerNewVector(QStringLiteral("layer_info"), false);
    gis.btnModeDist->trigger();
    ASSERT_EQ(map->layerCount(), 3);
    Click(Screen(1, 1));
    EXPECT_EQ(map->layerAt(1)->asVector()->shapeCount(), 0);
    EXPECT_EQ(map->layerAt(2)->asVector()->shapeAt(0).pointCount(), 2);
    gis.btnModeZoom->trigger();
    EXPECT_EQ(map->layerCount(), 2);
    EXPECT_EQ(gis.LayerGetName(1), QStringLiteral("layer_info"));
}

TEST_F(MapInteraction, ClickSelectionFollowsCtrlAndRaisesTheEventOncePerPress)
{
    legend->setCurrentLayer(layer);
    gis.btnModeSelect->trigger();
    const struct {
        QPoint at;
        Qt::KeyboardModifiers shift;
        QStringList selected;
        int panelRows;  // one row per field for a feature, per feature for a selection
    } presses[] = {
        {Screen(0, 0), Qt::NoModifier, {"A"}, 1},
        {Screen(0.5, 0.2), Qt::NoModifier, {"B"}, 1},
        {Screen(-1.5, 0.3), Qt::ControlModifier, {"B", "C"}, 2},
        {Screen(0, 0), Qt::ControlModifier, {"A", "B", "C"}, 3},
        {Screen(0.5, 0.2), Qt::ControlModifier, {"A", "C"}, 2},
        {Screen(-1.5, 0.3), Qt::ControlModifier, {"A"}, 1},
        {Screen(1, -1), Qt::ControlModifier, {}, 0},  // empty map clears, Ctrl or not
        {Screen(0, 0), Qt::NoModifier, {"A"}, 1},
        {Screen(1, -1), Qt::NoModifier, {}, 0},
    };
    for (const auto& p : presses) {
        selectEvents = 0;
        gis.MapMouseDown(Qt::LeftButton, p.shift, p.at.x(), p.at.y());
        EXPECT_EQ(selectEvents, 1);
        gis.MapMouseUp(Qt::LeftButton, p.shift, p.at.x(), p.at.y());
        EXPECT_EQ(Selected(), p.selected) << p.at.x() << "," << p.at.y();
        EXPECT_EQ(attrib->rowCount(), p.panelRows) << p.at.x() << "," << p.at.y();
    }
    // The attributes panel shows the one feature left, not a selection.
    Click(Screen(0.5, 0.2));
    Click(Screen(0, 0), Qt::ControlModifier);
    Click(Screen(0, 0), Qt::ControlModifier);
    EXPECT_EQ(attrib->item(0, 1)->text(), QStringLiteral("B"));
}

TEST_F(MapInteraction, RubberBandSelectsWhatMeetsTheRectangleAndAddsToThePress)
{
    legend->setCurrentLayer(layer);
    gis.btnModeSelect->trigger();
    AddSite(QStringLiteral("sites"), QStringLiteral("D"), -0.9, 0.25);  // screen (110, 125)
    AddSite(QStringLiteral("sites"), QStringLiteral("E"), -0.2, 0.1);   // screen (180, 140)
    // The press on C selects it, the rectangle adds D; C on its corner would not count.
    gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, 50, 120);
    EXPECT_EQ(Selected(), QStringList{"C"});
    gis.MapMouseMove(Qt::LeftButton, Qt::NoModifier, 120, 140);
    gis.MapMouseUp(Qt::LeftButton, Qt::NoModifier, 120, 140);
    EXPECT_EQ(Selected(), (QStringList{"C", "D"}));

    Drag(QPoint(100, 100), QPoint(199, 149));
    EXPECT_EQ(Selected(), (QStringList{"D", "E"}));  // the press on empty map cleared C first
    EXPECT_FALSE(map->rubberBand()) << "the band goes with the release";
    EXPECT_EQ(map->layer("layer_rect"), nullptr);
    EXPECT_EQ(map->layerCount(), 1);

    // While the left button is held in select mode the band follows the mouse.
    gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, 300, 250);
    gis.MapMouseMove(Qt::LeftButton, Qt::NoModifier, 260, 200);
    ASSERT_TRUE(map->rubberBand());
    EXPECT_EQ(*map->rubberBand(), QRect(QPoint(260, 200), QPoint(300, 250)));
    gis.MapMouseMove(Qt::NoButton, Qt::NoModifier, 250, 190);
    EXPECT_EQ(*map->rubberBand(), QRect(QPoint(260, 200), QPoint(300, 250)));
}

TEST_F(MapInteraction, OnlyTheSelectingModesTouchTheSelection)
{
    legend->setCurrentLayer(layer);
    layer->shapeAt(1).setSelected(true);
    QCoreApplication::processEvents();  // the selection made before the clicks has been reported
    const struct {
        QPointer<QAction> TpelTatukGISPlugin::*button;
        QStringList selected;
        int panelRows;
        bool flashed;
    } cases[] = {
        {&TpelTatukGISPlugin::btnModeZoom, {"B"}, 1, false},  // the panel keeps showing B
        {&TpelTatukGISPlugin::btnModePan, {"B"}, 1, false},
        {&TpelTatukGISPlugin::btnModeDist, {"B"}, 1, false},
        {&TpelTatukGISPlugin::btnModeInfo, {"B"}, 1, true},  // shows and flashes A
        {&TpelTatukGISPlugin::btnModeSelect, {"A"}, 1, false},
    };
    for (const auto& c : cases) {
        map->stopFlash();
        (gis.*c.button)->trigger();
        const gis::Extent view = map->visibleExtent();
        gis.MapMouseDown(Qt::LeftButton, Qt::NoModifier, 200, 150);
        EXPECT_EQ(Selected(), c.selected) << (gis.*c.button)->text().toStdString();
        EXPECT_EQ(attrib->rowCount(), c.panelRows) << (gis.*c.button)->text().toStdString();
        EXPECT_EQ(map->flashedShape() != 0, c.flashed) << (gis.*c.button)->text().toStdString();
        if (c.flashed) {
            EXPECT_EQ(attrib->item(0, 1)->text(), QStringLiteral("A"));
        }
        EXPECT_EQ(map->visibleExtent(), view);
    }
}

TEST_F(MapInteraction, WheelZoomsAboutThePointUnderTheMouse)
{
    const QPoint mouse(100, 80);
    const gis::Point under = map->screenToMap(mouse);
    const double zoom = map->zoom();
    bool handled = false;
    gis.MapMouseWheelDown(Qt::NoModifier, map->mapToGlobal(mouse), handled);
    EXPECT_TRUE(handled);
    EXPECT_DOUBLE_EQ(map->zoom(), zoom * 1.5);
    EXPECT_NEAR(map->screenToMap(mouse).x, under.x, 1e-9);
    EXPECT_NEAR(map->screenToMap(mouse).y, under.y, 1e-9);

    handled = false;
    gis.MapMouseWheelUp(Qt::NoModifier, map->mapToGlobal(mouse), handled);
    EXPECT_TRUE(handled);
    EXPECT_DOUBLE_EQ(map->zoom(), zoom);
    EXPECT_NEAR(map->screenToMap(mouse).x, under.x, 1e-9);

    // The viewer's own wheel reaches the handlers: towards the user zooms in.
    QWheelEvent towards(QPointF(mouse), QPointF(map->mapToGlobal(mouse)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(map, &towards);
    EXPECT_DOUBLE_EQ(map->zoom(), zoom * 1.5);
    EXPECT_NEAR(map->screenToMap(mouse).y, under.y, 1e-9);

    // An empty map leaves the event to others.
    map->clearLayers();
    handled = false;
    gis.MapMouseWheelDown(Qt::NoModifier, map->mapToGlobal(mouse), handled);
    EXPECT_FALSE(handled);
}

TEST_F(MapInteraction, CtrlSelectsForAWhileAndDeleteLeavesEditMode)
{
    const struct {
        QPointer<QAction> TpelTatukGISPlugin::*button;
        Qt::Key key;
        Mode held;      // after the press (and its repeat)
        Mode released;  // after the release
    } cases[] = {
        // Releasing Ctrl returns to the mode of the button that is down.
        {&TpelTatukGISPlugin::btnModePan, Qt::Key_Control, Mode::Select, Mode::Drag},
        {&TpelTatukGISPlugin::btnModeZoom, Qt::Key_Control, Mode::Select, Mode::Zoom},
        {&TpelTatukGISPlugin::btnModeDist, Qt::Key_Control, Mode::Select, Mode::Edit},
        {&TpelTatukGISPlugin::btnModeArea, Qt::Key_Control, Mode::Select, Mode::Edit},
        {&TpelTatukGISPlugin::btnModeInfo, Qt::Key_Control, Mode::Select, Mode::Select},
        {&TpelTatukGISPlugin::btnModeSelect, Qt::Key_Control, Mode::Select, Mode::Select},
        {&TpelTatukGISPlugin::btnModeArea, Qt::Key_Delete, Mode::Select, Mode::Select},
        {&TpelTatukGISPlugin::btnModePan, Qt::Key_Delete, Mode::Drag, Mode::Drag},
        {&TpelTatukGISPlugin::btnModeZoom, Qt::Key_Shift, Mode::Zoom, Mode::Zoom},
    };
    for (const auto& c : cases) {
        (gis.*c.button)->trigger();
        int key = c.key;
        gis.MapKeyDown(key, Qt::NoModifier);
        gis.MapKeyDown(key, Qt::NoModifier);
        EXPECT_EQ(map->mode(), c.held) << (gis.*c.button)->text().toStdString() << " " << c.key;
        gis.MapKeyUp(key, Qt::NoModifier);
        EXPECT_EQ(map->mode(), c.released) << (gis.*c.button)->text().toStdString() << " " << c.key;
    }

    // A held Ctrl's repeat does not undo a mode change made meanwhile.
    // The viewer's own key events reach the handlers.
    const auto send = [this](QEvent::Type type, Qt::KeyboardModifiers shift, bool repeat) {
        QKeyEvent event(type, Qt::Key_Control, shift, QString(), repeat);
        QApplication::sendEvent(map, &event);
    };
    gis.btnModePan->trigger();
    send(QEvent::KeyPress, Qt::NoModifier, false);
    EXPECT_EQ(map->mode(), Mode::Select);
    map->setMode(Mode::Zoom);
    send(QEvent::KeyPress, Qt::ControlModifier, true);
    EXPECT_EQ(map->mode(), Mode::Zoom);
    send(QEvent::KeyRelease, Qt::NoModifier, false);
    EXPECT_EQ(map->mode(), Mode::Drag);

    // After a Ctrl release in distance mode the clicks measure again.
    gis.btnModeDist->trigger();
    int ctrl = Qt::Key_Control;
    gis.MapKeyDown(ctrl, Qt::NoModifier);
    gis.MapKeyUp(ctrl, Qt::NoModifier);
    Click(Screen(1, 1));
    EXPECT_FALSE(InfoLayer()->shapeAt(0).isEmpty());

    // A Ctrl held while the map lacks the keyboard focus shows only in the
    // mouse's modifiers: the viewer is in select mode meanwhile, so the click
    // neither zooms nor pans, yet it selects only with "Select mode" down; the
    // next move without Ctrl gives the button's mode back.
    const auto mouse = [this](QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift) {
        QMouseEvent event(type, QPointF(at), map->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, shift);
        QApplication::sendEvent(map, &event);
    };
    const struct {
        QPointer<QAction> TpelTatukGISPlugin::*button;
        QStringList selected;
        Mode after;
    } held[] = {
        {&TpelTatukGISPlugin::btnModeZoom, {}, Mode::Zoom},
        {&TpelTatukGISPlugin::btnModePan, {}, Mode::Drag},
        {&TpelTatukGISPlugin::btnModeSelect, {"B"}, Mode::Select},
    };
    for (const auto& c : held) {
        SCOPED_TRACE((gis.*c.button)->text().toStdString());
        (gis.*c.button)->trigger();
        layer->deselectAll();
        const gis::Extent view = map->visibleExtent();
        const QPoint b = Screen(0.5, 0.2);
        mouse(QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::ControlModifier);
        mouse(QEvent::MouseButtonRelease, b, Qt::NoButton, Qt::ControlModifier);
        EXPECT_EQ(map->visibleExtent(), view);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(map->mode(), Mode::Select);
        mouse(QEvent::MouseMove, b + QPoint(5, 5), Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(map->mode(), c.after);
    }

    // After Delete, clicks in distance mode measure nothing.
    gis.btnModeDist->trigger();
    int del = Qt::Key_Delete;
    gis.MapKeyDown(del, Qt::NoModifier);
    Click(Screen(1, 1));
    EXPECT_TRUE(InfoLayer()->shapeAt(0).isEmpty());
}

TEST_F(MapInteraction, StatusBarFollowsTheMouse)
{
    map->setCenter({28.3, -25.7});
    Move(QPoint(200, 150));
    EXPECT_EQ(Panel(1), QStringLiteral("WGS_84"));
    EXPECT_EQ(Panel(5), QStringLiteral("2528CB"));
    EXPECT_EQ(Panel(7), gismap::FormatScale(map->scaleAsFloat()));
    EXPECT_TRUE(Panel(7).startsWith(QStringLiteral("1:")));
    EXPECT_EQ(Panel(8), QStringLiteral("Coordinate"));
    EXPECT_EQ(Panel(9), QStringLiteral("X : 28.300000 | Y : -25.700000"));

    // With a pixel layer chosen the value under the mouse joins; no value leaves the panels.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dem.tif"));
    {
        GDALAllRegister();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        GDALDatasetUniquePtr dataset(driver->Create(path.toUtf8().constData(), 2, 1, 1, GDT_Float32, nullptr));
        double gt[6] = {28.0, 0.5, 0, -25.5, 0, -0.5};
        dataset->SetGeoTransform(gt);
        OGRSpatialReference wgs;
        wgs.importFromEPSG(4326);
        dataset->SetSpatialRef(&wgs);
        float values[2] = {1234.56f, -9999};
        GDALRasterBand* band = dataset->GetRasterBand(1);
        band->SetNoDataValue(-9999);
        ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, 2, 1, values, 2, 1, GDT_Float32, 0, 0, nullptr), CE_None);
    }
    gis.LayerOpen(path, false, false);
    ASSERT_NE(gis.LayerGetCurrent(), -1);
    Move(map->mapToScreen({28.2, -25.75}).toPoint());
    EXPECT_TRUE(Panel(9).endsWith(QStringLiteral(" | Z: 1234.6"))) << Panel(9).toStdString();
    const QString shown = Panel(9);
    Move(map->mapToScreen({28.7, -25.75}).toPoint());  // nodata
    EXPECT_EQ(Panel(9), shown);
    EXPECT_EQ(Panel(5), QStringLiteral("2528DA"));
    Move(map->mapToScreen({27.2, -25.75}).toPoint());  // outside
    EXPECT_EQ(Panel(9), shown);

    // The viewer's own mouse movement reaches the handler.
    legend->setCurrentLayer(layer);
    QMouseEvent move(QEvent::MouseMove, QPointF(map->mapToScreen({28.25, -25.5})), QPointF(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map, &move);
    EXPECT_EQ(Panel(9), QStringLiteral("X : 28.250000 | Y : -25.500000"));
}

TEST_F(MapInteraction, HintShowsTheFieldOfTheFeatureUnderTheMouse)
{
    gis.HintField = QStringLiteral("SiteName");
    Move(Screen(0.5, 0.2));
    EXPECT_EQ(map->hintText(), QString()) << "hints are off";
    gis.HintActive = true;
    gis.HintColor = QColor(135, 206, 235);
    Move(Screen(0.5, 0.2) + QPoint(3, 0));
    EXPECT_EQ(map->hintText(), QStringLiteral("B"));
    ASSERT_TRUE(map->hintRect());
    EXPECT_EQ(map->hintRect()->topLeft(), Screen(0.5, 0.2) + QPoint(13, 10));
    Move(Screen(0.5, 0.2) + QPoint(8, 0));  // beyond 5 pixels
    EXPECT_EQ(map->hintText(), QString());
}

TEST_F(MapInteraction, ZoomChangesAreRecordedWithTheScale)
{
    const std::size_t before = gis.ZoomHistory().size();
    map->setZoom(200);
    map->setCenter({1, 1});
    map->zoomBy(2, QPointF(10, 10));
    ASSERT_EQ(gis.ZoomHistory().size(), before + 3);
    EXPECT_EQ(gis.ZoomHistory().back(), map->visibleExtent());
    EXPECT_EQ(Panel(7), gismap::FormatScale(map->scaleAsFloat()));
}

TEST_F(MapFixture, DestroyingTheComponentEndsARunningMeasurement)
{
    NewLayer(QStringLiteral("sites"));
    {
        QAction dist;
        TpelTatukGISPlugin other;
        other.gisMap = map;
        other.btnModeDist = &dist;
        other.Loaded();
        dist.trigger();
        ASSERT_NE(map->layer("layer_info"), nullptr);
    }
    EXPECT_EQ(map->layer("layer_info"), nullptr);
    EXPECT_EQ(map->layerCount(), 1);
}

}  // namespace
