#pragma once
// The temporary files the program writes beside a target before renaming
// them over it carry one recognisable name,
//
//   .<target's file name>.karvelin-<process id>-<number>.tmp
//
// (a writer that picks its format by extension gets
// ".<target's base name>.karvelin-<pid>-<number>.tmp.<suffix>";
// SQLite adds "-journal", "-wal" or "-shm" beside a database's), so that
// files left behind by a process that was killed can be told from the
// user's and removed later.

#include <QString>
#include <QStringList>

namespace archive {

// An unused temporary name beside the target, made by this process; a
// suffix ("xlsx") is kept at the end for writers that go by it.
QString TemporaryPathFor(const QString& target, const QString& suffix = {});

// True when the name is one of the program's temporary files; pid receives
// the process that made it.
bool IsTemporaryName(const QString& fileName, qint64* pid = nullptr);

// Completes the sets of files a killed save left half in place (file_set.h),
// then removes from the folder the program's temporary files (and folders) whose
// process is gone and that are older than this process; answers the removed
// paths.
// Files of running processes (this one included) and every other file stay.
QStringList RemoveLeftovers(const QString& folder);

// The operating system's reason for the last failed call ("No space left on
// device", "Permission denied", "Read-only file system").
QString SystemReason(int error);

}  // namespace archive
