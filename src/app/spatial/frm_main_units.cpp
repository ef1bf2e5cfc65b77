// Units from catchment polygons: a quaternary unit per selected "[QUAT]"
// polygon with its attributes one to one, and units of analysis from the
// selected polygons of the current layer with attributes weighted by the
// areas they share with the catchments.
#include "app/shell/frm_main.h"

#include "map/map_component.h"
#include "model/kinds.h"
#include "model/object_unit.h"
#include "base/rounding.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/topology.h"
#include "platform/gis/viewer.h"
#include "platform/tree/object_tree.h"

#include <QTreeView>

#include <ogr_api.h>
#include <ogr_geometry.h>

#include <stdexcept>

// A catchment attribute that is no number stops the command.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace {

// The selection filter passed to a layer query. Both commands still check isSelected() on each
// shape returned.
const char* const kSelected = "GIS_SELECTED=True";

// Decides which weight a rule takes in AddCatchment. With Catchment the weight is the shared area
// over the catchment's area; with Unit it is the shared area over the unit polygon's area.
enum class Share { None, Catchment, Unit };

// A numeric property taken from a catchment attribute: a quaternary unit
// copies it, a unit of analysis adds the share of it and rounds. A null
// field is the constant 1 (the scale).
struct Rule {
    // The unit member the rule writes: copied as is for a quaternary unit, accumulated for a unit
    // of analysis.
    double TObjectUnit::*member;
    const char* field;
    Share share;
    int decimals;
};

