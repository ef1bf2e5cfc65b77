// Cells as a spreadsheet program writes them, and the values the import stores.
#include "database_fixtures.h"
#include "raw_workbook.h"

#include "database/import_cells.h"
#include "base/day_count.h"
#include "platform/db/error.h"

#include <QDir>
#include <QSqlQuery>

#include <map>

using platform::MessageIcon;

namespace {

// The first test expects the serial 40498, stored under built-in format 14, to come back as this
// value, so it is the day serial of 16 November 2010 at midnight.
const double kNov16 = EncodeDate(2010, 11, 16);
// 14:30 is 870 minutes, and 870 / 1440 = 0.6041666…, so this is 40498.604166…, the serial that the
// "single h" row writes.
const double kNov16At1430 = kNov16 + (14 * 60 + 30) / 1440.0;

// Builds an inline-string cell; the text is HTML-escaped here, so cases that need raw entities,
// CDATA or rich runs write their own XML instead of calling this.
QString Inline(const QString& ref, const QString& text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
        .arg(ref, text.toHtmlEscaped());
}

// Builds a numeric cell; style is an index into the book's cellFormats, not a numFmtId, so style 1
// selects entry 164 in Styled().
QString Number(const QString& ref, const QString& value, int style = 0)
{
    return QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>").arg(ref).arg(style).arg(value);
}

// Builds a cell whose t attribute is given, such as "s" (the value is a shared-string index), "b",
// "d", "e" or "str".
QString Typed(const QString& ref, const QString& type, const QString& value)
{
    return QStringLiteral("<c r=\"%1\" t=\"%2\"><v>%3</v></c>").arg(ref, type, value);
}

// "Time Waterlevel" with a header whose "Flag " has a trailing blank.
QString Header()
{
    // A1 and B1 are shared-string indices 0 and 1, so any book using this header must keep
    // "SiteName" and "DateTimeMeas" as its first two shared strings.
    return RawRow(1, {Typed("A1", "s", "0"), Typed("B1", "s", "1"), Inline("C1", "WaterLevel mbgl"),
                      Inline("D1", "Flag "), Inline("E1", "Comment")});
}

// The styles: 0 General, 1 "d/m/yyyy h:mm", 2 "[h]:mm", 3 with AM/PM,
// 4 letters only inside quotes and brackets (a number), 5 the built-in date 14.
RawWorkbook Styled()
{
    // Every test that calls this gets the same style table, so a cell's style number means the
    // same thing across all tests.
    RawWorkbook book;
    // Index 2 is read by the "shared" row, which expects the stored comment "from the table".
    book.shared = {"SiteName", "DateTimeMeas", "from the table"};
    // Ids 164 to 167 are custom formats; &quot; is escaped because formatCode sits inside an XML
    // attribute.
    book.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"d/m/yyyy h:mm\"/>"
                   "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
                   "<numFmt numFmtId=\"166\" formatCode=\"m/d/yyyy h:mm AM/PM\"/>"
                   "<numFmt numFmtId=\"167\" formatCode=\"[Red]#,##0.0&quot; days&quot;\"/>";
    // Position is the style index a cell's s attribute names, and the value is its numFmtId; style
    // 0 maps to General (id 0).
    book.cellFormats = {0, 164, 165, 166, 167, 14};
    return book;
}

// Each test gets a fresh temporary folder, scripted dialogs and program object, so nothing
// imported in one test is seen by another.
struct WorkbookCells : ::testing::Test {
    QTemporaryDir dir;
    // Declared before dm because dm keeps a reference to *dialogs; members are built in
    // declaration order and destroyed in reverse, so the dialogs outlive dm.
    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};

