// How the map viewer answers the user: the mode buttons, the viewer's mouse,
// wheel, key, zoom and paint events, measuring in "layer_info", the rubber-band
// selection and the status bar that follows the mouse.
#include "map/map_status_bar.h"
#include "map/map_component.h"
#include "platform/gis/editor.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"

#include <ogr_geometry.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

std::string Std(const QString& text)
{
    return text.toStdString();
}

QString Qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// A colour of the platform's $00BBGGRR form.
QColor FromBgr(quint32 value)
{
    // The lowest byte is red and the third is blue, e.g. 0x00FF8000 gives red 0, green 128, blue
    // 255.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The shape nearest to the map point within the tolerance (map units) on one
// layer, the point and tolerance taken into the layer's system first.
gis::Shape* LocateOn(const gis::LayerVector& layer, const gis::CoordinateSystem& mapCs, gis::Point at,
                     double tolerance)
{
    try {
        const gis::CoordinateTransform back(mapCs, layer.cs());
        // For a non-identity transform, the tolerance is carried over as a point one tolerance
        // east of `at`. The distance between the two transformed points becomes the tolerance in
        // layer units.
        if (!back.isIdentity()) {
            gis::Point edge{at.x + tolerance, at.y};
            if (!back.tryApply(at) || !back.tryApply(edge))
                return nullptr;
            tolerance = std::hypot(edge.x - at.x, edge.y - at.y);
        }
    } catch (const gis::GisError&) {
    }
    // A GisError from the transform is swallowed above, and the search still runs.
    const std::optional<gis::LocateResult> found = layer.locate(at, tolerance);
    return found ? layer.shape(found->id) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- hooking the viewer

void TpelTatukGISPlugin::HookViewer()
{
    gis::Viewer* map = gisMap;
    // Our earlier hooks are replaced; other listeners of the viewer stay.
    QObject::disconnect(map, nullptr, this, nullptr);
    connect(map, &gis::Viewer::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
                // Every viewer event runs its handler inside Guarded.
                Guarded([&] { MapMouseDown(button, shift, at.x(), at.y()); });
            });
    connect(map, &gis::Viewer::mouseReleased, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
                Guarded([&] { MapMouseUp(button, shift, at.x(), at.y()); });
            });
    connect(map, &gis::Viewer::mouseMoved, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint at) {
                Guarded([&] { MapMouseMove(buttons, shift, at.x(), at.y()); });
            });
    connect(map, &gis::Viewer::wheelTurned, this, [this](int delta, Qt::KeyboardModifiers shift, QPoint at) {
        Guarded([&] {
            if (!gisMap)
                return;
            bool handled = false;
            // The wheel handlers take a global position, and WheelZoom maps it back into the
            // viewer. A delta of 0 does nothing.
            const QPoint global = gisMap->mapToGlobal(at);
            if (delta < 0)
                MapMouseWheelDown(shift, global, handled);
            else if (delta > 0)
                MapMouseWheelUp(shift, global, handled);
        });
    });
    connect(map, &gis::Viewer::keyPressed, this, [this](int key, Qt::KeyboardModifiers shift) {
        Guarded([&] { MapKeyDown(key, shift); });
    });
    connect(map, &gis::Viewer::keyReleased, this, [this](int key, Qt::KeyboardModifiers shift) {
        Guarded([&] { MapKeyUp(key, shift); });
    });
    connect(map, &gis::Viewer::zoomChanged, this, [this] { Guarded([&] { MapZoomChange(); }); });
    connect(map, &gis::Viewer::afterPaint, this, [this] { Guarded([&] { MapAfterPaint(); }); });
    // The editor is a separate sender, so its connections need their own disconnect.
    QObject::disconnect(&map->editor(), nullptr, this, nullptr);
    connect(&map->editor(), &gis::Editor::changed, this, [this] { Guarded([&] { MapEditorChange(); }); });
}

// ---------------------------------------------------------------- helpers

gis::LayerVector* TpelTatukGISPlugin::CurrentVector() const
{
    if (!gisMap || !gisLegend)
        return nullptr;
    gis::Layer* layer = gisLegend->currentLayer();
    return layer ? layer->asVector() : nullptr;
}

