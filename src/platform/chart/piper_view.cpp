/*
 * Draws a diagram of lines, texts, filled outlines and groups of round points, with an optional
 * title above and a legend at the right. Callers add items in data units, and each add or clear
 * calls update() to request a repaint. On every paint, extent() takes the box around all items and
 * fits it into diagramArea() with one scale for both axes, with y growing upward. toPixel() maps
 * data points to pixels through that fit. Layout is never cached, so each mapping call recomputes
 * the extent from every stored item.
 */
#include "platform/chart/piper_view.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace chart {

namespace {

constexpr int kMargin = 10;
constexpr int kLegendSymbol = 10;

}  // namespace

PiperView::PiperView(QWidget* parent) : QWidget(parent)
{
    // The title font is bold, and the window palette is white so that the widget fills its own
    // background.
    titleFont.setBold(true);
    titleFont.setPointSize(12);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void PiperView::clear()
{
    lines_.clear();
    texts_.clear();
    outlines_.clear();
    groups_.clear();
    legendTitle.clear();
    update();
}

void PiperView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first, then the signal fires, once for each double click.
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void PiperView::addLine(QPointF from, QPointF to, const QPen& pen)
{
    lines_.push_back({from, to, pen});
    update();
}

void PiperView::addText(const QRectF& rect, const QString& text, const QFont& font)
{
    // The rect is normalized when stored, so extent() and paintEvent can rely on a positive width
    // and height.
    texts_.push_back({rect.normalized(), text, font});
    update();
}

void PiperView::addOutline(const QPolygonF& polygon, const QPen& pen, const QBrush& brush)
{
    outlines_.push_back({polygon, pen, brush});
    update();
}

int PiperView::addGroup(const QString& groupTitle, bool inLegend, int transparency)
{
    groups_.push_back({groupTitle, inLegend, transparency, {}});
    update();
    // The returned index is what addPoint expects; indices go 0, 1, 2 in the order the groups were
    // added.
    return static_cast<int>(groups_.size()) - 1;
}

void PiperView::addPoint(int group, QPointF at, double radius, const QColor& colour, const QString& label)
{
    groups_.at(static_cast<std::size_t>(group)).points.push_back({at, radius, colour, label});
    update();
}

QRectF PiperView::extent() const
{
    QRectF box;
    const auto add = [&box](const QRectF& r) { box = box.isNull() ? r : box.united(r); };
    for (const Line& l : lines_)
        add(QRectF(l.from, l.to).normalized());
    for (const Text& t : texts_)
        add(t.rect);
    for (const Outline& o : outlines_)
        add(o.polygon.boundingRect());
    for (const Group& g : groups_)
        for (const Point& p : g.points)
            add(QRectF(p.at, p.at));
    // A point or a line alone still gets a scale.
    if (box.width() <= 0)
        box.adjust(-0.5, 0, 0.5, 0);
    if (box.height() <= 0)
        box.adjust(0, -0.5, 0, 0.5);
    // Zero sizes are widened to one unit around the centre, so a single point at (3, 4) gives the
    // box (2.5, 3.5) to (3.5, 4.5).
    return box;
}

int PiperView::titleHeight() const
{
    return titleVisible && !title.isEmpty() ? QFontMetrics(titleFont).height() + kMargin : 0;
}

int PiperView::legendWidth() const
{
    if (!legendVisible)
        return 0;
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QString& line : legendTitle)
        width = std::max(width, metrics.horizontalAdvance(line));
    for (const Group& g : groups_) {
        if (!g.inLegend)
            continue;
        for (const Point& p : g.points)
            width = std::max(width, kLegendSymbol + 4 + (legendTexts ? metrics.horizontalAdvance(p.label) : 0));
    }
    // Each listed point takes a 10-pixel symbol, a 4-pixel gap and, if shown, its label's width;
    // with nothing to list the legend takes no room.
    return width > 0 ? width + 2 * kMargin : 0;
}

