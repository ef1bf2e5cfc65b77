/*
 * Copies the sheets of a workbook, or the tables of a database read through the same
 * workbook::Reader, into the monitoring tables of a SQLite database, and records what it did in a
 * WorkbookImportReport. BuildWorkbookDatabase checks the "Time Chemistry" header, creates a new
 * file with the tables, copies every sheet inside one transaction, and then adds the indexes.
 * CopyWorkbookSheets matches each schema table to a sheet by name without case. SheetCopy maps
 * sheet columns to table columns by trimmed name, converts the cells on RowFeed's thread and
 * inserts them on the calling thread through one prepared RowInsert. The report gathers counts and
 * names of what was skipped, trimmed or doubtful and turns them into text lines.
 */
#include "database/workbook_import.h"

#include "database/import_cells.h"
#include "database/row_feed.h"
#include "database/schema.h"
#include "platform/db/sql_names.h"
#include "platform/workbook/workbook.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kReportedNames = 10; // names listed in one report line before "and n more"
// Cancellation and progress are checked once every 512 rows read.
constexpr int kRowsBetweenProgress = 512;

std::vector<std::string> ToStd(const QStringList& list)
{
    // Converts to the std::string lists that the schema functions take, as UTF-8.
    std::vector<std::string> result;
    for (const QString& s : list)
        result.push_back(s.toStdString());
    return result;
}

