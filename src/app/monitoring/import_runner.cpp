/*
 * Disables the window, runs the import's work on a worker thread and spins a local event loop on
 * the window's thread until it ends. The worker reports through progress() and reads cancelled(),
 * both over atomics; a 50 ms timer reads them to move the bar, so the worker touches no widget.
 */
#include "app/monitoring/import_runner.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <thread>

namespace {

constexpr int kSteps = 1000; // progress bar resolution
constexpr int kRefreshMs = 50;

// Keeps the window open while the work, which the window's data module waits
// for, is running.
class RefuseClose final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

WindowImportRunner::WindowImportRunner(QMainWindow& window, QProgressBar& progressBar)
    : window_(window), progressBar_(progressBar)
{
}

void WindowImportRunner::progress(qint64 done, qint64 total)
{
    done_.store(done);
    total_.store(total);
}

void WindowImportRunner::run(const std::function<void()>& work)
{
    // Everything but the status bar waits; the Cancel button sits in the status bar.
    QList<QPointer<QWidget>> disabled;
    // Only direct children are disabled, which greys their descendants too; ones already disabled
    // are left out so they stay disabled afterwards, and QPointer skips any deleted meanwhile.
    for (QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == window_.statusBar() || !child->isEnabled())
            continue;
        child->setEnabled(false);
        disabled.append(child);
    }
    auto* button = new QPushButton(QStringLiteral("Cancel"), window_.statusBar());
    button->setObjectName(QStringLiteral("importCancel"));
    window_.statusBar()->addPermanentWidget(button);
    button_ = button;
    // The button is the context, so the connection ends with it; after one click it greys out.
    QObject::connect(button, &QPushButton::clicked, button, [this, button] {
        cancel();
        button->setEnabled(false);
    });
    const int oldMaximum = progressBar_.maximum();
    progressBar_.setMaximum(kSteps);
    progressBar_.setValue(0);

    RefuseClose refuseClose;
    window_.installEventFilter(&refuseClose);
    std::atomic<bool> finished{false};
    QEventLoop loop;
    QTimer timer;
    // Example: 250 of 1000 rows sets 250 of 1000 steps; with no total yet the bar stays. The loop
    // quits at the first tick after the work ends.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 total = total_.load();
        if (total > 0)
            progressBar_.setValue(static_cast<int>(std::min<qint64>(kSteps, done_.load() * kSteps / total)));
        if (finished.load())
            loop.quit();
    });
    timer.start(kRefreshMs);
    // Captures the locals by reference, so join must come before they go out of scope.
    std::thread worker([&] {
        work();
        finished.store(true);
    });
    loop.exec();
    worker.join();

    window_.removeEventFilter(&refuseClose);
    // Deleting it nulls button_, so cancelButton() answers null again.
    delete button;
    progressBar_.setValue(0);
    progressBar_.setMaximum(oldMaximum);
    for (const QPointer<QWidget>& widget : disabled)
        if (widget)
            widget->setEnabled(true);
}
