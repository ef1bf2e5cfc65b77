/*
 * Checks the Piper diagram geometry. It covers the angle constants, and the grid of lines, labels,
 * captions and the central diamond in coordinates where a triangle's side is 1. It also covers the
 * uniform scale for a drawing area, the points a water's ion chemistry projects to in the cation
 * triangle, the anion triangle and the diamond, and the sizing and colouring of site bubbles. The
 * helpers count grid shapes by kind and find them by title, and `site` builds a test site with
 * fixed chemistry and a given EC.
 */
#include "app/monitoring/calc/piper_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

int count(const PiperGrid& grid, PiperShapeKind kind)
{
    return static_cast<int>(std::count_if(grid.Shapes.begin(), grid.Shapes.end(),
                                          [&](const PiperShape& s) { return s.Kind == kind; }));
}

// Takes the first shape with exactly this title. It throws when none exists, so a missing title
// fails the test instead of dereferencing the end iterator.
const PiperShape& shape(const PiperGrid& grid, const std::string& title)
{
    const auto it = std::find_if(grid.Shapes.begin(), grid.Shapes.end(),
                                 [&](const PiperShape& s) { return s.Title == title; });
    if (it == grid.Shapes.end())
        throw std::runtime_error("no shape " + title);
    return *it;
}

// A is close to, but not exactly, π/3: cosA differs from 0.5 in the seventh decimal, so tanA and
// the true root sqrt3 differ in the seventh digit too.
TEST(PiperGeometry, Constants)
{
    EXPECT_NEAR(Piper().A, 1.0471973333, 1e-10);
    EXPECT_NEAR(Piper().cosA, 0.5000001887, 1e-10);
    EXPECT_NEAR(Piper().sinA, 0.8660252949, 1e-10);
    EXPECT_NEAR(Piper().sinHalfA, 0.4999999057, 1e-10);
    EXPECT_NEAR(Piper().tanA, 1.7320499361, 1e-10);
    EXPECT_NEAR(Piper().sqrt3, 1.7320508076, 1e-10);
}

TEST(PiperGeometry, GridLinesLabelsCaptionsAndDiamond)
{
    const PiperGrid full = PiperBuildGrid(true);
    const PiperGrid sides = PiperBuildGrid(false);
    // Both grids share 24 labels, 6 captions and one diamond. The full grid adds 24 inner lines to
    // the 6 side lines, and the reduced grid keeps only the lines flagged Side.
    EXPECT_EQ(count(full, PiperShapeKind::Line), 30);
    EXPECT_EQ(count(sides, PiperShapeKind::Line), 6);
    for (const PiperShape& s : sides.Shapes) {
        if (s.Kind == PiperShapeKind::Line) {
            EXPECT_TRUE(s.Side) << s.Title;
        }
    }
    for (const PiperGrid* grid : {&full, &sides}) {
        EXPECT_EQ(count(*grid, PiperShapeKind::Label), 24);
        EXPECT_EQ(count(*grid, PiperShapeKind::Caption), 6);
        EXPECT_EQ(count(*grid, PiperShapeKind::Diamond), 1);
        for (const PiperShape& s : grid->Shapes)
            EXPECT_NE(s.Text, "100%");
    }

    EXPECT_FALSE(shape(full, "Ca 20% Line").Side);
    EXPECT_TRUE(shape(full, "Ca 0% Line").Side);
    EXPECT_EQ(shape(full, "Ca 80% Label").Text, "80%");
    EXPECT_EQ(shape(full, "SO4 60% Label").Text, "60%");
    // The sodium-plus-potassium labels carry the magnesium prefix.
    EXPECT_EQ(std::count_if(full.Shapes.begin(), full.Shapes.end(),
                            [](const PiperShape& s) { return s.Title == "Mg 20% Label"; }),
              2);

    // Calcium line at 20 %: from (0.8, 0) up the left side's parallel; its label below the base.
    const PiperShape& ca = shape(full, "Ca 20% Line");
    // The 20 % calcium line starts on the base at x = 1 - 0.2 = 0.8 and runs parallel to the left
    // side for a length of 0.8, ending at (0.8 - cosA·0.8, sinA·0.8).
    EXPECT_NEAR(ca.Rect.X0, 0.8, 1e-12);
    EXPECT_NEAR(ca.Rect.X1, 0.8 - Piper().cosA * 0.8, 1e-12);
    EXPECT_NEAR(ca.Rect.Y1, Piper().sinA * 0.8, 1e-12);
    const PiperShape& caLabel = shape(full, "Ca 20% Label");
    EXPECT_NEAR(caLabel.Rect.X0, 0.85, 1e-12);
    EXPECT_NEAR(caLabel.Rect.Y0, -0.1, 1e-12);
    // Anion sides meet at the top corner (1.7, √3/2).
    const PiperShape& alk = shape(full, "T.Alk 0% Line");
    // The anion triangle's right corner lies at x = 2.2, and its left side rises from there by
    // cosA to about 1.7.
    EXPECT_NEAR(alk.Rect.X0, 2.2, 1e-12);
    EXPECT_NEAR(alk.Rect.X1, 2.2 - Piper().cosA, 1e-12);

    const PiperShape& cl = shape(full, "Cl Label");
    EXPECT_EQ(cl.Text, "Cl+NO3");
    EXPECT_NEAR(cl.Rect.X0, 2.1, 1e-12);
    EXPECT_NEAR(cl.Rect.Y0, -0.15, 1e-12);
    EXPECT_NEAR(cl.Rect.X1, 2.3, 1e-12);
    EXPECT_NEAR(shape(full, "Mg Label").Rect.Y1, std::sqrt(3.0) / 2 + 0.2, 1e-12);

    // The diamond is the last shape. Its box is 1 wide, from 0.6 to 1.6, and its height 1.9053 -
    // 0.1732 is about √3.
    const PiperRect& d = full.Shapes.back().Rect;
    EXPECT_EQ(full.Shapes.back().Title, "Diamond");
    EXPECT_NEAR(d.X0, 0.6, 1e-6);
    EXPECT_NEAR(d.Y0, 0.1732, 1e-4);
    EXPECT_NEAR(d.X1, 1.6, 1e-6);
    EXPECT_NEAR(d.Y1, 1.9053, 1e-4);
}

