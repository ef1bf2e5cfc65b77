// The workbook import fed damaged monitoring workbooks (.xlsx and .xls): each becomes a
// monitoring database with its report, or is refused with an error naming
// what is wrong; none crashes, hangs or takes memory past the cap.
#include "fixtures/fuzz/qt_fuzz.h"

#include "database/raw_workbook.h"
#include "database/workbook_import.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

QString SharedCell(const QString& reference, int index)
{
    return QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(reference).arg(index);
}

QString NumberCell(const QString& reference, const QString& value, int style = 0)
{
    return QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>").arg(reference).arg(style).arg(value);
}

// A small monitoring workbook: sites, chemistry with a column of its own,
// water levels with dates and times.
fuzz::Bytes MonitoringWorkbook(const QString& path)
{
    RawWorkbook book;
    book.shared = {QStringLiteral("SiteName"), QStringLiteral("DateTimeMeas"), QStringLiteral("Xcoord"),
                   QStringLiteral("Ycoord"),   QStringLiteral("pH"),           QStringLiteral("Ca mg/L"),
                   QStringLiteral("WaterLevel mbgl"), QStringLiteral("BH01"), QStringLiteral("BH02"),
                   QStringLiteral("Flag")};
    book.cellFormats = {0, 22};
    book.sheets.push_back({QStringLiteral("Site Info"),
                           RawRow(1, {SharedCell("A1", 0), SharedCell("B1", 2), SharedCell("C1", 3)}) +
                               RawRow(2, {SharedCell("A2", 7), NumberCell("B2", "28.5"), NumberCell("C2", "-26.25")}) +
                               RawRow(3, {SharedCell("A3", 8), NumberCell("B3", "28.75"), NumberCell("C3", "-26.5")})});
    book.sheets.push_back(
        {QStringLiteral("Time Chemistry"),
         RawRow(1, {SharedCell("A1", 9), SharedCell("B1", 0), SharedCell("C1", 1), SharedCell("D1", 4), SharedCell("E1", 5)}) +
             RawRow(2, {SharedCell("B2", 7), NumberCell("C2", "40498.6", 1), NumberCell("D2", "7.25"), NumberCell("E2", "12")})});
    book.sheets.push_back(
        {QStringLiteral("Time Waterlevel"),
         RawRow(1, {SharedCell("A1", 0), SharedCell("B1", 1), SharedCell("C1", 6)}) +
             RawRow(2, {SharedCell("A2", 7), NumberCell("B2", "40498.25", 1), NumberCell("C2", "12.5")}) +
             RawRow(3, {SharedCell("A3", 8), NumberCell("B3", "40499.5", 1), NumberCell("C3", "13")})});
    WriteRawWorkbook(path, book);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? fuzz::BytesOf(file.readAll()) : fuzz::Bytes();
}

// Imports the input as the monitoring database beside it.
std::function<fuzz::Outcome(const fuzz::Bytes&)> Import(const QString& path)
{
    const QString database = QFileInfo(path).dir().filePath(QStringLiteral("input.sqlite"));
    return [path, database](const fuzz::Bytes& input) {
        fuzz::WriteInput(path, input);
        QFile::remove(database);
        try {
            workbook::Reader reader(path);
            const WorkbookImportReport report = BuildWorkbookDatabase(reader, database, QLocale::c(), nullptr);
            report.lines(path);
            return fuzz::Read();
        } catch (const db::Error& error) {
            return fuzz::Refused(error);
        }
    };
}

TEST(ReaderFuzz, XlsxImport)
{
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    fuzz::Campaign campaign;
    campaign.name = "xlsx-import";
    campaign.seeds = {MonitoringWorkbook(scratch->filePath(QStringLiteral("seed.xlsx")))};
    campaign.addCorpus("xlsx");
    campaign.inputs = 1000;
    campaign.mutate = fuzz::ZipMutation(size_t(campaign.memoryCapMb + 32) << 20);
    campaign.setUp = fuzz::QuietLibraries;
    campaign.read = Import(scratch->filePath(QStringLiteral("input.xlsx")));
    fuzz::RunInTest(campaign);
}

TEST(ReaderFuzz, XlsImport)
{
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    fuzz::Campaign campaign;
    campaign.name = "xls-import";
    campaign.addCorpus("xls");
    ASSERT_FALSE(campaign.seeds.empty());
    campaign.inputs = 1500;
    campaign.setUp = fuzz::QuietLibraries;
    campaign.read = Import(scratch->filePath(QStringLiteral("input.xls")));
    fuzz::RunInTest(campaign);
}

}  // namespace
