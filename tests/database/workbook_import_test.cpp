#include "database_fixtures.h"
#include "raw_workbook.h"

#include "base/day_count.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "fixtures/file_size_limit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <thread>


using platform::MessageIcon;
using Kind = workbook::SheetColumn::Kind;

namespace {

QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct WorkbookImport : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};
    QString path(const QString& name) const { return dir.filePath(name); }

    // Rows of one column of a table in row order, as text.
    QStringList column(const QString& table, const QString& field)
    {
        db::Table* t = dm.GetTable(table);
        QStringList values;
        for (t->first(); !t->eof(); t->next())
            values.append(t->value(field).isNull() ? "null" : t->asString(field));
        return values;
    }

    QStringList folderEntries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

const QDateTime kMarch1At9(QDate(2015, 3, 1), QTime(9, 0), Qt::UTC);

std::vector<Sheet> GoodSheets()
{
    return {
        {"Site Info",
         {{"SiteName"}, {"AltName"}, {"Xcoord", Kind::Number}, {"Remarks"}},
         {{"BH1", "Borehole one", 18.5, "dropped"}, {"Dam's Well", QVariant(), 19.25, "x"}}},
        {"Time Waterlevel",
         {{"SiteName"}, {"DateTimeMeas", Kind::DateTime}, {"WaterLevel mbgl", Kind::Number}, {"Flag"}},
         {{"BH1", kMarch1At9, 12.5, "A"}, {"BH1", kMarch1At9.addDays(1), QVariant(), QVariant()}}},
        {"Time Rainfall",
         {{"SiteName"}, {"DateTimeMeas", Kind::Number}, {"Rainfall mm", Kind::Number}},
         {{"R1", 42064.0, 3.0}}},
        {"Time Flow",
         {{"SiteName"}, {"DateTimeMeas"}, {"Flow m3"}},
         {{"F1", "2015/03/01", "4.5"}, {"F1", "2015/03/02 06:00", ""}}},
        {"Time Chemistry",
         {{"SiteName"}, {"DateTimeMeas", Kind::DateTime}, {"Ec mS/m", Kind::Number}, {"Ca mg/L", Kind::Number},
          {"Mg mg/L", Kind::Number}},
         {{"BH1", kMarch1At9, 55.0, 10.0, 4.0}}},
    };
}

TEST_F(WorkbookImport, MakesTheDatabaseBesideTheWorkbookWithEveryTable)
{
    const QString workbookPath = path("wells.xlsx");
    WriteWorkbook(workbookPath, GoodSheets());
    const QString made = dm.ImportWorkbook(workbookPath);
    EXPECT_EQ(made, path("wells.sqlite"));
    EXPECT_TRUE(db::IsOwnDatabaseFile(made));
    EXPECT_EQ(dm.adoAccess.path(), made);
    EXPECT_EQ(folderEntries(), QStringList({"wells.sqlite", "wells.xlsx"}));
    EXPECT_EQ(dm.adoAccess.tableNames().size(), 14);

    // Extra sheet columns are dropped, missing ones stay null.
    EXPECT_EQ(dm.tblSiteInfo.fieldIndex("Remarks"), -1);
    EXPECT_EQ(column("Site Info", "SiteName"), QStringList({"BH1", "Dam's Well"}));
    EXPECT_EQ(column("Site Info", "Comment"), QStringList({"null", "null"}));
    EXPECT_EQ(column("Site Info", "Xcoord"), QStringList({"18.5", "19.25"}));

    // A date cell, a serial number and a date text all become day counts; an empty cell null.
    const double march1 = EncodeDate(2015, 3, 1);
    dm.tblTimeWL.first();
    EXPECT_DOUBLE_EQ(dm.tblTimeWL.asFloat("DateTimeMeas"), march1 + 0.375);
    EXPECT_EQ(column("Time Waterlevel", "WaterLevel mbgl"), QStringList({"12.5", "null"}));
    dm.tblTimeRain.first();
    EXPECT_EQ(dm.tblTimeRain.asFloat("DateTimeMeas"), march1);
    EXPECT_EQ(column("Time Flow", "DateTimeMeas"), QStringList({"2015/03/01", "2015/03/02 06:00:00"}));
    EXPECT_EQ(column("Time Flow", "Flow m3"), QStringList({"4.5", "null"}));

    // Chemistry parameters became columns; "Ec mS/m" filled the fixed column.
    const QStringList chem = dm.adoAccess.fieldNames("Time Chemistry");
    EXPECT_EQ(chem.mid(8), QStringList({"Ca mg/L", "Mg mg/L"}));
    EXPECT_EQ(column("Time Chemistry", "EC mS/m"), QStringList({"55"}));
    EXPECT_EQ(column("Time Chemistry", "Mg mg/L"), QStringList({"4"}));
    EXPECT_EQ(dm.tblPumpTest.recordCount(), 0);
}

