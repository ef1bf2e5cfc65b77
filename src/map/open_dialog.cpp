/*
 * Shows the shared open dialog through the injected dialogs, starting on the filter entry
 * FilterIndex names, then keeps the chosen files and the entry the user ended on.
 */
#include "map/open_dialog.h"

#include "platform/dialogs/dialogs.h"

namespace gismap {

bool OpenDialog::Execute(platform::Dialogs& dialogs, const QString& startAt)
{
    const QStringList entries = Filter.split(QStringLiteral(";;"));
    // FilterIndex counts from 1, so 0 or a number past the last entry starts with no entry
    // selected.
    QString selected = FilterIndex >= 1 && FilterIndex <= entries.size() ? entries.at(FilterIndex - 1) : QString();
    const QString path = dialogs.openFileName(Title, Filter, &selected, startAt);
    return Finish(entries, selected, path.isEmpty() ? QStringList() : QStringList{path});
}

bool OpenDialog::ExecuteMany(platform::Dialogs& dialogs)
{
    const QStringList entries = Filter.split(QStringLiteral(";;"));
    QString selected = FilterIndex >= 1 && FilterIndex <= entries.size() ? entries.at(FilterIndex - 1) : QString();
    return Finish(entries, selected, dialogs.openFileNames(Title, Filter, &selected));
}

bool OpenDialog::Finish(const QStringList& entries, const QString& selected, const QStringList& files)
{
    Files = files;
    // Cancelling empties Files and keeps FilterIndex, as does a returned filter that matches no
    // entry.
    if (Files.isEmpty())
        return false;
    const int chosen = entries.indexOf(selected);
    if (chosen >= 0)
        FilterIndex = chosen + 1;
    return true;
}

}  // namespace gismap
