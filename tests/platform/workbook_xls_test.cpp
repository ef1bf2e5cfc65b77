// Excel 97-2003 workbooks as LibreOffice and Gnumeric write them, read cell
// by cell: every value as the spreadsheet shows it; damaged files refused
// with a message naming the workbook.
#include "base/day_count.h"
#include "platform/workbook/workbook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

namespace {

using workbook::CellKind;

const QString kFixtures = QStringLiteral(KARVELIN_FIXTURES_DIR "/xls/");
const char* const kWriters[] = {"libreoffice", "gnumeric"};

double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return EncodeDate(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// The cells of a sheet by reference ("B2"), the header row included.
std::map<QString, workbook::Cell> ReadSheet(const QString& path, const QString& sheet)
{
    workbook::Reader reader(path);
    const int index = reader.findSheet(sheet, Qt::CaseSensitive);
    EXPECT_GE(index, 0) << sheet.toStdString();
    std::map<QString, workbook::Cell> cells;
    const QStringList header = reader.columns(index);
    for (int c = 0; c < header.size(); ++c)
        cells[workbook::ColumnLetters(c) + QStringLiteral("1")] = {CellKind::Text, 0, header[c]};
    workbook::Row row;
    while (reader.nextRow(row))
        for (size_t c = 0; c < row.cells.size(); ++c)
            cells[workbook::ColumnLetters(static_cast<int>(c)) + QString::number(row.number)] = row.cells[c];
    return cells;
}

struct Expected {
    const char* cell;
    CellKind kind;
    double number = 0;
    const char* text = "";
};

void ExpectCells(const std::map<QString, workbook::Cell>& cells, const std::vector<Expected>& expected)
{
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.cell);
        const auto found = cells.find(QString::fromLatin1(e.cell));
        if (e.kind == CellKind::Empty) {
            EXPECT_TRUE(found == cells.end() || found->second.kind == CellKind::Empty);
            continue;
        }
        ASSERT_NE(found, cells.end());
        const workbook::Cell& cell = found->second;
        EXPECT_EQ(cell.kind, e.kind);
        if (e.kind == CellKind::Text || e.kind == CellKind::Error)
            EXPECT_EQ(cell.text, QString::fromUtf8(e.text));
        else
            EXPECT_NEAR(cell.number, e.number, 1e-9);
    }
}

TEST(XlsWorkbook, EveryValueComesOutAsTheSpreadsheetShowsIt)
{
    const std::vector<Expected> expected = {
        {"A1", CellKind::Text, 0, "SiteName"},
        {"I1", CellKind::Text, 0, "Label"},
        {"A2", CellKind::Text, 0, "BH1"},
        // Dates with a time of day to the second, after 2100 and before 1950.
        {"B2", CellKind::Date, At(2010, 11, 16, 14, 30, 45)},
        {"B3", CellKind::Date, At(2199, 12, 31, 12)},
        {"B4", CellKind::Date, At(1923, 3, 4, 6, 7, 8)},
        {"B5", CellKind::Date, At(2100, 3, 1, 0, 0, 1)},
        {"B6", CellKind::Date, At(1949, 12, 31)},
        {"B7", CellKind::Date, (10 * 3600 + 10 * 60 + 10) / 86400.0}, // a time of day alone
        // A formula's number, stored numbers small, large, negative and whole.
        {"C2", CellKind::Number, 1222.25},
        {"C3", CellKind::Number, 10.5},
        {"C4", CellKind::Number, -3},
        {"C5", CellKind::Number, 0.001},
        {"C6", CellKind::Number, 123456789.125},
        {"I6", CellKind::Number, 3},
        {"D2", CellKind::Text, 0, "E"},
        {"D3", CellKind::Empty},
        // Text beyond ASCII and Latin-1, and a line break.
        {"E2", CellKind::Text, 0, "Grüße aus Ålesund – naïve café"},
        {"E3", CellKind::Text, 0, "Ωμέγα Ж 水位"},
        {"E4", CellKind::Text, 0, "line one\nline two"},
        {"E5", CellKind::Empty},
        // Booleans typed and computed, errors typed and computed, a formula's text.
        {"H2", CellKind::Boolean, 1},
        {"H3", CellKind::Boolean, 0},
        {"H4", CellKind::Boolean, 1},
        {"H5", CellKind::Boolean, 0},
        {"H6", CellKind::Error, 0, "#REF!"},
        {"I2", CellKind::Text, 0, "BH1-deep"},
        {"I3", CellKind::Error, 0, "#N/A"},
        {"I4", CellKind::Error, 0, "#DIV/0!"},
        {"I5", CellKind::Empty}, // a formula whose text is empty
    };
    for (const char* writer : kWriters) {
        SCOPED_TRACE(writer);
        ExpectCells(ReadSheet(kFixtures + QStringLiteral("values_%1.xls").arg(writer), "Time Waterlevel"), expected);
    }
    // Excel 5/95, its texts in the Windows code page: what it can hold
    // ("–" and the letters of "Grüße" are in it) is the same; Greek,
    // Cyrillic and Chinese it cannot hold.
    std::vector<Expected> excel95;
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(excel95),
                 [](const Expected& e) { return std::string_view(e.cell) != "E3"; });
    ExpectCells(ReadSheet(kFixtures + QStringLiteral("values_gnumeric_excel95.xls"), "Time Waterlevel"), excel95);
}

