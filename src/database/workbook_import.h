#pragma once
// Copying a workbook's sheets into the monitoring tables: one pass over each
// sheet, every cell through the column's conversion, a report of what was
// done. Works on a connection of its own, so it may run off the window's thread.

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace workbook {
class Reader;
}

struct SheetImportReport {
    QString sheet;
    qint64 read = 0;     // rows under the header holding a value
    qint64 imported = 0; // rows written
    qint64 skipped = 0;  // rows with nothing for the table's columns
    QStringList ignoredColumns; // named columns the table lacks
    QStringList trimmedHeaders; // header names that had blanks around them, as written
    QStringList unnamedColumns; // letters of columns without a name that held values
    qint64 ignoredCells = 0;    // values right of the last header
    QString lastIgnoredColumn;
    qint64 trimmedTexts = 0;    // text cells that had blanks around them
    QStringList filledRanges;   // merged ranges whose value went to all their cells, such as "A2:A4"
    qint64 doubtfulFormulas = 0;        // formula cells imported with a stored result that may not be what is shown
    QStringList doubtfulFormulaColumns; // their columns
};

struct WorkbookImportReport {
    std::vector<SheetImportReport> sheets;
    QStringList missingSheets;     // tables left empty
    QStringList unusedSheets;      // the workbook's sheets no table is named like, as written
    QStringList trimmedSiteNames;  // "Site Info" names that had blanks around them
    QStringList duplicateSites;    // names that occur more than once in "Site Info"
    qint64 namelessSites = 0;      // "Site Info" rows without a SiteName
    bool fromDatabase = false;     // the sheets were a database's tables

    // Values were imported that may not be what the spreadsheet shows: the
    // user must act (the Log says how).
    bool needsAction() const;
    qint64 rowsImported() const;
    qint64 rowsSkipped() const;
    // The lines written on the Log page, the totals last.
    QStringList lines(const QString& workbook) const;
    QString totals() const;
};

// What the caller of a long import sees and says while it runs.
class ImportControl {
public:
    virtual ~ImportControl() = default;
    // How far the reading has come (done of total, in the reader's units).
    virtual void progress(qint64 done, qint64 total) { (void)done, (void)total; }
    virtual bool cancelled() const { return false; }
    // Runs the work that needs no window; a window runs it on a thread of its own.
    virtual void run(const std::function<void()>& work) { work(); }
};

// Thrown when the import was cancelled: nothing was changed.
class ImportCancelled : public db::Error {
public:
    ImportCancelled() : db::Error(QStringLiteral("The import was cancelled")) {}
};

// Refuses chemistry column names that cannot be columns (a "]", the same
// name twice); names left empty are passed over.
void CheckChemistryNames(const QStringList& fields);
// The same for the "Time Chemistry" sheet's header as read, a refusal naming
// the row, the column letter and the name.
void CheckChemistryHeader(const QStringList& header);
// Creates the fourteen monitoring tables on the connection, chemistry columns
// by the chemistry rule from chemFields (trimmed, empty names left out).
void CreateMonitoringTables(db::Connection& connection, const QStringList& chemFields, bool indexes = true);

// The column names of the "Time Chemistry" sheet (found with letter case),
// trimmed; empty when there is no such sheet.
QStringList ChemistryHeader(workbook::Reader& reader);

// Copies every sheet named like a monitoring table into the tables of the
// open connection (which must exist), inside the caller's transaction.
// Throws db::Error naming sheet, row and column for a value a column cannot
// take; ImportCancelled when control says so.
WorkbookImportReport CopyWorkbookSheets(workbook::Reader& reader, db::Connection& connection,
                                        const QLocale& locale, ImportControl* control);

// Makes the monitoring database of a workbook at a path where no file is:
// the fourteen tables (chemistry columns from the workbook's header), every
// row, the indexes. Throws on failure and then leaves whatever was written
// at databasePath for the caller to remove.
WorkbookImportReport BuildWorkbookDatabase(workbook::Reader& reader, const QString& databasePath,
                                           const QLocale& locale, ImportControl* control);
