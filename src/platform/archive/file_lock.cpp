/*
 * Gives one process at a time exclusive use of a file through an advisory flock on a hidden
 * companion lock file, which also records who holds it. take() opens or creates that file and
 * tries a non-blocking exclusive lock. On success it writes host, user, pid and UTC start time; on
 * conflict it reads that record back so describe() can name the holder. release() removes and
 * closes the file. The move operations hand the descriptor over, so only one object ever releases
 * it.
 */
#include "platform/archive/file_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

QString UserName()
{
    // Falls back from the account name to $USER and then to the numeric uid, so the record always
    // has some user text.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QString::number(::getuid()) : user;
}

LockHolder ReadHolder(int fd)
{
    LockHolder holder;
    QByteArray text;
    char chunk[512];
    ssize_t n = 0;
    ::lseek(fd, 0, SEEK_SET);
    // Reads from the start and stops adding once 4096 or more bytes are held, so an oversized file
    // cannot grow the buffer without bound.
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 && text.size() < 4096)
        text.append(chunk, n);
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without '=' or with an empty key are skipped. Missing fields keep their defaults,
        // which describe() replaces with generic wording.
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "host")
            holder.host = value;
        else if (key == "user")
            holder.user = value;
        else if (key == "pid")
            holder.pid = value.toLongLong();
        else if (key == "since")
            holder.since = QDateTime::fromString(value, Qt::ISODate);
    }
    return holder;
}

bool SameInode(int fd, const QByteArray& name)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(name.constData(), &named) == 0 && open.st_ino == named.st_ino &&
           open.st_dev == named.st_dev;
}

}  // namespace

QString LockHolder::describe() const
{
    // The stored UTC time is shown in local time.
    QString text = (user.isEmpty() ? QStringLiteral("another user") : user) + QStringLiteral(" on ") +
                   (host.isEmpty() ? QStringLiteral("another computer") : host);
    if (pid > 0)
        text += QStringLiteral(" (process %1)").arg(pid);
    if (since.isValid())
        text += QStringLiteral(" since ") + since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return text;
}

// The source is left with fd -1, so its release() returns at once.
FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), holder_(std::move(other.holder_))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        holder_ = std::move(other.holder_);
    }
    return *this;
}

QString FileLock::LockPathFor(const QString& path)
{
    const QFileInfo info(path);
    // Example: /data/site.db is locked through /data/.site.db.lock.
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

FileLock::Outcome FileLock::take(const QString& path)
{
    release();
    holder_ = {};
    const QByteArray name = QFile::encodeName(LockPathFor(path));
    // Another attempt happens only when the locked file turned out to be replaced; ten such races
    // give up as Unavailable.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return Outcome::Unavailable;
        // LOCK_NB makes a held lock fail at once instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            holder_ = ReadHolder(fd);
            ::close(fd);
            return Outcome::HeldElsewhere;
        }
        // The holder before may have removed the file between our open and
        // lock: a lock on a file no longer there holds nothing.
        if (!SameInode(fd, name)) {
            ::close(fd);
            continue;
        }
        const QByteArray text = "host=" + QSysInfo::machineHostName().toUtf8() + "\nuser=" + UserName().toUtf8() +
                                "\npid=" + QByteArray::number(QCoreApplication::applicationPid()) +
                                "\nsince=" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "\n";
        // Truncates first so a shorter record leaves no tail of the previous holder's text.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0) != text.size()) {
            ::close(fd);
            return Outcome::Unavailable;
        }
        ::fsync(fd);
        fd_ = fd;
        path_ = QFileInfo(path).absoluteFilePath();
        return Outcome::Taken;
    }
    return Outcome::Unavailable;
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while still locked, so nobody takes a file about to go.
    const QByteArray name = QFile::encodeName(LockPathFor(path_));
    // Unlinks only if the name still refers to this descriptor's file, so a lock file recreated by
    // another process is left alone.
    if (SameInode(fd_, name))
        ::unlink(name.constData());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace archive
