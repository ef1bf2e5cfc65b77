// Rendering into an image, checked by sampling pixels at positions the viewer's
// own transform gives: markers, areas, transparency, selection, labels, charts,
// pixel layers, layer order and layers in another coordinate system.
#include "platform/gdal_init.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"

#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace gis;

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kFuchsia(255, 0, 255);

// A 400 x 300 viewer showing the map rectangle (0, 0) - (100, 75): 4 pixels a unit.
class RenderTest : public ::testing::Test {
protected:
    // At 400 x 300 pixels over 100 x 75 map units both axes get 4 pixels a unit, so 10 map units
    // are 40 pixels; the tests' probe offsets in pixels depend on this ratio.
    void SetUp() override
    {
        viewer.resize(400, 300);
        viewer.setVisibleExtent(Extent(0, 0, 100, 75));
    }

    // The white fill is the background every test compares with kWhite, so a white sample means
    // nothing was drawn there; rendering the visible extent at the viewer's own size keeps image
    // pixels aligned with mapToScreen.
    QImage draw()
    {
        QImage image(viewer.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        viewer.render(painter, viewer.visibleExtent(), viewer.size());
        return image;
    }

    // Goes through the viewer's own transform, then adds an offset in pixels; flooring picks the
    // pixel that contains the screen point, e.g. map x 10 gives screen x 40.0 and offset 0.5 still
    // samples column 40.
    QColor at(const QImage& image, Point map, QPointF offset = {}) const
    {
        const QPointF s = viewer.mapToScreen(map) + offset;
        return image.pixelColor(static_cast<int>(std::floor(s.x())), static_cast<int>(std::floor(s.y())));
    }

    LayerVector& addVector(const std::string& name)
    {
        return *viewer.addLayer(std::make_unique<LayerVector>(name)).asVector();
    }

    static Shape& addPoint(LayerVector& layer, Point p)
    {
        Shape& s = layer.createShape(ShapeType::Point);
        s.addPoint(p);
        return s;
    }

    // The four corners go in order round the rectangle; outline width 0 keeps an edge stroke from
    // colouring samples taken near the sides.
    static Shape& addSquare(LayerVector& layer, double x0, double y0, double x1, double y1, QColor fill)
    {
        Shape& s = layer.createShape(ShapeType::Polygon);
        for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
            s.addPoint(p);
        s.editParams().area.color = fill;
        s.editParams().area.outlineWidth = 0;
        return s;
    }

    Viewer viewer;
};

// Compares red, green and blue only, so alpha in the sampled pixel never affects the result.
bool nearColor(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A tolerance of 2 absorbs rounding in blends, e.g. half of 255 comes out as 127 or 128 depending
// on the blend.
bool near(const QColor& a, const QColor& b)
{
    return nearColor(a, b, 2);
}

// On failure the actual colour's name is streamed after the predicate message.
#define EXPECT_COLOR(actual, expected) EXPECT_PRED2(near, actual, expected) << (actual).name().toStdString()

TEST_F(RenderTest, EachMarkerStyleDrawsItsShapeInTheMarkerColour)
{
    // Probes in pixels from the centre of a 20-pixel marker: inside (marker
    // colour) or outside (white) the style's figure.
    struct Probe {
        QPointF offset;
        bool inside;
    };
    const struct {
        MarkerStyle style;
        std::vector<Probe> probes;
    } cases[] = {
        {MarkerStyle::Box, {{{0, 0}, true}, {{8, 8}, true}, {{12, 0}, false}}},
        {MarkerStyle::Circle, {{{0, 0}, true}, {{7, 0}, true}, {{8, 8}, false}}},
        {MarkerStyle::Cross, {{{0, 0}, true}, {{0, 8}, true}, {{7, 7}, false}}},
        {MarkerStyle::DiagCross, {{{0, 0}, true}, {{6, 6}, true}, {{0, 8}, false}}},
        {MarkerStyle::TriangleUp, {{{0, 0}, true}, {{-8, 8}, true}, {{-8, -8}, false}}},
        {MarkerStyle::TriangleDown, {{{0, 0}, true}, {{-8, -8}, true}, {{-8, 8}, false}}},
        {MarkerStyle::TriangleLeft, {{{0, 0}, true}, {{8, -8}, true}, {{-8, -8}, false}}},
        {MarkerStyle::TriangleRight, {{{0, 0}, true}, {{-8, 8}, true}, {{8, 8}, false}}},
    };
    LayerVector& layer = addVector("sites");
    // Markers sit 10 units (40 pixels) apart at x 10 to 80, so 20-pixel markers and their probes
    // of up to 12 pixels never reach a neighbour.
    double x = 10;
    for (const auto& c : cases) {
        MarkerParams& m = addPoint(layer, {x, 40}).editParams().marker;
        m.style = c.style;
        m.color = kRed;
        m.size = -20;
        m.outlineWidth = 0;
        x += 10;
    }
    const QImage image = draw();
    // Reset so the probing loop visits the same positions, in the same order, as the loop that
    // placed the markers.
    x = 10;
    for (const auto& c : cases) {
        for (const Probe& probe : c.probes) {
            SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(c.style) << " probe " << probe.offset.x()
                                            << "," << probe.offset.y());
            EXPECT_COLOR(at(image, {x, 40}, probe.offset), probe.inside ? kRed : kWhite);
        }
        x += 10;
    }
}

TEST_F(RenderTest, MarkerSizeFollowsTheSignRuleAndOutlineGoesAround)
{
    LayerVector& layer = addVector("sites");
    // A negative size is taken as pixels: 10 pixels gives a half-width of 5, so offset 5 falls on
    // the 2-pixel blue outline and offset 9 lies outside it.
    MarkerParams& pixels = addPoint(layer, {20, 40}).editParams().marker;
    pixels.color = kRed;
    pixels.size = -10;
    pixels.outlineColor = kBlue;
    pixels.outlineWidth = -2;
    // 300 twips at 96 dpi are 20 pixels.
    MarkerParams& twips = addPoint(layer, {60, 40}).editParams().marker;
    twips.color = kRed;
    twips.size = 300;
    twips.outlineWidth = 0;
    const QImage image = draw();
    EXPECT_COLOR(at(image, {20, 40}), kRed);
    EXPECT_COLOR(at(image, {20, 40}, {5, 0}), kBlue);
    EXPECT_COLOR(at(image, {20, 40}, {9, 0}), kWhite);
    // The twips marker is 20 pixels, half-width 10, so (8, 8) is inside and 12 to the right is
    // outside.
    EXPECT_COLOR(at(image, {60, 40}, {8, 8}), kRed);
    EXPECT_COLOR(at(image, {60, 40}, {12, 0}), kWhite);
}

// At 50% transparency blue over white gives about (127, 127, 255); the squares overlap between x
// 30 and 40, where a per-shape blend would come out darker.
TEST_F(RenderTest, TransparentLayerBlendsOnceWhereItsOwnAreasOverlap)
{
    LayerVector& layer = addVector("zones");
    layer.setTransparency(50);
    addSquare(layer, 10, 10, 40, 40, kBlue);
    addSquare(layer, 30, 10, 60, 40, kBlue);
    const QImage image = draw();
    const QColor half(127, 127, 255);
    EXPECT_COLOR(at(image, {20, 20}), half);
    // The overlap is no darker: the layer is laid over the map as one sheet.
    EXPECT_COLOR(at(image, {35, 20}), half);
    EXPECT_COLOR(at(image, {80, 20}), kWhite);
}

TEST_F(RenderTest, SelectedShapesTakeTheSelectionStyle)
{
    LayerVector& layer = addVector("areas");
    // The unselected square keeps its plain fill and is the control that the selection style
    // touches only selected shapes.
    Shape& plain = addSquare(layer, 5, 10, 25, 40, kBlue);
    Shape& filled = addSquare(layer, 35, 10, 55, 40, kBlue);
    Shape& marker = addPoint(layer, {80, 20});
    marker.editParams().marker.color = kBlue;
    marker.editParams().marker.size = -12;
    filled.setSelected(true);
    marker.setSelected(true);
    (void)plain;

    SelectionStyle style;
    style.color = kFuchsia;
    style.width = -4;
    style.transparency = 0;
    style.outlineOnly = false;
    viewer.setSelectionStyle(style);
    QImage image = draw();
    EXPECT_COLOR(at(image, {15, 25}), kBlue);
    EXPECT_COLOR(at(image, {45, 25}), kFuchsia);
    EXPECT_COLOR(at(image, {80, 20}), kFuchsia);

    // Outline only: the inside keeps its colour, the edge turns to the selection colour.
    style.outlineOnly = true;
    viewer.setSelectionStyle(style);
    image = draw();
    EXPECT_COLOR(at(image, {45, 25}), kBlue);
    // x 35 is the selected square's left edge; half a pixel to the right lands on the outline
    // stroke rather than on the fill or the white outside.
    EXPECT_COLOR(at(image, {35, 25}, {0.5, 0}), kFuchsia);

    // A transparent selection lets the shape show through.
    style.outlineOnly = false;
    style.transparency = 50;
    viewer.setSelectionStyle(style);
    image = draw();
    // Half fuchsia over blue: red 255 * 0.5 gives about 128, green stays 0, blue stays 255.
    EXPECT_COLOR(at(image, {45, 25}), QColor(128, 0, 255));
}

TEST_F(RenderTest, LabelIsWrittenBesideItsMarkerInItsColour)
{
    LayerVector& layer = addVector("sites");
    Shape& site = addPoint(layer, {30, 40});
    site.editParams().marker.size = -6;
    // A white marker on a white background adds no red, so every red pixel counted below belongs
    // to a label.
    site.editParams().marker.color = kWhite;
    site.editParams().labels.value = "BH12 WWW";
    site.editParams().labels.color = kRed;
    Shape& hidden = addPoint(layer, {30, 20});
    hidden.editParams().labels.value = "not shown";
    hidden.editParams().labels.color = kRed;
    hidden.editParams().labels.visible = false;

    const QImage image = draw();
    // Counts near-red pixels in a band 17 pixels high, from x0 to x1 pixels beside the anchor; the
    // wide tolerance of 60 also counts antialiased letter edges.
    auto redPixels = [&](Point anchor, int x0, int x1) {
        const QPointF c = viewer.mapToScreen(anchor);
        int count = 0;
        for (int x = static_cast<int>(c.x()) + x0; x < static_cast<int>(c.x()) + x1; ++x)
            for (int y = static_cast<int>(c.y()) - 8; y <= static_cast<int>(c.y()) + 8; ++y)
                if (nearColor(image.pixelColor(x, y), kRed, 60))
                    ++count;
        return count;
    };
    // Red must appear to the right of the marker, none to its left, and none at all for the label
    // marked invisible.
    EXPECT_GT(redPixels({30, 40}, 4, 80), 10);
    EXPECT_EQ(redPixels({30, 40}, -60, -4), 0);
    EXPECT_EQ(redPixels({30, 20}, -60, 80), 0);
}

TEST_F(RenderTest, HaloSetsWhiteLabelOffFromALightBackground)
{
    LayerVector& layer = addVector("sites");
    addSquare(layer, 0, 0, 100, 75, QColor(220, 220, 220));
    Shape& withHalo = addPoint(layer, {20, 50});
    Shape& without = addPoint(layer, {20, 20});
    for (Shape* site : {&withHalo, &without}) {
        site->editParams().marker.size = 0;
        site->editParams().labels.value = "BH12 WWW";
        site->editParams().labels.color = kWhite;
    }
    // For white letters ContrastHalo gives a dark halo, which the black count below relies on; for
    // dark navy it gives white.
    withHalo.editParams().labels.halo = ContrastHalo(kWhite);

    const QImage image = draw();
    auto count = [&](Point anchor, const QColor& colour) {
        const QPointF c = viewer.mapToScreen(anchor);
        int n = 0;
        for (int x = static_cast<int>(c.x()); x < static_cast<int>(c.x()) + 90; ++x)
            for (int y = static_cast<int>(c.y()) - 10; y <= static_cast<int>(c.y()) + 10; ++y)
                if (nearColor(image.pixelColor(x, y), colour, 40))
                    ++n;
        return n;
    };
    // The letters stay white inside a dark band; without a halo there is no dark band.
    EXPECT_GT(count({20, 50}, Qt::black), 40);
    EXPECT_GT(count({20, 50}, kWhite), 10);
    EXPECT_EQ(count({20, 20}, Qt::black), 0);
    EXPECT_EQ(ContrastHalo(QColor(0, 0, 128)), kWhite);
}

TEST_F(RenderTest, HaloIsABandAsWideAsTheHaloAroundTheLettersAtEveryResolution)
{
    const QColor grey(200, 200, 200);
    LayerVector& layer = addVector("sites");
    addSquare(layer, 0, 0, 100, 75, grey);
    Shape& site = addPoint(layer, {20, 50});
    site.editParams().marker.size = 0;
    site.editParams().labels.value = "BH12";
    site.editParams().labels.color = kWhite;
    site.editParams().labels.halo = Qt::black;
    site.editParams().labels.haloWidth = -3;

    // On pixels (kept pictures) at the screen's and a printer's resolution,
    // and through a painter that scales (the letters drawn directly).
    const struct {
        double dpi;
        double scale;
    } targets[] = {{96, 1}, {1200, 1}, {600, 2}};
    for (const auto& target : targets) {
        const double dpi = target.dpi;
        SCOPED_TRACE(dpi * target.scale);
        // The map around the label at 4 pixels a unit on the screen, more on a printer.
        const Extent around(15, 40, 45, 60);
        // E.g. 96 dpi at scale 1 gives 4 pixels a unit and a 120 x 80 image for the 30 x 20 units;
        // 600 dpi at scale 2 gives 50 pixels a unit and 1500 x 1000.
        const double scale = 4 * dpi * target.scale / 96;
        QImage image(QSize(static_cast<int>(around.width() * scale), static_cast<int>(around.height() * scale)),
                     QImage::Format_ARGB32);
        // Dots per metre are the dpi divided by 0.0254 metres an inch, e.g. 96 dpi gives 3780, so
        // the image carries the resolution the test means.
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(target.scale, target.scale);
            // The painter's scale is undone in the size passed, so the viewer lays out the picture
            // in logical pixels and the painter enlarges it to fill the image.
            viewer.render(painter, around, (QSizeF(image.size()) / target.scale).toSize());
        }
        // The leftmost pixel of the letters (the stem of the "B"), then the
        // halo's band to the left of it, as wide as the halo, and the map beyond.
        QPoint left(image.width(), 0);
        // Each hit narrows the column limit, so the scan ends at the leftmost near-white column,
        // on the first row reaching it; grey 200 is 55 from white and is never taken.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < left.x(); ++x)
                if (nearColor(image.pixelColor(x, y), kWhite, 30)) {
                    left = QPoint(x, y);
                    break;
                }
        ASSERT_LT(left.x(), image.width()) << "no letters";
        // The band tested runs from width - 1 pixels left of the letter to two pixels left,
        // skipping the pixel that antialiasing blends with the letter.
        const int width = static_cast<int>(std::lround(SizeToPixels(-3, dpi) * target.scale));
        for (int x = left.x() - width + 1; x < left.x() - 1; ++x)
            EXPECT_PRED3(nearColor, image.pixelColor(x, left.y()), Qt::black, 40) << x - left.x();
        // Three pixels past the band the map must show through unchanged, so the halo is no wider
        // than its width.
        EXPECT_PRED3(nearColor, image.pixelColor(left.x() - width - 3, left.y()), grey, 2);
    }
}

