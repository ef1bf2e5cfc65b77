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

namespace gis {

namespace {

// A press and release closer than this is a click, not a rectangle.
constexpr int kClickSlop = 3;

}  // namespace

Viewer::Viewer(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    flashTimer_.setSingleShot(true);
    flashTimer_.setInterval(400);
    connect(&flashTimer_, &QTimer::timeout, this, &Viewer::stopFlash);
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
    emit layerRemoved(gone.get());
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
    stale_ = true;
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
    syncedTransform().setVisibleExtent(extent);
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
    stale_ = true;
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
    // The picture is drawn again only when what it shows has changed (layers,
    // their revisions, the view; see signature()), so frequent refreshes are cheap.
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

Viewer::Signature Viewer::signature() const
{
    Signature s;
    for (int i = 0; i < layers_.count(); ++i)
        s.layers.emplace_back(&layers_.at(i), layers_.at(i).revision());
    s.size = transform_.viewSize();
    s.center = transform_.center();
    s.zoom = transform_.zoom();
    return s;
}

void Viewer::paintEvent(QPaintEvent*)
{
    syncedTransform();
    const qreal ratio = devicePixelRatioF();
    if (!isLocked()) {
        const Signature now = signature();
        if (stale_ || !pictureOf_ || !(*pictureOf_ == now) || picture_.isNull()) {
            picture_ = QImage((QSizeF(transform_.viewSize()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::white);
            QPainter p(&picture_);
            RenderLayers(p, layers_, transform_, renderOptions(logicalDpiX()));
            pictureOf_ = now;
            stale_ = false;
        }
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(QPointF(dragOffset_), picture_);
    drawOverlay(painter);
    painter.end();
    emit afterPaint();
}

void Viewer::drawOverlay(QPainter& painter)
{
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
    if (!FindShape(id))
        return;
    flashId_ = id;
    flashColor_ = color;
    flashTimer_.start();
    update();
}

void Viewer::stopFlash()
{
    flashTimer_.stop();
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
    if (event->button() == Qt::LeftButton && (mode_ == Mode::Zoom || mode_ == Mode::Drag)) {
        pressAt_ = pos;
        dragOffset_ = QPoint();
        zoomRect_.reset();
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
    emit mouseMoved(event->buttons(), event->modifiers(), pos);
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
