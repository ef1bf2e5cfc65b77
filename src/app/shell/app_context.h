#pragma once
// What the main window gets from outside: the program folder and executable
// name (so a test assembles the window on a temporary folder), where settings
// go when that folder is read-only, the dialogs and the data module. The map
// component is the window's own, made with it.

#include <QString>

namespace platform {
class Dialogs;
}
class TdmMain;

struct AppContext {
    QString programFolder;        // the executable's folder
    QString executableName;       // the executable's file name; its INI file takes its base name
    QString userSettingsFolder;   // written to when the program folder is read-only
    platform::Dialogs* dialogs = nullptr;  // not owned
    TdmMain* dm = nullptr;                 // the data module; not owned

    // The running program's context.
    static AppContext ForRunningProgram(platform::Dialogs& dialogs, TdmMain& dm);
};
