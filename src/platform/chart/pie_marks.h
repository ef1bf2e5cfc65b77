#pragma once
// Where a pie's outside marks stand. A mark hangs on a leader line: out from
// the middle of its slice's rim along the radius, then level, with the text
// standing on the level part (to the right on the right half, to the left on
// the left half). The arm lengths are chosen so that no mark covers another,
// and the pie's caption goes below the marks that hang under it.

#include <QRectF>
#include <QSizeF>

#include <vector>

namespace chart {

struct PieMark {
    double midAngle = 0;  // degrees clockwise from 12 o'clock
    QSizeF size;          // the text's box
    bool shown = true;
};

// The mark's box, the pie's centre at (0, 0), for an arm of armFactor times the radius.
QRectF PieMarkBox(const PieMark& mark, double radius, double armFactor);

// One arm factor per mark, in order: each shown mark takes the first of a
// few arms at which its box is clear of the marks before it; where none is
// clear, the one covering least.
std::vector<double> PieMarkArms(const std::vector<PieMark>& marks, double radius);

// Where a caption of that width, centred under the pie, starts (below the
// centre): at top, or lower, clear of every shown mark over its width.
double PieCaptionClear(const std::vector<PieMark>& marks, const std::vector<double>& arms, double radius,
                       double width, double top);

}  // namespace chart
