// The workbook operations of the data module.
#include "database/dm_main.h"

#include "database/schema.h"
#include "platform/archive/temporary_files.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/sql_names.h"
#include "platform/workbook/workbook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::vector<std::string> ToStd(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& s : list)
        result.push_back(s.toStdString());
    return result;
}

// Column names of the chemistry sheet that cannot become columns.
void CheckChemistryNames(const QStringList& fields)
{
    QSet<QString> seen;
    for (const QString& name : fields) {
        if (name.trimmed().isEmpty())
            throw db::Error(QStringLiteral("The sheet \"Time Chemistry\" has a column without a name"));
        if (!db::IsBracketable(name))
            throw db::Error(QStringLiteral("The column name \"%1\" of the sheet \"Time Chemistry\" cannot be used: "
                                           "it contains \"]\"").arg(name));
        const QString key = name.toLower();
        if (seen.contains(key))
            throw db::Error(QStringLiteral("The column name \"%1\" appears more than once in the sheet \"Time Chemistry\"")
                                .arg(name));
        seen.insert(key);
    }
}

// The database is built beside the workbook: a folder that cannot take a new
// file is named with the system's reason, not the temporary file's name.
void RequireWritableFolder(const QString& temporary, const QString& workbook)
{
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw db::Error(QStringLiteral("The folder %1 cannot take the database of the workbook %2: %3")
                            .arg(QFileInfo(temporary).absolutePath(), workbook, archive::SystemReason(errno)));
    ::close(fd);
    ::unlink(name.constData());
}

// Paths naming one file, also when the first does not exist yet.
bool SameFile(const QString& a, const QString& b)
{
    const auto canonical = [](const QString& path) {
        const QFileInfo info(path);
        const QString folder = info.absoluteDir().canonicalPath();
        return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
    };
    return canonical(a) == canonical(b);
}

QDateTime DateTimeOf(double dayCount)
{
    const qint64 msecs = std::llround(dayCount * 86400000.0);
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(msecs);
}

} // namespace

void TdmMain::GetChemFieldsExcel(const QString& AFileName, QStringList& AFieldList)
{
    try {
        workbook::Reader reader(AFileName);
        const int sheet = reader.findSheet(QStringLiteral("Time Chemistry"), Qt::CaseSensitive);
        if (sheet >= 0)
            AFieldList = reader.columns(sheet);
    } catch (...) {
        dialogs_.showMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + AFileName);
        throw;
    }
}

void TdmMain::CreateAccessDatabase(const QString& AFileName)
{
    try {
        db::CreateDatabaseFile(AFileName);
        FAccessDataSource = AFileName;
    } catch (const std::exception& failure) {
        dialogs_.showMessage(platform::MessageIcon::None, FailureText(failure));
    }
}

void TdmMain::CreateAccessTables(const QString& AFileName, const QStringList& AChemFields)
{
    QStringList extra;
    for (const std::string& name : schema::ChemistryColumns(ToStd(AChemFields)))
        extra.append(QString::fromStdString(name));
    CheckChemistryNames(extra);
    db::Connection connection;
    connection.open(AFileName);
    for (const std::string& name : schema::CreationOrder()) {
        const schema::MonitoringTable* table = schema::FindMonitoringTable(name);
        connection.exec(QString::fromStdString(schema::CreateStatement(*table, ToStd(AChemFields))));
    }
    for (const std::string& statement : schema::MonitoringIndexStatements())
        connection.exec(QString::fromStdString(statement));
    connection.close();
}

void TdmMain::CopySheetToTable(const QString& ATableName, workbook::Reader& reader)
{
    const int sheet = reader.findSheet(ATableName, Qt::CaseInsensitive);
    if (sheet < 0)
        return;
    db::Table* table = GetTable(ATableName);
    if (!table)
        return;
    const QStringList columns = reader.columns(sheet);
    // For each field of the table, the sheet column of the same name.
    std::vector<int> source(static_cast<size_t>(table->fieldCount()), -1);
    for (int f = 0; f < table->fieldCount(); ++f) {
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].compare(table->field(f).name, Qt::CaseInsensitive) != 0)
                continue;
            if (source[static_cast<size_t>(f)] >= 0)
                throw db::Error(QStringLiteral("The sheet \"%1\" has the column \"%2\" more than once")
                                    .arg(ATableName, columns[c]));
            source[static_cast<size_t>(f)] = c;
        }
    }
    reader.rewind(sheet);
    QVariantList row;
    for (int line = 2; reader.nextRow(sheet, row); ++line) {
        table->insert();
        try {
            for (int f = 0; f < table->fieldCount(); ++f) {
                const int c = source[static_cast<size_t>(f)];
                if (c >= 0)
                    table->setValue(f, row[c]);
            }
            table->post();
        } catch (const db::Error& failure) {
            table->cancel();
            throw db::Error(QStringLiteral("Sheet \"%1\", row %2: %3").arg(ATableName).arg(line).arg(failure.message()));
        }
    }
}

