// Putting a newly built monitoring database in place of the old one.
#include "database/dm_main.h"

#include "platform/archive/temporary_files.h"
#include "platform/db/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// How long the copy waits for another connection to finish its transaction
// before the import is refused.
constexpr int kLockWaitMs = 1500;

struct HandleCloser {
    void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using Handle = std::unique_ptr<sqlite3, HandleCloser>;

Handle OpenFile(const QString& path, int flags)
{
    sqlite3* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Handle owner(handle);
    if (rc != SQLITE_OK)
        throw db::Error(QStringLiteral("Unable to open %1: %2")
                            .arg(path, QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc))));
    return owner;
}

bool SamePath(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Copies every page of built into target through SQLite, inside one write
// transaction on target: another connection sees the old database or the
// new one, and a copy killed half-way is rolled back by SQLite's journal.
void CopyInto(const QString& built, const QString& target)
{
    Handle source = OpenFile(built, SQLITE_OPEN_READONLY);
    Handle destination = OpenFile(target, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(destination.get(), kLockWaitMs);
    sqlite3_backup* backup = sqlite3_backup_init(destination.get(), "main", source.get(), "main");
    if (!backup)
        throw db::Error(QStringLiteral("Unable to replace %1: %2")
                            .arg(target, QString::fromUtf8(sqlite3_errmsg(destination.get()))));
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED || finish == SQLITE_BUSY || finish == SQLITE_LOCKED)
        throw db::Error(db::InUseByAnotherConnection(target) +
                        QStringLiteral("; it was not replaced. Close it there and connect again."));
    if (step != SQLITE_DONE || finish != SQLITE_OK)
        throw db::Error(QStringLiteral("Unable to replace %1: %2")
                            .arg(target, QString::fromUtf8(sqlite3_errmsg(destination.get()))));
}

}  // namespace

void TdmMain::InstallImportedDatabase(const QString& built, const QString& target, ImportControl* control)
{
    const auto discardBuilt = [&] {
        if (db::IsOwnDatabaseFile(built))
            QFile::remove(built);
    };
    std::exception_ptr failure;
    // Our own connection to target, closed for the copy; a refused copy
    // leaves that database connected again, as it was.
    QString reconnect;
    try {
        if (adoMain.connected() && SamePath(target, adoMain.path()))
            throw db::Error(QStringLiteral("%1 is the program's reference database; it is not replaced").arg(target));
        if (adoAccess.connected() && SamePath(target, adoAccess.path())) {
            reconnect = adoAccess.path();
            DatabaseDisconnectAccess();
        }
        if (!QFileInfo::exists(target)) {
            // Nothing to share a file with: the built file becomes the database.
            if (std::rename(QFile::encodeName(built).constData(), QFile::encodeName(target).constData()) != 0)
                throw db::Error(QStringLiteral("Unable to replace %1: %2").arg(target, archive::SystemReason(errno)));
            return;
        }
        if (!db::IsOwnDatabaseFile(target))
            throw db::Error(QStringLiteral("%1 was not made by this program and is not replaced").arg(target));
        ImportControl inlineRunner;
        ImportControl& runner = control ? *control : inlineRunner;
        runner.run([&] {
            try {
                CopyInto(built, target);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (...) {
        failure = std::current_exception();
    }
    discardBuilt();
    if (!failure)
        return;
    if (!reconnect.isEmpty()) {
        try {
            DatabaseConnectAccess(reconnect);
        } catch (...) {
            // The refusal says more than a failed reconnect would; the
            // connect command closes what is left.
        }
    }
    std::rethrow_exception(failure);
}