double TpelTatukGISPlugin::PickTolerance() const
{
    // The tolerance is five pixels in map units, e.g. zoom 2 gives 2.5. gisMap must be non-null
    // here.
    return 5 / gisMap->zoom();
}

// ---------------------------------------------------------------- mode buttons

void TpelTatukGISPlugin::ModeZoomClick()
{
    // Every mode button first closes any edit and measurement. Info and Select both put the viewer
    // in select mode; the press handler then tells them apart by which button is down.
    EditorEndEdit();
    CoordEndMeasure();
    ControlRefresh();
    if (gisMap)
        gisMap->setMode(gis::Viewer::Mode::Zoom);
}

void TpelTatukGISPlugin::ModePanClick()
{
    EditorEndEdit();
    CoordEndMeasure();
    ControlRefresh();
    if (gisMap)
        gisMap->setMode(gis::Viewer::Mode::Drag);
}

void TpelTatukGISPlugin::ModeInfoClick()
{
    EditorEndEdit();
    CoordEndMeasure();
    ControlRefresh();
    if (gisMap)
        gisMap->setMode(gis::Viewer::Mode::Select);
}

void TpelTatukGISPlugin::ModeSelectClick()
{
    EditorEndEdit();
    CoordEndMeasure();
    ControlRefresh();
    if (gisMap)
        gisMap->setMode(gis::Viewer::Mode::Select);
}

void TpelTatukGISPlugin::ModeDistClick()
{
    EditorEndEdit();
    CoordEndMeasure();
    ControlRefresh();
    StartMeasure(false);
}

void TpelTatukGISPlugin::ModeAreaClick()
{
    EditorEndEdit();
    CoordEndMeasure();
    ControlRefresh();
    StartMeasure(true);
}

// ---------------------------------------------------------------- measuring

void TpelTatukGISPlugin::StartMeasure(bool area)
{
    if (!gisMap)
        return;
    // The mode buttons end the previous measurement first, so the layer is normally made again
    // here, styled for this kind of measurement.
    if (!FInfoLayer) {
        auto layer = std::make_unique<gis::LayerVector>(Std(kInfoLayer));
        gis::DrawParams& style = layer->editParams();
        if (area) {
            style.area.color = Qt::white;
            style.area.outlineColor = Qt::red;
            style.area.outlineWidth = -1;
            layer->setTransparency(50);
        } else {
            style.line.color = Qt::red;
            style.line.width = -1;
        }
        layer->setHideFromLegend(true);
        // With the map's own system, AddPointTo can add map points without a transform.
        layer->setCs(gisMap->cs());
        // Always our own layer: a user's layer of the same name is never
        // measured into, nor removed when the measurement ends.
        FInfoLayer = gisMap->addLayer(std::move(layer)).asVector();
    }
    // Edit mode sends presses and releases to AddMeasurePoint.
    gisMap->setMode(gis::Viewer::Mode::Edit);
    gis::Shape& shape = FInfoLayer->createShape(area ? gis::ShapeType::Polygon : gis::ShapeType::Arc);
    shape.reset();
    shape.addPart();
    (area ? FAreaShape : FDistShape) = shape.id();
}

void TpelTatukGISPlugin::CoordEndMeasure()
{
    if (gisMap && FInfoLayer) {
        // The user may already have removed the layer, so it is removed only if the viewer still
        // holds it.
        const int index = gisMap->layerIndex(FInfoLayer);
        if (index >= 0)
            LayerRemoveByIndex(index);
    }
    FInfoLayer = nullptr;
    FDistShape = 0;
    FAreaShape = 0;
}

void TpelTatukGISPlugin::AddPointTo(gis::ShapeId id, const gis::Point& at)
{
    gis::Shape* shape = id != 0 ? gis::FindShape(id) : nullptr;
    if (!shape || !gisMap)
        return;
    // The viewer is locked while the point is added and redrawn after it is unlocked.
    gisMap->lock();
    shape->addPoint(at);
    gisMap->unlock();
    gisMap->updateMap();
}

void TpelTatukGISPlugin::AddDistancePoint(const gis::Point& at)
{
    AddPointTo(FDistShape, at);
}

void TpelTatukGISPlugin::AddAreaPoint(const gis::Point& at)
{
    AddPointTo(FAreaShape, at);
}

