// Protection zones: four toggles, each owning one in-memory layer of buffers
// around a well field's ticked boreholes, rivers or wetlands, and the
// "Refresh" that redraws the zones whose toggles are down. The window holds
// each zone layer by its handle, so a user's layer of the same name is never
// touched.
#include "app/shell/frm_main.h"

#include "app/wellfield/calc/protection_zones.h"
#include "map/map_component.h"
#include "model/kinds.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "platform/gis/coordinate_system.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/topology.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"

#include <QAction>
#include <QColor>

#include <ogr_geometry.h>

#include <cmath>
#include <functional>
#include <vector>

struct TfrmMain::ZoneSpec {
    const char* toggle;
    const char* layerName;
    gis::LayerVector* TfrmMain::*field;
    const char* requiredLayer;
    std::int32_t kind;
    QColor colour;
};

namespace {

enum Zone { kInfluence, kFracture, kRiverZone, kWetlandZone, kZoneCount };

template <class T> const T* ObjectOf(const tree::Node* node, std::int32_t kind)
{
    return node && node->object && node->object->ObjType == kind ? static_cast<const T*>(node->object.get())
                                                                  : nullptr;
}

// The unit's recharge fraction and rainfall (mm/a) for the buffers of the
// well field's rivers and wetlands; nothing without a unit above it.
struct UnitValues {
    double recharge = 0;
    double hydroMAP = 0;
};

std::optional<UnitValues> UnitOf(const tree::Node& wellfield)
{
    const auto* unit = ObjectOf<TObjectUnit>(wellfield.parent, okUnit);
    if (!unit)
        return std::nullopt;
    return UnitValues{ZoneRecharge(unit->RechargeSel, unit->RechargeDef, unit->RechargeGRA, unit->RechargeCal),
                      unit->HydroMAP};
}

} // namespace

const TfrmMain::ZoneSpec& TfrmMain::ZoneSpecOf(int zone)
{
    static const ZoneSpec specs[kZoneCount] = {
        {"dx_btnTreeZoneRadius", "influence", &TfrmMain::FInfluence, "[BOREHOLE]", okBorehole, QColor(0, 0, 255)},
        {"dx_btnTreeZoneFracture", "fracture", &TfrmMain::FFracture, "[BOREHOLE]", okBorehole, QColor(128, 128, 0)},
        {"dx_btnTreeZoneRiver", "river", &TfrmMain::FRiver, "[RIVER]", okRiver, QColor(0, 255, 255)},
        {"dx_btnTreeZoneWetland", "wetland", &TfrmMain::FWetland, "[WETLAND]", okWetland, QColor(0, 255, 0)},
    };
    return specs[zone];
}

void TfrmMain::ZonesConnect()
{
    // A zone layer the user removed or a map that was cleared leaves no
    // handle behind.
    FZoneLayerGone = gis::OnLayerDestroyed([this](const gis::Layer& layer) {
        for (gis::LayerVector** handle : {&FInfluence, &FFracture, &FRiver, &FWetland})
            if (*handle == &layer)
                *handle = nullptr;
    });
}

void TfrmMain::ZoneRemove(gis::LayerVector*& layer)
{
    if (!layer)
        return;
    const int index = gisMap->layerIndex(layer);
    layer = nullptr;
    if (index >= 0)
        gisMap->removeLayer(index);
}

double TfrmMain::MapDistanceToUnits(const gis::CoordinateSystem& units, const gis::Point& point,
                                    double distance) const
{
    const gis::CoordinateSystem meridian = gis::CoordinateSystem::FromWkt(ZoneMeridianWkt(point.x));
    const gis::CoordinateTransform toMap(meridian, units);
    const gis::Point a = toMap.apply(gis::Point{0, kZoneSegmentNorthing});
    const gis::Point b = toMap.apply(gis::Point{distance, kZoneSegmentNorthing});
    return std::hypot(b.x - a.x, b.y - a.y);
}

void TfrmMain::dx_btnTreeZoneRadiusClick() { ZoneToggle(kInfluence); }
void TfrmMain::dx_btnTreeZoneFractureClick() { ZoneToggle(kFracture); }
void TfrmMain::dx_btnTreeZoneRiverClick() { ZoneToggle(kRiverZone); }
void TfrmMain::dx_btnTreeZoneWetlandClick() { ZoneToggle(kWetlandZone); }

void TfrmMain::ZoneToggle(int zone)
{
    // The well field: the focused one, or the one above a focused object of
    // the zone's own kind. Any other node draws nothing.
    const tree::Node* wellfield = FNode;
    const std::int32_t kind = ZoneSpecOf(zone).kind;
    if (wellfield && wellfield->object && wellfield->object->ObjType == kind)
        wellfield = wellfield->parent;
    if (ObjectOf<TObjectWellfield>(wellfield, okWellfield))
        ZoneDraw(zone, {wellfield});
    else
        ZoneDraw(zone, {});
}

