/*
 * Implements the map viewer widget. Layers live in a LayerList, and one mutable ViewTransform is
 * resized to the map area by syncedTransform before every use, so readers never see a stale view
 * size. Every change of the view goes through viewChanged, which hides the hint, resyncs the
 * scroll bars, repaints and emits zoomChanged. A paint first updates a MapPicture (the flat one,
 * or the 3D one from the camera) unless the viewer is locked, then draws the overlay on top. Mouse
 * events drive the Zoom and Drag modes, vertex grabbing in Edit mode and camera drags in 3D, and
 * each event is also re-emitted as a signal. Flashes run on a single-shot timer that steps through
 * a queue.
 */
#include "platform/gis/viewer.h"

#include "platform/gis/layer.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gis {

namespace {

// A press and release closer than this is a click, not a rectangle.
constexpr int kClickSlop = 3;
constexpr double kOnePlaceScale = 50000;  // 1:50,000 around a lone point

// The first 3D view's tilt from the vertical, in degrees.
constexpr double kFirstTilt = 45;

}  // namespace

// Each change from the editor drops the grabbed vertex, because its (part, index) was taken from
// the shape before the change, and then repaints the handles.
Viewer::Viewer(QWidget* parent) : QWidget(parent), editor_(std::make_unique<Editor>())
{
    connect(editor_.get(), &Editor::changed, this, [this] {
        grabbed_.reset();
        update();
    });
    // Strong focus lets key events reach keyPressEvent for 3D navigation and keyPressed. Mouse
    // tracking makes mouseMoved fire even with no button down. paintEvent fills the whole
    // rectangle itself, so Qt need not clear the background first.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // By default one flash lasts 400 ms; flashTimeout then moves on to the next shape in the
    // queue.
    flashTimer_.setSingleShot(true);
    flashTimer_.setInterval(400);
    connect(&flashTimer_, &QTimer::timeout, this, &Viewer::flashTimeout);
    // The subscription hears shape removals from every layer; onShapeRemoved filters them down to
    // this viewer's own layers.
    shapeRemovedSub_ = OnShapeRemoved([this](const Shape& shape) { onShapeRemoved(shape); });
    // Both bars are children of the viewer and stay hidden until setScrollBarsVisible(true).
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    horizontal_->hide();
    vertical_->hide();
    // Both bars feed scrolled, which works out which bar moved by comparing with barValues_.
    connect(horizontal_, &QScrollBar::valueChanged, this, &Viewer::scrolled);
    connect(vertical_, &QScrollBar::valueChanged, this, &Viewer::scrolled);
}

Viewer::~Viewer()
{
    // No signals from a viewer being destroyed: its layers go quietly.
    shapeRemovedSub_.reset();
}

// --- layers ---

Layer* Viewer::layerAt(int index) const
{
    if (index < 0 || index >= layers_.count())
        return nullptr;
    return &layers_.at(index);
}

Layer& Viewer::addLayer(std::unique_ptr<Layer> layer)
{
    // Read before adding, since the list is never empty afterwards. Only the first layer can set
    // the system, and only when the viewer has none yet.
    const bool first = layers_.isEmpty();
    Layer& added = layers_.at(layers_.add(std::move(layer)));
    if (first && cs_.isUnknown() && !added.cs().isUnknown())
        cs_ = added.cs();
    updateMap();
    return added;
}

std::unique_ptr<Layer> Viewer::takeLayer(int index)
{
    // All three caches drop the layer, so none keeps pieces keyed on a layer that is no longer
    // drawn.
    std::unique_ptr<Layer> gone = layers_.take(index);
    cache_.forget(gone.get());
    picture_.forget(gone.get());
    picture3D_.forget(gone.get());
    emit layerRemoved(gone.get());
    hideHint();
    // A flash stops only if its shape is already gone or belongs to the layer taken out; any other
    // flash goes on.
    if (flashId_ != 0) {
        const Shape* shape = FindShape(flashId_);
        if (!shape || &shape->layer() == gone.get())
            stopFlash();
    }
    updateMap();
    return gone;
}

