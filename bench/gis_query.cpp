// Query and point location on large in-memory layers: 2,000 polygons of a few
// hundred vertices and 100,000 points. Target: locating the shape under a point
// well under 1 ms.
#include "platform/gis/layer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace gis;

// The prefix goes in front of the decimal digits, so Key('Q', 12) gives "Q12".
std::string Key(char prefix, int i)
{
    std::string text = std::to_string(i);
    text.insert(text.begin(), prefix);
    return text;
}

// 2,000 star-shaped polygons of 300 vertices on a 50 x 40 grid of 1-unit cells.
LayerVector& Polygons()
{
    // The layer is built on the first call only, and every benchmark that uses it shares that one
    // copy.
    static std::unique_ptr<LayerVector> layer = [] {
        auto l = std::make_unique<LayerVector>("polygons");
        l->addField("NAME", FieldType::String, 20);
        l->addField("AREA_KM2", FieldType::Float, 0, 2);
        for (int i = 0; i < 2000; ++i) {
            // Polygon i is centred in column i % 50 and row i / 50. For example, i = 123 gives
            // (23.5, 2.5), so the 2,000 shapes fill a 50 × 40 grid.
            const double cx = i % 50 + 0.5, cy = i / 50 + 0.5;
            Shape& s = l->createShape(ShapeType::Polygon);
            Part ring;
            for (int k = 0; k < 300; ++k) {
                const double a = 2 * M_PI * k / 300;
                // The radius ranges from 0.41 to 0.49, so each star stays inside its own unit cell
                // and never overlaps a neighbour.
                const double r = 0.45 + 0.04 * std::sin(7 * a);
                ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            s.addPart();
            // Index 0 refers to the part that addPart has just added.
            s.setPart(0, std::move(ring));
            s.setField("NAME", Key('Q', i));
            // Values cycle from 0 to 96, so the "AREA_KM2">50 query matches the values 51 to 96.
            s.setFieldNumber("AREA_KM2", i % 97);
        }
        l->locate({0, 0}, 0);  // builds the index outside the timed loop
        return l;
    }();
    return *layer;
}

LayerVector& Points()
{
    static std::unique_ptr<LayerVector> layer = [] {
        auto l = std::make_unique<LayerVector>("points");
        l->addField("SiteName", FieldType::String, 100);
        l->addField("Z(mamsl)", FieldType::Float, 0, 2);
        // A fixed seed places the same 100,000 points on every run.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, 50), y(0, 40);
        for (int i = 0; i < 100000; ++i) {
            Shape& s = l->createShape(ShapeType::Point);
            s.addPoint({x(random), y(random)});
            s.setField("SiteName", Key('P', i));
            s.setFieldNumber("Z(mamsl)", i % 1000);
        }
        // This is the only shape marked selected, so the GIS_SELECTED query has exactly one match.
        l->shapeAt(4242).setSelected(true);
        l->locate({0, 0}, 0);
        return l;
    }();
    return *layer;
}

void LocatePolygon(benchmark::State& state)
{
    LayerVector& layer = Polygons();
    std::mt19937 random(1);
    std::uniform_real_distribution<double> x(0, 50), y(0, 40);
    // Each iteration draws a new random point over the whole grid and searches within a 0.05
    // tolerance of it.
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.locate({x(random), y(random)}, 0.05));
}
BENCHMARK(LocatePolygon)->Unit(benchmark::kMicrosecond);

void LocatePoint(benchmark::State& state)
{
    LayerVector& layer = Points();
    std::mt19937 random(2);
    std::uniform_real_distribution<double> x(0, 50), y(0, 40);
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.locate({x(random), y(random)}, 0.05));
}
BENCHMARK(LocatePoint)->Unit(benchmark::kMicrosecond);

void QueryPointsByKey(benchmark::State& state)
{
    LayerVector& layer = Points();
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.query("\"SiteName\"='P77777'"));
}
BENCHMARK(QueryPointsByKey)->Unit(benchmark::kMillisecond);

void QueryPointsSelected(benchmark::State& state)
{
    LayerVector& layer = Points();
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.query("GIS_SELECTED=True"));
}
BENCHMARK(QueryPointsSelected)->Unit(benchmark::kMillisecond);

void QueryPolygonsInExtent(benchmark::State& state)
{
    LayerVector& layer = Polygons();
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.query("\"AREA_KM2\">50", Extent(10.2, 10.2, 14.8, 14.8)));
}
BENCHMARK(QueryPolygonsInExtent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
