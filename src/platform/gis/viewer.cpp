#include "platform/gis/viewer.h"

#include "platform/gis/layer.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace gis {

namespace {

// A press and release closer than this is a click, not a rectangle.
constexpr int kClickSlop = 3;
constexpr double kOnePlaceScale = 50000;  // 1:50,000 around a lone point

// The 3D camera: pitch from the vertical, horizontal field of view, and the
// nearest ground drawn as a fraction of the camera's height.
const double kPitch = std::atan(1.0);
const double kHalfFov = std::atan(1.0) * 2 / 3;
constexpr double kNear = 0.05;

}  // namespace

Viewer::Viewer(QWidget* parent) : QWidget(parent), editor_(std::make_unique<Editor>())
{
    connect(editor_.get(), &Editor::changed, this, [this] {
        grabbed_.reset();
        update();
    });
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    flashTimer_.setSingleShot(true);
    flashTimer_.setInterval(400);
    connect(&flashTimer_, &QTimer::timeout, this, &Viewer::flashTimeout);
    shapeRemovedSub_ = OnShapeRemoved([this](const Shape& shape) { onShapeRemoved(shape); });
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    horizontal_->hide();
    vertical_->hide();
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
    const bool first = layers_.isEmpty();
    Layer& added = layers_.at(layers_.add(std::move(layer)));
    if (first && cs_.isUnknown() && !added.cs().isUnknown())
        cs_ = added.cs();
    updateMap();
    return added;
}

std::unique_ptr<Layer> Viewer::takeLayer(int index)
{
    std::unique_ptr<Layer> gone = layers_.take(index);
    cache_.forget(gone.get());
    picture_.forget(gone.get());
    emit layerRemoved(gone.get());
    hideHint();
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
    removing_ = gone.get();
    gone.reset();
    removing_ = nullptr;
}

void Viewer::clearLayers()
{
    while (!layers_.isEmpty())
        removeLayer(layers_.count() - 1);
}

void Viewer::close()
{
    clearLayers();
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
    if (owner != removing_ && layers_.indexOf(owner) < 0)
        return;
    if (shape.id() == flashId_)
        stopFlash();
    emit shapeRemoved(shape.id());
}

void Viewer::setCs(CoordinateSystem cs)
{
    cs_ = std::move(cs);
    picture_.clear();
    updateMap();
}

// --- extents and zoom ---

QSize Viewer::mapAreaSize() const
{
    QSize area = size();
    if (scrollBars_)
        area -= QSize(vertical_->sizeHint().width(), horizontal_->sizeHint().height());
    return QSize(std::max(area.width(), 1), std::max(area.height(), 1));
}

ViewTransform& Viewer::syncedTransform() const
{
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
    Extent total = extent();
    total.include(visible);
    const double z = t.zoom();
    auto pixels = [](double v) { return static_cast<int>(std::clamp(std::lround(v), -1000000000L, 1000000000L)); };
    syncingBars_ = true;
    horizontal_->setRange(0, std::max(0, pixels((total.width() - visible.width()) * z)));
    horizontal_->setPageStep(std::max(1, pixels(visible.width() * z)));
    horizontal_->setValue(pixels((visible.xmin - total.xmin) * z));
    vertical_->setRange(0, std::max(0, pixels((total.height() - visible.height()) * z)));
    vertical_->setPageStep(std::max(1, pixels(visible.height() * z)));
    vertical_->setValue(pixels((total.ymax - visible.ymax) * z));
    syncingBars_ = false;
    barValues_ = QPoint(horizontal_->value(), vertical_->value());
}