void Viewer::removeLayer(int index)
{
    std::unique_ptr<Layer> gone = takeLayer(index);
    // While the layer is destroyed it is no longer in layers_. removing_ lets onShapeRemoved still
    // accept its shapes and emit shapeRemoved for each of them.
    removing_ = gone.get();
    gone.reset();
    removing_ = nullptr;
}

void Viewer::clearLayers()
{
    // Removes from the top down, always at the last index, so the indices of the remaining layers
    // never shift.
    while (!layers_.isEmpty())
        removeLayer(layers_.count() - 1);
}

void Viewer::close()
{
    clearLayers();
    // With the system forgotten, the next addLayer takes its layer's system.
    setCs(CoordinateSystem());
}

void Viewer::moveLayer(int from, int to)
{
    layers_.move(from, to);
    updateMap();
}

void Viewer::onShapeRemoved(const Shape& shape)
{
    const Layer* owner = &shape.layer();
    // Removals from other viewers' layers are ignored. The exception is the layer being destroyed
    // by removeLayer, which is no longer in layers_.
    if (owner != removing_ && layers_.indexOf(owner) < 0)
        return;
    if (shape.id() == flashId_)
        stopFlash();
    emit shapeRemoved(shape.id());
}

void Viewer::setCs(CoordinateSystem cs)
{
    cs_ = std::move(cs);
    // Both pictures were drawn in the old system, so every piece of them must be drawn again.
    picture_.clear();
    picture3D_.clear();
    updateMap();
}

// --- extents and zoom ---

QSize Viewer::mapAreaSize() const
{
    // Example: a 200×150 widget with 15-pixel bars leaves 185×135. The area never drops below 1×1,
    // even when the widget is collapsed.
    QSize area = size();
    if (scrollBars_)
        area -= QSize(vertical_->sizeHint().width(), horizontal_->sizeHint().height());
    return QSize(std::max(area.width(), 1), std::max(area.height(), 1));
}

ViewTransform& Viewer::syncedTransform() const
{
    // transform_ is mutable, so this const method can follow resizes lazily. setViewSize keeps the
    // centre and the zoom, so a resize shows more or less map around the same centre.
    transform_.setViewSize(mapAreaSize());
    return transform_;
}

// --- scroll bars ---

void Viewer::setScrollBarsVisible(bool visible)
{
    if (scrollBars_ == visible)
        return;
    scrollBars_ = visible;
    horizontal_->setVisible(visible);
    vertical_->setVisible(visible);
    // Showing or hiding the bars changes the map area, so their geometry, their values and the
    // picture all need refreshing.
    layoutScrollBars();
    syncScrollBars();
    updateMap();
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutScrollBars();
    syncScrollBars();
}

void Viewer::layoutScrollBars()
{
    if (!scrollBars_)
        return;
    const QSize area = mapAreaSize();
    // The bars fill the strips below and to the right of the map area; the bottom-right corner
    // stays empty.
    horizontal_->setGeometry(0, area.height(), area.width(), height() - area.height());
    vertical_->setGeometry(area.width(), 0, width() - area.width(), area.height());
}

// The bars count pixels at the current zoom over the full extent and the view together.
void Viewer::syncScrollBars()
{
    if (!scrollBars_)
        return;
    const ViewTransform& t = syncedTransform();
    const Extent visible = t.visibleExtent();
    // The view is included in the total so the bars still work when the view lies partly or wholly
    // outside the layers.
    Extent total = extent();
    total.include(visible);
    const double z = t.zoom();
    // Rounds and clamps to ±1e9 before the cast, so extreme zooms cannot overflow int.
    auto pixels = [](double v) { return static_cast<int>(std::clamp(std::lround(v), -1000000000L, 1000000000L)); };
    // setRange and setValue emit valueChanged; the flag stops scrolled from treating that as a
    // user scroll.
    syncingBars_ = true;
    // Example: total width 1000 units, visible 250 and zoom 2 give a range of 0..1500, a page step
    // of 500 and a value of (xmin offset) × 2. The vertical bar counts down from the top (ymax),
    // because screen y grows downwards.
    horizontal_->setRange(0, std::max(0, pixels((total.width() - visible.width()) * z)));
    horizontal_->setPageStep(std::max(1, pixels(visible.width() * z)));
    horizontal_->setValue(pixels((visible.xmin - total.xmin) * z));
    vertical_->setRange(0, std::max(0, pixels((total.height() - visible.height()) * z)));
    vertical_->setPageStep(std::max(1, pixels(visible.height() * z)));
    vertical_->setValue(pixels((total.ymax - visible.ymax) * z));
    syncingBars_ = false;
    // Read back from the bars rather than from the computed numbers, because QScrollBar clamps the
    // value into its range.
    barValues_ = QPoint(horizontal_->value(), vertical_->value());
}