// A rule's position here is its index in Catchment::values, so both loops over the two arrays must
// keep the same order. Every field listed must be numeric in every catchment used, or the command
// stops. The Scale rule has no field and reads as 1, so a unit of analysis half in one catchment
// and half in another gets 0.5 + 0.5 = 1.0.
const Rule kRules[] = {
    {&TObjectUnit::Scale, nullptr, Share::Unit, 4},
    {&TObjectUnit::Level, "LEVEL_MBGL", Share::Unit, 1},
    {&TObjectUnit::DSL, "DSL_M", Share::Unit, 1},
    {&TObjectUnit::SYieldDef, "S_YIELD", Share::Unit, 6},
    {&TObjectUnit::SYieldGRA, "S_YIELD", Share::Unit, 6},
    {&TObjectUnit::ExistingUse, "USE_LPS", Share::Catchment, 2},
    {&TObjectUnit::FirmYield, "Q_LPS", Share::Catchment, 2},
    {&TObjectUnit::NormalYield, "Q_LPS_KM2", Share::Unit, 2},
    {&TObjectUnit::RechargeDef, "RE_DEF_PER", Share::Unit, 2},
    {&TObjectUnit::RechargeGRA, "RE_GRA_PER", Share::Unit, 2},
    {&TObjectUnit::RechargeLim, "RE_LIM_MM", Share::Unit, 2},
    {&TObjectUnit::HydroMAP, "MAP_MM", Share::Unit, 2},
    {&TObjectUnit::HydroMAR, "MAR_MM", Share::Unit, 2},
    {&TObjectUnit::HydroMAE, "MAE_MM", Share::Unit, 2},
    {&TObjectUnit::BaseDefault, "BF_DEFAULT", Share::Catchment, 3},
    {&TObjectUnit::BaseHughes, "BF_HUGHES", Share::Catchment, 3},
    {&TObjectUnit::BasePitman, "BF_PITMAN", Share::Catchment, 3},
    {&TObjectUnit::BaseSchultz, "BF_SCHULTZ", Share::Catchment, 3},
    {&TObjectUnit::BaseVTonder, "BF_VTONDER", Share::Catchment, 3},
    {&TObjectUnit::BaseNoFlow, "NOFLOW_PER", Share::Unit, 3},
    {&TObjectUnit::ET_Extinct, "ET_EXT_M", Share::Unit, 2},
    {&TObjectUnit::ET_Riparian, "ET_RIP_PER", Share::Unit, 2},
    {&TObjectUnit::ET_Jan, "ET_JAN_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Feb, "ET_FEB_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Mar, "ET_MAR_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Apr, "ET_APR_MM", Share::Unit, 2},
    {&TObjectUnit::ET_May, "ET_MAY_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Jun, "ET_JUN_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Jul, "ET_JUL_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Aug, "ET_AUG_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Sep, "ET_SEP_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Oct, "ET_OCT_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Nov, "ET_NOV_MM", Share::Unit, 2},
    {&TObjectUnit::ET_Dec, "ET_DEC_MM", Share::Unit, 2},
    {&TObjectUnit::RD_Pop, "RD_POP", Share::Catchment, 1},
    {&TObjectUnit::RD_BHN, "RD_BHN_LPD", Share::Unit, 1},
    {&TObjectUnit::RD_Dep, "RD_DEP_PER", Share::Unit, 2},
};

// Returns 1.0 for a null field and the field's number when it has one. Otherwise it throws
// ConversionError naming the field, the catchment's NAME and the raw text.
double Attribute(const gis::Shape& catchment, const char* field)
{
    if (!field)
        return 1.0;
    if (const std::optional<double> value = catchment.fieldNumber(field))
        return *value;
    const std::string text = catchment.fieldText(field);
    throw ConversionError("\"" + std::string(field) + "\" of the catchment \"" + catchment.fieldText("NAME") +
                          "\" is not a number: '" + text + "'");
}

// The attribute values of one catchment, read in full before a unit takes any.
struct Catchment {
    std::string name;
    std::string zone;
    // Holds one value per entry of kRules, in the same order.
    double values[std::size(kRules)];

    // Any non-numeric field throws from here, before the caller has created or changed a unit for
    // this catchment.
    explicit Catchment(const gis::Shape& shape) : name(shape.fieldText("NAME")), zone(shape.fieldText("ZONE"))
    {
        for (std::size_t i = 0; i < std::size(kRules); ++i)
            values[i] = Attribute(shape, kRules[i].field);
    }
};

// The values every new unit starts with; the commands fill in the rest.
std::unique_ptr<TObjectUnit> NewUnit(std::int32_t image, std::string name, std::string wkt)
{
    auto unit = std::make_unique<TObjectUnit>();
    unit->ObjType = okUnit;
    unit->ObjImage = image;
    unit->ObjName = std::move(name);
    unit->WKT = std::move(wkt);
    // Both commands start from these values. Units of analysis then have their calibrations
    // rounded by AddCatchment, and their ET_Model is switched to "Constant", while quaternary
    // units keep "Linear".
    unit->SYieldSel = "Default";
    unit->SYieldCal = 0.0001;
    unit->RechargeSel = "Default";
    unit->RechargeCal = 0;
    unit->RechargeThr = "Threshold";
    unit->BaseSelect = "Default";
    unit->BaseCalculate = 0;
    unit->ET_Model = "Linear";
    return unit;
}

// One intersecting catchment's part in a unit of analysis.
void AddCatchment(TObjectUnit& unit, const Catchment& catchment, double wq, double wu)
{
    // Each rule adds weight × value and rounds after every catchment, not once at the end.
    // Example: LEVEL_MBGL 10 over 60% of the unit gives 6.0, then 20 over 40% gives 6.0 + 8.0 =
    // 14.0. Q_LPS 50 in a catchment with a quarter of its area inside the unit adds 12.5.
    for (std::size_t i = 0; i < std::size(kRules); ++i) {
        const Rule& rule = kRules[i];
        const double weight = rule.share == Share::Catchment ? wq : wu;
        unit.*rule.member = RoundTo(unit.*rule.member + weight * catchment.values[i], rule.decimals);
    }
    // These are set again on each call, so one catchment's values apply and the result does not
    // depend on how many catchments were added.
    unit.SYieldSel = "Default";
    unit.SYieldCal = RoundTo(unit.SYieldCal, 6);
    unit.RechargeSel = "Default";
    unit.RechargeCal = RoundTo(unit.RechargeCal, 2);
    unit.RechargeThr = "Threshold";
    unit.BaseSelect = "Default";
    unit.BaseCalculate = RoundTo(unit.BaseCalculate, 3);
    unit.ET_Model = "Constant";
}

double GeometryArea(const OGRGeometry& geometry)
{
    // The area is in the geometry's own coordinate units. ToHandle takes a non-const pointer,
    // which is why the const is cast away.
    return OGR_G_Area(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&geometry)));
}

