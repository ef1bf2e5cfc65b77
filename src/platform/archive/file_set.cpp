#include "platform/archive/file_set.h"

#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace archive {

namespace {

const QByteArray kHeader = "karvelin file set 1";
const QByteArray kEnd = "end";

[[noreturn]] void fail(const QString& text)
{
    throw ArchiveError(text.toStdString());
}

QByteArray Encode(const QString& relative)
{
    return QUrl::toPercentEncoding(relative, "/");
}

QString Decode(const QByteArray& encoded)
{
    return QUrl::fromPercentEncoding(encoded);
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The folder's lock (flock on the folder itself) held while a set is put in
// place or a journal completed, so that a reader never completes a journal
// its writer is still carrying out. Within the process one lock at a time is
// taken, since two descriptors of one process exclude each other too.
class FolderLock {
public:
    explicit FolderLock(const QString& folder) : guard_(Mutex())
    {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    static std::recursive_mutex& Mutex()
    {
        static std::recursive_mutex mutex;
        return mutex;
    }
    std::unique_lock<std::recursive_mutex> guard_;
    int fd_ = -1;
};

void RemoveStages(const QDir& folder, const FileSet& set)
{
    for (const QString& stage : set.stages) {
        const QString path = folder.absoluteFilePath(stage);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
    }
}

// Removes the staged files of a set that was not put in place.
void Discard(const QDir& folder, const FileSet& set)
{
    for (const auto& [staged, target] : set.renames)
        ::unlink(QFile::encodeName(folder.absoluteFilePath(staged)).constData());
    RemoveStages(folder, set);
}

// Carries out the journal's renames and removals; a rename whose staged
// file is gone was done already. Throws ArchiveError when a rename fails.
void CarryOut(const QDir& folder, const FileSet& set)
{
    for (const auto& [staged, target] : set.renames) {
        const QByteArray from = QFile::encodeName(folder.absoluteFilePath(staged));
        if (::access(from.constData(), F_OK) != 0)
            continue;
        if (::rename(from.constData(), QFile::encodeName(folder.absoluteFilePath(target)).constData()) != 0)
            fail(QStringLiteral("Cannot write file \"%1\". %2")
                     .arg(folder.absoluteFilePath(target), SystemReason(errno)));
    }
    for (const QString& target : set.removals)
        ::unlink(QFile::encodeName(folder.absoluteFilePath(target)).constData());
    SyncFolder(folder.absolutePath());
}

QByteArray JournalText(const QDir& folder, const FileSet& set)
{
    QByteArray text = kHeader + '\n';
    for (const auto& [staged, target] : set.renames)
        text += "R " + Encode(folder.relativeFilePath(staged)) + ' ' + Encode(folder.relativeFilePath(target)) + '\n';
    for (const QString& target : set.removals)
        text += "D " + Encode(folder.relativeFilePath(target)) + '\n';
    for (const QString& stage : set.stages)
        text += "S " + Encode(folder.relativeFilePath(stage)) + '\n';
    return text + kEnd + '\n';
}

// The set a journal names, or false for a journal that is not whole.
bool ReadJournal(const QString& path, FileSet& set)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 3 || lines.front() != kHeader || lines[lines.size() - 2] != kEnd || !lines.back().isEmpty())
        return false;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        // Names stay inside the folder: a journal is never a way to move files elsewhere.
        for (qsizetype k = 1; k < fields.size(); ++k) {
            const QString name = QDir::cleanPath(Decode(fields[k]));
            if (name.isEmpty() || name.startsWith(QLatin1String("../")) || name == QLatin1String("..") ||
                QDir::isAbsolutePath(name))
                return false;
        }
        if (fields.front() == "R" && fields.size() == 3)
            set.renames.emplace_back(Decode(fields[1]), Decode(fields[2]));
        else if (fields.front() == "D" && fields.size() == 2)
            set.removals << Decode(fields[1]);
        else if (fields.front() == "S" && fields.size() == 2)
            set.stages << Decode(fields[1]);
        else
            return false;
    }
    return true;
}

const QRegularExpression& JournalPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.karvelin-\\d+-\\d+\\.renames$"));
    return pattern;
}

QStringList CompleteJournalsLocked(const QString& folder)
{
    QStringList completed;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!IsJournalName(entry.fileName()))
            continue;
        FileSet set;
        // A journal is renamed into place only when whole, so one that does
        // not read whole is not the program's and is left alone.
        if (!ReadJournal(entry.absoluteFilePath(), set))
            continue;
        try {
            CarryOut(dir, set);
        } catch (const ArchiveError&) {
            continue;  // tried again by the next reader
        }
        QFile::remove(entry.absoluteFilePath());
        SyncFolder(dir.absolutePath());
        RemoveStages(dir, set);
        completed << entry.absoluteFilePath();
    }
    return completed;
}

}  // namespace

bool IsJournalName(const QString& fileName)
{
    return JournalPattern().match(fileName).hasMatch();
}

QStringList CompleteJournals(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return {};
    FolderLock lock(folder);
    return CompleteJournalsLocked(folder);
}

void ReplaceTogether(const QString& folder, const FileSet& set)
{
    const QDir dir(folder);
    if (set.renames.size() == 1 && set.removals.isEmpty()) {
        const auto& [staged, target] = set.renames.front();
        if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
            const int error = errno;
            Discard(dir, set);
            fail(QStringLiteral("Cannot write file \"%1\". %2").arg(target, SystemReason(error)));
        }
        RemoveStages(dir, set);
        return;
    }
    FolderLock lock(folder);
    // A set a killed save left half in place goes first, or its renames
    // would later be carried out over this one's files.
    CompleteJournalsLocked(folder);

    static QAtomicInt counter;
    const QString first = set.renames.empty() ? QStringLiteral("set") : QFileInfo(set.renames.front().second).fileName();
    const QString journal = dir.filePath(QStringLiteral(".%1.karvelin-%2-%3.renames")
                                             .arg(first)
                                             .arg(QCoreApplication::applicationPid())
                                             .arg(counter.fetchAndAddRelaxed(1)));
    // Written whole under a temporary name and renamed: a journal is there
    // complete or not at all.
    const QString draft = TemporaryPathFor(journal);
    {
        const QByteArray text = JournalText(dir, set);
        const QByteArray draftName = QFile::encodeName(draft);
        const int fd = ::open(draftName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            fail(QStringLiteral("Cannot create file \"%1\". %2").arg(journal, SystemReason(errno)));
        qsizetype done = 0;
        int error = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.constData() + done, static_cast<size_t>(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            done += n;
        }
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && ::rename(draftName.constData(), QFile::encodeName(journal).constData()) != 0)
            error = errno;
        if (error != 0) {
            ::unlink(draftName.constData());
            Discard(dir, set);
            fail(QStringLiteral("Cannot write file \"%1\". %2").arg(journal, SystemReason(error)));
        }
    }
    SyncFolder(folder);
    // From here on the set is decided: a failure leaves the journal, and the
    // next reader carries it out.
    CarryOut(dir, set);
    QFile::remove(journal);
    SyncFolder(folder);
    RemoveStages(dir, set);
}

}  // namespace archive
