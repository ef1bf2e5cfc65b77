// One frame of the map at 1920 x 1080: 2,000 polygons of 300 vertices each and
// 10,000 point markers (target: under 30 ms a frame), also with every marker
// labelled (under 60 ms), and with every point converted from another
// coordinate system. Then 25,000 named places labelled at the whole extent
// (under 100 ms), and what the viewer redraws when the selection changes
// (under 20 ms), a small layer is added (under 30 ms) or the map is panned;
// the places' first frame (every label drawn afresh) and a page of them
// printed at 1200 dpi, each with and without halos: a haloed label may cost
// at most about three times a plain one.
#include "platform/gis/layer.h"
#include "platform/gis/layer_list.h"
#include "platform/gis/map_picture.h"
#include "platform/gis/render.h"
#include "platform/gis/view_transform.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <random>
#include <string>

namespace {

using namespace gis;

constexpr int kPolygons = 2000;
constexpr int kVertices = 300;
constexpr int kMarkers = 10000;

// Catchment-like blobs on a 50 x 40 grid of 20-unit cells, and markers scattered over them.
LayerList& Map()
{
    static LayerList layers;
    if (!layers.isEmpty())
        return layers;
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(0, 1);

    auto areas = std::make_unique<LayerVector>("areas");
    areas->editParams().area.color = QColor(200, 220, 180);
    areas->editParams().area.outlineColor = QColor(60, 60, 60);
    for (int i = 0; i < kPolygons; ++i) {
        const double cx = (i % 50) * 20 + 10;
        const double cy = (i / 50) * 20 + 10;
        Shape& s = areas->createShape(ShapeType::Polygon);
        for (int v = 0; v < kVertices; ++v) {
            const double angle = 2 * std::numbers::pi * v / kVertices;
            const double r = 7 + 3 * std::sin(5 * angle) + unit(random);
            s.addPoint({cx + r * std::cos(angle), cy + r * std::sin(angle)});
        }
        if (i % 7 == 0)
            s.editParams().area.color = QColor(120, 170, 220);
        if (i % 50 == 0)
            s.setSelected(true);
    }
    layers.add(std::move(areas));

    auto sites = std::make_unique<LayerVector>("sites");
    sites->editParams().marker.style = MarkerStyle::Circle;
    sites->editParams().marker.color = QColor(255, 255, 255);
    sites->editParams().marker.size = -8;
    for (int i = 0; i < kMarkers; ++i) {
        Shape& s = sites->createShape(ShapeType::Point);
        s.addPoint({unit(random) * 1000, unit(random) * 800});
        if (i % 3 == 0)
            s.editParams().marker.color = QColor(255, 0, 0);
        if (i % 5 == 0)
            s.editParams().marker.style = MarkerStyle::TriangleUp;
    }
    layers.add(std::move(sites));
    return layers;
}

void Frame(benchmark::State& state, const Extent& extent, const RenderOptions& options = {})
{
    LayerList& layers = Map();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        RenderLayers(painter, layers, extent, image.size(), options);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_RenderWholeMap(benchmark::State& state)
{
    Frame(state, Extent(0, 0, 1000, 800));
}
BENCHMARK(BM_RenderWholeMap)->Unit(benchmark::kMillisecond);

void BM_RenderQuarterOfTheMap(benchmark::State& state)
{
    Frame(state, Extent(250, 200, 750, 600));
}
BENCHMARK(BM_RenderQuarterOfTheMap)->Unit(benchmark::kMillisecond);

// Every site labelled as the monitoring tab labels them (a value, dark text on
// a light halo) while it lives.
class SitesLabelled {
public:
    SitesLabelled() : sites_(*Map().at(1).asVector())
    {
        for (int i = 0; i < sites_.shapeCount(); ++i) {
            LabelParams& label = sites_.shapeAt(i).editParams().labels;
            label.value = std::to_string(i % 997) + "." + std::to_string(i % 10);
            label.color = Qt::black;
            label.halo = Qt::white;
        }
    }
    ~SitesLabelled()
    {
        for (int i = 0; i < sites_.shapeCount(); ++i)
            sites_.shapeAt(i).editParams().labels = LabelParams();
    }

private:
    LayerVector& sites_;
};

// The whole map with every site labelled; label texts are kept between frames
// as the viewer keeps them.
void BM_RenderWholeMapLabelled(benchmark::State& state)
{
    SitesLabelled labelled;
    RenderCache cache;
    RenderOptions options;
    options.cache = &cache;
    Frame(state, Extent(0, 0, 1000, 800), options);
}
BENCHMARK(BM_RenderWholeMapLabelled)->Unit(benchmark::kMillisecond);

// A place name of two to four syllables, now and then with a prefix or a second word.
std::string PlaceName(std::mt19937& random)
{
    static const char* const syllables[] = {
        "ka", "ro", "vel", "in", "ma", "ter", "san", "lo", "bur", "gen", "ha", "ven", "dor",
        "wick", "ton", "ville", "ber", "ia", "sto", "ne", "mar", "po", "lis", "gra", "dia",
        "nov", "ski", "ford", "ham", "lea", "rio", "cas", "tel", "mont", "au", "que", "bra"};
    static const char* const prefixes[] = {"", "", "", "", "New ", "Port ", "San ", "Saint ", "Lake ", "North ", "East "};
    std::uniform_int_distribution<int> syllable(0, std::size(syllables) - 1);
    std::uniform_int_distribution<int> prefix(0, std::size(prefixes) - 1);
    std::uniform_int_distribution<int> count(2, 4);
    std::uniform_real_distribution<double> unit(0, 1);
    auto word = [&] {
        std::string w;
        for (int n = count(random), i = 0; i < n; ++i)
            w += syllables[syllable(random)];
        w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        return w;
    };
    std::string name = prefixes[prefix(random)];
    name += word();
    if (unit(random) < 0.15) {
        name += ' ';
        name += word();
    }
    return name;
}

constexpr int kPlaces = 25000;

// 25,000 places in degrees, gathered around 60 centres as towns are, labelled
// from their "NAME" field with a halo, as a user labels a layer of towns.
LayerList& Places()
{
    static LayerList layers;
    if (!layers.isEmpty())
        return layers;
    std::mt19937 random(99);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> spread(0, 1);
    auto places = std::make_unique<LayerVector>("places");
    places->addField("NAME", FieldType::String, 40);
    places->editParams().labels.field = "NAME";
    places->editParams().labels.halo = Qt::white;
    std::vector<Point> centres;
    for (int i = 0; i < 60; ++i)
        centres.push_back({unit(random) * 330 - 160, unit(random) * 115 - 50});
    for (int i = 0; i < kPlaces; ++i) {
        const Point c = centres[static_cast<std::size_t>(i) % centres.size()];
        Shape& s = places->createShape(ShapeType::Point);
        s.addPoint({std::clamp(c.x + 8 * spread(random), -180.0, 180.0), std::clamp(c.y + 6 * spread(random), -85.0, 85.0)});
        s.setField("NAME", PlaceName(random));
    }
    layers.add(std::move(places));
    return layers;
}

void BM_RenderPlacesLabelled(benchmark::State& state)
{
    LayerList& layers = Places();
    RenderCache cache;
    RenderOptions options;
    options.cache = &cache;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const Extent all = layers.extent();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        RenderLayers(painter, layers, all, image.size(), options);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RenderPlacesLabelled)->Unit(benchmark::kMillisecond);

// The first frame of the places at the whole extent, every label's picture
// made afresh (as after a zoom): with their halo (1) and without (0).
void BM_RenderPlacesLabelledFirstFrame(benchmark::State& state)
{
    LayerVector& places = *Places().at(0).asVector();
    const QColor halo = places.params().labels.halo;
    if (state.range(0) == 0)
        places.editParams().labels.halo = QColor();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const Extent all = Places().extent();
    for (auto _ : state) {
        RenderCache cache;
        RenderOptions options;
        options.cache = &cache;
        image.fill(Qt::white);
        QPainter painter(&image);
        RenderLayers(painter, Places(), all, image.size(), options);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    places.editParams().labels.halo = halo;
}
BENCHMARK(BM_RenderPlacesLabelledFirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The places printed on an A4 page at 1200 dpi, as the printer draws them into
// a PDF: with their halo (1), without (0) and unlabelled (2, the markers
// alone). A haloed label may cost at most about three times a plain one; the
// page takes seconds at most.
void BM_PrintedPageLabelled(benchmark::State& state)
{
    LayerVector& places = *Places().at(0).asVector();
    const LabelParams labelled = places.params().labels;
    if (state.range(0) == 0)
        places.editParams().labels.halo = QColor();
    if (state.range(0) == 2)
        places.editParams().labels.field.clear();
    // Southern Africa's share of the world: a printed map of a region.
    const Extent region(-40, -60, 120, 60);
    std::size_t labels = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        pdf.setResolution(1200);
        QPainter painter(&pdf);
        painter.setRenderHint(QPainter::Antialiasing);
        RenderOptions options;
        options.dpi = 1200;
        const ViewTransform view = ViewTransform::Fitted(region, pdf.pageLayout().paintRectPixels(1200).size());
        RenderLayers(painter, Places(), view, options);
        painter.end();
        bytes = buffer.size();
        // The labels placed, counted apart from the timing.
        state.PauseTiming();
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter counting(&scratch);
        labels = RenderLabels(counting, Places(), view, options).size();
        state.ResumeTiming();
    }
    places.editParams().labels = labelled;
    state.counters["labels"] = static_cast<double>(labels);
    state.counters["pdf_kB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_PrintedPageLabelled)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The viewer's picture of a labelled map (0: the sites map, 1: the places),
// kept between frames, at the whole extent.
struct ViewerMap {
    explicit ViewerMap(int which) : layers(which == 0 ? Map() : Places())
    {
        if (which == 0)
            labelled.emplace();
        options.cache = &cache;
        view = ViewTransform::Fitted(layers.extent(), QSize(1920, 1080));
        picture.update(layers, view, options);
    }
    LayerVector& firstVector() const { return *layers.at(layers.count() - 1).asVector(); }

    LayerList& layers;
    std::optional<SitesLabelled> labelled;
    RenderCache cache;
    RenderOptions options;
    ViewTransform view;
    MapPicture picture;
};

void BM_ViewerSelectionChange(benchmark::State& state)
{
    ViewerMap map(static_cast<int>(state.range(0)));
    Shape& shape = map.firstVector().shapeAt(7);
    for (auto _ : state) {
        shape.setSelected(!shape.isSelected());
        benchmark::DoNotOptimize(map.picture.update(map.layers, map.view, map.options).constBits());
    }
    shape.setSelected(false);
}
BENCHMARK(BM_ViewerSelectionChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A small layer of twenty areas put on the map, then taken off again (untimed).
void BM_ViewerSmallLayerAdded(benchmark::State& state)
{
    ViewerMap map(static_cast<int>(state.range(0)));
    const Extent all = map.layers.extent();
    for (auto _ : state) {
        auto zones = std::make_unique<LayerVector>("zones");
        for (int i = 0; i < 20; ++i) {
            Shape& s = zones->createShape(ShapeType::Polygon);
            const double x = all.xmin + all.width() * (i + 0.2) / 20;
            const double y = all.ymin + all.height() * 0.4;
            for (Point p : {Point{x, y}, Point{x + all.width() / 40, y}, Point{x, y + all.height() / 5}})
                s.addPoint(p);
        }
        const int index = map.layers.add(std::move(zones));
        benchmark::DoNotOptimize(map.picture.update(map.layers, map.view, map.options).constBits());
        state.PauseTiming();
        std::unique_ptr<Layer> gone = map.layers.take(index);
        map.picture.forget(gone.get());
        map.picture.update(map.layers, map.view, map.options);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewerSmallLayerAdded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A pan of 40 pixels to the right and back: the sheets move, only the strips
// that came into view are drawn, and the labels are placed again.
void BM_ViewerPan(benchmark::State& state)
{
    ViewerMap map(static_cast<int>(state.range(0)));
    double step = 40;
    for (auto _ : state) {
        map.view.pan(QPointF(step, 0));
        step = -step;
        benchmark::DoNotOptimize(map.picture.update(map.layers, map.view, map.options).constBits());
    }
}
BENCHMARK(BM_ViewerPan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same layers in web mercator metres, drawn on a map in degrees: every
// point is converted on the way.
void BM_RenderWholeMapConverted(benchmark::State& state)
{
    LayerList& layers = Map();
    const CoordinateSystem metres = CoordinateSystem::FromEpsg(3857);
    for (int i = 0; i < layers.count(); ++i)
        layers.at(i).setCs(metres);
    RenderOptions options;
    options.cs = CoordinateSystem::FromEpsg(4326);
    const Extent degrees = CoordinateTransform(metres, options.cs).apply(Extent(0, 0, 1000, 800));
    // As the viewer draws: converted once, then kept while the layers do not change.
    RenderCache cache;
    if (state.range(0))
        options.cache = &cache;
    Frame(state, degrees, options);
    for (int i = 0; i < layers.count(); ++i)
        layers.at(i).setCs(CoordinateSystem());
}
BENCHMARK(BM_RenderWholeMapConverted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
