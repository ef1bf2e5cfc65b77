// Access databases: the reader in its child process against what mdbtools'
// own programs print for real Access files, the refusals, a reader that
// crashes, hangs or grows, and a monitoring database copied beside its file.
#include "access_fixtures.h"
#include "database/access_book.h"
#include "database/database_fixtures.h"
#include "database/dm_main.h"
#include "base/day_count.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using workbook::CellKind;

// One expected cell: its kind, plus the number or the text compared for that kind.
struct Expected {
    CellKind kind;
    double number = 0;
    QString text;
};
Expected N(double n) { return {CellKind::Number, n, {}}; }
Expected T(const QString& t) { return {CellKind::Text, 0, t}; }
// A Yes/No is stored as 1 for true and 0 for false.
Expected B(bool b) { return {CellKind::Boolean, b ? 1.0 : 0.0, {}}; }
// The time is added as a fraction of a day, so 08:00 adds 480 / 1440 ≈ 0.333.
Expected D(int y, int m, int d, int hh = 0, int mm = 0) { return {CellKind::Date, EncodeDate(y, m, d) + (hh * 60 + mm) / 1440.0, {}}; }
Expected E() { return {CellKind::Empty, 0, {}}; }

// One real Access fixture: its tables in listing order, and for one of them each column's values
// by row.
struct FileCase {
    const char* file;
    QStringList tables;                          // as mdb-tables lists them
    QString table;                               // one table's values
    std::map<QString, std::vector<Expected>> columns; // column -> values by row, as mdb-export prints them
};

// Every code point from 1 to 255 in one string; 0 is left out.
QString AllLatin1()
{
    QString text;
    for (char16_t c = 1; c <= 255; ++c)
        text.append(QChar(c));
    return text;
}

// A long text value that must come back character for character.
const QString kAuthor = QStringLiteral(
    "Jon Iles this is a a vawesrasoih aksdkl fas dlkjflkasjd flkjaslkdjflkajlksj dfl lkasjdf lkjaskldfj lkas dlk "
    "lkjsjdfkl; aslkdf lkasjkldjf lka skldf lka sdkjfl;kasjd falksjdfljaslkdjf laskjdfk jalskjd flkj "
    "aslkdjflkjkjasljdflkjas jf;lkasjd fjkas dasdf asd fasdf asdf asdmhf lksaiyudfoi jasodfj902384jsdf9 aw90se "
    "fisajldkfj lkasj dlkfslkd jflksjadf as");

// The single project row of MSP_PROJECTS: a number, texts, a Yes/No, an empty cell, a currency
// sign and two date-times.
std::map<QString, std::vector<Expected>> ProjectColumns()
{
    return {{"PROJ_ID", {N(1)}},
            {"PROJ_NAME", {T("Project1")}},
            {"PROJ_PROP_AUTHOR", {T(kAuthor)}},
            {"PROJ_OPT_CALC_ACT_COSTS", {B(true)}},
            {"PROJ_PROP_CATEGORY", {E()}},
            {"PROJ_OPT_CURRENCY_SYMBOL", {T(QStringLiteral("£"))}},
            {"PROJ_INFO_CURRENT_DATE", {D(2006, 2, 3, 8, 0)}},
            {"PROJ_OPT_DEF_FINISH_TIME", {D(2006, 2, 3, 17, 0)}},
            {"PROJ_OPT_MINUTES_PER_WEEK", {N(2400)}}};
}