void TfrmMain::ZoneDraw(int zone, const std::vector<const tree::Node*>& wellfields)
{
    if (!FZoneLayerGone.active())
        ZonesConnect();
    const ZoneSpec& spec = ZoneSpecOf(zone);
    gis::LayerVector*& handle = this->*spec.field;
    const QAction* toggle = FRibbon->action(QString::fromLatin1(spec.toggle));
    if (!toggle || !toggle->isChecked()) {
        ZoneRemove(handle);
        pelGIS->ControlRefresh();
        return;
    }
    // A second press down replaces the layer rather than stacking another.
    ZoneRemove(handle);
    const gis::Layer* required = gisMap->layerAt(pelGIS->LayerGetIndex(QString::fromLatin1(spec.requiredLayer)));
    if (!required)
        return;
    auto owned = std::make_unique<gis::LayerVector>(spec.layerName);
    owned->setHideFromLegend(true);
    owned->setTransparency(50);
    owned->setCs(required->cs());
    owned->editParams().area.color = spec.colour;
    handle = static_cast<gis::LayerVector*>(&gisMap->addLayer(std::move(owned)));
    for (const tree::Node* wellfield : wellfields) {
        const auto* field = ObjectOf<TObjectWellfield>(wellfield, okWellfield);
        if (!field)
            continue;
        const std::optional<UnitValues> unit = UnitOf(*wellfield);
        for (const std::unique_ptr<tree::Node>& child : wellfield->children) {
            if (child->checkState == tree::CheckState::Unticked || !child->object ||
                child->object->ObjType != spec.kind)
                continue;
            const TObjectBase& object = *child->object;
            std::optional<double> width;
            ShapeRef shapeRef;
            if (zone == kInfluence || zone == kFracture) {
                const auto& bh = static_cast<const TObjectBorehole&>(object);
                shapeRef = bh.Shape;
                const double T = bh.TSel == "Default" ? bh.TDef : bh.TCal;
                if (zone == kInfluence) {
                    const double S = bh.SSel == "Default" ? bh.SDef : bh.SCal;
                    width = ZoneInfluenceRadius(T, S, field->PumpHours / 24.0, bh.Q, bh.RadiusDD);
                } else {
                    width = ZoneFractureRadius(T, bh.Micro);
                }
            } else if (zone == kRiverZone) {
                const auto& river = static_cast<const TObjectRiver&>(object);
                shapeRef = river.Shape;
                if (unit)
                    width = ZoneRiverBuffer(river.T, river.i, unit->recharge, unit->hydroMAP);
            } else {
                const auto& wetland = static_cast<const TObjectWetland&>(object);
                shapeRef = wetland.Shape;
                const gis::Shape* outline = gis::FindShape(wetland.Shape.id);
                if (unit && outline)
                    width = ZoneWetlandBuffer(wetland.T, wetland.i, unit->recharge, unit->hydroMAP,
                                              outline->lengthCS());
            }
            // An object without its map feature has nothing to buffer.
            const gis::Shape* shape = gis::FindShape(shapeRef.id);
            if (!width || !shape || shape->isEmpty())
                continue;
            try {
                const double distance = MapDistanceToUnits(handle->cs(), shape->centroid(), *width);
                if (std::unique_ptr<OGRGeometry> buffer = gis::Buffer(shape->geometry(), distance))
                    handle->addGeometry(*buffer);
            } catch (const gis::GisError&) {
                // A position without a meridian system gets no zone; no messages here.
            }
        }
    }
    pelGIS->ControlRefresh();
}

void TfrmMain::ZonesDrawAll()
{
    // No well field is focused after an Open: the zones of every well field
    // that is not unticked are drawn.
    std::vector<const tree::Node*> wellfields;
    std::function<void(const tree::Node&)> walk = [&](const tree::Node& node) {
        if (ObjectOf<TObjectWellfield>(&node, okWellfield) && node.checkState != tree::CheckState::Unticked)
            wellfields.push_back(&node);
        for (const auto& child : node.children)
            walk(*child);
    };
    for (const auto& root : FTree->topLevel())
        walk(*root);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const QAction* toggle = FRibbon->action(QString::fromLatin1(ZoneSpecOf(zone).toggle));
        if (toggle && toggle->isChecked())
            ZoneDraw(zone, wellfields);
    }
}

void TfrmMain::dx_btnZoneRefreshClick()
{
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const ZoneSpec& spec = ZoneSpecOf(zone);
        const QAction* toggle = FRibbon->action(QString::fromLatin1(spec.toggle));
        if (!toggle || !toggle->isChecked())
            continue;
        ZoneRemove(this->*spec.field);
        ZoneToggle(zone);
    }
}
