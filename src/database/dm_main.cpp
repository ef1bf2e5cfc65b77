/*
 * Builds the data module's tables and data sources over its two connections and connects,
 * disconnects and checks databases. The reference tables take their columns from the declared
 * schema; the fourteen monitoring tables take none here and are found again by plain name through
 * GetDataSource. Every connect, and the check of a candidate database, runs through
 * ConnectReporting, so a failure shows its messages before it reaches the caller.
 */
#include "database/dm_main.h"

#include "database/schema.h"
#include "platform/db/error.h"
#include "platform/db/sql_names.h"

#include <QCoreApplication>

namespace {

// A text field keeps its declared size; the other kinds carry size 0.
db::ColumnType ToColumnType(const schema::Field& field)
{
    switch (field.type) {
    case schema::FieldType::Text: return {db::ColumnKind::Text, field.size};
    case schema::FieldType::Float: return {db::ColumnKind::Float, 0};
    case schema::FieldType::Integer: return {db::ColumnKind::Integer, 0};
    case schema::FieldType::Date: return {db::ColumnKind::Date, 0};
    }
    // Reached only for a value outside the listed kinds: a default column type.
    return {};
}

// Collects the fields of every reference table of that name, in declared order; an unknown name
// gives no fields.
std::vector<db::FieldDef> DeclaredFields(const char* table)
{
    std::vector<db::FieldDef> fields;
    for (const schema::ReferenceTable& reference : schema::ReferenceTables())
        if (reference.table == table)
            for (const schema::Field& field : reference.fields)
                fields.push_back({QString::fromStdString(field.name), ToColumnType(field)});
    return fields;
}

// The texts a failed connect shows; ImportSource shows the same words for an import that is
// refused.
const QString kUnableToOpenTables = QStringLiteral("Unable to open tables. Make sure the database format is correct!");
const QString kUnableToConnect = QStringLiteral("Unable to connect to database ");

// Opens the database, then its tables; a failure is reported before it
// propagates (a table failure shows both messages).
template <class OpenTables>
void ConnectReporting(platform::Dialogs& dialogs, db::Connection& connection, const QString& fileName,
                      OpenTables&& openTables)
{
    try {
        connection.open(fileName);
        // An open that raises nothing but leaves the connection unconnected opens no tables and
        // shows nothing.
        if (connection.connected()) {
            try {
                openTables();
            } catch (...) {
                dialogs.showMessage(platform::MessageIcon::None, kUnableToOpenTables);
                throw;
            }
        }
    } catch (...) {
        dialogs.showMessage(platform::MessageIcon::None, kUnableToConnect + fileName);
        throw;
    }
}

} // namespace

// The reference tables sit on adoMain with declared columns, the monitoring tables on adoAccess
// under bracketed names; each data source points at its table.
TdmMain::TdmMain(platform::Dialogs& dialogs)
    : tblStandard(adoMain, QStringLiteral("Standard"), DeclaredFields("Standard")),
      tblRain(adoMain, QStringLiteral("WR_Rain"), DeclaredFields("WR_Rain")),
      tblFlow(adoMain, QStringLiteral("WR_Flow"), DeclaredFields("WR_Flow")),
      tblSusInputs(adoMain, QStringLiteral("SusInputs"), DeclaredFields("SusInputs")),
      tblSusRules(adoMain, QStringLiteral("SusRules"), DeclaredFields("SusRules")),
      srcStandard{&tblStandard}, srcRain{&tblRain}, srcFlow{&tblFlow}, srcSusInputs{&tblSusInputs},
      srcSusRules{&tblSusRules},
      tblSiteInfo(adoAccess, QStringLiteral("[Site Info]")),
      tblSiteStd(adoAccess, QStringLiteral("[Site Standard]")),
      tblTimeChem(adoAccess, QStringLiteral("[Time Chemistry]")),
      tblTimeWL(adoAccess, QStringLiteral("[Time Waterlevel]")),
      tblTimeRain(adoAccess, QStringLiteral("[Time Rainfall]")),
      tblTimeFlow(adoAccess, QStringLiteral("[Time Flow]")),
      tblTimeFile(adoAccess, QStringLiteral("[Time File]")),
      tblTimeDisch(adoAccess, QStringLiteral("[Time Discharge]")),
      tblMeterDisch(adoAccess, QStringLiteral("[Meter Discharge]")),
      tblBHInfo(adoAccess, QStringLiteral("[BH Info]")),
      tblBHParams(adoAccess, QStringLiteral("[BH Params]")),
      tblBHGeology(adoAccess, QStringLiteral("[BH Geology]")),
      tblBHYield(adoAccess, QStringLiteral("[BH Yield]")),
      tblPumpTest(adoAccess, QStringLiteral("[Pump Test]")),
      srcSiteInfo{&tblSiteInfo}, srcSiteStd{&tblSiteStd}, srcTimeChem{&tblTimeChem}, srcTimeWL{&tblTimeWL},
      srcTimeRain{&tblTimeRain}, srcTimeFlow{&tblTimeFlow}, srcTimeFile{&tblTimeFile}, srcTimeDisch{&tblTimeDisch},
      srcMeterDisch{&tblMeterDisch}, srcBHInfo{&tblBHInfo}, srcBHParams{&tblBHParams}, srcBHGeology{&tblBHGeology},
      srcBHYield{&tblBHYield}, srcPumpTest{&tblPumpTest}, dialogs_(dialogs)
{
    // Only the program is set here; the limits keep their defaults until SetAccessReader replaces
    // the whole settings.
    FAccessReader.program = QCoreApplication::applicationDirPath() + QStringLiteral("/karvelin-access-reader");
}