const std::vector<FileCase>& FileCases()
{
    // Built once on first use; each case names a fixture file that AccessFixture resolves.
    static const std::vector<FileCase> cases = {
        {"testV1997.mdb",
         {"Table1", "Table2", "Table3", "Table4"},
         "Table1",
         {{"A", {T("a"), T("abcdefg")}},
          {"B", {T("b"), T("hijklmnop")}},
          {"C", {N(0), N(2)}},
          {"D", {N(0), N(222)}},
          {"E", {N(0), N(333333333)}},
          {"F", {N(0), N(444.555)}},
          {"G", {D(1981, 12, 12), D(1974, 9, 21)}},
          {"H", {N(0), N(3.5)}},
          {"I", {B(false), B(true)}}}},
        {"test2V2003.mdb", {"MSP_PROJECTS"}, "MSP_PROJECTS", ProjectColumns()},
        {"test2V2007.accdb",
         {"MSP_PROJECTS", "MSysCompactError"},
         "MSysCompactError",
         {{"ErrorCode", {N(-3831)}},
          {"ErrorDescription",
           {T("The current file format no longer supports user-level security. The conversion or compaction "
              "process has removed any user-level permissions.")}},
          {"ErrorTable", {T("MSysACEs")}},
          {"ErrorRecid", {E()}}}},
        {"testUnicodeCompV2003.mdb",
         {"Table"},
         "Table",
         {{"ID", {N(1), N(2), N(3), N(4), N(5), N(6), N(7), N(8)}},
          {"Unicode",
           {T("only ascii chars"), T(QStringLiteral("ääkkösiä")), T(QStringLiteral("Мир")),
            T(QStringLiteral("\u03f0\u03b1\u1f76 \u03c4\u1f79\u03c4' \u1f10\u03b3\u1f7c \u039a\u1f7b\u03f0\u03bb\u03c9\u03c0\u03b1")), T(QStringLiteral("漢字仮名交じり文")),
            T(QStringLiteral("3L9\u001d52\u0002_AB(¥\u0005!!V")), T(QStringLiteral("ümlaut")), T(AllLatin1())}}}},
    };
    return cases;
}

TEST(AccessReader, EveryRealFileListsItsTablesAndValuesAsMdbtoolsDoes)
{
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.file);
        // The reader wraps an AccessBook that runs the real reader program on the fixture.
        workbook::Reader reader(std::make_unique<AccessBook>(AccessFixture(QString::fromLatin1(c.file)), RealAccessReader()));
        EXPECT_EQ(reader.sheetNames(), c.tables);
        // The lookup is case-sensitive, so the table name must match exactly.
        const int sheet = reader.findSheet(c.table, Qt::CaseSensitive);
        ASSERT_GE(sheet, 0);
        // columns is asked for before reading; nextRow then yields rows until it returns false.
        const QStringList header = reader.columns(sheet);
        std::vector<workbook::Row> rows;
        workbook::Row row;
        while (reader.nextRow(row))
            rows.push_back(row);
        for (const auto& [column, values] : c.columns) {
            SCOPED_TRACE(column.toStdString());
            const int at = static_cast<int>(header.indexOf(column));
            ASSERT_GE(at, 0);
            ASSERT_EQ(rows.size(), values.size());
            for (size_t r = 0; r < values.size(); ++r) {
                const workbook::Cell& cell = rows[r].cells[static_cast<size_t>(at)];
                // Rows are numbered from 1 in reading order.
                EXPECT_EQ(rows[r].number, static_cast<int>(r + 1));
                EXPECT_EQ(cell.kind, values[r].kind) << "row " << r + 1;
                if (values[r].kind == CellKind::Text) {
                    EXPECT_EQ(cell.text, values[r].text) << "row " << r + 1;
                } else if (values[r].kind == CellKind::Date) {
                    // Dates compare within 1e-9 of a day, about 86 µs, because a time of day is
                    // not exact in binary.
                    EXPECT_NEAR(cell.number, values[r].number, 1e-9) << "row " << r + 1;
                } else if (values[r].kind != CellKind::Empty) {
                    EXPECT_DOUBLE_EQ(cell.number, values[r].number) << "row " << r + 1;
                }
            }
        }
    }
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, which differs from any non-empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What is left in a folder besides the files named.
QStringList Beside(const QString& folder, const QStringList& expected)
{
    // Hidden files count too, so a lock or temporary file left beside the database would show up.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        left.removeAll(name);
    return left;
}