TEST(PiperGeometry, UniformScale)
{
    // k is about 1.9053 drawing units, the height up to the diamond's top, divided by the second
    // argument. The bubble radii are 5 and 15 of those units.
    const PiperScale s = PiperComputeScale(1000, 500);
    EXPECT_NEAR(s.k, 1.9052558665 / 500, 1e-12);
    EXPECT_NEAR(s.margin, 0.8053, 5e-5);
    EXPECT_NEAR(s.Rmin, 5 * s.k, 1e-15);
    EXPECT_NEAR(s.Rmax, 15 * s.k, 1e-15);
    // A zero second argument must still give a finite margin.
    EXPECT_TRUE(std::isfinite(PiperComputeScale(1000, 0).margin));
}

TEST(PiperGeometry, SitePoints)
{
    // 40.08 and 24.31 are the molar masses of calcium and magnesium, so they carry equal charge.
    // The cation point therefore sits halfway up the left side, at (0.25, √3/4).
    PiperChemistry c;
    c.Ca = 40.08;
    c.Mg = 24.31;
    c.Cl = 35.45;
    const auto p = PiperPointsOf(c);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->Cation.X, 0.25, 1e-12);
    EXPECT_NEAR(p->Cation.Y, std::sqrt(3.0) / 4, 1e-12);
    // Chloride only: the anion triangle's right corner.
    EXPECT_NEAR(p->Anion.X, 2.2, 1e-12);
    EXPECT_NEAR(p->Anion.Y, 0, 1e-12);

    // Calcium bicarbonate water lies on the diamond's left corner, sodium
    // chloride water on its right corner.
    const PiperRect d = PiperBuildGrid(false).Shapes.back().Rect;
    // A single cation and a single anion put the point on a corner of the diamond, at the height
    // of its middle.
    PiperChemistry caHco3;
    caHco3.Ca = 20;
    caHco3.MAlk = 61;
    PiperChemistry naCl;
    naCl.Na = 23;
    naCl.Cl = 35;
    const auto left = PiperPointsOf(caHco3);
    const auto right = PiperPointsOf(naCl);
    ASSERT_TRUE(left && right);
    EXPECT_NEAR(left->Diamond.X, d.X0, 1e-6);
    EXPECT_NEAR(left->Diamond.Y, (d.Y0 + d.Y1) / 2, 1e-5);
    EXPECT_NEAR(right->Diamond.X, d.X1, 1e-6);
    EXPECT_NEAR(right->Diamond.Y, (d.Y0 + d.Y1) / 2, 1e-5);

    // Without any cation, or without any anion, no points come back.
    PiperChemistry noCations;
    noCations.Cl = 10;
    EXPECT_FALSE(PiperPointsOf(noCations));
    PiperChemistry noAnions;
    noAnions.Ca = 10;
    EXPECT_FALSE(PiperPointsOf(noAnions));
}

// Sets calcium 40 and chloride 30 unless chemistry is false; EC is set either way.
PiperSite site(const std::string& name, double EC, bool chemistry = true)
{
    PiperSite s;
    s.SiteName = name;
    if (chemistry) {
        s.Chemistry.Ca = 40;
        s.Chemistry.Cl = 30;
    }
    s.Chemistry.EC = EC;
    SiteInit(name, "", "B", "EC mS/m", s.Record);
    return s;
}

