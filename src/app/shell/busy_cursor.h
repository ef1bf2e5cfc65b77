#pragma once
// The hourglass for one handler of the main window, restored on every exit path.

#include "app/shell/frm_main.h"

class BusyCursor {
public:
    explicit BusyCursor(TfrmMain& window) : window_(window) { window_.CursorSet(Qt::WaitCursor); }
    ~BusyCursor() { window_.CursorReset(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    TfrmMain& window_;
};

// Runs a command's closing steps when it ends, also by an exception. Declared
// after a BusyCursor, its steps run before the hourglass goes.
template <class F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;
