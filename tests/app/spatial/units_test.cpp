// Units from catchment polygons: quaternary units copy a catchment's
// attributes, units of analysis weigh them by the areas they share.
#include "app/map_window.h"

#include "model/object_unit.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QMenu>

namespace {

// The numeric catchment fields, as the quaternary unit copies them.
const std::pair<const char*, const char*> kCopied[] = {
    {"Area", "AREA_KM2"},        {"Level", "LEVEL_MBGL"},      {"DSL", "DSL_M"},
    {"SYieldDef", "S_YIELD"},    {"SYieldGRA", "S_YIELD"},     {"ExistingUse", "USE_LPS"},
    {"FirmYield", "Q_LPS"},      {"NormalYield", "Q_LPS_KM2"}, {"RechargeDef", "RE_DEF_PER"},
    {"RechargeGRA", "RE_GRA_PER"}, {"RechargeLim", "RE_LIM_MM"}, {"HydroMAP", "MAP_MM"},
    {"HydroMAR", "MAR_MM"},      {"HydroMAE", "MAE_MM"},       {"BaseDefault", "BF_DEFAULT"},
    {"BaseHughes", "BF_HUGHES"}, {"BasePitman", "BF_PITMAN"},  {"BaseSchultz", "BF_SCHULTZ"},
    {"BaseVTonder", "BF_VTONDER"}, {"BaseNoFlow", "NOFLOW_PER"}, {"ET_Extinct", "ET_EXT_M"},
    {"ET_Riparian", "ET_RIP_PER"}, {"ET_Jan", "ET_JAN_MM"},    {"ET_Feb", "ET_FEB_MM"},
    {"ET_Mar", "ET_MAR_MM"},     {"ET_Apr", "ET_APR_MM"},      {"ET_May", "ET_MAY_MM"},
    {"ET_Jun", "ET_JUN_MM"},     {"ET_Jul", "ET_JUL_MM"},      {"ET_Aug", "ET_AUG_MM"},
    {"ET_Sep", "ET_SEP_MM"},     {"ET_Oct", "ET_OCT_MM"},      {"ET_Nov", "ET_NOV_MM"},
    {"ET_Dec", "ET_DEC_MM"},     {"RD_Pop", "RD_POP"},         {"RD_BHN", "RD_BHN_LPD"},
    {"RD_Dep", "RD_DEP_PER"},
};

double number(const TObjectBase& object, const char* property)
{
    return std::get<double>(*GetProperty(object, property));
}

struct UnitWindow : MapWindow {
    tree::Node* scenario = nullptr;
    gis::LayerVector* quat = nullptr;

    // The window shown, a scenario "S" added under the study area from the tree's menu.
    void open()
    {
        showWindow();
        dialogs().expectText(QStringLiteral("Please enter scenario name..."), QStringLiteral("S"));
        treeMenu(root(), "dx_btnTreeScenario");
        ASSERT_EQ(root()->children.size(), 1u);
        scenario = root()->children.front().get();
        quat = layer("[QUAT]");
        ASSERT_NE(quat, nullptr);
    }

    // The catchments replaced by small squares: every numeric field holds the value.
    gis::Shape& catchment(const char* wkt, const char* name, const char* zone, double value)
    {
        gis::Shape& shape = addPolygon(*quat, wkt);
        shape.setField("NAME", name);
        shape.setField("ZONE", zone);
        for (const auto& [property, field] : kCopied)
            shape.setFieldNumber(field, value);
        return shape;
    }

    std::vector<TObjectUnit*> units() const
    {
        std::vector<TObjectUnit*> result;
        for (const auto& child : scenario->children)
            result.push_back(static_cast<TObjectUnit*>(child->object.get()));
        return result;
    }

    // The scenario clicked in the tree and the command chosen from its menu.
    void delineate(const char* key) { treeMenu(scenario, key); }

