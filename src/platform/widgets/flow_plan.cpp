#include "platform/widgets/flow_plan.h"

#include <algorithm>

namespace platform {

namespace {

struct Filled {
    int rows = 0;
    int end = 0;  // where the last row's last item ends
};

// Fills rows left to right with the chosen items; an item too wide for any
// row still gets a row of its own.
Filled Fill(const std::vector<FlowItem>& items, const std::vector<bool>& chosen, const FlowMetrics& metrics,
            int firstRow, std::vector<FlowSpot>& spots)
{
    int row = 0;
    int x = 0;
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!chosen[i])
            continue;
        int gap = x > 0 && items[i].groupStart ? metrics.groupGap : 0;
        if (x > 0 && x + gap + items[i].width > metrics.width) {
            ++row;
            x = 0;
            gap = 0;
        }
        spots[i] = FlowSpot{firstRow + row, x + gap, gap > 0};
        x += gap + items[i].width;
        any = true;
    }
    return Filled{any ? row + 1 : 0, x};
}

} // namespace

FlowPlan PlanFlow(const std::vector<FlowItem>& items, const std::vector<int>& overflowOrder,
                  const FlowMetrics& metrics, bool panelOpen)
{
    const int count = int(items.size());
    FlowPlan plan;
    plan.spots.assign(items.size(), FlowSpot{});
    plan.overflowed.assign(items.size(), false);
    std::vector<bool> inBar(items.size(), true);

    // The order in which items leave the rows.
    std::vector<int> leaving;
    for (int index : overflowOrder)
        if (index >= 0 && index < count && std::find(leaving.begin(), leaving.end(), index) == leaving.end())
            leaving.push_back(index);
    for (int index = count - 1; index >= 0; --index)
        if (std::find(leaving.begin(), leaving.end(), index) == leaving.end())
            leaving.push_back(index);

    Filled filled = Fill(items, inBar, metrics, 0, plan.spots);
    std::size_t gone = 0;
    if (filled.rows > metrics.maxRows) {
        plan.arrow = true;
        // The arrow sits at the right end of the last row, or on a row of its own.
        const auto fits = [&metrics](const Filled& f) {
            return f.rows + (f.end + metrics.arrowWidth > metrics.width ? 1 : 0) <= metrics.maxRows;
        };
        while (!fits(filled) && gone < leaving.size()) {
            inBar[std::size_t(leaving[gone])] = false;
            ++gone;
            plan.spots.assign(items.size(), FlowSpot{});
            filled = Fill(items, inBar, metrics, 0, plan.spots);
        }
    }
    plan.rows = filled.rows;
    if (plan.arrow) {
        plan.arrowRow = filled.rows > 0 && filled.end + metrics.arrowWidth <= metrics.width ? filled.rows - 1
                                                                                            : filled.rows;
        plan.rows = plan.arrowRow + 1;
        plan.arrowX = std::max(0, metrics.width - metrics.arrowWidth);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        plan.overflowed[i] = !inBar[i];
    if (plan.arrow && panelOpen) {
        std::vector<bool> inPanel(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            inPanel[i] = !inBar[i];
        plan.panelRows = Fill(items, inPanel, metrics, plan.rows, plan.spots).rows;
    }
    return plan;
}

} // namespace platform
