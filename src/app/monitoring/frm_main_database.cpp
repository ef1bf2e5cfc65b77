// The monitoring database: connecting a database file or a workbook, closing
// it, the data page's table chooser, and the monthly discharges rebuilt from
// the meter readings.
#include "app/monitoring/calc/discharge_rebuild.h"
#include "app/monitoring/data_page.h"
#include "app/shell/frm_main.h"

#include "app/shell/busy_cursor.h"
#include "app/monitoring/import_runner.h"
#include "app/shell/ribbon_table.h"
#include "database/data_source_kind.h"
#include "database/dm_main.h"
#include "map/open_dialog.h"
#include "map/map_component.h"
#include "platform/db/convert.h"
#include "platform/chart/chart_view.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/sql_names.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ribbon/ribbon.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSettings>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

const QString kDataLayer = QStringLiteral("[DATA]");
// Every kind the program takes first; the kind is told by the file's content,
// not by the entry chosen.
const QString kConnectFilter = QStringLiteral("Karvelin Database (*.xlsx *.xls *.mdb *.accdb *.sqlite);;"
                                              "Karvelin Database (*.xls);;Karvelin Database (*.mdb)");
// The user's settings group that remembers the database each project was last connected to.
const QString kProjectDatabases = QStringLiteral("Project Databases");

// The name shown before " error raised:".
QString ExceptionClassName(const std::exception& e)
{
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e))
        return dbError->className();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(e).name());
}

// A column value as a number; empty is nothing, text that is no number fails.
std::optional<double> NumberOrNothing(const QVariant& value, const QString& column)
{
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        double number = 0;
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        if (!db::ParseNumber(text, number))
            throw db::Error(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(text, column));
        return number;
    }
    return value.toDouble();
}

} // namespace

void TfrmMain::dx_btnDatabaseConnectClick() { DatabaseConnectFrom(QString()); }

void TfrmMain::DatabaseConnectFrom(const QString& startAt)
{
    if (!pelGIS->dlgOpen) {
        FOpenDialog = std::make_unique<gismap::OpenDialog>();
        pelGIS->dlgOpen = FOpenDialog.get();
    }
    gismap::OpenDialog& dialog = *pelGIS->dlgOpen;
    dialog.Title = QStringLiteral("Connect to database...");
    dialog.Options = gismap::OpenDialog::HideReadOnly | gismap::OpenDialog::AllowMultiSelect |
                     gismap::OpenDialog::EnableSizing;
    dialog.Filter = kConnectFilter;
    dialog.Files.clear();
    if (!FContext.dialogs || !dialog.Execute(*FContext.dialogs, startAt) || dialog.Files.isEmpty())
        return;
    DatabaseConnectFile(dialog.Files.first());
}

