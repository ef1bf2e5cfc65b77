#pragma once
// Where labels go without covering one another: each label, offered in
// priority order, takes the first of its candidate boxes that lies wholly in
// the view and meets no box placed before it, or is left out. Placed boxes are
// kept in a grid of cells over the view, so a test looks only at the boxes of
// the cells it covers. Plain geometry: no drawing here.

#include <QRectF>
#include <QSizeF>

#include <vector>

namespace gis {

class LabelPlacer {
public:
    // A view of that size (pixels); labels must fit inside it whole.
    explicit LabelPlacer(QSizeF view, double cell = 32);

    // True when the box lies inside the view and meets no placed box.
    bool isFree(const QRectF& box) const;
    // Places the first free box of the candidates (in order); its index, or -1.
    int place(const std::vector<QRectF>& candidates);
    // Places the box when free.
    bool place(const QRectF& box);

    const std::vector<QRectF>& placed() const { return placed_; }

private:
    void cellRange(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const;

    QRectF view_;
    double cell_;
    int columns_;
    int rows_;
    std::vector<QRectF> placed_;
    // Per cell, the indexes into placed_ of the boxes meeting it.
    std::vector<std::vector<int>> cells_;
};

// The boxes a point's label of that size may take around a marker of the given
// half size, in the order tried: right of it, above, left, below. `gap` is the
// space between marker and text.
std::vector<QRectF> PointLabelCandidates(QPointF anchor, QSizeF size, double markerHalf, double gap = 3);

}  // namespace gis
