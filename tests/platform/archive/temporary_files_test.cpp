// Leftover temporary files: only the program's own, only those whose process
// is gone and that are older than the running process, are removed.
#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has ended.
qint64 endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST(TemporaryFiles, LeftoversOfEndedProcessesGoEverythingElseStays)
{
    QTemporaryDir dir;
    const qint64 ended = endedProcess();
    const qint64 own = QCoreApplication::applicationPid();
    const qint64 running = ::getppid();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
    const QDateTime after = QDateTime::currentDateTime().addSecs(3600);
    const struct {
        QString name;
        QDateTime modified;
        bool removed;
    } cases[] = {
        {QStringLiteral(".p.kvn.karvelin-%1-0.tmp").arg(ended), before, true},
        {QStringLiteral(".w.sqlite.karvelin-%1-2.tmp-journal").arg(ended), before, true},
        {QStringLiteral(".w.sqlite.import-%1-0").arg(ended), before, true},
        {QStringLiteral(".w.sqlite.import-%1-0-journal").arg(ended), before, true},
        {QStringLiteral(".out.zip.karvelin-%1-1.tmp").arg(own), before, false},
        {QStringLiteral(".out.zip.karvelin-%1-1.tmp").arg(running), before, false},
        {QStringLiteral(".p.kvn.karvelin-%1-5.tmp").arg(ended), after, false},  // newer than this process
        {QStringLiteral("p.kvn.karvelin-%1-0.tmp").arg(ended), before, false},  // not hidden: not ours
        {QStringLiteral(".p.kvn.karvelin-%1-0.tmp~").arg(ended), before, false},
        {QStringLiteral("p.kvn"), before, false},
        {QStringLiteral(".w.xlsx.karvelin-%1-3.tmp.xlsx").arg(ended), before, true},
    };
    for (const auto& c : cases) {
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();  // a later flush would set the time again
        ASSERT_TRUE(f.setFileTime(c.modified, QFileDevice::FileModificationTime));
    }
    // A layer staged with its companion files in a folder of its own.
    const QString staged = dir.filePath(QStringLiteral(".roads.shp.karvelin-%1-4.tmp").arg(ended));
    QDir().mkpath(staged);
    QFile companion(staged + QStringLiteral("/roads.dbf"));
    ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
    companion.close();
    std::filesystem::last_write_time(QFile::encodeName(staged).toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const QStringList removed = archive::RemoveLeftovers(dir.path());
    EXPECT_FALSE(QFileInfo::exists(staged));
    for (const auto& c : cases) {
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.removed) << c.name.toStdString();
        EXPECT_EQ(removed.contains(dir.filePath(c.name)), c.removed) << c.name.toStdString();
    }
}

// The file writers use the program's names and leave none behind.
TEST(TemporaryFiles, WritersLeaveNothingBeside)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.kvn"));
    const QString temporary = archive::TemporaryPathFor(file);
    qint64 pid = 0;
    EXPECT_TRUE(archive::IsTemporaryName(QFileInfo(temporary).fileName(), &pid));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    EXPECT_EQ(QFileInfo(temporary).absolutePath(), dir.path());

    archive::WriteFileWhole(file, "one");
    archive::WriteZip(dir.filePath(QStringLiteral("a.zip")), {{QStringLiteral("x"), "1"}});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("a.zip"), QStringLiteral("p.kvn")}));
}
