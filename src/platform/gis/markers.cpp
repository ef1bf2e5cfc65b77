/*
 * Draws one point symbol with a QPainter from a half-width h, so each shape spans 2h around the
 * centre. The two crosses go through drawCross as bare strokes, with an optional wider
 * under-stroke. Every other style sets the outline pen and fill brush once, then draws a circle,
 * one of four triangles or, for any other style, a box.
 */
#include "platform/gis/markers.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>

namespace gis {

namespace {

// A zero or negative width means no pen, so the filled shape shows no outline at all.
QPen outlinePen(const QColor& outline, double width)
{
    if (width <= 0)
        return QPen(Qt::NoPen);
    QPen pen(outline, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void drawCross(QPainter& painter, QPointF c, double h, bool diagonal, const QColor& fill,
               const QColor& outline, double outlineWidth)
{
    QLineF a, b;
    if (diagonal) {
        a = QLineF(c.x() - h, c.y() - h, c.x() + h, c.y() + h);
        b = QLineF(c.x() - h, c.y() + h, c.x() + h, c.y() - h);
    } else {
        a = QLineF(c.x() - h, c.y(), c.x() + h, c.y());
        b = QLineF(c.x(), c.y() - h, c.x(), c.y() + h);
    }
    // A cross has no inside: its strokes carry the marker colour, and the
    // outline is a wider stroke in the outline colour beneath them.
    const double stroke = std::max(1.0, h / 2.5);
    painter.setBrush(Qt::NoBrush);
    if (outlineWidth > 0) {
        // The under-stroke is wider by the outline on each side, and square caps carry it past the
        // tips. For example, h = 5 gives a 2-pixel stroke, and an outline of 1 makes a 4-pixel
        // stroke beneath it.
        QPen under(outline, stroke + 2 * outlineWidth, Qt::SolidLine, Qt::SquareCap);
        painter.setPen(under);
        painter.drawLine(a);
        painter.drawLine(b);
    }
    painter.setPen(QPen(fill, stroke, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(a);
    painter.drawLine(b);
}

}  // namespace

void DrawMarker(QPainter& painter, QPointF c, MarkerStyle style, double size, const QColor& fill,
                const QColor& outline, double outlineWidth)
{
    // Sizes under one pixel are raised to one, so h is at least 0.5. For example, size 9 gives h =
    // 4.5.
    const double h = std::max(size, 1.0) / 2.0;
    switch (style) {
    case MarkerStyle::Cross:
        drawCross(painter, c, h, false, fill, outline, outlineWidth);
        return;
    case MarkerStyle::DiagCross:
        drawCross(painter, c, h, true, fill, outline, outlineWidth);
        return;
    default:
        break;
    }
    // Crosses have returned above, so from here on every style is a filled shape sharing this pen
    // and brush.
    painter.setPen(outlinePen(outline, outlineWidth));
    painter.setBrush(fill);
    switch (style) {
    case MarkerStyle::Circle:
        painter.drawEllipse(c, h, h);
        return;
    case MarkerStyle::TriangleUp:
        painter.drawPolygon(QPolygonF({{c.x() - h, c.y() + h}, {c.x() + h, c.y() + h}, {c.x(), c.y() - h}}));
        return;
    case MarkerStyle::TriangleDown:
        painter.drawPolygon(QPolygonF({{c.x() - h, c.y() - h}, {c.x() + h, c.y() - h}, {c.x(), c.y() + h}}));
        return;
    case MarkerStyle::TriangleLeft:
        painter.drawPolygon(QPolygonF({{c.x() + h, c.y() - h}, {c.x() + h, c.y() + h}, {c.x() - h, c.y()}}));
        return;
    case MarkerStyle::TriangleRight:
        painter.drawPolygon(QPolygonF({{c.x() - h, c.y() - h}, {c.x() - h, c.y() + h}, {c.x() + h, c.y()}}));
        return;
    default:
        // Any style not listed above lands here as the box of side 2h.
        painter.drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
        return;
    }
}

}  // namespace gis