    // The UK locale makes day-first text such as "16/11/2010" a valid date in the cell tests.
    WorkbookCells() { dm.SetImportLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Returns the full path so the tests can pass it on and compare it against the path named in
    // refusal messages.
    QString write(const QString& name, const RawWorkbook& book)
    {
        const QString path = dir.filePath(name);
        WriteRawWorkbook(path, book);
        return path;
    }

    // The stored rows of "Time Waterlevel" by SiteName: date, level, flag, comment.
    std::map<QString, QVariantList> rows()
    {
        // Keyed by SiteName, so a second stored row with the same site overwrites the first; every
        // case below therefore uses a distinct label.
        std::map<QString, QVariantList> result;
        QSqlQuery q(dm.adoAccess.database());
        // Bracketed names are needed because the table name and one column name contain blanks.
        EXPECT_TRUE(q.exec("SELECT SiteName, DateTimeMeas, [WaterLevel mbgl], Flag, Comment FROM [Time Waterlevel]"));
        // Column 0 of the query is the key, and the list holds the other four in order, matching
        // the "0 date, 1 level, 2 flag, 3 comment" indices used by the cases.
        while (q.next())
            result[q.value(0).toString()] = {q.value(1), q.value(2), q.value(3), q.value(4)};
        return result;
    }
};

// The sheet has 18 data rows (2 to 19): 15 labelled rows, one with no value, one holding only a
// stray cell, and the labelled "stray right" row.
TEST_F(WorkbookCells, EachCellIsStoredAsItsTypeAndFormatSay)
{
    RawWorkbook book = Styled();
    QString sheet = Header();
    int r = 2;
    // Captures r by reference and increments it, so each call writes the next row number; cells
    // are written with a "#" placeholder for that number.
    const auto row = [&](const QString& label, const QStringList& cells) {
        QStringList all{Inline(QStringLiteral("A%1").arg(r), label)};
        // Only "#" directly before a closing quote is replaced, so in row 5 r="B#" becomes r="B5"
        // while a "#" inside a cell value, as in "#,##0", is left alone.
        for (const QString& cell : cells)
            all << QString(cell).replace("#\"", QString::number(r) + "\""); // the "#" closing a cell reference
        sheet += RawRow(r++, all);
    };
    // DateTimeMeas is a mixed column: date cells of several formats and texts.
    row("single h", {Number("B#", "40498.604166666664", 1), Inline("D#", "A")});
    // Style 5 is built-in format 14, a date without time, so the serial 40498 becomes kNov16.
    row("built-in date", {Number("B#", "40498", 5)});
    row("AM/PM", {Number("B#", "40498.75", 3)});
    row("ISO date cell", {Typed("B#", "d", "2010-11-16T14:30:00")});
    row("regional text", {Inline("B#", "16/11/2010 14:30")});
    row("regional date", {Inline("B#", "16/11/2010")});
    row("ISO text", {Inline("B#", "2010-11-16 14:30")});
    row("slashed text", {Inline("B#", "2010/11/16")});
    row("duration", {Number("C#", "1.5", 2)});
    row("quoted letters", {Number("E#", "12.5", 4)});
    row("boolean", {Typed("C#", "b", "1"), Typed("E#", "b", "0")});
    row("shared", {Typed("E#", "s", "2")});
    row("rich inline", {"<c r=\"E#\" t=\"inlineStr\"><is><r><t>Hello </t></r><r><t>world</t></r>"
                        "<rPh><t>phonetic</t></rPh></is></c>"});
    row("  padded  ", {Inline("E#", "  two blanks  ")});
    row("references", {"<c r=\"E#\" t=\"inlineStr\"><is><t>Dam&apos;s &amp; caf&#233; <![CDATA[<as is>]]></t></is></c>"});
    // A row whose cells hold no value, one of blanks only, one with only a stray cell far right.
    sheet += RawRow(r, {QStringLiteral("<c r=\"A%1\" s=\"1\"/>").arg(r), Inline(QStringLiteral("E%1").arg(r), "   ")});
    // Row 17 has a styled but empty A cell and a comment of blanks only, so it has no value for
    // the table and is counted as skipped.
    ++r;
    // XFD lies far right of the last header column E, so this cell is ignored and row 18 is
    // skipped as empty.
    sheet += RawRow(r, {Inline(QStringLiteral("XFD%1").arg(r), "stray")});
    ++r;
    row("stray right", {Inline("XFD#", "far away")});
    book.sheets = {{"Time Waterlevel", sheet}};

    dm.ImportWorkbook(write("cells.xlsx", book));
    const auto stored = rows();
    // column picks one of the four stored values; an invalid QVariant means the stored value must
    // be NULL.
    const struct {
        const char* site;
        int column; // 0 date, 1 level, 2 flag, 3 comment
        QVariant value;
    } cases[] = {
        {"single h", 0, kNov16At1430},   {"single h", 2, "A"},
        {"built-in date", 0, kNov16},    {"AM/PM", 0, kNov16 + 0.75},
        {"ISO date cell", 0, kNov16At1430}, {"regional text", 0, kNov16At1430},
        {"regional date", 0, kNov16},    {"ISO text", 0, kNov16At1430},
        {"slashed text", 0, kNov16},     {"duration", 1, 1.5},
        {"quoted letters", 3, "12.5"},   {"boolean", 1, 1.0},
        {"boolean", 3, "FALSE"},         {"shared", 3, "from the table"},
        {"rich inline", 3, "Hello world"}, {"padded", 3, "two blanks"},
        {"references", 3, QString::fromUtf8("Dam's & caf\u00e9 <as is>")},
        {"stray right", 3, QVariant()},
    };
    // Doubles are compared within 1e-9 because a serial and a fraction of a day do not round-trip
    // exactly through text.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.site) + " column " + std::to_string(c.column));
        // The map holds at most one entry per site, so this only checks that the row was stored;
        // the "padded" case also checks that the SiteName blanks were trimmed.
        ASSERT_EQ(stored.count(c.site), 1u);
        // Holds the expected comparisons below in order: NULL when no value is expected,
        // near-equality for doubles, exact equality otherwise.
        const QVariant value = stored.at(c.site)[c.column];
        if (!c.value.isValid())
            EXPECT_TRUE(value.isNull());
        else if (c.value.typeId() == QMetaType::Double)
            EXPECT_NEAR(value.toDouble(), c.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(value, c.value);
    }
    // The date cell keeps its stored serial exactly.
    EXPECT_EQ(stored.at("single h")[0].toDouble(), 40498.604166666664);
    // Rows without a value for the table are not stored.
    EXPECT_EQ(stored.size(), 16u);

    // The report counts the 18 rows read as 16 imported plus 2 skipped, and the two XFD cells from
    // rows 18 and 19 as ignored cells.
    const WorkbookImportReport& report = dm.LastImport();
    ASSERT_EQ(report.sheets.size(), 1u);
    const SheetImportReport& s = report.sheets[0];
    EXPECT_EQ(s.read, 18);
    EXPECT_EQ(s.imported, 16);
    EXPECT_EQ(s.skipped, 2);
    // The header "Flag " is matched to the column Flag after its trailing blank is removed, and
    // the report lists the name as it was written.
    EXPECT_EQ(s.trimmedHeaders, QStringList({"Flag "}));
    EXPECT_EQ(s.ignoredCells, 2);
    EXPECT_EQ(s.lastIgnoredColumn, "XFD");
    // The book has only the "Time Waterlevel" sheet, so this is the number of other sheets the
    // import expects and reports as missing.
    EXPECT_EQ(report.missingSheets.size(), 13);
    const QStringList lines = report.lines("cells.xlsx");
    EXPECT_EQ(lines.back(), "Imported 16 rows from 1 sheets; 2 empty rows skipped; 13 sheets missing.");
}

TEST_F(WorkbookCells, The1904DateSystemShiftsDatesButNotDurations)
{
    // Under the 1904 system serials count from a base 1462 days later, so 39036.604… plus 1462
    // gives 40498.604…, the same 14:30 on 16 November 2010.
    RawWorkbook book = Styled();
    book.date1904 = true;
    book.sheets = {{"Time Waterlevel",
                    Header() + RawRow(2, {Inline("A2", "BH1"), Number("B2", "39036.604166666664", 1),
                                          Number("C2", "1.5", 2)})}};
    dm.ImportWorkbook(write("mac.xlsx", book));
    const auto stored = rows();
    // The date is shifted into the 1900 system before it is stored.
    EXPECT_NEAR(stored.at("BH1")[0].toDouble(), kNov16At1430, 1e-9);
    // The "[h]:mm" cell is a duration, not a date, so 1.5 is stored unchanged.
    EXPECT_EQ(stored.at("BH1")[1].toDouble(), 1.5);
}

TEST_F(WorkbookCells, RefusalsNameSheetRowColumnAndTheTextCutShort)
{
    // Suffix shared by the two refusals where the text could not be read as a date at all.
    const QString kDateHint = "; write it as 2010-11-16 or 2010-11-16 08:00, or make the cell a date";
    // 300 characters exceeds the 255 of the Comment column, and the message quotes only the first
    // 80 followed by "...".
    const QString longText(300, QChar('x'));
    const struct {
        QString cell;
        QString message;
    } cases[] = {
        {Typed("C2", "e", "#DIV/0!"), "column C: the cell holds the error #DIV/0!"},
        {Inline("B2", "1e308"), "column B: \"1e308\" is not a date for the column [DateTimeMeas]" + kDateHint},
        {Number("B2", "10000000"),
         "column B: 10000000 is outside the dates 1800 to 2200 that the column [DateTimeMeas] takes"},
        {Inline("B2", "1799-12-31"),
         "column B: \"1799-12-31\" is outside the dates 1800 to 2200 that the column [DateTimeMeas] takes"},
        {Inline("B2", "31/02/2010"), "column B: \"31/02/2010\" is not a date for the column [DateTimeMeas]" + kDateHint},
        {Inline("E2", longText), "column E: \"" + QString(80, QChar('x')) +
                                     "...\" is longer than the 255 characters of the column [Comment]"},
    };
    // Each case gets its own workbook file so no import reuses a file from an earlier case.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        RawWorkbook book = Styled();
        // A2 always holds a valid site, so the only fault in row 2 is the cell under test.
        book.sheets = {{"Time Waterlevel", Header() + RawRow(2, {Inline("A2", "BH1"), c.cell})}};
        const QString path = write(QStringLiteral("bad%1.xlsx").arg(n++), book);
        // The expectation is set before the import so the scripted dialog can match the error
        // message the import shows before it throws.
        dialogs->expectMessage(MessageIcon::None, "EDatabaseError:Sheet \"Time Waterlevel\", row 2, " + c.message);
        // After all six refusals, the check below expects no .sqlite file left in the folder.
        EXPECT_THROW(dm.ImportWorkbook(path), db::Error);
    }
    // Nothing is left behind but the workbooks.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".sqlite").size(), 0);
}

