// One frame of the map at 1920 x 1080: 2,000 polygons of 300 vertices each and
// 10,000 point markers (target: under 50 ms a frame), also with every marker
// labelled, and with every point converted from another coordinate system.
#include "platform/gis/layer.h"
#include "platform/gis/layer_list.h"
#include "platform/gis/render.h"
#include "platform/gis/view_transform.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <numbers>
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

// The whole map with every site labelled as the monitoring tab labels them
// (a value, dark text on a light halo).
void BM_RenderWholeMapLabelled(benchmark::State& state)
{
    LayerList& layers = Map();
    LayerVector& sites = *layers.at(1).asVector();
    for (int i = 0; i < sites.shapeCount(); ++i) {
        LabelParams& label = sites.shapeAt(i).editParams().labels;
        label.value = std::to_string(i % 997) + "." + std::to_string(i % 10);
        label.color = Qt::black;
        label.halo = Qt::white;
    }
    Frame(state, Extent(0, 0, 1000, 800));
    for (int i = 0; i < sites.shapeCount(); ++i)
        sites.shapeAt(i).editParams().labels = LabelParams();
}
BENCHMARK(BM_RenderWholeMapLabelled)->Unit(benchmark::kMillisecond);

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
