// The program's own object layers: "[UNIT]", "[BOREHOLE]", "[NOFLOW]",
// "[RIVER]" and "[WETLAND]" rebuilt from the objects' well-known text, each
// feature named after its object and tagged with its tree node, each object
// pointing back at its feature. Also the map steps of the tree's handlers.
#include "app/shell/frm_main.h"

#include "map/map_controls.h"
#include "map/map_component.h"
#include "model/kinds.h"
#include "model/properties.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <functional>

namespace {


// The feature's own drawing parameters, as each layer gives them.
void StyleUnit(gis::Shape& shape, const TObjectBase& object, int minPoint)
{
    gis::DrawParams& p = shape.editParams();
    if (object.ObjImage == kImageQuaternary) {
        p.area.color = QColor(255, 255, 255);
        p.area.pattern = gis::AreaPattern::Solid;
        p.area.outlineColor = QColor(0, 0, 0);
        p.area.outlineWidth = -2;
    } else if (object.ObjImage == kImageUnitOfAnalysis) {
        p.area.color = QColor(255, 0, 0);
        p.area.pattern = gis::AreaPattern::Solid;
        p.area.outlineColor = QColor(128, 0, 0);
        p.area.outlineWidth = -2;
    }
    p.marker.color = QColor(255, 255, 255);
    p.marker.outlineColor = QColor(0, 128, 0);
    p.marker.outlineWidth = -1;
    p.marker.size = -minPoint;
}

void StyleBorehole(gis::Shape& shape, const TObjectBase&, int minPoint)
{
    gis::MarkerParams& m = shape.editParams().marker;
    m.style = gis::MarkerStyle::Circle;
    m.color = QColor(255, 255, 255);
    m.size = -minPoint;
    m.outlineColor = QColor(0, 0, 0);
    m.outlineWidth = -1;
}

void StyleNoflow(gis::Shape& shape, const TObjectBase&, int)
{
    shape.editParams().line.color = QColor(128, 0, 0);
    shape.editParams().line.width = -2;
}

void StyleRiver(gis::Shape& shape, const TObjectBase&, int)
{
    shape.editParams().line.color = QColor(0, 0, 255);
    shape.editParams().line.width = -2;
}

void StyleWetland(gis::Shape& shape, const TObjectBase&, int)
{
    gis::AreaParams& a = shape.editParams().area;
    a.color = QColor(0, 255, 0);
    a.pattern = gis::AreaPattern::Solid;
    a.outlineColor = QColor(0, 128, 0);
    a.outlineWidth = -2;
}

ShapeRef ShapeOf(const TObjectBase& object)
{
    const std::optional<PropertyValue> value = GetProperty(object, "Shape");
    const auto* ref = value ? std::get_if<ShapeRef>(&*value) : nullptr;
    return ref ? *ref : ShapeRef{};
}

void ForEachNode(const std::vector<std::unique_ptr<tree::Node>>& nodes, const std::function<void(tree::Node&)>& visit)
{
    for (const auto& node : nodes) {
        visit(*node);
        ForEachNode(node->children, visit);
    }
}

} // namespace

struct TfrmMain::ObjectLayerSpec {
    const char* name;
    std::int32_t kind;
    gis::ShapeType type;
    bool unitLayer;    // 25 % transparent
    bool makeCurrent;  // becomes the legend's current layer, the map zooms to it
    void (*style)(gis::Shape&, const TObjectBase&, int minPoint);
};

bool TfrmMain::IsObjectLayer(const QString& layerName)
{
    for (const char* name : {"[UNIT]", "[BOREHOLE]", "[NOFLOW]", "[RIVER]", "[WETLAND]"})
        if (layerName == QLatin1String(name))
            return true;
    return false;
}

void TfrmMain::ObjectLayersConnect()
{
    // A feature that goes (its layer rebuilt or removed) leaves no reference
    // behind in its object.
    // The feature's tag leads to the object: a node that goes clears it first.
    FObjectShapeGone = gis::OnShapeRemoved([](const gis::Shape& shape) {
        auto* node = static_cast<tree::Node*>(shape.tag());
        if (!node || !node->object || !IsObjectLayer(QString::fromStdString(shape.layer().name())))
            return;
        if (ShapeOf(*node->object).id == shape.id())
            SetProperty(*node->object, "Shape", ShapeRef{});
    });
    // A node that goes leaves no tag behind on its feature.
    connect(FTree, &tree::ObjectTreeModel::nodeRemoved, this, [](tree::Node* node) {
        if (!node->object)
            return;
        if (gis::Shape* shape = gis::FindShape(ShapeOf(*node->object).id); shape && shape->tag() == node)
            shape->setTag(nullptr);
    });
}