// One import setting: a temporary folder, scripted dialogs and a TdmMain that shows its messages
// through them. dialogs is declared before dm, so it exists when dm is built from it.
struct Import {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};
    // Every Import starts with the real reader; a test that needs another calls SetAccessReader
    // again.
    Import() { dm.SetAccessReader(RealAccessReader()); }
    QString copy(const QString& fixture)
    {
        const QString path = dir.filePath(fixture);
        EXPECT_TRUE(QFile::copy(AccessFixture(fixture), path));
        // The copy gets owner write permission, so a test can overwrite it with spoiled bytes.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        return path;
    }
    // The refusal's text, after the messages the connect shows before it.
    QString refusal(const QString& file, const QStringList& messages)
    {
        // The messages must be shown in this order before the refusal; allAnswered then checks
        // that none was left unshown.
        for (const QString& message : messages)
            dialogs->expectMessage(platform::MessageIcon::None, message);
        try {
            dm.ImportAccessDatabase(file);
        } catch (const db::Error& e) {
            EXPECT_TRUE(dialogs->allAnswered());
            return e.message();
        }
        // Reached only when the import returns normally.
        ADD_FAILURE() << "not refused";
        return {};
    }
};

TEST(AccessImport, AFileWithoutTheMonitoringTablesIsRefusedNamingWhatItLacksAndHolds)
{
    Import t;
    const QString file = t.copy(QStringLiteral("testV1997.mdb"));
    // The bytes are kept to show that the refused file is left as it was.
    const QByteArray before = FileBytes(file);
    const QString text = t.refusal(file, {QStringLiteral("Unable to open tables. Make sure the database format is correct!"),
                                          QStringLiteral("Unable to connect to database ") + file});
    EXPECT_EQ(text, file + QStringLiteral(" is not a monitoring database: it lacks the tables \"Site Info\", "
                                          "\"Site Standard\", \"Time Chemistry\", \"Time Waterlevel\", \"Time Rainfall\", "
                                          "\"Time Flow\", \"Time File\", \"Time Discharge\", \"Meter Discharge\", "
                                          "\"BH Info\", \"BH Params\", \"BH Geology\", \"BH Yield\", \"Pump Test\"; it "
                                          "holds the tables \"Table1\", \"Table2\", \"Table3\", \"Table4\""));
    // Neither an sqlite file nor any other file may be left beside the refused one.
    EXPECT_TRUE(Beside(t.dir.path(), {QStringLiteral("testV1997.mdb")}).isEmpty());
    EXPECT_EQ(FileBytes(file), before);
    // A refusal leaves the module without a connection.
    EXPECT_FALSE(t.dm.adoAccess.connected());
}

