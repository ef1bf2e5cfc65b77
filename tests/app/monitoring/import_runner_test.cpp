// The import runs off the window's thread, its Cancel reaches the work, and
// the window is whole again afterwards.
#include "app/monitoring/import_runner.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(WindowImportRunner, WorksOffTheWindowThreadAndCancelsFromItsButton)
{
    QMainWindow window;
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    auto* bar = new QProgressBar(window.statusBar());
    bar->setMaximum(7);
    window.statusBar()->addWidget(bar);
    WindowImportRunner runner(window, *bar);

    // While the work runs the window is disabled but for the status bar; the
    // Cancel button there is the way to stop it.
    bool disabledMeanwhile = false;
    bool buttonShown = false;
    bool closedMeanwhile = true;
    window.show();
    QTimer::singleShot(0, &window, [&] {
        closedMeanwhile = window.close();
        disabledMeanwhile = !central->isEnabled() && window.statusBar()->isEnabled();
        buttonShown = runner.cancelButton() && runner.cancelButton()->text() == QStringLiteral("Cancel");
        if (runner.cancelButton())
            runner.cancelButton()->click();
    });
    std::thread::id workThread;
    bool sawCancel = false;
    runner.run([&] {
        workThread = std::this_thread::get_id();
        runner.progress(5, 10);
        // Waits for the button, with a generous limit so a fault ends the test.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!runner.cancelled() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        sawCancel = runner.cancelled();
    });
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(buttonShown);
    EXPECT_FALSE(closedMeanwhile) << "the window closed while its import ran";
    // Afterwards: controls enabled, the button gone, the progress bar as it was.
    EXPECT_TRUE(central->isEnabled());
    EXPECT_EQ(runner.cancelButton(), nullptr);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 7);
}
