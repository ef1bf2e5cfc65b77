/*
 * Tests the SQLite-backed db layer: Connection opening and creating files, Table walking,
 * filtering, editing and inserting rows, and Query reading columns by name and by position.
 * DbFixture gives each test a temporary directory and a database built through the layer itself.
 * In it, a deleted and re-inserted row makes row order differ from ID order. The last test opens
 * two connections on one file and checks that an edit posted through a Table is written only if
 * the row still holds the values it was read with. Otherwise the post throws RowChanged and leaves
 * the file as the other connection left it.
 */
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct DbFixture : ::testing::Test {
    // Removed with its files when the fixture is destroyed, so each test starts from an empty
    // directory.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // A file with one table made through the stand-in itself.
    QString makeDatabase()
    {
        const QString file = path("t.sqlite");
        // The file is created first because Connection::open refuses a missing file, as the first
        // test shows.
        db::CreateDatabaseFile(file);
        db::Connection c;
        c.open(file);
        c.exec("CREATE TABLE [SusInputs] ([ID] INTEGER,[Input] TEXT(255) COLLATE NOCASE,[X0] FLOAT)");
        // An AUTOINCREMENT key makes SQLite keep its internal sqlite_sequence table, which
        // tableNames must leave out.
        c.exec("CREATE TABLE [Log] ([n] INTEGER PRIMARY KEY AUTOINCREMENT)");
        c.exec("INSERT INTO [SusInputs] VALUES (0,'Drawdown',1.5),(1,'Dam''s Well',2),(2,'pH',3),(3,'x',4)");
        // Deleting ID 0 and inserting it again puts that row last in rowid order. Rows then read
        // Dam's Well, pH, x, late, while ID order would put late first.
        c.exec("DELETE FROM [SusInputs] WHERE [ID] = 0");
        c.exec("INSERT INTO [SusInputs] VALUES (0,'late',9)");
        return file;
    }
};

TEST_F(DbFixture, OpeningNeverCreatesAFileAndRefusesWhatIsNotADatabase)
{
    db::Connection c;
    const QString missing = path("missing.sqlite");
    // A missing path throws, leaves no file behind and leaves the connection closed.
    EXPECT_THROW(c.open(missing), db::Error);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(c.connected());

    const QString text = path("notes.sqlite");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("These are notes, not a database. Long enough to fill a header page of a file......"
            "................................................................................");
    f.close();
    EXPECT_THROW(c.open(text), db::Error);
    EXPECT_FALSE(c.connected());
    // Plain text saved under a database file name is refused by open and not taken as one of this
    // layer's files.
    EXPECT_FALSE(db::IsOwnDatabaseFile(text));
}

TEST_F(DbFixture, OwnFilesCarryTheApplicationIdAndAreNeverMadeOverAnother)
{
    const QString file = makeDatabase();
    EXPECT_TRUE(db::IsOwnDatabaseFile(file));
    // CreateDatabaseFile throws on an existing path instead of replacing it.
    EXPECT_THROW(db::CreateDatabaseFile(file), db::Error);
    db::Connection c;
    c.open(file);
    EXPECT_EQ(c.tableNames(), QStringList({"SusInputs", "Log"})); // no sqlite_sequence
    // findTable matches regardless of letter case and returns the name as stored.
    EXPECT_EQ(c.findTable("susinputs"), "SusInputs");
}

