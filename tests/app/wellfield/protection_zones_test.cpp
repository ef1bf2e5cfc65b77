// Protection zones in the main window: buffers around a well field's ticked
// boreholes, rivers and wetlands, their widths laid out in map units, the
// zone layers' looks, and the layers held by handle so that a user's layer of
// the same name survives every redraw.
#include "app/map_window.h"

#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "platform/gis/shape.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>

#include <cmath>
#include <numbers>

namespace {

// The widths are laid out 2,700,000 m south of the equator: one metre there
// spans this many degrees of longitude (to well within a per cent).
double DegreesPerMetre()
{
    const double latitude = 2700000.0 / 110700.0 * std::numbers::pi / 180.0;
    return 1.0 / (111320.0 * std::cos(latitude));
}

struct ZoneWindow : MapWindow {
    tree::Node* unit = nullptr;
    tree::Node* wellfield = nullptr;

    ZoneWindow()
    {
        window.gisMap->setCs(gis::CoordinateSystem::FromEpsg(4326));
        tree::Node* scenario = nullptr;
        add(root(), okScenario, "S", nullptr, &scenario);
        auto& u = add<TObjectUnit>(scenario, okUnit, "U", "POLYGON ((28 -26,29 -26,29 -25,28 -25,28 -26))", &unit);
        u.RechargeSel = "Default";
        u.RechargeDef = 10;
        u.HydroMAP = 600;
        add<TObjectWellfield>(unit, okWellfield, "WF", nullptr, &wellfield).PumpHours = 24;
        clicks::ShowWindow(window);
        clicks::ClickTreeNode(window, wellfield);
    }

    TObjectBorehole& borehole(const char* name, const char* wkt, tree::Node** node = nullptr)
    {
        auto& bh = add<TObjectBorehole>(wellfield, okBorehole, name, wkt, node);
        bh.TDef = 10;
        bh.SDef = 0.001;
        return bh;
    }

    QAction* toggle(const char* key) const { return window.Ribbon()->action(QString::fromLatin1(key)); }

    // The zone toggles are pressed in the well field's menu.
    void press(const char* key) { treeMenu(wellfield, key); }
    void refresh() { clicks::Click(*window.Ribbon(), "dx_btnZoneRefresh"); }

    // The radius of a round buffer: the mean distance of its outline from the centre.
    static double Radius(const gis::Shape& buffer, gis::Point centre)
    {
        double sum = 0;
        int count = 0;
        for (const gis::Point& p : buffer.parts().front()) {
            sum += std::hypot(p.x - centre.x, p.y - centre.y);
            ++count;
        }
        return sum / count;
    }
};

TEST(ZoneLayers, RadiusOfInfluenceAroundTheTickedBoreholesOfTheWellField)
{
    ZoneWindow w;
    w.borehole("A", "POINT (28.5 -25.5)");
    TObjectBorehole& b = w.borehole("B", "POINT (28.6 -25.5)");
    b.RadiusDD = 1;
    b.Q = 1;
    tree::Node* unticked = nullptr;
    w.borehole("Off", "POINT (28.7 -25.5)", &unticked);
    w.window.FTree->setCheckState(unticked, tree::CheckState::Unticked);
    w.borehole("No T", "POINT (28.8 -25.5)").TDef = 0;
    w.window.LayerBoreholeBuild();

    w.press("dx_btnTreeZoneRadius");
    gis::LayerVector* zone = w.window.FInfluence;
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->name(), "influence");
    EXPECT_TRUE(zone->hideFromLegend());
    EXPECT_EQ(zone->transparency(), 50);
    EXPECT_EQ(zone->params().area.color, QColor(0, 0, 255));
    ASSERT_EQ(zone->shapeCount(), 2);
    // 150 m and 72.4 m.
    EXPECT_NEAR(ZoneWindow::Radius(zone->shapeAt(0), {28.5, -25.5}), 150 * DegreesPerMetre(), 1.5 * DegreesPerMetre());
    EXPECT_NEAR(ZoneWindow::Radius(zone->shapeAt(1), {28.6, -25.5}), 72.4 * DegreesPerMetre(), 0.8 * DegreesPerMetre());

    // Up: the layer goes and the handle with it; a refresh while it is up draws nothing.
    w.press("dx_btnTreeZoneRadius");
    EXPECT_FALSE(w.toggle("dx_btnTreeZoneRadius")->isChecked());
    EXPECT_EQ(w.window.FInfluence, nullptr);
    EXPECT_EQ(w.window.gisMap->layerIndex("influence"), -1);
    const int layers = w.window.gisMap->layerCount();
    w.refresh();
    EXPECT_EQ(w.window.gisMap->layerCount(), layers);
}

