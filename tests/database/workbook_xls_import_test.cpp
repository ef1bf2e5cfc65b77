// Excel 97-2003 workbooks written by LibreOffice and Gnumeric, imported as
// an .xlsx is: the same stored values, the same report.
#include "database_fixtures.h"

#include "base/day_count.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

namespace {

const QString kFixtures = QStringLiteral(KARVELIN_FIXTURES_DIR "/xls/");

double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return EncodeDate(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

struct XlsImport : ::testing::TestWithParam<const char*> {
    QTemporaryDir dir;
    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};

    XlsImport() { dm.SetImportLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    QString copy(const QString& fixture)
    {
        const QString path = dir.filePath(fixture);
        EXPECT_TRUE(QFile::copy(kFixtures + fixture, path));
        return path;
    }

    // A table's stored rows, each as its values in column order.
    std::vector<QVariantList> rows(const QString& sql)
    {
        std::vector<QVariantList> result;
        QSqlQuery q(dm.adoAccess.database());
        EXPECT_TRUE(q.exec(sql));
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row.append(q.value(c));
            result.push_back(row);
        }
        return result;
    }
};

TEST_P(XlsImport, StoresEveryValueAndReportsAsForXlsx)
{
    const QString workbook = copy(QStringLiteral("values_%1.xls").arg(GetParam()));
    dm.ImportWorkbook(workbook);

    const std::vector<QVariantList> levels =
        rows("SELECT SiteName, DateTimeMeas, [WaterLevel mbgl], Flag, Comment FROM [Time Waterlevel] ORDER BY rowid");
    const struct {
        const char* site;
        double date;
        double level;
        QVariant flag;
        QVariant comment;
    } expected[] = {
        {"BH1", At(2010, 11, 16, 14, 30, 45), 1222.25, "E", QString::fromUtf8("Grüße aus Ålesund – naïve café")},
        {"BH2", At(2199, 12, 31, 12), 10.5, QVariant(), QString::fromUtf8("Ωμέγα Ж 水位")},
        {"BH3", At(1923, 3, 4, 6, 7, 8), -3, QVariant(), "line one\nline two"},
        {"BH4", At(2100, 3, 1, 0, 0, 1), 0.001, QVariant(), QVariant()},
        {"BH5", At(1949, 12, 31), 123456789.125, "C", "checked twice"},
        {"BH6", (10 * 3600 + 10 * 60 + 10) / 86400.0, 42, QVariant(), "time of day only"},
    };
    ASSERT_EQ(levels.size(), std::size(expected));
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(expected[i].site);
        const QVariantList& row = levels[i];
        EXPECT_EQ(row[0].toString(), expected[i].site);
        EXPECT_NEAR(row[1].toDouble(), expected[i].date, 1e-9);
        EXPECT_DOUBLE_EQ(row[2].toDouble(), expected[i].level);
        EXPECT_EQ(row[3].isNull(), expected[i].flag.isNull());
        EXPECT_EQ(row[3].toString(), expected[i].flag.toString());
        EXPECT_EQ(row[4].isNull(), expected[i].comment.isNull());
        EXPECT_EQ(row[4].toString(), expected[i].comment.toString());
    }

    const WorkbookImportReport& report = dm.LastImport();
    ASSERT_EQ(report.sheets.size(), 2u);
    EXPECT_EQ(report.sheets[0].sheet, "Time Waterlevel");
    EXPECT_EQ(report.sheets[0].imported, 6);
    EXPECT_EQ(report.sheets[0].ignoredColumns, QStringList({"Collar m", "Depth m", "Checked", "Label"}));
    EXPECT_EQ(report.sheets[1].sheet, "Time Rainfall");
    EXPECT_EQ(report.sheets[1].imported, 4);
    // "RG1" is merged over three rows, its comment over two.
    const std::vector<QVariantList> rain = rows("SELECT SiteName, Comment FROM [Time Rainfall] ORDER BY rowid");
    ASSERT_EQ(rain.size(), 4u);
    EXPECT_EQ(rain[1][0].toString(), "RG1");
    EXPECT_EQ(rain[1][1].toString(), "wet week");
    EXPECT_EQ(rain[2][0].toString(), "RG1");
    EXPECT_TRUE(rain[2][1].isNull());
    EXPECT_EQ(rain[3][0].toString(), "RG2");
    QStringList filled = report.sheets[1].filledRanges;
    filled.sort();
    EXPECT_EQ(filled, QStringList({"A2:A4", "E2:E3"}));
    EXPECT_EQ(report.lines("values.xls").back(), "Imported 10 rows from 2 sheets; 12 sheets missing.");
}

