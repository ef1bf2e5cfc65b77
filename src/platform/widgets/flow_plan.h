#pragma once
// Where the buttons of a wrapping toolbar go: rows filled left to right with
// a gap before each group, at most a given number of rows. What does not fit
// leaves the rows in a given order (the seldom-used first) and waits behind
// the overflow arrow, at the right end of the last row; while the arrow is
// down those buttons fill rows of their own below.

#include <vector>

namespace platform {

struct FlowItem {
    int width = 0;
    bool groupStart = false;  // a gap before it, unless it starts a row
};

struct FlowSpot {
    int row = -1;  // -1: behind the arrow with its panel closed
    int x = 0;
    bool gapBefore = false;
};

struct FlowMetrics {
    int width = 0;
    int maxRows = 1;
    int groupGap = 0;
    int arrowWidth = 0;
};

struct FlowPlan {
    std::vector<FlowSpot> spots;    // one for each item
    std::vector<bool> overflowed;   // behind the arrow (shown in the panel's rows when it is open)
    int rows = 0;                   // the bar's own rows
    int panelRows = 0;              // the open panel's rows below them
    bool arrow = false;             // some item is behind the arrow
    int arrowRow = 0;               // the bar's last row
    int arrowX = 0;
};

// overflowOrder: the items (indexes) that leave the rows first, in order;
// after them the others leave from the last one back.
FlowPlan PlanFlow(const std::vector<FlowItem>& items, const std::vector<int>& overflowOrder,
                  const FlowMetrics& metrics, bool panelOpen);

} // namespace platform