void Viewer::scrolled()
{
    if (syncingBars_)
        return;
    // Only the bar that moved moves the view, by the pixels it moved.
    const QPointF moved(horizontal_->value() - barValues_.x(), vertical_->value() - barValues_.y());
    barValues_ = QPoint(horizontal_->value(), vertical_->value());
    // The picture moves against the bar: when the horizontal value goes from 100 to 130, the call
    // is pan(-30, 0), so more of the map's east comes into view.
    syncedTransform().pan(-moved);
    viewChanged();
}

const ViewTransform& Viewer::transform() const
{
    return syncedTransform();
}

void Viewer::viewChanged()
{
    // A hint names the feature under the mouse: when the map moves under it,
    // it names what is no longer there until the mouse moves again.
    hideHint();
    syncScrollBars();
    updateMap();
    emit zoomChanged();
}

Extent Viewer::extent() const
{
    Extent all;
    for (int i = 0; i < layers_.count(); ++i) {
        const Layer& layer = layers_.at(i);
        const Extent e = layer.extent();
        // Layers with no extent are skipped. When the conversion throws GisError, the layer's own
        // extent is used unconverted.
        if (e.isEmpty())
            continue;
        try {
            all.include(CoordinateTransform(layer.cs(), cs_).apply(e));
        } catch (const GisError&) {
            all.include(e);
        }
    }
    return all;
}

void Viewer::fullExtent()
{
    setVisibleExtent(extent());
}

Extent Viewer::visibleExtent() const
{
    return transform().visibleExtent();
}

void Viewer::setVisibleExtent(const Extent& extent)
{
    // An empty extent, or one covering the whole world, leaves the view untouched and emits
    // nothing.
    if (extent.isEmpty() || extent.isWholeWorld())
        return;
    ViewTransform& view = syncedTransform();
    if (extent.width() <= 0 && extent.height() <= 0) {
        // One place (a layer of one point, sites all at one spot): a view
        // around it at 1:50,000, where its surroundings can be read.
        view.setCenter(extent.center());
        // The scale grows in proportion with the zoom, so multiplying the zoom by target/current
        // hits the target. Example: at 1:10,000 the zoom is multiplied by (1/50000)/(1/10000) =
        // 0.2. When the scale is not positive, the zoom stays.
        const double scale = view.scale(logicalDpiX(), MetresPerUnit(cs_));
        if (scale > 0)
            view.setZoom(view.zoom() * (1.0 / kOnePlaceScale) / scale);
    } else {
        view.setVisibleExtent(extent);
    }
    viewChanged();
}

void Viewer::setZoom(double zoom)
{
    // Rejected zooms change nothing and emit no zoomChanged.
    if (!std::isfinite(zoom) || zoom <= 0)
        return;
    syncedTransform().setZoom(zoom);
    viewChanged();
}

void Viewer::setCenter(Point center)
{
    syncedTransform().setCenter(center);
    viewChanged();
}

void Viewer::zoomBy(double factor, QPointF screen)
{
    if (!std::isfinite(factor) || factor <= 0)
        return;
    syncedTransform().zoomBy(factor, screen);
    viewChanged();
}

void Viewer::pan(QPointF offset)
{
    syncedTransform().pan(offset);
    viewChanged();
}

double Viewer::scaleAsFloat() const
{
    // Uses the horizontal logical dpi and the metres per unit of the viewer's own system.
    return transform().scale(logicalDpiX(), MetresPerUnit(cs_));
}

