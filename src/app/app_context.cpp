/*
 * Builds the AppContext for the running executable: its folder and file name, the default user
 * settings folder, and an error callback that shows a Qt message box.
 */
#include "app/app_context.h"

#include "app/settings_files.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

AppContext AppContext::ForRunningProgram()
{
    AppContext context;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    context.programFolder = exe.absolutePath();
    context.executableName = exe.fileName();
    context.userSettingsFolder = SettingsFiles::DefaultUserFolder();
    // The dialog is parented to whichever window is active when the error arises.
    context.showError = [](const QString& text) {
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Error"), text,
                              QMessageBox::Ok);
    };
    return context;
}
