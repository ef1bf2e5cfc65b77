#pragma once
// Files that belong together (a shapefile and its companions, a project, its
// twin and the layers it saves) are replaced as one. The new files are first
// written whole under temporary names beside their targets; then a small
// journal naming every rename is written and flushed to disk before the first
// rename, the renames follow, and the journal goes last. Whoever reads such
// files first calls RemoveLeftovers on their folder, which completes a journal
// a killed process left (every file it names was whole before it was
// written, so the renames are carried forward) and removes what killed runs
// left. So no reader sees a set made of two saves.
//
// A set may span folders (a project saved with a layer that lies elsewhere).
// Its journal lies in one folder, and every other folder of the set gets a
// pointer to it, written before the journal: the journal alone decides the
// set, and a reader of any of the folders finds it, so none of them removes
// staged files of a set that is decided but not yet carried out.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace archive {

struct FileSet {
    // (staged file, target) pairs. The staged file lies in its target's
    // folder, or in a temporary folder inside it; the targets may lie in
    // several folders.
    std::vector<std::pair<QString, QString>> renames;
    // Targets that go with the set (companions the new set lacks), each in a
    // folder of the renames' targets.
    QStringList removals;
    // Temporary folders the renames empty, removed at the end.
    QStringList stages;

    // Adds another set's files to this one (they are then put in place together).
    void append(const FileSet& other);
};

// Puts the set in place as one, its journal in folder. A set of one rename
// and nothing else is a plain rename. Throws ArchiveError naming the file and
// the system's reason; before the journal is written a failure changes
// nothing (the staged files are removed).
void ReplaceTogether(const QString& folder, const FileSet& set);

// Removes the staged files and temporary folders of a set that will not be
// put in place.
void DiscardStaged(const FileSet& set);

// True when the file name is one of the journals above (or a pointer to one).
bool IsJournalName(const QString& fileName);

// Completes the journals in the folder, and those the folder's pointers
// name, that no process is carrying out (a process writing a set holds the
// locks of its folders). Answers the journals completed. RemoveLeftovers
// calls it first.
QStringList CompleteJournals(const QString& folder);

// For tests that stop a save at its decided point: called in ReplaceTogether
// once the journal is in place, before the first rename (empty: nothing).
void SetDecidedHook(std::function<void()> hook);

}  // namespace archive