TEST_F(RenderTest, PieSlicesRunClockwiseFromTwelveAndBarsRiseToTheirShare)
{
    LayerVector& layer = addVector("sites");
    // A quarter red, a quarter lime, a half blue.
    ChartParams& pie = addPoint(layer, {25, 40}).editParams().chart;
    pie.values = "0:0:1:1:2";
    pie.style = ChartStyle::Pie;
    pie.size = -40;
    ChartParams& bars = addPoint(layer, {70, 40}).editParams().chart;
    bars.values = "0:0:1:2";
    bars.style = ChartStyle::Bar;
    bars.size = -40;
    // The empty value text clears a chart.
    ChartParams& cleared = addPoint(layer, {25, 10}).editParams().chart;
    cleared.values = "";
    cleared.size = -40;
    // No marker draws, so the only colours at and around each anchor come from the charts.
    for (int i = 0; i < layer.shapeCount(); ++i)
        layer.shapeAt(i).editParams().marker.size = 0;

    const QImage image = draw();
    // Offsets with negative y lie above the anchor on screen: upper right is the first quarter
    // clockwise from twelve, lower right the second, and both left probes the half.
    EXPECT_COLOR(at(image, {25, 40}, {8, -8}), kRed);
    EXPECT_COLOR(at(image, {25, 40}, {8, 8}), QColor(0, 255, 0));
    EXPECT_COLOR(at(image, {25, 40}, {-8, 8}), kBlue);
    EXPECT_COLOR(at(image, {25, 40}, {-8, -8}), kBlue);
    // Bars: 20 pixels wide each, the first half as high as the second.
    EXPECT_COLOR(at(image, {70, 40}, {-10, 15}), kRed);
    EXPECT_COLOR(at(image, {70, 40}, {-10, -10}), kWhite);
    EXPECT_COLOR(at(image, {70, 40}, {10, -15}), QColor(0, 255, 0));
    EXPECT_COLOR(at(image, {25, 10}, {5, 5}), kWhite);
}

