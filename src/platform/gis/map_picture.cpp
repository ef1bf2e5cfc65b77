/*
 * Keeps one cached image per drawn layer, plus one for the selection and one for the labels, and
 * composes them over the background into the picture that update answers. Each cache remembers
 * what it was drawn for (view key, layer revisions, the set of drawn layers) and is redrawn only
 * when that changes. When the view has only panned by whole pixels, a layer's image is shifted and
 * only the strips that came into view are drawn. Layers are keyed by address, so forget must be
 * called when a layer goes.
 */
#include "platform/gis/map_picture.h"

#include "platform/gis/layer.h"
#include "platform/gis/layer_list.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gis {

namespace {

bool isDrawn(const Layer& layer)
{
    // A layer that is off or fully transparent (100) gets no sheet and is left out of the picture.
    return layer.isActive() && layer.transparency() < 100;
}

// The value when it is a whole number (to a millionth), else none.
std::optional<int> whole(double value)
{
    const double rounded = std::round(value);
    // Values beyond a million also answer none, keeping the int cast in range: 12.0000004 gives
    // 12, while 12.3 gives none.
    if (std::abs(value - rounded) > 1e-6 || std::abs(rounded) > 1e6)
        return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace

QImage MapPicture::blank(const ViewKey& view) const
{
    // The image holds device pixels but paints in logical ones through its pixel ratio: 800x600 at
    // ratio 2 is 1600x1200.
    QImage image((QSizeF(view.size) * view.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(view.ratio);
    image.fill(Qt::transparent);
    return image;
}

void MapPicture::drawSheet(Sheet& sheet, const Layer& layer, const ViewTransform& view, const RenderOptions& options,
                           const ViewKey& key)
{
    // Whether the layer has labels is worked out again only when the layer changed or the sheet
    // was never drawn; a change of view alone keeps it.
    if (sheet.revision != layer.revision() || sheet.image.isNull())
        sheet.hasLabels = HasLabels(layer);
    sheet.revision = layer.revision();
    sheet.view = key;
    sheet.image = blank(key);
    QPainter painter(&sheet.image);
    RenderLayerShapes(painter, layer, view, options);
}

bool MapPicture::panSheet(Sheet& sheet, const Layer& layer, const ViewTransform& view, const RenderOptions& options,
                          const ViewKey& key)
{
    const ViewKey& was = sheet.view;
    // A raster's cells would not meet the strips' cells exactly: rasters are drawn whole.
    if (sheet.image.isNull() || sheet.revision != layer.revision() || !layer.asVector() || was.size != key.size ||
        was.zoom != key.zoom || was.ratio != key.ratio || was.dpi != key.dpi || key.camera || was.camera)
        return false;
    // The picture moves the opposite way to the centre.
    const std::optional<int> dx = whole((was.center.x - key.center.x) * key.zoom);
    const std::optional<int> dy = whole((key.center.y - was.center.y) * key.zoom);
    // The shift must also be whole in device pixels: at ratio 1.5, a 3-pixel shift is 4.5 device
    // pixels, so the sheet is redrawn instead.
    const std::optional<int> deviceDx = dx ? whole(*dx * key.ratio) : std::nullopt;
    const std::optional<int> deviceDy = dy ? whole(*dy * key.ratio) : std::nullopt;
    const int w = key.size.width();
    const int h = key.size.height();
    // A shift as large as the view leaves nothing to reuse, so the sheet is redrawn.
    if (!deviceDx || !deviceDy || std::abs(*dx) >= w || std::abs(*dy) >= h)
        return false;

    QImage moved = blank(key);
    QPainter painter(&moved);
    // Source mode copies the old pixels with their alpha instead of blending them over the
    // transparent image.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(*dx, *dy), sheet.image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The strips that came into view: a full-height one at the side, and one
    // at the top or bottom beside it (they must not overlap, or shapes on
    // both would be drawn twice).
    std::vector<QRect> strips;
    int left = 0, right = w;
    // With dx=30 on an 800-wide view, x 0..29 is the new strip, and a top or bottom strip then
    // spans only x 30..799.
    if (*dx > 0) {
        strips.emplace_back(0, 0, *dx, h);
        left = *dx;
    } else if (*dx < 0) {
        strips.emplace_back(w + *dx, 0, -*dx, h);
        right = w + *dx;
    }
    if (*dy > 0)
        strips.emplace_back(left, 0, right - left, *dy);
    else if (*dy < 0)
        strips.emplace_back(left, h + *dy, right - left, -*dy);
    for (const QRect& strip : strips) {
        if (strip.isEmpty())
            continue;
        // Each strip gets its own transform of the strip's size, centred on the map point under
        // the strip's centre in the new view, so shapes land where a full redraw would put them.
        ViewTransform part;
        part.setViewSize(strip.size());
        part.setZoom(key.zoom);
        part.setCenter(view.screenToMap(QRectF(strip).center()));
        painter.save();
        painter.translate(strip.topLeft());
        // The clip stops shapes that reach past the strip from painting over the shifted pixels.
        painter.setClipRect(QRect(QPoint(0, 0), strip.size()));
        RenderLayerShapes(painter, layer, part, options);
        painter.restore();
    }
    painter.end();
    sheet.image = std::move(moved);
    sheet.view = key;
    return true;
}

const QImage& MapPicture::update(const LayerList& layers, const ViewTransform& view, const RenderOptions& options,
                                 double ratio, const QColor& background)
{
    std::optional<Camera> camera;
    if (const Perspective* seen = view.perspective())
        camera = seen->camera();
    const ViewKey key{view.viewSize(), view.center(), view.zoom(), ratio, options.dpi, camera};
    bool changed = false;

    // Sheets of layers gone from the list are dropped.
    LayerState drawn;
    for (int i = 0; i < layers.count(); ++i) {
        const Layer& layer = layers.at(i);
        if (isDrawn(layer))
            drawn.emplace_back(&layer, layer.revision(), layer.selectionRevision());
    }
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        const bool kept = std::any_of(drawn.begin(), drawn.end(),
                                      [&](const auto& d) { return std::get<0>(d) == it->first; });
        it = kept ? std::next(it) : sheets_.erase(it);
    }

    LayerState labelled;
    for (const auto& [layer, revision, selection] : drawn) {
        Sheet& sheet = sheets_[layer];
        // A sheet is redrawn when it is new, when its layer changed or when the view key differs;
        // panSheet is tried first and declines unless only the centre moved.
        if (sheet.image.isNull() || sheet.revision != revision || !(sheet.view == key)) {
            if (!panSheet(sheet, *layer, view, options, key))
                drawSheet(sheet, *layer, view, options, key);
            changed = true;
        }
        if (sheet.hasLabels)
            labelled.emplace_back(layer, revision, 0);
    }

    // The selection over every layer.
    auto selectionNow = std::make_tuple(key, options.selection, drawn);
    // drawn holds each layer's selection revision, so a change of what is selected also redraws
    // this image.
    if (!selectionOf_ || !(*selectionOf_ == selectionNow)) {
        // No sheet is kept while nothing is selected.
        const bool any = std::any_of(drawn.begin(), drawn.end(), [](const auto& d) {
            const LayerVector* vector = std::get<0>(d)->asVector();
            if (!vector)
                return false;
            for (int i = 0; i < vector->shapeCount(); ++i)
                if (vector->shapeAt(i).isSelected())
                    return true;
            return false;
        });
        selection_ = any ? blank(key) : QImage();
        selectionEmpty_ = !any;
        if (any) {
            QPainter painter(&selection_);
            // When RenderSelection answers false, the image is kept but left out of the
            // composition.
            selectionEmpty_ = !RenderSelection(painter, layers, view, options);
        }
        selectionOf_ = std::move(selectionNow);
        changed = true;
    }

    // The labels, placed over all layers once per view.
    auto labelsNow = std::make_pair(key, labelled);
    if (!labelsOf_ || !(*labelsOf_ == labelsNow)) {
        labelsEmpty_ = labelled.empty();
        labels_ = labelsEmpty_ ? QImage() : blank(key);
        if (!labelsEmpty_) {
            QPainter painter(&labels_);
            RenderLabels(painter, layers, view, options);
        }
        labelsOf_ = std::move(labelsNow);
        changed = true;
    }

    auto composedNow = std::make_tuple(key, drawn, background.rgba());
    // Any redrawn sheet, selection or label image forces a new composition; otherwise only a new
    // view, a different set of drawn layers or a new background does.
    if (changed || !composedOf_ || !(*composedOf_ == composedNow) || composed_.isNull()) {
        composed_ = blank(key);
        composed_.fill(background);
        QPainter painter(&composed_);
        for (const auto& [layer, revision, selection] : drawn) {
            // Transparency 25 gives opacity 0.75; layers are painted in list order, so the first
            // ends up at the bottom.
            painter.setOpacity((100 - layer->transparency()) / 100.0);
            painter.drawImage(QPointF(0, 0), sheets_[layer].image);
        }
        painter.setOpacity(1);
        if (!selectionEmpty_)
            painter.drawImage(QPointF(0, 0), selection_);
        if (!labelsEmpty_)
            painter.drawImage(QPointF(0, 0), labels_);
        painter.end();
        composedOf_ = std::move(composedNow);
    }
    return composed_;
}

void MapPicture::forget(const Layer* layer)
{
    sheets_.erase(layer);
    // The same address may come back as another layer: nothing drawn from it stays.
    selectionOf_.reset();
    labelsOf_.reset();
    composedOf_.reset();
}

void MapPicture::clear()
{
    // Dropping every remembered state makes the next update redraw the selection, labels and
    // composition as well as every sheet.
    sheets_.clear();
    selectionOf_.reset();
    labelsOf_.reset();
    composedOf_.reset();
}

}  // namespace gis