TEST_F(WorkbookImport, LowerCaseChemistrySheetAddsNoColumnsButItsRowsAreCopied)
{
    const QString workbookPath = path("lower.xlsx");
    WriteWorkbook(workbookPath, {{"time chemistry",
                                  {{"SiteName"}, {"pH", Kind::Number}, {"Ca mg/L", Kind::Number}},
                                  {{"BH1", 7.5, 3.0}, {"BH2", 8.0, 4.0}}}});
    dm.ImportWorkbook(workbookPath);
    EXPECT_EQ(dm.adoAccess.fieldNames("Time Chemistry").size(), 8);
    EXPECT_EQ(column("Time Chemistry", "pH"), QStringList({"7.5", "8"}));
}

TEST_F(WorkbookImport, AValueItsColumnCannotTakeLeavesTheOldDatabaseAsItWas)
{
    const QString workbookPath = path("wells.xlsx");
    WriteWorkbook(workbookPath, GoodSheets());
    const QString made = dm.ImportWorkbook(workbookPath);
    dm.DatabaseDisconnectAccess();
    const QByteArray before = Digest(made);

    QFile::remove(workbookPath);
    std::vector<Sheet> bad = GoodSheets();
    bad[1] = {"Time Waterlevel",
              {{"SiteName"}, {"DateTimeMeas"}, {"WaterLevel mbgl"}},
              {{"BH9", "2016/01/01", "3"}, {"BH9", "2016/01/02", "<0.1"}}};
    WriteWorkbook(workbookPath, bad);
    dialogs->expectMessage(MessageIcon::None,
                           "EDatabaseError:Sheet \"Time Waterlevel\", row 3, column C: \"<0.1\" is not a valid "
                           "floating point value for the column [WaterLevel mbgl]");
    try {
        dm.ImportWorkbook(workbookPath);
        ADD_FAILURE() << "imported";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "The workbook " + workbookPath + " was not imported; " + made + " is as it was");
    }
    EXPECT_FALSE(dm.adoAccess.connected());
    EXPECT_EQ(Digest(made), before);
    EXPECT_EQ(folderEntries(), QStringList({"wells.sqlite", "wells.xlsx"}));

    // A good workbook then replaces the database this program made.
    QFile::remove(workbookPath);
    std::vector<Sheet> more = GoodSheets();
    more[0].rows.push_back({"BH3", "third", 20.0, QVariant()});
    WriteWorkbook(workbookPath, more);
    EXPECT_EQ(dm.ImportWorkbook(workbookPath), made);
    EXPECT_EQ(column("Site Info", "SiteName"), QStringList({"BH1", "Dam's Well", "BH3"}));
    EXPECT_EQ(folderEntries(), QStringList({"wells.sqlite", "wells.xlsx"}));
}

TEST_F(WorkbookImport, ChemistryNamesThatCannotBeColumnsAreRefusedByTheirCell)
{
    const struct {
        QStringList names; // after SiteName and DateTimeMeas
        QString refusal;   // empty: imported
    } cases[] = {
        {{"Ca mg/L", "Mg mg/L", "CA MG/L "},
         "column E: the column name \"CA MG/L\" is already the name of column C"},
        {{"Ca [mg/L]"}, "column C: the column name \"Ca [mg/L]\" cannot be used: it contains \"]\""},
        // Two spellings of a fixed column would both fill it.
        {{"pH", "Ca mg/L", "PH"}, "column E: the column name \"PH\" is already the name of column C"},
        {{"PH", "Ca mg/L"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.join(", ").toStdString());
        std::vector<workbook::SheetColumn> columns{{"SiteName"}, {"DateTimeMeas", Kind::Number}};
        QVariantList row{"BH1", 42064.0};
        for (const QString& name : c.names) {
            columns.push_back({name, Kind::Number});
            row.append(7.0);
        }
        const QString workbookPath = path(QStringLiteral("chem%1.xlsx").arg(n++));
        WriteWorkbook(workbookPath, {{"Time Chemistry", columns, {row}}});
        if (c.refusal.isEmpty()) {
            dm.ImportWorkbook(workbookPath);
            EXPECT_EQ(column("Time Chemistry", "pH"), QStringList({"7"}));
            continue;
        }
        dialogs->expectMessage(MessageIcon::None, "EDatabaseError:Sheet \"Time Chemistry\", row 1, " + c.refusal);
        EXPECT_THROW(dm.ImportWorkbook(workbookPath), db::Error);
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(workbookPath).path() + "/" + QFileInfo(workbookPath).baseName() +
                                       ".sqlite"));
    }
}