// The image and painter are doubled while the render keeps the viewer's size, so every probe
// position is the screen position times 2.
TEST_F(RenderTest, ScaledPainterDrawsTheSamePictureLarger)
{
    // As a printer or a high-density screen does: twice the pixels for the same drawing.
    LayerVector& zones = addVector("zones");
    zones.setTransparency(50);
    addSquare(zones, 10, 10, 40, 40, kBlue);
    MarkerParams& m = addPoint(addVector("sites"), {70, 40}).editParams().marker;
    m.color = kRed;
    m.size = -10;
    m.outlineWidth = 0;

    QImage image(viewer.size() * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        viewer.render(painter, viewer.visibleExtent(), viewer.size());
    }
    auto at2 = [&](Point map, QPointF offset = {}) {
        const QPointF s = viewer.mapToScreen(map) * 2 + offset;
        // Truncation matches flooring here because every sampled position is non-negative.
        return image.pixelColor(static_cast<int>(s.x()), static_cast<int>(s.y()));
    };
    EXPECT_COLOR(at2({20, 20}), QColor(127, 127, 255));
    // The square's corner (40, 40) lands at doubled coordinates; one pixel in is still the blended
    // blue, one pixel out is white.
    EXPECT_COLOR(at2({40, 40}, {-1, 1}), QColor(127, 127, 255));
    EXPECT_COLOR(at2({40, 40}, {1, 1}), kWhite);
    // A 10-pixel marker drawn at scale 2 spans 20 pixels, so (8, 8) is inside and 12 to the right
    // is outside.
    EXPECT_COLOR(at2({70, 40}, {8, 8}), kRed);
    EXPECT_COLOR(at2({70, 40}, {12, 0}), kWhite);
}

