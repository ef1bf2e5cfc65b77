#include "platform/archive/file_set.h"

#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace archive {

namespace {

const QByteArray kHeader = "karvelin file set 1";
const QByteArray kPointerHeader = "karvelin file set part 1";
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

QString Absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The name under which two spellings of one folder are one.
QString FolderKey(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? Absolute(folder) : canonical;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The folders' locks (flock on each folder itself) held while a set is put
// in place or a journal completed, so that a reader never completes a journal
// its writer is still carrying out. The locks of one process are counted in
// one table: two descriptors of one process exclude each other too, so a
// folder is locked once however many holders ask for it. One thread at a time
// holds locks; the others wait for it.
class FolderLocks {
public:
    FolderLocks() : guard_(Mutex()) {}
    ~FolderLocks()
    {
        for (const QString& key : taken_)
            release(key);
    }
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    // Waits for each folder's lock, in one order for every process, so that
    // two processes never wait on each other.
    void take(const QStringList& folders) { takeAll(folders, true); }
    // Takes the folders' locks only if each is free now (so a holder of other
    // locks never waits); false when one is held elsewhere.
    bool tryTake(const QStringList& folders) { return takeAll(folders, false); }

private:
    struct Entry {
        int fd = -1;
        int count = 0;
    };
    static std::recursive_mutex& Mutex()
    {
        static std::recursive_mutex mutex;
        return mutex;
    }
    static std::map<QString, Entry>& Held()
    {
        static std::map<QString, Entry> held;
        return held;
    }

    bool takeAll(const QStringList& folders, bool wait)
    {
        QStringList keys;
        for (const QString& folder : folders)
            keys << FolderKey(folder);
        keys.removeDuplicates();
        std::sort(keys.begin(), keys.end());
        QStringList mine;
        for (const QString& key : keys) {
            if (taken_.contains(key))
                continue;
            auto found = Held().find(key);
            if (found == Held().end()) {
                Entry entry;
                // A folder that cannot be opened cannot be written either: nothing to guard.
                entry.fd = ::open(QFile::encodeName(key).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (entry.fd >= 0) {
                    int result;
                    while ((result = ::flock(entry.fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
                    }
                    if (result != 0) {
                        ::close(entry.fd);
                        for (const QString& taken : mine)
                            release(taken);
                        return false;
                    }
                }
                found = Held().emplace(key, entry).first;
            }
            ++found->second.count;
            mine << key;
        }
        taken_ << mine;
        return true;
    }
    void release(const QString& key)
    {
        auto found = Held().find(key);
        if (found != Held().end() && --found->second.count == 0) {
            if (found->second.fd >= 0)
                ::close(found->second.fd);
            Held().erase(found);
        }
    }

    std::unique_lock<std::recursive_mutex> guard_;
    QStringList taken_;
};

// The folders a set writes in: those of its targets and removals.
QStringList FoldersOf(const FileSet& set)
{
    QStringList folders;
    for (const auto& [staged, target] : set.renames)
        folders << FolderOf(target);
    for (const QString& removal : set.removals)
        folders << FolderOf(removal);
    folders.removeDuplicates();
    return folders;
}

FileSet Absolutes(const FileSet& set)
{
    FileSet result;
    for (const auto& [staged, target] : set.renames)
        result.renames.emplace_back(Absolute(staged), Absolute(target));
    for (const QString& removal : set.removals)
        result.removals << Absolute(removal);
    for (const QString& stage : set.stages)
        result.stages << Absolute(stage);
    return result;
}

void RemoveStages(const FileSet& set)
{
    for (const QString& stage : set.stages)
        if (QFileInfo(stage).isDir())
            QDir(stage).removeRecursively();
}

// Carries out the journal's renames and removals; a rename whose staged
// file is gone was done already. Throws ArchiveError when a rename fails.
void CarryOut(const FileSet& set)
{
    for (const auto& [staged, target] : set.renames) {
        const QByteArray from = QFile::encodeName(staged);
        if (::access(from.constData(), F_OK) != 0)
            continue;
        if (::rename(from.constData(), QFile::encodeName(target).constData()) != 0)
            fail(QStringLiteral("Cannot write file \"%1\". %2").arg(target, SystemReason(errno)));
    }
    for (const QString& target : set.removals)
        ::unlink(QFile::encodeName(target).constData());
    for (const QString& folder : FoldersOf(set))
        SyncFolder(folder);
}

// A journal and what it names, all as absolute paths.
struct Journal {
    FileSet set;
    QStringList pointers;  // the pointers to it in the set's other folders
};

QByteArray JournalText(const QDir& home, const Journal& journal)
{
    QByteArray text = kHeader + '\n';
    for (const auto& [staged, target] : journal.set.renames)
        text += "R " + Encode(home.relativeFilePath(staged)) + ' ' + Encode(home.relativeFilePath(target)) + '\n';
    for (const QString& target : journal.set.removals)
        text += "D " + Encode(home.relativeFilePath(target)) + '\n';
    for (const QString& stage : journal.set.stages)
        text += "S " + Encode(home.relativeFilePath(stage)) + '\n';
    for (const QString& pointer : journal.pointers)
        text += "P " + Encode(home.relativeFilePath(pointer)) + '\n';
    return text + kEnd + '\n';
}

// The lines between the header and "end" of a file written whole, or none
// when the file is not whole or has another header.
std::optional<QList<QByteArray>> BodyLines(const QString& path, const QByteArray& header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 3 || lines.front() != header || lines[lines.size() - 2] != kEnd || !lines.back().isEmpty())
        return std::nullopt;
    return lines.mid(1, lines.size() - 3);
}

// A journal only ever puts staged files of the program's in place beside
// them, and removes files beside its targets: never a way to move or delete
// other files, whatever a journal someone else wrote says.
bool StaysBesideItsTargets(const Journal& journal)
{
    QSet<QString> folders;
    for (const auto& [staged, target] : journal.set.renames) {
        const QString folder = FolderOf(target);
        const QString stagedFolder = FolderOf(staged);
        const bool beside = stagedFolder == folder && IsTemporaryName(QFileInfo(staged).fileName());
        const bool inStage = FolderOf(stagedFolder) == folder && IsTemporaryName(QFileInfo(stagedFolder).fileName());
        if (!beside && !inStage)
            return false;
        folders.insert(folder);
    }
    for (const QString& removal : journal.set.removals)
        if (!folders.contains(FolderOf(removal)))
            return false;
    for (const QString& stage : journal.set.stages)
        if (!folders.contains(FolderOf(stage)) || !IsTemporaryName(QFileInfo(stage).fileName()))
            return false;
    for (const QString& pointer : journal.pointers)
        if (!folders.contains(FolderOf(pointer)) || !IsJournalName(QFileInfo(pointer).fileName()))
            return false;
    return true;
}

// The journal at path, or none for one that is not whole or not the program's.
std::optional<Journal> ReadJournal(const QString& path)
{
    const auto lines = BodyLines(path, kHeader);
    if (!lines)
        return std::nullopt;
    const QDir home = QFileInfo(path).absoluteDir();
    const auto resolve = [&home](const QByteArray& field) { return QDir::cleanPath(home.absoluteFilePath(Decode(field))); };
    Journal journal;
    for (const QByteArray& line : *lines) {
        const QList<QByteArray> fields = line.split(' ');
        for (const QByteArray& field : fields)
            if (field.isEmpty())
                return std::nullopt;
        if (fields.front() == "R" && fields.size() == 3)
            journal.set.renames.emplace_back(resolve(fields[1]), resolve(fields[2]));
        else if (fields.front() == "D" && fields.size() == 2)
            journal.set.removals << resolve(fields[1]);
        else if (fields.front() == "S" && fields.size() == 2)
            journal.set.stages << resolve(fields[1]);
        else if (fields.front() == "P" && fields.size() == 2)
            journal.pointers << resolve(fields[1]);
        else
            return std::nullopt;
    }
    if (!StaysBesideItsTargets(journal))
        return std::nullopt;
    return journal;
}

// The journal a pointer names, or empty for a file that is not a pointer.
QString PointedJournal(const QString& path)
{
    const auto lines = BodyLines(path, kPointerHeader);
    if (!lines || lines->size() != 1 || lines->front().isEmpty())
        return {};
    const QString journal = QDir::cleanPath(QFileInfo(path).absoluteDir().absoluteFilePath(Decode(lines->front())));
    return IsJournalName(QFileInfo(journal).fileName()) ? journal : QString();
}

const QRegularExpression& JournalPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.karvelin-\\d+-\\d+\\.renames$"));
    return pattern;
}

QStringList JournalFiles(const QString& folder)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (IsJournalName(entry.fileName()))
            files << entry.absoluteFilePath();
    return files;
}

// Writes the text whole under a temporary name, flushed, and renames it into
// place: the file is there complete or not at all. Answers the system's
// error, or 0.
int WriteWhole(const QString& path, const QByteArray& text)
{
    const QString draft = TemporaryPathFor(path);
    const QByteArray draftName = QFile::encodeName(draft);
    const int fd = ::open(draftName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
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
    if (error == 0 && ::rename(draftName.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(draftName.constData());
    else
        SyncFolder(FolderOf(path));
    return error;
}

// After its set is in place: the journal goes, then its pointers (one whose
// journal is gone is taken for a leftover), then the emptied stages.
void Retire(const QString& path, const Journal& journal)
{
    QFile::remove(path);
    SyncFolder(FolderOf(path));
    for (const QString& pointer : journal.pointers) {
        QFile::remove(pointer);
        SyncFolder(FolderOf(pointer));
    }
    RemoveStages(journal.set);
}

// Carries out the journal when this process holds (or now gets) the locks
// of all its folders; then the journal and its pointers go. True when done.
bool CompleteJournal(const QString& path, FolderLocks& locks)
{
    const std::optional<Journal> journal = ReadJournal(path);
    // A journal is renamed into place only when whole, so one that does not
    // read whole is not the program's and is left alone.
    if (!journal)
        return false;
    QStringList folders = FoldersOf(journal->set);
    folders << FolderOf(path);
    if (!locks.tryTake(folders))
        return false;  // its writer still runs, or another reader completes it
    try {
        CarryOut(journal->set);
    } catch (const ArchiveError&) {
        return false;  // tried again by the next reader
    }
    Retire(path, *journal);
    return true;
}

QStringList CompleteJournalsLocked(const QString& folder, FolderLocks& locks)
{
    QStringList completed;
    for (const QString& file : JournalFiles(folder)) {
        if (!QFileInfo::exists(file))
            continue;  // a pointer's journal completed above took it along
        const QString pointed = PointedJournal(file);
        if (pointed.isEmpty()) {
            if (CompleteJournal(file, locks))
                completed << file;
            continue;
        }
        // A pointer whose journal is gone belongs to a set that was never
        // decided (its writer was killed before the journal) or that is done.
        if (!QFileInfo::exists(pointed)) {
            QFile::remove(file);
            SyncFolder(folder);
        } else if (CompleteJournal(pointed, locks)) {
            completed << pointed;
        }
    }
    return completed;
}

std::function<void()>& DecidedHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void FileSet::append(const FileSet& other)
{
    renames.insert(renames.end(), other.renames.begin(), other.renames.end());
    removals << other.removals;
    stages << other.stages;
}

bool IsJournalName(const QString& fileName)
{
    return JournalPattern().match(fileName).hasMatch();
}

QStringList CompleteJournals(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return {};
    // The folders the journals here write in are locked with this one, all
    // in one go: looked up first without a lock, read again under it.
    QStringList folders{folder};
    for (const QString& file : JournalFiles(folder)) {
        QString journal = PointedJournal(file);
        if (journal.isEmpty())
            journal = file;
        if (const std::optional<Journal> found = ReadJournal(journal)) {
            folders << FoldersOf(found->set);
            folders << FolderOf(journal);
        }
    }
    FolderLocks locks;
    locks.take(folders);
    return CompleteJournalsLocked(folder, locks);
}

void DiscardStaged(const FileSet& set)
{
    for (const auto& [staged, target] : set.renames)
        ::unlink(QFile::encodeName(staged).constData());
    RemoveStages(set);
}

void SetDecidedHook(std::function<void()> hook)
{
    DecidedHook() = std::move(hook);
}

void ReplaceTogether(const QString& folder, const FileSet& given)
{
    const FileSet set = Absolutes(given);
    const QString home = Absolute(folder);
    QStringList folders = FoldersOf(set);
    folders.prepend(home);
    FolderLocks locks;
    locks.take(folders);
    // A set a killed save left half in place goes first, or its renames
    // would later be carried out over this one's files (also over a single
    // file written now).
    for (const QString& each : folders)
        CompleteJournalsLocked(each, locks);
    if (set.renames.size() == 1 && set.removals.isEmpty()) {
        // One rename is whole by itself: no journal needed.
        const auto& [staged, target] = set.renames.front();
        if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
            const int error = errno;
            DiscardStaged(set);
            fail(QStringLiteral("Cannot write file \"%1\". %2").arg(target, SystemReason(error)));
        }
        RemoveStages(set);
        return;
    }

    static QAtomicInt counter;
    // Named after the set's first file in the journal's folder (a project's
    // journal after the project), so a user who sees it knows whose it is.
    QString first = set.renames.empty() ? QStringLiteral("set") : QFileInfo(set.renames.front().second).fileName();
    for (const auto& [staged, target] : set.renames)
        if (FolderKey(FolderOf(target)) == FolderKey(home)) {
            first = QFileInfo(target).fileName();
            break;
        }
    const QString name = QStringLiteral(".%1.karvelin-%2-%3.renames")
                             .arg(first)
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1));
    Journal journal;
    journal.set = set;
    const QString journalPath = QDir(home).filePath(name);
    const auto giveUp = [&](const QString& file, int error) {
        for (const QString& pointer : journal.pointers)
            QFile::remove(pointer);
        DiscardStaged(set);
        fail(QStringLiteral("Cannot write file \"%1\". %2").arg(file, SystemReason(error)));
    };
    // The pointers go first: until the journal is there they point at
    // nothing, and a reader takes them for what a killed save left.
    QSet<QString> pointed{FolderKey(home)};
    for (const QString& each : folders) {
        if (pointed.contains(FolderKey(each)))
            continue;
        pointed.insert(FolderKey(each));
        const QString pointer = QDir(each).filePath(name);
        const QByteArray text =
            kPointerHeader + '\n' + Encode(QDir(each).relativeFilePath(journalPath)) + '\n' + kEnd + '\n';
        if (const int error = WriteWhole(pointer, text))
            giveUp(pointer, error);
        journal.pointers << pointer;
    }
    if (const int error = WriteWhole(journalPath, JournalText(QDir(home), journal)))
        giveUp(journalPath, error);
    // From here on the set is decided: a failure leaves the journal, and the
    // next reader carries it out.
    if (DecidedHook())
        DecidedHook()();
    CarryOut(set);
    Retire(journalPath, journal);
}

}  // namespace archive
