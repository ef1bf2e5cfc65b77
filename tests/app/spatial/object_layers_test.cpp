// The object layers rebuilt from the tree: one feature per object with its
// name, its node and its style, the objects pointing at their features, empty
// layers removed, references let go when features or nodes go.
#include "app/map_window.h"

#include "model/object_unit.h"
#include "platform/ribbon/ribbon.h"

#include <QImage>
#include <QPainter>
#include <QSpinBox>

namespace {

const char* const kSquare = "POLYGON ((0 0,1 0,1 1,0 1,0 0))";
const char* const kRight = "POLYGON ((2 0,3 0,3 1,2 1,2 0))";

} // namespace

TEST(ObjectLayers, RebuildMakesOneNamedTaggedStyledFeaturePerObject)
{
    MapWindow w;
    ASSERT_NO_FATAL_FAILURE(w.showWindow());
    tree::Node* scenario = nullptr;
    tree::Node* quaternary = nullptr;
    tree::Node* analysis = nullptr;
    tree::Node* wellfield = nullptr;
    tree::Node* borehole = nullptr;
    w.add(w.root(), okScenario, "S", nullptr, &scenario);
    auto& quat = w.add(scenario, okUnit, "Q1", kSquare, &quaternary, kImageQuaternary);
    auto& unit = w.add(scenario, okUnit, "U1", kRight, &analysis, kImageUnitOfAnalysis);
    w.add(quaternary, okWellfield, "W", nullptr, &wellfield);
    auto& bore = w.add(wellfield, okBorehole, "BH1", "POINT (0.5 0.5)", &borehole);
    auto& noflow = w.add(wellfield, okNoflow, "N1", "LINESTRING (0 0,1 1)");
    auto& river = w.add(wellfield, okRiver, "R1", "LINESTRING (0 1,1 0)");
    auto& wetland = w.add(wellfield, okWetland, "WL1", "POLYGON ((0.2 0.2,0.4 0.2,0.4 0.4,0.2 0.2))");
    // "Min Point" typed on the Options tab.
    clicks::ClickTab(*w.window.Ribbon(), QStringLiteral("Options"));
    auto* minPoint = qobject_cast<QSpinBox*>(w.window.Ribbon()->editor(QStringLiteral("cx_sedMapPointMin")));
    ASSERT_TRUE(minPoint && minPoint->isVisible());
    QTest::mouseClick(minPoint, Qt::LeftButton, {}, QPoint(6, minPoint->height() / 2));
    QTest::keyClick(minPoint, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(minPoint, QStringLiteral("11"));
    QTest::keyClick(minPoint, Qt::Key_Return);
    ASSERT_EQ(w.window.Ribbon()->value(QStringLiteral("cx_sedMapPointMin")).toInt(), 11);

    w.window.LayerUnitBuild();
    w.window.LayerBoreholeBuild();
    // The borehole layer, built after the units, is current and shown.
    EXPECT_EQ(w.window.gisLegend->currentLayer(), w.layer("[BOREHOLE]"));
    EXPECT_TRUE(w.window.gisMap->visibleExtent().contains(gis::Point{0.5, 0.5}));
    w.window.LayerNoflowBuild();
    w.window.LayerRiverBuild();
    w.window.LayerWetlandBuild();

    struct Expect {
        const char* layer;
        std::vector<std::pair<TObjectBase*, tree::Node*>> objects;
    };
    tree::Node* noflowNode = wellfield->children[1].get();
    tree::Node* riverNode = wellfield->children[2].get();
    tree::Node* wetlandNode = wellfield->children[3].get();
    const Expect expects[] = {
        {"[UNIT]", {{&quat, quaternary}, {&unit, analysis}}},
        {"[BOREHOLE]", {{&bore, borehole}}},
        {"[NOFLOW]", {{&noflow, noflowNode}}},
        {"[RIVER]", {{&river, riverNode}}},
        {"[WETLAND]", {{&wetland, wetlandNode}}},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.layer);
        gis::LayerVector* layer = w.layer(e.layer);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->fields().size(), 1u);
        EXPECT_EQ(layer->fields()[0].name, "NAME");
        EXPECT_EQ(layer->fields()[0].type, gis::FieldType::String);
        EXPECT_EQ(layer->fields()[0].width, 100);
        EXPECT_FALSE(layer->hideFromLegend());
        EXPECT_TRUE(w.window.pelGIS->LayerGetProtected().contains(QString::fromLatin1(e.layer)));
        ASSERT_EQ(layer->shapeCount(), int(e.objects.size()));
        for (std::size_t i = 0; i < e.objects.size(); ++i) {
            const gis::Shape& shape = layer->shapeAt(int(i));
            EXPECT_EQ(shape.fieldText("NAME"), e.objects[i].first->ObjName);
            EXPECT_EQ(shape.tag(), e.objects[i].second);
            EXPECT_EQ(MapWindow::shapeOf(*e.objects[i].first).id, shape.id());
            EXPECT_EQ(shape.exportWkt(), std::get<std::string>(*GetProperty(*e.objects[i].first, "WKT")));
        }
    }

    gis::LayerVector* units = w.layer("[UNIT]");
    EXPECT_EQ(units->transparency(), 25);
    EXPECT_EQ(w.layer("[WETLAND]")->transparency(), 0);
    // Quaternaries white with a black outline, units of analysis red with maroon.
    const gis::DrawParams& q = units->shapeAt(0).params();
    const gis::DrawParams& u = units->shapeAt(1).params();
    EXPECT_EQ(q.area.color, QColor(255, 255, 255));
    EXPECT_EQ(q.area.outlineColor, QColor(0, 0, 0));
    EXPECT_EQ(q.area.outlineWidth, -2);
    EXPECT_EQ(u.area.color, QColor(255, 0, 0));
    EXPECT_EQ(u.area.outlineColor, QColor(128, 0, 0));
    EXPECT_EQ(u.area.outlineWidth, -2);
    EXPECT_EQ(q.marker.size, -11);
    EXPECT_EQ(q.marker.outlineColor, QColor(0, 128, 0));
    const gis::MarkerParams& b = w.layer("[BOREHOLE]")->shapeAt(0).params().marker;
    EXPECT_EQ(b.style, gis::MarkerStyle::Circle);
    EXPECT_EQ(b.color, QColor(255, 255, 255));
    EXPECT_EQ(b.size, -11);
    EXPECT_EQ(b.outlineColor, QColor(0, 0, 0));
    EXPECT_EQ(w.layer("[NOFLOW]")->shapeAt(0).params().line.color, QColor(128, 0, 0));
    EXPECT_EQ(w.layer("[RIVER]")->shapeAt(0).params().line.color, QColor(0, 0, 255));
    EXPECT_EQ(w.layer("[RIVER]")->shapeAt(0).params().line.width, -2);
    EXPECT_EQ(w.layer("[WETLAND]")->shapeAt(0).params().area.color, QColor(0, 255, 0));
    EXPECT_EQ(w.layer("[WETLAND]")->shapeAt(0).params().area.outlineColor, QColor(0, 128, 0));

    // The units' layer made current and zoomed to by its own rebuild.
    gis::Viewer& map = *w.window.gisMap;
    w.window.LayerUnitBuild();
    EXPECT_EQ(w.window.gisLegend->currentLayer(), w.layer("[UNIT]"));
    const gis::Extent shown = map.visibleExtent();
    EXPECT_TRUE(shown.contains(gis::Extent(0, 0, 3, 1)));
    EXPECT_LT(shown.width(), 10.0);

    // Drawn: the quaternary white, the unit of analysis red, a quarter see-through.
    for (const char* name : {"[BOREHOLE]", "[NOFLOW]", "[RIVER]", "[WETLAND]"})
        w.layer(name)->setActive(false);
    QImage image(map.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        map.render(painter, map.visibleExtent(), map.size());
    }
    const auto pixel = [&](gis::Point p) { return image.pixelColor(map.mapToScreen(p).toPoint()); };
    const QColor white = pixel({0.5, 0.5});
    const QColor red = pixel({2.5, 0.5});
    EXPECT_GT(white.red(), 180);
    EXPECT_LT(white.red(), 200);  // 75 % of white over black
    EXPECT_EQ(white.green(), white.red());
    EXPECT_GT(red.red(), 180);
    EXPECT_LT(red.green(), 10);

    // Read-only to the editor.
    EXPECT_TRUE(TpelTatukGISPlugin::IsEditLocked(QStringLiteral("[UNIT]")));
}

