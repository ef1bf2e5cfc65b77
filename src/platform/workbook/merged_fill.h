#pragma once
// Merged cells as the spreadsheet shows them: every cell of a merged range
// holds the value of its first (top left) cell, an empty one included (a
// value left under a range is hidden). Only ranges that start under the
// header are filled; a range in the header stays a header.

#include "platform/workbook/cells.h"

#include <vector>

namespace workbook {

class MergedFill {
public:
    MergedFill() = default;
    // The sheet's ranges; those starting under headerRow and left of width
    // (columns of the header; negative: every column) count, cut to width.
    MergedFill(const std::vector<CellRange>& ranges, int headerRow, int width);

    // Fills the row's cells from the ranges it lies in; rows come in
    // ascending order, each range's first row (when it has a value) before
    // the others.
    void apply(Row& row);

    // The ranges that count, in the order of their first row.
    const std::vector<CellRange>& ranges() const { return ranges_; }
    // Those that changed at least one other cell.
    std::vector<CellRange> filled() const;

private:
    std::vector<CellRange> ranges_;
    std::vector<Cell> anchors_;  // the first cell's value, while the range is open
    std::vector<bool> filled_;
    std::vector<size_t> open_;   // ranges the rows have reached and not yet passed
    size_t nextRange_ = 0;
};

} // namespace workbook