void TfrmMain::DatabaseConnectFile(const QString& chosen)
{
    BusyCursor busy(*this);
    const QString shownBefore = StatusPanel(3);
    const QString connectedBefore = FContext.dm->adoAccess.connected() ? FContext.dm->adoAccess.path() : QString();
    // Until the new database is connected, a failure leaves the one before
    // connected and shown.
    bool switched = false;
    bool logToRead = false; // the import's report holds what the user must act on
    try {
        QString reason;
        const DataSourceKind kind = DataSourceKindOf(chosen, &reason);
        if (kind == DataSourceKind::Workbook || kind == DataSourceKind::Access) {
            // Built off the window's thread in a temporary file beside the
            // source and renamed on success, replacing only a database this
            // program made.
            WindowImportRunner runner(*this, *cx_prbStatusProgress);
            try {
                if (kind == DataSourceKind::Workbook)
                    FContext.dm->ImportWorkbook(chosen, &runner);
                else
                    FContext.dm->ImportAccessDatabase(chosen, &runner);
            } catch (const ImportCancelled&) {
                // Nothing was changed: the database open before stays open.
                memLogPri->appendPlainText(QStringLiteral("Import of %1 cancelled; nothing was changed.").arg(chosen));
                return;
            }
            for (const QString& line : FContext.dm->LastImport().lines(chosen))
                memLogPri->appendPlainText(line);
            logToRead = FContext.dm->LastImport().needsAction();
        } else if (kind == DataSourceKind::Database) {
            FContext.dm->CheckMonitoringDatabase(chosen);
            FContext.dm->DatabaseConnectAccess(chosen);
        } else {
            FContext.dialogs->showMessage(platform::MessageIcon::None,
                                          QStringLiteral("Unable to connect to database ") + chosen);
            throw db::Error(reason);
        }
        switched = true;
        SetStatusPanel(3, chosen);
        RememberProjectDatabase();
        if (FRibbon->value(QStringLiteral("cx_cbxConfigRebuild")).toBool()) {
            // A database on read-only media is still read; only the rebuild,
            // which writes, is left out, and the log says so.
            const db::Connection& connection = FContext.dm->adoAccess;
            if (connection.readOnly())
                memLogPri->appendPlainText(QStringLiteral("%1 is read-only (%2): the discharges are not rebuilt.")
                                               .arg(connection.path(), connection.readOnlyReason()));
            else {
                try {
                    DischargeRebuild();
                } catch (const db::DatabaseInUse& inUse) {
                    throw db::Error(inUse.message() + QStringLiteral("; the discharges were not rebuilt and the "
                                                                     "database was not connected. Try again when "
                                                                     "the other program lets go of it."));
                }
            }
        }
        // The list reads "Select Table" and the grid is empty until a table is chosen.
        FDataPage->setTableNames(FContext.dm->adoAccess.tableNames());
        DataLayerBuild();
        const int index = pelGIS->LayerGetIndex(kDataLayer);
        pelGIS->LayerSetCurrent(index);
        MapZoomLayer(index);
        MonitoringFollowConnect();
        FRibbon->setActiveTab(QString::fromLatin1(kTabMonitoring));
        if (logToRead)
            cx_pctMain->setCurrentWidget(cx_tshLog);
    } catch (const std::exception& e) {
        ShowError(ExceptionClassName(e) + QStringLiteral(" error raised:") + QChar(10) + QString::fromUtf8(e.what()));
        if (!switched && !connectedBefore.isEmpty() && FContext.dm->adoAccess.connected() &&
            FContext.dm->adoAccess.path() == connectedBefore) {
            SetStatusPanel(3, shownBefore);
            // Its tables may have been opened anew (a refused import into the same file).
            FDataPage->reloadUnfiltered();
        } else
            dx_btnDatabaseCloseClick();
    }
}