TEST_F(RenderTest, AreaSeenFromVeryCloseStillFillsTheView)
{
    // Screen coordinates of its corners run into the billions.
    LayerVector& layer = addVector("areas");
    addSquare(layer, 0, 0, 100, 75, kBlue).editParams().area.outlineWidth = -3;
    Shape& road = layer.createShape(ShapeType::Arc);
    // The road runs halfway up the tiny visible extent, so it crosses the middle row of the
    // picture.
    road.addPoint({0, 37.00000005});
    road.addPoint({100, 37.00000005});
    road.editParams().line.color = kRed;
    road.editParams().line.width = -5;
    // The extent is 0.0000001 units across 400 pixels, 4 billion pixels a unit, so the square's
    // corner at x 0 lies 50 units away, about -2e11 pixels.
    viewer.setVisibleExtent(Extent(50, 37, 50.0000001, 37.0000001));
    const QImage image = draw();
    EXPECT_COLOR(image.pixelColor(0, 0), kBlue);
    EXPECT_COLOR(image.pixelColor(399, 299), kBlue);
    const QPointF onRoad = viewer.mapToScreen({50.00000005, 37.00000005});
    EXPECT_COLOR(image.pixelColor(onRoad.toPoint()), kRed);
}

TEST_F(RenderTest, LaterLayersDrawOverEarlierOnesAndHiddenThingsDoNot)
{
    LayerVector& below = addVector("below");
    addSquare(below, 10, 10, 50, 50, kBlue);
    LayerVector& above = addVector("above");
    addSquare(above, 30, 10, 70, 50, kRed);
    LayerVector& off = addVector("off");
    addSquare(off, 60, 10, 90, 50, QColor(0, 255, 0));
    // An inactive layer and a hidden shape are placed where nothing else draws, so any colour
    // there would come from them.
    off.setActive(false);
    addSquare(below, 80, 55, 95, 70, kBlue).setHidden(true);

    QImage image = draw();
    EXPECT_COLOR(at(image, {20, 30}), kBlue);
    EXPECT_COLOR(at(image, {40, 30}), kRed);
    EXPECT_COLOR(at(image, {80, 30}), kWhite);
    EXPECT_COLOR(at(image, {85, 60}), kWhite);

    // Moving the red layer under the blue one makes blue the last drawn where they overlap between
    // x 30 and 50.
    viewer.moveLayer(1, 0);
    image = draw();
    EXPECT_COLOR(at(image, {40, 30}), kBlue);
}

