/*
 * Fills merged ranges as rows stream past in ascending order. The constructor keeps the ranges
 * below the header, clips them to the width and sorts them by first row. apply then opens ranges
 * as rows reach them, with nextRange_ marking the first range not yet reached, and closes those a
 * row has passed. It copies each open range's first cell into its other cells and notes in filled_
 * which ranges changed one.
 */
#include "platform/workbook/merged_fill.h"

#include <algorithm>

namespace workbook {

MergedFill::MergedFill(const std::vector<CellRange>& ranges, int headerRow, int width)
{
    for (CellRange range : ranges) {
        if (range.firstRow <= headerRow || (width >= 0 && range.firstColumn >= width))
            continue;
        if (width >= 0)
            range.lastColumn = std::min(range.lastColumn, width - 1);
        // Clipping can leave one cell: B5:D5 with a width of 2 becomes B5:B5 and is dropped.
        if (range.lastRow == range.firstRow && range.lastColumn == range.firstColumn)
            continue; // one cell: nothing to fill
        ranges_.push_back(range);
    }
    std::stable_sort(ranges_.begin(), ranges_.end(),
                     [](const CellRange& a, const CellRange& b) { return a.firstRow < b.firstRow; });
    anchors_.resize(ranges_.size());
    filled_.assign(ranges_.size(), false);
}

void MergedFill::apply(Row& row)
{
    if (ranges_.empty())
        return;
    const int number = row.number;
    // A range that ends above this row is closed.
    std::erase_if(open_, [&](size_t i) {
        if (ranges_[i].lastRow >= number)
            return false;
        anchors_[i] = Cell(); // its text is not kept past the range
        return true;
    });
    // A range whose rows all fall between two rows seen is passed over without being opened.
    for (; nextRange_ < ranges_.size() && ranges_[nextRange_].firstRow <= number; ++nextRange_)
        if (ranges_[nextRange_].lastRow >= number)
            open_.push_back(nextRange_);
    for (const size_t i : open_) {
        const CellRange& range = ranges_[i];
        const size_t first = static_cast<size_t>(range.firstColumn);
        // The anchor is taken only on the range's first row; when that row never comes, the anchor
        // stays empty and the range's non-empty cells are emptied.
        if (number == range.firstRow && first < row.cells.size())
            anchors_[i] = row.cells[first];
        // A value hidden under the range is not what the spreadsheet shows either.
        const Cell& anchor = anchors_[i];
        for (int c = range.firstColumn; c <= range.lastColumn && c < static_cast<int>(row.cells.size()); ++c) {
            if (number == range.firstRow && c == range.firstColumn)
                continue;
            Cell& cell = row.cells[static_cast<size_t>(c)];
            // An empty anchor over an empty cell changes nothing and does not mark the range as
            // filled.
            if (anchor.kind == CellKind::Empty && cell.kind == CellKind::Empty)
                continue;
            cell = anchor;
            filled_[i] = true;
        }
    }
}

std::vector<CellRange> MergedFill::filled() const
{
    std::vector<CellRange> result;
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (filled_[i])
            result.push_back(ranges_[i]);
    return result;
}

} // namespace workbook