void Viewer::setMode(Mode mode)
{
    // Drops a half-made zoom rectangle or drag, so the next release cannot act on a gesture begun
    // in the old mode.
    mode_ = mode;
    pressAt_.reset();
    zoomRect_.reset();
    dragOffset_ = QPoint();
    update();
}

void Viewer::setSelectionStyle(const SelectionStyle& style)
{
    selection_ = style;
    updateMap();
}

// --- hit testing ---

std::optional<Viewer::Hit> Viewer::locate(Point map, double tolerance) const
{
    // Searches from the topmost layer down and returns the first layer with any hit, even if a
    // lower layer has a nearer shape.
    for (int i = layers_.count() - 1; i >= 0; --i) {
        Layer& layer = layers_.at(i);
        LayerVector* vector = layer.asVector();
        if (!vector || !layer.isActive())
            continue;
        Point p = map;
        double tol = tolerance;
        try {
            // The tolerance is carried into the layer's units: a point shifted by the tolerance to
            // the east is converted with the map point, and their distance becomes the layer's
            // tolerance there. A point that fails to convert skips the layer. When building the
            // transform throws, the map point and tolerance are used as they are.
            const CoordinateTransform back(cs_, layer.cs());
            if (!back.isIdentity()) {
                Point q{map.x + tolerance, map.y};
                if (!back.tryApply(p) || !back.tryApply(q))
                    continue;
                tol = std::hypot(q.x - p.x, q.y - p.y);
            }
        } catch (const GisError&) {
        }
        if (const std::optional<LocateResult> found = vector->locate(p, tol))
            return Hit{&layer, found->id, found->part, found->distance};
    }
    return std::nullopt;
}

// --- drawing ---

RenderOptions Viewer::renderOptions(double dpi) const
{
    RenderOptions options;
    options.cs = cs_;
    options.selection = selection_;
    options.dpi = dpi;
    // Paints, renders and pictures all share the mutable cache_, so converted layers and measured
    // labels are reused between them.
    options.cache = &cache_;
    return options;
}

void Viewer::render(QPainter& painter, const Extent& extent, QSize size) const
{
    const QPaintDevice* device = painter.device();
    // The dpi comes from the painter's device, or 96 when it has none.
    RenderLayers(painter, layers_, extent, size, renderOptions(device ? device->logicalDpiX() : 96));
}

QImage Viewer::picture() const
{
    // A copy of whichever transform is showing; transform() resizes it to the map area first.
    const ViewTransform t = view3D_ ? transform3D() : transform();
    QImage image(t.viewSize(), QImage::Format_ARGB32);
    image.fill(view3D_ ? universe_ : QColor(Qt::white));
    QPainter painter(&image);
    RenderLayers(painter, layers_, t, renderOptions(image.logicalDpiX()));
    painter.end();
    return image;
}

void Viewer::copyToClipboard() const
{
    QGuiApplication::clipboard()->setImage(picture());
}

void Viewer::updateMap()
{
    // The picture is drawn again only where what it shows has changed (layers,
    // their revisions, the view; see MapPicture), so frequent refreshes are cheap.
    if (!isLocked())
        update();
}

void Viewer::lock()
{
    // Locks nest: each lock needs its own unlock.
    ++lockCount_;
}

void Viewer::unlock()
{
    // An unlock without a matching lock is ignored, and only the last unlock repaints.
    if (lockCount_ == 0)
        return;
    if (--lockCount_ == 0)
        update();
}

void Viewer::paintEvent(QPaintEvent*)
{
    // picture_.update below reads transform_ directly, so its size must be synced first.
    syncedTransform();
    // What changed since the last frame is drawn again (see MapPicture); a
    // locked viewer shows the last picture.
    if (!isLocked() && !view3D_)
        picture_.update(layers_, transform_, renderOptions(logicalDpiX()), devicePixelRatioF());
    QPainter painter(this);
    if (view3D_) {
        paint3D(painter);
    } else {
        painter.fillRect(rect(), Qt::white);
        // During a Drag the old picture is only shifted by dragOffset_; the pan itself happens on
        // release.
        painter.drawImage(QPointF(dragOffset_), picture_.current());
        drawOverlay(painter);
    }
    painter.end();
    emit afterPaint();
}