void TpelTatukGISPlugin::AddMeasurePoint(const gis::Point& at, bool press)
{
    // Distance takes precedence over area when both buttons are down.
    if (IsDown(btnModeDist))
        AddDistancePoint(at);
    else if (IsDown(btnModeArea))
        AddAreaPoint(at);
    else if (press)  // one click, one vertex: the release adds none
        AddEditPoint(at);
}

// ---------------------------------------------------------------- mouse

void TpelTatukGISPlugin::MapMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    (void)button;
    // Presses are ignored on an empty map and in 3D.
    if (!gisMap || gisMap->isEmpty() || MapIn3D())
        return;
    // Ctrl is synced first because it switches the viewer to select mode, and the switch below
    // reads that mode.
    FollowCtrl(shift);
    // The press point anchors both the rubber band and EditShapeAtPoint on release.
    FLastPnt = QPoint(x, y);
    // Every press starts the rubber band afresh.
    FLastRect = QRect(FLastPnt, QSize(0, 0));
    gisMap->clearRubberBand();
    const gis::Point at = gisMap->screenToMap(QPointF(x, y));
    switch (gisMap->mode()) {
    case gis::Viewer::Mode::Select:
        // Info and Select can both act on the same press.
        if (IsDown(btnModeInfo))
            ShowShapeInfo(at);
        if (IsDown(btnModeSelect))
            SelectAtPress(at, shift.testFlag(Qt::ControlModifier), x, y);
        break;
    case gis::Viewer::Mode::Edit: AddMeasurePoint(at, true); break;
    case gis::Viewer::Mode::Drag:
    case gis::Viewer::Mode::Zoom: break;  // the viewer pans or zooms by itself
    }
}

void TpelTatukGISPlugin::MapMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!gisMap || gisMap->isEmpty() || MapIn3D())
        return;
    const gis::Point at = gisMap->screenToMap(QPointF(x, y));
    const gis::Viewer::Mode mode = gisMap->mode();
    // A left release in select mode closes any open edit before selecting by rectangle or opening
    // the shape under the press for editing.
    if (button == Qt::LeftButton && mode == gis::Viewer::Mode::Select) {
        EditorEndEdit();
        if (IsDown(btnModeSelect))
            SelectByRectangle(x, y);
        if (IsDown(btnEditSelect))
            EditShapeAtPoint(at);
        // The band lives only until the drag ends.
        if (gisMap)
            gisMap->clearRubberBand();
    } else if (button == Qt::LeftButton && mode == gis::Viewer::Mode::Edit) {
        // With press false, only a measurement takes this point; drawing took its vertex on the
        // press.
        AddMeasurePoint(at, false);
    } else if (button == Qt::RightButton && mode == gis::Viewer::Mode::Edit) {
        EditRightClick(at);
    }
    // Ctrl is synced again after handling, so a Ctrl released during the drag restores the mode.
    FollowCtrl(shift);
    MiniRefresh();
}

void TpelTatukGISPlugin::MapMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!gisMap || gisMap->isEmpty() || MapIn3D())
        return;
    // Ctrl is followed only with no button held, so the mode does not change in the middle of a
    // drag.
    if (!buttons)
        FollowCtrl(shift);
    const gis::Point at = gisMap->screenToMap(QPointF(x, y));
    if (HintActive) {
        ShowShapeHint(at, x, y);
        ControlRefresh();
    }
    if (gisMap->mode() == gis::Viewer::Mode::Select && BandsInSelectMode())
        DrawSelectionRectangle(buttons, x, y);
    UpdateStatusBar(at);
}

void TpelTatukGISPlugin::ShowShapeInfo(const gis::Point& at)
{
    // The hit may be on any layer, not just the current one.
    const std::optional<gis::Viewer::Hit> hit = gisMap->locate(at, PickTolerance());
    if (!hit)
        return;
    const gis::ShapeId id = hit->id;
    if (const gis::Shape* shape = gis::FindShape(id); shape && gisAttrib)
        gisAttrib->showShape(*shape);
    // Pending events run here, so the panel can repaint before the flash; the checks after it
    // allow for handlers that ran meanwhile.
    QCoreApplication::processEvents();
    // Handlers that ran meanwhile may have removed the shape or the map.
    if (gisMap && gis::FindShape(id))
        gisMap->flash(id);
}

