/*
 * Ties one long task to the main window while it runs. Construction registers the run in FRun,
 * resets the progress bar, shows the stop button, disables the ribbon, tree and inspector, and
 * installs an application-wide filter that turns Escape into a stop request. Destruction undoes
 * each of these steps and, if a close was asked for during the run, queues the window's close.
 * WaitForEvents blocks in the event loop until events arrive; Waker returns a function another
 * thread can call to post an empty event that ends that wait.
 */
#include "app/background_run.h"

#include "app/frm_main.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTreeView>

#include <stdexcept>

BackgroundRun::BackgroundRun(TfrmMain& window, int steps) : m_window(window)
{
    // Only one run may exist per window at a time.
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
    m_window.cx_btnStatusStop->setVisible(false);
    m_window.Ribbon()->setEnabled(true);
    m_window.vstTree->setEnabled(true);
    m_window.nxtInspector->setEnabled(true);
    m_window.cx_prbStatusProgress->setValue(0);
    m_window.FRun = nullptr;
    // The close is queued rather than called directly, so it happens after this destructor has
    // finished and FRun is already null.
    if (m_window.FCloseAfterRun) {
        m_window.FCloseAfterRun = false;
        QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection);
    }
}

void BackgroundRun::Progress(int done) { m_window.cx_prbStatusProgress->setValue(done); }

void BackgroundRun::Restart(int steps)
{
    // A step count of zero or less becomes 1, so the bar never gets a zero maximum.
    m_window.cx_prbStatusProgress->setMaximum(steps > 0 ? steps : 1);
    m_window.cx_prbStatusProgress->setValue(0);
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
    // Escape only sets m_stop and greys the stop button; the task must poll the flag itself. The
    // key press is swallowed, so no widget receives it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_stop = true;
        m_window.cx_btnStatusStop->setEnabled(false);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