TEST_F(WorkbookCells, ATitleAboveTheColumnNamesIsRefusedSayingWhereTheNamesBelong)
{
    // Text that is not a column name, placed in row 1 above the real names.
    const QString title = "Rietvlei monitoring 2010-2021";
    // Suffix shared by both refusals; the message quotes every value found in row 1, as the second
    // case shows with its two cells.
    const QString fix = ". Put the column names (such as \"SiteName\") in row 1, removing any title rows above "
                        "them, and import again";
    const struct {
        const char* sheet;
        QString rows;
        QString refusal;  // empty: imported
    } cases[] = {
        {"Site Info",
         RawRow(1, {Inline("A1", title)}) +
             RawRow(2, {Inline("A2", "SiteName"), Inline("B2", "Xcoord")}) +
             RawRow(3, {Inline("A3", "BH1"), Number("B3", "28.5")}),
         "Sheet \"Site Info\": row 1 must hold the column names; it holds \"" + title + "\"" + fix},
        {"Time Chemistry",
         RawRow(1, {Inline("A1", title), Inline("D1", "mg/L unless noted")}) +
             RawRow(2, {Inline("A2", "SiteName"), Inline("B2", "DateTimeMeas"), Inline("C2", "Ca mg/L")}) +
             RawRow(3, {Inline("A3", "BH1"), Number("B3", "40498"), Number("C3", "12")}),
         "Sheet \"Time Chemistry\": row 1 must hold the column names; it holds \"" + title +
             "\", \"mg/L unless noted\"" + fix},
        // One name of the table's own is enough: the others are reported as columns it lacks.
        {"Site Info",
         RawRow(1, {Inline("A1", "sitename"), Inline("B1", "Owner")}) + RawRow(2, {Inline("A2", "BH1")}), {}},
    };
    // Distinct file names keep each case's workbook separate within the shared temporary folder.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        RawWorkbook book = Styled();
        book.sheets = {{c.sheet, c.rows}};
        const QString path = write(QStringLiteral("titled%1.xlsx").arg(n++), book);
        // An empty refusal means the sheet must import; the lowercase "sitename" is matched to the
        // table's column and "Owner" does not prevent the import.
        if (c.refusal.isEmpty()) {
            dm.ImportWorkbook(path);
            QSqlQuery q(dm.adoAccess.database());
            ASSERT_TRUE(q.exec("SELECT SiteName FROM [Site Info]") && q.next());
            EXPECT_EQ(q.value(0).toString(), "BH1");
            continue;
        }
        // Only the refused cases expect a dialog, and allAnswered checks that the expected message
        // was actually shown.
        dialogs->expectMessage(MessageIcon::None, "EDatabaseError:" + c.refusal);
        EXPECT_THROW(dm.ImportWorkbook(path), db::Error);
        EXPECT_TRUE(dialogs->allAnswered());
    }
}

