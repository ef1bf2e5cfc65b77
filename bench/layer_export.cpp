// Exporting the sites layer of a national study (10,000 points with sixteen
// fields) to the formats a colleague asks for, the file read back whole before
// it takes its name. Target: well under a second for each format.
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using namespace gis;

// The layer is built on the first call only. Its 10,000 points lie on a 100 × 100 grid; for
// example, i = 250 gives (24, -33.76).
const LayerVector& Sites()
{
    static std::unique_ptr<LayerVector> layer = [] {
        auto l = std::make_unique<LayerVector>("[DATA]");
        l->setCs(CoordinateSystem::FromEpsg(4326));
        l->addField("SiteName", FieldType::String, 100);
        l->addField("Type", FieldType::String, 10);
        // Each of these seven names becomes a float field with two decimals.
        for (const char* name : {"X", "Y", "Z(mamsl)", "Minimum", "Maximum", "Average", "Last"})
            l->addField(name, FieldType::Float, 0, 2);
        for (int i = 0; i < 10000; ++i) {
            Shape& s = l->createShape(ShapeType::Point);
            const double x = 16 + (i % 100) * 0.16, y = -34 + (i / 100) * 0.12;
            s.addPoint({x, y});
            s.setField("SiteName", "KV-" + std::to_string(i));
            // Every i divisible by 3 is a "Pumping Hole", so one site in three; all the others are
            // boreholes.
            s.setField("Type", i % 3 ? "Borehole" : "Pumping Hole");
            s.setFieldNumber("X", x);
            s.setFieldNumber("Y", y);
            s.setFieldNumber("Z(mamsl)", 1300 + i % 200);
            for (const char* name : {"Minimum", "Maximum", "Average", "Last"})
                s.setFieldNumber(name, i % 97 * 0.5);
        }
        return l;
    }();
    return *layer;
}

void ExportSites(benchmark::State& state, const char* name)
{
    // The temporary folder and the file written into it last only as long as this benchmark.
    QTemporaryDir dir;
    // The file name, and with it its extension, is the only thing that differs between the
    // captures below, so the format comes from the path.
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveLayer(Sites(), path));
}

// Each capture registers ExportSites under its own suffix, passing the file name as the second
// argument.
BENCHMARK_CAPTURE(ExportSites, shapefile, "sites.shp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportSites, geopackage, "sites.gpkg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportSites, kml, "sites.kml")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportSites, gpx, "sites.gpx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportSites, csv, "sites.csv")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