TEST(PiperGeometry, BubblesOfTheListedSites)
{
    const PiperScale scale = PiperComputeScale(1000, 500);

    // A site without chemistry is skipped and reported; the sites after it still plot.
    const PiperPlot plot = PiperPlotSites({site("A", 10), site("Dry", 20, false), site("C", 40)}, scale, true,
                                          false, 4, "EC mS/m");
    ASSERT_EQ(plot.Bubbles.size(), 2u);
    EXPECT_EQ(plot.Bubbles[0].SiteName, "A");
    EXPECT_EQ(plot.Bubbles[1].SiteName, "C");
    // C keeps palette position 2, its place in the list given, even though Dry before it was
    // skipped.
    EXPECT_EQ(plot.Bubbles[1].Colour.PalettePosition, 2);
    EXPECT_FALSE(plot.Bubbles[1].Colour.FromStatus);
    ASSERT_EQ(plot.Skipped.size(), 1u);
    EXPECT_NE(plot.Skipped[0].find("Dry"), std::string::npos);
    EXPECT_EQ(plot.LegendTitle, (std::vector<std::string>{"EC(mS/m): 10.0 - 40.0"}));
    // With sizing on, the lowest EC gets Rmin and the highest gets Rmax.
    EXPECT_EQ(plot.Bubbles[0].Radius, scale.Rmin);
    EXPECT_EQ(plot.Bubbles[1].Radius, scale.Rmax);

    // The range is taken over every listed site, the skipped one included.
    const PiperEcRange range = PiperComputeEcRange({10, 20, 40}, scale);
    // EC 20 in the range 10 to 40 gives Rmin + (20 - 10) / (40 - 10) of the span. With sizing off,
    // the radius stays at Rmin.
    EXPECT_NEAR(PiperBubbleRadius(20, true, range, scale), scale.Rmin + 10 * (scale.Rmax - scale.Rmin) / 30, 1e-15);
    EXPECT_EQ(PiperBubbleRadius(20, false, range, scale), scale.Rmin);
    const PiperEcRange same = PiperComputeEcRange({12, 12}, scale);
    // When every EC is equal the slope is 0 and the radius is Rmax. With no values, the legend
    // shows the untouched starting bounds.
    EXPECT_EQ(same.slope, 0);
    EXPECT_EQ(PiperBubbleRadius(12, true, same, scale), scale.Rmax);
    EXPECT_EQ(PiperEcLegendLine(PiperComputeEcRange({}, scale)), "EC(mS/m): 1000000.0 - -1000000.0");

    EXPECT_TRUE(PiperPlotSites({}, scale, false, false, 4, "EC mS/m").LegendTitle.empty());
}

TEST(PiperGeometry, ColoursFromTheStandards)
{
    const PiperScale scale = PiperComputeScale(1000, 500);
    struct Case {
        double AbsLo, RecLo, RecHi, AbsHi, v;
        SiteStatus status;
    };
    // With limits 2, 5, 10 and 20, a maximum below 2 or above 20 exceeds, and one from 2 to 5 or
    // above 10 up to 20 warns. Exactly 10 complies and exactly 20 warns. All-negative limits, and
    // a maximum of 0, give no status.
    const Case cases[] = {
        {-1, -1, -1, -1, 7, SiteStatus::None}, {2, 5, 10, 20, 1, SiteStatus::Exceed},
        {2, 5, 10, 20, 3, SiteStatus::Warning}, {2, 5, 10, 20, 7, SiteStatus::Comply},
        {2, 5, 10, 20, 15, SiteStatus::Warning}, {2, 5, 10, 20, 25, SiteStatus::Exceed},
        {2, 5, 10, 20, 10, SiteStatus::Comply}, {2, 5, 10, 20, 20, SiteStatus::Warning},
        {2, 5, 10, 20, 0, SiteStatus::None},
    };
    for (const Case& c : cases) {
        PiperSite s = site("A", 10);
        s.Record.AbsLo = c.AbsLo;
        s.Record.RecLo = c.RecLo;
        s.Record.RecHi = c.RecHi;
        s.Record.AbsHi = c.AbsHi;
        s.Record.Max = c.v;
        const PiperPlot plot = PiperPlotSites({s}, scale, false, true, 2, "EC mS/m");
        ASSERT_EQ(plot.Bubbles.size(), 1u);
        EXPECT_TRUE(plot.Bubbles[0].Colour.FromStatus);
        EXPECT_EQ(plot.Bubbles[0].Colour.Status, c.status) << c.v;
        EXPECT_EQ(plot.LegendTitle, (std::vector<std::string>{"Evaluate: EC mS/m"}));
    }
}

} // namespace
