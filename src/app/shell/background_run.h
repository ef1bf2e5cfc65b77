#pragma once
// A run whose work goes on off the window's thread. Meanwhile the window
// repaints and moves the status bar's progress bar, Esc or the status bar's
// "Stop" button asks the run to stop, and every other command is refused
// (it could change the objects the run is writing), and the ribbon, the tree
// and the inspector are disabled for the same reason. One at a time.

#include <QObject>

#include <functional>

class TfrmMain;

class BackgroundRun : public QObject {
public:
    // The progress bar counts steps (units or boreholes).
    BackgroundRun(TfrmMain& window, int steps);
    ~BackgroundRun() override;
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    void Progress(int done);
    // A new count of steps, the bar back at 0.
    void Restart(int steps);
    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }
    // Lets the window's events through, waiting for one when none is
    // pending; workers end the wait through Waker().
    void WaitForEvents();
    // Safe to call from any thread.
    static std::function<void()> Waker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmMain& window_;
    bool stop_ = false;
};
