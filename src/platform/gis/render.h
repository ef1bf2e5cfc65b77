#pragma once
// Drawing layers: one synchronous pass over the active layers in list order,
// used by the viewer, and by anything that needs the map as a picture (minimap,
// printing, clipboard, tests rendering into a QImage).

#include "platform/gis/coordinate_system.h"
#include "platform/gis/types.h"

#include <QColor>
#include <QRectF>
#include <QSize>

#include <memory>
#include <vector>

class QPainter;

namespace gis {

class LabelTextCache;
class Layer;
class LayerList;
class Shape;
class ViewTransform;

// How selected shapes are drawn. Width follows the sign rule of draw_params.h.
struct SelectionStyle {
    QColor color{255, 0, 255};
    int width = -2;
    int transparency = 0;  // 0 opaque .. 100 invisible
    bool outlineOnly = false;
    bool operator==(const SelectionStyle&) const = default;
};

// Coordinates of layers in another system than the map's, converted once and
// kept between frames until the layer changes (any change of its revision) or
// either system does. Entries are keyed by layer: whoever owns the cache forgets
// a layer before it is destroyed (the viewer does so for its layers).
class RenderCache {
public:
    RenderCache();
    ~RenderCache();
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;
    void forget(const Layer* layer);
    void clear();
    // Label texts, measured and drawn once each.
    LabelTextCache& labelTexts();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

struct RenderOptions {
    // The map's system: layers in another known system are converted into it.
    CoordinateSystem cs;
    SelectionStyle selection;
    // Dots per inch of the target: twips use it, and pixel sizes grow with it
    // beyond 96 so that a printout looks like the screen.
    double dpi = 96;
    // Optional: keeps converted coordinates between calls.
    RenderCache* cache = nullptr;
};

// Pixels on the target for a size or width under the sign rule (0 for 0).
double SizeToPixels(int value, double dpi);

// Draws the active layers in order into the rectangle (0, 0, size) of the
// painter, showing the extent whole and centred, then the selection and the
// labels over them.
void RenderLayers(QPainter& painter, const LayerList& layers, const Extent& extent, QSize size,
                  const RenderOptions& options);
// The same with a ready transform (its view size is the rectangle drawn).
void RenderLayers(QPainter& painter, const LayerList& layers, const ViewTransform& transform,
                  const RenderOptions& options);

// A frame in its parts, which the viewer keeps as pictures and lays over one
// another in this order (RenderLayers draws them all):
// one layer's shapes and charts, at full opacity (the layer's transparency is
// applied when the sheet is laid over the map);
void RenderLayerShapes(QPainter& painter, const Layer& layer, const ViewTransform& transform,
                       const RenderOptions& options);
// the selected shapes of the drawn layers in the selection style, over every
// layer (false when no shape is selected);
bool RenderSelection(QPainter& painter, const LayerList& layers, const ViewTransform& transform,
                     const RenderOptions& options);
// the labels of the drawn layers, placed over the whole view so that none covers
// another or crosses the view's edge: the topmost layer's first, then each
// layer's in its shapes' order. Answers the labels placed, with the boxes they
// took (halo included).
struct PlacedLabel {
    ShapeId shape = 0;
    QRectF box;
};
std::vector<PlacedLabel> RenderLabels(QPainter& painter, const LayerList& layers, const ViewTransform& transform,
                                 const RenderOptions& options);
// Whether the layer or one of its shapes names a label.
bool HasLabels(const Layer& layer);

// Draws one shape whole in a single colour (fill and outline), for flashing;
// `mapCs` is the system the transform is in.
void DrawShapeHighlight(QPainter& painter, const Shape& shape, const ViewTransform& transform,
                        const CoordinateSystem& mapCs, const QColor& color, double dpi = 96);

// Colour of a chart's slice or bar by its position (0 first), repeating after eight.
QColor ChartColor(int index);

}  // namespace gis
