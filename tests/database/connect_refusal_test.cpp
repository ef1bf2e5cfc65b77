// Files that cannot be connected are refused saying what is wrong with them
// and where, and nothing is left beside them.
#include "access_fixtures.h"
#include "database_fixtures.h"
#include "raw_workbook.h"

#include "database/data_source_kind.h"
#include "platform/db/error.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// Ends in a slash so that a fixture's file name can be appended directly.
const QString kXlsFixtures = QStringLiteral(KARVELIN_FIXTURES_DIR "/xls/");

using Kind = workbook::SheetColumn::Kind;

// Gives an empty array when the file cannot be opened, so a missing fixture reads as empty bytes
// rather than failing here.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small workbook of one site and one level, as a spreadsheet program writes it.
QByteArray SmallXlsx(const QString& folder)
{
    // The workbook is written beside the case's file and removed again once read, so the folder
    // listing checked after the import holds only the case's own file.
    const QString path = folder + QStringLiteral("/source.xlsx");
    WriteWorkbook(path, {{"Site Info", {{"SiteName"}, {"Xcoord", Kind::Number}}, {{"BH1", 18.5}, {"BH2", 19.5}}},
                         {"Time Waterlevel",
                          {{"SiteName"}, {"DateTimeMeas", Kind::DateTime}, {"WaterLevel mbgl", Kind::Number}},
                          {{"BH1", QDateTime(QDate(2015, 3, 1), QTime(9, 0)), 4.5}}}});
    const QByteArray bytes = Bytes(path);
    QFile::remove(path);
    return bytes;
}

// The compressed data of a ZIP entry, found by its local header.
qsizetype EntryData(const QByteArray& zip, const QByteArray& name)
{
    // Walks every local file header by its four-byte signature; each next search starts just past
    // the current signature, so a header's own bytes are not matched twice.
    for (qsizetype at = zip.indexOf(QByteArray("PK\x03\x04", 4)); at >= 0; at = zip.indexOf(QByteArray("PK\x03\x04", 4), at + 4)) {
        // Reads a little-endian 16-bit field at offset i of the archive.
        const auto u16 = [&](qsizetype i) { return static_cast<quint8>(zip[i]) | static_cast<quint8>(zip[i + 1]) << 8; };
        // In a ZIP local header the name length sits at offset 26, the extra-field length at 28,
        // and the name starts at 30. For a 24-byte name and no extra field, the data begins at at
        // + 54.
        const int nameLength = u16(at + 26);
        const int extraLength = u16(at + 28);
        if (zip.mid(at + 30, nameLength) == name)
            return at + 30 + nameLength + extraLength;
    }
    // No entry of that name in the archive.
    return -1;
}

// One file to connect: how its bytes are made, the name it is saved under, and the text its
// refusal must contain.
struct Case {
    const char* name;
    std::function<QByteArray(const QString& folder)> bytes;
    const char* file;
    // Only a part of the full message is expected, as a substring, so cases can stop before text
    // that varies.
    QString says; // %1 is the file's path
};

} // namespace

