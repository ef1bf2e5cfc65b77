// Start-up: splash, busy cursor, the windows, the pause, then the message loop.
#include "app/shell/app_context.h"
#include "app/shell/frm_main.h"
#include "app/shell/frm_splash.h"
#include "app/shell/ribbon_table.h"
#include "database/dm_main.h"
#include "platform/dialogs/qt_dialogs.h"
#include "platform/ribbon/ribbon.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Without a display Qt stops with a text about platform plugins that does
// not say what to do; a user who chose a platform (offscreen, vnc) is left
// to Qt.
bool NoDisplayToShowOn(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    if (NoDisplayToShowOn(argc, argv)) {
        std::fputs("Karvelin needs a display and none is set (DISPLAY, WAYLAND_DISPLAY); "
                   "to start it without one, run it under Xvfb: xvfb-run -a scripts/run\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    // Numbers in files and logs always use "." (see the conventions).
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    QApplication::setApplicationName(QStringLiteral("Karvelin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Karvelin"));

    platform::QtDialogs dialogs;
    TdmMain dm(dialogs);
    TfrmMain window(AppContext::ForRunningProgram(dialogs, dm));
    dialogs.setParent(&window);

    QThread::msleep(4000);
    window.Ribbon()->setActiveTab(QString::fromLatin1(kTabSpatial));
    splash->close();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();

    // Centred at its least size, then maximised (where a window manager does so).
    window.resize(window.minimumSize());
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.showMaximized();
    if (window.TerminationRequested())
        return 1;
    return QApplication::exec();
}
