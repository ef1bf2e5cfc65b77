// Drawing new features and editing existing ones in the map viewer's editor.
// The program's own object layers are never drawn into or edited: their
// features belong to objects.
#include "map/map_component.h"
#include "platform/gis/editor.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"

#include <cmath>

namespace {

// The map point in the layer's system; false when it has no image there.
bool ToLayer(const gis::CoordinateSystem& mapCs, const gis::Layer& layer, gis::Point& at)
{
    try {
        return gis::CoordinateTransform(mapCs, layer.cs()).tryApply(at);
    } catch (const gis::GisError&) {
        return false;
    }
}

bool Locked(const gis::Layer& layer)
{
    return TpelTatukGISPlugin::IsEditLocked(QString::fromStdString(layer.name()));
}

}  // namespace

void TpelTatukGISPlugin::EditorEndEdit()
{
    for (QAction* button : {btnEditEdit.data(), btnEditRevert.data(), btnEditDelete.data(), btnEditWinding.data()})
        if (button)
            button->setEnabled(false);
    // A drawing that never got a point leaves no empty feature behind.
    gis::Shape* drawn = FEditShape ? gis::FindShape(FEditShape) : nullptr;
    FEditShape = 0;
    if (gisMap)
        gisMap->editor().endEdit();
    if (drawn) {
        gis::LayerVector& layer = drawn->layer();
        if (drawn->isEmpty())
            layer.removeShape(drawn->id());
        // What the layer now holds decides the tools it takes.
        if (gisLegend && gisLegend->currentLayer() == &layer)
            UpdateDrawingTools(&layer);
    }
}

void TpelTatukGISPlugin::MapEditorChange()
{
    if (!gisMap)
        return;
    if (btnEditUndo)
        btnEditUndo->setEnabled(gisMap->editor().canUndo());
    if (btnEditRedo)
        btnEditRedo->setEnabled(gisMap->editor().canRedo());
}

void TpelTatukGISPlugin::EditSelectClick()
{
    EditorEndEdit();
    for (QAction* button : {btnEditPoly.data(), btnEditLine.data(), btnEditPoint.data()})
        if (button)
            button->setChecked(false);
    // Also when a drawing tool's release brings us here: the edit-select tool is the one in use.
    if (btnEditSelect)
        btnEditSelect->setChecked(true);
    if (gisMap)
        gisMap->setMode(gis::Viewer::Mode::Select);
}

void TpelTatukGISPlugin::EditEditClick()
{
    if (btnEditEdit && btnEditEdit->isCheckable())
        btnEditEdit->setChecked(true);
    for (QAction* button : {btnEditEdit.data(), btnEditWinding.data(), btnEditDelete.data(), btnEditRevert.data()})
        if (button)
            button->setEnabled(true);
    if (gisMap && gisMap->mode() != gis::Viewer::Mode::Edit) {
        EditorEndEdit();
        gisMap->setMode(gis::Viewer::Mode::Select);
    }
}

void TpelTatukGISPlugin::StartDrawing(QAction* button, gis::ShapeType type)
{
    if (!gisMap || gisMap->isEmpty())
        return;
    EditorEndEdit();
    if (button && button->isChecked()) {
        gisMap->setMode(gis::Viewer::Mode::Edit);
        gis::LayerVector* layer = CurrentVector();
        if (!LayerTakes(layer, type))
            return;
        gis::Shape& shape = layer->createShape(type);
        shape.reset();
        shape.addPart();
        FEditShape = shape.id();
        // Open in the editor while drawn: each point is one undo step, and
        // the drawn feature can be reverted or deleted at once.
        gisMap->editor().drawShape(shape);
        for (QAction* action : {btnEditRevert.data(), btnEditDelete.data()})
            if (action)
                action->setEnabled(true);
    } else {
        EditSelectClick();
    }
}

void TpelTatukGISPlugin::EditPolyClick()
{
    StartDrawing(btnEditPoly, gis::ShapeType::Polygon);
}

void TpelTatukGISPlugin::EditLineClick()
{
    StartDrawing(btnEditLine, gis::ShapeType::Arc);
}