// One prepared INSERT of every column of a table.
class RowInsert {
public:
    // The INSERT names no columns, so the values must be bound in the table's column order and
    // their count must equal the table's column count.
    RowInsert(db::Connection& connection, const QString& table, int columns) : handle_(connection.handle())
    {
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks.append(QStringLiteral("?"));
        const QByteArray sql = (QStringLiteral("INSERT INTO ") + db::Bracket(table) + QStringLiteral(" VALUES (") +
                                marks.join(QLatin1Char(',')) + QStringLiteral(")"))
                                   .toUtf8();
        if (sqlite3_prepare_v2(handle_, sql.constData(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
            throw db::Error(QStringLiteral("%1: %2").arg(table, QString::fromUtf8(sqlite3_errmsg(handle_))));
    }
    ~RowInsert() { sqlite3_finalize(statement_); }
    RowInsert(const RowInsert&) = delete;
    RowInsert& operator=(const RowInsert&) = delete;

    void bind(int column, const QVariant& value)
    {
        int rc = SQLITE_OK;
        // Columns are 0-based here and 1-based in SQLite. Doubles and 64-bit integers keep their
        // type; every other value is bound as UTF-16 text of size times 2 bytes. SQLITE_TRANSIENT
        // makes SQLite copy the text, since the QString is gone when bind returns.
        if (value.isNull())
            rc = sqlite3_bind_null(statement_, column + 1);
        else if (value.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(statement_, column + 1, value.toDouble());
        else if (value.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(statement_, column + 1, value.toLongLong());
        else {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(statement_, column + 1, text.utf16(), static_cast<int>(text.size() * 2),
                                     SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail();
    }
    void step()
    {
        // The statement is reset and its bindings cleared before the result is checked, so it can
        // be used again for the next row even after a failure.
        const int rc = sqlite3_step(statement_);
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        if (rc != SQLITE_DONE)
            fail();
    }

private:
    // Reports the connection's last error message.
    [[noreturn]] void fail() { throw db::Error(QString::fromUtf8(sqlite3_errmsg(handle_))); }
    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
};

QString Listed(const QStringList& names)
{
    // For example, 12 names give the first 10, each in quotes and separated by ", ", followed by "
    // and 2 more".
    QStringList shown = names.mid(0, kReportedNames);
    for (QString& name : shown)
        name = QLatin1Char('"') + name + QLatin1Char('"');
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > kReportedNames)
        text += QStringLiteral(" and %1 more").arg(names.size() - kReportedNames);
    return text;
}

qint64 LastRowid(db::Connection& connection, const QString& table)
{
    // coalesce gives 0 for an empty table. A failed step also gives 0. The value marks where a
    // sheet's new rows begin.
    const QByteArray sql = (QStringLiteral("SELECT coalesce(max(rowid), 0) FROM ") + db::Bracket(table)).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(connection.handle())));
    const qint64 rowid = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return rowid;
}

// Cell ranges need no quotes.
QString Unquoted(const QStringList& names)
{
    // The same limit of 10 names as Listed, but without quotes.
    QString text = names.mid(0, kReportedNames).join(QStringLiteral(", "));
    if (names.size() > kReportedNames)
        text += QStringLiteral(" and %1 more").arg(names.size() - kReportedNames);
    return text;
}

void AddOnce(QStringList& names, const QString& name)
{
    // Keeps the names in the order first seen, each only once.
    if (!names.contains(name))
        names.append(name);
}

// The most columns a table of the database can have (SQLite's build sets it).
int DatabaseColumnLimit()
{
    // A scratch in-memory connection is used to read the build's column limit; passing -1 to
    // sqlite3_limit reads the limit without changing it. 2000 is kept only when that connection
    // cannot be opened.
    sqlite3* memory = nullptr;
    int limit = 2000;
    if (sqlite3_open(":memory:", &memory) == SQLITE_OK)
        limit = sqlite3_limit(memory, SQLITE_LIMIT_COLUMN, -1);
    sqlite3_close(memory);
    return limit;
}

// Row 1 must hold the column names. A title above them (a common layout)
// would otherwise make every row skipped, or its text a chemistry column and
// the header row a row of values; such a row names none of the table's own
// columns.
void CheckHeaderRow(const QString& table, const QStringList& header, bool fromDatabase)
{
    // Tables the schema does not know, or whose schema has no fields, are not checked.
    const schema::MonitoringTable* schemaTable = schema::FindMonitoringTable(table.toStdString());
    if (!schemaTable || schemaTable->fields.empty())
        return;
    QStringList held;
    for (const QString& name : header) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        // One header cell that names any field of the table, trimmed and without case, is enough
        // to accept the row.
        for (const schema::Field& field : schemaTable->fields)
            if (trimmed.compare(QString::fromStdString(field.name), Qt::CaseInsensitive) == 0)
                return;
        // Long cell texts are cut to 80 characters so a title paragraph does not flood the
        // message.
        held.append(trimmed.size() > 80 ? trimmed.left(80) + QStringLiteral("...") : trimmed);
    }
    // A header that is entirely blank passes this check.
    if (held.isEmpty())
        return;
    // The example column is SiteName when the table has one, and otherwise the table's first
    // field.
    QString example = QString::fromStdString(schemaTable->fields.front().name);
    for (const schema::Field& field : schemaTable->fields)
        if (field.name == "SiteName")
            example = QString::fromStdString(field.name);
    if (fromDatabase)
        throw db::Error(QStringLiteral("Table \"%1\" holds none of the columns of a monitoring table \"%1\" (such as "
                                       "\"%3\"); its columns are %2. Name its columns as the monitoring table's and "
                                       "connect it again")
                            .arg(table, Listed(held), example));
    throw db::Error(QStringLiteral("Sheet \"%1\": row 1 must hold the column names; it holds %2. Put the column "
                                   "names (such as \"%3\") in row 1, removing any title rows above them, and "
                                   "import again")
                        .arg(table, Listed(held), example));
}

// Copies one sheet; the reader has just read its header.
class SheetCopy {
public:
    // Keeps references to the reader, the connection, the locale and the report, so all of them
    // must outlive the copy. doneBefore and total place this sheet's progress within the whole
    // import.
    SheetCopy(workbook::Reader& reader, db::Connection& connection, const QString& table, const QLocale& locale,
              ImportControl* control, qint64 doneBefore, qint64 total, WorkbookImportReport& report)
        : reader_(reader), connection_(connection), table_(table), locale_(locale), control_(control),
          doneBefore_(doneBefore), total_(total), report_(report)
    {
    }

    void run(int sheet)
    {
        // A sheet that lists its merged ranges after its rows is copied again
        // once they are known, its first copy undone.
        const WorkbookImportReport before = report_;
        const QString table = connection_.findTable(table_);
        const qint64 lastRowid = LastRowid(connection_, table);
        copy(sheet);
        if (!reader_.mergedRangesCameLate())
            return;
        // SQLite gives new rows rowids above the largest one, so deleting everything above the
        // saved boundary removes only this sheet's first copy.
        connection_.exec(QStringLiteral("DELETE FROM %1 WHERE rowid > %2").arg(db::Bracket(table)).arg(lastRowid));
        // Restores the report as it was so the second copy's counts are not added to the first's.
        report_ = before;
        copy(sheet);
    }

private:
    void copy(int sheet)
    {
        // This is the entry CopyWorkbookSheets pushed for this sheet just before run was called.
        SheetImportReport& sheetReport = report_.sheets.back();
        const QStringList header = reader_.columns(sheet);
        CheckHeaderRow(table_, header, reader_.isDatabase());
        const std::vector<db::ColumnInfo> columns = connection_.columns(table_);
        // For each sheet column, the table column of the same name (trimmed, letter case aside).
        std::vector<int> target(static_cast<size_t>(header.size()), -1);
        std::vector<bool> unnamed(static_cast<size_t>(header.size()), false);
        for (int c = 0; c < header.size(); ++c) {
            const QString name = header[c].trimmed();
            if (name.isEmpty()) {
                unnamed[static_cast<size_t>(c)] = true;
                continue;
            }
            // The name is recorded as the sheet spells it, blanks included.
            if (name != header[c])
                sheetReport.trimmedHeaders.append(header[c]);
            for (int f = 0; f < static_cast<int>(columns.size()); ++f) {
                if (columns[static_cast<size_t>(f)].name.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                // Two sheet columns whose trimmed names match the same table column without case
                // are rejected. For example, "pH" followed later by " PH" makes an error that
                // names both columns' letters.
                for (int earlier = 0; earlier < c; ++earlier)
                    if (target[static_cast<size_t>(earlier)] == f)
                        throw db::Error(QStringLiteral("Sheet \"%1\", row 1, column %2: the column name %3 is "
                                                       "already the name of column %4")
                                            .arg(table_, workbook::ColumnLetters(c), db::QuoteShort(name),
                                                 workbook::ColumnLetters(earlier)));
                target[static_cast<size_t>(c)] = f;
            }
            // Named columns the table lacks are reported once here; their cell values are then
            // dropped without further notice.
            if (target[static_cast<size_t>(c)] < 0)
                sheetReport.ignoredColumns.append(name);
        }

        // The SiteName checks below apply only to "Site Info". The table column must be spelt
        // exactly SiteName.
        const bool siteInfo = table_.compare(QStringLiteral("Site Info"), Qt::CaseInsensitive) == 0;
        int siteColumn = -1;
        int siteField = -1;
        for (int c = 0; c < static_cast<int>(target.size()); ++c) {
            const int f = target[static_cast<size_t>(c)];
            if (f >= 0 && columns[static_cast<size_t>(f)].name == QStringLiteral("SiteName")) {
                siteColumn = c;
                siteField = f;
            }
        }
        // Lower-cased names of "Site Info" rows already read, used to find duplicates.
        QSet<QString> sites;

        const bool fromDatabase = reader_.isDatabase();
        // findTable gives the table's stored name for the INSERT.
        RowInsert insert(connection_, connection_.findTable(table_), static_cast<int>(columns.size()));
        // Runs on the feed's thread: it alone touches the fields of the
        // report it fills until the feed is gone.
        const auto prepare = [&](PreparedRow& prepared) {
            workbook::Row& row = prepared.row;
            prepared.values.assign(columns.size(), QVariant());
            prepared.any = false;
            prepared.error.clear();
            if (row.ignoredCells > 0) {
                sheetReport.ignoredCells += row.ignoredCells;
                sheetReport.lastIgnoredColumn = workbook::ColumnLetters(row.lastIgnoredColumn);
            }
            for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
                workbook::Cell& cell = row.cells[static_cast<size_t>(c)];
                const int f = target[static_cast<size_t>(c)];
                // Doubtful formulas are counted only in columns that are copied, and even when the
                // cell is empty.
                if (cell.doubtfulResult && f >= 0) {
                    ++sheetReport.doubtfulFormulas;
                    AddOnce(sheetReport.doubtfulFormulaColumns, header[c].trimmed());
                }
                if (cell.kind == workbook::CellKind::Empty)
                    continue;
                if (f < 0) {
                    // Values under a blank header are reported by their column letter.
                    if (unnamed[static_cast<size_t>(c)])
                        AddOnce(sheetReport.unnamedColumns, workbook::ColumnLetters(c));
                    continue;
                }
                // Trimming can leave a text of blanks empty, so emptiness is checked again after
                // it.
                if (import_cells::TrimCell(cell)) {
                    ++sheetReport.trimmedTexts;
                    // Trimmed site names are reported only for text cells of the "Site Info"
                    // SiteName column.
                    if (c == siteColumn && siteInfo && cell.kind == workbook::CellKind::Text)
                        AddOnce(report_.trimmedSiteNames, cell.text);
                }
                if (cell.kind == workbook::CellKind::Empty)
                    continue;
                const db::ColumnInfo& column = columns[static_cast<size_t>(f)];
                try {
                    // The cell is converted by the table column's type and by the locale. A
                    // failure becomes a message instead of a throw, because this code runs on the
                    // feed's thread; the loop below throws it in row order. The first bad cell
                    // ends the row.
                    prepared.values[static_cast<size_t>(f)] =
                        import_cells::ColumnValue(cell, column.type, column.name, locale_);
                } catch (const db::Error& failure) {
                    // A table's columns go by name, a sheet's by letter.
                    prepared.error = QStringLiteral("%1 \"%2\", row %3, column %4: %5")
                                         .arg(fromDatabase ? QStringLiteral("Table") : QStringLiteral("Sheet"), table_)
                                         .arg(row.number)
                                         .arg(fromDatabase ? db::Bracket(header[c]) : workbook::ColumnLetters(c),
                                              failure.message());
                    return;
                }
                // A row counts as having values only when at least one copied cell is not empty.
                prepared.any = true;
            }
        };
        RowFeed feed(reader_, prepare);
        // next returns rows in order, each prepared by the callback above, and null after the last
        // row.
        while (PreparedRow* next = feed.next()) {
            const workbook::Row& row = next->row;
            const std::vector<QVariant>& values = next->values;
            const bool any = next->any;
            ++sheetReport.read;
            // The row is counted as read before its error is thrown.
            if (!next->error.isEmpty())
                throw db::Error(next->error);
            // Rows without any copied value are counted and not inserted.
            if (!any) {
                ++sheetReport.skipped;
            } else {
                if (siteInfo && siteField >= 0) {
                    const QVariant& name = values[static_cast<size_t>(siteField)];
                    // A "Site Info" row with an empty or NULL SiteName is counted but still
                    // inserted.
                    if (name.isNull() || name.toString().isEmpty()) {
                        ++report_.namelessSites;
                    } else {
                        const QString key = name.toString().toLower();
                        if (sites.contains(key))
                            AddOnce(report_.duplicateSites, name.toString());
                        sites.insert(key);
                    }
                }
                // Every table column is bound; columns not filled from the sheet are bound as
                // NULL.
                for (size_t f = 0; f < values.size(); ++f)
                    insert.bind(static_cast<int>(f), values[f]);
                try {
                    insert.step();
                } catch (const db::Error& failure) {
                    // The database message is given the sheet or table and the workbook's row
                    // number.
                    throw db::Error(QStringLiteral("%1 \"%2\", row %3: %4")
                                        .arg(fromDatabase ? QStringLiteral("Table") : QStringLiteral("Sheet"), table_)
                                        .arg(row.number)
                                        .arg(failure.message()));
                }
                ++sheetReport.imported;
            }
            // Progress is the size of the earlier sheets plus the feed's position in this sheet,
            // in the same units as sheetSize.
            if (control_ && sheetReport.read % kRowsBetweenProgress == 0) {
                if (control_->cancelled())
                    throw ImportCancelled();
                control_->progress(doneBefore_ + feed.position(), total_);
            }
        }
        // The merged ranges are read only after the last row, since a sheet can list them after
        // its rows.
        for (const workbook::CellRange& range : reader_.filledRanges())
            sheetReport.filledRanges.append(workbook::RangeName(range));
    }

    workbook::Reader& reader_;
    db::Connection& connection_;
    QString table_;
    const QLocale& locale_;
    ImportControl* control_;
    qint64 doneBefore_;
    qint64 total_;
    WorkbookImportReport& report_;
};

} // namespace

bool WorkbookImportReport::needsAction() const
{
    // Only doubtful formula results call for the user to act; every other note is informational.
    return std::any_of(sheets.cbegin(), sheets.cend(), [](const SheetImportReport& s) { return s.doubtfulFormulas > 0; });
}

qint64 WorkbookImportReport::rowsImported() const
{
    qint64 n = 0;
    for (const SheetImportReport& sheet : sheets)
        n += sheet.imported;
    return n;
}

qint64 WorkbookImportReport::rowsSkipped() const
{
    qint64 n = 0;
    for (const SheetImportReport& sheet : sheets)
        n += sheet.skipped;
    return n;
}

QString WorkbookImportReport::totals() const
{
    // For example, 1200 rows from 3 sheets with 4 empty rows skipped and 2 sheets missing give
    // "Imported 1200 rows from 3 sheets; 4 empty rows skipped; 2 sheets missing.".
    QString text = QStringLiteral("Imported %1 rows from %2 %3")
                       .arg(rowsImported())
                       .arg(sheets.size())
                       .arg(fromDatabase ? QStringLiteral("tables") : QStringLiteral("sheets"));
    if (rowsSkipped() > 0)
        text += QStringLiteral("; %1 empty rows skipped").arg(rowsSkipped());
    if (!missingSheets.isEmpty())
        text += QStringLiteral("; %1 sheets missing").arg(missingSheets.size());
    return text + QLatin1Char('.');
}

QStringList WorkbookImportReport::lines(const QString& workbook) const
{
    QStringList out;
    // The workbook's line comes first, then one line per copied sheet followed by its indented
    // notes, then the notes for the whole workbook, and the totals last.
    out << QStringLiteral("Import of %1").arg(workbook);
    for (const SheetImportReport& s : sheets) {
        out << QStringLiteral("  \"%1\": %2 rows read, %3 imported, %4 skipped (empty)")
                   .arg(s.sheet)
                   .arg(s.read)
                   .arg(s.imported)
                   .arg(s.skipped);
        if (!s.ignoredColumns.isEmpty())
            out << QStringLiteral("    columns the table lacks, ignored: %1").arg(Listed(s.ignoredColumns));
        if (!s.unnamedColumns.isEmpty())
            out << QStringLiteral("    columns without a name, their values ignored: %1")
                       .arg(s.unnamedColumns.join(QStringLiteral(", ")));
        if (s.ignoredCells > 0)
            out << QStringLiteral("    %1 values right of the last column name ignored (as far as column %2)")
                       .arg(s.ignoredCells)
                       .arg(s.lastIgnoredColumn);
        if (!s.trimmedHeaders.isEmpty())
            out << QStringLiteral("    column names trimmed of blanks: %1").arg(Listed(s.trimmedHeaders));
        if (s.trimmedTexts > 0)
            out << QStringLiteral("    %1 texts trimmed of blanks").arg(s.trimmedTexts);
        if (!s.filledRanges.isEmpty())
            out << QStringLiteral("    merged cells, every cell given the value of the first: %1")
                       .arg(Unquoted(s.filledRanges));
        if (s.doubtfulFormulas > 0)
            out << QStringLiteral("    \"%1\": %2 formula cells in the columns %3 were imported as the workbook stores "
                                  "them, which may not be what the spreadsheet shows: the program that wrote this "
                                  ".xls stores the result of a formula that gives a text as the number 0, or no "
                                  "result. Save the workbook as .xlsx from the spreadsheet program and connect it "
                                  "again.")
                       .arg(s.sheet)
                       .arg(s.doubtfulFormulas)
                       .arg(Listed(s.doubtfulFormulaColumns));
    }
    if (!missingSheets.isEmpty())
        out << QStringLiteral("  Sheets missing, tables left empty: %1").arg(Listed(missingSheets));
    if (!unusedSheets.isEmpty())
        out << (fromDatabase ? QStringLiteral("  Tables not named like any monitoring table, not copied: %1")
                             : QStringLiteral("  Sheets not named like any table, not read: %1"))
                   .arg(Listed(unusedSheets));
    if (!trimmedSiteNames.isEmpty())
        out << QStringLiteral("  Site names trimmed of blanks: %1").arg(Listed(trimmedSiteNames));
    if (namelessSites > 0)
        out << QStringLiteral("  \"Site Info\" rows without a SiteName: %1 (not on the map, skipped by the site loops)")
                   .arg(namelessSites);
    if (!duplicateSites.isEmpty())
        out << QStringLiteral("  Site names that occur more than once in \"Site Info\" (only the first gets map "
                              "values): %1")
                   .arg(Listed(duplicateSites));
    out << totals();
    return out;
}

QStringList ChemistryHeader(workbook::Reader& reader)
{
    // The sheet's name must match exactly here. With no such sheet the list is empty, which passes
    // both header checks and adds no chemistry columns.
    const int sheet = reader.findSheet(QStringLiteral("Time Chemistry"), Qt::CaseSensitive);
    if (sheet < 0)
        return {};
    QStringList names;
    for (const QString& name : reader.columns(sheet))
        names.append(name.trimmed());
    return names;
}

WorkbookImportReport CopyWorkbookSheets(workbook::Reader& reader, db::Connection& connection, const QLocale& locale,
                                        ImportControl* control)
{
    WorkbookImportReport report;
    report.fromDatabase = reader.isDatabase();
    std::vector<int> sheets;
    qint64 total = 0;
    // The first pass finds each table's sheet and adds up the sheet sizes, so progress can be
    // given against the total.
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        const int sheet = reader.findSheet(QString::fromStdString(table.name), Qt::CaseInsensitive);
        sheets.push_back(sheet);
        if (sheet >= 0)
            total += reader.sheetSize(sheet);
    }
    // Sheets no table takes are named: one a blank or a letter off a table's name explains a missing table.
    const QStringList names = reader.sheetNames();
    // Sheets are listed in the workbook's order.
    for (int sheet = 0; sheet < names.size(); ++sheet)
        if (std::find(sheets.cbegin(), sheets.cend(), sheet) == sheets.cend())
            report.unusedSheets.append(names[sheet]);
    qint64 done = 0;
    size_t i = 0;
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        const QString name = QString::fromStdString(table.name);
        // The second loop runs over the same table list in the same order, so sheets[i] belongs to
        // this table.
        const int sheet = sheets[i++];
        if (sheet < 0) {
            report.missingSheets.append(name);
            continue;
        }
        // The sheet's report entry must exist before the copy, which fills report_.sheets.back().
        report.sheets.push_back(SheetImportReport{});
        report.sheets.back().sheet = reader.sheetNames()[sheet];
        SheetCopy(reader, connection, name, locale, control, done, total, report).run(sheet);
        // done advances by the whole sheet size, whatever the feed's last reported position was.
        done += reader.sheetSize(sheet);
        if (control) {
            if (control->cancelled())
                throw ImportCancelled();
            control->progress(done, total);
        }
    }
    return report;
}