TEST_F(WorkbookCells, ASheetThatCannotBeReadWholeIsRefusedByName)
{
    // Suffix for formulas stored without a result: an empty or absent v, or, when the workbook
    // asks for a full calculation on load, a placeholder 0.
    const QString uncomputed = ", but the program that wrote the workbook did not compute its formulas: open the "
                               "workbook once in a spreadsheet program and save it, so that the values are stored";
    const QString badBytes = "bytes that are not UTF-8 text, or characters XML does not allow";
    const QString rowsRule = "; a sheet's rows are numbered 1 to 1,048,576";
    const QString order = "; a sheet's rows go down the sheet, each once";
    // workbookTail defaults to empty; only the fullCalcOnLoad case sets it, making its stored 0
    // count as uncomputed.
    const struct {
        QString rows;
        QString reason;
        QString workbookTail = {};
    } cases[] = {
        {"<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>BH1</t></is></c>", "the row 2 is not closed"},
        // Formulas a program wrote without computing them: the values are not in the file.
        {RawRow(2, {Inline("A2", "BH1"), "<c r=\"C2\"><f>B2*2&gt;1</f></c>"}),
         "the cell C2 holds the formula \"=B2*2>1\"" + uncomputed},
        {RawRow(2, {Inline("A2", "BH1"), "<c r=\"E2\" t=\"str\"><f t=\"shared\" si=\"0\"/></c>"}),
         "the cell E2 holds a formula" + uncomputed},
        {RawRow(2, {Inline("A2", "BH1"), "<c r=\"C2\"><f>B2*2</f><v/></c>"}),
         "the cell C2 holds the formula \"=B2*2\"" + uncomputed},
        {RawRow(2, {Inline("A2", "BH1"), "<c r=\"C2\" t=\"n\"><f>B2*2</f><v></v></c>"}),
         "the cell C2 holds the formula \"=B2*2\"" + uncomputed},
        // A placeholder result under the workbook's "compute all when opened".
        {RawRow(2, {Inline("A2", "BH1"), "<c r=\"C2\"><f>B2*2</f><v>0</v></c>"}),
         "the cell C2 holds the formula \"=B2*2\"" + uncomputed, "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>"},
        // Row numbers outside a sheet's, or going back up.
        {RawRow(0, {Inline("A0", "BH1")}), "after row 1 comes a row numbered 0" + rowsRule},
        {RawRow(-4, {Inline("A2", "BH1")}), "after row 1 comes a row numbered -4" + rowsRule},
        {RawRow(1048577, {Inline("A2", "BH1")}), "after row 1 comes a row numbered 1048577" + rowsRule},
        {"<row r=\"99999999999\"><c t=\"inlineStr\"><is><t>BH1</t></is></c></row>",
         "after row 1 comes a row numbered 99999999999" + rowsRule},
        {"<row r=\"2x\"></row>", "after row 1 comes a row numbered \"2x\", which is not a row number"},
        {RawRow(3, {Inline("A3", "BH1")}) + RawRow(2, {Inline("A2", "BH2")}), "after row 3 comes row 2" + order},
        {RawRow(2, {Inline("A2", "BH1")}) + RawRow(2, {Inline("A2", "BH2")}), "after row 2 comes row 2" + order},
        // Characters XML does not allow, as references or as bytes.
        {RawRow(2, {"<c r=\"A2\" t=\"inlineStr\"><is><t>BH&#0;1</t></is></c>"}),
         "the cell A2: the character reference \"&#0;\" stands for a character XML does not allow"},
        {RawRow(2, {"<c r=\"E2\" t=\"str\"><v>a&#x1;</v></c>"}),
         "the cell E2: the character reference \"&#x1;\" stands for a character XML does not allow"},
        {RawRow(2, {Inline("A2", "BH1")}) + RawRow(3, {Inline("A3", QString("BH") + QChar(2))}),
         "row 3 holds " + badBytes},
    };
    // Every case keeps the valid header and refuses the whole sheet, naming the workbook path and
    // the reason.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        RawWorkbook book = Styled();
        // Passes the calcPr element into the workbook part for the case that needs it; an empty
        // tail adds nothing.
        book.workbookTail = c.workbookTail;
        book.sheets = {{"Time Waterlevel", Header() + c.rows}};
        const QString path = write(QStringLiteral("unread%1.xlsx").arg(n++), book);
        // The path in the message is the one write() returned, so it must match exactly what the
        // import was given.
        dialogs->expectMessage(MessageIcon::None, "EDatabaseError:The sheet \"Time Waterlevel\" of the workbook " +
                                                      path + " cannot be read: " + c.reason);
        EXPECT_THROW(dm.ImportWorkbook(path), db::Error);
        // Confirms the refusal dialog appeared once for this case before the next workbook is
        // tried.
        EXPECT_TRUE(dialogs->allAnswered());
    }
    // A formula with its stored value, and one right of the last column name, are read as before.
    RawWorkbook book = Styled();
    // C2 has a formula with its stored value 2, so it is read as the level; G2 lies right of the
    // last header column, so its missing value is ignored rather than refused.
    book.sheets = {{"Time Waterlevel", Header() + RawRow(2, {Inline("A2", "BH1"), "<c r=\"C2\"><f>1+1</f><v>2</v></c>",
                                                             "<c r=\"G2\"><f>1+1</f></c>"})}};
    dm.ImportWorkbook(write("computed.xlsx", book));
    // The level column is index 1 of the stored row.
    EXPECT_EQ(rows().at("BH1")[1].toDouble(), 2.0);
}