void TpelTatukGISPlugin::EditPointClick()
{
    StartDrawing(btnEditPoint, gis::ShapeType::Point);
}

void TpelTatukGISPlugin::AddEditPoint(const gis::Point& at)
{
    gis::Shape* shape = FEditShape ? gis::FindShape(FEditShape) : nullptr;
    if (!shape || !gisMap)
        return;
    gis::Point inLayer = at;
    if (!ToLayer(gisMap->cs(), shape->layer(), inLayer))
        return;
    // A point feature holds one point; further clicks add nothing to it.
    if (shape->type() == gis::ShapeType::Point && !shape->isEmpty())
        return;
    gis::Editor& editor = gisMap->editor();
    if (editor.shape() != shape)
        editor.drawShape(*shape);
    gisMap->lock();
    // A point equal to the last one (a double click) is not added again.
    const bool added = editor.addPoint(inLayer);
    gisMap->unlock();
    if (added)
        gisMap->updateMap();
    // The button comes up without its handler: the same feature keeps growing.
    if (btnEditPoint && btnEditPoint->isChecked())
        btnEditPoint->setChecked(false);
}

void TpelTatukGISPlugin::EditShapeAtPoint(const gis::Point& at)
{
    const std::optional<gis::Viewer::Hit> hit = gisMap->locate(at, PickTolerance());
    gis::LayerVector* layer = hit && hit->layer ? hit->layer->asVector() : nullptr;
    if (!layer || Locked(*layer))
        return;
    // The feature and part nearest to where the press was, on that layer.
    gis::Point press = gisMap->screenToMap(QPointF(FLastPnt));
    gis::Point edge{press.x + PickTolerance(), press.y};
    if (!ToLayer(gisMap->cs(), *layer, press) || !ToLayer(gisMap->cs(), *layer, edge))
        return;
    const std::optional<gis::LocateResult> found = layer->locate(press, std::hypot(edge.x - press.x, edge.y - press.y));
    gis::Shape* shape = found ? layer->shape(found->id) : nullptr;
    if (!shape)
        return;
    gisMap->editor().editShape(*shape, found->part);
    gisMap->setMode(gis::Viewer::Mode::Edit);
    EditEditClick();
}

void TpelTatukGISPlugin::EditorDeleteShape()
{
    if (gisMap)
        gisMap->editor().deleteShape();
}

// A right click in edit mode keeps its map point for the part commands and
// toggles them.
void TpelTatukGISPlugin::EditRightClick(const gis::Point& at)
{
    FEditPos = at;
    for (QAction* button : {btnEditPartAdd.data(), btnEditPartDel.data()})
        if (button)
            button->setEnabled(!button->isEnabled());
}

void TpelTatukGISPlugin::EditPartAddClick()
{
    if (gisMap) {
        gis::Editor& editor = gisMap->editor();
        gis::Point at = FEditPos;
        if (editor.shape() && ToLayer(gisMap->cs(), editor.shape()->layer(), at))
            editor.createPart(at);
    }
    for (QAction* button : {btnEditPartAdd.data(), btnEditPartDel.data()})
        if (button)
            button->setEnabled(false);
    EditSelectClick();
}

void TpelTatukGISPlugin::EditPartDelClick()
{
    if (gisMap)
        gisMap->editor().deletePart();
    for (QAction* button : {btnEditPartAdd.data(), btnEditPartDel.data()})
        if (button)
            button->setEnabled(false);
    EditSelectClick();
}

void TpelTatukGISPlugin::EditWindingClick()
{
    if (gisMap)
        gisMap->editor().changeWinding();
}

void TpelTatukGISPlugin::EditDeleteClick()
{
    if (gisMap)
        gisMap->editor().deleteShape();
    EditSelectClick();
    if (gisMap)
        gisMap->updateMap();
    if (gisAttrib)
        gisAttrib->refresh();
}

void TpelTatukGISPlugin::EditRevertClick()
{
    if (gisMap)
        gisMap->editor().revertShape();
}

void TpelTatukGISPlugin::EditUndoClick()
{
    if (gisMap)
        gisMap->editor().undo();
}

void TpelTatukGISPlugin::EditRedoClick()
{
    if (gisMap)
        gisMap->editor().redo();
}
