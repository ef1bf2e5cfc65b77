#pragma once
// Point symbols drawn by the renderer, the viewer's overlay and the legend.
#include "platform/gis/types.h"

#include <QColor>
#include <QPointF>

class QPainter;

namespace gis {

// Draws one marker (a style outside the eight draws as a box) of `size` pixels (its full width) centred on `centre`.
// Filled shapes take `fill` inside and `outline` around; the two crosses are
// strokes only and draw in `fill` (their outline, when wider, goes under).
void DrawMarker(QPainter& painter, QPointF centre, MarkerStyle style, double size,
                const QColor& fill, const QColor& outline, double outlineWidth);

}  // namespace gis