// Bytes no text editor shows: the sheet's part written byte by byte.
TEST_F(WorkbookCells, BytesThatAreNoUtf8TextOrAnotherEncodingAreRefusedNamingTheRow)
{
    // A minimal worksheet part with only SiteName in row 1; each case adds its own bytes between
    // these pieces.
    const QByteArray start = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>SiteName</t></is></c></row>";
    const QByteArray end = "</sheetData></worksheet>";
    const QByteArray bh1 = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>BH1</t></is></c></row>";
    const QString sheetFault = "The sheet \"Time Waterlevel\" of the workbook %1 cannot be read: ";
    const struct {
        QByteArray sheet;
        QString reason;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + start + bh1 +
             "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>B\xC3\x28</t></is></c></row>" + end,
         "row 3 holds bytes that are not UTF-8 text, or characters XML does not allow"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + start + bh1 + "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>"
             "\xED\xA0\x80</t></is></c></row>" + end,
         "row 3 holds bytes that are not UTF-8 text, or characters XML does not allow"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + start + bh1 + end + "<!-- \xFF -->",
         "after its last row it holds bytes that are not UTF-8 text, or characters XML does not allow"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + start + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>"
             "Caf\xE9</t></is></c></row>" + end,
         "it is written in the encoding \"ISO-8859-1\"; only UTF-8 and UTF-16 are read. Save the workbook again in a "
         "spreadsheet program"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        RawWorkbook book = Styled();
        // The sheet text is left empty because the sheet part's bytes are supplied whole below and
        // the raw bytes are used as given.
        book.sheets = {{"Time Waterlevel", ""}};
        // Overrides the first worksheet part with exact bytes, so invalid UTF-8 sequences reach
        // the reader unaltered.
        book.parts["xl/worksheets/sheet1.xml"] = c.sheet;
        const QString path = write(QStringLiteral("bytes%1.xlsx").arg(n++), book);
        dialogs->expectMessage(MessageIcon::None, "EDatabaseError:" + sheetFault.arg(path) + c.reason);
        EXPECT_THROW(dm.ImportWorkbook(path), db::Error);
        EXPECT_TRUE(dialogs->allAnswered());
    }

    // The same sheet written in UTF-16 is read.
    const QString text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + QString::fromUtf8(start) +
                         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Caf\u00e9 \U0001F30A</t></is></c></row>" +
                         QString::fromUtf8(end);
    // The same text is written once as little-endian and once as big-endian UTF-16, each with its
    // byte order mark first.
    for (const bool bigEndian : {false, true}) {
        // FE FF marks big-endian and FF FE little-endian; the explicit length 2 keeps the bytes
        // from being read as a C string.
        QByteArray utf16 = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        // toStdU16String yields UTF-16 code units, so the emoji outside the BMP becomes a
        // surrogate pair and each unit is written as two bytes.
        for (const char16_t unit : text.toStdU16String()) {
            // For the unit 0x00E9, low is E9 and high is 00; little-endian writes E9 00 and
            // big-endian 00 E9.
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            utf16.append(bigEndian ? high : low).append(bigEndian ? low : high);
        }
        RawWorkbook book = Styled();
        book.sheets = {{"Time Waterlevel", ""}};
        book.parts["xl/worksheets/sheet1.xml"] = utf16;
        // arg(bigEndian) turns the bool into 0 or 1, giving the files "utf16-0.xlsx" and
        // "utf16-1.xlsx".
        dm.ImportWorkbook(write(QStringLiteral("utf16-%1.xlsx").arg(bigEndian), book));
        // The site is stored with its accented letter and its emoji intact, so both byte orders
        // decode the same text.
        EXPECT_EQ(rows().count(QString::fromUtf8("Caf\u00e9 \U0001F30A")), 1u);
    }
}

