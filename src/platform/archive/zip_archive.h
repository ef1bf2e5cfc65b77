#pragma once
// ZIP archives with every entry deflated, and whole-file writes: what the
// program writes goes to a temporary file beside the target that replaces the
// target only when complete, so a failure leaves the old file as it was.

#include "platform/archive/file_set.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <utility>
#include <vector>

namespace archive {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ZipEntry {
    QString name;     // the name inside the archive
    QByteArray data;
};

// Writes the entries in order, each deflated. Throws ArchiveError (the
// target untouched) when the archive cannot be made.
void WriteZip(const QString& path, const std::vector<ZipEntry>& entries);

struct ZipContent {
    QString name;
    QByteArray data;
    bool deflated = false;
    int unixMode = -1;  // the permission bits stored for Unix, or -1
};
// The entries in stored order. Throws ArchiveError for a file that is not a
// readable ZIP.
std::vector<ZipContent> ReadZip(const QString& path);

// The whole file's bytes; throws ArchiveError with the system's reason.
QByteArray ReadFileWhole(const QString& path);
// Replaces the file with the bytes through a temporary file renamed on
// success; throws ArchiveError with the system's reason.
void WriteFileWhole(const QString& path, const QByteArray& data);
// Files that belong together (a project and its twin): each is written in
// full beside its target before any target is replaced, so a failure while
// writing replaces none of them.
void WriteFilesWhole(const std::vector<std::pair<QString, QByteArray>>& files);
// The files written in full beside their targets under temporary names, as
// a set to put in place with others (file_set.h); throws ArchiveError, and
// leaves nothing staged, when one cannot be written.
FileSet StageFilesWhole(const std::vector<std::pair<QString, QByteArray>>& files);

}  // namespace archive
