/*
 * Implements the placer declared in its header: the constructor lays a grid of square cells over
 * the view, isFree checks a box against the view's edges and then only against the placed boxes
 * listed in the cells that box covers, and place stores a free box and writes its index into each
 * of those cells. The candidate overload tries boxes in order and keeps the first that fits.
 * PointLabelCandidates builds the four boxes around a point's marker.
 */
#include "platform/gis/label_placement.h"

#include <algorithm>
#include <cmath>

namespace gis {

// A cell size of zero or less falls back to 32. Columns and rows round up so the grid covers the
// whole view, and are at least 1 even for an empty view; e.g. a 100 by 50 view with 32-pixel cells
// gives 4 columns and 2 rows, 8 cells.
LabelPlacer::LabelPlacer(QSizeF view, double cell)
    : view_(QPointF(0, 0), view),
      cell_(cell > 0 ? cell : 32),
      columns_(std::max(1, static_cast<int>(std::ceil(view.width() / cell_)))),
      rows_(std::max(1, static_cast<int>(std::ceil(view.height() / cell_)))),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_))
{
}

void LabelPlacer::cellRange(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const
{
    // Clamping keeps any box inside the grid; e.g. a box from left 70 to right 100 with 32-pixel
    // cells covers columns 2 (floor of 2.19) to 3 (floor of 3.125).
    x0 = std::clamp(static_cast<int>(std::floor(box.left() / cell_)), 0, columns_ - 1);
    y0 = std::clamp(static_cast<int>(std::floor(box.top() / cell_)), 0, rows_ - 1);
    x1 = std::clamp(static_cast<int>(std::floor(box.right() / cell_)), 0, columns_ - 1);
    y1 = std::clamp(static_cast<int>(std::floor(box.bottom() / cell_)), 0, rows_ - 1);
}

bool LabelPlacer::isFree(const QRectF& box) const
{
    // An empty box, or one reaching past any edge of the view, is never free, so a placed label is
    // never cut by the view's border.
    if (box.isEmpty() || box.left() < view_.left() || box.top() < view_.top() || box.right() > view_.right() ||
        box.bottom() > view_.bottom())
        return false;
    int x0, y0, x1, y1;
    cellRange(box, x0, y0, x1, y1);
    // A placed box spanning several cells is listed in each of them, so it may be tested more than
    // once; a repeat only gives the same answer.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int i : cells_[static_cast<std::size_t>(y * columns_ + x)])
                if (placed_[static_cast<std::size_t>(i)].intersects(box))
                    return false;
    return true;
}

bool LabelPlacer::place(const QRectF& box)
{
    if (!isFree(box))
        return false;
    // The index is the size before the push, so it names the new box in placed_.
    const int index = static_cast<int>(placed_.size());
    placed_.push_back(box);
    int x0, y0, x1, y1;
    cellRange(box, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(index);
    return true;
}

int LabelPlacer::place(const std::vector<QRectF>& candidates)
{
    // Stops at the first success, so at most one candidate is placed; -1 leaves the placer
    // unchanged.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (place(candidates[i]))
            return static_cast<int>(i);
    return -1;
}

// A negative marker half size counts as 0. The gap separates only the right and left boxes; the
// boxes above and below sit directly against the marker's half size.
std::vector<QRectF> PointLabelCandidates(QPointF c, QSizeF size, double markerHalf, double gap)
{
    const double half = std::max(markerHalf, 0.0);
    const double w = size.width();
    const double h = size.height();
    return {
        QRectF(c.x() + half + gap, c.y() - h / 2, w, h),      // right
        QRectF(c.x() - w / 2, c.y() - half - h, w, h),        // above
        QRectF(c.x() - half - gap - w, c.y() - h / 2, w, h),  // left
        QRectF(c.x() - w / 2, c.y() + half, w, h),            // below
    };
}

}  // namespace gis