TEST(AccessImport, APasswordADamagedFileAndOtherFilesSaySo)
{
    struct Case {
        const char* name;
        const char* fixture;
        std::function<void(QByteArray&)> spoil;
        QString says; // part of the message, after the file's path
    };
    // flip returns a spoiler that XORs the byte at the given offset with 0x5A.
    const auto flip = [](qsizetype at) { return [at](QByteArray& b) { b[at] = static_cast<char>(b[at] ^ 0x5A); }; };
    // Each case spoils a fresh copy: one changed byte, the file cut to 2048 bytes, 4096 bytes from
    // offset 8192 overwritten, or plain text repeated 100 times (1500 bytes).
    const std::vector<Case> cases = {
        {"Jet 3 with a password", "testV1997.mdb", flip(0x42), QStringLiteral(" is protected by a password")},
        {"Jet 4 with a password", "test2V2003.mdb", flip(0x50), QStringLiteral(" is protected by a password")},
        {"ACE encrypted", "test2V2007.accdb", flip(0x3E), QStringLiteral(" is protected by a password")},
        {"cut after its first page", "testV1997.mdb", [](QByteArray& b) { b.truncate(2048); },
         QStringLiteral(" is damaged: ")},
        {"catalog overwritten", "test2V2003.mdb", [](QByteArray& b) { b.replace(2 * 4096, 4096, QByteArray(4096, '\xEE')); },
         QStringLiteral(" is damaged: ")},
        {"not an Access file", "testV1997.mdb", [](QByteArray& b) { b = QByteArray("just some text\n").repeated(100); },
         QStringLiteral(" is not an Access database (.mdb, .accdb)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Import t;
        const QString file = t.copy(QString::fromLatin1(c.fixture));
        QByteArray bytes = FileBytes(file);
        c.spoil(bytes);
        WriteBytes(file, bytes);
        // Only the connect message comes before these refusals, unlike the missing-tables case,
        // which also shows the tables message.
        const QString text = t.refusal(file, {QStringLiteral("Unable to connect to database ") + file});
        EXPECT_TRUE(text.contains(file + c.says)) << text.toStdString();
        // The spoiled file must stay byte for byte as written.
        EXPECT_EQ(FileBytes(file), bytes);
        EXPECT_TRUE(Beside(t.dir.path(), {QFileInfo(file).fileName()}).isEmpty());
    }
}

// The reader is made to crash, hang or grow past its memory when rows are
// asked for (after it listed the tables).
TEST(AccessImport, AReaderThatCrashesHangsOrGrowsIsStoppedAndReportedNamingTheFile)
{
    struct Case {
        const char* fault;
        int silenceSeconds; // short for the hang; room for the others on a busy machine
        QString says;
    };
    // Each case runs in its own folder with a fresh Import.
    const std::vector<Case> cases = {
        {"crash", 60, QStringLiteral("stopped with the signal SIGSEGV")},
        {"hang", 1, QStringLiteral("gave no answer for 1 seconds and was stopped")},
#if !defined(__SANITIZE_ADDRESS__)
        // Under the address sanitizer the child has no memory cap.
        {"grow", 60, QStringLiteral("more memory than allowed")},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Import t;
        AccessReaderSettings settings = RealAccessReader();
        // silence bounds how long the reader may go without answering; memoryBytes caps it at 128
        // << 20 = 134,217,728 bytes.
        settings.limits.silence = std::chrono::seconds(c.silenceSeconds);
        settings.limits.memoryBytes = std::uint64_t(128) << 20;
        const QString file = t.dir.filePath(QStringLiteral("wells.mdb"));
        ASSERT_TRUE(QFile::copy(AccessFixture(QStringLiteral("testV1997.mdb")), file));
        t.dm.SetAccessReader(settings);
        // The fault name is set in this process's environment before the reader starts and removed
        // after each case, so later cases and tests run without it.
        qputenv("KARVELIN_ACCESS_READER_FAULT", c.fault);
        // The fault comes when rows are asked for, after the tables were listed.
        try {
            // Opening the book lists the tables; the fault shows on the first nextRow.
            workbook::Reader reader(std::make_unique<AccessBook>(file, settings));
            reader.columns(0);
            workbook::Row row;
            reader.nextRow(row);
            ADD_FAILURE() << "the fault went unnoticed";
        } catch (const db::Error& e) {
            // The message must name the file and the way the reader stopped.
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        qunsetenv("KARVELIN_ACCESS_READER_FAULT");
        // A stopped reader leaves nothing beside the file.
        EXPECT_TRUE(Beside(t.dir.path(), {QStringLiteral("wells.mdb")}).isEmpty());
    }
}

// The monitoring tables as an Access file would give them, through a
// stand-in reader (no real file here holds them).
std::vector<FakeTable> MonitoringTables()
{
    // One table per monitoring table, with the schema's column names in order and no rows unless
    // some are set below.
    std::vector<FakeTable> tables;
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        FakeTable fake{table.name, {}, {}};
        for (const schema::Field& field : table.fields)
            fake.columns.push_back(field.name);
        tables.push_back(fake);
    }
    // Throws std::logic_error for a name the schema lacks, so a renamed table fails at once.
    const auto find = [&](const std::string& name) -> FakeTable& {
        for (FakeTable& t : tables)
            if (t.name == name)
                return t;
        throw std::logic_error(name);
    };
    // Site Info gets the extra column Owner, so its rows hold nine values; "BH1 " carries a
    // trailing space that the copy trims.
    FakeTable& sites = find("Site Info");
    sites.columns.push_back("Owner"); // a column the table lacks
    // SiteName, AltName, Xcoord, Ycoord, Zcoord, SiteType, Standard, Comment, Owner
    sites.rows = {{Text("BH1 "), Null(), Number(25.5), Number(-28.25), Number(1210), Text("B"), Text("SANS"), Null(), Text("me")},
                  {Text("R2"), Text("river"), Number(25.75), Number(-28.5), Number(1190.5), Text("R"), Null(),
                   Text("gauge"), Null()}};
    FakeTable& levels = find("Time Waterlevel");
    // Row 1 is 1 March 2019 at 09:00 (0.375 of a day); row 2 puts a Yes/No 1 in the level column.
    levels.rows = {{Text("BH1"), Date(EncodeDate(2019, 3, 1) + 0.375), Number(12.25), Text("E"), Null()},
                   {Text("BH1"), Date(EncodeDate(2019, 4, 1)), {access_wire::ValueKind::Boolean, 1, {}}, Null(), Null()}};
    FakeTable& chemistry = find("Time Chemistry");
    // Time Chemistry gets the added column "Ca mg/L", after the schema's fields, holding 31.5.
    chemistry.columns.push_back("Ca mg/L");
    chemistry.rows = {{Null(), Text("BH1"), Date(EncodeDate(2019, 3, 1)), Number(7.5), Null(), Null(), Null(), Null(),
                       Number(31.5)}};
    // A table that no monitoring table is named like, so it is reported and not copied.
    tables.push_back({"Notes", {"Text"}, {{Text("kept in Access only")}}});
    // The rows across the monitoring tables are 2 sites, 2 levels and 1 chemistry sample, 5 in
    // all.
    return tables;
}

TEST(AccessImport, AMonitoringDatabaseIsCopiedBesideItByColumnNameAndReported)
{
    Import t;
    const QString file = t.dir.filePath(QStringLiteral("wells.mdb"));
    // WriteAccessLookalike gives the import a file to accept as Access; the rows come from the
    // reader program written below.
    WriteAccessLookalike(file);
    const QByteArray before = FileBytes(file);
    QDir().mkpath(t.dir.filePath(QStringLiteral("reader")));
    AccessReaderSettings settings;
    // The program written into the reader subfolder serves MonitoringTables().
    settings.program = WriteFakeAccessReader(t.dir.filePath(QStringLiteral("reader")), MonitoringTables());
    t.dm.SetAccessReader(settings);

    // The copy goes beside the source, with the same name and .sqlite, and the module stays
    // connected to it.
    const QString made = t.dm.ImportAccessDatabase(file);
    EXPECT_EQ(made, t.dir.filePath(QStringLiteral("wells.sqlite")));
    EXPECT_TRUE(db::IsOwnDatabaseFile(made));
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_TRUE(Beside(t.dir.path(), {QStringLiteral("wells.mdb"), QStringLiteral("wells.sqlite")}).isEmpty());
    ASSERT_TRUE(t.dm.adoAccess.connected());
    EXPECT_EQ(t.dm.adoAccess.path(), made);

    db::Query q(&t.dm.adoAccess);
    q.addLine(QStringLiteral("SELECT [SiteName],[AltName],[Xcoord],[Zcoord],[Comment] FROM [Site Info] ORDER BY rowid"));
    q.open();
    // "BH1 " arrives trimmed, and the missing AltName stays NULL.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("BH1"));
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 25.5);
    q.next();
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("R2"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 1190.5);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("gauge"));
    q.close();
    db::Query levels(&t.dm.adoAccess);
    levels.addLine(QStringLiteral("SELECT [DateTimeMeas],[WaterLevel mbgl] FROM [Time Waterlevel] ORDER BY rowid"));
    levels.open();
    // 0.375 of a day is 09:00 on 1 March 2019.
    EXPECT_DOUBLE_EQ(levels.value(0).toDouble(), EncodeDate(2019, 3, 1) + 0.375);
    EXPECT_DOUBLE_EQ(levels.value(1).toDouble(), 12.25);
    levels.next();
    EXPECT_DOUBLE_EQ(levels.value(1).toDouble(), 1); // a Yes/No taken as a number, as from a workbook
    levels.close();
    db::Query chemistry(&t.dm.adoAccess);
    chemistry.addLine(QStringLiteral("SELECT [Ca mg/L] FROM [Time Chemistry]"));
    chemistry.open();
    EXPECT_DOUBLE_EQ(chemistry.value(0).toDouble(), 31.5);
    chemistry.close();

    // These are the report lines for this file; the last one counts 5 rows over the 14 monitoring
    // tables, with Notes not among them.
    const QStringList lines = t.dm.LastImport().lines(file);
    EXPECT_TRUE(lines.contains(QStringLiteral("  Tables not named like any monitoring table, not copied: \"Notes\"")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("    columns the table lacks, ignored: \"Owner\"")));
    EXPECT_EQ(lines.last(), QStringLiteral("Imported 5 rows from 14 tables."));
}

