#pragma once
// A workbook cell as the column it is copied into takes it: texts trimmed,
// text dates read in the forms users type, dates kept to a plausible span,
// and every refusal worded with the cell's text cut short.

#include "platform/db/convert.h"
#include "platform/workbook/cells.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace import_cells {

// A date typed as text: "2010-11-16", "2010/11/16", "2010.11.16" or the locale's short
// date order with digits ("16/11/2010" for day/month/year), each optionally
// followed by a time "h:mm" or "h:mm:ss", with "AM"/"PM" on a 12-hour
// clock. Two-digit years 00-29 are 2000s. Also, with the same times: an
// English month name with a four-digit year ("16-Nov-2010", "16 November
// 2010", "Nov 16, 2010"), and ISO dates with a zone ("2010-11-16T08:00Z",
// "...+02:00"), whose clock time is kept as written.
bool ParseTextDate(const QString& text, const QLocale& locale, double& dayCount);

// A number typed as text with the locale's decimal comma ("12,5"), written
// with a point; other texts as they are. Group separators are not read:
// "1.234,5" stays ambiguous and is refused by the column.
QString NumberText(const QString& text, const QLocale& locale);

// Trims a text cell's blanks; a cell left blank becomes empty. True when it changed the text.
bool TrimCell(workbook::Cell& cell);

// The value stored for the cell, or db::Error saying why not (without
// the cell's place, which the caller adds).
QVariant ColumnValue(const workbook::Cell& cell, const db::ColumnType& type, const QString& column,
                     const QLocale& locale);

} // namespace import_cells