TEST(ConnectRefusal, EveryRefusalSaysWhatIsWrongAndWhere)
{
    const std::vector<Case> cases = {
        {"a workbook cut short",
         [](const QString& folder) { return SmallXlsx(folder).chopped(200); }, "cut.xlsx",
         QStringLiteral("The workbook %1 is cut short: the end of its ZIP archive, where its parts are listed (the "
                        "central directory), is missing. Save it again from the spreadsheet program and connect it "
                        "again.")},
        {"a workbook with a damaged part",
         [](const QString& folder) {
             // XOR with 0x55 on bytes 20 to 39 of the sheet's compressed data corrupts its deflate
             // stream while the archive's directory stays intact, so only that sheet is reported.
             QByteArray zip = SmallXlsx(folder);
             const qsizetype data = EntryData(zip, "xl/worksheets/sheet2.xml");
             for (qsizetype i = data + 20; i < data + 40; ++i)
                 zip[i] = static_cast<char>(zip[i] ^ 0x55);
             return zip;
         },
         "damaged.xlsx",
         QStringLiteral("The sheet \"Time Waterlevel\" of the workbook %1 cannot be read: its part "
                        "xl/worksheets/sheet2.xml in the ZIP archive is damaged (Zlib error: data error). Save it again from the "
                        "spreadsheet program and connect it again.")},
        {"an .xls cut short",
         [](const QString&) { return Bytes(kXlsFixtures + QStringLiteral("values_libreoffice.xls")).left(3000); },
         "cut.xls", QStringLiteral("The workbook %1 cannot be read: the file is cut short: it ends at byte 3000")},
        {"an .xls with a damaged record",
         [](const QString&) {
             QByteArray xls = Bytes(kXlsFixtures + QStringLiteral("values_libreoffice.xls"));
             // The first sheet's start (a BOF record after the workbook's globals) made a record of another kind.
             const QByteArray sheetStart("\x09\x08\x10\x00\x00\x06\x10\x00", 8);
             // Only the first byte of the record's type is replaced, and only at the first match,
             // which is the sheet's start named in the comment above.
             xls[xls.indexOf(sheetStart)] = '\x77';
             return xls;
         },
         "damaged.xls",
         QStringLiteral("The sheet \"Time Waterlevel\" of the workbook %1 cannot be read: it does not start where "
                        "the workbook says")},
        {"an empty file", [](const QString&) { return QByteArray(); }, "empty.xlsx",
         QStringLiteral("%1 is empty (0 bytes): there is nothing in it to connect")},
        {"an Access database cut short at a page's edge",
         [](const QString&) { return Bytes(AccessFixture(QStringLiteral("test2V2003.mdb"))).left(16 * 4096); },
         "cut.mdb",
         QStringLiteral("The Access database %1 is damaged: it is cut short: parts of it that it refers to lie "
                        "beyond its end (the Access library said: \"offset ")},
        {"an Access database on whose damaged page the library goes round without end",
         [](const QString&) { return Bytes(AccessFixture(QStringLiteral("test2V2003.mdb"))).left(33 * 4096); },
         "loops.mdb",
         QStringLiteral("The Access database %1 is damaged: the Access library goes round without end, repeating \"")},
        {"an Access database cut inside a page",
         [](const QString&) { return Bytes(AccessFixture(QStringLiteral("testV1997.mdb"))).left(30000); },
         "cut_inside.mdb",
         QStringLiteral("The Access database %1 is damaged: it is cut short: its 30000 bytes are not a whole "
                        "number of its 2048-byte pages.")},
        {"a chemistry header of 2,001 parameters",
         [](const QString& folder) {
             // The header has 2003 cells: SiteName, DateTimeMeas, then P1 mg/L to P2001 mg/L,
             // because c - 1 runs from 1 at c = 2 to 2001 at c = 2002.
             QString header;
             for (int c = 0; c < 2 + 2001; ++c) {
                 const QString name = c == 0 ? QStringLiteral("SiteName")
                                             : c == 1 ? QStringLiteral("DateTimeMeas") : QStringLiteral("P%1 mg/L").arg(c - 1);
                 header += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                               .arg(workbook::ColumnLetters(c) + QLatin1Char('1'), name);
             }
             const QString path = folder + QStringLiteral("/source.xlsx");
             RawWorkbook book;
             // The whole sheet is the header row; no data rows are needed to exceed the column
             // limit.
             book.sheets.push_back({"Time Chemistry", "<row r=\"1\">" + header + "</row>"});
             WriteRawWorkbook(path, book);
             const QByteArray bytes = Bytes(path);
             QFile::remove(path);
             return bytes;
         },
         "wide.xlsx",
         QStringLiteral("Sheet \"Time Chemistry\": its 2001 parameter columns and the table's 8 fixed columns make "
                        "2009 columns, more than the 2000 a table of the database holds. Keep at most 1992 "
                        "parameter columns in the sheet and connect it again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so files left by one case cannot show up in another's
        // listing.
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        const QByteArray bytes = c.bytes(dir.path());
        WriteBytes(path, bytes);
        // Unlike MakeScriptedDialogs, this callback ignores failures, so the prompts an import
        // shows do not fail the test; their texts are collected through shown() instead.
        platform::ScriptedDialogs dialogs([](const std::string&) {});
        TdmMain dm(dialogs);
        dm.SetAccessReader(RealAccessReader());

        // What Connect does with the file: its kind from its bytes, then its import.
        QString told;
        QString reason;
        // Mirrors Connect: for a file that is neither kind, reason is filled in and becomes what
        // the user is told.
        switch (DataSourceKindOf(path, &reason)) {
        case DataSourceKind::Workbook:
        case DataSourceKind::Access:
            try {
                if (DataSourceKindOf(path) == DataSourceKind::Workbook)
                    dm.ImportWorkbook(path);
                else
                    dm.ImportAccessDatabase(path);
                // Every case is meant to be refused, so an import that returns is a failure.
                ADD_FAILURE() << "connected";
            } catch (const db::Error& e) {
                // Joins the dialog texts and the error message, so the expected text may appear in
                // either.
                told = dialogs.shown().join(QLatin1Char('\n')) + QLatin1Char('\n') + e.message();
            }
            break;
        default:
            told = reason;
            break;
        }
        // Only messages that name the file get its path substituted.
        const QString says = c.says.contains(QLatin1String("%1")) ? c.says.arg(path) : c.says;
        EXPECT_TRUE(told.contains(says)) << told.toStdString();
        // Checks that nothing was created beside the file, hidden files included.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.file)});
        // Checks that the refused file was not altered.
        EXPECT_EQ(Bytes(path), bytes);
        // Checks that no Access connection stays open after the refusal.
        EXPECT_FALSE(dm.adoAccess.connected());
    }
}
