#include "platform/widgets/toolbar_fit.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace platform {

void FitButtonToText(QToolButton& button, const QString& text)
{
    // Four pixels each side: the style's own margins would hide the Log
    // page's last button at the window's least width, and wrap a flowing
    // bar's rows sooner for no gain.
    constexpr int kMargin = 8;
    button.setFixedWidth(button.fontMetrics().horizontalAdvance(text) + kMargin);
}

void FitButtonsToText(QToolBar& bar)
{
    for (QAction* action : bar.actions())
        if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action)))
            FitButtonToText(*button, action->text());
}

} // namespace platform
