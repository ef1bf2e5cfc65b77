/*
 * Renders ChartView on screen and samples its pixels at points that mapToPixel gives, checking
 * bands, lines, bars, stacked bars, pies and their marks, radar rings, axis label formats,
 * deferred redraws and reset. Render fixes the size, builds the chart, shows it and lets events
 * run before grabbing, so every sample comes from a laid-out, painted view. Near compares colours
 * per channel with a small tolerance, and OverWhite gives the colour a half-transparent fill shows
 * over the white plot. Pie tests refresh again once the plot has its size, because that size
 * decides pie radius and mark room.
 */
#include "platform/chart/chart_view.h"
#include "platform/chart/pie_marks.h"

#include <QApplication>
#include <QChart>
#include <QFontMetricsF>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QPolarChart>
#include <QValueAxis>
#include <QXYSeries>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using chart::Axis;
using chart::BandTool;
using chart::BarSeries;
using chart::ChartView;
using chart::LineSeries;
using chart::PieSeries;

QImage Render(ChartView& view)
{
    // A fixed size keeps pixel positions comparable between runs; refresh comes before show so the
    // first paint already has the series.
    view.resize(640, 420);
    view.refresh();
    view.show();
    // Lets layout and painting happen before the grab; without it the image can be blank or stale.
    QApplication::processEvents();
    return view.grab().toImage();
}