// --- 3D view ---

void Viewer::setView3D(bool on)
{
    // The camera is placed only on the switch from flat to 3D; a repeated setView3D(true) keeps
    // it. At this distance the half-width seen across the centre, distance × tan(half angle),
    // equals half the visible width.
    if (on && !view3D_) {
        // As far from the view's centre as shows the flat view's width across it.
        const Extent visible = visibleExtent();
        double distance = visible.width() / 2 / std::tan(Perspective::kHalfFovDegrees * std::numbers::pi / 180);
        // The negated test also catches NaN, for example from an empty visible extent.
        if (!(distance > 0) || !std::isfinite(distance))
            distance = 1;
        firstCamera_ = Camera::Looking(visible.center(), distance, 0, kFirstTilt);
        camera_ = firstCamera_;
    }
    // The 3D pieces are not kept for the next time: the camera starts afresh then.
    if (!on)
        picture3D_.clear();
    view3D_ = on;
    // All drag, zoom and grab state is cleared, so a gesture begun in one view cannot finish in
    // the other.
    pressAt_.reset();
    zoomRect_.reset();
    dragOffset_ = QPoint();
    dragAt_.reset();
    grabbed_.reset();
    update();
    if (on)
        emit cameraChanged();
}

void Viewer::setCamera(const Camera& camera)
{
    // A camera with any non-finite value, or a height of zero or less, is dropped silently.
    if (!std::isfinite(camera.x) || !std::isfinite(camera.y) || !std::isfinite(camera.z) || camera.z <= 0 ||
        !std::isfinite(camera.heading) || !std::isfinite(camera.tilt))
        return;
    Camera held = camera;
    held.tilt = std::clamp(camera.tilt, 0.0, kMaxTilt);
    // fmod keeps the sign, so -30 becomes -30 and is then lifted to 330; 400 becomes 40.
    held.heading = std::fmod(camera.heading, 360.0);
    if (held.heading < 0)
        held.heading += 360;
    // Compared after clamping, so repeated tilts at kMaxTilt neither repaint nor emit
    // cameraChanged.
    if (held == camera_)
        return;
    camera_ = held;
    update();
    emit cameraChanged();
}

void Viewer::turn3D(double degrees)
{
    // The heading may leave 0..360 here; setCamera wraps it.
    setCamera(Camera::Looking(camera_.target(), camera_.distance(), camera_.heading + degrees, camera_.tilt));
}

void Viewer::tilt3D(double degrees)
{
    const double tilt = std::clamp(camera_.tilt + degrees, 0.0, kMaxTilt);
    setCamera(Camera::Looking(camera_.target(), camera_.distance(), camera_.heading, tilt));
}

void Viewer::move3D(double east, double north)
{
    // The ground across the view's centre, which is as far as the camera's target.
    const double width = 2 * camera_.distance() * std::tan(Perspective::kHalfFovDegrees * std::numbers::pi / 180);
    Camera moved = camera_;
    moved.x += east * width;
    moved.y += north * width;
    setCamera(moved);
}

void Viewer::zoom3D(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return;
    // Along the line to the view's centre, which stays where it is.
    const Point target = camera_.target();
    Camera moved = camera_;
    // The camera's offset from the target is scaled alike in x, y and z, so the line of sight,
    // heading and tilt stay and the target stays at the view's centre. With kZoomStep 1.25, a
    // distance of 800 becomes 1000.
    moved.x = target.x + (camera_.x - target.x) * factor;
    moved.y = target.y + (camera_.y - target.y) * factor;
    moved.z = camera_.z * factor;
    setCamera(moved);
}

void Viewer::reset3D()
{
    setCamera(firstCamera_);
}

void Viewer::setUniverseColor(const QColor& color)
{
    universe_ = color;
    update();
}

ViewTransform Viewer::transform3D() const
{
    return ViewTransform::Seen(camera_, mapAreaSize());
}