TEST_F(RenderTest, LayerInAnotherSystemIsDrawnWhereItBelongs)
{
    // The map in degrees, the layer in web mercator metres.
    viewer.setCs(CoordinateSystem::FromEpsg(4326));
    viewer.setVisibleExtent(Extent(27, -27, 29, -25.5));
    auto layer = std::make_unique<LayerVector>("metres");
    layer->setCs(CoordinateSystem::FromEpsg(3857));
    // The site's position is given in metres, so it appears at (28.2, -25.7) only if the viewer
    // converts the layer's coordinates into degrees.
    const Point site = Transform(CoordinateSystem::FromEpsg(4326), CoordinateSystem::FromEpsg(3857), {28.2, -25.7});
    Shape& s = layer->createShape(ShapeType::Point);
    s.addPoint(site);
    s.editParams().marker.color = kRed;
    s.editParams().marker.size = -10;
    Layer& added = viewer.addLayer(std::move(layer));
    QImage image = draw();
    EXPECT_COLOR(at(image, {28.2, -25.7}), kRed);
    EXPECT_COLOR(at(image, {28.0, -25.7}), kWhite);

    // The viewer keeps converted coordinates; a moved shape is converted afresh.
    s.setPosition(Transform(CoordinateSystem::FromEpsg(4326), CoordinateSystem::FromEpsg(3857), {28.0, -25.7}));
    image = draw();
    EXPECT_COLOR(at(image, {28.0, -25.7}), kRed);
    EXPECT_COLOR(at(image, {28.2, -25.7}), kWhite);

    // So is every shape when the layer's system changes.
    added.setCs(CoordinateSystem::FromEpsg(4326));
    s.setPosition({28.2, -25.7});
    image = draw();
    EXPECT_COLOR(at(image, {28.2, -25.7}), kRed);
}

