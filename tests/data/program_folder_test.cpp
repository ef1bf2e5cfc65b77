// The built program folder as the program itself uses it: the reference
// database through the data module, the catchment layer through the layer
// reader, the sample workbook through the workbook import.
#include "program_folder_paths.h"

#include "database/database_fixtures.h"
#include "platform/gis/layer_io.h"
#include "program_folder.h"

#include <QFile>
#include <QSqlQuery>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Full path of a file in the built program folder, as a QString.
QString InProgramFolder(const std::string& file) { return QString::fromStdString(ProgramDir() + "/" + file); }

// Finds the schema's declared table by exact name and throws runtime_error when there is none.
const schema::ReferenceTable& DeclaredTable(const std::string& name)
{
    for (const schema::ReferenceTable& table : schema::ReferenceTables())
        if (table.table == name)
            return table;
    throw std::runtime_error("no reference table " + name);
}

TEST(ProgramFolder, TheDataModuleConnectsToTheReferenceDatabaseWithoutAMessage)
{
    // The scripted dialogs record every message the data module shows, so an empty list proves
    // none appeared.
    auto dialogs = MakeScriptedDialogs();
    TdmMain dm(*dialogs);
    const QString path = InProgramFolder("Karvelin.sqlite");
    ASSERT_NO_THROW(dm.DatabaseConnectMain(path));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join("\n").toStdString();
    EXPECT_TRUE(db::IsOwnDatabaseFile(path));

    // Each of the data module's tables is paired with its table name in the file.
    const std::pair<db::Table*, const char*> tables[] = {{&dm.tblStandard, "Standard"},
                                                         {&dm.tblRain, "WR_Rain"},
                                                         {&dm.tblFlow, "WR_Flow"},
                                                         {&dm.tblSusInputs, "SusInputs"},
                                                         {&dm.tblSusRules, "SusRules"}};
    for (const auto& [table, name] : tables) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(table->active());
        EXPECT_GT(table->recordCount(), 0);
        // The file holds exactly the declared fields, in order and of the
        // declared types, with text compared without letter case.
        const std::vector<schema::Field>& declared = DeclaredTable(name).fields;
        // Columns as the connection reports them, checked against both the open table's fields and
        // the declaration.
        const std::vector<db::ColumnInfo> columns = dm.adoMain.columns(name);
        ASSERT_EQ(static_cast<size_t>(table->fieldCount()), declared.size());
        ASSERT_EQ(columns.size(), declared.size());
        for (size_t i = 0; i < declared.size(); ++i) {
            const db::Field& field = table->field(static_cast<int>(i));
            EXPECT_EQ(field.name.toStdString(), declared[i].name);
            EXPECT_EQ(columns[i].name, field.name);
            EXPECT_EQ(columns[i].type, field.type) << declared[i].name << ": " << columns[i].declaredType.toStdString();
            if (declared[i].type != schema::FieldType::Text)
                continue;
            const char* collation = nullptr;
            // A null database name searches every attached database; the call stores the column's
            // collating sequence in collation.
            ASSERT_EQ(sqlite3_table_column_metadata(dm.adoMain.handle(), nullptr, name, declared[i].name.c_str(),
                                                    nullptr, &collation, nullptr, nullptr, nullptr),
                      SQLITE_OK);
            EXPECT_STREQ(collation, "NOCASE") << declared[i].name;
        }
    }

    // The evaluation's upper-cased key finds the row typed "pH".
    dm.tblStandard.setFilter("Parameter = 'PH'");
    // Applies the filter, so recordCount counts only the matching rows.
    dm.tblStandard.setFiltered(true);
    ASSERT_EQ(dm.tblStandard.recordCount(), 1);
    EXPECT_EQ(dm.tblStandard.asString("Parameter"), "pH");
    EXPECT_DOUBLE_EQ(dm.tblStandard.asFloat("RecHigh"), 9.5);
    // Ends the connection opened at the start of this test.
    dm.DatabaseDisconnectMain();
}

