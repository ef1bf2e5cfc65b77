// A monitoring database that cannot be written (read-only media, no write
// permission) connects read-only: its data shows, the rebuild on connect is
// left out with a line in the log, and an edit says why it cannot be saved.
#include "app/monitoring/data_page.h"
#include "app/shell/frm_main.h"
#include "base/day_count.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ribbon/ribbon.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Hashes the whole file with SHA-256, or returns an empty array when the file cannot be opened, so
// equal digests before and after a step show that no byte of the database changed.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Two sites with meter readings, so that a rebuild would write.
void WriteMeters(const QString& path)
{
    // The schema is written first, and the rows go in through a second connection of their own.
    // Site A gets readings of 0 and 59, two months apart, each with a conversion factor of 1.
    WriteMonitoringDatabase(path);
    db::Connection c;
    c.open(path);
    c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                          "VALUES ('A',25,-28,1000,'P')"));
    c.exec(QStringLiteral("INSERT INTO [Meter Discharge] ([SiteName],[DateTimeMeas],[MeterReading],[ConversionFactor]) "
                          "VALUES ('A',%1,0,1),('A',%2,59,1)")
               .arg(EncodeDate(2015, 1, 1))
               .arg(EncodeDate(2015, 3, 1)));
}

// The folder bound read-only over itself elsewhere; unmounted when it goes.
class ReadOnlyMount {
public:
    // A bind mount cannot be made read-only when it is created, so the folder is bound first and
    // then remounted with MS_RDONLY added. If either step fails, ok_ stays false.
    ReadOnlyMount(const QString& source, const QString& target) : target_(QFile::encodeName(target))
    {
        QDir().mkpath(target);
        if (::mount(QFile::encodeName(source).constData(), target_.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        // mounted_ is set as soon as the bind exists, so the destructor still unmounts it when the
        // read-only remount fails.
        mounted_ = true;
        ok_ = ::mount(nullptr, target_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMount()
    {
        if (mounted_)
            ::umount2(target_.constData(), MNT_DETACH);
    }
    bool ok() const { return ok_; }

private:
    QByteArray target_;
    bool mounted_ = false;
    bool ok_ = false;
};

}  // namespace

TEST(ReadOnlyDatabase, ConnectsReadOnlySkipsTheRebuildAndEditsSayWhy)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ribbon::Ribbon& ribbon = *window.Ribbon();
    // The rebuild on connect is switched on, so a connect that is not read-only would write. The
    // log line checked below proves it was skipped.
    clicks::SetDown(ribbon, "cx_cbxConfigRebuild", true);
    QDir(folder.path()).mkpath(QStringLiteral("media"));
    const QString writable = folder.file(QStringLiteral("media/meters.sqlite"));
    WriteMeters(writable);

    // Root writes whatever the permissions say: there the medium itself is
    // made read-only, where the system allows it.
    QString path = writable;
    QString reason;
    std::unique_ptr<ReadOnlyMount> mount;
    // A user other than root is kept out by permissions. The file becomes read-only, and the
    // folder loses its write bit, so no new file can be created beside the database either.
    if (::geteuid() != 0) {
        QFile::setPermissions(writable, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QFile::setPermissions(folder.file(QStringLiteral("media")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        reason = QStringLiteral("Permission denied");
    } else {
        mount = std::make_unique<ReadOnlyMount>(folder.file(QStringLiteral("media")),
                                                folder.file(QStringLiteral("mounted")));
        // If the bind mount cannot be made here either, nothing can protect the file, and the test
        // is skipped.
        if (!mount->ok())
            GTEST_SKIP() << "neither permissions nor a read-only mount can protect a file here";
        path = folder.file(QStringLiteral("mounted/meters.sqlite"));
        reason = QStringLiteral("Read-only file system");
    }
    // The digest is taken after the medium is made read-only and before the connect, so anything
    // written by the connect, the edit or the close would change it.
    const QByteArray before = Digest(path);

    folder.dialogs->expectOpenFile(QStringLiteral("Connect to database..."), path,
                                   QStringLiteral("Karvelin Database (*.xlsx *.xls *.mdb *.accdb *.sqlite)"));
    clicks::Click(ribbon, "dx_btnDatabaseConnect");
    EXPECT_TRUE(folder.dialogs->allAnswered());
    // ASSERT rather than EXPECT: every later step needs a live connection.
    ASSERT_TRUE(folder.dm.adoAccess.connected());
    EXPECT_TRUE(folder.dm.adoAccess.readOnly());
    EXPECT_EQ(window.StatusPanel(3), path);
    // The log line names the path and the reason that matches how the medium was made read-only.
    EXPECT_TRUE(window.memLogPri->toPlainText().contains(
        QStringLiteral("%1 is read-only (%2): the discharges are not rebuilt.").arg(path, reason)));
    EXPECT_EQ(folder.dm.tblSiteInfo.recordCount(), 1);

    // An edit typed on the data page is refused with the reason; nothing is written.
    DataPage& page = *window.FDataPage;
    clicks::ClickPage(*window.cx_pctMain, window.cx_tshData);
    clicks::PickFromList(*page.cx_cmbData, QStringLiteral("Site Info"));
    ASSERT_EQ(page.model->rowCount(), 1);
    // The message is queued before the edit is typed. The dialogs answer it when the refused edit
    // shows it, and allAnswered confirms it appeared.
    folder.dialogs->expectMessage(
        platform::MessageIcon::Error,
        QStringLiteral("The database %1 is read-only (%2): changes cannot be saved").arg(path, reason));
    clicks::TypeIntoCell(*page.grdData, page.model->index(0, 1), QStringLiteral("Spring"));
    EXPECT_TRUE(folder.dialogs->allAnswered());
    // After the refusal, the cell shows the empty value it held before, not the typed text.
    EXPECT_EQ(page.model->data(page.model->index(0, 1)).toString(), QString());
    clicks::Click(ribbon, "dx_btnDatabaseClose");
    EXPECT_EQ(window.StatusPanel(3), QStringLiteral("None"));
    EXPECT_EQ(Digest(path), before);
    // Gives the folder its write bit back so that it can be removed afterwards.
    QFile::setPermissions(folder.file(QStringLiteral("media")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// SQLite's own read-only open gives the same refusals, for any user.
TEST(ReadOnlyDatabase, AReadOnlyOpenRefusesEveryWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meters.sqlite"));
    WriteMeters(path);
    const QByteArray before = Digest(path);
    auto dialogs = MakeScriptedDialogs();
    TdmMain dm(*dialogs);
    // Opening with Access::ReadOnly gives "opened read-only" as the reason, whatever the file's
    // permissions, so this test holds for root too.
    dm.adoAccess.open(path, db::Connection::Access::ReadOnly);
    dm.tblSiteInfo.open();
    EXPECT_TRUE(dm.adoAccess.readOnly());
    const QString refusal =
        QStringLiteral("The database %1 is read-only (opened read-only): changes cannot be saved").arg(path);
    // Each way of starting a write must throw db::Error with the same refusal. One that returns
    // instead is reported as a failure, and the loop goes on to the next.
    const std::function<void()> writes[] = {
        [&] { dm.tblSiteInfo.edit(); },
        [&] { dm.tblSiteInfo.insert(); },
        [&] { dm.adoAccess.beginTransaction(); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "written";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), refusal);
        }
    }
    // Still one record, so neither the edit nor the insert left a row behind.
    EXPECT_EQ(dm.tblSiteInfo.recordCount(), 1);
    dm.adoAccess.close();
    EXPECT_EQ(Digest(path), before);
}