TEST_F(WorkbookImport, AFileThisProgramDidNotMakeIsNeverReplaced)
{
    const QString workbookPath = path("wells.xlsx");
    WriteWorkbook(workbookPath, GoodSheets());
    const QString foreign = path("wells.sqlite");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's file");
    }
    EXPECT_THROW(dm.ImportWorkbook(workbookPath), db::Error);
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(folderEntries(), QStringList({"wells.sqlite", "wells.xlsx"}));
}

TEST_F(WorkbookImport, WorkbookFailuresNameTheFile)
{
    // Not a workbook at all.
    const QString notWorkbook = path("notes.xlsx");
    {
        QFile f(notWorkbook);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text");
    }
    dialogs->expectMessage(MessageIcon::None, "Unable to connect to database " + notWorkbook);
    EXPECT_THROW(dm.ImportWorkbook(notWorkbook), db::Error);

    // A sheet with one column twice (ignoring case) is refused by name.
    const QString twice = path("twice.xlsx");
    WriteWorkbook(twice, {{"Site Info", {{"SiteName"}, {"sitename"}}, {{"A", "B"}}}});
    dialogs->expectMessage(MessageIcon::None,
                           "EDatabaseError:Sheet \"Site Info\", row 1, column B: the column name \"sitename\" is "
                           "already the name of column A");
    EXPECT_THROW(dm.ImportWorkbook(twice), db::Error);

    // A database chosen as a workbook is named as such; with no database
    // beside it, nothing claims one is "as it was".
    const QString database = path("data.xlsx");
    db::CreateDatabaseFile(database);
    dialogs->expectMessage(MessageIcon::None, "Unable to connect to database " + database);
    try {
        dm.ImportWorkbook(database);
        ADD_FAILURE() << "imported";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), database + " is a database, not a workbook");
    }
    // A workbook saved with a password: a compound file whose directory
    // holds the encrypted package, in its first sector.
    const QString locked = path("locked.xlsx");
    {
        QByteArray bytes(1024, '\0');
        bytes.replace(0, 8, QByteArray::fromHex("d0cf11e0a1b11ae1"));
        bytes[0x1E] = 9; // 512-byte sectors; the directory starts in sector 0
        const QString name = QStringLiteral("EncryptedPackage");
        bytes.replace(512 + 3 * 128, name.size() * 2,
                      QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2));
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    dialogs->expectMessage(MessageIcon::None, "Unable to connect to database " + locked);
    try {
        dm.ImportWorkbook(locked);
        ADD_FAILURE() << "imported";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), locked + " is protected by a password; save it without one and connect it again");
    }
    const QString bad = path("bad.xlsx");
    WriteWorkbook(bad, {{"Time Rainfall", {{"SiteName"}, {"Rainfall mm"}}, {{"R1", "lots"}}}});
    dialogs->expectMessage(MessageIcon::None, "EDatabaseError:Sheet \"Time Rainfall\", row 2, column B: \"lots\" is not "
                                              "a valid floating point value for the column [Rainfall mm]");
    try {
        dm.ImportWorkbook(bad);
        ADD_FAILURE() << "imported";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "The workbook " + bad + " was not imported");
    }
    EXPECT_EQ(folderEntries(), QStringList({"bad.xlsx", "data.xlsx", "locked.xlsx", "notes.xlsx", "twice.xlsx"}));
}

TEST_F(WorkbookImport, AFileSizeTheSystemRefusesNamesTheDatabaseAndLeavesNothing)
{
    const QString workbookPath = path("wells.xlsx");
    WriteWorkbook(workbookPath, GoodSheets());
    // The database is named as the user knows it, not by the temporary name it is built under.
    dialogs->expectMessage(MessageIcon::None, "EDatabaseError:Unable to create database " + path("wells.sqlite") +
                                                  ": disk I/O error");
    {
        const FileSizeLimit limit(16);  // writes past a few bytes fail, as on a full disk
        ASSERT_TRUE(limit.set());
        EXPECT_THROW(dm.ImportWorkbook(workbookPath), db::Error);
    }
    EXPECT_EQ(folderEntries(), QStringList({"wells.xlsx"}));
}

