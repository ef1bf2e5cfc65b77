#include "platform/widgets/toolbar_fit.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace platform {

void FitButtonsToText(QToolBar& bar)
{
    // Four pixels each side: the style's own margins would hide the Log
    // page's last button at the window's least width.
    constexpr int kMargin = 8;
    for (QAction* action : bar.actions()) {
        auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
        if (button)
            button->setFixedWidth(button->fontMetrics().horizontalAdvance(action->text()) + kMargin);
    }
}

} // namespace platform
