#pragma once
// The data module: the reference and monitoring connections, their tables
// and data sources, connecting and disconnecting, and the making of a
// monitoring database from a workbook.

#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/table.h"
#include "database/access_book.h"
#include "database/workbook_import.h"
#include "platform/dialogs/dialogs.h"
#include "platform/workbook/workbook.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>


class TdmMain {
public:
    explicit TdmMain(platform::Dialogs& dialogs);
    TdmMain(const TdmMain&) = delete;
    TdmMain& operator=(const TdmMain&) = delete;

    db::Connection adoMain;
    db::Connection adoAccess;

    db::Table tblStandard;
    db::Table tblRain;
    db::Table tblFlow;
    db::Table tblSusInputs;
    db::Table tblSusRules;
    db::DataSource srcStandard;
    db::DataSource srcRain;
    db::DataSource srcFlow;
    db::DataSource srcSusInputs;
    db::DataSource srcSusRules;

    db::Table tblSiteInfo;
    db::Table tblSiteStd;
    db::Table tblTimeChem;
    db::Table tblTimeWL;
    db::Table tblTimeRain;
    db::Table tblTimeFlow;
    db::Table tblTimeFile;
    db::Table tblTimeDisch;
    db::Table tblMeterDisch;
    db::Table tblBHInfo;
    db::Table tblBHParams;
    db::Table tblBHGeology;
    db::Table tblBHYield;
    db::Table tblPumpTest;
    db::DataSource srcSiteInfo;
    db::DataSource srcSiteStd;
    db::DataSource srcTimeChem;
    db::DataSource srcTimeWL;
    db::DataSource srcTimeRain;
    db::DataSource srcTimeFlow;
    db::DataSource srcTimeFile;
    db::DataSource srcTimeDisch;
    db::DataSource srcMeterDisch;
    db::DataSource srcBHInfo;
    db::DataSource srcBHParams;
    db::DataSource srcBHGeology;
    db::DataSource srcBHYield;
    db::DataSource srcPumpTest;

    void DatabaseConnectMain(const QString& AFileName);
    void DatabaseDisconnectMain();
    void DatabaseConnectAccess(const QString& AFileName);
    void DatabaseDisconnectAccess();
    // The monitoring table (data source) of that plain name, exactly; null otherwise.
    db::Table* GetTable(const QString& ATableName);
    db::DataSource* GetDataSource(const QString& ATableName);

    // The workbook operations.
    void GetChemFieldsExcel(const QString& AFileName, QStringList& AFieldList);
    void CreateAccessDatabase(const QString& AFileName);
    void CreateAccessTables(const QString& AFileName, const QStringList& AChemFields);
    // Copies every sheet into the open monitoring tables in one transaction:
    // all rows or none. A failure is shown and not passed on; false then.
    bool DatabaseExceltoAccess(const QString& AFileName);
    void DatabaseAccessToExcel(const QString& AFileName);

    // "x.xlsx" (or "x.xls", or "x") gives "x.sqlite" in the same folder.
    static QString WorkbookDatabasePath(const QString& workbook);
    // Makes the database of a workbook: the tables and rows are built in a
    // temporary file beside it, which replaces the target only when all went
    // well, and only if the target is a file this program made. Leaves the
    // monitoring connection open on the new database and returns its path.
    // Throws db::Error when nothing was made (ImportCancelled when control
    // cancelled it); the target and the open database are then as they were.
    // control, when given, sees the progress and runs the work.
    QString ImportWorkbook(const QString& workbook, ImportControl* control = nullptr);
    // Puts a monitoring database built under a temporary name (built) in
    // place of target; every import ends here. With no file at target the
    // built one is renamed to it. An existing target (only a file this
    // program made) is never renamed over, since another connection to it
    // (another copy of the program) would go on writing into the replaced
    // file: its contents are replaced through SQLite's backup under SQLite's
    // own locks, and while another connection holds a transaction on it the
    // import is refused as "in use". Our own connection to target is closed
    // for the copy. Afterwards built is gone, whatever happened; on failure
    // throws db::Error, target is as it was and the database connected before
    // is connected again. control, when given, runs the copy.
    void InstallImportedDatabase(const QString& built, const QString& target, ImportControl* control = nullptr);
    // The same for an Access database (.mdb, .accdb), read by the reader
    // program in a child process; the Access file is only read. A file
    // without the fourteen monitoring tables is refused with the messages of
    // a failed connect, naming the tables it lacks and those it holds.
    QString ImportAccessDatabase(const QString& accessFile, ImportControl* control = nullptr);
    // The program that reads Access files (by default beside the executable)
    // and its limits.
    void SetAccessReader(const AccessReaderSettings& settings) { FAccessReader = settings; }
    const AccessReaderSettings& AccessReader() const { return FAccessReader; }
    // Refuses a database that lacks monitoring tables before anything is
    // changed, with the messages a failed connect shows; the monitoring
    // connection is left as it is.
    void CheckMonitoringDatabase(const QString& AFileName);
    // What the last import did, for the Log page.
    const WorkbookImportReport& LastImport() const { return FLastImport; }
    // The order of day, month and year in text dates (the system's by default).
    void SetImportLocale(const QLocale& locale) { FImportLocale = locale; }

    // "ClassName:message", as the workbook operations show failures.
    static QString FailureText(const std::exception& failure);

private:
    using OpenSource = std::function<std::unique_ptr<workbook::Reader>(const workbook::Reader::OpenProgress&)>;
    // Every import: a new monitoring database beside source ("a workbook",
    // "an Access database" in messages), read through the reader that open
    // makes on the import's own thread.
    QString ImportSource(const QString& source, const QString& noun, const OpenSource& open, ImportControl* control);
    void OpenTable(db::Table& ATable, int AWidth, bool AActive);
    void RefreshMonitoringTables();

    platform::Dialogs& dialogs_;
    QString FAccessDataSource;
    WorkbookImportReport FLastImport;
    QLocale FImportLocale = QLocale::system();
    AccessReaderSettings FAccessReader;
};

// Thrown when a database lacks monitoring tables: the connect shows the
// message about the tables before the one about the connection.
class MissingMonitoringTables : public db::Error {
public:
    using db::Error::Error;
};

// The refusal of a database that lacks some of the fourteen monitoring
// tables (found ignoring letter case), or none when it has them all.
QString MissingMonitoringTablesText(const QString& database, const QStringList& tables);