TEST_F(DbFixture, TableWalksRowsInRowOrderAndFiltersByEquality)
{
    db::Connection c;
    c.open(makeDatabase());
    // Declared fields are given in an order unlike the table's. field(2) is therefore Input, and
    // its TEXT(255) length comes back as its displayWidth.
    db::Table t(c, "[SusInputs]", {{"ID", {db::ColumnKind::Integer, 0}}, {"X0", {db::ColumnKind::Float, 0}},
                                   {"Input", {db::ColumnKind::Text, 255}}});
    t.open();
    ASSERT_EQ(t.recordCount(), 4);
    ASSERT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.field(2).displayWidth, 255);
    QStringList order;
    // Rows come in rowid order, so the re-inserted ID 0, "late", comes last.
    for (t.first(); !t.eof(); t.next())
        order.append(t.asString("Input"));
    EXPECT_EQ(order, QStringList({"Dam's Well", "pH", "x", "late"}));

    struct Case {
        const char* filter;
        int count;
        double x0;
    } cases[] = {{"ID = 0", 1, 9}, {"ID = 3", 1, 4}, {"Input = 'Dam''s Well'", 1, 2},
                 {"[Input] = 'PH'", 1, 3}, {"ID = 7", 0, 0},
                 {"ID <> 0", 3, 2}, {"X0 > 3", 2, 4}, {"X0 >= 3", 3, 3}, {"X0<3", 1, 2},
                 {"[X0] <= 3", 2, 2}, {"Input LIKE 'p%'", 1, 3}, {"Input like '%a%'", 2, 2}};
    // Each case filters, checks the count, reads X0 of the first matching row in row order, then
    // turns filtering off. For example, "X0 > 3" keeps x (4) and late (9), and x comes first,
    // giving 4. The NOCASE column makes "PH" match pH, and with no match asFloat is expected to
    // read 0.
    for (const Case& k : cases) {
        t.setFilter(k.filter);
        t.setFiltered(true);
        EXPECT_EQ(t.recordCount(), k.count) << k.filter;
        t.first();
        EXPECT_EQ(t.asFloat("X0"), k.x0) << k.filter;
        t.setFiltered(false);
    }
    EXPECT_EQ(t.recordCount(), 4);
    // Anything beyond one comparison is refused, never put into the statement,
    // and the refusal says what a filter is.
    for (const char* bad : {"ID = 1 OR 1=1", "Input = 'a' OR 'b'", "Input LIKE 5", "ID == 1", "ID"}) {
        // setFilter itself throws on a malformed filter, before filtering is switched on.
        try {
            t.setFilter(bad);
            ADD_FAILURE() << bad;
        } catch (const db::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("=, <>, <, <=, >, >= or LIKE")) << e.what();
        }
    }
    // A well-formed filter naming no column is accepted here; the throw comes only when filtering
    // is switched on.
    t.setFilter("Nope > 1");
    EXPECT_THROW(t.setFiltered(true), db::Error);  // still checked against the table's columns
    t.setFilter(QString());
}

TEST_F(DbFixture, EditAndInsertConvertByDeclaredTypeAndRefuseBadValues)
{
    db::Connection c;
    c.open(makeDatabase());
    // No field list is given, yet the text "7.25" must be stored as REAL, as the query below
    // checks. Conversion therefore follows the schema's declared type.
    db::Table t(c, "SusInputs");
    t.open();
    t.setFilter("ID = 2");
    t.setFiltered(true);
    t.edit();
    t.setValue("X0", QString("7.25"));
    t.post();
    t.edit();
    // The refused value throws from setValue itself; cancel then drops the open edit.
    EXPECT_THROW(t.setValue("X0", QString("<0.1")), db::Error);
    t.cancel();
    t.setFiltered(false);
    // Only ID and Input are set before the insert is posted; the count rises from 4 to 5.
    t.insert();
    t.setValue("ID", 5);
    t.setValue("Input", QString("new"));
    t.post();
    EXPECT_EQ(t.recordCount(), 5);

    db::Query q(&c);
    // typeof reports SQLite's storage class, so "real" shows the value was stored as a number, not
    // as text.
    q.addLine("SELECT [X0], typeof([X0]) FROM [SusInputs] WHERE [ID] = :Id");
    q.setParameter("Id", 2);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asFloat(0), 7.25);
    EXPECT_EQ(q.value(1).toString(), "real");
    q.close();

    // Closing the connection closes its tables.
    c.close();
    EXPECT_FALSE(t.active());
}

