/*
 * Gives a selection dialog its window flags, minimum and starting size, and centres a window on
 * its screen's free area.
 */
#include "app/monitoring/tool_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void SetToolWindowSizes(QWidget& window, QSize client, QSize outerMinimum)
{
    window.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A 640 x 200 outer minimum becomes 624 x 166.
    window.setMinimumSize(outerMinimum - kToolWindowFrame);
    window.resize(client);
}

void CentreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}
