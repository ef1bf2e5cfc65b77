/*
 * Places a pie's outside marks around its centre at (0, 0). PieMarkBox turns a slice's mid-angle
 * and an arm length into the mark's text box. PieMarkArms goes through the marks in order and
 * gives each shown mark the arm whose box overlaps the boxes already placed the least.
 * PieCaptionClear then takes those arms and moves the caption down below any box that stands over
 * its width. Boxes closer than a small clearance count as touching.
 */
#include "platform/chart/pie_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace chart {

namespace {

constexpr double kRimGap = 5;
// Boxes closer than this count as touching.
constexpr double kClearance = 2;

}  // namespace

QRectF PieMarkBox(const PieMark& mark, double radius, double armFactor)
{
    // std::fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next
    // line.
    double angle = std::fmod(mark.midAngle, 360.0);
    if (angle < 0)
        angle += 360;
    const double a = angle * std::numbers::pi / 180;
    // The line starts a few pixels off the rim, as the chart draws it.
    const double reach = radius * (1 + armFactor) + kRimGap;
    // Angle 0 points straight up and screen y grows downward, so y is negated; at 90 degrees the
    // end is (reach, 0).
    const QPointF end(reach * std::sin(a), -reach * std::cos(a));
    // On the right half the text starts at the end point; on the left half it ends there.
    const double left = angle < 180 ? end.x() : end.x() - mark.size.width();
    return {left, end.y() - mark.size.height(), mark.size.width(), mark.size.height()};
}

namespace {

double Covered(const QRectF& a, const QRectF& b)
{
    // Only a is grown, by kClearance on each side, so boxes up to 2 pixels apart still give a
    // nonzero area.
    const QRectF both = a.adjusted(-kClearance, -kClearance, kClearance, kClearance).intersected(b);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

}  // namespace

std::vector<double> PieMarkArms(const std::vector<PieMark>& marks, double radius)
{
    // Tried in this order: the usual arm first, the longer ones kept short
    // enough to stay inside the pie's cell.
    constexpr double kArms[] = {0.15, 0.3, 0.05, 0.45, 0.6};
    // Hidden marks keep the first arm and are never added to placed, so they push nothing aside.
    std::vector<double> arms(marks.size(), kArms[0]);
    std::vector<QRectF> placed;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (!marks[i].shown)
            continue;
        double bestArm = kArms[0];
        double bestCovered = -1;
        for (const double arm : kArms) {
            const QRectF box = PieMarkBox(marks[i], radius, arm);
            double covered = 0;
            for (const QRectF& other : placed)
                covered += Covered(box, other);
            // -1 means no arm has been tried yet; on a tie the earlier arm stays.
            if (bestCovered < 0 || covered < bestCovered) {
                bestArm = arm;
                bestCovered = covered;
            }
            // The first clear arm wins, so the order of kArms is the order of preference.
            if (covered == 0)
                break;
        }
        arms[i] = bestArm;
        placed.push_back(PieMarkBox(marks[i], radius, bestArm));
    }
    return arms;
}

double PieCaptionClear(const std::vector<PieMark>& marks, const std::vector<double>& arms, double radius,
                       double width, double top)
{
    for (std::size_t i = 0; i < marks.size() && i < arms.size(); ++i) {
        if (!marks[i].shown)
            continue;
        const QRectF box = PieMarkBox(marks[i], radius, arms[i]);
        // Only boxes that overlap the caption's span, which is centred on x = 0, can push it down.
        if (box.right() > -width / 2 && box.left() < width / 2)
            top = std::max(top, box.bottom() + kClearance);
    }
    return top;
}

}  // namespace chart
