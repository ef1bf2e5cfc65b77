#pragma once
// Sizing and placing of the small resizable tool windows (the selection
// dialogs): a client area as laid out, a minimum given for the whole window,
// and centred on the screen.

#include <QSize>

class QWidget;

// The window frame the outer minimum sizes were given with: a tool window's
// borders and small caption.
inline constexpr QSize kToolWindowFrame{16, 34};

void SetToolWindowSizes(QWidget& window, QSize client, QSize outerMinimum);
void CentreOnScreen(QWidget& window);