std::optional<QPointF> Viewer::project3D(Point map) const
{
    // Only points in the perspective's drawn region are projected; project is not used outside it.
    const Perspective seen(camera_, mapAreaSize());
    if (!seen.inRegion(map))
        return std::nullopt;
    return seen.project(map);
}

void Viewer::paint3D(QPainter& painter)
{
    const ViewTransform seen = transform3D();
    // The 3D picture is drawn on the universe colour and kept apart from picture_, so the flat
    // picture survives the switch.
    if (!isLocked())
        picture3D_.update(layers_, seen, renderOptions(logicalDpiX()), devicePixelRatioF(), universe_);
    painter.fillRect(rect(), universe_);
    painter.drawImage(QPointF(0, 0), picture3D_.current());
    if (flashId_ != 0) {
        // A flash shows in 3D as well, drawn through the camera's transform.
        if (const Shape* shape = FindShape(flashId_))
            DrawShapeHighlight(painter, *shape, seen, cs_, flashColor_, logicalDpiX());
    }
}

bool Viewer::key3D(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    // Without Shift the arrows move the camera by one view width; with Shift they turn it by 15°
    // or tilt it by 5°. Plus and PageUp zoom in by 1/1.25 = 0.8.
    case Qt::Key_Left: shift ? turn3D(-kTurnStep) : move3D(-1, 0); return true;
    case Qt::Key_Right: shift ? turn3D(kTurnStep) : move3D(1, 0); return true;
    case Qt::Key_Up: shift ? tilt3D(kTiltStep) : move3D(0, 1); return true;
    case Qt::Key_Down: shift ? tilt3D(-kTiltStep) : move3D(0, -1); return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_PageUp: zoom3D(1 / kZoomStep); return true;
    case Qt::Key_Minus:
    case Qt::Key_PageDown: zoom3D(kZoomStep); return true;
    case Qt::Key_Home: reset3D(); return true;
    default: return false;
    }
}

std::vector<std::vector<QPointF>> Viewer::editedVertices() const
{
    std::vector<std::vector<QPointF>> result;
    const Shape* shape = editor_->shape();
    if (!shape)
        return result;
    std::optional<CoordinateTransform> toMap;
    // When building the transform from the layer's system to the map's throws, the vertices are
    // used unconverted.
    try {
        toMap.emplace(shape->layer().cs(), cs_);
    } catch (const GisError&) {
    }
    for (const Part& part : shape->parts()) {
        std::vector<QPointF>& screen = result.emplace_back();
        for (Point p : part) {
            if (toMap && !toMap->tryApply(p))
                p = Point{std::nan(""), std::nan("")};
            screen.push_back(mapToScreen(p));
        }
    }
    return result;
}

void Viewer::drawOverlay(QPainter& painter)
{
    const std::vector<std::vector<QPointF>> vertices = editedVertices();
    for (std::size_t part = 0; part < vertices.size(); ++part) {
        // Handles are 6×6 squares centred on each vertex: red for the editor's current part, white
        // for the others.
        const bool current = static_cast<int>(part) == editor_->currentPart();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(current ? QColor(255, 0, 0) : QColor(255, 255, 255));
        for (const QPointF& v : vertices[part])
            painter.drawRect(QRectF(v - QPointF(3, 3), QSizeF(6, 6)));
    }
    if (grabbed_) {
        const auto [part, index] = *grabbed_;
        // The stored (part, index) is checked against the current vertex lists before drawing the
        // dashed line to the mouse.
        if (part < static_cast<int>(vertices.size()) && index < static_cast<int>(vertices[std::size_t(part)].size())) {
            painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
            painter.drawLine(vertices[std::size_t(part)][std::size_t(index)], QPointF(grabbedTo_));
        }
    }
    if (flashId_ != 0) {
        if (const Shape* shape = FindShape(flashId_))
            DrawShapeHighlight(painter, *shape, transform_, cs_, flashColor_, logicalDpiX());
    }
    if (zoomRect_) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*zoomRect_);
    }
    if (rubberBand_) {
        painter.setPen(QPen(rubberColor_, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*rubberBand_);
    }
    // The hint is drawn last, so it lies over everything else.
    if (const std::optional<QRect> box = hintRect()) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(hint_->background);
        painter.drawRect(box->adjusted(0, 0, -1, -1));
        painter.drawText(*box, Qt::AlignCenter, hint_->text);
    }
}