TEST_F(DbFixture, DeclaredFieldsMissingFromTheTableFailTheOpen)
{
    db::Connection c;
    c.open(makeDatabase());
    // Favourable is no column of SusInputs, so open throws with a message naming table and field
    // and leaves the table inactive.
    db::Table t(c, "SusInputs", {{"ID", {db::ColumnKind::Integer, 0}}, {"Favourable", {db::ColumnKind::Float, 0}}});
    try {
        t.open();
        FAIL() << "opened";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "SusInputs: Field 'Favourable' not found");
    }
    EXPECT_FALSE(t.active());
    // A bracketed name of a table that does not exist also fails to open.
    db::Table missing(c, "[Nope]");
    EXPECT_THROW(missing.open(), db::Error);
}

} // namespace

// Checks that one Query reused for a second statement drops the first statement's columns.
TEST_F(DbFixture, AQueryReopenedWithOtherColumnsReadsThemByNameAndPosition)
{
    db::Connection c;
    c.open(makeDatabase());
    db::Query q(&c);
    q.addLine("SELECT [Input], [X0] FROM [SusInputs] WHERE [ID] = :Id");
    q.setParameter("Id", 2);
    q.open();
    ASSERT_EQ(q.fieldCount(), 2);
    EXPECT_EQ(q.fieldName(1), "X0");
    // Names are looked up without regard to letter case: "input" finds Input.
    EXPECT_EQ(q.value("input").toString(), "pH");
    EXPECT_EQ(q.asFloat(1), 3);
    // A position past the last column throws instead of giving a null value.
    EXPECT_THROW(q.value(2), db::Error);

    // The same object on another statement: the columns are the new ones.
    q.clearSql();
    EXPECT_EQ(q.fieldCount(), 0);
    q.addLine("SELECT [X0] AS [Value] FROM [SusInputs] ORDER BY rowid");
    q.open();
    ASSERT_EQ(q.fieldCount(), 1);
    EXPECT_EQ(q.fieldIndex("Value"), 0);
    EXPECT_EQ(q.fieldIndex("Input"), -1);
    EXPECT_THROW(q.value("Input"), db::Error);
    EXPECT_EQ(q.asFloat("Value"), 2);
    q.close();
    // close also drops the columns, so reading by position afterwards throws.
    EXPECT_EQ(q.fieldCount(), 0);
    EXPECT_THROW(q.value(0), db::Error);
}