void TpelTatukGISPlugin::SelectAtPress(const gis::Point& at, bool ctrl, int x, int y)
{
    gis::LayerVector* layer = CurrentVector();
    if (!layer)
        return;
    // Only the current vector layer is searched.
    gis::Shape* shape = LocateOn(*layer, gisMap->cs(), at, PickTolerance());
    // The clearing leaves the announcement to the one update at the end, so a
    // press raises the selection event once.
    if (!shape || !ctrl) {
        layer->deselectAll();
        if (gisAttrib)
            gisAttrib->clearAll();
    }
    if (shape)
        SelectShapeAtPoint(*layer, *shape, ctrl, x, y);
    // The selection is reported once per press, after all changes.
    ReportSelection(layer);
    SelectUpdate(QStringLiteral("[DATA]"), QStringLiteral("SiteName"));
}

void TpelTatukGISPlugin::SelectShapeAtPoint(gis::LayerVector& layer, gis::Shape& shape, bool ctrl, int x, int y)
{
    FLastRect = QRect(QPoint(x, y), QSize(0, 0));
    gisMap->clearRubberBand();
    if (!ctrl) {
        layer.deselectAll();
        shape.setSelected(true);
        if (gisAttrib)
            gisAttrib->showShape(shape);
    } else {
        // Ctrl toggles this shape. The count of selected shapes then picks the panel view: two or
        // more fill the table, one shows that shape, none clears it.
        shape.setSelected(!shape.isSelected());
        const std::vector<gis::ShapeId> selected = layer.query("GIS_SELECTED=True");
        if (gisAttrib) {
            if (selected.size() >= 2)
                gisAttrib->showSelected(layer);
            else if (selected.size() == 1)
                gisAttrib->showShape(*layer.shape(selected.front()));
            else
                gisAttrib->clearAll();
        }
    }
    gisMap->updateMap();
}

void TpelTatukGISPlugin::DrawSelectionRectangle(Qt::MouseButtons buttons, int x, int y)
{
    if (!CurrentVector() || !buttons.testFlag(Qt::LeftButton))
        return;
    // A new random colour is chosen on every move, below 0xFFFFFF.
    FLastColor = FromBgr(QRandomGenerator::global()->bounded(0xFFFFFFu));
    // Ordering the corners gives a valid rectangle for a drag in any direction.
    FLastRect = QRect(QPoint(std::min(FLastPnt.x(), x), std::min(FLastPnt.y(), y)),
                      QPoint(std::max(FLastPnt.x(), x), std::max(FLastPnt.y(), y)));
    gisMap->setRubberBand(FLastRect, FLastColor);
}

void TpelTatukGISPlugin::SelectByRectangle(int x, int y)
{
    gis::LayerVector* current = CurrentVector();
    if (!current)
        return;
    auto made = std::make_unique<gis::LayerVector>(Std(kRectLayer));
    made->editParams().area.pattern = gis::AreaPattern::Clear;
    made->editParams().area.outlineColor = Qt::black;
    made->setTransparency(50);
    made->setHideFromLegend(true);
    made->setCs(gisMap->cs());
    gis::LayerVector* rect = gisMap->addLayer(std::move(made)).asVector();
    // The temporary layer is looked up again by address and removed both after success and when an
    // exception passes through.
    const auto discard = [this, rect] {
        if (gisMap) {
            const int index = gisMap->layerIndex(rect);
            if (index >= 0)
                gisMap->removeLayer(index);
        }
        ControlRefresh();
    };
    try {
        gis::Shape& polygon = rect->createShape(gis::ShapeType::Polygon);
        polygon.addPart();
        // The corners go around from the press point to the release point, each converted from
        // screen to map.
        for (const QPoint corner : {FLastPnt, QPoint(FLastPnt.x(), y), QPoint(x, y), QPoint(x, FLastPnt.y())})
            polygon.addPoint(gisMap->screenToMap(QPointF(corner)));
        // The rectangle is cloned and taken into the current layer's system before querying.
        // Shapes whose interiors meet it are added to the selection; none are deselected here.
        std::unique_ptr<OGRGeometry> area(polygon.geometry().clone());
        gis::CoordinateTransform(gisMap->cs(), current->cs()).apply(*area);
        for (gis::ShapeId id : current->queryRelated(*area, gis::Relation::InteriorsIntersect))
            if (gis::Shape* shape = current->shape(id))
                shape->setSelected(true);
        gisMap->updateMap();
        ReportSelection(current);
        SelectUpdate(QStringLiteral("[DATA]"), QStringLiteral("SiteName"));
    } catch (...) {
        discard();
        // The exception is rethrown after the layer is discarded.
        throw;
    }
    discard();
}