TEST_F(WorkbookImport, TablesGoBackToAWorkbook)
{
    const QString workbookPath = path("wells.xlsx");
    WriteWorkbook(workbookPath, GoodSheets());
    dm.ImportWorkbook(workbookPath);
    const QString exported = path("export.xlsx");
    dm.DatabaseAccessToExcel(exported);
    workbook::Reader reader(exported);
    // Tables with rows come back as sheets of the same names.
    for (const char* name : {"Site Info", "Time Waterlevel", "Time Rainfall", "Time Flow", "Time Chemistry"})
        EXPECT_GE(reader.findSheet(name, Qt::CaseSensitive), 0) << name;
    const int sheet = reader.findSheet("Time Waterlevel", Qt::CaseSensitive);
    ASSERT_GE(sheet, 0);
    EXPECT_EQ(reader.columns(sheet).mid(0, 3), QStringList({"SiteName", "DateTimeMeas", "WaterLevel mbgl"}));
    workbook::Row row;
    ASSERT_TRUE(reader.nextRow(row));
    EXPECT_EQ(row.cells[0].text, "BH1");
    EXPECT_EQ(row.cells[1].kind, workbook::CellKind::Date);
    EXPECT_DOUBLE_EQ(row.cells[1].number, EncodeDate(2015, 3, 1) + 0.375);
    EXPECT_EQ(row.cells[2].number, 12.5);
}

// Every table's rows, in row order, as the database holds them.
std::vector<QVariantList> TableRows(db::Connection& connection, const QString& table)
{
    std::vector<QVariantList> rows;
    QSqlQuery q(connection.database());
    EXPECT_TRUE(q.exec("SELECT * FROM [" + table + "] ORDER BY rowid"));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i).isNull() ? QVariant() : q.value(i));
        rows.push_back(row);
    }
    return rows;
}

TEST_F(WorkbookImport, ImportExportImportKeepsEveryTableTimesOfDayIncluded)
{
    const QString first = path("wells.xlsx");
    std::vector<Sheet> sheets = GoodSheets();
    sheets[1].rows.push_back({"BH2", kMarch1At9.addSecs(5 * 3600 + 17 * 60 + 42), 3.25, "B"});
    WriteWorkbook(first, sheets);
    dm.ImportWorkbook(first);
    std::map<QString, std::vector<QVariantList>> before;
    for (const schema::MonitoringTable& table : schema::MonitoringTables())
        before[QString::fromStdString(table.name)] = TableRows(dm.adoAccess, QString::fromStdString(table.name));

    const QString exported = path("exported.xlsx");
    dm.DatabaseAccessToExcel(exported);
    dm.ImportWorkbook(exported);
    for (const auto& [table, rows] : before) {
        SCOPED_TRACE(table.toStdString());
        const std::vector<QVariantList> after = TableRows(dm.adoAccess, table);
        ASSERT_EQ(after.size(), rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                if (rows[r][c].typeId() == QMetaType::Double)
                    EXPECT_NEAR(after[r][c].toDouble(), rows[r][c].toDouble(), 1e-8) << r << "," << c;
                else
                    EXPECT_EQ(after[r][c].toString(), rows[r][c].toString()) << r << "," << c;
            }
    }
    // 05:17:42 on the second day came back to the second.
    EXPECT_NEAR(before["Time Waterlevel"][2][1].toDouble(),
                EncodeDate(2015, 3, 1) + (14 * 3600 + 17 * 60 + 42) / 86400.0, 1e-9);
}

// Cancels as soon as the import first reports progress.
struct CancelAtOnce : ImportControl {
    bool asked = false;
    void progress(qint64, qint64) override { asked = true; }
    bool cancelled() const override { return asked; }
};

TEST_F(WorkbookImport, CancelLeavesTheOpenDatabaseAsItWas)
{
    const QString workbookPath = path("wells.xlsx");
    WriteWorkbook(workbookPath, GoodSheets());
    const QString made = dm.ImportWorkbook(workbookPath);
    const QByteArray before = Digest(made);

    CancelAtOnce control;
    EXPECT_THROW(dm.ImportWorkbook(workbookPath, &control), ImportCancelled);
    EXPECT_TRUE(control.asked);
    // Still connected to the old database, which is unchanged; no temporary file stays.
    EXPECT_TRUE(dm.adoAccess.connected());
    EXPECT_EQ(dm.adoAccess.path(), made);
    EXPECT_EQ(column("Site Info", "SiteName"), QStringList({"BH1", "Dam's Well"}));
    dm.DatabaseDisconnectAccess();
    EXPECT_EQ(Digest(made), before);
    EXPECT_EQ(folderEntries(), QStringList({"wells.sqlite", "wells.xlsx"}));
}