// What other programs write that Excel does not, read as the spreadsheet shows it.
TEST_F(WorkbookCells, CellsOtherProgramsWriteAreReadAsTheSpreadsheetShowsThem)
{
    // A second workbookPr in another namespace, without the flag, must not turn the 1904 system
    // off.
    RawWorkbook book = Styled();
    // Excel for Mac: the 1904 system, and a second workbookPr of its own namespace without the flag.
    book.date1904 = true;
    // The x14:workbookPr carries no date1904 attribute, so only the main workbookPr decides the
    // date system.
    book.workbookTail = "<extLst><ext uri=\"{7523E5D3-25F3-A5E0-1632-64F254C22452}\" "
                        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                        "<x14:workbookPr defaultImageDpi=\"220\"/></ext></extLst>";
    // Shared strings keep the first two header entries; index 2 mixes CRLF and lone CR line ends.
    book.shared = {"SiteName", "DateTimeMeas", "line\r\nends\rboth"};
    QString sheet = Header();
    int r = 2;
    // Same row builder as in the first test: "#" before a closing quote becomes the current row
    // number.
    const auto row = [&](const QString& label, const QStringList& cells) {
        QStringList all{Inline(QStringLiteral("A%1").arg(r), label)};
        for (const QString& cell : cells)
            all << QString(cell).replace("#\"", QString::number(r) + "\"");
        sheet += RawRow(r++, all);
    };
    row("mac date", {Number("B#", "39036.604166666664", 1)});
    // An empty v, whether written as <v/> or <v></v>, or as a text formula result, is stored as
    // NULL, not 0 or an empty string.
    row("empty v", {Number("B#", "40498", 5), "<c r=\"C#\"><v/></c>"});
    row("empty typed v", {Number("B#", "40498", 5), "<c r=\"C#\" t=\"n\"><v></v></c>"});
    row("empty text result", {Number("B#", "40498", 5), "<c r=\"E#\" t=\"str\"><f>IF(1,\"\",\"\")</f><v></v></c>"});
    // A "d" cell holding a time alone becomes a fraction of a day: 10:10:10 is 36610 seconds, and
    // 36610 / 86400 = 0.42373….
    row("time only", {Typed("B#", "d", "10:10:10")});
    // Literal CRLF and CR in the XML become LF, while the &#13; reference keeps its CR, so the
    // expected text is "line\nends\nboth\rx".
    row("inline lines", {"<c r=\"E#\" t=\"inlineStr\"><is><t>line\r\nends\rboth&#13;x</t></is></c>"});
    row("shared lines", {Typed("E#", "s", "2")});
    book.sheets = {{"Time Waterlevel", sheet}};
    dm.ImportWorkbook(write("others.xlsx", book));

    // Same case layout as the first test, but text values are compared as strings, so the message
    // shows the differing characters.
    const auto stored = rows();
    const struct {
        const char* site;
        int column; // 0 date, 1 level, 2 flag, 3 comment
        QVariant value;
    } cases[] = {
        {"mac date", 0, kNov16At1430},
        {"empty v", 1, QVariant()},
        {"empty typed v", 1, QVariant()},
        {"empty text result", 3, QVariant()},
        {"time only", 0, (10 * 3600 + 10 * 60 + 10) / 86400.0},
        {"inline lines", 3, "line\nends\nboth\rx"},
        {"shared lines", 3, "line\nends\nboth"},
    };
    // The trace names the site so a failing case can be identified.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        ASSERT_EQ(stored.count(c.site), 1u);
        const QVariant value = stored.at(c.site)[c.column];
        // On failure the stored value is printed, showing what was stored where NULL was expected.
        if (!c.value.isValid())
            EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
        else if (c.value.typeId() == QMetaType::Double)
            EXPECT_NEAR(value.toDouble(), c.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(value.toString().toStdString(), c.value.toString().toStdString());
    }
}

