#pragma once
// Files that belong together (a shapefile and its companions, a project and
// its twin) are replaced as one. The new files are first written whole under
// temporary names in the target folder; then a small journal naming every
// rename is written and flushed to disk before the first rename, the renames
// follow, and the journal goes last. Whoever reads such files first calls
// RemoveLeftovers on their folder, which completes a journal a killed process
// left (every file it names was whole before it was written, so the renames
// are carried forward) and removes what killed runs left. So no reader sees a
// set made of two saves.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace archive {

struct FileSet {
    // (staged file, target) pairs; both in one folder, the staged file
    // possibly in a temporary folder inside it.
    std::vector<std::pair<QString, QString>> renames;
    // Targets that go with the set (companions the new set lacks).
    QStringList removals;
    // Temporary folders the renames empty, removed at the end.
    QStringList stages;
};

// Puts the set in place in folder as one. A set of one rename and nothing
// else is a plain rename. Throws ArchiveError naming the file and the
// system's reason; before the journal is written a failure changes nothing.
void ReplaceTogether(const QString& folder, const FileSet& set);

// True when the file name is one of the journals above.
bool IsJournalName(const QString& fileName);

// Completes the journals in the folder that no process is carrying out (a
// process writing a set holds the folder's lock). Answers the journals
// completed. RemoveLeftovers calls it first.
QStringList CompleteJournals(const QString& folder);

}  // namespace archive