// Runs the work on a thread of its own, as the window does, and cancels
// at the first progress: every progress comes from that thread.
struct WorkerThreadControl : ImportControl {
    std::thread::id worker;
    std::vector<std::pair<std::thread::id, qint64>> calls; // thread, total
    void run(const std::function<void()>& work) override
    {
        std::thread thread([&] {
            worker = std::this_thread::get_id();
            work();
        });
        thread.join();
    }
    void progress(qint64, qint64 total) override { calls.emplace_back(std::this_thread::get_id(), total); }
    bool cancelled() const override { return !calls.empty(); }
};

TEST_F(WorkbookImport, OpeningALargeWorkbookRunsOnTheWorkerWithProgressAndCancel)
{
    // Enough shared texts for the opening to report its progress twice: it
    // is cancelled at the second.
    RawWorkbook book;
    book.shared << "SiteName";
    for (int i = 1; i < 140000; ++i)
        book.shared << QStringLiteral("site %1").arg(i);
    book.sheets = {{"Site Info", RawRow(1, {"<c r=\"A1\" t=\"s\"><v>0</v></c>"})}};
    const QString workbookPath = path("texts.xlsx");
    WriteRawWorkbook(workbookPath, book);

    WorkerThreadControl control;
    EXPECT_THROW(dm.ImportWorkbook(workbookPath, &control), ImportCancelled);
    ASSERT_EQ(control.calls.size(), 1u);
    EXPECT_EQ(control.calls[0].first, control.worker);
    EXPECT_NE(control.worker, std::this_thread::get_id());
    // The progress was the opening's: of the shared texts' bytes, not the sheets'.
    zip_t* zip = zip_open(QFile::encodeName(workbookPath).constData(), ZIP_RDONLY, nullptr);
    zip_stat_t stat;
    ASSERT_EQ(zip_stat(zip, "xl/sharedStrings.xml", 0, &stat), 0);
    zip_discard(zip);
    EXPECT_EQ(control.calls[0].second, static_cast<qint64>(stat.size));
    EXPECT_EQ(folderEntries(), QStringList({"texts.xlsx"}));
}

TEST_F(WorkbookImport, TheReportNamesWhatWasLeftOutAndRepeatedSites)
{
    const QString workbookPath = path("report.xlsx");
    // Beside it, sheets no table takes: notes, and a name one blank off a table's.
    WriteWorkbook(workbookPath, {{"Notes", {{"Text"}}, {{"sampled by hand"}}},
                                 {"Site Info",
                                  {{"SiteName"}, {"Remarks"}, {"pH "}},
                                  {{"BH1", "a", QVariant()}, {"bh1 ", "b", QVariant()}, {QVariant(), "c", QVariant()}}},
                                 {"Time Waterlevel ", {{"SiteName"}}, {{"BH1"}}}});
    dm.ImportWorkbook(workbookPath);
    const WorkbookImportReport& report = dm.LastImport();
    ASSERT_EQ(report.sheets.size(), 1u);
    EXPECT_EQ(report.sheets[0].ignoredColumns, QStringList({"Remarks", "pH"}));
    EXPECT_EQ(report.sheets[0].trimmedHeaders, QStringList({"pH "}));
    // The row with only a remark holds nothing for the table.
    EXPECT_EQ(report.sheets[0].imported, 2);
    EXPECT_EQ(report.sheets[0].skipped, 1);
    EXPECT_EQ(report.duplicateSites, QStringList({"bh1"}));
    EXPECT_EQ(report.trimmedSiteNames, QStringList({"bh1"}));
    const QStringList lines = report.lines(workbookPath);
    EXPECT_TRUE(lines.contains("    columns the table lacks, ignored: \"Remarks\", \"pH\"")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("  Site names that occur more than once in \"Site Info\" (only the first gets map "
                               "values): \"bh1\""));
    EXPECT_EQ(report.unusedSheets, QStringList({"Notes", "Time Waterlevel "}));
    EXPECT_TRUE(lines.contains("  Sheets not named like any table, not read: \"Notes\", \"Time Waterlevel \""))
        << lines.join("\n").toStdString();
    EXPECT_EQ(lines.back(), "Imported 2 rows from 1 sheets; 1 empty rows skipped; 13 sheets missing.");
}

} // namespace