// A part of the workbook that is damaged refuses the workbook by name; it
// never opens as a workbook without sheets.
TEST(WorkbookParts, ADamagedPartIsRefusedNamingTheWorkbookAndThePart)
{
    // The reader is used directly without a program object, so the refusal is a workbook::Error,
    // not a dialog.
    QTemporaryDir dir;
    // %1 is the workbook path, %2 the part named and %3 the parser's or reader's reason.
    const QString damaged = "The workbook %1 cannot be read: its part %2 is damaged or not one a spreadsheet program "
                            "writes (%3)";
    const struct {
        const char* part;
        QByteArray bytes;
        QString why;
        // A missing Relationship leaves the sheet without a part, which is reported against
        // xl/workbook.xml where the sheet is declared.
        const char* named = nullptr; // the part the refusal names, when not the damaged one
    } cases[] = {
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"x\"><Relationship Id=\"rId10\"", "Premature end of document."},
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"x\"></Relationships>",
         "the sheet \"Time Waterlevel\" has no part", "xl/workbook.xml"},
        {"xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"14\"></cellXfs></styleSheet>",
         "Opening and ending tag mismatch."},
        {"xl/sharedStrings.xml", "<sst><si><t>B\xC3\x28</t></si></sst>", "Encountered incorrectly encoded content."},
        {"xl/sharedStrings.xml", "<sst><si><t>BH&#0;1</t></si></sst>", "Invalid character reference."},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><workbook/>",
         "it is written in the encoding \"ISO-8859-1\"; only UTF-8 and UTF-16 are read"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        // An unstyled book with one valid sheet; each case replaces a single part with the given
        // bytes.
        RawWorkbook book;
        book.sheets = {{"Time Waterlevel", RawRow(1, {Inline("A1", "SiteName")})}};
        // Replaces one part's content, so only that part is damaged.
        book.parts[c.part] = c.bytes;
        const QString path = dir.filePath(QStringLiteral("damaged%1.xlsx").arg(n++));
        WriteRawWorkbook(path, book);
        try {
            // Construction alone must throw; reaching the next line means a damaged workbook
            // opened, and the failure reports how many sheets it found.
            workbook::Reader reader(path);
            ADD_FAILURE() << "opened with " << reader.sheetNames().size() << " sheets";
        } catch (const workbook::Error& failure) {
            // Uses the named part when the case sets one and the damaged part otherwise.
            EXPECT_EQ(failure.message().toStdString(), damaged.arg(path, c.named ? c.named : c.part, c.why).toStdString());
        }
    }
}