// A selected polygon as the unit of analysis takes it, kept apart from its
// layer, which a rebuild of "[UNIT]" may replace while the command runs.
struct UnitPolygon {
    // Used at the end to find and deselect the shape again, because the layer may have been
    // rebuilt by then.
    gis::ShapeId id;
    std::string wkt;
    // area is compared with OGR intersection areas to form weights, while areaCS divided by
    // 1,000,000 becomes the unit's Area.
    double area;
    double areaCS;
    // A clone owned here, so the intersections work even after the layer's own shapes are
    // replaced.
    std::unique_ptr<OGRGeometry> geometry;
};

} // namespace

// Makes one quaternary unit for each selected "[QUAT]" shape, copying every kRules value one to
// one. It deselects each shape the query returned. If a catchment attribute is not a number, units
// made before it stay in the tree and the layer is rebuilt for them. The error is then rethrown,
// and shapes not yet reached keep their selection.
void TfrmMain::dx_btnTreeDelineateQuatClick()
{
    // The item may have been enabled for a node that is gone or has changed.
    if (!FNode || !FNode->object || FNode->object->ObjType != okScenario)
        return;
    // An unknown layer name makes layerAt return null, which ends the command here.
    gis::Layer* found = gisMap->layerAt(pelGIS->LayerGetIndex(QStringLiteral("[QUAT]")));
    gis::LayerVector* quat = found ? found->asVector() : nullptr;
    if (!quat)
        return;
    const std::vector<gis::ShapeId> ids = quat->query(kSelected);
    if (ids.empty()) {
        FContext.dialogs->showMessage(platform::MessageIcon::Information,
                                      QStringLiteral("At least one Quaternary needs to be selected..."));
        return;
    }
    bool added = false;
    try {
        for (const gis::ShapeId id : ids) {
            gis::Shape* shape = quat->shape(id);
            if (!shape)
                continue;
            if (shape->isSelected()) {
                const Catchment catchment(*shape);
                auto unit = NewUnit(kImageQuaternary, catchment.name, shape->exportWkt());
                unit->Zone = catchment.zone;
                unit->Quat = catchment.name;
                // AREA_KM2 is read apart from kRules, but it also throws ConversionError when it
                // is not a number.
                unit->Area = Attribute(*shape, "AREA_KM2");
                for (std::size_t i = 0; i < std::size(kRules); ++i)
                    (*unit).*kRules[i].member = catchment.values[i];
                FTree->addChild(FNode, std::move(unit), tree::CheckType::CheckBox, tree::CheckState::Ticked);
                vstTree->expandRecursively(FTree->indexFromNode(FNode));
                added = true;
            }
            // Every returned shape is deselected, including one whose isSelected() check failed.
            shape->setSelected(false);
        }
    } catch (...) {
        // The units made before keep their map polygons.
        if (added)
            LayerUnitBuild();
        throw;
    }
    // The rebuild runs once after all units, because the loop reads only the "[QUAT]" layer.
    LayerUnitBuild();
}

