/*
 * Lists the viewer's layers in a legend, shows shape attributes in a table, and draws a scale bar
 * and a north arrow for the map. Each legend row stores its layer's address as an integer and
 * resolves it back through the viewer, so a row whose layer has left the viewer yields null
 * instead of a dangling pointer. The `filling_` flag marks the legend's own changes to rows and
 * checks, so only user actions toggle layers or change the current layer. The attributes panel
 * keeps shape ids, not pointers, and looks each one up again on every fill. The scale bar repaints
 * on each zoom change of its viewer.
 */
#include "map/map_controls.h"

#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/view_transform.h"
#include "platform/gis/viewer.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace gismap {

// ---------------------------------------------------------------- legend

Legend::Legend(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setColumnCount(1);
    // setText and setCheckState inside refresh also raise itemChanged; the filling_ guard keeps a
    // refresh from writing check states back into the layers.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_)
            return;
        if (gis::Layer* layer = layerOf(item)) {
            layer->setActive(item->checkState(0) == Qt::Checked);
            if (viewer_)
                viewer_->updateMap();
        }
    });
    // A null item comes from clearing the tree and is ignored, so emptying the legend does not
    // drop the current layer.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_ || !item)
            return;
        changeCurrent(layerOf(item));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (gis::Layer* layer = layerOf(item))
            emit propertiesRequested(layer);
    });
}

void Legend::changeCurrent(gis::Layer* layer)
{
    // Setting the same layer again emits nothing, which keeps currentLayerChanged to one emission
    // per actual change.
    if (layer == current_)
        return;
    current_ = layer;
    emit currentLayerChanged(current_);
}

void Legend::setViewer(gis::Viewer* viewer)
{
    // Drops every connection from the old viewer to this legend, including the layerRemoved
    // handler below.
    if (viewer_)
        disconnect(viewer_, nullptr, this, nullptr);
    viewer_ = viewer;
    // The old current layer belongs to the old viewer, so it is forgotten without a signal.
    current_ = nullptr;
    if (viewer_)
        connect(viewer_, &gis::Viewer::layerRemoved, this, [this](gis::Layer* layer) {
            // Refreshing first drops the removed layer's row; current_ is then only compared by
            // address, never dereferenced.
            refresh();
            if (layer == current_)
                changeCurrent(nullptr);
        });
    refresh();
}

void Legend::setCurrentLayer(gis::Layer* layer)
{
    // A layer not held by the viewer counts as null, so passing one clears both the selection and
    // the current layer.
    gis::Layer* shown = viewer_ && layer && viewer_->layerIndex(layer) >= 0 ? layer : nullptr;
    selectRowOf(shown);
    changeCurrent(shown);
}

gis::Layer* Legend::layerOf(const QTreeWidgetItem* item) const
{
    if (!item || !viewer_)
        return nullptr;
    // The stored address is only compared by layerIndex; the returned pointer comes from the
    // viewer itself, never from the item.
    const auto* wanted = reinterpret_cast<const gis::Layer*>(item->data(0, Qt::UserRole).value<quintptr>());
    const int index = viewer_->layerIndex(wanted);  // only layers still in the viewer
    return index >= 0 ? viewer_->layerAt(index) : nullptr;
}

void Legend::selectRowOf(const gis::Layer* layer)
{
    // Without the flag, setCurrentItem would raise currentItemChanged and go through changeCurrent
    // a second time.
    filling_ = true;
    QTreeWidgetItem* row = nullptr;
    // A null layer matches no row, so the current item is cleared.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (layer && layerOf(topLevelItem(i)) == layer)
            row = topLevelItem(i);
    setCurrentItem(row);
    if (!row)
        clearSelection();
    filling_ = false;
}

void Legend::refresh()
{
    filling_ = true;
    std::vector<gis::Layer*> shown;  // top row first
    // The loop runs from the viewer's last index down to 0, so the viewer's last layer becomes the
    // top row.
    if (viewer_)
        for (int i = viewer_->layerCount() - 1; i >= 0; --i)
            if (!viewer_->layerAt(i)->hideFromLegend())
                shown.push_back(viewer_->layerAt(i));
    // The rows stay when they list the same layers: a row rebuilt under the
    // mouse would lose a double click begun on it (the click that made its
    // layer current refreshes the legend).
    bool same = topLevelItemCount() == int(shown.size());
    for (int row = 0; same && row < topLevelItemCount(); ++row)
        same = topLevelItem(row)->data(0, Qt::UserRole).value<quintptr>() == reinterpret_cast<quintptr>(shown[row]);
    if (!same) {
        clear();
        for (gis::Layer* layer : shown) {
            auto* item = new QTreeWidgetItem(this);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(layer)));
        }
    }
    // Names and tick states are written on every refresh, because a kept row may list a layer that
    // was renamed or switched on or off.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        item->setText(0, QString::fromStdString(shown[row]->name()));
        item->setCheckState(0, shown[row]->isActive() ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    // If the current layer is hidden from the legend, no row matches and the selection is cleared,
    // but current_ stays as it was.
    selectRowOf(current_);
    viewport()->update();
}

QStringList Legend::layerNames() const
{
    QStringList names;
    for (int i = 0; i < topLevelItemCount(); ++i)
        names << topLevelItem(i)->text(0);
    return names;
}

// ---------------------------------------------------------------- attributes

AttributesPanel::AttributesPanel(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
}

void AttributesPanel::showShape(const gis::Shape& shape)
{
    single_ = true;
    shown_ = {shape.id()};
    fill();
}