TEST(XlsWorkbook, The1904DateSystemShiftsItsDates)
{
    const std::vector<Expected> expected = {
        {"B2", CellKind::Date, At(2015, 3, 1, 9)},
        {"B3", CellKind::Date, At(1904, 1, 2)},
        {"B4", CellKind::Date, At(2101, 6, 30, 23, 59, 59)},
        {"C2", CellKind::Number, 4.5},
    };
    for (const char* writer : kWriters) {
        SCOPED_TRACE(writer);
        ExpectCells(ReadSheet(kFixtures + QStringLiteral("dates1904_%1.xls").arg(writer), "Time Waterlevel"), expected);
    }
}

// 500 texts of up to 90 characters fill the shared-text table past one
// record; one text in three, and every one from 250 on, is written two
// bytes a character. The workbook written by script cuts two texts with a
// change of width at the cut, and is small enough to lie in the container's
// stream of small streams.
TEST(XlsWorkbook, SharedTextsRunOnAcrossRecords)
{
    for (const char* writer : kWriters) {
        SCOPED_TRACE(writer);
        workbook::Reader reader(kFixtures + QStringLiteral("long_texts_%1.xls").arg(writer));
        ASSERT_EQ(reader.sheetNames(), QStringList{"Site Info"});
        ASSERT_EQ(reader.columns(0), QStringList({"SiteName", "Comment"}));
        workbook::Row row;
        int i = 0;
        for (; reader.nextRow(row); ++i) {
            const QString expected = QStringLiteral("reading %1 ").arg(i, 4, 10, QLatin1Char('0')) +
                                     QStringLiteral("abcdefghij").repeated(i % 7 + 1) +
                                     (i % 3 == 0 || i >= 250 ? QStringLiteral(" – Ωμέγα") : QString());
            ASSERT_EQ(row.cells.at(0).text, QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
            ASSERT_EQ(row.cells.at(1).text, expected) << "row " << row.number;
        }
        EXPECT_EQ(i, 500);
    }
    const std::vector<Expected> switching = {
        {"A1", CellKind::Text, 0, "SiteName"},
        {"A2", CellKind::Text, 0, "Ωmega then plain latin"},
        {"A3", CellKind::Text, 0, "abcdЖЖЖЖЖЖ"},
    };
    // The container in its version 3 (sectors of 512 bytes) and 4 (4096 bytes).
    for (const char* file : {"switching_texts_script.xls", "switching_texts_4096_script.xls"}) {
        SCOPED_TRACE(file);
        ExpectCells(ReadSheet(kFixtures + QString::fromLatin1(file), "Site Info"), switching);
    }
}

// The ranges stand after the cells in the file; they fill the rows at the first reading.
TEST(XlsWorkbook, MergedCellsTakeTheirFirstCellsValue)
{
    const std::vector<Expected> expected = {
        {"A2", CellKind::Text, 0, "RG1"},  {"A3", CellKind::Text, 0, "RG1"}, {"A4", CellKind::Text, 0, "RG1"},
        {"A5", CellKind::Text, 0, "RG2"},  {"E2", CellKind::Text, 0, "wet week"},
        {"E3", CellKind::Text, 0, "wet week"}, {"E4", CellKind::Empty},
    };
    for (const char* writer : kWriters) {
        SCOPED_TRACE(writer);
        const QString path = kFixtures + QStringLiteral("values_%1.xls").arg(writer);
        ExpectCells(ReadSheet(path, "Time Rainfall"), expected);

        workbook::Reader reader(path);
        reader.columns(reader.findSheet("Time Rainfall", Qt::CaseSensitive));
        workbook::Row row;
        while (reader.nextRow(row)) {
        }
        EXPECT_FALSE(reader.mergedRangesCameLate());
        QStringList filled;
        for (const workbook::CellRange& range : reader.filledRanges())
            filled.append(workbook::RangeName(range));
        filled.sort();
        EXPECT_EQ(filled, QStringList({"A2:A4", "E2:E3"}));
    }
}

// Reads every sheet to its end; a refusal must be workbook::Error naming the file.
void ReadWhole(const QString& path)
{
    workbook::Reader reader(path);
    for (int s = 0; s < reader.sheetNames().size(); ++s) {
        reader.columns(s);
        workbook::Row row;
        while (reader.nextRow(row)) {
        }
    }
}

QString Damaged(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath("damaged.xls");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

TEST(XlsWorkbook, DamagedFilesAreRefusedNamingTheWorkbook)
{
    QTemporaryDir dir;
    for (const char* writer : kWriters) {
        SCOPED_TRACE(writer);
        QFile source(kFixtures + QStringLiteral("values_%1.xls").arg(writer));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();

        const struct {
            const char* what;
            QByteArray bytes;
            const char* says;
        } cases[] = {
            {"header only", whole.left(300), "cut short"},
            {"cut in half", whole.left(whole.size() / 2), "cut short"},
            {"last sector gone", whole.left(whole.size() - 512), "cut short"},
            {"no directory", QByteArray(whole).replace(0x30, 4, QByteArray("\xF0\xFF\xFF\x0F", 4)), "damaged"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = Damaged(dir, c.bytes);
            try {
                ReadWhole(path);
                ADD_FAILURE() << "read without a refusal";
            } catch (const workbook::Error& failure) {
                EXPECT_TRUE(failure.message().contains(path)) << failure.message().toStdString();
                EXPECT_TRUE(failure.message().contains(QLatin1String(c.says))) << failure.message().toStdString();
            }
        }

        // Any byte changed, anywhere: read or refused, never a crash or another failure.
        for (qsizetype at = 0; at < whole.size(); at += 23) {
            QByteArray bytes = whole;
            bytes[at] = static_cast<char>(bytes[at] ^ 0xA5);
            const QString path = Damaged(dir, bytes);
            try {
                ReadWhole(path);
            } catch (const workbook::Error& failure) {
                EXPECT_TRUE(failure.message().contains(path)) << "byte " << at << ": " << failure.message().toStdString();
            }
        }
    }
}

// Opening reads the shared texts, reporting how far it has come; the
// caller stops it (Cancel) by throwing from the report.
TEST(XlsWorkbook, OpeningReportsProgressAndCanBeStopped)
{
    const QString path = kFixtures + QStringLiteral("long_texts_gnumeric.xls");
    std::vector<std::pair<qint64, qint64>> reports;
    workbook::Reader reader(path, [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    ASSERT_FALSE(reports.empty());
    for (const auto& [done, total] : reports) {
        EXPECT_GE(done, 0);
        EXPECT_LE(done, total);
    }
    struct Stopped {};
    EXPECT_THROW(workbook::Reader(path, [](qint64, qint64) { throw Stopped(); }), Stopped);
}

TEST(XlsWorkbook, ATextLongerThanACellHoldsIsRefused)
{
    // The workbook written by script: its second shared text follows "SiteName";
    // its length is made 40,000 characters.
    QFile source(kFixtures + QStringLiteral("switching_texts_script.xls"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const qsizetype at = bytes.indexOf("SiteName") + 8;
    ASSERT_GT(at, 8);
    bytes[at] = static_cast<char>(40000 & 0xFF);
    bytes[at + 1] = static_cast<char>(40000 >> 8);
    QTemporaryDir dir;
    const QString path = Damaged(dir, bytes);
    try {
        ReadWhole(path);
        ADD_FAILURE() << "read without a refusal";
    } catch (const workbook::Error& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("The workbook %1 cannot be read: shared text number 1: a text of "
                                                    "40000 characters, more than the 32767 a cell holds")
                                         .arg(path));
    }
}

TEST(XlsWorkbook, ARowCutShortNamesItsSheetAndRow)
{
    // A shared-text cell's record (type 0x00FD, 10 bytes) cut to 8 bytes,
    // which leaves no room for the number of its text.
    QFile source(kFixtures + QStringLiteral("values_gnumeric.xls"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    QTemporaryDir dir;
    bool refused = false;
    for (qsizetype at = bytes.indexOf(QByteArray("\xFD\x00\x0A\x00", 4)); at >= 0 && !refused;
         at = bytes.indexOf(QByteArray("\xFD\x00\x0A\x00", 4), at + 1)) {
        QByteArray cut = bytes;
        cut[at + 2] = 0x08;
        const QString path = Damaged(dir, cut);
        try {
            ReadWhole(path);
        } catch (const workbook::Error& failure) {
            refused = true;
            EXPECT_TRUE(failure.message().startsWith(QStringLiteral("The sheet \"")));
            EXPECT_TRUE(failure.message().contains(path));
            EXPECT_TRUE(failure.message().contains(QRegularExpression(": row \\d+: ")))
                << failure.message().toStdString();
        }
    }
    EXPECT_TRUE(refused);
}

} // namespace
