#include "map/map_status_bar.h"

#include "platform/widgets/elided_label.h"

#include <QLabel>
#include <QLayout>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace gismap {

namespace {
// Room kept for the mouse position: a geographic coordinate whole, a long
// projected one cut with "…" (the whole as the tooltip) at the least width.
constexpr int kPositionRoom = 220;
} // namespace

void BuildMapStatusBar(QStatusBar* bar)
{
    if (!bar)
        return;
    static const int widths[kStatusPanelCount - 1] = {60, 80, 55, 80, 50, 50, 50, 100, 80};
    // What each value keeps at the least width. A cut scale cannot be read at
    // all, so it keeps room for 1:10000000; the two system names, whole in
    // their tooltips, give it that room, so the bar asks no more of the window.
    static const int least[kStatusPanelCount - 1] = {0, 26, 0, 26, 0, 25, 0, 78, 0};
    for (int i = 0; i < kStatusPanelCount; ++i) {
        const bool caption = i % 2 == 0;
        if (caption) {
            // A caption of fixed width is cut the same way as a value.
            auto* label = new platform::ElidedLabel(bar);
            label->setObjectName(QStringLiteral("panel%1").arg(i));
            label->setFixedWidth(widths[i]);
            bar->addWidget(label);
            continue;
        }
        // A value shows what fits, ending in "…", and the whole text (a
        // coordinate system's long name) as its tooltip. The values give way
        // to the last panel, the mouse position, which keeps room for a
        // coordinate and takes the rest; none widens the window's demand.
        auto* value = new platform::ElidedLabel(bar);
        value->setObjectName(QStringLiteral("panel%1").arg(i));
        if (i < kStatusPanelCount - 1) {
            value->setPreferredWidth(widths[i]);
            value->setMaximumWidth(widths[i]);
            value->setLeastWidth(least[i]);
            bar->addWidget(value);
        } else {
            value->setLeastWidth(kPositionRoom);
            bar->addWidget(value, 1);
        }
    }
    SetStatusPanelText(bar, 0, QStringLiteral("System"));
    SetStatusPanelText(bar, 2, QStringLiteral("Layer"));
    SetStatusPanelText(bar, 4, QStringLiteral("Topo"));
    SetStatusPanelText(bar, 6, QStringLiteral("Scale"));
}

void SetSelectionReport(QStatusBar* bar, const QString& text)
{
    if (!bar)
        return;
    auto* label = bar->findChild<QLabel*>(QStringLiteral("panelSelection"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(bar);
        label->setObjectName(QStringLiteral("panelSelection"));
        // Only its text's width: the coordinate beside it keeps the rest.
        label->setSizePolicy(QSizePolicy::Fixed, label->sizePolicy().verticalPolicy());
        bar->addPermanentWidget(label);
    }
    label->setText(text);
    // The report's width comes out of the room kept for the mouse position,
    // so a selection starting or ending never changes what the bar asks of
    // the window (the docks would jump); at the least width the position is
    // then cut with "…", whole as its tooltip.
    if (auto* position = qobject_cast<platform::ElidedLabel*>(StatusPanel(bar, kStatusPanelCount - 1))) {
        const int report = text.isEmpty() ? 0 : label->sizeHint().width() + bar->layout()->spacing();
        position->setLeastWidth(std::max(kPositionRoom - report, kPositionRoom / 2));
    }
}

QString SelectionReport(const QStatusBar* bar)
{
    const auto* label =
        bar ? bar->findChild<QLabel*>(QStringLiteral("panelSelection"), Qt::FindDirectChildrenOnly) : nullptr;
    return label ? label->text() : QString();
}

QLabel* StatusPanel(const QStatusBar* bar, int index)
{
    if (!bar || index < 0)
        return nullptr;
    const auto labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return index < labels.size() ? labels.at(index) : nullptr;
}

QString StatusPanelText(const QStatusBar* bar, int index)
{
    const auto* panel = qobject_cast<const platform::ElidedLabel*>(StatusPanel(bar, index));
    return panel ? panel->wholeText() : QString();
}

void SetStatusPanelText(QStatusBar* bar, int index, const QString& text)
{
    if (auto* panel = qobject_cast<platform::ElidedLabel*>(StatusPanel(bar, index)))
        panel->setWholeText(text);
}

QString FormatScale(double scaleAsFloat)
{
    if (!(scaleAsFloat > 0) || !std::isfinite(1 / scaleAsFloat))
        return {};
    return QString::asprintf("1:%.0f", 1 / scaleAsFloat);
}

QString FormatPosition(double x, double y)
{
    return QString::asprintf("X : %.6f | Y : %.6f", x, y);
}

QString FormatPosition(double x, double y, double z)
{
    return QString::asprintf("X : %.6f | Y : %.6f | Z: %.1f", x, y, z);
}

QString FormatLength(double km)
{
    return QString::asprintf("km = %.1f", km);
}

QString FormatLengthArea(double km, double km2)
{
    return QString::asprintf("km = %.1f | km\u00b2 = %.1f", km, km2);
}

}  // namespace gismap