// --- overlay ---

void Viewer::setRubberBand(const QRect& rect, const QColor& color)
{
    // Normalised so a rectangle dragged up or left still draws correctly.
    rubberBand_ = rect.normalized();
    rubberColor_ = color;
    update();
}

void Viewer::clearRubberBand()
{
    rubberBand_.reset();
    update();
}

void Viewer::flash(ShapeId id, const QColor& color)
{
    // A single flash ends any sequence; the queue is emptied even when the id is not found.
    flashQueue_.clear();
    if (!FindShape(id))
        return;
    flashId_ = id;
    flashColor_ = color;
    flashTimer_.start();
    update();
}

void Viewer::flashInTurn(std::vector<ShapeId> ids, const QColor& color)
{
    // Clears the previous flash and queue before starting the new sequence.
    stopFlash();
    flashColor_ = color;
    flashQueue_ = std::move(ids);
    nextFlash();
}

void Viewer::nextFlash()
{
    // Shapes that went meanwhile are passed over.
    while (!flashQueue_.empty()) {
        // Takes from the front, so shapes flash in the order given. An empty queue leaves flashId_
        // as stopFlash set it.
        const ShapeId id = flashQueue_.front();
        flashQueue_.erase(flashQueue_.begin());
        if (FindShape(id)) {
            flashId_ = id;
            flashTimer_.start();
            update();
            return;
        }
    }
}

void Viewer::flashTimeout()
{
    // stopFlash empties the queue, so the rest is saved around it.
    std::vector<ShapeId> rest = std::move(flashQueue_);
    stopFlash();
    flashQueue_ = std::move(rest);
    nextFlash();
}

void Viewer::stopFlash()
{
    flashTimer_.stop();
    flashQueue_.clear();
    // Repaints only if a shape was actually flashing.
    if (flashId_ == 0)
        return;
    flashId_ = 0;
    update();
}

void Viewer::showHint(const QString& text, QPoint at, const QColor& background)
{
    hint_ = Hint{text, at, background};
    update();
}

void Viewer::hideHint()
{
    if (!hint_)
        return;
    hint_.reset();
    update();
}

std::optional<QRect> Viewer::hintRect() const
{
    if (!hint_ || hint_->text.isEmpty())
        return std::nullopt;
    const QFontMetrics metrics(font());
    // Example: text 60 px wide with a 14 px line gives a 68×18 box whose corner is at `at` + (10,
    // 10).
    const QSize size(metrics.horizontalAdvance(hint_->text) + 8, metrics.height() + 4);
    return QRect(hint_->at + QPoint(10, 10), size);
}

// --- mouse and keys ---

void Viewer::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A left press in 3D starts a camera drag; in Zoom or Drag mode it starts the built-in
    // gesture; in Edit mode, unless the editor is drawing, it grabs a vertex.
    if (event->button() == Qt::LeftButton && view3D_)
        dragAt_ = pos;
    if (event->button() == Qt::LeftButton && !view3D_ && (mode_ == Mode::Zoom || mode_ == Mode::Drag)) {
        pressAt_ = pos;
        dragOffset_ = QPoint();
        zoomRect_.reset();
    }
    if (event->button() == Qt::LeftButton && !view3D_ && mode_ == Mode::Edit && !editor_->isDrawing()) {
        // The nearest vertex of the edited shape within reach.
        grabbed_.reset();
        double best = kVertexGrab;
        const std::vector<std::vector<QPointF>> vertices = editedVertices();
        for (std::size_t part = 0; part < vertices.size(); ++part)
            for (std::size_t i = 0; i < vertices[part].size(); ++i) {
                const QPointF d = vertices[part][i] - QPointF(pos);
                const double distance = std::hypot(d.x(), d.y());
                // `<=` lets a later vertex at the same distance win; nothing beyond kVertexGrab
                // pixels is grabbed.
                if (distance <= best) {
                    best = distance;
                    grabbed_ = std::make_pair(int(part), int(i));
                }
            }
        grabbedTo_ = pos;
    }
    // Emitted for every button, after the built-in handling.
    emit mousePressed(event->button(), event->modifiers(), pos);
}

