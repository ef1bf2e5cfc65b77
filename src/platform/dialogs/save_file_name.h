#pragma once
// Choosing a file to save to. The chooser knows the suffix of each filter
// entry, so a typed name gets it before the chooser's own "replace?" check;
// a name that still comes back without a suffix is completed here, and then
// it is the program that asks before an existing file is replaced.

#include "platform/dialogs/dialogs.h"

#include <QString>

namespace platform {

// The suffix of a filter entry, "Karvelin Export (*.zip)" → "zip"; empty for
// an entry without one ("All files (*)").
QString FilterSuffix(const QString& filterEntry);

// The question asked before a file is replaced.
QString ReplaceQuestion(const QString& path);

// Asks the user before an existing file is replaced; true when the path is
// free or the user said Yes.
bool MayReplace(Dialogs& dialogs, const QString& path);

// The save chooser, with the chosen entry's suffix (the first entry's when the
// chooser reports none) added to a name without one. Empty when cancelled or
// when the user declines to replace the completed name's existing file.
QString AskSaveFileName(Dialogs& dialogs, const QString& caption, const QString& filter,
                        QString* selectedFilter = nullptr);

} // namespace platform
