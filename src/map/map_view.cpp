// The selection tools, the zoom buttons, the minimap with the map's view
// rectangle, the layer chosen in the legend and the switch between the 2D
// map and the 3D view.
#include "map/map_status_bar.h"
#include "map/map_component.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"

#include <QFileInfo>

namespace {

QString Qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The extent in another system; none when it has no image there.
std::optional<gis::Extent> Converted(const gis::Extent& extent, const gis::CoordinateSystem& from,
                                     const gis::CoordinateSystem& to)
{
    try {
        return gis::CoordinateTransform(from, to).apply(extent);
    } catch (const gis::GisError&) {
        return std::nullopt;
    }
}

}  // namespace

// ---------------------------------------------------------------- selection tools

void TpelTatukGISPlugin::ToolDeselectClick()
{
    RunBusyRefreshing([this] { SelectClearAll(); });
}

void TpelTatukGISPlugin::ToolSelectClick()
{
    RunBusyRefreshing([this] { SelectAll(); });
}

void TpelTatukGISPlugin::ToolRefreshClick()
{
    ControlRefresh();
    CursorSet(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- zoom

void TpelTatukGISPlugin::ZoomExtentClick()
{
    if (gisMap)
        gisMap->fullExtent();
}

void TpelTatukGISPlugin::ZoomLayerClick()
{
    const gis::Layer* layer = gisLegend ? gisLegend->currentLayer() : nullptr;
    if (!gisMap || !layer)
        return;
    // The layer's extent is in its own system; the view wants the map's.
    const gis::Extent own = layer->extent();
    gisMap->setVisibleExtent(Converted(own, layer->cs(), gisMap->cs()).value_or(own));
}

void TpelTatukGISPlugin::ZoomInClick()
{
    if (gisMap)
        gisMap->setZoom(gisMap->zoom() * 2);
}

void TpelTatukGISPlugin::ZoomOutClick()
{
    if (gisMap)
        gisMap->setZoom(gisMap->zoom() / 2);
}

void TpelTatukGISPlugin::ZoomLastClick()
{
    CursorSet(Qt::WaitCursor);
    try {
        if (gisMap && FZoomHistory.size() >= 2) {
            FZoomProcess = false;
            FZoomHistory.pop_back();
            gisMap->setVisibleExtent(FZoomHistory.back());
            gisMap->updateMap();
            // A view change that did not happen must not swallow the next one.
            FZoomProcess = true;
        }
    } catch (...) {
        FZoomProcess = true;
        CursorReset();
        throw;
    }
    CursorReset();
}

// ---------------------------------------------------------------- minimap

void TpelTatukGISPlugin::HookMini()
{
    gis::Viewer* mini = gisMini;
    QObject::disconnect(mini, nullptr, this, nullptr);
    // The minimap answers only through these handlers, never by zooming or dragging itself.
    mini->setMode(gis::Viewer::Mode::Select);
    connect(mini, &gis::Viewer::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
                Guarded([&] { MiniMouseDown(button, shift, at.x(), at.y()); });
            });
    connect(mini, &gis::Viewer::mouseReleased, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
                Guarded([&] { MiniMouseUp(button, shift, at.x(), at.y()); });
            });
    connect(mini, &gis::Viewer::mouseMoved, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers shift, QPoint at) {
                Guarded([&] { MiniMouseMove(shift, at.x(), at.y()); });
            });
}

void TpelTatukGISPlugin::MiniAddClick()
{
    if (!gisMap || gisMap->isEmpty())
        return;
    const gis::Layer* current = gisLegend ? gisLegend->currentLayer() : nullptr;
    OpenMini(current ? Qs(current->path()) : QString());
}

void TpelTatukGISPlugin::MiniLoad(const QString& layerPath)
{
    // The minimap is never zoomed or dragged (see HookMini), so its extent
    // stays where loading puts it without a separate restriction.
    if (!gisMap || gisMap->isEmpty())
        return;
    OpenMini(layerPath);
}

