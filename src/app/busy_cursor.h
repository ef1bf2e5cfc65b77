#pragma once
// The hourglass for one handler of the main window, restored on every exit path.

#include "app/frm_main.h"

class BusyCursor {
public:
    explicit BusyCursor(TfrmMain& window) : m_window(window) { m_window.CursorSet(Qt::WaitCursor); }
    ~BusyCursor() { m_window.CursorReset(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    TfrmMain& m_window;
};