void TfrmMain::ObjectLayerBuild(const ObjectLayerSpec& spec)
{
    const QString name = QString::fromLatin1(spec.name);
    pelGIS->LayerRemoveProtected(name);
    pelGIS->LayerRemoveByIndex(pelGIS->LayerGetIndex(name));
    gis::Layer* currentBefore = gisLegend ? gisLegend->currentLayer() : nullptr;
    // The objects' geometries are in the sites' degrees, whatever the map's system.
    pelGIS->LayerNewVector(name, false, SitesSystem());
    const int index = pelGIS->LayerGetIndex(name);
    pelGIS->LayerAddField(index, QStringLiteral("NAME"), static_cast<int>(gis::FieldType::String), 100, 0);
    if (spec.unitLayer)
        pelGIS->LayerSetTransparency(index, 25);

    int count = 0;
    QStringList unreadable;
    gis::LayerVector* layer = index >= 0 ? gisMap->layerAt(index)->asVector() : nullptr;
    if (layer) {
        const int minPoint = FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt();
        ForEachNode(FTree->topLevel(), [&](tree::Node& node) {
            if (!node.object || node.object->ObjType != spec.kind)
                return;
            TObjectBase& object = *node.object;
            gis::Shape& shape = layer->createShape(spec.type);
            shape.addPart();
            const std::optional<PropertyValue> wkt = GetProperty(object, "WKT");
            try {
                shape.importWkt(wkt ? std::get<std::string>(*wkt) : std::string());
            } catch (const gis::GisError& e) {
                // The object keeps its feature (without a geometry) and its place.
                unreadable << QString::fromStdString(object.ObjName) + QStringLiteral(": ") +
                                  QString::fromUtf8(e.what());
            }
            shape.setField("NAME", object.ObjName);
            shape.setTag(&node);
            spec.style(shape, object, minPoint);
            SetProperty(object, "Shape", ShapeRef{shape.id()});
            ++count;
        });
    }

    if (count == 0) {
        pelGIS->LayerRemoveByIndex(index);
        // The empty layer was current only for the build: the legend goes back
        // to the layer current before (or the first one), announced as ever.
        if (gisLegend && gisMap->layerCount() > 0)
            gisLegend->setCurrentLayer(currentBefore && gisMap->layerIndex(currentBefore) >= 0 ? currentBefore
                                                                                              : gisMap->layerAt(0));
    } else {
        pelGIS->LayerAddProtected(name);
        if (spec.makeCurrent) {
            pelGIS->LayerSetCurrent(index);
            ZoomLayer();
        }
    }
    pelGIS->ControlRefresh();
    if (!unreadable.isEmpty())
        FContext.dialogs->showMessage(platform::MessageIcon::Warning,
                                      QStringLiteral("The shapes of these objects could not be read:\n") +
                                          unreadable.join(QLatin1Char('\n')));
}

void TfrmMain::ZoomLayer()
{
    pelGIS->ZoomLayerClick();
}

void TfrmMain::LayerUnitBuild()
{
    ObjectLayerBuild({"[UNIT]", okUnit, gis::ShapeType::Polygon, true, true, &StyleUnit});
}

void TfrmMain::LayerBoreholeBuild()
{
    ObjectLayerBuild({"[BOREHOLE]", okBorehole, gis::ShapeType::Point, false, true, &StyleBorehole});
    // The new features carry no labels: those whose "Label" toggle is down are put back.
    if (FRibbon->action(QStringLiteral("dx_btnParamsLabel"))->isChecked())
        dx_btnParamsLabelClick();
    if (FRibbon->action(QStringLiteral("dx_btnParamLabel"))->isChecked())
        dx_btnParamLabelClick();
}

void TfrmMain::LayerNoflowBuild()
{
    ObjectLayerBuild({"[NOFLOW]", okNoflow, gis::ShapeType::Arc, false, false, &StyleNoflow});
}

void TfrmMain::LayerRiverBuild()
{
    ObjectLayerBuild({"[RIVER]", okRiver, gis::ShapeType::Arc, false, false, &StyleRiver});
}

void TfrmMain::LayerWetlandBuild()
{
    ObjectLayerBuild({"[WETLAND]", okWetland, gis::ShapeType::Polygon, false, false, &StyleWetland});
}

void TfrmMain::ObjectLayersRebuild()
{
    LayerUnitBuild();
    LayerBoreholeBuild();
    LayerNoflowBuild();
    LayerRiverBuild();
    LayerWetlandBuild();
}

void TfrmMain::MapStateAfterOpen()
{
    // The rebuilt layers and a newly built "[DATA]" carry no statistics and
    // no evaluation; the borehole labels came back with "[BOREHOLE]".
    const auto down = [this](const char* key) { return FRibbon->action(QString::fromLatin1(key))->isChecked(); };
    if (!FPriTable.isEmpty() && !FPriField.isEmpty() && pelGIS->LayerGetIndex(QStringLiteral("[DATA]")) >= 0) {
        DataLayerRefresh(FRibbon->value(QStringLiteral("cx_cbxDateFilter")).toBool());
        if (down("dx_btnEvaluateStandard"))
            dx_btnEvaluateStandardClick();
        if (down("dx_btnEvaluteRelative"))
            dx_btnEvaluteRelativeClick();
        if (down("dx_btnEvaluateValue") || down("dx_btnParamLabel"))
            dx_btnEvaluateValueClick();
    }
    if (down("dx_btnEvalStandard"))
        dx_btnEvalStandardClick();
    if (down("dx_btnEvalRelative"))
        dx_btnEvalRelativeClick();
    ZonesDrawAll();
}

// ------------------------------------------------------------------ the tree's map steps

void TfrmMain::MapShapeShow(TObjectBase& object, bool visible)
{
    if (gis::Shape* shape = gis::FindShape(ShapeOf(object).id)) {
        shape->setHidden(!visible);
        gisMap->updateMap();
    }
}

void TfrmMain::TreeSelectLayerClear(const QString& layerName)
{
    const int index = pelGIS->LayerGetIndex(layerName);
    // The legend's current layer stays: changing it would refill the field lists.
    pelGIS->SelectClearLayer(index);
    cx_pctMain->setCurrentWidget(cx_tshSpatial);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