void TpelTatukGISPlugin::OpenMini(const QString& layerPath)
{
    if (!gisMini)
        return;
    // The file is read before the minimap is closed: one that cannot be read
    // (or a layer made in memory, which has none) leaves the minimap as it was.
    std::unique_ptr<gis::Layer> layer;
    try {
        layer = gis::OpenLayer(layerPath.toStdString());
    } catch (const std::exception&) {
        return;
    }
    layer->setName(QFileInfo(layerPath).completeBaseName().toStdString());
    gisMini->close();
    gisMini->addLayer(std::move(layer));

    auto rect = std::make_unique<gis::LayerVector>(kRectLayer.toStdString());
    rect->setTransparency(30);
    rect->editParams().area.color = QColor(255, 0, 0);
    rect->editParams().area.outlineWidth = -2;
    rect->setHideFromLegend(true);
    rect->setCs(gisMini->cs());
    auto outl = std::make_unique<gis::LayerVector>(kOutlLayer.toStdString());
    outl->editParams().line.color = QColor(128, 0, 0);
    outl->editParams().line.width = -2;
    outl->setHideFromLegend(true);
    outl->setCs(gisMini->cs());
    FRectLayer = gisMini->addLayer(std::move(rect)).asVector();
    FOutlLayer = gisMini->addLayer(std::move(outl)).asVector();

    gisMini->fullExtent();
    FRectShape = FRectLayer->createShape(gis::ShapeType::Polygon).id();
    FOutlShape = FOutlLayer->createShape(gis::ShapeType::Arc).id();
    gisMini->setCursor(Qt::DragMoveCursor);
    gisMini->updateMap();
    FMiniMove = false;
    MiniRefresh();
}

void TpelTatukGISPlugin::MiniRemoveClick()
{
    if (gisMini)
        gisMini->close();
}

void TpelTatukGISPlugin::MiniClear()
{
    if (gisMini)
        gisMini->clearLayers();
}

void TpelTatukGISPlugin::MiniRefresh()
{
    if (!gisMini || gisMini->isEmpty() || !gisMap)
        return;
    gis::Shape* rect = FRectShape ? gis::FindShape(FRectShape) : nullptr;
    gis::Shape* outl = FOutlShape ? gis::FindShape(FOutlShape) : nullptr;
    if (!rect || !outl)
        return;
    const std::optional<gis::Extent> seen = Converted(gisMap->visibleExtent(), gisMap->cs(), gisMini->cs());
    if (!seen || seen->isEmpty())
        return;
    const gis::Extent& e = *seen;
    if (e.xmin < -360 && e.xmax > 360 && e.ymin < -180 && e.ymax > 180)
        return;
    const gis::Part corners = {{e.xmin, e.ymin}, {e.xmax, e.ymin}, {e.xmax, e.ymax}, {e.xmin, e.ymax}};
    gis::Part ring = corners;
    ring.push_back(corners.front());
    // Every map repaint lands here: an unchanged rectangle is left alone, so
    // the minimap is not drawn again for nothing.
    if (rect->partCount() == 1 && rect->parts().front() == corners && outl->partCount() == 1 &&
        outl->parts().front() == ring)
        return;
    gisMini->lock();
    rect->reset();
    rect->addPart();
    for (const gis::Point& p : corners)
        rect->addPoint(p);
    outl->reset();
    outl->addPart();
    for (const gis::Point& p : ring)
        outl->addPoint(p);
    gisMini->unlock();
    gisMini->updateMap();
}

gis::Point TpelTatukGISPlugin::MiniRecalc(gis::Point pos) const
{
    const gis::Shape* rect = FRectShape ? gis::FindShape(FRectShape) : nullptr;
    if (!gisMap || !rect || rect->partCount() == 0 || rect->parts().front().size() < 3)
        return pos;
    const gis::Part& c = rect->parts().front();
    const double hw = (c[1].x - c[0].x) / 2;
    const double hh = (c[2].y - c[1].y) / 2;
    const gis::Extent e = gisMap->extent();
    gis::Point result = pos;
    if (e.xmin + hw > pos.x)
        result.x = e.xmin + hw;
    if (e.ymin + hh > pos.y)
        result.y = e.ymin + hh;
    if (e.xmax - hw < pos.x)
        result.x = e.xmax - hw;
    if (e.ymax - hh < pos.y)
        result.y = e.ymax - hh;
    return result;
}

void TpelTatukGISPlugin::MiniMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    (void)shift;
    (void)x;
    (void)y;
    if (gisMini && !gisMini->isEmpty() && button == Qt::LeftButton)
        FMiniMove = true;
}

void TpelTatukGISPlugin::MiniMouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    if (!gisMap || gisMap->isEmpty() || !gisMini || gisMini->isEmpty())
        return;
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    if (!FMiniMove && !ctrl)
        return;
    gis::Shape* rect = FRectShape ? gis::FindShape(FRectShape) : nullptr;
    if (!rect)
        return;
    rect->setPosition(gisMini->screenToMap(QPointF(x, y)));
    gisMini->updateMap();
    if (ctrl) {
        FMiniMove = true;
        MiniMouseUp(Qt::LeftButton, shift, x, y);
    }
}