QRectF PiperView::diagramArea() const
{
    return QRectF(kMargin, kMargin + titleHeight(), width() - 2 * kMargin - legendWidth(),
                  height() - 2 * kMargin - titleHeight());
}

double PiperView::scale() const
{
    const QRectF area = diagramArea();
    const QRectF box = extent();
    // The smaller ratio is used so the whole extent fits with its aspect kept: an area of 400 by
    // 300 and an extent of 10 by 5 give min(40, 60) = 40 pixels per unit. The result is clamped to
    // 0 when the widget is smaller than its margins.
    return std::max(0.0, std::min(area.width() / box.width(), area.height() / box.height()));
}

double PiperView::unitsPerPixel() const
{
    const double s = scale();
    return s > 0 ? 1 / s : 0;
}

QPointF PiperView::toPixel(QPointF at) const
{
    const QRectF area = diagramArea();
    const QRectF box = extent();
    const double s = scale();
    // The extent's centre lands on the area's centre, and y is subtracted so that larger data
    // values appear higher on screen.
    return {area.center().x() + (at.x() - box.center().x()) * s,
            area.center().y() - (at.y() - box.center().y()) * s};
}

void PiperView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (titleHeight() > 0) {
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, kMargin / 2.0, width(), titleHeight()), Qt::AlignHCenter | Qt::AlignTop, title);
    }

    // Items are painted as outlines, then lines, then texts, then points, so each later kind is
    // drawn on top of the earlier ones.
    for (const Outline& o : outlines_) {
        QPolygonF shown;
        for (const QPointF& p : o.polygon)
            shown << toPixel(p);
        painter.setPen(o.pen);
        painter.setBrush(o.brush);
        painter.drawPolygon(shown);
    }
    for (const Line& l : lines_) {
        painter.setPen(l.pen);
        painter.drawLine(toPixel(l.from), toPixel(l.to));
    }
    painter.setPen(Qt::black);
    for (const Text& t : texts_) {
        painter.setFont(t.font);
        // The two corners are mapped separately and the result is normalized, because flipping y
        // swaps top and bottom.
        const QRectF r = QRectF(toPixel(t.rect.topLeft()), toPixel(t.rect.bottomRight())).normalized();
        painter.drawText(r, Qt::AlignCenter | Qt::TextDontClip, t.text);
    }
    for (const Group& g : groups_) {
        // Transparency is a percentage: 25 gives 255 * 75 / 100 = 191 in integer math, and values
        // outside 0 to 100 are clamped to fully opaque or invisible.
        const int alpha = std::clamp(255 * (100 - g.transparency) / 100, 0, 255);
        for (const Point& p : g.points) {
            QColor fill = p.colour;
            fill.setAlpha(alpha);
            painter.setPen(QPen(QColor(0, 0, 0, alpha)));
            painter.setBrush(fill);
            painter.drawEllipse(toPixel(p.at), p.radius, p.radius);
        }
    }

    // Legend at the right: the title lines, then one item per listed point.
    const int legend = legendWidth();
    if (legend == 0)
        return;
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // The legend text starts one margin inside the strip that legendWidth() reserves at the right
    // edge.
    const double left = width() - legend + kMargin;
    double y = diagramArea().top();
    painter.setPen(Qt::black);
    for (const QString& line : legendTitle) {
        painter.drawText(QPointF(left, y + metrics.ascent()), line);
        y += metrics.height();
    }
    for (const Group& g : groups_) {
        if (!g.inLegend)
            continue;
        for (const Point& p : g.points) {
            painter.setPen(Qt::black);
            painter.setBrush(p.colour);
            // The symbol is centred vertically in its text line: (line height - 10) / 2 below the
            // line's top.
            painter.drawRect(QRectF(left, y + (metrics.height() - kLegendSymbol) / 2.0, kLegendSymbol, kLegendSymbol));
            if (legendTexts)
                painter.drawText(QPointF(left + kLegendSymbol + 4, y + metrics.ascent()), p.label);
            y += metrics.height();
        }
    }
}

}  // namespace chart
