/*
 * Computes Piper diagram geometry in chart units. The cation triangle spans x 0 to 1, and the
 * anion triangle is shifted right by kPiperAnionOffset, with the diamond above and between them.
 * Piper() builds the shared trigonometric constants once, on first use. Both the grid builder and
 * the point calculations read these constants. PiperPlotSites ties the plotting steps together. It
 * can derive an EC range for bubble radii, turns each site's ions into three points, sizes and
 * colours a bubble, and records any site it cannot place. Grid building and site plotting are
 * independent of each other.
 */
#include "app/monitoring/calc/piper_geometry.h"

#include "base/number_format.h"

#include <cmath>

namespace {

// This is a 20 % step. With kPiperGridCount 4 the lines fall at 0 to 80 %.
constexpr double kStep = 0.2;

// The mg per meq of each ion.
constexpr double kCa = 20.04;
constexpr double kMg = 12.155;
constexpr double kNa = 22.99;
constexpr double kK = 39.10;
constexpr double kPAlk = 30.005;
constexpr double kMAlk = 61.018;
constexpr double kCl = 35.45;
constexpr double kSO4 = 48.03;
constexpr double kNO3 = 62.0;

PiperConstants makeConstants()
{
    // The angle and its functions are worked out in extended precision from
    // π as 3.141592, as the diagram has always been drawn; only the tangent
    // is a double computation.
    const long double A = 3.141592L / 3;
    PiperConstants c{};
    c.A = static_cast<double>(A);
    c.cosA = static_cast<double>(std::cos(A));
    c.sinA = static_cast<double>(std::sin(A));
    c.sinHalfA = static_cast<double>(std::sin(A / 2));
    c.tanA = std::tan(static_cast<double>(A));
    // sqrt3 is exact, while sinA comes from the approximate π. Triangle heights built from sqrt3/2
    // can therefore differ slightly from sinA.
    c.sqrt3 = std::sqrt(3.0);
    return c;
}

// A family is one set of parallel grid lines. line maps t = 1 − 0.2i and m = 0.2i to the two ends
// of the i-th line, and label places that line's percentage text.
struct Family {
    const char* linePrefix;
    const char* labelPrefix;
    PiperRect (*line)(double t, double m);
    PiperRect (*label)(const PiperRect& line);
};

// A box two offsets deep under the bottom axis, at the line's lower end.
PiperRect below(const PiperRect& l)
{
    return {l.X0 + kPiperLabelOffset, -2 * kPiperLabelOffset, l.X0, 0};
}
// A box just above the line's upper end.
PiperRect atTop(const PiperRect& l)
{
    return {l.X1, l.Y1, l.X1 + kPiperLabelOffset, l.Y1 + 2 * kPiperLabelOffset};
}
// A zero-height box ending at the line's left end.
PiperRect leftOf(const PiperRect& l)
{
    return {l.X0 - 2 * kPiperLabelOffset, l.Y0, l.X0, l.Y0};
}

// At i = 0 the Ca line runs from (1,0) to about (0.5,0.866), which is the right side. The Na+K
// line runs from (0,0) up to the apex, the left side. The Mg line lies along the base.
const Family kCation[] = {
    {"Ca ", "Ca ",
     [](double t, double) -> PiperRect { return {t, 0, t - Piper().cosA * t, Piper().sinA * t}; }, below},
    {"Na+K ", "Mg ",
     [](double t, double m) -> PiperRect { return {m, 0, Piper().cosA * t + m, Piper().sinA * t}; }, atTop},
    {"Mg ", "Mg ",
     [](double, double m) -> PiperRect {
         return {Piper().sinHalfA * m, Piper().sinA * m, 1 - Piper().sinHalfA * m, Piper().sinA * m};
     },
     leftOf},
};

const Family kAnion[] = {
    {"T.Alk ", "T.Alk ",
     [](double t, double m) -> PiperRect {
         // 2.2 is the anion triangle's right corner (1 + kPiperAnionOffset). The lines mirror the
         // cation families, each shifted by the offset.
         return {2.2 - m, 0, t + kPiperAnionOffset - Piper().cosA * t, Piper().sinA * t};
     },
     below},
    {"Cl+NO3 ", "Cl ",
     [](double t, double m) -> PiperRect {
         return {m + kPiperAnionOffset, 0, Piper().cosA * t + m + kPiperAnionOffset, Piper().sinA * t};
     },
     atTop},
    {"SO4 ", "SO4 ",
     [](double, double m) -> PiperRect {
         return {Piper().sinHalfA * m + kPiperAnionOffset, Piper().sinA * m, 2.2 - Piper().sinHalfA * m,
                 Piper().sinA * m};
     },
     leftOf},
};

// Line i = 0 is always added and flagged as a side, so without grid lines each triangle still gets
// its three sides. Labels start at i = 1, which leaves 0 % unlabelled.
void addFamily(PiperGrid& grid, const Family& family, bool showGridLines)
{
    for (int i = 0; i <= kPiperGridCount; ++i) {
        const double t = 1 - kStep * i;
        const double m = kStep * i;
        const std::string p = FormatGeneral(i * kStep * 100);
        const PiperRect line = family.line(t, m);
        if (showGridLines || i == 0)
            grid.Shapes.push_back({PiperShapeKind::Line, family.linePrefix + p + "% Line", {}, line, i == 0});
        if (i > 0)
            grid.Shapes.push_back(
                {PiperShapeKind::Label, family.labelPrefix + p + "% Label", p + "%", family.label(line), false});
    }
}

void addCaption(PiperGrid& grid, const char* title, const char* text, PiperRect rect)
{
    grid.Shapes.push_back({PiperShapeKind::Caption, title, text, rect, false});
}

} // namespace

