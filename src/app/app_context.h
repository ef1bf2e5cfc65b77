#pragma once
// What the main window gets from outside: the program folder and executable
// name (so a test assembles the window on a temporary folder), where settings
// go when that folder is read-only, and how error messages reach the user.
// The data module and the map component join here as their work lands.

#include <QString>

#include <functional>

struct AppContext {
    QString programFolder;        // the executable's folder
    QString executableName;       // the executable's file name; its INI file takes its base name
    QString userSettingsFolder;   // written to when the program folder is read-only
    std::function<void(const QString& text)> showError;  // error dialog with an OK button

    // The running program's context with Qt's message box.
    static AppContext ForRunningProgram();
};