WorkbookImportReport BuildWorkbookDatabase(workbook::Reader& reader, const QString& databasePath,
                                           const QLocale& locale, ImportControl* control)
{
    // The header is checked before the file is created, so a bad header leaves no file behind.
    const QStringList chemistry = ChemistryHeader(reader);
    CheckHeaderRow(QStringLiteral("Time Chemistry"), chemistry, reader.isDatabase());
    CheckChemistryHeader(chemistry);
    db::CreateDatabaseFile(databasePath);
    db::Connection connection;
    connection.open(databasePath);
    // The file is renamed into place only when complete and removed on any
    // failure, so it needs no journal of its own.
    connection.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    connection.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // A larger page cache than the default 2 MB, and helper threads for
    // sorting the indexes: a third less time on large sheets.
    connection.exec(QStringLiteral("PRAGMA cache_size=-16384"));
    connection.exec(QStringLiteral("PRAGMA threads=4"));
    // Indexes are made once after the copy: keeping them up to date row by
    // row costs more than the copy itself on large sheets.
    CreateMonitoringTables(connection, chemistry, false);
    // All sheets and the indexes go into one transaction, committed only when everything has been
    // copied.
    connection.beginTransaction();
    WorkbookImportReport report = CopyWorkbookSheets(reader, connection, locale, control);
    for (const std::string& statement : schema::MonitoringIndexStatements())
        connection.exec(QString::fromStdString(statement));
    connection.commit();
    connection.close();
    return report;
}

