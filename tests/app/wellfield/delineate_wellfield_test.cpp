// Well-field objects from map selections: boreholes from the selected sites of
// "[DATA]" with their "BH Info" values, boundaries from the selected features
// of the current layer, and the messages when nothing is selected.
#include "app/map_window.h"

#include "database/database_fixtures.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "platform/gis/coordinate_system.h"
#include "platform/gis/geometry_util.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>

#include <ogr_geometry.h>

#include <memory>
#include <string>

namespace {

// Builds a scenario "S", a unit "U" and a well field "WF" under it through the tree, then shows
// the window. Only the unit and the well field are kept, because the tests click their nodes'
// menus.
struct WellfieldWindow : MapWindow {
    tree::Node* unit = nullptr;
    tree::Node* wellfield = nullptr;

    WellfieldWindow()
    {
        // add writes the new node through its last argument. Each call needs its parent made
        // first, so the order of these three calls matters.
        tree::Node* scenario = nullptr;
        add(root(), okScenario, "S", nullptr, &scenario);
        // The unit's square spans 0 to 9 on both axes, and the sites placed later, at 1 to 8, lie
        // inside it.
        add(scenario, okUnit, "U", "POLYGON ((0 0,9 0,9 9,0 9,0 0))", &unit);
        add(unit, okWellfield, "WF", nullptr, &wellfield);
        clicks::ShowWindow(window);
    }

    // The command clicked in the tree's menu on the well field.
    void press(const char* key) { treeMenu(wellfield, key); }

    // Collects the well field's children whose ObjType equals kind, in tree order, cast to T. The
    // static_cast holds only when the caller pairs kind with its class, as okBorehole with
    // TObjectBorehole. Every child is checked for a tick, including children of other kinds.
    template <class T> std::vector<T*> children(std::int32_t kind) const
    {
        std::vector<T*> result;
        for (const auto& child : wellfield->children) {
            EXPECT_EQ(child->checkState, tree::CheckState::Ticked);
            if (child->object->ObjType == kind)
                result.push_back(static_cast<T*>(child->object.get()));
        }
        return result;
    }