void TpelTatukGISPlugin::ShowShapeHint(const gis::Point& at, int x, int y)
{
    const std::optional<gis::Viewer::Hit> hit = gisMap->locate(at, PickTolerance());
    const gis::Shape* shape = hit ? gis::FindShape(hit->id) : nullptr;
    if (!shape) {
        gisMap->hideHint();
        return;
    }
    QString text;
    // If the layer lacks the hint field, the hint is shown with empty text.
    if (shape->layer().fieldIndex(Std(HintField)) >= 0)
        text = Qs(shape->fieldText(Std(HintField)));
    gisMap->showHint(text, QPoint(x, y), HintColor);
}

// ---------------------------------------------------------------- status bar

void TpelTatukGISPlugin::UpdateStatusBar(const gis::Point& at)
{
    if (!stbMap)
        return;
    const QString csName = Qs(gisMap->cs().name());
    gismap::SetStatusPanelText(stbMap, 1, csName);
    gismap::SetStatusPanelText(stbMap, 7, gismap::FormatScale(gisMap->scaleAsFloat()));
    gismap::SetStatusPanelText(stbMap, 5, CoordTopoReference(at.x, at.y, csName));

    const gis::Layer* current = gisLegend ? gisLegend->currentLayer() : nullptr;
    // For a pixel layer, if the transform fails or no value is found at the point, panels 8 and 9
    // keep their previous text.
    if (const gis::LayerPixel* pixel = current ? current->asPixel() : nullptr) {
        gis::Point inLayer = at;
        std::optional<double> value;
        if (gis::CoordinateTransform(gisMap->cs(), pixel->cs()).tryApply(inLayer))
            value = pixel->valueAt(inLayer);
        if (value) {
            gismap::SetStatusPanelText(stbMap, 8, QStringLiteral("Coordinate"));
            gismap::SetStatusPanelText(stbMap, 9, gismap::FormatPosition(at.x, at.y, *value));
        }
    } else {
        gismap::SetStatusPanelText(stbMap, 8, QStringLiteral("Coordinate"));
        gismap::SetStatusPanelText(stbMap, 9, gismap::FormatPosition(at.x, at.y));
    }

    // The helper measures along the equator of a geographic map; on any other
    // map it has no answer, and the shape's own metric measures stand in.
    if (const gis::Shape* line = FDistShape ? gis::FindShape(FDistShape) : nullptr) {
        // The length is measured as an offset along x from the origin; a negative result is the
        // helper's "no answer".
        double metres = CoordPointToPoint(0, 0, line->length(), 0);
        if (metres < 0)
            metres = line->lengthCS();
        gismap::SetStatusPanelText(stbMap, 8, QStringLiteral("Measurement"));
        gismap::SetStatusPanelText(stbMap, 9, gismap::FormatLength(metres / 1000));
    } else if (const gis::Shape* area = FAreaShape ? gis::FindShape(FAreaShape) : nullptr) {
        double perimeter = CoordPointToPoint(0, 0, area->length(), 0);
        // The area's square root is converted as a side and squared back, e.g. 4 square units give
        // a side of 2 units, converted to metres and squared.
        const double side = CoordPointToPoint(0, 0, std::sqrt(area->area()), 0);
        double squareMetres = side * side;
        if (perimeter < 0 || side < 0) {
            perimeter = area->lengthCS();
            squareMetres = area->areaCS();
        }
        gismap::SetStatusPanelText(stbMap, 8, QStringLiteral("Measurement"));
        // The perimeter is shown in kilometres and the area in square kilometres. A distance
        // measurement takes precedence over an area one.
        gismap::SetStatusPanelText(stbMap, 9, gismap::FormatLengthArea(perimeter / 1000, squareMetres / 1e6));
    }
}

// ---------------------------------------------------------------- wheel

