// The workbook operations of the data module.
#include "database/dm_main.h"

#include "database/schema.h"
#include "platform/archive/temporary_files.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/sql_names.h"
#include "platform/workbook/workbook.h"
#include "database/workbook_import.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <exception>
#include <memory>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The database is built beside its source: a folder that cannot take a new
// file is named with the system's reason, not the temporary file's name.
void RequireWritableFolder(const QString& temporary, const QString& noun, const QString& source)
{
    // O_EXCL makes the probe fail also when a file already stands at the temporary name, and that
    // reason is what the message then gives.
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw db::Error(QStringLiteral("The folder %1 cannot take the database of the %2 %3: %4")
                            .arg(QFileInfo(temporary).absolutePath(), noun, source, archive::SystemReason(errno)));
    ::close(fd);
    ::unlink(name.constData());
}

// Paths naming one file, also when the first does not exist yet.
bool SameFile(const QString& a, const QString& b)
{
    // Only the folder is made canonical, so the first path may name a file not made yet; a folder
    // that does not exist leaves the plain absolute path.
    const auto canonical = [](const QString& path) {
        const QFileInfo info(path);
        const QString folder = info.absoluteDir().canonicalPath();
        return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
    };
    return canonical(a) == canonical(b);
}

QDateTime DateTimeOf(double dayCount)
{
    // A day count from 1899-12-30 in UTC, rounded to whole milliseconds: 1.5 gives 1899-12-31
    // 12:00 UTC.
    const qint64 msecs = std::llround(dayCount * 86400000.0);
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(msecs);
}

} // namespace

void TdmMain::GetChemFieldsExcel(const QString& AFileName, QStringList& AFieldList)
{
    try {
        workbook::Reader reader(AFileName);
        // The sheet name must match with exact letter case; without that sheet the list is left as
        // it was.
        if (reader.findSheet(QStringLiteral("Time Chemistry"), Qt::CaseSensitive) >= 0)
            AFieldList = ChemistryHeader(reader);
    } catch (...) {
        dialogs_.showMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + AFileName);
        throw;
    }
}

void TdmMain::CreateAccessDatabase(const QString& AFileName)
{
    try {
        // The path is remembered only when the file was made, and DatabaseAccessToExcel reads from
        // it later; a failure is shown and not passed on.
        db::CreateDatabaseFile(AFileName);
        FAccessDataSource = AFileName;
    } catch (const std::exception& failure) {
        dialogs_.showMessage(platform::MessageIcon::None, FailureText(failure));
    }
}

void TdmMain::CreateAccessTables(const QString& AFileName, const QStringList& AChemFields)
{
    db::Connection connection;
    connection.open(AFileName);
    CreateMonitoringTables(connection, AChemFields);
    connection.close();
}

bool TdmMain::DatabaseExceltoAccess(const QString& AFileName)
{
    // Marks that a transaction began, so a failure raised before or by beginTransaction is not
    // rolled back.
    bool started = false;
    try {
        workbook::Reader reader(AFileName);
        adoAccess.beginTransaction();
        started = true;
        // FLastImport changes only when every sheet was copied; a failed copy leaves the previous
        // report.
        FLastImport = CopyWorkbookSheets(reader, adoAccess, FImportLocale, nullptr);
        adoAccess.commit();
        RefreshMonitoringTables();
        return true;
    } catch (const std::exception& failure) {
        if (started) {
            adoAccess.rollback();
            RefreshMonitoringTables();
        }
        dialogs_.showMessage(platform::MessageIcon::None, FailureText(failure));
        return false;
    }
}

void TdmMain::RefreshMonitoringTables()
{
    // Only active tables are refreshed; a closed table is not opened by this.
    for (const schema::MonitoringTable& table : schema::MonitoringTables())
        if (db::Table* t = GetTable(QString::fromStdString(table.name)); t && t->active())
            t->refresh();
}

void TdmMain::DatabaseAccessToExcel(const QString& AFileName)
{
    try {
        // An existing workbook is refused before anything is read or written, and the refusal is
        // shown like any other failure.
        if (QFileInfo::exists(AFileName))
            throw db::Error(QStringLiteral("The workbook %1 exists already").arg(AFileName));
        db::Connection connection;
        // Reads the database last made by CreateAccessDatabase or by an import, not the open
        // monitoring connection.
        connection.open(FAccessDataSource);
        workbook::Writer writer(AFileName);
        for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
            const QString name = QString::fromStdString(table.name);
            const std::vector<db::ColumnInfo> columns = connection.columns(name);
            std::vector<workbook::SheetColumn> sheetColumns;
            QStringList select;
            for (const db::ColumnInfo& column : columns) {
                workbook::SheetColumn sheetColumn{column.name, workbook::SheetColumn::Kind::Text};
                if (column.type.kind == db::ColumnKind::Float || column.type.kind == db::ColumnKind::Integer)
                    sheetColumn.kind = workbook::SheetColumn::Kind::Number;
                else if (column.type.kind == db::ColumnKind::Date)
                    sheetColumn.kind = workbook::SheetColumn::Kind::DateTime;
                sheetColumns.push_back(sheetColumn);
                select.append(db::Bracket(column.name));
            }
            writer.addSheet(name, sheetColumns);
            db::Query query(&connection);
            query.addLine(QStringLiteral("SELECT ") + select.join(QLatin1Char(',')));
            query.addLine(QStringLiteral("FROM ") + db::Bracket(connection.findTable(name)));
            // Rows leave in the order they were stored.
            query.addLine(QStringLiteral("ORDER BY rowid"));
            query.open();
            for (; !query.eof(); query.next()) {
                QVariantList values;
                for (int i = 0; i < query.fieldCount(); ++i) {
                    QVariant v = query.value(i);
                    // Date columns hold day counts; each is turned back into a date and time for
                    // the sheet, while a null value stays null.
                    if (!v.isNull() && sheetColumns[static_cast<size_t>(i)].kind == workbook::SheetColumn::Kind::DateTime)
                        v = DateTimeOf(v.toDouble());
                    values.append(v);
                }
                writer.addRow(values);
            }
        }
        writer.close();
    } catch (const std::exception& failure) {
        dialogs_.showMessage(platform::MessageIcon::None, FailureText(failure));
    }
}