    // "Select mode", then a click on the first place and Ctrl-clicks on the others.
    void selectOnMap(const std::vector<gis::Point>& places)
    {
        if (!window.pelGIS->btnModeSelect->isChecked())
            clickToolbar(window.pelGIS->btnModeSelect);
        for (std::size_t i = 0; i < places.size(); ++i)
            clickMap(places[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }

    // "Zoom layer": the map shows the current layer whole.
    void zoomToCurrentLayer() { clickToolbar(window.pelGIS->btnZoomLayer); }
};

} // namespace

TEST(Units, QuaternaryCopiesEveryAttributeOfTheSelectedCatchments)
{
    UnitWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_GE(w.quat->shapeCount(), 3);
    gis::Shape& first = w.quat->shapeAt(0);
    gis::Shape& third = w.quat->shapeAt(2);
    w.selectOnMap({MapWindow::inside(first), MapWindow::inside(third)});
    ASSERT_TRUE(first.isSelected() && third.isSelected());
    ASSERT_EQ(w.quat->selectedIds().size(), 2u);

    w.delineate("dx_btnTreeDelineateQuat");

    const std::vector<TObjectUnit*> units = w.units();
    ASSERT_EQ(units.size(), 2u);
    for (const auto& [unit, shape] : {std::pair{units[0], &first}, std::pair{units[1], &third}}) {
        SCOPED_TRACE(shape->fieldText("NAME"));
        EXPECT_EQ(unit->ObjType, okUnit);
        EXPECT_EQ(unit->ObjImage, kImageQuaternary);
        EXPECT_EQ(unit->ObjName, shape->fieldText("NAME"));
        EXPECT_EQ(unit->Quat, shape->fieldText("NAME"));
        EXPECT_EQ(unit->Zone, shape->fieldText("ZONE"));
        EXPECT_EQ(unit->WKT, shape->exportWkt());
        for (const auto& [property, field] : kCopied)
            EXPECT_EQ(number(*unit, property), *shape->fieldNumber(field)) << property;
        EXPECT_EQ(unit->Scale, 1.0);
        EXPECT_EQ(unit->SYieldCal, 0.0001);
        EXPECT_EQ(unit->RechargeCal, 0);
        EXPECT_EQ(unit->BaseCalculate, 0);
        EXPECT_EQ(unit->SYieldSel, "Default");
        EXPECT_EQ(unit->RechargeSel, "Default");
        EXPECT_EQ(unit->RechargeThr, "Threshold");
        EXPECT_EQ(unit->BaseSelect, "Default");
        EXPECT_EQ(unit->ET_Model, "Linear");
        EXPECT_EQ(unit->CalRES, 0);
        EXPECT_EQ(unit->AquiferType, "");
        EXPECT_FALSE(shape->isSelected());
    }
    for (const auto& child : w.scenario->children)
        EXPECT_EQ(child->checkState, tree::CheckState::Ticked);
    EXPECT_TRUE(w.window.vstTree->isExpanded(w.window.FTree->indexFromNode(w.scenario)));

    // "[UNIT]" rebuilt with both, current.
    gis::LayerVector* unitLayer = w.layer("[UNIT]");
    ASSERT_NE(unitLayer, nullptr);
    EXPECT_EQ(unitLayer->shapeCount(), 2);
    EXPECT_EQ(MapWindow::shapeOf(*units[1]).id, unitLayer->shapeAt(1).id());
    EXPECT_EQ(w.window.gisLegend->currentLayer(), unitLayer);

    // Nothing selected any more: the command says so.
    w.dialogs().expectMessage(platform::MessageIcon::Information,
                              QStringLiteral("At least one Quaternary needs to be selected..."));
    w.delineate("dx_btnTreeDelineateQuat");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(w.scenario->children.size(), 2u);
}

TEST(Units, UnitsOfAnalysisWeighTheCatchmentsByArea)
{
    UnitWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    w.quat->clearShapes();
    // B comes first in the layer but covers the smaller part of the unit.
    gis::Shape& b = w.catchment("POLYGON ((1 0,2 0,2 1,1 1,1 0))", "B", "ZB", 20);
    w.catchment("POLYGON ((0 0,1 0,1 1,0 1,0 0))", "A", "ZA", 10);
    b.setFieldNumber("USE_LPS", 1.02);
    w.quat->shapeAt(1).setFieldNumber("USE_LPS", 0.01);

    w.dialogs().expectText(QStringLiteral("Please enter new layer name..."), QStringLiteral("Areas"));
    w.clickToolbar(w.window.pelGIS->btnEditNew);
    gis::LayerVector* areas = w.layer("Areas");
    ASSERT_NE(areas, nullptr);
    // 60 % in A, 40 % in B; a polygon named empty; half beyond B; far from all.
    const char* const polygons[] = {
        "POLYGON ((0.4 0,1.4 0,1.4 0.5,0.4 0.5,0.4 0))",
        "POLYGON ((0 0,0.5 0,0.5 0.5,0 0))",
        "POLYGON ((1.5 0,2.5 0,2.5 1,1.5 1,1.5 0))",
        "POLYGON ((5 5,6 5,6 6,5 6,5 5))",
    };
    for (const char* wkt : polygons)
        MapWindow::addPolygon(*areas, wkt);
    // The catchments hidden by their tick, "Areas" shown whole and every
    // polygon of it selected with a rectangle over the whole map.
    w.tickLegend("[QUAT]");
    ASSERT_FALSE(w.quat->isActive());
    w.clickLegend("Areas");
    w.zoomToCurrentLayer();
    w.clickToolbar(w.window.pelGIS->btnModeSelect);
    const QRect map = w.window.gisMap->rect().adjusted(3, 3, -3, -3);
    QTest::mousePress(w.window.gisMap, Qt::LeftButton, {}, map.topLeft());
    QTest::mouseMove(w.window.gisMap, map.center());
    QTest::mouseMove(w.window.gisMap, map.bottomRight());
    QTest::mouseRelease(w.window.gisMap, Qt::LeftButton, {}, map.bottomRight());
    ASSERT_EQ(areas->selectedIds().size(), 4u);

    for (const char* name : {"Split", "", "Beyond", "Away"})
        w.dialogs().expectText(QStringLiteral("Please enter new unit name..."), QString::fromLatin1(name));
    w.delineate("dx_btnTreeDelineateUnit");
    ASSERT_TRUE(w.dialogs().allAnswered());

    EXPECT_TRUE(w.quat->isActive());
    EXPECT_FALSE(areas->shapeAt(0).isSelected());
    EXPECT_TRUE(areas->shapeAt(1).isSelected());  // skipped: stays selected
    EXPECT_FALSE(areas->shapeAt(2).isSelected());
    const std::vector<TObjectUnit*> units = w.units();
    ASSERT_EQ(units.size(), 3u);

    // In A: wq = 0.3, wu = 0.6; in B: wq = 0.2, wu = 0.4 (B first).
    const TObjectUnit& split = *units[0];
    EXPECT_EQ(split.ObjName, "Split");
    EXPECT_EQ(split.ObjImage, kImageUnitOfAnalysis);
    EXPECT_EQ(split.WKT, areas->shapeAt(0).exportWkt());
    EXPECT_EQ(split.Zone, "ZA");
    EXPECT_EQ(split.Quat, "A");
    EXPECT_DOUBLE_EQ(split.Scale, 1.0);
    EXPECT_DOUBLE_EQ(split.Level, 14.0);        // 0.4 x 20 + 0.6 x 10
    EXPECT_DOUBLE_EQ(split.SYieldDef, 14.0);
    EXPECT_DOUBLE_EQ(split.ET_Dec, 14.0);
    EXPECT_DOUBLE_EQ(split.RD_BHN, 14.0);
    EXPECT_DOUBLE_EQ(split.FirmYield, 7.0);     // 0.2 x 20 + 0.3 x 10
    EXPECT_DOUBLE_EQ(split.BaseVTonder, 7.0);
    EXPECT_DOUBLE_EQ(split.RD_Pop, 7.0);
    // Rounded after each catchment: 0.204 -> 0.20, then 0.203 -> 0.20 (0.207 unrounded).
    EXPECT_DOUBLE_EQ(split.ExistingUse, 0.2);
    EXPECT_EQ(split.ET_Model, "Constant");
    EXPECT_EQ(split.SYieldSel, "Default");
    EXPECT_EQ(split.RechargeThr, "Threshold");
    EXPECT_DOUBLE_EQ(split.SYieldCal, 0.0001);
    // 1 degree by half a degree at the equator: about 111.3 km by 55.3 km.
    EXPECT_NEAR(split.Area, 6155, 10);

    // Half inside B: the covered half's weighted sums, not renormalised.
    const TObjectUnit& beyond = *units[1];
    EXPECT_EQ(beyond.ObjName, "Beyond");
    EXPECT_EQ(beyond.Quat, "B");
    EXPECT_DOUBLE_EQ(beyond.Scale, 0.5);
    EXPECT_DOUBLE_EQ(beyond.Level, 10.0);
    EXPECT_DOUBLE_EQ(beyond.FirmYield, 10.0);  // half of B

    const TObjectUnit& away = *units[2];
    EXPECT_EQ(away.ObjName, "Away");
    EXPECT_EQ(away.Zone, "");
    EXPECT_EQ(away.Quat, "");
    EXPECT_EQ(away.Scale, 0);
    EXPECT_EQ(away.Level, 0);
    EXPECT_EQ(away.ET_Model, "Linear");
    EXPECT_EQ(away.SYieldCal, 0.0001);

    gis::LayerVector* unitLayer = w.layer("[UNIT]");
    ASSERT_NE(unitLayer, nullptr);
    EXPECT_EQ(unitLayer->shapeCount(), 3);
    EXPECT_EQ(unitLayer->shapeAt(0).params().area.color, QColor(255, 0, 0));

    // "[UNIT]" is now current: its polygons can make units of analysis too,
    // though every unit rebuilds it.
    // A click on a unit's polygon takes the tree to its node, which clears the
    // units' selection: the user drags a rectangle over the two instead.
    w.dragMap({0.2, 0.7}, {2.4, 0.3});
    ASSERT_EQ(unitLayer->selectedIds().size(), 2u);
    w.dialogs().expectText(QStringLiteral("Please enter new unit name..."), QStringLiteral("Again"));
    w.dialogs().expectText(QStringLiteral("Please enter new unit name..."), QStringLiteral("Beyond again"));
    w.delineate("dx_btnTreeDelineateUnit");
    ASSERT_TRUE(w.dialogs().allAnswered());
    ASSERT_EQ(w.units().size(), 5u);
    EXPECT_EQ(w.units()[3]->WKT, split.WKT);
    EXPECT_DOUBLE_EQ(w.units()[3]->Level, 14.0);
    EXPECT_DOUBLE_EQ(w.units()[4]->Scale, 0.5);
    EXPECT_EQ(w.layer("[UNIT]")->shapeCount(), 5);
}

TEST(Units, EmptySelectionsMissingLayersAndUnreadableAttributes)
{
    UnitWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    // Nothing selected in the current layer ("[QUAT]").
    w.dialogs().expectMessage(platform::MessageIcon::Information,
                              QStringLiteral("At least one Integrated Unit of Analysis must be selected..."));
    w.delineate("dx_btnTreeDelineateUnit");
    EXPECT_TRUE(w.dialogs().allAnswered());

    // A node that is no scenario, right-clicked: its menu offers neither command.
    w.selectOnMap({MapWindow::inside(w.quat->shapeAt(0))});
    ASSERT_TRUE(w.quat->shapeAt(0).isSelected());
    QMenu* menu = clicks::OpenTreeMenu(w.window, w.root());
    ASSERT_NE(menu, nullptr);
    for (const char* key : {"dx_btnTreeDelineateQuat", "dx_btnTreeDelineateUnit"})
        EXPECT_FALSE(clicks::TreeMenuEntryEnabled(w.window, key)) << key;
    menu->hide();
    EXPECT_TRUE(w.scenario->children.empty());

    // An unreadable number stops the command; the units made before stay,
    // with their map polygons.
    w.quat->clearShapes();
    w.catchment("POLYGON ((0 0,1 0,1 1,0 1,0 0))", "A", "ZA", 10);
    gis::Shape& bad = w.catchment("POLYGON ((1 0,2 0,2 1,1 1,1 0))", "B", "ZB", 20);
    bad.setFieldNull("RD_POP");
    w.zoomToCurrentLayer();
    w.selectOnMap({{0.5, 0.5}, {1.5, 0.5}});
    ASSERT_EQ(w.quat->selectedIds().size(), 2u);
    w.dialogs().expectMessage(platform::MessageIcon::Error,
                              QStringLiteral("ConversionError: \"RD_POP\" of the catchment \"B\" is not a number: ''"));
    w.delineate("dx_btnTreeDelineateQuat");
    EXPECT_TRUE(w.dialogs().allAnswered());
    ASSERT_EQ(w.units().size(), 1u);
    EXPECT_EQ(w.units()[0]->ObjName, "A");
    EXPECT_FALSE(MapWindow::shapeOf(*w.units()[0]).empty());

    // Without "[QUAT]" both commands end silently.
    w.window.pelGIS->LayerRemoveProtected(QStringLiteral("[QUAT]"));
    ASSERT_TRUE(w.window.pelGIS->LayerRemoveByIndex(w.window.pelGIS->LayerGetIndex(QStringLiteral("[QUAT]"))));
    w.delineate("dx_btnTreeDelineateQuat");
    w.delineate("dx_btnTreeDelineateUnit");
    EXPECT_EQ(w.units().size(), 1u);
}
