// The workbook readers (.xlsx and .xls) fed damaged workbooks: every sheet
// of each is read to its end or the workbook is refused with a workbook
// error; memory stays bounded per part, also for .xlsx entries that inflate
// far past the cap.
#include "fixtures/fuzz/qt_fuzz.h"

#include "database/raw_workbook.h"
#include "platform/workbook/workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Workbooks written part by part as spreadsheet programs write them: shared
// and inline texts, numbers, booleans, errors, date and time styles, a
// custom format, the 1904 system, a formula's cached value, a gap in the
// columns, a second sheet.
std::vector<fuzz::Bytes> RawWorkbooks(const QString& path)
{
    RawWorkbook book;
    book.shared = {QStringLiteral("SiteName"), QStringLiteral("DateTimeMeas"), QStringLiteral("Level"),
                   QStringLiteral("BH01"), QStringLiteral("caf\u00e9 _x000D_")};
    book.numFmts = QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd hh:mm\"/>");
    book.cellFormats = {0, 14, 164, 22};
    book.sheets.push_back(
        {QStringLiteral("Time Waterlevel"),
         RawRow(1, {QStringLiteral("<c r=\"A1\" t=\"s\"><v>0</v></c>"), QStringLiteral("<c r=\"B1\" t=\"s\"><v>1</v></c>"),
                    QStringLiteral("<c r=\"C1\" t=\"s\"><v>2</v></c>")}) +
             RawRow(2, {QStringLiteral("<c r=\"A2\" t=\"s\"><v>3</v></c>"), QStringLiteral("<c r=\"B2\" s=\"2\"><v>40498.6</v></c>"),
                        QStringLiteral("<c r=\"C2\"><f>1+1</f><v>12.25</v></c>")}) +
             RawRow(4, {QStringLiteral("<c r=\"A4\" t=\"inlineStr\"><is><t>BH02</t></is></c>"),
                        QStringLiteral("<c r=\"B4\" s=\"1\"><v>40499</v></c>"), QStringLiteral("<c r=\"E4\" t=\"b\"><v>1</v></c>")}) +
             RawRow(5, {QStringLiteral("<c r=\"A5\" t=\"s\"><v>4</v></c>"), QStringLiteral("<c r=\"B5\" s=\"3\"><v>40500.25</v></c>"),
                        QStringLiteral("<c r=\"C5\" t=\"e\"><v>#N/A</v></c>")})});
    book.sheets.push_back({QStringLiteral("Site Info"),
                           RawRow(1, {QStringLiteral("<c r=\"A1\" t=\"s\"><v>0</v></c>")}) +
                               RawRow(2, {QStringLiteral("<c r=\"A2\" t=\"str\"><v>BH01</v></c>")})});
    std::vector<fuzz::Bytes> workbooks;
    WriteRawWorkbook(path, book);
    workbooks.push_back(fuzz::FileBytes(path));
    book.date1904 = true;
    book.sheets.resize(1);
    WriteRawWorkbook(path, book);
    workbooks.push_back(fuzz::FileBytes(path));
    return workbooks;
}

// A workbook the program writes itself (the export), through GDAL.
fuzz::Bytes WrittenWorkbook(const QString& path)
{
    workbook::Writer writer(path);
    writer.addSheet(QStringLiteral("Time Rainfall"), {{QStringLiteral("SiteName"), workbook::SheetColumn::Kind::Text},
                                                      {QStringLiteral("DateTimeMeas"), workbook::SheetColumn::Kind::DateTime},
                                                      {QStringLiteral("Rainfall mm"), workbook::SheetColumn::Kind::Number}});
    writer.addRow({QStringLiteral("R1"), QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC), 12.5});
    writer.addRow({QStringLiteral("R2"), QDateTime(QDate(1999, 12, 31), QTime(23, 59), Qt::UTC), 0.0});
    writer.close();
    return fuzz::FileBytes(path);
}

// Reads every row of every sheet of the input, written where the reader looks.
std::function<fuzz::Outcome(const fuzz::Bytes&)> EveryRow(const QString& path)
{
    return [path](const fuzz::Bytes& input) {
        fuzz::WriteInput(path, input);
        try {
            workbook::Reader reader(path);
            for (int sheet = 0; sheet < reader.sheetNames().size(); ++sheet) {
                reader.columns(sheet);
                workbook::Row row;
                while (reader.nextRow(row)) {
                }
            }
            return fuzz::Read();
        } catch (const workbook::Error& error) {
            return fuzz::Refused(error);
        }
    };
}

TEST(ReaderFuzz, XlsxWorkbook)
{
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    const QTemporaryDir& dir = *scratch;
    fuzz::Campaign campaign;
    campaign.name = "xlsx-workbook";
    campaign.seeds = RawWorkbooks(dir.filePath(QStringLiteral("seed.xlsx")));
    campaign.seeds.push_back(WrittenWorkbook(dir.filePath(QStringLiteral("written.xlsx"))));
    campaign.addCorpus("xlsx");
    // Fewer than the others, as each input opens a thread per sheet; the
    // import's fuzz test reads 1,000 more through this reader.
    campaign.inputs = 2000;
    campaign.mutate = fuzz::ZipMutation(size_t(campaign.memoryCapMb + 32) << 20);
    campaign.setUp = fuzz::QuietLibraries;
    campaign.read = EveryRow(dir.filePath(QStringLiteral("input.xlsx")));
    fuzz::RunInTest(campaign);
}

TEST(ReaderFuzz, XlsWorkbook)
{
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    fuzz::Campaign campaign;
    campaign.name = "xls-workbook";
    // The .xls reader's own fixtures, as LibreOffice and Gnumeric wrote them.
    for (const QFileInfo& file : QDir(QStringLiteral(KARVELIN_FIXTURES_DIR "/xls")).entryInfoList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name))
        campaign.seeds.push_back(fuzz::FileBytes(file.filePath()));
    ASSERT_FALSE(campaign.seeds.empty());
    campaign.addCorpus("xls");
    campaign.setUp = fuzz::QuietLibraries;
    campaign.read = EveryRow(scratch->filePath(QStringLiteral("input.xls")));
    fuzz::RunInTest(campaign);
}

}  // namespace
