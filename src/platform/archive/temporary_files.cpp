#include "platform/archive/temporary_files.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace archive {

namespace {

// Taken when the program's libraries are loaded, before any file is written.
const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

const QRegularExpression& TemporaryPattern()
{
    // The older import name ".<name>.import-<pid>-<n>" is the program's too.
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.(?:karvelin-(\\d+)-\\d+\\.tmp|import-(\\d+)-\\d+)(?:-journal|-wal|-shm)?$"));
    return pattern;
}

bool ProcessRunning(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: it runs under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

QString TemporaryPathFor(const QString& target)
{
    static QAtomicInt counter;
    const QFileInfo info(target);
    for (;;) {
        const QString candidate = info.dir().filePath(QStringLiteral(".%1.karvelin-%2-%3.tmp")
                                                          .arg(info.fileName())
                                                          .arg(QCoreApplication::applicationPid())
                                                          .arg(counter.fetchAndAddRelaxed(1)));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool IsTemporaryName(const QString& fileName, qint64* pid)
{
    const QRegularExpressionMatch m = TemporaryPattern().match(fileName);
    if (!m.hasMatch())
        return false;
    if (pid)
        *pid = (m.capturedLength(1) > 0 ? m.captured(1) : m.captured(2)).toLongLong();
    return true;
}

QStringList RemoveLeftovers(const QString& folder)
{
    QStringList removed;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        qint64 pid = 0;
        if (!IsTemporaryName(entry.fileName(), &pid))
            continue;
        if (pid == QCoreApplication::applicationPid() || ProcessRunning(pid))
            continue;
        if (entry.lastModified().toUTC() >= kProcessStart)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            removed << entry.absoluteFilePath();
    }
    return removed;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace archive
