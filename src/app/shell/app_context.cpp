/*
 * Fills the running program's context from the executable's path, the default user settings
 * folder, and the given dialogs and data module, which it points to without owning.
 */
#include "app/shell/app_context.h"

#include "app/shell/settings_files.h"

#include <QCoreApplication>
#include <QFileInfo>

AppContext AppContext::ForRunningProgram(platform::Dialogs& dialogs, TdmMain& dm)
{
    AppContext context;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    context.programFolder = exe.absolutePath();
    context.executableName = exe.fileName();
    context.userSettingsFolder = SettingsFiles::DefaultUserFolder();
    context.dialogs = &dialogs;
    context.dm = &dm;
    return context;
}