QColor At(const QImage& image, QPointF p)
{
    // Floor picks the pixel that contains the point; for -0.5 a plain cast would give 0, floor
    // gives -1.
    return image.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

::testing::AssertionResult Near(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    // Alpha is ignored, and a tolerance of 3 per channel absorbs antialiasing and blending
    // rounding.
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.red() << ", " << actual.green() << ", "
                                         << actual.blue() << ") wanted (" << expected.red() << ", "
                                         << expected.green() << ", " << expected.blue() << ")";
}

// A half-transparent colour over the white plot.
QColor OverWhite(const QColor& c)
{
    // A 50% blend with white averages each channel: (185, 255, 185) becomes (220, 255, 220).
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

TEST(ChartView, BandsPaintUnderThePlotBetweenTheirLimitsOnTheirAxis)
{
    ChartView view;
    auto* line = view.create<LineSeries>();
    line->colour = Qt::blue;
    line->addXY(0, 90);
    line->addXY(10, 100);
    line->addXY(10, 0);  // fixes the left axis at 0 .. 100

    BandTool comply, exceed, off;
    comply.start = 40;  // limits in either order
    comply.end = 20;
    comply.colour = QColor(185, 255, 185);
    exceed.start = 60;
    exceed.end = 80;
    exceed.colour = QColor(255, 185, 185);
    off.start = 0;
    off.end = 100;
    off.colour = Qt::black;
    off.active = false;
    for (BandTool* band : {&comply, &exceed, &off}) {
        // Transparency 50 is the half blend that OverWhite models.
        band->transparency = 50;
        band->outlineVisible = false;
        view.attach(*band);
    }
    const QImage image = Render(view);

    const struct {
        double y;
        QColor colour;
    } cases[] = {
        {30, OverWhite(QColor(185, 255, 185))}, {21, OverWhite(QColor(185, 255, 185))},
        {39, OverWhite(QColor(185, 255, 185))}, {70, OverWhite(QColor(255, 185, 185))},
        {45, Qt::white},                        {10, Qt::white},
    };
    // Samples at x = 1 stay clear of the line, whose vertical part is at x = 10. Y 21 and 39 lie
    // inside the reversed 40..20 band, 45 between the bands, 10 below both; the inactive black
    // band covering 0..100 must not show anywhere.
    for (const auto& c : cases)
        EXPECT_TRUE(Near(At(image, view.mapToPixel({1, c.y})), c.colour)) << "at " << c.y;

    // The series is drawn above the bands.
    EXPECT_TRUE(Near(At(image, view.mapToPixel({10, 30})), Qt::blue));
}

TEST(ChartView, LinePointsLandWhereTheAxesPutThem)
{
    ChartView view;
    auto* left = view.create<LineSeries>();
    left->xDates = true;
    left->colour = Qt::red;
    left->penWidth = 3;
    left->addXY(43831, 5);    // 2020-01-01
    left->addXY(43862, 20);   // 2020-02-01
    left->addXY(43891.5, 8);  // 2020-03-01 noon

    // Inverted right axis: depth grows downwards.
    auto* right = view.create<LineSeries>();
    right->xDates = true;
    right->axis = Axis::Right;
    right->colour = QColor(0, 128, 0);
    right->pointsVisible = true;
    right->pointer = LineSeries::Pointer::Square;
    right->pointerSize = 4;
    right->addXY(43840, 100);
    right->addXY(43880, 300);
    view.look.right.inverted = true;
    const QImage image = Render(view);

    ASSERT_TRUE(view.bottomIsDate());
    for (const QPointF p : left->points())
        EXPECT_TRUE(Near(At(image, view.mapToPixel(p)), Qt::red)) << p.x();
    for (const QPointF p : right->points())
        EXPECT_TRUE(Near(At(image, view.mapToPixel(p, Axis::Right)), QColor(0, 128, 0))) << p.x();
    // With the right axis inverted, 100 maps nearer the top than 300.
    EXPECT_LT(view.mapToPixel({43840, 100}, Axis::Right).y(), view.mapToPixel({43880, 300}, Axis::Right).y());

    // Our mapping agrees with the chart's own for the date conversion.
    auto* qtLeft = qobject_cast<QXYSeries*>(view.chart()->series().at(0));
    ASSERT_NE(qtLeft, nullptr);
    const QPointF qt = view.chart()->mapToPosition(qtLeft->at(1), qtLeft);
    const QPointF ours = view.mapToPixel(left->points()[1]);
    // Half a pixel of agreement with the chart's own mapToPosition checks the date conversion
    // behind mapToPixel.
    EXPECT_NEAR(qt.x(), ours.x(), 0.5);
    EXPECT_NEAR(qt.y(), ours.y(), 0.5);
}

TEST(ChartView, BarsOnADateAxisAreRectanglesOfTheBarWidth)
{
    ChartView view;
    auto* bars = view.create<BarSeries>();
    bars->xDates = true;
    bars->colour = QColor(0, 162, 232);
    bars->addXY(43831, 50);  // 2020-01-01
    bars->addXY(43862, 80);  // 2020-02-01: 31 days later
    bars->addXY(43891, 30);  // 2020-03-01: 29 days later
    const QImage image = Render(view);

    // The bar width is 0.7 of the smallest gap between x values: gaps of 31 and 29 days give 0.7 *
    // 29 = 20.3.
    EXPECT_DOUBLE_EQ(view.barWidth(), 0.7 * 29);
    const double half = view.barWidth() / 2;
    for (const QPointF p : bars->points()) {
        // Edges are sampled at half the bar's height; 1.5 px inside must be bar colour, and 2 px
        // outside or 5 units above must not.
        const QPointF leftEdge = view.mapToPixel({p.x() - half, p.y() / 2});
        const QPointF rightEdge = view.mapToPixel({p.x() + half, p.y() / 2});
        EXPECT_TRUE(Near(At(image, view.mapToPixel({p.x(), p.y() / 2})), bars->colour));
        EXPECT_TRUE(Near(At(image, leftEdge + QPointF(1.5, 0)), bars->colour));
        EXPECT_TRUE(Near(At(image, rightEdge - QPointF(1.5, 0)), bars->colour));
        EXPECT_FALSE(Near(At(image, leftEdge - QPointF(2, 0)), bars->colour));
        EXPECT_FALSE(Near(At(image, rightEdge + QPointF(2, 0)), bars->colour));
        EXPECT_FALSE(Near(At(image, view.mapToPixel({p.x(), p.y() + 5})), bars->colour));
    }
}

TEST(ChartView, StackedBarsOfAGroupSitOnEachOther)
{
    // A value of 25 split at 10 and 20: normal 10, warning 10, exceed 5.
    ChartView view;
    // Parts 10, 10 and 5 stack to bands 0..10, 10..20 and 20..25, whose middles are 5, 15 and
    // 22.5; y 26 is above the top.
    const QColor colours[] = {Qt::blue, Qt::yellow, Qt::red};
    const double parts[] = {10, 10, 5};
    for (int i = 0; i < 3; ++i) {
        auto* s = view.create<BarSeries>();
        s->stacked = true;
        s->stackGroup = 0;
        s->colour = colours[i];
        s->xDates = true;
        s->addXY(43831, parts[i]);
        s->addXY(43862, parts[i]);
    }
    const QImage image = Render(view);
    const double middles[] = {5, 15, 22.5};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(At(image, view.mapToPixel({43831, middles[i]})), colours[i])) << i;
    EXPECT_FALSE(Near(At(image, view.mapToPixel({43831, 26})), Qt::red));
}

TEST(ChartView, PieSlicesTurnFromTheirStartAngle)
{
    ChartView view;
    auto* pie = view.create<PieSeries>();
    // Values 1, 1 and 2 give spans of 90, 90 and 180 degrees; with rotation 90 they run clockwise
    // from the right, so a covers 90..180, b 180..270 and c 270..450, hence the samples at 135,
    // 225, 0 and 60.
    pie->rotation = 90;
    pie->addSlice(1, "a", Qt::red);
    pie->addSlice(1, "b", Qt::green);
    pie->addSlice(2, "c", Qt::blue);
    const QImage image = Render(view);

    // One pie alone: centred in the plot, 0.7 of its smaller side across.
    const QRectF plot = view.chart()->plotArea();
    const QPointF centre = plot.center();
    const double radius = 0.7 * std::min(plot.width(), plot.height()) / 2;
    // Degrees clockwise from the top become an offset of (sin, -cos), since y grows downwards; 0.6
    // of the radius keeps samples off the rim.
    const auto at = [&](double degreesFromTop) {
        const double a = degreesFromTop * std::numbers::pi / 180;
        return centre + QPointF(std::sin(a), -std::cos(a)) * radius * 0.6;
    };
    EXPECT_TRUE(Near(At(image, at(135)), Qt::red));
    EXPECT_TRUE(Near(At(image, at(225)), Qt::green));
    EXPECT_TRUE(Near(At(image, at(0)), Qt::blue));
    EXPECT_TRUE(Near(At(image, at(60)), Qt::blue));
}

// Outside marks on leader lines: wherever small slices sit beside larger
// ones, no mark's box covers another's (boxes as the chart places them: out
// from the slice's rim by its arm, the text on the level part).
TEST(ChartView, PieMarksStandClearOfEachOther)
{
    const struct {
        const char* what;
        std::vector<double> values;
    } cases[] = {
        // Slices in reverse list order, as the pie command adds them.
        {"a thin slice between two larger ones", {12.9, 18.9, 1.9, 20.8, 24.9, 56.9}},
        {"three thin slices under the pie", {22, 1, 1.5, 1, 74.5}},
        {"even slices", {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChartView view;
        auto* pie = view.create<PieSeries>();
        pie->rotation = 90;
        pie->markDecimals = 2;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            pie->addSlice(c.values[i], QStringLiteral("P%1 mg/l").arg(i), QColor::fromHsv(int(i) * 40, 255, 255));
        // The first render lays out the plot; the resize, event processing and refresh rebuild the
        // pie at the smaller size whose room the marks depend on.
        Render(view);
        // A pie of the size the pie command gives a dozen sites; built again
        // now that the plot has its size, which decides the marks' room.
        view.resize(480, 340);
        QApplication::processEvents();
        view.refresh();
        const auto* drawn = qobject_cast<QPieSeries*>(view.chart()->series().at(0));
        ASSERT_NE(drawn, nullptr);
        const QRectF plot = view.chart()->plotArea();
        // The radius follows the chart's own rule: pieSize as a fraction of half the plot's
        // smaller side.
        const double radius = drawn->pieSize() * std::min(plot.width(), plot.height()) / 2;
        std::vector<QRectF> boxes;
        for (const QPieSlice* slice : drawn->slices()) {
            if (!slice->isLabelVisible())
                continue;
            const QFontMetricsF metrics(slice->labelFont());
            // Each mark sits at its slice's middle angle, sized by the label's font metrics, so
            // PieMarkBox yields the box the chart would place.
            const chart::PieMark mark{slice->startAngle() + slice->angleSpan() / 2,
                                      QSizeF(metrics.horizontalAdvance(slice->label()), metrics.height())};
            boxes.push_back(chart::PieMarkBox(mark, radius, slice->labelArmLengthFactor()));
        }
        // All marks must show, so overlap is not avoided by hiding any; every pair is then tested.
        EXPECT_EQ(boxes.size(), c.values.size()) << "every mark shown";
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "marks " << i << " and " << j;
    }
}

// A couple of dozen pies (the sites of a well field) keep marks: their values
// alone, on the slices large enough to carry one, clear of each other.
TEST(ChartView, TwoDozenPiesKeepTheValuesOfTheirLargerSlices)
{
    ChartView view;
    constexpr int kPies = 25;
    for (int k = 0; k < kPies; ++k) {
        auto* pie = view.create<PieSeries>();
        pie->title = QStringLiteral("BH%1").arg(k);
        pie->rotation = 90;
        pie->markDecimals = 2;
        // Of 30.5 in total, 0.5 is about 1.6%, so this slice loses its mark while 20 and 10 keep
        // theirs, shown as values with two decimals.
        pie->addSlice(0.5, "K mg/l", Qt::blue);    // under a twentieth of the pie
        pie->addSlice(20, "Mg mg/l", Qt::green);
        pie->addSlice(10, "Ca mg/l", Qt::red);
    }
    view.resize(1000, 640);
    view.refresh();
    view.show();
    QApplication::processEvents();
    // The second refresh uses the plot size the first show produced.
    view.refresh();  // now that the plot has its size
    const QList<QAbstractSeries*> drawn = view.chart()->series();
    ASSERT_EQ(drawn.size(), kPies);
    const QRectF plot = view.chart()->plotArea();
    // The first, middle and last pies cover both ends of the layout.
    for (int k : {0, kPies / 2, kPies - 1}) {
        SCOPED_TRACE(k);
        const auto* pie = qobject_cast<QPieSeries*>(drawn.at(k));
        ASSERT_NE(pie, nullptr);
        const QList<QPieSlice*> slices = pie->slices();
        EXPECT_FALSE(slices.at(0)->isLabelVisible());
        EXPECT_TRUE(slices.at(1)->isLabelVisible());
        EXPECT_TRUE(slices.at(2)->isLabelVisible());
        EXPECT_EQ(slices.at(1)->label(), QStringLiteral("20.00"));
        EXPECT_EQ(slices.at(2)->label(), QStringLiteral("10.00"));
        const double radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
        // Radius above 15 px makes sure the pies were not shrunk to dots to make room.
        EXPECT_GT(radius, 15.0);
        std::vector<QRectF> boxes;
        for (const QPieSlice* slice : slices)
            if (slice->isLabelVisible()) {
                const QFontMetricsF metrics(slice->labelFont());
                const chart::PieMark mark{slice->startAngle() + slice->angleSpan() / 2,
                                          QSizeF(metrics.horizontalAdvance(slice->label()), metrics.height())};
                boxes.push_back(chart::PieMarkBox(mark, radius, slice->labelArmLengthFactor()));
            }
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_FALSE(boxes[0].intersects(boxes[1]));
    }
}

// Hundreds of pies (a selection of many sites) are all drawn, small and
// without marks, each at the centre of its cell.
TEST(ChartView, ManyPiesAreAllDrawnInTheirCells)
{
    ChartView view;
    constexpr int kPies = 300;
    for (int k = 0; k < kPies; ++k) {
        auto* pie = view.create<PieSeries>();
        pie->title = QStringLiteral("BH%1").arg(k);
        // Marks are asked for, yet with 300 pies none may show.
        pie->marksVisible = true;
        pie->markDecimals = 2;
        pie->addSlice(10.25, "Na mg/l", Qt::red);
    }
    Render(view);
    view.refresh();  // now that the plot has its size, which decides the grid
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    const QList<QAbstractSeries*> drawn = view.chart()->series();
    ASSERT_EQ(drawn.size(), kPies);
    const QRectF plot = view.chart()->plotArea();
    for (int k : {0, 1, kPies / 2, kPies - 1}) {
        SCOPED_TRACE(k);
        const auto* pie = qobject_cast<QPieSeries*>(drawn.at(k));
        ASSERT_NE(pie, nullptr);
        const double radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
        EXPECT_GT(radius, 2.0);
        EXPECT_FALSE(pie->slices().at(0)->isLabelVisible());
        // Position fractions place the pie's centre within the plot rectangle.
        const QPointF centre(plot.left() + pie->horizontalPosition() * plot.width(),
                             plot.top() + pie->verticalPosition() * plot.height());
        EXPECT_TRUE(plot.contains(centre));
        // Clear of the slice's edge, which runs up from the centre.
        EXPECT_TRUE(Near(At(image, centre + QPointF(radius, radius) * 0.4), Qt::red));
    }
}

// The radar's rings are labelled with round values whatever its largest
// value: 78.7 gives rings at 0, 20, 40, 60 and 80.
TEST(ChartView, RadarRingsStandAtRoundValues)
{
    const struct {
        std::vector<double> values;
        double rim;
        int rings;
    } cases[] = {{{78.7, 27.5, 23.4}, 80, 5}, {{3, 1, 2}, 3, 4}, {{0, 0, 0}, 1, 6}, {{1234, 10, 5}, 1500, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.front());
        ChartView view;
        auto* radar = view.create<chart::RadarSeries>();
        for (std::size_t i = 0; i < c.values.size(); ++i)
            radar->add(c.values[i], QStringLiteral("P%1").arg(i));
        Render(view);
        auto* polar = qobject_cast<QPolarChart*>(view.chart());
        ASSERT_NE(polar, nullptr);
        const QList<QAbstractAxis*> radial = polar->axes(QPolarChart::PolarOrientationRadial);
        ASSERT_EQ(radial.size(), 1);
        const auto* axis = qobject_cast<QValueAxis*>(radial.front());
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->min(), 0);
        EXPECT_DOUBLE_EQ(axis->max(), c.rim);
        EXPECT_EQ(axis->tickCount(), c.rings);
    }
}

TEST(ChartView, ChangedValuesAreDrawnOnceTheCurrentEventEnds)
{
    // A graph whose points are replaced after an edit redraws without being asked.
    ChartView view;
    auto* line = view.create<LineSeries>();
    line->addXY(1, 1);
    view.refresh();
    line->clear();
    line->addXY(1, 2);
    line->addXY(2, 3);
    // No refresh follows the edit; the redraw must come from processing pending events alone.
    QApplication::processEvents();
    auto* drawn = qobject_cast<QXYSeries*>(view.chart()->series().at(0));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->points(), QList<QPointF>({{1, 2}, {2, 3}}));
}

// Axis numbers are written out, thousands grouped, with the decimals their
// step needs: a flow of millions reads 6,000,000, not 6e+06.
TEST(ChartView, AxisNumbersArePlainWithThousandsGrouped)
{
    const struct {
        double low, high;
        const char* format;  // of the left axis' labels
        double sample;
        const char* shown;
    } cases[] = {
        {0, 6e6, "%.0f", 6e6, "6,000,000"},
        {0, 2.5, "%.1f", 1.5, "1.5"},
        {0, 0.04, "%.2f", 0.01, "0.01"},
    };
    for (const auto& c : cases) {
        ChartView view;
        auto* line = view.create<LineSeries>();
        line->addXY(0, c.low);
        line->addXY(1, c.high);
        Render(view);
        const auto* left = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Vertical).at(0));
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->labelFormat(), QString::fromLatin1(c.format)) << c.high;
        // Thousands grouping comes from the chart's locale only when localizeNumbers is on; the
        // expected "6,000,000" needs a locale grouping with commas.
        EXPECT_TRUE(view.chart()->localizeNumbers());
        // The digit after "%." is the decimal count: "%.2f" gives 2; this reads only single-digit
        // formats.
        const int decimals = QString::fromLatin1(c.format).mid(2, 1).toInt();
        EXPECT_EQ(view.chart()->locale().toString(c.sample, 'f', decimals), QString::fromLatin1(c.shown));
    }
}