    // The map takes ownership of the layer, so callers must use the returned reference; owned is
    // empty after the move.
    gis::LayerVector& addLayer(std::unique_ptr<gis::LayerVector> owned)
    {
        // As "Add layer" leaves it: in the map and listed in the legend; then
        // made the current layer by a click on its row.
        auto& layer = static_cast<gis::LayerVector&>(window.gisMap->addLayer(std::move(owned)));
        // The legend must list the new row before the click below can find it by name.
        window.gisLegend->refresh();
        // Clicking the row makes this the current layer, which the boundary commands read their
        // selection from.
        clicks::ClickLegend(window, layer.name().c_str());
        return layer;
    }
};

// Makes a point site with the fields the "[DATA]" test layer declares; X and Y are repeated as
// numbers. Selection is set directly instead of by a map click.
gis::Shape& AddSite(gis::LayerVector& data, const char* name, const char* type, double x, double y, double z,
                    bool selected)
{
    gis::Shape& site = data.createShape(gis::ShapeType::Point);
    site.addPoint({x, y});
    site.setField("SiteName", name);
    site.setField("Type", type);
    site.setFieldNumber("X", x);
    site.setFieldNumber("Y", y);
    site.setFieldNumber("Z(mamsl)", z);
    site.setSelected(selected);
    return site;
}

TEST(DelineateWellfield, BoreholesFromSelectedSitesTakeTheirBoreholeData)
{
    WellfieldWindow w;
    const QString database = w.folder.file(QStringLiteral("monitoring.sqlite"));
    WriteMonitoringDatabase(database);
    {
        db::Connection c;
        c.open(database);
        // The 'Other' row of nines sits first, so a lookup that took any row instead of the one
        // named would show. The doubled quote is SQL's escape, so the stored name is O'Hara BH.
        c.exec(QStringLiteral(
            "INSERT INTO \"BH Info\" (SiteName, S, \"T m2/d\", \"BlowYield L/s\", \"StaticLevel mbgl\", "
            "\"WaterStrike mbgl\", \"Abstraction L/s\", \"Increment L/s\") VALUES "
            "('Other', 9, 9, 9, 9, 9, 9, 9), ('O''Hara BH', 0.002, 35, 4.5, 12.5, 40, 2, 0.5)"));
    }
    // Connected only after the rows are written.
    w.folder.dm.DatabaseConnectAccess(database);

    auto owned = std::make_unique<gis::LayerVector>("[DATA]");
    owned->addField("SiteName", gis::FieldType::String, 100);
    owned->addField("Type", gis::FieldType::String, 10);
    for (const char* f : {"X", "Y", "Z(mamsl)"})
        owned->addField(f, gis::FieldType::Float, 0, 8);
    gis::LayerVector& data = w.addLayer(std::move(owned));
    // Three sites are selected: a borehole with a row, a rain gauge and a borehole without a row.
    // "Not chosen" stays unselected.
    AddSite(data, "O'Hara BH", "Borehole", 1, 2, 1500, true);
    AddSite(data, "Gauge", "Rain Gauge", 3, 4, 1400, true);
    AddSite(data, "Not chosen", "Borehole", 5, 6, 1300, false);
    // A borehole without its row keeps the values of a new borehole.
    AddSite(data, "No row", "Borehole", 7, 8, 1200, true);

    // Expected before the press, because the scripted dialogs answer in order. The count 1 is the
    // gauge, the only selected site that is not of type "Borehole".
    w.dialogs().expectMessage(platform::MessageIcon::Information,
                              QStringLiteral("1 selected site was passed over: only sites of type \"Borehole\" "
                                             "become boreholes."));
    w.press("dx_btnTreeDelineateBorehole");
    EXPECT_TRUE(w.dialogs().allAnswered());

    const std::vector<TObjectBorehole*> boreholes = w.children<TObjectBorehole>(okBorehole);
    // Two boreholes, in layer order: O'Hara BH, then No row.
    ASSERT_EQ(boreholes.size(), 2u);
    const TObjectBorehole& a = *boreholes[0];
    EXPECT_EQ(a.ObjName, "O'Hara BH");
    EXPECT_EQ(a.ObjImage, okBorehole);
    EXPECT_EQ(a.WKT, "POINT (1 2)");
    EXPECT_EQ(a.X, 1);
    EXPECT_EQ(a.Y, 2);
    EXPECT_EQ(a.Z, 1500);
    // Each value comes from its column in the O'Hara row: T m2/d gives 35, S gives 0.002,
    // BlowYield gives 4.5, StaticLevel gives 12.5, WaterStrike gives 40, Abstraction gives 2 and
    // Increment gives 0.5.
    EXPECT_EQ(a.TDef, 35);
    EXPECT_EQ(a.SDef, 0.002);
    EXPECT_EQ(a.Yield, 4.5);
    EXPECT_EQ(a.StatWL, 12.5);
    EXPECT_EQ(a.Strike, 40);
    EXPECT_EQ(a.Q, 2);
    EXPECT_EQ(a.QInc, 0.5);
    // A default-built borehole gives the values a borehole without a row should keep.
    const TObjectBorehole fresh;
    const TObjectBorehole& b = *boreholes[1];
    EXPECT_EQ(b.ObjName, "No row");
    EXPECT_EQ(b.Z, 1200);
    EXPECT_EQ(b.TDef, fresh.TDef);
    EXPECT_EQ(b.SDef, fresh.SDef);
    EXPECT_EQ(b.Q, fresh.Q);
    EXPECT_EQ(b.QInc, fresh.QInc);

    // The gauge was passed over but let go of, the unchosen borehole kept as it was.
    EXPECT_TRUE(data.selectedIds().empty());
    // The table is not left filtered by the lookups.
    EXPECT_FALSE(w.folder.dm.tblBHInfo.filtered());
    gis::LayerVector* layer = w.layer("[BOREHOLE]");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->shapeCount(), 2);
    // Each object's map shape sits at its own index in "[BOREHOLE]".
    EXPECT_EQ(MapWindow::shapeOf(a).id, layer->shapeAt(0).id());
    EXPECT_EQ(MapWindow::shapeOf(b).id, layer->shapeAt(1).id());

    // The first press cleared the selection, so this press finds nothing and adds nothing.
    w.dialogs().expectMessage(platform::MessageIcon::Information,
                              QStringLiteral("At least one borehole needs to be selected..."));
    w.press("dx_btnTreeDelineateBorehole");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(w.wellfield->children.size(), 2u);