// A north-up raster of 2 x 2 cells of 10 map units from (0, 75) down to (20, 55).
std::string WriteRaster(const QTemporaryDir& dir, const char* name, int bands, GDALDataType type,
                        const std::vector<std::vector<double>>& cells, std::optional<double> noData = {})
{
    platform::EnsureGdalRegistered();
    const std::string path = dir.filePath(name).toStdString();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    // The geotransform has its origin at x 0, y 75, with 10 units a cell across and -10 down, so
    // the cells cover x 0 to 20 and y 55 to 75.
    GDALDataset* ds = driver->Create(path.c_str(), 2, 2, bands, type, nullptr);
    double gt[6] = {0, 10, 0, 75, 0, -10};
    ds->SetGeoTransform(gt);
    for (int b = 0; b < bands; ++b) {
        // Each band's list runs row by row: top left, top right, bottom left, bottom right;
        // RasterIO converts the doubles to the band's data type.
        std::vector<double> values = cells[static_cast<std::size_t>(b)];
        GDALRasterBand* band = ds->GetRasterBand(b + 1);
        if (noData)
            band->SetNoDataValue(*noData);
        EXPECT_EQ(band->RasterIO(GF_Write, 0, 0, 2, 2, values.data(), 2, 2, GDT_Float64, 0, 0), CE_None);
    }
    GDALClose(ds);
    return path;
}

TEST_F(RenderTest, PixelLayersShowGreyStretchOrTheirColourBands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A blue ground beneath shows where the raster draws nothing.
    addSquare(addVector("ground"), -10, -10, 110, 85, kBlue);
    // Grey: 100 and 400 are the ends of the stretch; -9999 is no value.
    const std::string grey = WriteRaster(dir, "grey.tif", 1, GDT_Float32, {{100, 200, -9999, 400}}, -9999);
    viewer.addLayer(LayerPixel::Open(grey));
    QImage image = draw();
    EXPECT_COLOR(at(image, {5, 70}), QColor(0, 0, 0));
    EXPECT_COLOR(at(image, {15, 70}), QColor(85, 85, 85));
    EXPECT_COLOR(at(image, {5, 60}), kBlue);
    EXPECT_COLOR(at(image, {15, 60}), kWhite);
    // x 25 lies past the raster's right edge at 20, so the ground shows there.
    EXPECT_COLOR(at(image, {25, 70}), kBlue);

    // Index 1 is the grey raster, added after the ground at index 0, so the colour raster replaces
    // it above the same ground.
    viewer.removeLayer(1);
    const std::string rgb =
        WriteRaster(dir, "rgb.tif", 3, GDT_Byte, {{255, 0, 0, 10}, {0, 255, 0, 20}, {0, 0, 255, 30}});
    viewer.addLayer(LayerPixel::Open(rgb));
    image = draw();
    EXPECT_COLOR(at(image, {5, 70}), kRed);
    EXPECT_COLOR(at(image, {15, 70}), QColor(0, 255, 0));
    EXPECT_COLOR(at(image, {5, 60}), kBlue);
    EXPECT_COLOR(at(image, {15, 60}), QColor(10, 20, 30));
}

}  // namespace