void CheckChemistryHeader(const QStringList& header)
{
    // The same rules as the table's columns, said with the cell they are in;
    // names of the fixed columns make no columns and are not counted.
    QStringList named;
    // Blank header cells make no columns and are left out of the count.
    for (const QString& name : header)
        if (!name.isEmpty())
            named.append(name);
    QSet<QString> added;
    const std::vector<std::string> parameters = schema::ChemistryColumns(ToStd(named));
    for (const std::string& name : parameters)
        added.insert(QString::fromStdString(name).toLower());
    // For example, with eight fixed columns and a limit of 2000, at most 1992 parameter columns
    // are allowed.
    const int fixed = static_cast<int>(schema::FindMonitoringTable("Time Chemistry")->fields.size());
    const int limit = DatabaseColumnLimit();
    if (fixed + static_cast<int>(parameters.size()) > limit)
        throw db::Error(QStringLiteral("Sheet \"Time Chemistry\": its %1 parameter columns and the table's %2 fixed "
                                       "columns make %3 columns, more than the %4 a table of the database holds. "
                                       "Keep at most %5 parameter columns in the sheet and connect it again.")
                            .arg(parameters.size())
                            .arg(fixed)
                            .arg(fixed + static_cast<int>(parameters.size()))
                            .arg(limit)
                            .arg(limit - fixed));
    QHash<QString, int> seen;
    for (int i = 0; i < header.size(); ++i) {
        const QString& name = header[i];
        if (name.isEmpty())
            continue;
        const QString place = QStringLiteral("Sheet \"Time Chemistry\", row 1, column %1: ").arg(workbook::ColumnLetters(i));
        // Every named column, fixed ones included, must be able to stand in brackets.
        if (!db::IsBracketable(name))
            throw db::Error(place + QStringLiteral("the column name %1 cannot be used: it contains \"]\"")
                                        .arg(db::QuoteShort(name)));
        const QString key = name.toLower();
        // Duplicates are looked for only among the columns that are added. The index of the first
        // column of each name is kept so the error can give its letters.
        if (!added.contains(key))
            continue;
        if (const auto first = seen.constFind(key); first != seen.cend())
            throw db::Error(place + QStringLiteral("the column name %1 is already the name of column %2")
                                        .arg(db::QuoteShort(name), workbook::ColumnLetters(*first)));
        seen.insert(key, i);
    }
}