    // Pumping holes alone: nothing made, and the message says so.
    AddSite(data, "P1", "Pumping", 1, 1, 1000, true);
    // Two pumping sites give the plural message; no borehole is made, and the selection is still
    // cleared.
    AddSite(data, "P2", "Pumping", 2, 2, 1000, true);
    w.dialogs().expectMessage(platform::MessageIcon::Information,
                              QStringLiteral("2 selected sites were passed over: only sites of type \"Borehole\" "
                                             "become boreholes."));
    w.press("dx_btnTreeDelineateBorehole");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(w.wellfield->children.size(), 2u);
    EXPECT_TRUE(data.selectedIds().empty());
}

// Holds, for each boundary command, its menu key, object kind, name prompt, nothing-selected
// message, the layer it builds and three geometries.
struct BoundaryCase {
    const char* key;
    std::int32_t kind;
    const char* prompt;
    const char* nothing;
    const char* layer;
    const char* wkt[3];
};

// The messages must match the dialogs' text exactly, wording included.
const BoundaryCase kBoundaryCases[] = {
    {"dx_btnTreeDelineateNoflow", okNoflow, "Please enter no-flow name...",
     "At least one no-flow boundary needs to be selected...", "[NOFLOW]",
     {"LINESTRING (0 0,1 1)", "LINESTRING (2 2,3 3)", "LINESTRING (4 4,5 5)"}},
    {"dx_btnTreeDelineateRiver", okRiver, "Please enter river name...",
     "At least one river boundary needs to be selected...", "[RIVER]",
     {"LINESTRING (0 0,1 1)", "LINESTRING (2 2,3 3)", "LINESTRING (4 4,5 5)"}},
    {"dx_btnTreeDelineateWetland", okWetland, "Please enter wetland name...",
     "At least one wetland to be selected...", "[WETLAND]",
     {"POLYGON ((0 0,1 0,1 1,0 0))", "POLYGON ((2 2,3 2,3 3,2 2))", "POLYGON ((4 4,5 4,5 5,4 4))"}},
};

TEST(DelineateWellfield, BoundariesFromTheCurrentLayersSelection)
{
    for (const BoundaryCase& c : kBoundaryCases) {
        SCOPED_TRACE(c.key);
        // A fresh window for each case, so the well field starts with no children.
        WellfieldWindow w;
        gis::LayerVector& source = w.addLayer(std::make_unique<gis::LayerVector>("features"));
        std::vector<gis::ShapeId> ids;
        for (const char* wkt : c.wkt)
            ids.push_back(MapWindow::addPolygon(source, wkt).id());
        for (gis::ShapeId id : ids)
            source.shape(id)->setSelected(true);

        // An empty name changes nothing.
        w.dialogs().expectText(QString::fromLatin1(c.prompt), QString());
        w.press(c.key);
        EXPECT_TRUE(w.wellfield->children.empty());
        EXPECT_EQ(source.selectedIds().size(), 3u);

        // The one name is given to all three objects.
        w.dialogs().expectText(QString::fromLatin1(c.prompt), QStringLiteral("Kloof"));
        w.press(c.key);
        ASSERT_EQ(w.wellfield->children.size(), 3u);
        gis::LayerVector* layer = w.layer(c.layer);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->shapeCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const TObjectBase& object = *w.wellfield->children[i]->object;
            EXPECT_EQ(object.ObjType, c.kind);
            EXPECT_EQ(object.ObjImage, c.kind);
            EXPECT_EQ(object.ObjName, "Kloof");
            EXPECT_EQ(std::get<std::string>(*GetProperty(object, "WKT")), source.shape(ids[i])->exportWkt());
            EXPECT_EQ(MapWindow::shapeOf(object).id, layer->shapeAt(i).id());
            // Only river and wetland objects carry T and i, with defaults of 5.0 and 0.001.
            if (c.kind != okNoflow) {
                EXPECT_EQ(std::get<double>(*GetProperty(object, "T")), 5.0);
                EXPECT_EQ(std::get<double>(*GetProperty(object, "i")), 0.001);
            }
        }
        EXPECT_TRUE(source.selectedIds().empty());

        // The name prompt comes before the selection check, so it is expected first, then the
        // message about the empty selection.
        w.dialogs().expectText(QString::fromLatin1(c.prompt), QStringLiteral("Again"));
        w.dialogs().expectMessage(platform::MessageIcon::Information, QString::fromLatin1(c.nothing));
        w.press(c.key);
        EXPECT_TRUE(w.dialogs().allAnswered());
        EXPECT_EQ(w.wellfield->children.size(), 3u);
    }
}

