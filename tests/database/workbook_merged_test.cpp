// Merged cells: the import stores what the spreadsheet shows, every cell of a
// merged range holding its first cell's value, and says which ranges it filled.
#include "database_fixtures.h"
#include "raw_workbook.h"

#include "platform/workbook/merged_fill.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString Text(const QString& ref, const QString& text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, text.toHtmlEscaped());
}

QString Number(const QString& ref, double value)
{
    return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref).arg(value);
}

QString Merged(const QStringList& refs)
{
    QString xml = QStringLiteral("<mergeCells count=\"%1\">").arg(refs.size());
    for (const QString& ref : refs)
        xml += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(ref);
    return xml + QStringLiteral("</mergeCells>");
}

struct WorkbookMerged : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};

    QStringList column(const QString& sql)
    {
        QStringList values;
        QSqlQuery q(dm.adoAccess.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            values << row.join(QLatin1Char('|'));
        }
        return values;
    }
};

TEST_F(WorkbookMerged, EveryCellOfARangeUnderTheHeaderHoldsItsFirstCellsValue)
{
    RawWorkbook book;
    // A site merged over three readings, a flag merged across two columns
    // into Comment, a header merged over two columns (stays a header), a
    // range whose first cell is empty, and a range of one cell.
    const QString waterlevel =
        RawRow(1, {Text("A1", "SiteName"), Text("B1", "DateTimeMeas"), Text("C1", "WaterLevel mbgl"), Text("D1", "Flag"),
                   Text("E1", "Comment")}) +
        RawRow(2, {Text("A2", "BH1"), Number("B2", 40498), Number("C2", 10.5), Text("D2", "E"), Text("E2", "hidden")}) +
        RawRow(3, {Text("A3", "stale"), Number("B3", 40499), Number("C3", 10.6)}) +
        RawRow(4, {Number("B4", 40500), Number("C4", 10.7)}) +
        RawRow(5, {Text("A5", "BH2"), Number("B5", 40498), Number("C5", 3)}) +
        RawRow(6, {Number("B6", 40499), Number("C6", 4)}) +
        RawRow(7, {Text("A7", "BH3"), Number("B7", 40498), Number("C7", 5)});
    // Site Info: the header's two names merged as one, a site whose rows are
    // all empty but the merged name (read as one site, not three).
    const QString sites = RawRow(1, {Text("A1", "SiteName"), Text("B1", "Xcoord")}) +
                          RawRow(2, {Text("A2", "BH1"), Number("B2", 28.5)}) +
                          RawRow(5, {Text("A5", "BH2"), Number("B5", 29.5)});
    book.sheets = {{"Time Waterlevel", waterlevel, Merged({"A2:A4", "D2:E2", "A5:A6", "B7:B7", "E5:E7"})},
                   {"Site Info", sites, Merged({"A2:A4", "A1:A1"})}};
    const QString path = dir.filePath("merged.xlsx");
    WriteRawWorkbook(path, book);
    dm.ImportWorkbook(path);

    EXPECT_EQ(column("SELECT SiteName, [WaterLevel mbgl], Flag, Comment FROM [Time Waterlevel] ORDER BY rowid"),
              QStringList({"BH1|10.5|E|E", "BH1|10.6|NULL|NULL", "BH1|10.7|NULL|NULL", "BH2|3|NULL|NULL",
                           "BH2|4|NULL|NULL", "BH3|5|NULL|NULL"}));
    EXPECT_EQ(column("SELECT SiteName, Xcoord FROM [Site Info] ORDER BY rowid"), QStringList({"BH1|28.5", "BH2|29.5"}));

    const WorkbookImportReport& report = dm.LastImport();
    ASSERT_EQ(report.sheets.size(), 2u);
    EXPECT_EQ(report.sheets[0].sheet, "Site Info");
    EXPECT_TRUE(report.sheets[0].filledRanges.isEmpty());
    EXPECT_EQ(report.sheets[1].filledRanges, QStringList({"A2:A4", "D2:E2", "A5:A6"}));
    // The first copy, made before the ranges were known, is gone.
    EXPECT_EQ(report.sheets[1].read, 6);
    EXPECT_EQ(report.sheets[1].imported, 6);
    EXPECT_TRUE(report.lines(path).contains("    merged cells, every cell given the value of the first: A2:A4, D2:E2, A5:A6"));
}

TEST_F(WorkbookMerged, AHeaderMergedIntoTheRowsBelowStaysAHeader)
{
    // "SiteName" merged down over the first site: the rows keep their own names.
    RawWorkbook book;
    book.sheets = {{"Site Info",
                    RawRow(1, {Text("A1", "SiteName"), Text("B1", "Xcoord")}) + RawRow(2, {Number("B2", 28.5)}) +
                        RawRow(3, {Text("A3", "BH2"), Number("B3", 29.5)}),
                    Merged({"A1:A2"})}};
    const QString path = dir.filePath("header.xlsx");
    WriteRawWorkbook(path, book);
    dm.ImportWorkbook(path);
    EXPECT_EQ(column("SELECT SiteName, Xcoord FROM [Site Info] ORDER BY rowid"), QStringList({"NULL|28.5", "BH2|29.5"}));
}

// A reader that knows the ranges before the rows (as in a workbook listing
// them first) fills them as the rows come.
TEST(MergedFill, FillsFromTheRangesKnownAtTheStart)
{
    using workbook::Cell;
    using workbook::CellKind;
    const auto row = [](int number, std::vector<QString> texts) {
        workbook::Row r;
        r.number = number;
        for (const QString& text : texts)
            r.cells.push_back(text.isEmpty() ? Cell{} : Cell{CellKind::Text, 0, text});
        return r;
    };
    const auto texts = [](const workbook::Row& r) {
        QStringList out;
        for (const Cell& cell : r.cells)
            out << cell.text;
        return out.join(QLatin1Char('|'));
    };
    // Header in row 1, three columns; a range reaching right of the header is cut to it.
    workbook::MergedFill fill({{3, 0, 5, 0}, {2, 1, 2, 9}, {1, 0, 3, 2}, {7, 2, 8, 2}}, 1, 3);
    EXPECT_EQ(fill.ranges().size(), 3u);
    const struct {
        workbook::Row in;
        QString out;
    } rows[] = {
        {row(2, {"", "b", ""}), "|b|b"},
        {row(3, {"s", "", ""}), "s||"},
        {row(5, {"x", "", ""}), "s||"}, // row 4 is empty and passed over; the range still holds
        {row(6, {"", "y", ""}), "|y|"},
        {row(8, {"", "", "z"}), "||"},  // the first cell (row 7) is empty: so is the range
    };
    for (const auto& c : rows) {
        workbook::Row r = c.in;
        fill.apply(r);
        EXPECT_EQ(texts(r), c.out) << "row " << c.in.number;
    }
    const std::vector<workbook::CellRange> filled = fill.filled();
    ASSERT_EQ(filled.size(), 3u);
    EXPECT_EQ(workbook::RangeName(filled[0]), "B2:C2");
    EXPECT_EQ(workbook::RangeName(filled[1]), "A3:A5");
    EXPECT_EQ(workbook::RangeName(filled[2]), "C7:C8");
}

} // namespace