TEST(ProgramFolder, TheCatchmentLayerOffersEveryAttributeTheUnitsCopy)
{
    const std::unique_ptr<gis::LayerVector> layer = gis::OpenVectorLayer(ProgramDir() + "/Database/[QUAT].shp");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name(), "[QUAT]");
    ASSERT_GE(layer->shapeCount(), 24);
    // The same attributes as the catchment layer test expects, without NAME and ZONE.
    const std::vector<std::string> numeric = {
        "AREA_KM2",   "LEVEL_MBGL", "DSL_M",      "S_YIELD",    "Q_LPS",      "Q_LPS_KM2",  "USE_LPS",
        "RE_DEF_PER", "RE_GRA_PER", "RE_LIM_MM",  "MAP_MM",     "MAR_MM",     "MAE_MM",     "BF_DEFAULT",
        "BF_HUGHES",  "BF_PITMAN",  "BF_SCHULTZ", "BF_VTONDER", "NOFLOW_PER", "ET_EXT_M",   "ET_RIP_PER",
        "ET_JAN_MM",  "ET_FEB_MM",  "ET_MAR_MM",  "ET_APR_MM",  "ET_MAY_MM",  "ET_JUN_MM",  "ET_JUL_MM",
        "ET_AUG_MM",  "ET_SEP_MM",  "ET_OCT_MM",  "ET_NOV_MM",  "ET_DEC_MM",  "RD_POP",     "RD_BHN_LPD",
        "RD_DEP_PER"};
    for (const char* text : {"NAME", "ZONE"}) {
        const int index = layer->fieldIndex(text);
        ASSERT_GE(index, 0) << text;
        // The name stored at the found index must be spelled exactly like the requested one.
        EXPECT_EQ(layer->fields()[static_cast<size_t>(index)].name, text) << "exact name";
        EXPECT_EQ(layer->fields()[static_cast<size_t>(index)].type, gis::FieldType::String) << text;
    }
    for (const std::string& name : numeric) {
        SCOPED_TRACE(name);
        const int index = layer->fieldIndex(name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(layer->fields()[static_cast<size_t>(index)].name, name) << "exact name";
        // Any non-string field type is accepted for a numeric attribute.
        EXPECT_NE(layer->fields()[static_cast<size_t>(index)].type, gis::FieldType::String);
        for (int s = 0; s < layer->shapeCount(); ++s) {
            // An empty optional means the shape has no number for this field, and the shape's NAME
            // is reported.
            EXPECT_TRUE(layer->shapeAt(s).fieldNumber(name).has_value()) << layer->shapeAt(s).fieldText("NAME");
        }
    }
    for (int s = 0; s < layer->shapeCount(); ++s) {
        EXPECT_FALSE(layer->shapeAt(s).fieldText("NAME").empty());
        EXPECT_FALSE(layer->shapeAt(s).fieldText("ZONE").empty());
    }
}

TEST(ProgramFolder, TheSampleWorkbookImportsWithEveryTableFilled)
{
    // The import writes its database beside the workbook: work on a copy.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString workbook = dir.filePath("Monitoring.xlsx");
    ASSERT_TRUE(QFile::copy(InProgramFolder("Samples/Monitoring.xlsx"), workbook));

    auto dialogs = MakeScriptedDialogs();
    TdmMain dm(*dialogs);
    QString imported;
    ASSERT_NO_THROW(imported = dm.ImportWorkbook(workbook));
    // The database is expected beside the workbook, with the workbook's base name.
    EXPECT_EQ(imported, dir.filePath("Monitoring.sqlite"));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join("\n").toStdString();
    ASSERT_TRUE(dm.adoAccess.connected());

    // Opens the copied workbook a second time to count each sheet's rows independently of the
    // import.
    workbook::Reader reader(workbook);
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        const QString name = QString::fromStdString(table.name);
        SCOPED_TRACE(table.name);
        db::Table* t = dm.GetTable(name);
        ASSERT_TRUE(t && t->active());
        EXPECT_GT(t->recordCount(), 0);
        // Every row of the sheet arrived.
        const int sheet = reader.findSheet(name, Qt::CaseSensitive);
        ASSERT_GE(sheet, 0);
        int rows = 0;
        workbook::Row row;
        reader.columns(sheet);
        // Counts the sheet's rows so they can be compared with the imported record count.
        while (reader.nextRow(row))
            ++rows;
        EXPECT_EQ(t->recordCount(), rows);
        // Only dated tables must have a DateTimeMeas on every row.
        if (!schema::IsDated(table))
            continue;
        QSqlQuery undated(dm.adoAccess.database());
        // The name is bracketed because table names such as "Time Chemistry" contain spaces.
        ASSERT_TRUE(undated.exec("SELECT COUNT(*) FROM [" + name + "] WHERE [DateTimeMeas] IS NULL"));
        ASSERT_TRUE(undated.next());
        EXPECT_EQ(undated.value(0).toInt(), 0);
    }
    // The sample's chemistry parameters became columns holding numbers.
    const QStringList columns = dm.adoAccess.fieldNames("Time Chemistry");
    // Each chemistry parameter of the sample must be a column. Every row must store a real in it,
    // since the real-typed count must equal the table's record count, and the smallest of those
    // values must be positive.
    for (const std::string& parameter : datagen::SampleChemistryColumns()) {
        const QString column = QString::fromStdString(parameter);
        ASSERT_TRUE(columns.contains(column)) << parameter;
        QSqlQuery values(dm.adoAccess.database());
        ASSERT_TRUE(values.exec("SELECT COUNT(*), MIN([" + column + "]) FROM [Time Chemistry] WHERE typeof([" +
                                column + "]) = 'real'"));
        ASSERT_TRUE(values.next());
        EXPECT_EQ(values.value(0).toInt(), dm.tblTimeChem.recordCount()) << parameter;
        EXPECT_GT(values.value(1).toDouble(), 0.0) << parameter;
    }
    // Closes the imported database before the temporary folder is removed.
    dm.DatabaseDisconnectAccess();
}

} // namespace
