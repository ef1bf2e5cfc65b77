// Well-field objects from map selections: boreholes from the selected
// monitoring sites of "[DATA]" with their values from "BH Info", and no-flow
// boundaries, rivers and wetlands from the selected features of the legend's
// current layer. Each command ends with the rebuild of its object layer.
#include "app/shell/frm_main.h"

#include "database/dm_main.h"
#include "map/map_component.h"
#include "model/kinds.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/geometry_util.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/tree/object_tree.h"

#include <QTreeView>

#include <ogr_geometry.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSelected = "GIS_SELECTED=True";

bool IsWellfield(const tree::Node* node) { return node && node->object && node->object->ObjType == okWellfield; }

// The feature's well-known text in the system the objects keep (the sites'
// degrees): a boundary taken from a layer in another system is converted.
std::string ObjectWkt(const gis::Shape& feature, const gis::CoordinateSystem& objects)
{
    const gis::CoordinateTransform toObjects(feature.layer().cs(), objects);
    if (toObjects.isIdentity())
        return feature.exportWkt();
    const std::unique_ptr<OGRGeometry> geometry = gis::GeometryFromWkt(feature.exportWkt());
    if (!geometry)
        return feature.exportWkt();
    toObjects.apply(*geometry);
    return gis::GeometryToWkt(*geometry);
}

// The number in the filtered row's column; the default stays when the row or
// the value is missing or is no number.
void ReadNumber(const db::Table& table, const char* column, double& target)
{
    if (table.recordCount() <= 0 || table.fieldIndex(QString::fromLatin1(column)) < 0)
        return;
    const QVariant value = table.value(QString::fromLatin1(column));
    bool ok = false;
    const double number = value.isNull() ? 0 : value.toDouble(&ok);
    if (ok)
        target = number;
}

void ReadField(const gis::Shape& shape, const char* field, double& target)
{
    if (shape.layer().fieldIndex(field) < 0)
        return;
    if (const std::optional<double> value = shape.fieldNumber(field))
        target = *value;
}

// Drops the table's filter on every exit path.
class FilterOff {
public:
    explicit FilterOff(db::Table& table) : table_(table) {}
    ~FilterOff()
    {
        if (table_.active())
            table_.setFiltered(false);
    }
    FilterOff(const FilterOff&) = delete;
    FilterOff& operator=(const FilterOff&) = delete;

private:
    db::Table& table_;
};

struct BoundaryTexts {
    std::int32_t kind;
    const char* caption;
    const char* prompt;
    const char* nothing;
};

const BoundaryTexts kBoundaries[] = {
    {okNoflow, "New No_Flow Boundary", "Please enter no-flow name...",
     "At least one no-flow boundary needs to be selected..."},
    {okRiver, "New River Boundary", "Please enter river name...", "At least one river boundary needs to be selected..."},
    {okWetland, "New Wetland", "Please enter wetland name...", "At least one wetland to be selected..."},
};

} // namespace

