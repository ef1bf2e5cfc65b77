/*
 * Hands out automatic series colours from a fixed twelve-colour palette, optionally leaving out
 * colours whose hue matches given band colours. It also ties series and bands to their view: each
 * data change on a series asks its view to refresh, and a series or band being destroyed detaches
 * itself from the view it is attached to.
 */
#include "platform/chart/series.h"

#include "platform/chart/chart_view.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace chart {

// Uses a true modulo, so any int maps onto the palette: position -1 gives ((-1 % 12) + 12) % 12 =
// 11, the last colour, and 13 gives 1.
QColor PaletteColour(int position)
{
    static const std::array<QColor, 12> palette{
        QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
        QColor(128, 128, 128), QColor(255, 128, 0), QColor(128, 0, 128), QColor(0, 128, 128),
        QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),   QColor(255, 0, 255)};
    const int n = static_cast<int>(palette.size());
    return palette[static_cast<std::size_t>(((position % n) + n) % n)];
}

namespace {
// Hues closer than this (degrees) read as the same colour.
constexpr int kSameHue = 45;

// Compares hues around the circle, so 350 and 10 degrees are 20 apart, not 340. Qt reports hue -1
// for achromatic colours; those, and colours with saturation under 25 of 255, never match.
bool SameHue(const QColor& a, const QColor& b)
{
    // Greys and near-whites carry no hue to be mistaken for.
    if (a.hsvSaturation() < 25 || b.hsvSaturation() < 25 || a.hsvHue() < 0 || b.hsvHue() < 0)
        return false;
    const int d = std::abs(a.hsvHue() - b.hsvHue()) % 360;
    return std::min(d, 360 - d) < kSameHue;
}
} // namespace

// Keeps, in palette order, each colour that matches no colour in beside, then wraps position over
// that subset. When every colour clashes it falls back to the full palette. With an empty beside
// the result equals PaletteColour(position).
QColor PaletteColourBeside(int position, const std::vector<QColor>& beside)
{
    std::vector<QColor> allowed;
    for (int k = 0; k < 12; ++k) {
        const QColor c = PaletteColour(k);
        if (std::none_of(beside.begin(), beside.end(), [&c](const QColor& b) { return SameHue(c, b); }))
            allowed.push_back(c);
    }
    if (allowed.empty())
        return PaletteColour(position);
    const int n = static_cast<int>(allowed.size());
    return allowed[static_cast<std::size_t>(((position % n) + n) % n)];
}

Series::~Series()
{
    if (view_)
        view_->detach(*this);
}

void Series::changed()
{
    if (view_)
        view_->scheduleRefresh();
}

void XYSeries::addXY(double x, double y)
{
    points_.emplace_back(x, y);
    changed();
}

void XYSeries::clear()
{
    points_.clear();
    changed();
}

void PieSeries::addSlice(double value, const QString& label, const QColor& colour)
{
    slices_.push_back({label, value, colour});
    changed();
}

void PieSeries::clear()
{
    slices_.clear();
    changed();
}

void RadarSeries::add(double value, const QString& label)
{
    points_.push_back({label, value});
    changed();
}

void RadarSeries::clear()
{
    points_.clear();
    changed();
}

BandTool::~BandTool()
{
    if (view_)
        view_->detach(*this);
}

}  // namespace chart