void Viewer::scrolled()
{
    if (syncingBars_)
        return;
    // Only the bar that moved moves the view, by the pixels it moved.
    const QPointF moved(horizontal_->value() - barValues_.x(), vertical_->value() - barValues_.y());
    barValues_ = QPoint(horizontal_->value(), vertical_->value());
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
    if (extent.isEmpty() || extent.isWholeWorld())
        return;
    ViewTransform& view = syncedTransform();
    if (extent.width() <= 0 && extent.height() <= 0) {
        // One place (a layer of one point, sites all at one spot): a view
        // around it at 1:50,000, where its surroundings can be read.
        view.setCenter(extent.center());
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
    return transform().scale(logicalDpiX(), MetresPerUnit(cs_));
}

void Viewer::setMode(Mode mode)
{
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
    for (int i = layers_.count() - 1; i >= 0; --i) {
        Layer& layer = layers_.at(i);
        LayerVector* vector = layer.asVector();
        if (!vector || !layer.isActive())
            continue;
        Point p = map;
        double tol = tolerance;
        try {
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
    options.cache = &cache_;
    return options;
}

void Viewer::render(QPainter& painter, const Extent& extent, QSize size) const
{
    const QPaintDevice* device = painter.device();
    RenderLayers(painter, layers_, extent, size, renderOptions(device ? device->logicalDpiX() : 96));
}

QImage Viewer::picture() const
{
    const ViewTransform& t = transform();
    QImage image(t.viewSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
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
    ++lockCount_;
}

void Viewer::unlock()
{
    if (lockCount_ == 0)
        return;
    if (--lockCount_ == 0)
        update();
}

void Viewer::paintEvent(QPaintEvent*)
{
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
        painter.drawImage(QPointF(dragOffset_), picture_.current());
        drawOverlay(painter);
    }
    painter.end();
    emit afterPaint();
}

// --- 3D view ---

void Viewer::setView3D(bool on)
{
    if (on && !view3D_) {
        const Extent visible = visibleExtent();
        double height = std::max(visible.width(), visible.height());
        if (!(height > 0) || !std::isfinite(height))
            height = 1;
        const Point c = visible.center();
        camera_ = Camera{c.x, c.y - height * std::tan(kPitch), height};
    }
    view3D_ = on;
    pressAt_.reset();
    zoomRect_.reset();
    dragOffset_ = QPoint();
    grabbed_.reset();
    update();
}

void Viewer::setCamera(const Camera& camera)
{
    if (!std::isfinite(camera.x) || !std::isfinite(camera.y) || !std::isfinite(camera.z) || camera.z <= 0)
        return;
    camera_ = camera;
    update();
}

void Viewer::setUniverseColor(const QColor& color)
{
    universe_ = color;
    update();
}

std::optional<QPointF> Viewer::project3D(Point map) const
{
    const QSize area = mapAreaSize();
    const double sa = std::sin(kPitch);
    const double ca = std::cos(kPitch);
    const double dx = map.x - camera_.x;
    const double dy = map.y - camera_.y;
    const double dz = -camera_.z;
    // Along the view (0, sin, -cos) and along the camera's up (0, cos, sin).
    const double depth = dy * sa - dz * ca;
    if (!(depth >= kNear * camera_.z * 0.999))
        return std::nullopt;
    const double up = dy * ca + dz * sa;
    const double focal = area.width() / 2.0 / std::tan(kHalfFov);
    return QPointF(area.width() / 2.0 + focal * dx / depth, area.height() / 2.0 - focal * up / depth);
}

void Viewer::paint3D(QPainter& painter)
{
    painter.fillRect(rect(), universe_);
    // The ground in front of the camera's near limit: a rectangle, as the camera looks north.
    Extent ground = extent();
    if (ground.isEmpty())
        return;
    const double nearY =
        camera_.y + camera_.z * (kNear - std::cos(kPitch)) / std::sin(kPitch);
    ground.ymin = std::max(ground.ymin, nearY);
    if (!(ground.ymax > ground.ymin) || !(ground.xmax > ground.xmin))
        return;
    const QSize area = mapAreaSize();
    const double longSide = std::min(2048, 2 * std::max(area.width(), area.height()));
    const double aspect = ground.width() / ground.height();
    const QSize size = aspect >= 1 ? QSize(int(longSide), std::max(1, int(longSide / aspect)))
                                   : QSize(std::max(1, int(longSide * aspect)), int(longSide));
    const ViewTransform flat = ViewTransform::Fitted(ground, size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        RenderLayers(p, layers_, flat, renderOptions(logicalDpiX()));
    }
    QPolygonF from;
    QPolygonF to;
    for (const QPointF corner : {QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                                 QPointF(0, size.height())}) {
        Point onMap = flat.screenToMap(corner);
        onMap.y = std::max(onMap.y, nearY);
        const std::optional<QPointF> seen = project3D(onMap);
        if (!seen)
            return;
        from << corner;
        to << *seen;
    }
    QTransform warp;
    if (!QTransform::quadToQuad(from, to, warp))
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(warp);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

std::vector<std::vector<QPointF>> Viewer::editedVertices() const
{
    std::vector<std::vector<QPointF>> result;
    const Shape* shape = editor_->shape();
    if (!shape)
        return result;
    std::optional<CoordinateTransform> toMap;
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
        const bool current = static_cast<int>(part) == editor_->currentPart();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(current ? QColor(255, 0, 0) : QColor(255, 255, 255));
        for (const QPointF& v : vertices[part])
            painter.drawRect(QRectF(v - QPointF(3, 3), QSizeF(6, 6)));
    }
    if (grabbed_) {
        const auto [part, index] = *grabbed_;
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
    stopFlash();
    flashColor_ = color;
    flashQueue_ = std::move(ids);
    nextFlash();
}

void Viewer::nextFlash()
{
    // Shapes that went meanwhile are passed over.
    while (!flashQueue_.empty()) {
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
    std::vector<ShapeId> rest = std::move(flashQueue_);
    stopFlash();
    flashQueue_ = std::move(rest);
    nextFlash();
}

void Viewer::stopFlash()
{
    flashTimer_.stop();
    flashQueue_.clear();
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
    const QSize size(metrics.horizontalAdvance(hint_->text) + 8, metrics.height() + 4);
    return QRect(hint_->at + QPoint(10, 10), size);
}

// --- mouse and keys ---

void Viewer::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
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
                if (distance <= best) {
                    best = distance;
                    grabbed_ = std::make_pair(int(part), int(i));
                }
            }
        grabbedTo_ = pos;
    }
    emit mousePressed(event->button(), event->modifiers(), pos);
}

void Viewer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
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
    if (event->button() == Qt::LeftButton && pressAt_) {
        const QPoint start = *pressAt_;
        pressAt_.reset();
        zoomRect_.reset();
        dragOffset_ = QPoint();
        const bool click = std::abs(pos.x() - start.x()) <= kClickSlop && std::abs(pos.y() - start.y()) <= kClickSlop;
        if (mode_ == Mode::Zoom && !layers_.isEmpty()) {
            if (click)
                zoomBy(2, pos);
            else
                setVisibleExtent(transform().screenToMap(QRectF(QPointF(start), QPointF(pos)).normalized()));
        } else if (mode_ == Mode::Drag && !click) {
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
    emit wheelTurned(event->angleDelta().y(), event->modifiers(), event->position().toPoint());
    event->accept();
}

void Viewer::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(event->key(), event->modifiers());
    QWidget::keyPressEvent(event);
}

void Viewer::keyReleaseEvent(QKeyEvent* event)
{
    emit keyReleased(event->key(), event->modifiers());
    QWidget::keyReleaseEvent(event);
}

}  // namespace gis
