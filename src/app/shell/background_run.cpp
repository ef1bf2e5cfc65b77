/*
 * Ties a background run to the main window for the run's lifetime. The constructor registers it as
 * the window's one run, shows the Stop button and disables the ribbon, tree and inspector, and the
 * destructor undoes each of these. An application-wide event filter catches Esc meanwhile.
 */
#include "app/shell/background_run.h"

#include "app/shell/frm_main.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTreeView>

#include <stdexcept>

BackgroundRun::BackgroundRun(TfrmMain& window, int steps) : window_(window)
{
    // A second run throws before touching the window, so the first one's state is left as it was.
    if (window.FRun)
        throw std::logic_error("a run is already under way");
    window.FRun = this;
    Restart(steps);
    window.cx_btnStatusStop->setVisible(true);
    window.cx_btnStatusStop->setEnabled(true);
    window.Ribbon()->setEnabled(false);
    window.vstTree->setEnabled(false);
    window.nxtInspector->setEnabled(false);
    QCoreApplication::instance()->installEventFilter(this);
}

BackgroundRun::~BackgroundRun()
{
    QCoreApplication::instance()->removeEventFilter(this);
    window_.cx_btnStatusStop->setVisible(false);
    window_.Ribbon()->setEnabled(true);
    window_.vstTree->setEnabled(true);
    window_.nxtInspector->setEnabled(true);
    window_.cx_prbStatusProgress->setValue(0);
    window_.FRun = nullptr;
    if (window_.FCloseAfterRun) {
        window_.FCloseAfterRun = false;
        // Queued so the close comes after this destructor returns: closeEvent then finds FRun
        // cleared and closes rather than stopping a run again.
        QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
    }
}

void BackgroundRun::Progress(int done) { window_.cx_prbStatusProgress->setValue(done); }

void BackgroundRun::Restart(int steps)
{
    // A zero range would turn the bar into a busy indicator, so 0 or fewer steps give a maximum of
    // 1.
    window_.cx_prbStatusProgress->setMaximum(steps > 0 ? steps : 1);
    window_.cx_prbStatusProgress->setValue(0);
}

void BackgroundRun::WaitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::function<void()> BackgroundRun::Waker()
{
    // An empty call queued to the application wakes the window's thread.
    return [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    };
}

bool BackgroundRun::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        stop_ = true;
        window_.cx_btnStatusStop->setEnabled(false);
        // Returning true swallows the key, so no focused widget also acts on it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