const PiperConstants& Piper()
{
    static const PiperConstants constants = makeConstants();
    return constants;
}

// Shapes are added in the order that PiperGrid documents. h is the height of a triangle with side
// 1.
PiperGrid PiperBuildGrid(bool showGridLines)
{
    const double o = kPiperLabelOffset;
    const double h = Piper().sqrt3 / 2;
    const double a = kPiperAnionOffset;
    PiperGrid grid;
    for (const Family& family : kCation)
        addFamily(grid, family, showGridLines);
    addCaption(grid, "Ca Label", "Ca", {-2 * o, -3 * o, o, 0});
    addCaption(grid, "Na Label", "Na+K", {1 - o, -4 * o, 1 + o, 0});
    addCaption(grid, "Mg Label", "Mg", {0.5 - o, h, 0.5 + o, h + 4 * o});
    for (const Family& family : kAnion)
        addFamily(grid, family, showGridLines);
    addCaption(grid, "T.Alk Label", "T.Alk", {a - o, -4 * o, a + o, 0});
    addCaption(grid, "Cl Label", "Cl+NO3", {a + 1 - 2 * o, -3 * o, a + 1 + 2 * o, 0});
    addCaption(grid, "SO4 Label", "SO4", {a + 0.5 - o, h, a + 0.5 + o, h + 4 * o});
    PiperRect diamond;
    // With an offset of 1.2, the box spans x 0.6 to 1.6 and y about 0.173 to 1.905. This centres a
    // 60° rhombus of side 1 on x 1.1. Its lower tip sits where the triangles' inner sides meet
    // above the gap.
    diamond.X0 = 0.5 + Piper().sinHalfA * (a - 1);
    diamond.Y0 = Piper().sinA * (a - 1);
    diamond.X1 = diamond.X0 + 1;
    diamond.Y1 = diamond.Y0 + Piper().sqrt3;
    grid.Shapes.push_back({PiperShapeKind::Diamond, "Diamond", {}, diamond, false});
    return grid;
}

PiperScale PiperComputeScale(int chartWidth, int chartHeight)
{
    // A chart with no height yet (hidden) is scaled as one pixel high rather
    // than dividing by zero.
    const double height = chartHeight > 0 ? chartHeight : 1;
    PiperScale s;
    // The numerator is the diamond's top, about 1.905, so the full diagram height fills the chart
    // height. Example: 400 px high and 600 px wide gives k ≈ 0.00476 and margin ≈ (2.857 − 2.2)/2
    // ≈ 0.33, centring the base.
    s.k = (Piper().sinA * (kPiperAnionOffset - 1) + Piper().sqrt3) / height;
    s.margin = (chartWidth * s.k - 2.2) / 2;
    s.Rmin = 5 * s.k;
    s.Rmax = 15 * s.k;
    return s;
}