// A row is written only while it holds the values it was seen with: another
// connection's change (NULLs and REAL values compared as read, not as text)
// makes the post write nothing and say whether the row is gone.
TEST_F(DbFixture, AnEditIsWrittenOnlyIntoTheRowAsItWasSeen)
{
    // Written cases post normally. Changed and Gone cases expect RowChanged, with gone() telling
    // the two apart.
    enum class Outcome { Written, Changed, Gone };
    const struct Case {
        const char* name;
        const char* other; // what the second connection does meanwhile (none: nothing)
        Outcome outcome;
    } cases[] = {
        {"untouched: the NULL and the REAL value compare as read", nullptr, Outcome::Written},
        {"another row changed", "UPDATE T SET Note = 'x' WHERE rowid = 1", Outcome::Written},
        {"the same cell edited", "UPDATE T SET Level = 5 WHERE rowid = 2", Outcome::Changed},
        {"another cell of the row edited", "UPDATE T SET Site = 'B2' WHERE rowid = 2", Outcome::Changed},
        {"the NULL filled", "UPDATE T SET Note = '' WHERE rowid = 2", Outcome::Changed},
        {"only the letter case changed", "UPDATE T SET Site = 'b' WHERE rowid = 2", Outcome::Changed},
        {"the REAL value off by its last bit", "UPDATE T SET Level = 0.3 WHERE rowid = 2",
         Outcome::Changed},
        {"rebuilt: every row again, one earlier", "DELETE FROM T; INSERT INTO T (Site, Level, Note) VALUES "
                                                  "('Z', 1, NULL), ('A', 0.25, NULL), ('B', 0.1 + 0.2, NULL)",
         Outcome::Changed},
        {"rebuilt with fewer rows", "DELETE FROM T; INSERT INTO T (Site, Level, Note) VALUES ('A', 0.25, NULL)",
         Outcome::Gone},
        {"deleted", "DELETE FROM T WHERE rowid = 2", Outcome::Gone},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets its own file, numbered by its index in cases, so no earlier case's change
        // carries over.
        const QString file = path(QStringLiteral("two-%1.sqlite").arg(&k - cases));
        db::CreateDatabaseFile(file);
        db::Connection first;
        first.open(file);
        first.exec("CREATE TABLE T (Site TEXT(50), Level FLOAT, Note TEXT(20))");
        // In SQLite, 0.1 + 0.2 is a REAL that differs from 0.3 in its last bit, which the case
        // setting Level to 0.3 relies on.
        first.exec("INSERT INTO T VALUES ('A', 0.25, NULL), ('B', 0.1 + 0.2, NULL)");
        db::Table t(first, "T");
        t.open();
        // Position 1 is the second row, rowid 2: the row that each case's other statement targets.
        t.moveTo(1);
        const QVariantList seen = t.values();
        ASSERT_EQ(seen.size(), 3);

        db::Connection second;
        second.open(file);
        // The rebuild cases empty T and insert again, so rowids start over. In the first, rowid 2
        // then holds the "A" values, which differ from what was seen; in the second only rowid 1
        // exists, so row 2 is gone.
        if (k.other)
            for (const QString& statement : QString::fromLatin1(k.other).split(QLatin1Char(';')))
                second.exec(statement);
        db::Query before(&second);
        // quote() writes each cell as a literal, so NULLs and letter case show up in one string
        // covering the whole table.
        before.addLine("SELECT group_concat(quote(Site) || quote(Level) || quote(Note), '|') FROM T");
        before.open();
        const QString held = before.value(0).toString();
        before.close();

        t.moveTo(1);
        // edit(seen) takes the values read before the other connection acted, so post compares the
        // row against them.
        t.edit(seen);
        t.setValue("Level", 7.5);
        // Untouched and other-row cases post, and the table shows the new value.
        if (k.outcome == Outcome::Written) {
            t.post();
            EXPECT_EQ(t.asFloat("Level"), 7.5);
            continue;
        }
        try {
            t.post();
            ADD_FAILURE() << "written into a row that changed";
        } catch (const db::RowChanged& e) {
            EXPECT_EQ(e.gone(), k.outcome == Outcome::Gone);
            EXPECT_EQ(e.message(), k.outcome == Outcome::Gone
                                       ? QStringLiteral("Row 2 of \"T\" is no longer in the database")
                                       : QStringLiteral("Row 2 of \"T\" was changed in the database since it was read"));
        }
        // A refused post also ends the edit.
        EXPECT_FALSE(t.editing());
        db::Query after(&second);
        after.addLine("SELECT group_concat(quote(Site) || quote(Level) || quote(Note), '|') FROM T");
        after.open();
        // The file still holds exactly what the second connection left, so nothing of the refused
        // edit was written.
        EXPECT_EQ(after.value(0).toString(), held);
        // The table now shows the row as the file holds it.
        const auto described = [](const QVariantList& row) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("NULL") : QStringLiteral("%1 %2").arg(v.typeName(), v.toString()));
            return cells.join(QLatin1Char('|'));
        };
        db::Table fresh(second, "T");
        fresh.open();
        fresh.moveTo(1);
        // For Gone, values() is expected to be empty, which described() renders as an empty
        // string. Otherwise the row must match a fresh Table opened on the second connection.
        EXPECT_EQ(described(t.values()), k.outcome == Outcome::Gone ? QString() : described(fresh.values()));
    }
}