namespace {

// A settings key for a path: QSettings reads "/" and "\\" as groups.
QString PathKey(const QString& path)
{
    return QString::fromLatin1(path.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

void TfrmMain::RememberProjectDatabase()
{
    const QString project = StatusPanel(1);
    const QString database = StatusPanel(3);
    if (project == QStringLiteral("None") || database == QStringLiteral("None"))
        return;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Karvelin"));
    settings.beginGroup(kProjectDatabases);
    settings.setValue(PathKey(QFileInfo(project).absoluteFilePath()), database);
}

QString TfrmMain::ProjectDatabase(const QString& project) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Karvelin"));
    settings.beginGroup(kProjectDatabases);
    return settings.value(PathKey(QFileInfo(project).absoluteFilePath())).toString();
}

void TfrmMain::MonitoringFollowConnect()
{
    // The old database's selection and chart go with it.
    pelGIS->SelectClearAll();
    lbxResult->clear();
    if (FMonitorChartDraw) {
        ChartReset();
        Chart->refresh();
    }
    if (FPriTable.isEmpty() || FPriField.isEmpty())
        return;
    try {
        // The sites show the primary parameter at once, as after "Select".
        SitesFollow(FRibbon->value(QStringLiteral("cx_cbxDateFilter")).toBool());
    } catch (const db::Error&) {
        // The new database lacks it: there is no parameter until one is chosen.
        FPriTable.clear();
        FPriField.clear();
        FRibbon->setGroupCaption(QStringLiteral("dx_barMonitorParams"), QStringLiteral("Parameter:"));
    }
}

void TfrmMain::dx_btnDatabaseCloseClick()
{
    FContext.dm->DatabaseDisconnectAccess();
    pelGIS->SelectClearAll();
    pelGIS->LayerRemoveProtected(kDataLayer);
    pelGIS->LayerRemoveByIndex(pelGIS->LayerGetIndex(kDataLayer));
    pelGIS->LayerAddProtected(kDataLayer);
    pelGIS->ControlRefresh();
    FDataPage->reloadUnfiltered();
    SetStatusPanel(3, QStringLiteral("None"));
}

// The rebuild runs only through Connect.
void TfrmMain::dx_btnDatabaseRebuildClick() {}

void TfrmMain::cx_cmbDataPropertiesCloseUp()
{
    db::DataSource* source = FContext.dm->GetDataSource(FDataPage->cx_cmbData->currentText());
    if (!source)
        return;
    FDataPage->setDataSource(source);
}

void TfrmMain::DischargeRebuild()
{
    TdmMain& dm = *FContext.dm;
    if (dm.tblMeterDisch.recordCount() <= 0)
        return;

    std::vector<std::string> sites;
    const int count = dm.tblSiteInfo.recordCount();
    dm.tblSiteInfo.first();
    for (int i = 0; i < count && !dm.tblSiteInfo.eof(); ++i, dm.tblSiteInfo.next()) {
        const QString name = dm.tblSiteInfo.asString(QStringLiteral("SiteName"));
        if (!name.isEmpty())
            sites.push_back(name.toStdString());
    }

    std::vector<MeterReadingRow> readings;
    {
        db::Query query(&dm.adoAccess);
        query.addLine(QStringLiteral("SELECT [SiteName], [DateTimeMeas], [MeterReading], [ConversionFactor]"));
        query.addLine(QStringLiteral("FROM ") + db::Bracket(QStringLiteral("Meter Discharge")));
        query.addLine(QStringLiteral("ORDER BY [DateTimeMeas], rowid"));
        query.open();
        for (; !query.eof(); query.next()) {
            MeterReadingRow row;
            row.SiteName = query.value(0).toString().toStdString();
            row.DateTimeMeas = NumberOrNothing(query.value(1), QStringLiteral("DateTimeMeas"));
            row.MeterReading = NumberOrNothing(query.value(2), QStringLiteral("MeterReading"));
            row.ConversionFactor = NumberOrNothing(query.value(3), QStringLiteral("ConversionFactor"));
            readings.push_back(std::move(row));
        }
    }

    // Every row is computed before the table is touched; the replacement is
    // one transaction, so a failure leaves "Time Discharge" as it was.
    const std::optional<std::vector<TimeDischargeRow>> rows = RebuildDischarges(sites, readings);
    if (!rows)
        return;
    db::Table& table = dm.tblTimeDisch;
    dm.adoAccess.beginTransaction();
    try {
        dm.adoAccess.exec(QStringLiteral("DELETE FROM ") + db::Bracket(QStringLiteral("Time Discharge")));
        for (const TimeDischargeRow& row : *rows) {
            table.insert();
            table.setValue(QStringLiteral("SiteName"), QString::fromStdString(row.SiteName));
            table.setValue(QStringLiteral("DateTimeMeas"), row.DateTimeMeas);
            table.setValue(QStringLiteral("Discharge m3"), row.Discharge);
            table.setValue(QStringLiteral("Flag"), QString::fromStdString(row.Flag));
            table.setValue(QStringLiteral("Comment"), QString::fromStdString(row.Comment));
            table.post();
        }
        dm.adoAccess.commit();
    } catch (...) {
        table.cancel();
        dm.adoAccess.rollback();
        try {
            table.refresh();
        } catch (...) {
            // The failure being passed on says more than this one would.
        }
        throw;
    }
    table.refresh();
}