void CheckChemistryNames(const QStringList& fields)
{
    QSet<QString> seen;
    for (const QString& name : fields) {
        // Blank names make no columns and are skipped.
        if (name.trimmed().isEmpty())
            continue;
        if (!db::IsBracketable(name))
            throw db::Error(QStringLiteral("The column name \"%1\" of the sheet \"Time Chemistry\" cannot be used: "
                                           "it contains \"]\"").arg(name));
        const QString key = name.toLower();
        // Names are compared after toLower, so "Ca" and "CA" count as the same name.
        if (seen.contains(key))
            throw db::Error(QStringLiteral("The column name \"%1\" appears more than once in the sheet \"Time Chemistry\"")
                                .arg(name));
        seen.insert(key);
    }
}

void CreateMonitoringTables(db::Connection& connection, const QStringList& chemFields, bool indexes)
{
    QStringList named;
    // Names are trimmed and blanks dropped before the chemistry columns are worked out.
    for (const QString& name : chemFields)
        if (!name.trimmed().isEmpty())
            named.append(name.trimmed());
    QStringList extra;
    for (const std::string& name : schema::ChemistryColumns(ToStd(named)))
        extra.append(QString::fromStdString(name));
    // Only the added parameter columns are checked for brackets and duplicates.
    CheckChemistryNames(extra);
    for (const std::string& name : schema::CreationOrder()) {
        const schema::MonitoringTable* table = schema::FindMonitoringTable(name);
        // Every table is given the full list of named columns; CreateStatement uses them only for
        // "Time Chemistry".
        connection.exec(QString::fromStdString(schema::CreateStatement(*table, ToStd(named))));
    }
    // Without indexes the tables are ready for a bulk copy; BuildWorkbookDatabase adds the indexes
    // after the copy.
    if (!indexes)
        return;
    for (const std::string& statement : schema::MonitoringIndexStatements())
        connection.exec(QString::fromStdString(statement));
}