void Viewer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragAt_ && view3D_ && (event->buttons() & Qt::LeftButton)) {
        // Sideways turns the map, up and down tilts it.
        const QPoint moved = pos - *dragAt_;
        dragAt_ = pos;
        const Point target = camera_.target();
        // Each pixel right turns by 0.5°, and each pixel up tilts 0.25° towards the horizon.
        // Example: a 20-pixel move right adds 10° of heading.
        const double tilt = std::clamp(camera_.tilt - moved.y() * kDragTilt, 0.0, kMaxTilt);
        setCamera(Camera::Looking(target, camera_.distance(), camera_.heading + moved.x() * kDragTurn, tilt));
    }
    // Only while the left button is held after a built-in press; the rectangle and the offset are
    // overlay only until release.
    if (pressAt_ && (event->buttons() & Qt::LeftButton)) {
        if (mode_ == Mode::Zoom)
            zoomRect_ = QRect(*pressAt_, pos).normalized();
        else if (mode_ == Mode::Drag)
            dragOffset_ = pos - *pressAt_;
        update();
    }
    if (grabbed_ && (event->buttons() & Qt::LeftButton)) {
        grabbedTo_ = pos;
        update();
    }
    emit mouseMoved(event->buttons(), event->modifiers(), pos);
}

void Viewer::leaveEvent(QEvent* event)
{
    hideHint();
    QWidget::leaveEvent(event);
}

void Viewer::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        dragAt_.reset();
    if (event->button() == Qt::LeftButton && pressAt_) {
        const QPoint start = *pressAt_;
        pressAt_.reset();
        zoomRect_.reset();
        dragOffset_ = QPoint();
        // Example: a press at (100,100) and a release at (102,97) is a click, since neither axis
        // moved more than 3 pixels.
        const bool click = std::abs(pos.x() - start.x()) <= kClickSlop && std::abs(pos.y() - start.y()) <= kClickSlop;
        // Without layers, Zoom mode does nothing. A click zooms in twice about the mouse; a drag
        // shows the dragged rectangle's map extent.
        if (mode_ == Mode::Zoom && !layers_.isEmpty()) {
            if (click)
                zoomBy(2, pos);
            else
                setVisibleExtent(transform().screenToMap(QRectF(QPointF(start), QPointF(pos)).normalized()));
        } else if (mode_ == Mode::Drag && !click) {
            // A click in Drag mode does nothing; a drag pans by the whole offset in a single step.
            pan(pos - start);
        }
        update();
    }
    if (event->button() == Qt::LeftButton && grabbed_) {
        const auto [part, index] = *grabbed_;
        grabbed_.reset();
        if (Shape* shape = editor_->shape()) {
            Point to = screenToMap(QPointF(pos));
            try {
                // The release point goes from screen to map, then into the layer's system. If that
                // fails or throws, the vertex stays. moveVertex fires Editor::changed, which also
                // repaints.
                if (CoordinateTransform(cs_, shape->layer().cs()).tryApply(to))
                    editor_->moveVertex(part, index, to);
            } catch (const GisError&) {
            }
        }
        update();
    }
    emit mouseReleased(event->button(), event->modifiers(), pos);
}

void Viewer::wheelEvent(QWheelEvent* event)
{
    // The wheel has no built-in zoom; the listeners decide. The event is accepted so it does not
    // reach the parent.
    emit wheelTurned(event->angleDelta().y(), event->modifiers(), event->position().toPoint());
    event->accept();
}

void Viewer::keyPressEvent(QKeyEvent* event)
{
    // keyPressed is emitted for every key, including those the 3D view then uses.
    emit keyPressed(event->key(), event->modifiers());
    if (view3D_ && key3D(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Viewer::keyReleaseEvent(QKeyEvent* event)
{
    // Always re-emitted before Qt's default handling.
    emit keyReleased(event->key(), event->modifiers());
    QWidget::keyReleaseEvent(event);
}

}  // namespace gis
