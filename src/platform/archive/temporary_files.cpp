#include "platform/archive/temporary_files.h"

#include "platform/archive/file_set.h"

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

// When this process started, from the system's own record (so a forked
// process has its own start): the seconds since boot at its start, against
// the seconds since boot now. Precise to the system's clock tick.
QDateTime ProcessStart()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (stat.open(QIODevice::ReadOnly) && uptime.open(QIODevice::ReadOnly) && ticks > 0) {
        // The fields after the command name, which may hold blanks and brackets;
        // the start is field 22 of the line, the 20th after the name.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        bool startRead = false;
        bool uptimeRead = false;
        const double started = fields.value(19).toDouble(&startRead) / static_cast<double>(ticks);
        const double upNow = uptime.readAll().split(' ').value(0).toDouble(&uptimeRead);
        if (startRead && uptimeRead && upNow >= started)
            return now.addMSecs(-static_cast<qint64>((upNow - started) * 1000.0));
    }
    static const QDateTime loaded = now;
    return loaded;
}

const QRegularExpression& TemporaryPattern()
{
    // The older import name ".<name>.import-<pid>-<n>" is the program's too.
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.(?:karvelin-(\\d+)-\\d+\\.tmp(?:\\.[A-Za-z0-9]+)?|import-(\\d+)-\\d+)(?:-journal|-wal|-shm)?$"));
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

QString TemporaryPathFor(const QString& target, const QString& suffix)
{
    // With a suffix the target's own extension goes, since a writer may look
    // for the first one in the name (GDAL's archive paths do).
    static QAtomicInt counter;
    const QFileInfo info(target);
    for (;;) {
        const QString candidate = info.dir().filePath(QStringLiteral(".%1.karvelin-%2-%3.tmp%4")
                                                          .arg(suffix.isEmpty() ? info.fileName() : info.completeBaseName())
                                                          .arg(QCoreApplication::applicationPid())
                                                          .arg(counter.fetchAndAddRelaxed(1))
                                                          .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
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
    // A set of files a killed save left half in place is completed first:
    // its staged files are the newer halves of the set.
    CompleteJournals(folder);
    QStringList removed;
    const QDateTime start = ProcessStart();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        qint64 pid = 0;
        if (!IsTemporaryName(entry.fileName(), &pid))
            continue;
        if (pid == QCoreApplication::applicationPid() || ProcessRunning(pid))
            continue;
        if (entry.lastModified().toUTC() >= start)
            continue;
        // A layer is staged in a folder of its own (its companion files with it).
        const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                              : QFile::remove(entry.absoluteFilePath());
        if (gone)
            removed << entry.absoluteFilePath();
    }
    return removed;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace archive