QString TdmMain::WorkbookDatabasePath(const QString& workbook)
{
    const QFileInfo info(workbook);
    const QString name = info.fileName();
    // Only the last dot counts: "a.b.xlsx" gives "a.b.sqlite", and "x" with no dot gives
    // "x.sqlite".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".sqlite"));
}

QString TdmMain::ImportWorkbook(const QString& workbook, ImportControl* control)
{
    return ImportSource(
        workbook, QStringLiteral("workbook"),
        [&](const workbook::Reader::OpenProgress& progress) {
            return std::make_unique<workbook::Reader>(workbook, progress);
        },
        control);
}

QString TdmMain::ImportSource(const QString& source, const QString& noun, const OpenSource& open,
                              ImportControl* control)
{
    const QString target = WorkbookDatabasePath(source);
    // Both refusals come before anything on disk is touched, so leftovers and the target stay as
    // they are.
    if (adoMain.connected() && SameFile(target, adoMain.path()))
        throw db::Error(QStringLiteral("The %1 %2 would make %3, which is the program's reference database; "
                                       "it is not replaced. Rename the %1 and connect it again.")
                            .arg(noun, source, target));
    if (QFileInfo::exists(target) && !db::IsOwnDatabaseFile(target))
        throw db::Error(QStringLiteral("%1 was not made by this program and is not replaced; the %2 %3 was not imported")
                            .arg(target, noun, source));
    // Leftovers of an import that was killed go before a new one starts.
    archive::RemoveLeftovers(QFileInfo(target).absolutePath());
    const QString temporary = archive::TemporaryPathFor(target);
    RequireWritableFolder(temporary, noun, source);
    const auto discardTemporary = [&] {
        if (db::IsOwnDatabaseFile(temporary))
            QFile::remove(temporary);
    };

    // Without a control the work runs on an inline runner instead.
    ImportControl inlineRunner;
    ImportControl& runner = control ? *control : inlineRunner;
    WorkbookImportReport report;
    std::exception_ptr openFailure;
    std::exception_ptr failure;
    // A copy taken here, so the work does not read the member while it runs.
    const QLocale locale = FImportLocale;
    const auto openProgress = [control](qint64 done, qint64 total) {
        if (!control)
            return;
        // A cancel during the opening throws from inside open, lands in openFailure and is passed
        // on with no message.
        if (control->cancelled())
            throw ImportCancelled();
        control->progress(done, total);
    };
    // The work touches only the reader and the temporary file, so the open
    // database stays open and as it was until the new one is complete. The
    // opening (a large workbook's shared texts, an Access file's tables) is
    // part of it. One reader serves the chemistry columns and the copy.
    runner.run([&] {
        std::unique_ptr<workbook::Reader> reader;
        try {
            reader = open(openProgress);
        } catch (...) {
            openFailure = std::current_exception();
            // An opening failure skips the build, so no temporary file exists yet and nothing
            // needs discarding.
            return;
        }
        try {
            report = BuildWorkbookDatabase(*reader, temporary, locale, control);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // A cancel passes on silently, missing tables show both connect messages, any other opening
    // failure only the connect message.
    if (openFailure) {
        try {
            std::rethrow_exception(openFailure);
        } catch (const ImportCancelled&) {
            throw;
        } catch (const MissingMonitoringTables&) {
            dialogs_.showMessage(platform::MessageIcon::None,
                                 QStringLiteral("Unable to open tables. Make sure the database format is correct!"));
            dialogs_.showMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + source);
            throw;
        } catch (...) {
            dialogs_.showMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + source);
            throw;
        }
    }
    if (failure) {
        discardTemporary();
        try {
            std::rethrow_exception(failure);
        } catch (const ImportCancelled&) {
            throw;
        } catch (const std::exception& e) {
            // The user knows the database by its own name, not the one it is built under.
            dialogs_.showMessage(platform::MessageIcon::None, FailureText(e).replace(temporary, target));
        }
        // The shown message keeps the real reason; the caller receives only a db::Error saying the
        // source was not imported.
        if (QFileInfo::exists(target))
            throw db::Error(QStringLiteral("The %1 %2 was not imported; %3 is as it was").arg(noun, source, target));
        throw db::Error(QStringLiteral("The %1 %2 was not imported").arg(noun, source));
    }
    // The database open now stays open until the new one is in place.
    InstallImportedDatabase(temporary, target, control);
    FLastImport = report;
    FAccessDataSource = target;
    // The tables are opened on the new database; FAccessDataSource now names it for a later
    // export.
    DatabaseConnectAccess(target);
    return target;
}
