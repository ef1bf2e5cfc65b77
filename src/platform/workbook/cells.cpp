/*
 * Turns zero-based column numbers into spreadsheet letters, and a range into its A1-style name.
 */
#include "platform/workbook/cells.h"

namespace workbook {

QString ColumnLetters(int column)
{
    QString letters;
    // Base 26 without a zero: column 27 gives n 28, then "B" and n 1, then "A", so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString RangeName(const CellRange& range)
{
    return QStringLiteral("%1%2:%3%4")
        .arg(ColumnLetters(range.firstColumn))
        .arg(range.firstRow)
        .arg(ColumnLetters(range.lastColumn))
        .arg(range.lastRow);
}

} // namespace workbook
