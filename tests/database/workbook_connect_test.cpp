// Connecting a workbook: the database it makes never takes the place of the
// reference database, and a folder that cannot take it is named.
#include "database_fixtures.h"

#include "platform/db/error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

using Kind = workbook::SheetColumn::Kind;

QByteArray Digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

std::vector<Sheet> OneSite() { return {{"Site Info", {{"SiteName"}, {"Xcoord", Kind::Number}}, {{"BH1", 18.5}}}}; }

}  // namespace

TEST(WorkbookConnect, AWorkbookNamedLikeTheReferenceDatabaseIsRefused)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    auto dialogs = MakeScriptedDialogs();
    TdmMain dm(*dialogs);
    const QString reference = dir.filePath(QStringLiteral("Karvelin.sqlite"));
    db::CreateDatabaseFile(reference);  // made by the program, like the real one
    dm.adoMain.open(reference);
    const QByteArray before = Digest(reference);

    const QString workbook = dir.filePath(QStringLiteral("Karvelin.xlsx"));
    WriteWorkbook(workbook, OneSite());
    try {
        dm.ImportWorkbook(workbook);
        ADD_FAILURE() << "imported";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The workbook %1 would make %2, which is the program's reference "
                                              "database; it is not replaced. Rename the workbook and connect it again.")
                                   .arg(workbook, reference));
    }
    EXPECT_EQ(Digest(reference), before);
    EXPECT_TRUE(dm.adoMain.connected());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Karvelin.sqlite"), QStringLiteral("Karvelin.xlsx")}));

    // Reached through another spelling of the folder, it is still the same file.
    const QString roundabout = dir.filePath(QStringLiteral("elsewhere/../Karvelin.xlsx"));
    EXPECT_THROW(dm.ImportWorkbook(roundabout), db::Error);
    EXPECT_EQ(Digest(reference), before);

    // The same name in another folder is any workbook.
    const QString other = dir.filePath(QStringLiteral("elsewhere/Karvelin.xlsx"));
    WriteWorkbook(other, OneSite());
    EXPECT_EQ(dm.ImportWorkbook(other), dir.filePath(QStringLiteral("elsewhere/Karvelin.sqlite")));
}