// Builds a unit of analysis for each selected polygon of the current layer, asking for a name each
// time. It sums the attributes of the catchments it overlaps, weighted by shared area. Zone and
// Quat are taken from the catchment that covers most of the polygon.
void TfrmMain::dx_btnTreeDelineateUnitClick()
{
    if (!FNode || !FNode->object || FNode->object->ObjType != okScenario)
        return;
    const QString quatName = QStringLiteral("[QUAT]");
    const int current = pelGIS->LayerGetCurrent();
    const int quatIndex = pelGIS->LayerGetIndex(quatName);
    if (current < 0 || quatIndex < 0)
        return;
    // Makes "[QUAT]" visible in the map before any unit is built.
    pelGIS->LayerSetVisibleInMap(quatIndex, true);
    gis::LayerVector* source = gisMap->layerAt(current)->asVector();
    if (!source)
        return;
    const std::vector<gis::ShapeId> ids = source->query(kSelected);
    if (ids.empty()) {
        FContext.dialogs->showMessage(platform::MessageIcon::Information,
                                      QStringLiteral("At least one Integrated Unit of Analysis must be selected..."));
        return;
    }
    // Taken before the first unit: the source may be "[UNIT]" itself, which
    // every unit rebuilds.
    std::vector<UnitPolygon> polygons;
    for (const gis::ShapeId id : ids) {
        const gis::Shape* shape = source->shape(id);
        if (!shape || !shape->isSelected())
            continue;
        // The WKT, areas and a clone of the geometry are copied now, so later rebuilds cannot
        // change what this loop reads.
        polygons.push_back({id, shape->exportWkt(), shape->area(), shape->areaCS(),
                            std::unique_ptr<OGRGeometry>(shape->geometry().clone())});
    }

    for (const UnitPolygon& polygon : polygons) {
        // A cancelled or empty name skips the polygon, and that polygon stays selected.
        const std::optional<QString> name = FContext.dialogs->askText(
            QStringLiteral("New Unit Name"), QStringLiteral("Please enter new unit name..."), QString());
        if (!name || name->isEmpty())
            continue;
        // Checked after each prompt; once FNode is null, the remaining polygons are not built.
        if (!FNode)
            return;
        auto unit = NewUnit(kImageUnitOfAnalysis, name->toStdString(), polygon.wkt);
        unit->Area = polygon.areaCS / 1000000.0;

        // Looked up again for each polygon, because the rebuild at the end of the previous pass
        // may change the layers. Without "[QUAT]", the unit keeps only its defaults and Area.
        gis::Layer* found = gisMap->layerAt(pelGIS->LayerGetIndex(quatName));
        if (gis::LayerVector* quat = found ? found->asVector() : nullptr) {
            OGREnvelope bounds;
            polygon.geometry->getEnvelope(&bounds);
            // A cheap bounding-box test skips catchments that cannot overlap the polygon before
            // any intersection is computed.
            const gis::Extent reach(bounds.MinX, bounds.MinY, bounds.MaxX, bounds.MaxY);
            double dominant = 0;
            for (int i = 0; i < quat->shapeCount(); ++i) {
                const gis::Shape& shape = quat->shapeAt(i);
                if (!reach.intersects(shape.extent()))
                    continue;
                const std::unique_ptr<OGRGeometry> common = gis::Intersection(*polygon.geometry, shape.geometry());
                if (!common)
                    continue;
                const double shared = GeometryArea(*common);
                const double whole = shape.area();
                // These guards prevent division by zero. A catchment that only touches the polygon
                // along an edge has zero shared area and contributes nothing.
                if (polygon.area == 0 || shared == 0 || whole == 0)
                    continue;
                const double wq = shared / whole;
                const double wu = shared / polygon.area;
                // The catchment is read only after it is known to overlap, so bad fields elsewhere
                // in the layer do not matter. A throw here leaves this unit unadded but keeps
                // earlier ones.
                const Catchment catchment(shape);
                // A strict comparison, so of two catchments with equal shares the first one in the
                // layer sets Zone and Quat.
                if (wu > dominant) {
                    dominant = wu;
                    unit->Zone = catchment.zone;
                    unit->Quat = catchment.name;
                }
                AddCatchment(*unit, catchment, wq, wu);
            }
        }

        FTree->addChild(FNode, std::move(unit), tree::CheckType::CheckBox, tree::CheckState::Ticked);
        vstTree->expandRecursively(FTree->indexFromNode(FNode));
        // The shape is found again by id because the source layer may have been rebuilt since it
        // was read.
        if (gis::Shape* shape = gis::FindShape(polygon.id))
            shape->setSelected(false);
        // Rebuilding after each unit shows it on the map at once; this is why the polygons were
        // copied beforehand.
        LayerUnitBuild();
    }
}
