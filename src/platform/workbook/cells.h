#pragma once
// One row of a worksheet as the readers hand it out.

#include "platform/db/error.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace workbook {

// The most characters a cell holds; a longer text is refused.
inline constexpr int kMaxCellCharacters = 32767;

class Error : public db::Error {
public:
    using db::Error::Error;
};

// Unsupported: a value no monitoring column can hold (an Access OLE object),
// its text saying what it is.
enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Date, Error, Unsupported };

struct Cell {
    CellKind kind = CellKind::Empty;
    // Number; Boolean as 0 or 1; Date as the day count from 1899-12-30 with
    // the time of day as the fraction (the workbook's 1904 system resolved).
    double number = 0;
    // Text; Error: the error's code, such as "#N/A".
    QString text;
    // A formula's cell whose stored result may not be what the spreadsheet
    // shows: a result its writer stores as the number 0 for a text, or none.
    bool doubtfulResult = false;
};

struct Row {
    int number = 0;          // the sheet's row number, from 1
    std::vector<Cell> cells; // by column, from column A
    int ignoredCells = 0;    // cells with a value right of the last header
    int lastIgnoredColumn = -1;

    bool isEmpty() const
    {
        for (const Cell& cell : cells)
            if (cell.kind != CellKind::Empty)
                return false;
        return true;
    }
    void clear()
    {
        for (Cell& cell : cells) {
            cell.kind = CellKind::Empty;
            cell.text.clear();
            cell.doubtfulResult = false;
        }
        ignoredCells = 0;
        lastIgnoredColumn = -1;
    }
};

// "A" for 0, "AB" for 27, "XFD" for 16383.
QString ColumnLetters(int column);

// Cells merged into one: rows numbered as the sheet numbers them (from 1),
// columns from 0 (A). The first cell is the top left one.
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool operator==(const CellRange&) const = default;
};

// "A2:A4", as a spreadsheet program names the range.
QString RangeName(const CellRange& range);

// A sheet of a workbook, read once from top to bottom.
class SheetRows {
public:
    virtual ~SheetRows() = default;
    // The next row with at least one cell, its cells limited to the first
    // `width` columns (cells further right are counted in ignoredCells); a
    // negative width keeps every cell. False at the end of the sheet.
    virtual bool next(Row& row, int width) = 0;
    // How far the reading has come, in the units of the book's sheetSize.
    virtual qint64 position() const = 0;
    // The sheet's merged ranges. Complete once next() has returned false (a
    // workbook may list them after its rows); a reader that knows them
    // sooner may return them at any time. Rows come in ascending order.
    virtual std::vector<CellRange> mergedRanges() const { return {}; }
};

// The sheets of a workbook file.
class Book {
public:
    virtual ~Book() = default;
    virtual QStringList sheetNames() const = 0;
    virtual std::unique_ptr<SheetRows> open(int sheet) = 0;
    // The amount of reading a sheet takes (bytes or rows), for progress.
    virtual qint64 sheetSize(int sheet) const = 0;
    // A database's tables rather than a workbook's sheets: the header is the
    // table's column names, rows count from 1 and columns go by name.
    virtual bool isDatabase() const { return false; }
};

} // namespace workbook