std::optional<PiperSitePoints> PiperPointsOf(const PiperChemistry& c)
{
    // Dividing mg/l by the mg per meq gives meq/l, so the ions compare by charge.
    const double Ca = c.Ca / kCa;
    const double Mg = c.Mg / kMg;
    const double Na = c.Na / kNa;
    const double K = c.K / kK;
    const double PAlk = c.PAlk / kPAlk;
    const double MAlk = c.MAlk / kMAlk;
    // Nitrate shares the chloride corner, as its caption says.
    const double Cl = c.Cl / kCl + c.NO3 / kNO3;
    const double SO4 = c.SO4 / kSO4;
    const double S = Ca + Na + K + Mg;
    const double T = PAlk + MAlk + Cl + SO4;
    // A zero sum would divide by zero in the fractions below. The caller reports such a site
    // instead of plotting it.
    if (S == 0 || T == 0)
        return std::nullopt;
    const double h = Piper().sqrt3 / 2;
    PiperSitePoints points;
    const double a = Ca / S;
    const double b = (Na + K) / S;
    const double cc = Mg / S;
    // These are ternary coordinates. Pure Ca maps to (0,0), pure Na+K to (1,0), and pure Mg to
    // (0.5,h).
    points.Cation = {((2 * b + cc) * 0.5) / (a + b + cc), (h * cc) / (a + b + cc)};
    const double a2 = (PAlk + MAlk) / T;
    const double b2 = Cl / T;
    const double c2 = SO4 / T;
    points.Anion = {((2 * b2 + c2) * 0.5) / (a2 + b2 + c2) + kPiperAnionOffset, (h * c2) / (a2 + b2 + c2)};
    // The two triangles' projections meet in the diamond. Pure Na+K with pure alkalinity gives d =
    // 0.1, the lower tip (1.1, 0.17). Neither gives d = 1.1, the top (1.1, 1.905).
    const double d = (1 + kPiperAnionOffset - a2 - b) / 2;
    points.Diamond = {b + d, Piper().tanA * d};
    return points;
}

PiperEcRange PiperComputeEcRange(const std::vector<double>& ecValues, const PiperScale& scale)
{
    PiperEcRange range;
    // The sentinels start inverted, so the first value sets both ends. An empty list leaves them
    // inverted.
    for (const double v : ecValues) {
        if (v > range.ECmax)
            range.ECmax = v;
        if (v < range.ECmin)
            range.ECmin = v;
    }
    // When every EC is equal the slope is 0, so each bubble gets Rmin.
    range.slope = range.ECmax - range.ECmin == 0 ? 0 : (scale.Rmax - scale.Rmin) / (range.ECmax - range.ECmin);
    return range;
}

std::string PiperEcLegendLine(const PiperEcRange& range)
{
    return "EC(mS/m): " + FormatFixedC(range.ECmin, 1) + " - " + FormatFixedC(range.ECmax, 1);
}

// Radius grows linearly from Rmin to Rmax. Example: EC 10 to 40 gives EC 25 a radius of 5k + 15 ×
// 10k/30 = 10k pixels' worth. The two ends are pinned exactly, whatever the rounding in the
// product.
double PiperBubbleRadius(double EC, bool proportional, const PiperEcRange& range, const PiperScale& scale)
{
    if (!proportional)
        return scale.Rmin;
    double r = scale.Rmin + (EC - range.ECmin) * range.slope;
    if (EC == range.ECmin)
        r = scale.Rmin;
    if (EC == range.ECmax)
        r = scale.Rmax;
    return r;
}

PiperPlot PiperPlotSites(const std::vector<PiperSite>& sites, const PiperScale& scale, bool proportionalEc,
                         bool standardDown, int AStat, const std::string& APriField)
{
    PiperPlot plot;
    if (standardDown)
        plot.LegendTitle.push_back("Evaluate: " + APriField);
    PiperEcRange range;
    if (proportionalEc) {
        // The range covers every listed site, including those skipped below for a zero sum.
        std::vector<double> ec;
        for (const PiperSite& site : sites)
            ec.push_back(site.Chemistry.EC);
        range = PiperComputeEcRange(ec, scale);
        plot.LegendTitle.push_back(PiperEcLegendLine(range));
    }
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const PiperSite& site = sites[i];
        const std::optional<PiperSitePoints> points = PiperPointsOf(site.Chemistry);
        if (!points) {
            // One site without cations or anions in the window must not drop the sites after it.
            plot.Skipped.push_back("Site " + site.SiteName
                                   + " has a cation or anion sum of 0 in the date window and is not plotted.");
            continue;
        }
        PiperBubble bubble;
        bubble.SiteName = site.SiteName;
        bubble.Points = *points;
        bubble.Radius = PiperBubbleRadius(site.Chemistry.EC, proportionalEc, range, scale);
        // The position is the list index, skipped sites included, so each site's colour does not
        // depend on which other sites could be placed.
        bubble.Colour.PalettePosition = static_cast<int>(i);
        if (standardDown) {
            bubble.Colour.FromStatus = true;
            bubble.Colour.Status = SiteEvaluateStandard(site.Record, AStat, true);
        }
        plot.Bubbles.push_back(std::move(bubble));
    }
    return plot;
}