void AttributesPanel::showSelected(const gis::LayerVector& layer)
{
    single_ = false;
    // This stores the layer's selection as it is now; shapes selected later appear only after
    // another showSelected.
    shown_ = layer.selectedIds();
    fill();
}

void AttributesPanel::clearAll()
{
    // single_ is left alone; with no ids, fill returns before it is read.
    shown_.clear();
    fill();
}

void AttributesPanel::refresh()
{
    fill();
}

void AttributesPanel::fill()
{
    // clear() drops both the items and the header labels, so the column count is reset as well.
    clear();
    setRowCount(0);
    setColumnCount(0);
    std::vector<const gis::Shape*> shapes;
    // Ids whose shape can no longer be found are skipped. If none remain, the table stays empty.
    for (gis::ShapeId id : shown_)
        if (const gis::Shape* shape = gis::FindShape(id))
            shapes.push_back(shape);
    if (shapes.empty())
        return;
    // The field list comes from the first shape's layer. showSelected takes every id from a single
    // layer, so this list fits every row.
    const auto& fields = shapes.front()->layer().fields();
    auto cell = [](const std::string& text) { return new QTableWidgetItem(QString::fromStdString(text)); };
    if (single_) {
        setColumnCount(2);
        setHorizontalHeaderLabels({tr("Field"), tr("Value")});
        setRowCount(static_cast<int>(fields.size()));
        for (int r = 0; r < rowCount(); ++r) {
            setItem(r, 0, cell(fields[r].name));
            setItem(r, 1, cell(shapes.front()->fieldText(fields[r].name)));
        }
        return;
    }
    setColumnCount(static_cast<int>(fields.size()));
    QStringList headers;
    for (const auto& field : fields)
        headers << QString::fromStdString(field.name);
    setHorizontalHeaderLabels(headers);
    setRowCount(static_cast<int>(shapes.size()));
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            setItem(r, c, cell(shapes[r]->fieldText(fields[c].name)));
}

// ---------------------------------------------------------------- scale bar

ScaleBarLength ChooseScaleBar(double metresPerPixel, double maxPixels)
{
    // The negated comparisons also reject NaN, which fails every comparison. Bad input yields a
    // zero bar.
    if (!(metresPerPixel > 0) || !std::isfinite(metresPerPixel) || !(maxPixels >= 1))
        return {};
    const double maxMetres = metresPerPixel * maxPixels;
    // This is the largest power of ten not above maxMetres, e.g. 450 m gives 100.
    double power = std::pow(10.0, std::floor(std::log10(maxMetres)));
    double best = power;
    // The steps rise, so the last one that fits wins: 3 m per pixel and 150 px give 450 m, 500 is
    // too long, and 200 m at 66.7 px is chosen.
    for (double step : {1.0, 2.0, 5.0})
        if (step * power <= maxMetres)
            best = step * power;
    return {best, best / metresPerPixel};
}

ScaleBar::ScaleBar(QWidget* parent) : QWidget(parent)
{
    // Clicks pass through to the map underneath the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(160, 36);
}

void ScaleBar::setViewer(gis::Viewer* viewer)
{
    if (viewer_)
        disconnect(viewer_, nullptr, this, nullptr);
    viewer_ = viewer;
    if (viewer_)
        connect(viewer_, &gis::Viewer::zoomChanged, this, qOverload<>(&QWidget::update));
    update();
}

ScaleBarLength ScaleBar::current() const
{
    if (!viewer_ || viewer_->isEmpty())
        return {};
    // Dividing the metres in one map unit by the zoom gives the ground metres one pixel spans.
    const double metresPerPixel = gis::MetresPerUnit(viewer_->cs()) / viewer_->zoom();
    // The 10 px taken off leaves a 5 px margin on each side, matching `left` in paintEvent.
    return ChooseScaleBar(metresPerPixel, width() - 10);
}

void ScaleBar::paintEvent(QPaintEvent*)
{
    const ScaleBarLength bar = current();
    if (bar.pixels <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double left = 5;
    const double base = height() - 8;
    // Lengths from 1000 m upward are written in kilometres, e.g. 2000 m prints "2 km".
    const QString text = bar.metres >= 1000 ? QStringLiteral("%1 km").arg(bar.metres / 1000)
                                            : QStringLiteral("%1 m").arg(bar.metres);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(left, base), QPointF(left + bar.pixels, base));
    painter.drawLine(QPointF(left, base - 5), QPointF(left, base));
    painter.drawLine(QPointF(left + bar.pixels, base - 5), QPointF(left + bar.pixels, base));
    // The label is centred over the bar in the band above the 5 px end ticks.
    painter.drawText(QRectF(left, 0, bar.pixels, base - 6), Qt::AlignHCenter | Qt::AlignBottom, text);
}

// ---------------------------------------------------------------- north arrow

NorthArrow::NorthArrow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(40, 56);
}

void NorthArrow::setViewer(gis::Viewer* viewer)
{
    viewer_ = viewer;
    update();
}

void NorthArrow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    // The top 30 % holds the "N". Both halves share the apex and an inner point at 75 % of the
    // height; the left half is filled black, the right half white.
    const double top = h * 0.3;
    QPainterPath left;
    left.moveTo(w / 2, top);
    left.lineTo(w * 0.2, h - 4);
    left.lineTo(w / 2, h * 0.75);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(w / 2, top);
    right.lineTo(w * 0.8, h - 4);
    right.lineTo(w / 2, h * 0.75);
    right.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(left);
    painter.setBrush(Qt::white);
    painter.drawPath(right);
    painter.drawText(QRectF(0, 0, w, top), Qt::AlignCenter, QStringLiteral("N"));
}

}  // namespace gismap