void TdmMain::OpenTable(db::Table& ATable, int AWidth, bool AActive)
{
    if (AActive)
        ATable.open();
    else
        ATable.close();
    // The width is set on every field whether the table was just opened or closed.
    for (int i = 0; i < ATable.fieldCount(); ++i)
        ATable.field(i).displayWidth = AWidth;
}

void TdmMain::DatabaseConnectMain(const QString& AFileName)
{
    // Closing first means a connect that fails leaves the reference connection closed, not on the
    // old file.
    DatabaseDisconnectMain();
    ConnectReporting(dialogs_, adoMain, AFileName, [this] {
        tblStandard.open();
        tblRain.open();
        tblFlow.open();
        tblSusInputs.open();
        tblSusRules.open();
    });
}

void TdmMain::DatabaseDisconnectMain() { adoMain.close(); }

void TdmMain::DatabaseConnectAccess(const QString& AFileName)
{
    DatabaseDisconnectAccess();
    ConnectReporting(dialogs_, adoAccess, AFileName, [this] {
        // All fourteen monitoring tables, each opened with display width 20; the first that fails
        // stops the rest and shows both messages.
        for (db::Table* table : {&tblSiteInfo, &tblSiteStd, &tblTimeChem, &tblTimeWL, &tblTimeRain, &tblTimeFlow,
                                 &tblTimeFile, &tblTimeDisch, &tblMeterDisch, &tblBHInfo, &tblBHParams,
                                 &tblBHGeology, &tblBHYield, &tblPumpTest})
            OpenTable(*table, 20, true);
    });
}

void TdmMain::DatabaseDisconnectAccess() { adoAccess.close(); }

db::Table* TdmMain::GetTable(const QString& ATableName)
{
    db::DataSource* source = GetDataSource(ATableName);
    return source ? source->dataSet : nullptr;
}

db::DataSource* TdmMain::GetDataSource(const QString& ATableName)
{
    // Plain names without brackets, compared with exact letter case; the reference tables are not
    // listed, so their names give null.
    const std::pair<const char*, db::DataSource*> sources[] = {
        {"Site Info", &srcSiteInfo},         {"Site Standard", &srcSiteStd},   {"Time Chemistry", &srcTimeChem},
        {"Time Waterlevel", &srcTimeWL},     {"Time Rainfall", &srcTimeRain}, {"Time Flow", &srcTimeFlow},
        {"Time File", &srcTimeFile},         {"Time Discharge", &srcTimeDisch}, {"Meter Discharge", &srcMeterDisch},
        {"BH Info", &srcBHInfo},             {"BH Params", &srcBHParams},     {"BH Geology", &srcBHGeology},
        {"BH Yield", &srcBHYield},           {"Pump Test", &srcPumpTest}};
    for (const auto& [name, source] : sources)
        if (ATableName == QLatin1String(name))
            return source;
    return nullptr;
}

QString MissingMonitoringTablesText(const QString& database, const QStringList& tables)
{
    QStringList missing;
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        const QString name = QString::fromStdString(table.name);
        // Presence ignores letter case; the missing names come in schema order, each in double
        // quotes.
        if (!tables.contains(name, Qt::CaseInsensitive))
            missing.append(QLatin1Char('"') + name + QLatin1Char('"'));
    }
    if (missing.isEmpty())
        return {};
    QStringList held;
    for (const QString& name : tables)
        held.append(QLatin1Char('"') + name + QLatin1Char('"'));
    // For example, a file holding only "Site Info" gives "x.mdb is not a monitoring database: it
    // lacks the tables "Site Standard", …; it holds the tables "Site Info"".
    return QStringLiteral("%1 is not a monitoring database: it lacks the tables %2; it holds %3")
        .arg(database, missing.join(QStringLiteral(", ")),
             held.isEmpty() ? QStringLiteral("no tables") : QStringLiteral("the tables ") + held.join(QStringLiteral(", ")));
}

void TdmMain::CheckMonitoringDatabase(const QString& AFileName)
{
    // A connection of its own, so adoAccess and its tables are not touched by the check.
    db::Connection probe;
    ConnectReporting(dialogs_, probe, AFileName, [&] {
        const QString missing = MissingMonitoringTablesText(AFileName, probe.tableNames());
        // Thrown inside the table step, so ConnectReporting shows the tables message, then the
        // connect message, and passes it on.
        if (!missing.isEmpty())
            throw MissingMonitoringTables(missing);
    });
}

QString TdmMain::FailureText(const std::exception& failure)
{
    // A db::Error is told apart first so its class name and message are shown; any other exception
    // shows its what() text.
    if (const auto* error = dynamic_cast<const db::Error*>(&failure))
        return error->className() + QLatin1Char(':') + error->message();
    return QStringLiteral("Exception:") + QString::fromUtf8(failure.what());
}