// Calls the parser directly with an explicit locale, so each case decides day-first or month-first
// reading without the program object.
TEST(TextDates, TheFormsUsersTypeInTheirLocale)
{
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Cases pair a text with a locale, so the same text can be accepted in one locale and refused
    // in another.
    const struct {
        const char* text;
        const QLocale* locale;
        // Any expected value below 0 marks a refusal, since every accepted date here is a positive
        // serial.
        double expected; // -1: refused
    } cases[] = {
        {"16/11/2010", &uk, kNov16},
        {"16/11/2010 14:30", &uk, kNov16At1430},
        {"16.11.10", &uk, kNov16},
        {"11/16/2010", &us, kNov16},
        {"2010-11-16T14:30", &us, kNov16At1430},
        {"2010/11/16", &uk, kNov16},
        {"11/16/2010 2:30 PM", &us, kNov16At1430},
        {"11/16/2010 12:00 am", &us, kNov16},
        {"11/16/2010 12:00PM", &us, kNov16 + 0.5},
        {"11/16/2010 13:30 PM", &us, -1},
        {"11/16/2010", &uk, -1},
        {"16/11/2010 24:00", &uk, -1},
        {"40498", &uk, -1},
        {"yesterday", &uk, -1},
        // A zone: the clock time as written stays, the zone goes.
        {"2010-11-16T14:30Z", &uk, kNov16At1430},
        {"2010-11-16T14:30:00+02:00", &us, kNov16At1430},
        {"2010-11-16 14:30:00.000-0530", &uk, kNov16At1430},
        {"2010-11-16T14:30+15:00", &uk, -1},
        {"2010-11-16T24:00Z", &uk, -1},
        // A month in English words leaves no doubt, in any locale.
        {"16-Nov-2010", &uk, kNov16},
        {"16-Nov-2010", &us, kNov16},
        {"16 November 2010 14:30", &uk, kNov16At1430},
        {"Nov 16, 2010", &uk, kNov16},
        {"November 16 2010 2:30 PM", &us, kNov16At1430},
        {"2010-nov-16", &uk, kNov16},
        {"16 Sept. 2010", &uk, kNov16 - 61},
        {"2010.11.16", &uk, kNov16}, // a four-digit year first: year, month, day in any locale
        {"2010.11.16 14:30", &us, kNov16At1430},
        {"2010.16.11", &uk, -1},
        {"16-Nov-10", &uk, -1}, // a two-digit year: "10-Nov-16" reads either way
        {"31-Feb-2010", &uk, -1},
        {"16-Novembre-2010", &uk, -1},
    };
    // day starts at 0 and is compared only when both the parser and the case say the text was
    // read.
    for (const auto& c : cases) {
        double day = 0;
        const bool read = import_cells::ParseTextDate(c.text, *c.locale, day);
        EXPECT_EQ(read, c.expected >= 0) << c.text;
        // 16 September is 61 days before 16 November (14 left in September, 31 in October, 16 in
        // November), which gives kNov16 - 61.
        if (read && c.expected >= 0) {
            EXPECT_NEAR(day, c.expected, 1e-9) << c.text;
        }
    }
}

// The locale's decimal comma is accepted, as is a plain point; group separators and a comma in a
// point locale are refused.
TEST(NumbersTypedAsText, TheLocalesDecimalCommaReadsAndNothingElseIsGuessed)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // Float with size 0 for the number column; the text column has 50 characters.
    const db::ColumnType number{db::ColumnKind::Float, 0};
    const db::ColumnType text{db::ColumnKind::Text, 50};
    const struct {
        const char* text;
        const QLocale* locale;
        const db::ColumnType* type;
        QVariant expected; // invalid: refused
    } cases[] = {
        {"12,5", &german, &number, 12.5},
        {"-0,25", &german, &number, -0.25},
        {"12.5", &german, &number, 12.5},
        {"1,5e3", &german, &number, 1500.0},
        {"1.234,5", &german, &number, QVariant()}, // a group separator is not guessed
        {"1,2,3", &german, &number, QVariant()},
        {"12,5", &uk, &number, QVariant()},       // a comma is no decimal point here
        {"12,5", &german, &text, "12,5"},          // a text column keeps the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.locale->name().toStdString());
        workbook::Cell cell;
        // The cell is built as text, as if typed into a text-formatted cell, so the column type
        // alone decides whether it is read as a number.
        cell.kind = workbook::CellKind::Text;
        cell.text = QString::fromUtf8(c.text);
        // Cases without an expected value must throw, since ColumnValue signals a refusal with
        // db::Error.
        if (!c.expected.isValid()) {
            EXPECT_THROW(import_cells::ColumnValue(cell, *c.type, "Xcoord", *c.locale), db::Error);
            continue;
        }
        // "Xcoord" is the column name passed to ColumnValue.
        const QVariant value = import_cells::ColumnValue(cell, *c.type, "Xcoord", *c.locale);
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(value.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(value.toString(), c.expected.toString());
    }
}

} // namespace