TEST(ZoneLayers, FractureRiverAndWetlandBuffers)
{
    ZoneWindow w;
    TObjectBorehole& bh = w.borehole("A", "POINT (28.5 -25.5)");
    bh.TDef = 100;
    bh.Micro = "Low";
    auto& river = w.add<TObjectRiver>(w.wellfield, okRiver, "R", "LINESTRING (28.4 -25.4,28.6 -25.4)");
    river.T = 5;
    river.i = 0.001;
    auto& wetland = w.add<TObjectWetland>(w.wellfield, okWetland, "W",
                                          "POLYGON ((28.4 -25.3,28.41 -25.3,28.41 -25.31,28.4 -25.3))");
    wetland.T = 5;
    wetland.i = 0.001;
    w.window.LayerBoreholeBuild();
    w.window.LayerRiverBuild();
    w.window.LayerWetlandBuild();

    w.press("dx_btnTreeZoneFracture");
    ASSERT_NE(w.window.FFracture, nullptr);
    EXPECT_EQ(w.window.FFracture->params().area.color, QColor(128, 128, 0));
    ASSERT_EQ(w.window.FFracture->shapeCount(), 1);
    EXPECT_NEAR(ZoneWindow::Radius(w.window.FFracture->shapeAt(0), {28.5, -25.5}), 81 * DegreesPerMetre(),
                0.8 * DegreesPerMetre());

    // 30.4 m on either side of the river.
    w.press("dx_btnTreeZoneRiver");
    ASSERT_NE(w.window.FRiver, nullptr);
    EXPECT_EQ(w.window.FRiver->params().area.color, QColor(0, 255, 255));
    ASSERT_EQ(w.window.FRiver->shapeCount(), 1);
    const gis::Extent around = w.window.FRiver->shapeAt(0).extent();
    EXPECT_NEAR(around.ymax - -25.4, 30.4 * DegreesPerMetre(), 0.3 * DegreesPerMetre());

    w.press("dx_btnTreeZoneWetland");
    ASSERT_NE(w.window.FWetland, nullptr);
    EXPECT_EQ(w.window.FWetland->params().area.color, QColor(0, 255, 0));
    EXPECT_EQ(w.window.FWetland->shapeCount(), 1);

    // A unit without a known recharge choice gives rivers and wetlands no buffer.
    static_cast<TObjectUnit&>(*w.unit->object).RechargeSel = "Other";
    w.refresh();
    ASSERT_NE(w.window.FRiver, nullptr);
    EXPECT_EQ(w.window.FRiver->shapeCount(), 0);
    EXPECT_EQ(w.window.FWetland->shapeCount(), 0);
    EXPECT_EQ(w.window.FFracture->shapeCount(), 1);
}

TEST(ZoneLayers, AUsersLayerOfTheSameNameSurvivesTheZones)
{
    ZoneWindow w;
    auto& river = w.add<TObjectRiver>(w.wellfield, okRiver, "R", "LINESTRING (28.4 -25.4,28.6 -25.4)");
    river.T = 5;
    river.i = 0.001;
    w.window.LayerRiverBuild();
    // The user's own "river", older than the zone and above it in the list.
    auto users = std::make_unique<gis::LayerVector>("river");
    MapWindow::addPolygon(*users, "POINT (28.5 -25.5)");
    const gis::Layer* own = &w.window.gisMap->addLayer(std::move(users));

    w.press("dx_btnTreeZoneRiver");
    ASSERT_NE(w.window.FRiver, nullptr);
    ASSERT_NE(w.window.FRiver, own);
    river.T = 10;
    w.refresh();
    ASSERT_NE(w.window.FRiver, nullptr);
    EXPECT_EQ(w.window.gisMap->layerIndex(own), w.window.gisMap->layerIndex("river"));
    EXPECT_NEAR(w.window.FRiver->shapeAt(0).extent().ymax - -25.4, 60.8 * DegreesPerMetre(), 0.6 * DegreesPerMetre())
        << "redrawn with the new transmissivity";
    w.press("dx_btnTreeZoneRiver");
    EXPECT_EQ(w.window.FRiver, nullptr);
    ASSERT_GE(w.window.gisMap->layerIndex(own), 0);
    EXPECT_EQ(own->asVector()->shapeCount(), 1);

    // A zone layer the user removes leaves no handle behind.
    w.press("dx_btnTreeZoneRiver");
    ASSERT_NE(w.window.FRiver, nullptr);
    w.window.gisMap->removeLayer(w.window.gisMap->layerIndex(w.window.FRiver));
    EXPECT_EQ(w.window.FRiver, nullptr);
    w.refresh();
    EXPECT_GE(w.window.gisMap->layerIndex(own), 0);
}

} // namespace