TEST_P(XlsImport, A1904WorkbookStoresTheDatesItShows)
{
    dm.ImportWorkbook(copy(QStringLiteral("dates1904_%1.xls").arg(GetParam())));
    const std::vector<QVariantList> levels = rows("SELECT SiteName, DateTimeMeas FROM [Time Waterlevel] ORDER BY rowid");
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(levels[0][1].toDouble(), At(2015, 3, 1, 9), 1e-9);
    EXPECT_NEAR(levels[1][1].toDouble(), At(1904, 1, 2), 1e-9);
    EXPECT_NEAR(levels[2][1].toDouble(), At(2101, 6, 30, 23, 59, 59), 1e-9);
}

// LibreOffice stores the result of a formula that gives a text as the number
// 0, without the text; Gnumeric stores the text.
TEST_P(XlsImport, FormulaCellsAreImportedAsStoredAndTheLogNamesThoseThatMayNotHoldWhatIsShown)
{
    const bool zeros = QString::fromLatin1(GetParam()) == QStringLiteral("libreoffice");
    const QString workbook = copy(QStringLiteral("text_formulas_%1.xls").arg(GetParam()));
    dm.ImportWorkbook(workbook);

    const std::vector<QVariantList> levels =
        rows("SELECT SiteName, DateTimeMeas, [WaterLevel mbgl], Flag, Comment FROM [Time Waterlevel] ORDER BY rowid");
    const std::vector<QVariantList> shown = {
        {"BH1", At(2015, 1, 1, 9), 1.5, "O", "row 2"},
        {"BH1", At(2015, 2, 1, 9), 0.75, "E", "row 3"},
        {"BH2", At(2015, 3, 1, 9), 2.25, "O", "typed"},
        {"BH2", At(2015, 4, 1, 9), 0.0, "E", "typed too"},
    };
    ASSERT_EQ(levels.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(levels[i][0], shown[i][0]);
        EXPECT_NEAR(levels[i][1].toDouble(), shown[i][1].toDouble(), 1e-9);
        EXPECT_DOUBLE_EQ(levels[i][2].toDouble(), shown[i][2].toDouble());
        // No value is guessed: the stored number, as the column's text.
        EXPECT_EQ(levels[i][3].toString(), zeros ? QStringLiteral("0") : shown[i][3].toString());
        EXPECT_EQ(levels[i][4].toString(), zeros && i < 2 ? QStringLiteral("0") : shown[i][4].toString());
    }

    const QStringList lines = dm.LastImport().lines(workbook);
    const QString doubtful = QStringLiteral(
        "    \"Time Waterlevel\": 7 formula cells in the columns \"Flag\", \"Comment\", \"WaterLevel mbgl\" were "
        "imported as the workbook stores them, which may not be what the spreadsheet shows: the program that wrote "
        "this .xls stores the result of a formula that gives a text as the number 0, or no result. Save the workbook "
        "as .xlsx from the spreadsheet program and connect it again.");
    if (zeros)
        EXPECT_TRUE(lines.contains(doubtful)) << lines.join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("formula cells"))) << lines.join(QLatin1Char('\n')).toStdString();
}

// A formula whose text result is not stored (its STRING record gone): the
// cell stays empty and the Log counts it.
TEST(XlsImportFormulas, AFormulaWithoutItsStoredTextIsLeftEmptyAndCounted)
{
    QTemporaryDir dir;
    auto dialogs = MakeScriptedDialogs();
    TdmMain dm(*dialogs);
    QFile source(kFixtures + QStringLiteral("text_formulas_gnumeric.xls"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The texts "O" of rows 2 and 4, their records made ones no reader knows.
    const QByteArray text("\x07\x02\x04\x00\x01\x00\x00O", 8);
    ASSERT_EQ(bytes.count(text), 2);
    bytes.replace(text, QByteArray("\xEF\x00\x04\x00\x01\x00\x00O", 8));
    const QString workbook = dir.filePath(QStringLiteral("no_texts.xls"));
    QFile out(workbook);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    dm.ImportWorkbook(workbook);
    QSqlQuery q(dm.adoAccess.database());
    ASSERT_TRUE(q.exec("SELECT Flag FROM [Time Waterlevel] ORDER BY rowid"));
    QStringList flags;
    while (q.next())
        flags.append(q.value(0).isNull() ? QStringLiteral("(none)") : q.value(0).toString());
    EXPECT_EQ(flags, QStringList({"(none)", "E", "(none)", "E"}));
    EXPECT_EQ(dm.LastImport().sheets[0].doubtfulFormulas, 2);
    EXPECT_EQ(dm.LastImport().sheets[0].doubtfulFormulaColumns, QStringList{"Flag"});
}

INSTANTIATE_TEST_SUITE_P(Writers, XlsImport, ::testing::Values("libreoffice", "gnumeric"));

} // namespace