TEST(ChartView, ResetDetachesKeptObjectsFreesTheRestAndRestoresTheLook)
{
    ChartView view;
    LineSeries kept;
    kept.addXY(1, 2);
    BandTool band;
    band.colour = Qt::red;
    band.start = 0;
    band.end = 10;
    // Attached objects belong to the test's stack, while created ones belong to the view, as the
    // test name says reset frees them.
    view.attach(kept);
    view.attach(band);
    auto* made = view.create<LineSeries>();
    made->addXY(1, 1);
    view.look.titleVisible = true;
    view.look.title = "Time Series Ca";
    view.look.bottom.title = "Time (hrs)";
    view.look.left.title = "Drawdown (mbgl)";
    view.look.right.gridVisible = true;
    view.look.left.inverted = true;
    view.look.wallsVisible = false;
    Render(view);

    // The shell's reset: its own objects first, then everything else.
    view.detach(kept);
    view.detach(band);
    view.reset();
    const QImage image = Render(view);

    EXPECT_EQ(kept.parentChart(), nullptr);
    EXPECT_EQ(kept.points().size(), 1u);
    EXPECT_EQ(band.parentChart(), nullptr);
    EXPECT_TRUE(view.series().empty());
    EXPECT_TRUE(view.bands().empty());
    EXPECT_TRUE(view.chart()->series().isEmpty());
    EXPECT_FALSE(view.look.titleVisible);
    // The title text survives reset but is hidden, while axis titles are cleared and fonts, grids,
    // inversion and walls return to defaults.
    EXPECT_EQ(view.look.title, "Time Series Ca");
    // No axis keeps the title of the chart before.
    EXPECT_TRUE(view.look.bottom.title.isEmpty());
    EXPECT_TRUE(view.look.left.title.isEmpty());
    EXPECT_TRUE(view.look.titleFont.bold());
    EXPECT_EQ(view.look.titleFont.pointSize(), 12);
    EXPECT_FALSE(view.look.right.gridVisible);
    EXPECT_FALSE(view.look.left.inverted);
    EXPECT_TRUE(view.look.wallsVisible);
    EXPECT_TRUE(view.chart()->title().isEmpty());
    // No band or series remains, so the plot is plain white here.
    EXPECT_TRUE(Near(At(image, view.mapToPixel({0.3, 0.3})), Qt::white));

    // A kept series outlives a reset it was not detached from, and a radar
    // chart gives way to the plain one again.
    view.attach(kept);
    auto* radar = view.create<chart::RadarSeries>();
    radar->add(1, "Ca");
    radar->add(2, "Mg");
    radar->add(3, "Na");
    Render(view);
    // A radar series switches the view to a polar chart, and the reset at 786 must bring back the
    // plain chart.
    EXPECT_NE(qobject_cast<QPolarChart*>(view.chart()), nullptr);
    view.reset();
    Render(view);
    EXPECT_EQ(kept.parentChart(), nullptr);
    EXPECT_EQ(qobject_cast<QPolarChart*>(view.chart()), nullptr);
}

}  // namespace