bool TdmMain::DatabaseExceltoAccess(const QString& AFileName)
{
    bool started = false;
    try {
        workbook::Reader reader(AFileName);
        adoAccess.beginTransaction();
        started = true;
        // Indexes are rebuilt once after the copy: keeping them up to date row
        // by row costs more than the copy itself on large sheets.
        QStringList names;
        QStringList indexes;
        {
            db::Query query(&adoAccess);
            query.addLine(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
            query.open();
            for (; !query.eof(); query.next()) {
                names.append(query.value(0).toString());
                indexes.append(query.value(1).toString());
            }
        }
        for (const QString& name : names)
            adoAccess.exec(QStringLiteral("DROP INDEX ") + db::Bracket(name));
        for (const schema::MonitoringTable& table : schema::MonitoringTables())
            CopySheetToTable(QString::fromStdString(table.name), reader);
        for (const QString& index : indexes)
            adoAccess.exec(index);
        adoAccess.commit();
        return true;
    } catch (const std::exception& failure) {
        if (started) {
            adoAccess.rollback();
            for (const schema::MonitoringTable& table : schema::MonitoringTables())
                if (db::Table* t = GetTable(QString::fromStdString(table.name)); t && t->active())
                    t->refresh();
        }
        dialogs_.showMessage(platform::MessageIcon::None, FailureText(failure));
        return false;
    }
}

void TdmMain::DatabaseAccessToExcel(const QString& AFileName)
{
    try {
        if (QFileInfo::exists(AFileName))
            throw db::Error(QStringLiteral("The workbook %1 exists already").arg(AFileName));
        db::Connection connection;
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
            query.addLine(QStringLiteral("ORDER BY rowid"));
            query.open();
            for (; !query.eof(); query.next()) {
                QVariantList values;
                for (int i = 0; i < query.fieldCount(); ++i) {
                    QVariant v = query.value(i);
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
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".sqlite"));
}

QString TdmMain::ImportWorkbook(const QString& workbook)
{
    const QString target = WorkbookDatabasePath(workbook);
    if (adoMain.connected() && SameFile(target, adoMain.path()))
        throw db::Error(QStringLiteral("The workbook %1 would make %2, which is the program's reference database; "
                                       "it is not replaced. Rename the workbook and connect it again.")
                            .arg(workbook, target));
    if (QFileInfo::exists(target) && !db::IsOwnDatabaseFile(target))
        throw db::Error(QStringLiteral("%1 was not made by this program and is not replaced; the workbook %2 was not imported")
                            .arg(target, workbook));
    QStringList chemFields;
    GetChemFieldsExcel(workbook, chemFields);
    DatabaseDisconnectAccess();
    // Leftovers of an import that was killed go before a new one starts.
    archive::RemoveLeftovers(QFileInfo(target).absolutePath());
    const QString temporary = archive::TemporaryPathFor(target);
    RequireWritableFolder(temporary, workbook);
    CreateAccessDatabase(temporary);
    try {
        CreateAccessTables(temporary, chemFields);
        DatabaseConnectAccess(temporary);
        const bool copied = DatabaseExceltoAccess(workbook);
        DatabaseDisconnectAccess();
        if (!copied)
            throw db::Error(QStringLiteral("The workbook %1 was not imported; %2 is as it was").arg(workbook, target));
        if (QFileInfo::exists(target) && !db::IsOwnDatabaseFile(target))
            throw db::Error(QStringLiteral("%1 was not made by this program and is not replaced").arg(target));
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
            throw db::Error(QStringLiteral("Unable to replace %1: %2").arg(target, archive::SystemReason(errno)));
    } catch (...) {
        DatabaseDisconnectAccess();
        if (db::IsOwnDatabaseFile(temporary))
            QFile::remove(temporary);
        throw;
    }
    FAccessDataSource = target;
    DatabaseConnectAccess(target);
    return target;
}