TEST(ObjectLayers, EmptyLayersGoAndReferencesAreLetGo)
{
    MapWindow w;
    ASSERT_NO_FATAL_FAILURE(w.showWindow());
    tree::Node* scenario = nullptr;
    tree::Node* unitNode = nullptr;
    tree::Node* wellfield = nullptr;
    tree::Node* boreNode = nullptr;
    w.add(w.root(), okScenario, "S", nullptr, &scenario);
    auto& unit = w.add<TObjectUnit>(scenario, okUnit, "Q1", kSquare, &unitNode, kImageQuaternary);
    w.add(unitNode, okWellfield, "W", nullptr, &wellfield);
    auto& bore = w.add(wellfield, okBorehole, "BH1", "POINT (0.5 0.5)", &boreNode);
    w.window.LayerUnitBuild();
    w.window.LayerBoreholeBuild();

    // A rebuild replaces the feature; the old one is gone.
    const gis::ShapeId before = MapWindow::shapeOf(unit).id;
    w.window.LayerUnitBuild();
    EXPECT_NE(MapWindow::shapeOf(unit).id, before);
    EXPECT_EQ(gis::FindShape(before), nullptr);

    // A node removed: its feature no longer reaches it from the map.
    {
        tree::Node* spare = nullptr;
        auto& other = w.add(wellfield, okBorehole, "BH2", "POINT (0.6 0.6)", &spare);
        w.window.LayerBoreholeBuild();
        gis::Shape* point = gis::FindShape(MapWindow::shapeOf(other).id);
        ASSERT_NE(point, nullptr);
        w.window.FTree->removeNode(spare);
        EXPECT_EQ(point->tag(), nullptr);
    }

    // "Delete Selected" on the last borehole: a layer with no objects left is
    // removed, not left empty; its name is no longer protected while it is gone.
    const gis::ShapeId point = MapWindow::shapeOf(bore).id;
    ASSERT_NE(gis::FindShape(point), nullptr);
    w.dialogs().expectYesNo(QStringLiteral("Are you sure you want to delete the node?"), true);
    w.treeMenu(boreNode, "dx_btnTreeDeleteSelected");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_TRUE(wellfield->children.empty());
    EXPECT_EQ(gis::FindShape(point), nullptr);
    EXPECT_EQ(w.window.pelGIS->LayerGetIndex(QStringLiteral("[BOREHOLE]")), -1);
    EXPECT_FALSE(w.window.pelGIS->LayerGetProtected().contains(QStringLiteral("[BOREHOLE]")));
    EXPECT_EQ(w.window.pelGIS->LayerGetIndex(QStringLiteral("[NOFLOW]")), -1);

    // The layer removed: the object lets go of its feature.
    w.window.pelGIS->LayerRemoveProtected(QStringLiteral("[UNIT]"));
    ASSERT_TRUE(w.window.pelGIS->LayerRemoveByIndex(w.window.pelGIS->LayerGetIndex(QStringLiteral("[UNIT]"))));
    EXPECT_TRUE(MapWindow::shapeOf(unit).empty());

    // An object whose text is no geometry keeps a feature and is named in a warning.
    unit.WKT = "POLYGON ((0 0,1";
    w.dialogs().expectMessage(platform::MessageIcon::Warning,
                              QStringLiteral("The shapes of these objects could not be read:\nQ1: "
                                             "Not a well-known text geometry: POLYGON ((0 0,1"));
    w.window.LayerUnitBuild();
    EXPECT_TRUE(w.dialogs().allAnswered());
    ASSERT_NE(w.layer("[UNIT]"), nullptr);
    EXPECT_EQ(w.layer("[UNIT]")->shapeAt(0).fieldText("NAME"), "Q1");
}

