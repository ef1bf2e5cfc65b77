#pragma once
// One program per file: a lock file beside the file (".<name>.lock") names
// the host, user and process that hold it, and the holder keeps an advisory
// lock on it for as long as it runs. A lock whose process has ended (the
// system lets go of its advisory lock) is taken over.

#include <QDateTime>
#include <QString>

namespace archive {

struct LockHolder {
    QString host;
    QString user;
    qint64 pid = 0;
    QDateTime since;
    // "user on host (process 123) since 2026-12-13 06:30"
    QString describe() const;
};

class FileLock {
public:
    enum class Outcome {
        Taken,          // this object holds the lock
        HeldElsewhere,  // another process holds it: holder() says who
        Unavailable,    // no lock file can be made there (a read-only folder)
    };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Lets go of any lock held, then tries to take the lock of the file.
    Outcome take(const QString& path);
    // Removes the lock file and lets go; nothing when nothing is held.
    void release();
    bool held() const { return fd_ >= 0; }
    // The file whose lock is held (absolute), or empty.
    const QString& path() const { return path_; }
    // Who has the lock after a take answered HeldElsewhere.
    const LockHolder& holder() const { return holder_; }

    static QString LockPathFor(const QString& path);

private:
    int fd_ = -1;
    QString path_;
    LockHolder holder_;
};

}  // namespace archive