// A boundary taken from a layer in metres under a projected map is kept in
// the sites' degrees, as the boreholes are: the well-field run measures both
// alike and the boundary's layer shows it in place.
TEST(DelineateWellfield, ABoundaryFromAProjectedLayerIsKeptInDegrees)
{
    WellfieldWindow w;
    const gis::CoordinateSystem utm = gis::CoordinateSystem::FromEpsg(32735);
    // The scripted answer picks EPSG 32735 when the ribbon's coordinate-system command opens its
    // dialog.
    w.dialogs().expectCoordinateSystem(QStringLiteral("Coordinate System"), QStringLiteral("32735"));
    clicks::Click(*w.window.Ribbon(), "dx_btnSystemCoord");
    ASSERT_EQ(w.window.gisMap->cs().epsg(), 32735);
    auto owned = std::make_unique<gis::LayerVector>("rivers");
    // The source layer is in UTM metres.
    owned->setCs(utm);
    gis::LayerVector& source = w.addLayer(std::move(owned));
    MapWindow::addPolygon(source, "LINESTRING (500000 6800000,510000 6810000)").setSelected(true);

    w.dialogs().expectText(QStringLiteral("Please enter river name..."), QStringLiteral("Vaal"));
    w.press("dx_btnTreeDelineateRiver");
    ASSERT_EQ(w.wellfield->children.size(), 1u);
    const std::string wkt = std::get<std::string>(*GetProperty(*w.wellfield->children[0]->object, "WKT"));
    // The stored WKT is parsed back: one part with the line's two ends.
    const std::unique_ptr<OGRGeometry> stored = gis::GeometryFromWkt(wkt);
    const std::vector<gis::Part> parts = gis::PartsOf(*stored);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].size(), 2u);
    const gis::CoordinateSystem degrees = utm.geographic();
    const gis::Point ends[] = {{500000, 6800000}, {510000, 6810000}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Each end is transformed from UTM to that system's own geographic system. Agreement
        // within 1e-7 degrees shows the boundary was stored in degrees.
        const gis::Point expected = gis::Transform(utm, degrees, ends[i]);
        EXPECT_NEAR(parts[0][i].x, expected.x, 1e-7) << wkt;
        EXPECT_NEAR(parts[0][i].y, expected.y, 1e-7) << wkt;
    }
    gis::LayerVector* river = w.layer("[RIVER]");
    ASSERT_NE(river, nullptr);
    // The built layer is geographic, so it draws the boundary in place.
    EXPECT_TRUE(river->cs().isGeographic()) << river->cs().name();
}

TEST(DelineateWellfield, CommandsOnAnotherNodeDoNothing)
{
    WellfieldWindow w;
    gis::LayerVector& source = w.addLayer(std::make_unique<gis::LayerVector>("[DATA]"));
    source.addField("Type", gis::FieldType::String, 10);
    // A selected borehole site in "[DATA]", which the borehole command would otherwise take.
    gis::Shape& feature = MapWindow::addPolygon(source, "POINT (1 1)");
    feature.setField("Type", "Borehole");
    feature.setSelected(true);
    // On the unit the menu offers none of them.
    QMenu* menu = clicks::OpenTreeMenuAt(w.window, clicks::NodePlace(w.window, w.unit).center());
    ASSERT_NE(menu, nullptr);
    menu->hide();
    std::vector<const char*> keys{"dx_btnTreeDelineateBorehole"};
    for (const BoundaryCase& c : kBoundaryCases)
        keys.push_back(c.key);
    for (const char* key : keys)
        EXPECT_FALSE(w.window.Ribbon()->action(QString::fromLatin1(key))->isEnabled()) << key;
    // Still enabled from the well field's menu, they do nothing on a node
    // without an object, which leaves the menu as it was. The scripted
    // dialogs fail the test on any prompt.
    menu = clicks::OpenTreeMenuAt(w.window, clicks::NodePlace(w.window, w.wellfield).center());
    ASSERT_NE(menu, nullptr);
    menu->hide();
    // A node with no object, under the unit.
    tree::Node* bare = w.window.FTree->addChild(w.unit, nullptr, tree::CheckType::CheckBox);
    // No dialog is expected, so any prompt or message fails the test.
    for (const char* key : keys)
        w.treeMenu(bare, key);
    EXPECT_TRUE(w.wellfield->children.empty());
    // The command left the site's selection untouched.
    EXPECT_TRUE(feature.isSelected());
}

} // namespace
