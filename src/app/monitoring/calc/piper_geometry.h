#pragma once
// The Piper diagram's geometry in chart units where each triangle side is 1:
// the two triangles' percentage grids and captions, the diamond, the scale
// that keeps horizontal and vertical units equal, and the three points of
// every site from its major ions. Drawing stays with the chart.

#include "app/monitoring/calc/site_evaluation.h"

#include <optional>
#include <string>
#include <vector>

struct PiperConstants {
    double A;          // 60 degrees with π taken as 3.141592
    double cosA;
    double sinA;
    double sinHalfA;
    double tanA;
    double sqrt3;
};
const PiperConstants& Piper();

constexpr double kPiperAnionOffset = 1.2;
constexpr double kPiperLabelOffset = 0.05;
// Lines at 0, 20, 40, 60 and 80 %; labels at 20 to 80 %.
constexpr int kPiperGridCount = 4;

struct PiperRect {
    double X0 = 0;
    double Y0 = 0;
    double X1 = 0;
    double Y1 = 0;
};

enum class PiperShapeKind { Line, Label, Caption, Diamond };

// One chart shape, kept out of the legend.
struct PiperShape {
    PiperShapeKind Kind = PiperShapeKind::Line;
    std::string Title;  // "Ca 20% Line", "Ca 20% Label", "Ca Label", "Diamond"
    std::string Text;   // labels "20%", captions "Ca"; lines and the diamond none
    PiperRect Rect;     // a line's two ends, else the shape's rectangle
    bool Side = false;  // a line at i = 0: the triangle's side, black and solid; else silver and dotted
};

// Shapes in the order they are made: per family its lines and labels, then
// each triangle's corner captions, the diamond last.
struct PiperGrid {
    std::vector<PiperShape> Shapes;
};

// The grids of both triangles, their captions and the diamond; without grid
// lines only the three sides of each triangle are drawn, the labels always.
PiperGrid PiperBuildGrid(bool showGridLines);

struct PiperScale {
    double k = 0;       // chart units per pixel
    double margin = 0;  // bottom axis from -margin to 2.2 + margin
    double Rmin = 0;    // 5 pixels
    double Rmax = 0;    // 15 pixels
};
PiperScale PiperComputeScale(int chartWidth, int chartHeight);

// One site's statistics of "Time Chemistry", mg/l (EC in mS/m).
struct PiperChemistry {
    double Ca = 0;
    double Mg = 0;
    double Na = 0;
    double K = 0;
    double PAlk = 0;
    double MAlk = 0;
    double Cl = 0;
    double SO4 = 0;
    double NO3 = 0;  // 0 where the table has no nitrate column
    double EC = 0;
};

struct PiperPoint {
    double X = 0;
    double Y = 0;
};

struct PiperSitePoints {
    PiperPoint Cation;
    PiperPoint Anion;
    PiperPoint Diamond;
};

// The three points of a site; nothing when its cation or anion sum is 0.
std::optional<PiperSitePoints> PiperPointsOf(const PiperChemistry& chemistry);

// The conductivity range over the listed sites, for bubbles in proportion.
struct PiperEcRange {
    double ECmin = 1000000;
    double ECmax = -1000000;
    double slope = 0;
};
PiperEcRange PiperComputeEcRange(const std::vector<double>& ecValues, const PiperScale& scale);
// "EC(mS/m): 10.0 - 40.0"
std::string PiperEcLegendLine(const PiperEcRange& range);

double PiperBubbleRadius(double EC, bool proportional, const PiperEcRange& range, const PiperScale& scale);

// How a site's bubbles are coloured: the palette's colour at its list
// position (the caller wraps a position past the palette's end), or the
// colour of its status against the standards.
struct PiperColour {
    bool FromStatus = false;
    SiteStatus Status = SiteStatus::None;
    int PalettePosition = 0;
};

struct PiperSite {
    std::string SiteName;
    PiperChemistry Chemistry;
    TSite Record;  // as read back from the "[DATA]" layer
};

struct PiperBubble {
    std::string SiteName;
    PiperSitePoints Points;
    double Radius = 0;
    PiperColour Colour;
};

struct PiperPlot {
    std::vector<std::string> LegendTitle;  // lines added to the legend's title
    std::vector<PiperBubble> Bubbles;
    // One line per listed site left out (a cation or anion sum of 0).
    std::vector<std::string> Skipped;
};

// The bubbles of the listed sites in list order. AStat is the statistic code
// (1 Min ... 4 Last) for the standards colour; APriField the primary field.
PiperPlot PiperPlotSites(const std::vector<PiperSite>& sites, const PiperScale& scale, bool proportionalEc,
                         bool standardDown, int AStat, const std::string& APriField);
