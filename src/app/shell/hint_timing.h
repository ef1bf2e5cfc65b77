#pragma once
// Hints (tool tips) of the whole application: shown 50 ms after the mouse
// rests on an item, at once when it moves on to a neighbour within 50 ms,
// and hidden after 2000 ms.

class QWidget;

// Installs the timings on the application once; later calls do nothing.
void HintTimingInstall();
// Gives the widget and its children the 2000 ms display time.
void HintTimingApply(QWidget* root);