TEST(AccessImport, AValueAColumnCannotTakeRefusesTheCopyNamingTableRowAndColumn)
{
    struct Case {
        const char* name;
        access_wire::Value value; // put into "Time Waterlevel", row 2, [WaterLevel mbgl]
        QString says;
    };
    // Each case puts one bad value into row 2 of Time Waterlevel.
    const std::vector<Case> cases = {
        {"text that is no number", Text("<0.1"),
         QStringLiteral("Table \"Time Waterlevel\", row 2, column [WaterLevel mbgl]: ")},
        {"an OLE object", {access_wire::ValueKind::Unsupported, 0, "an OLE object"},
         QStringLiteral("Table \"Time Waterlevel\", row 2, column [WaterLevel mbgl]: the value is an OLE object, "
                        "which the column [WaterLevel mbgl] cannot take")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The message is read from what was shown rather than expected word for word.
        platform::ScriptedDialogs dialogs([](const std::string&) {});
        TdmMain dm(dialogs);
        const QString file = dir.filePath(QStringLiteral("wells.mdb"));
        WriteAccessLookalike(file);
        std::vector<FakeTable> tables = MonitoringTables();
        for (FakeTable& table : tables)
            if (table.name == "Time Waterlevel")
                table.rows[1][2] = c.value;
        QDir().mkpath(dir.filePath(QStringLiteral("reader")));
        AccessReaderSettings settings;
        settings.program = WriteFakeAccessReader(dir.filePath(QStringLiteral("reader")), tables);
        dm.SetAccessReader(settings);
        // The copy is refused as a whole: exactly one message is shown, no sqlite file is left and
        // no connection remains.
        EXPECT_THROW(dm.ImportAccessDatabase(file), db::Error);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(dialogs.shown().first().contains(c.says)) << dialogs.shown().first().toStdString();
        EXPECT_TRUE(Beside(dir.path(), {QStringLiteral("wells.mdb")}).isEmpty());
        EXPECT_FALSE(dm.adoAccess.connected());
    }
}

} // namespace

