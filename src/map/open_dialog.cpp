#include "map/open_dialog.h"

#include "platform/dialogs/dialogs.h"

namespace gismap {

bool OpenDialog::Execute(platform::Dialogs& dialogs)
{
    const QStringList entries = Filter.split(QStringLiteral(";;"));
    QString selected = FilterIndex >= 1 && FilterIndex <= entries.size() ? entries.at(FilterIndex - 1) : QString();
    const QString path = dialogs.openFileName(Title, Filter, &selected);
    Files.clear();
    if (path.isEmpty())
        return false;
    Files << path;
    const int chosen = entries.indexOf(selected);
    if (chosen >= 0)
        FilterIndex = chosen + 1;
    return true;
}

}  // namespace gismap