void TfrmMain::dx_btnTreeDelineateBoreholeClick()
{
    // The item may have been enabled for a node that is gone or has changed.
    if (!IsWellfield(FNode))
        return;
    gis::Layer* found = gisMap->layerAt(pelGIS->LayerGetIndex(QStringLiteral("[DATA]")));
    gis::LayerVector* data = found ? found->asVector() : nullptr;
    if (!data)
        return;
    const std::vector<gis::ShapeId> ids = data->query(kSelected);
    if (ids.empty()) {
        FContext.dialogs->showMessage(platform::MessageIcon::Information,
                                      QStringLiteral("At least one borehole needs to be selected..."));
        return;
    }
    db::Table& info = FContext.dm->tblBHInfo;
    int passedOver = 0;
    try {
        FilterOff filterOff(info);
        for (const gis::ShapeId id : ids) {
            gis::Shape* site = data->shape(id);
            if (!site)
                continue;
            const bool borehole = data->fieldIndex("Type") >= 0 && site->fieldText("Type") == "Borehole";
            if (borehole && site->isSelected()) {
                auto object = std::make_unique<TObjectBorehole>();
                TObjectBorehole& bh = *object;
                bh.ObjType = okBorehole;
                bh.ObjImage = okBorehole;
                bh.ObjName = data->fieldIndex("SiteName") >= 0 ? site->fieldText("SiteName") : std::string();
                bh.WKT = site->exportWkt();
                ReadField(*site, "X", bh.X);
                ReadField(*site, "Y", bh.Y);
                ReadField(*site, "Z(mamsl)", bh.Z);
                // A site without its row (or without a monitoring database)
                // keeps the defaults of a new borehole.
                if (info.active()) {
                    QString name = QString::fromStdString(bh.ObjName);
                    name.replace(QLatin1Char('\''), QStringLiteral("''"));
                    info.setFilter(QStringLiteral("SiteName = '") + name + QLatin1Char('\''));
                    info.setFiltered(true);
                    info.first();
                    ReadNumber(info, "T m2/d", bh.TDef);
                    ReadNumber(info, "S", bh.SDef);
                    ReadNumber(info, "BlowYield L/s", bh.Yield);
                    ReadNumber(info, "StaticLevel mbgl", bh.StatWL);
                    ReadNumber(info, "WaterStrike mbgl", bh.Strike);
                    ReadNumber(info, "Abstraction L/s", bh.Q);
                    ReadNumber(info, "Increment L/s", bh.QInc);
                }
                FTree->addChild(FNode, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
                vstTree->expandRecursively(FTree->indexFromNode(FNode));
            } else if (site->isSelected()) {
                ++passedOver;
            }
            site->setSelected(false);
        }
    } catch (...) {
        // A failed read of "BH Info" stops the command; the boreholes made
        // before it still get their map features.
        LayerBoreholeBuild();
        throw;
    }
    LayerBoreholeBuild();
    // Sites of other types are left out; the user is told, or a selection of
    // pumping holes alone would seem to do nothing.
    if (passedOver > 0) {
        FContext.dialogs->showMessage(
            platform::MessageIcon::Information,
            (passedOver == 1 ? QStringLiteral("1 selected site was passed over")
                             : QStringLiteral("%1 selected sites were passed over").arg(passedOver)) +
                QStringLiteral(": only sites of type \"Borehole\" become boreholes."));
    }
}

void TfrmMain::dx_btnTreeDelineateNoflowClick() { DelineateBoundary(okNoflow); }
void TfrmMain::dx_btnTreeDelineateRiverClick() { DelineateBoundary(okRiver); }
void TfrmMain::dx_btnTreeDelineateWetlandClick() { DelineateBoundary(okWetland); }

void TfrmMain::DelineateBoundary(std::int32_t kind)
{
    const BoundaryTexts* texts = nullptr;
    for (const BoundaryTexts& t : kBoundaries)
        if (t.kind == kind)
            texts = &t;
    if (!texts || !IsWellfield(FNode))
        return;
    const std::optional<QString> answer = FContext.dialogs->askText(
        QString::fromUtf8(texts->caption), QString::fromUtf8(texts->prompt), QString());
    if (!answer || answer->isEmpty() || !IsWellfield(FNode))
        return;
    const int current = pelGIS->LayerGetCurrent();
    gis::Layer* found = current >= 0 ? gisMap->layerAt(current) : nullptr;
    gis::LayerVector* source = found ? found->asVector() : nullptr;
    if (!source)
        return;
    const std::vector<gis::ShapeId> ids = source->query(kSelected);
    if (ids.empty()) {
        FContext.dialogs->showMessage(platform::MessageIcon::Information, QString::fromUtf8(texts->nothing));
        return;
    }
    const std::string name = answer->toStdString();
    // Every geometry converted before the first object is made: a feature
    // that cannot be converted adds none.
    const gis::CoordinateSystem objects = SitesSystem();
    std::vector<std::string> geometries;
    for (const gis::ShapeId id : ids)
        if (const gis::Shape* feature = source->shape(id); feature && feature->isSelected())
            geometries.push_back(ObjectWkt(*feature, objects));
    for (const std::string& wkt : geometries) {
        std::unique_ptr<TObjectBase> object;
        if (kind == okNoflow) {
            auto noflow = std::make_unique<TObjectNoflow>();
            noflow->WKT = wkt;
            object = std::move(noflow);
        } else if (kind == okRiver) {
            auto river = std::make_unique<TObjectRiver>();
            river->WKT = wkt;
            river->T = 5.0;
            river->i = 0.001;
            object = std::move(river);
        } else {
            auto wetland = std::make_unique<TObjectWetland>();
            wetland->WKT = wkt;
            wetland->T = 5.0;
            wetland->i = 0.001;
            object = std::move(wetland);
        }
        object->ObjType = kind;
        object->ObjImage = kind;
        object->ObjName = name;
        FTree->addChild(FNode, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
        vstTree->expandRecursively(FTree->indexFromNode(FNode));
    }
    for (const gis::ShapeId id : ids)
        if (gis::Shape* feature = source->shape(id))
            feature->setSelected(false);
    if (kind == okNoflow)
        LayerNoflowBuild();
    else if (kind == okRiver)
        LayerRiverBuild();
    else
        LayerWetlandBuild();
}
