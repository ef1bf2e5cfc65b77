// One program per file: the lock file names its holder to any other process,
// and the lock of a process that ended is taken over.
#include "platform/archive/file_lock.h"
#include "fixtures/kill_child.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

using archive::FileLock;

// This process takes the lock, and a child process tries it once while held and once after
// release.
TEST(FileLock, AnotherProcessIsToldWhoHoldsItUntilItIsReleased)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.kvn"));
    FileLock mine;
    ASSERT_EQ(mine.take(project), FileLock::Outcome::Taken);
    const qint64 me = QCoreApplication::applicationPid();

    // Another process (codes: 0 told who holds it, 1 took it, 2 otherwise).
    const auto other = [&] {
        return kill_child::InNewProcess([&] {
            FileLock theirs;
            switch (theirs.take(project)) {
            case FileLock::Outcome::HeldElsewhere:
                // Code 0 requires both the holder's pid and its describe() text to name this
                // process.
                return theirs.holder().pid == me && theirs.holder().describe().contains(QString::number(me)) ? 0 : 2;
            case FileLock::Outcome::Taken:
                return 1;
            default:
                return 2;
            }
        });
    };
    EXPECT_EQ(other(), 0);
    mine.release();
    // Release must delete the lock file, so the second child takes the lock and returns 1.
    EXPECT_FALSE(QFileInfo::exists(FileLock::LockPathFor(project)));
    EXPECT_EQ(other(), 1);
}

TEST(FileLock, TheLockOfAProcessThatWasKilledIsTakenOver)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.kvn"));
    // The child keeps its lock in a static and pauses until it is killed; _exit(4) reports a lock
    // it could not take.
    ASSERT_TRUE(kill_child::RunUntilKilled(20000, [&] {
        static FileLock held;
        if (!held.held() && held.take(project) != FileLock::Outcome::Taken)
            ::_exit(4);
        ::pause();
    }));
    ASSERT_TRUE(QFileInfo::exists(FileLock::LockPathFor(project))) << "the killed process left its lock file";
    FileLock mine;
    // The file left by the killed process does not block this process. A new child must then see
    // this process as the holder, not the killed one.
    EXPECT_EQ(mine.take(project), FileLock::Outcome::Taken);
    const qint64 me = QCoreApplication::applicationPid();
    EXPECT_EQ(kill_child::InNewProcess([&] {
                  FileLock theirs;
                  return theirs.take(project) == FileLock::Outcome::HeldElsewhere && theirs.holder().pid == me ? 0 : 1;
              }),
              0) << "the new holder is named, not the killed one";
}
