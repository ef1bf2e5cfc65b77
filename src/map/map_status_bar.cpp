#include "map/map_status_bar.h"

#include <QLabel>
#include <QStatusBar>

namespace gismap {

void BuildMapStatusBar(QStatusBar* bar)
{
    if (!bar)
        return;
    static const int widths[kStatusPanelCount - 1] = {60, 80, 55, 80, 50, 50, 50, 100, 80};
    for (int i = 0; i < kStatusPanelCount; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("panel%1").arg(i));
        if (i < kStatusPanelCount - 1) {
            label->setFixedWidth(widths[i]);
            bar->addWidget(label);
        } else {
            bar->addWidget(label, 1);  // the last panel takes the rest
        }
    }
    SetStatusPanelText(bar, 0, QStringLiteral("System"));
    SetStatusPanelText(bar, 2, QStringLiteral("Layer"));
    SetStatusPanelText(bar, 4, QStringLiteral("Topo"));
    SetStatusPanelText(bar, 6, QStringLiteral("Scale"));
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
    const QLabel* label = StatusPanel(bar, index);
    return label ? label->text() : QString();
}

void SetStatusPanelText(QStatusBar* bar, int index, const QString& text)
{
    if (QLabel* label = StatusPanel(bar, index))
        label->setText(text);
}

}  // namespace gismap
