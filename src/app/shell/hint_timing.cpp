/*
 * Shortens tool-tip timings for the whole application by wrapping the style in a proxy that
 * answers the two tip-delay hints. The display time is a per-widget property, so it is set
 * separately.
 */
#include "app/shell/hint_timing.h"

#include <QApplication>
#include <QProxyStyle>
#include <QWidget>

namespace {
constexpr int kHintPause = 50;
constexpr int kHintShortPause = 50;
constexpr int kHintHidePause = 2000;

class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kHintPause;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return kHintShortPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void HintTimingInstall()
{
    // The type check makes a second call keep the proxy already installed.
    if (!dynamic_cast<HintTimingStyle*>(QApplication::style()))
        QApplication::setStyle(new HintTimingStyle);
}

void HintTimingApply(QWidget* root)
{
    if (!root)
        return;
    root->setToolTipDuration(kHintHidePause);
    // Only children that exist now are covered; widgets created later keep the default duration.
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setToolTipDuration(kHintHidePause);
}