void TpelTatukGISPlugin::MiniMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    (void)button;
    (void)shift;
    if (!gisMini || gisMini->isEmpty() || !FMiniMove)
        return;
    FMiniMove = false;
    gis::Shape* rect = FRectShape ? gis::FindShape(FRectShape) : nullptr;
    if (!rect || !gisMap)
        return;
    rect->setPosition(gisMini->screenToMap(QPointF(x, y)));
    gisMini->updateMap();
    if (rect->partCount() == 0 || rect->parts().front().size() < 3)
        return;
    const gis::Part& c = rect->parts().front();
    gis::Point centre{c[0].x + (c[1].x - c[0].x) / 2, c[0].y + (c[2].y - c[1].y) / 2};
    try {
        if (!gis::CoordinateTransform(gisMini->cs(), gisMap->cs()).tryApply(centre))
            return;
    } catch (const gis::GisError&) {
        return;
    }
    gisMap->setCenter(centre);
}

// ---------------------------------------------------------------- legend

void TpelTatukGISPlugin::LegendLayerSelect(gis::Layer* layer)
{
    // No current layer (its layer was removed): no drawing tool is offered.
    UpdateDrawingTools(layer);
    gismap::SetStatusPanelText(stbMap, 3, layer ? Qs(layer->cs().name()) : QString());
}

bool TpelTatukGISPlugin::LayerTakes(const gis::Layer* layer, gis::ShapeType type)
{
    const gis::LayerVector* vector = layer ? layer->asVector() : nullptr;
    // The program's own object layers take no drawing.
    if (!vector || IsEditLocked(Qs(vector->name())) || !vector->supports(type))
        return false;
    // A layer of several kinds (made in memory) keeps to the kind it already
    // holds, so that its file has one geometry type.
    for (int i = 0; i < vector->shapeCount(); ++i) {
        const gis::Shape& shape = vector->shapeAt(i);
        if (!shape.isEmpty() && shape.type() != type)
            return false;
    }
    return true;
}

void TpelTatukGISPlugin::UpdateDrawingTools(const gis::Layer* layer)
{
    const struct {
        QAction* button;
        gis::ShapeType type;
    } tools[] = {{btnEditPoly, gis::ShapeType::Polygon},
                 {btnEditLine, gis::ShapeType::Arc},
                 {btnEditPoint, gis::ShapeType::Point}};
    for (const auto& tool : tools)
        if (tool.button) {
            const bool takes = LayerTakes(layer, tool.type);
            if (!takes && tool.button->isChecked())
                tool.button->setChecked(false);
            tool.button->setEnabled(takes);
        }
}

// ---------------------------------------------------------------- 2D and 3D

bool TpelTatukGISPlugin::MapIn3D() const
{
    return gisMap && gisMap->view3D();
}

void TpelTatukGISPlugin::Camera3DZoom(double factor)
{
    if (!gisMap)
        return;
    gisMap->zoom3D(factor);
}

void TpelTatukGISPlugin::View2DClick()
{
    CursorSet(Qt::WaitCursor);
    try {
        if (stbMap)
            stbMap->setVisible(true);
        if (tlbMap)
            tlbMap->setVisible(true);
        if (gisMap)
            gisMap->setView3D(false);
        const bool in3D = MapIn3D();
        if (gisAttrib)
            gisAttrib->setVisible(!in3D);
        if (gis3D)
            gis3D->setVisible(in3D);
        // Also sets the scroll bars, minimap, scale bar and north arrow from the settings.
        ControlRefresh();
        if (btnView2D)
            btnView2D->setChecked(true);
    } catch (...) {
        CursorReset();
        throw;
    }
    CursorReset();
}

void TpelTatukGISPlugin::View3DClick()
{
    // The perspective view is drawn by the viewer itself: every machine can show it.
    if (!gisMap || gisMap->isEmpty()) {
        if (dialogs)
            dialogs->showMessage(platform::MessageIcon::None, QStringLiteral("No layers available for 3D view!"));
        View2DClick();
        return;
    }
    CursorSet(Qt::WaitCursor);
    try {
        if (stbMap)
            stbMap->setVisible(false);
        if (tlbMap)
            tlbMap->setVisible(false);
        gisMap->setView3D(true);
        const bool in3D = MapIn3D();
        if (gisAttrib)
            gisAttrib->setVisible(!in3D);
        if (gis3D)
            gis3D->setVisible(in3D);
        gisMap->setUniverseColor(QColor(255, 255, 255));
        // In 3D this hides the scroll bars, minimap, scale bar and north arrow.
        ControlRefresh();
        if (btnView3D)
            btnView3D->setChecked(true);
    } catch (...) {
        CursorReset();
        throw;
    }
    CursorReset();
}

void TpelTatukGISPlugin::ViewGoogleClick()
{
}