namespace {

// Cancels once the reading has run for a moment.
class CancelSoon final : public ImportControl {
public:
    // Turns true 300 ms after the object was made, while the reader is still running.
    bool cancelled() const override { return std::chrono::steady_clock::now() - start_ > std::chrono::milliseconds(300); }

private:
    // Set when the object is made.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace

TEST(AccessImport, CancelStopsAReaderThatIsStillReadingAndChangesNothing)
{
    Import t;
    const QString file = t.dir.filePath(QStringLiteral("wells.mdb"));
    WriteAccessLookalike(file);
    // A reader that lists the monitoring tables and then takes its time.
    const QString folder = t.dir.filePath(QStringLiteral("reader"));
    QDir().mkpath(folder);
    WriteFakeAccessReader(folder, MonitoringTables());
    const QString slow = folder + QStringLiteral("/slow-reader");
    // The script prints the catalog.bin that WriteFakeAccessReader left in the folder, so the
    // tables get listed. It then execs sleep, which runs in the reader's own process, so stopping
    // the reader ends the sleep.
    WriteBytes(slow, QStringLiteral("#!/bin/sh\ncat \"%1/catalog.bin\"\nexec sleep 60\n").arg(folder).toUtf8());
    QFile::setPermissions(slow, QFile::permissions(slow) | QFileDevice::ExeOwner);
    AccessReaderSettings settings;
    settings.program = slow;
    t.dm.SetAccessReader(settings);

    CancelSoon control;
    const auto start = std::chrono::steady_clock::now();
    // Cancelling must throw ImportCancelled well before the 60 s sleep ends; the 20 s bound fails
    // if the reader is simply waited out.
    EXPECT_THROW(t.dm.ImportAccessDatabase(file, &control), ImportCancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A cancel leaves only the source file and no connection.
    EXPECT_TRUE(Beside(t.dir.path(), {QStringLiteral("wells.mdb")}).isEmpty());
    EXPECT_FALSE(t.dm.adoAccess.connected());
}