TEST(ObjectLayers, TicksHideShapesAndClicksClearTheLayersSelection)
{
    MapWindow w;
    ASSERT_NO_FATAL_FAILURE(w.showWindow());
    tree::Node* scenario = nullptr;
    tree::Node* unitNode = nullptr;
    w.add(w.root(), okScenario, "S", nullptr, &scenario);
    auto& unit = w.add<TObjectUnit>(scenario, okUnit, "Q1", kSquare, &unitNode, kImageQuaternary);
    w.window.LayerUnitBuild();
    gis::Shape* shape = gis::FindShape(MapWindow::shapeOf(unit).id);
    ASSERT_NE(shape, nullptr);

    // The node's tick clicked off and on again.
    w.tickTree(unitNode);
    ASSERT_EQ(unitNode->checkState, tree::CheckState::Unticked);
    EXPECT_TRUE(shape->isHidden());
    w.tickTree(unitNode);
    ASSERT_EQ(unitNode->checkState, tree::CheckState::Ticked);
    EXPECT_FALSE(shape->isHidden());

    // The click clears the selection of "[UNIT]", keeps "[QUAT]" current and shows the map.
    w.clickLegend("[UNIT]");
    w.clickToolbar(w.window.pelGIS->btnToolSelect);
    ASSERT_TRUE(shape->isSelected());
    w.clickLegend("[QUAT]");
    clicks::ClickPage(*w.window.cx_pctMain, w.window.cx_tshLog);
    w.clickTree(unitNode);
    EXPECT_FALSE(shape->isSelected());
    EXPECT_EQ(w.window.gisLegend->currentLayer(), w.layer("[QUAT]"));
    EXPECT_EQ(w.window.cx_pctMain->currentWidget(), w.window.cx_tshSpatial);
}