void TpelTatukGISPlugin::WheelZoom(double factor2D, double camera3D, QPoint mousePos, bool& handled)
{
    if (!gisMap || gisMap->isEmpty())
        return;
    if (MapIn3D())
        Camera3DZoom(camera3D);
    else
        gisMap->zoomBy(factor2D, QPointF(gisMap->mapFromGlobal(mousePos)));
    // handled is set only when a zoom took place.
    handled = true;
}

void TpelTatukGISPlugin::MapMouseWheelDown(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled)
{
    (void)shift;
    // The wheel-up factors invert these, so down then up returns to the same zoom: 1.5 × 2/3 = 1.
    WheelZoom(1.5, 1 / 1.05, mousePos, handled);
}

void TpelTatukGISPlugin::MapMouseWheelUp(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled)
{
    (void)shift;
    WheelZoom(2.0 / 3.0, 1.05, mousePos, handled);
}

// ---------------------------------------------------------------- keys

void TpelTatukGISPlugin::MapKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    (void)shift;
    if (!gisMap)
        return;
    // FVKControl keeps auto-repeat from switching the mode again.
    if (key == Qt::Key_Control && !FVKControl) {
        gisMap->setMode(gis::Viewer::Mode::Select);
        FVKControl = true;
    } else if (key == Qt::Key_Delete && gisMap->mode() == gis::Viewer::Mode::Edit) {
        EditorDeleteShape();
        gisMap->setMode(gis::Viewer::Mode::Select);
    }
}

void TpelTatukGISPlugin::MapKeyUp(int& key, Qt::KeyboardModifiers shift)
{
    (void)shift;
    if (!gisMap || key != Qt::Key_Control)
        return;
    // Releasing Ctrl restores the mode implied by the buttons that are down.
    gisMap->setMode(ModeOfButtonsDown());
    FVKControl = false;
}

void TpelTatukGISPlugin::FollowCtrl(Qt::KeyboardModifiers shift)
{
    // The key events reach the map only while it has the keyboard focus; a
    // Ctrl pressed or released elsewhere still shows in the mouse's modifiers.
    int ctrl = Qt::Key_Control;
    // MapKeyDown and MapKeyUp take the key by reference, so a local variable is passed.
    if (shift.testFlag(Qt::ControlModifier) && !FVKControl)
        MapKeyDown(ctrl, shift);
    else if (!shift.testFlag(Qt::ControlModifier) && FVKControl)
        MapKeyUp(ctrl, shift);
}

bool TpelTatukGISPlugin::BandsInSelectMode() const
{
    // A held Ctrl puts the viewer in select mode whatever button is down, yet
    // it selects only with "Select mode" down: in the other modes a band would
    // promise a selection that the release does not make.
    return IsDown(btnModeSelect) || IsDown(btnModeInfo) || IsDown(btnEditSelect);
}

gis::Viewer::Mode TpelTatukGISPlugin::ModeOfButtonsDown() const
{
    // Measuring, drawing and an open edit all take their points in edit mode.
    const bool drawing = IsDown(btnEditPoly) || IsDown(btnEditLine) || IsDown(btnEditPoint) || FEditShape != 0;
    const bool editing = IsDown(btnEditEdit) || (gisMap && gisMap->editor().isEditing());
    // Edit takes precedence, then Pan, then Zoom; select mode is the fallback.
    if (editing || drawing || IsDown(btnModeDist) || IsDown(btnModeArea))
        return gis::Viewer::Mode::Edit;
    if (IsDown(btnModePan))
        return gis::Viewer::Mode::Drag;
    if (IsDown(btnModeZoom))
        return gis::Viewer::Mode::Zoom;
    return gis::Viewer::Mode::Select;
}

// ---------------------------------------------------------------- zoom and paint

void TpelTatukGISPlugin::MapZoomChange()
{
    if (!gisMap)
        return;
    // The first zoom change only sets FZoomProcess; each later change appends the new extent to
    // the history and updates the scale panel.
    if (FZoomProcess) {
        FZoomHistory.push_back(gisMap->visibleExtent());
        gismap::SetStatusPanelText(stbMap, 7, gismap::FormatScale(gisMap->scaleAsFloat()));
    } else {
        FZoomProcess = true;
    }
    MiniRefresh();
}

void TpelTatukGISPlugin::MapAfterPaint()
{
    MiniRefresh();
}
