// The 3D view's frame against the flat frame of the same map (target: a 3D
// frame costs at most twice the flat one). The sample map as the program
// ships it: the bundled catchments labelled by name, the river and no-flow
// line beside the well field, and the sample monitoring sites labelled, two
// of them selected, in a 1200 x 800 viewer. Each frame is the viewer's own,
// drawn whole, in the flat view and in 3D from the first 3D view, from
// the other side turned and tilted towards the horizon, and close over the
// well field (turned to look at it from the north-east).
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/viewer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <cstdlib>
#include <memory>

namespace {

using namespace gis;

Viewer& SampleMap()
{
    static Viewer* viewer = nullptr;
    if (viewer)
        return *viewer;
    viewer = new Viewer;
    viewer->resize(1200, 800);
    const QString bin = QCoreApplication::applicationDirPath() + "/../bin/";
    std::unique_ptr<LayerVector> catchments = OpenVectorLayer((bin + "Database/[QUAT].shp").toStdString());
    catchments->editParams().area.color = QColor(192, 192, 192);
    catchments->editParams().labels.field = "NAME";
    viewer->addLayer(std::move(catchments));
    viewer->addLayer(OpenVectorLayer((bin + "Samples/Boundaries.shp").toStdString()));

    // The sample sites, as the monitoring layer shows them.
    QFile csv(QStringLiteral(KARVELIN_DATA_DIR "/sites.csv"));
    if (!csv.open(QIODevice::ReadOnly))
        qFatal("no sample sites");
    QTextStream in(&csv);
    const QStringList header = in.readLine().split(',');
    auto sites = std::make_unique<LayerVector>("[DATA]");
    sites->setCs(viewer->cs());
    sites->addField("SiteName", FieldType::String, 100);
    sites->editParams().marker.size = -8;
    sites->editParams().marker.color = QColor(0, 0, 255);
    sites->editParams().labels.field = "SiteName";
    for (int row = 0; !in.atEnd(); ++row) {
        const QStringList cells = in.readLine().split(',');
        if (cells.size() < header.size())
            continue;
        Shape& site = sites->createShape(ShapeType::Point);
        site.addPoint({cells[header.indexOf("Xcoord")].toDouble(), cells[header.indexOf("Ycoord")].toDouble()});
        site.setField("SiteName", cells[header.indexOf("SiteName")].toStdString());
        site.setSelected(row < 2);
    }
    viewer->addLayer(std::move(sites));
    viewer->fullExtent();
    return *viewer;
}

// The well field with its observation boreholes and gauges (the first 13 sites), seen whole.
Extent WellField()
{
    const LayerVector& sites = *SampleMap().layer("[DATA]")->asVector();
    Extent field;
    for (int i = 0; i < 13 && i < sites.shapeCount(); ++i)
        field.include(sites.shapeAt(i).extent());
    return field.inflated(field.width() / 4, field.height() / 4);
}

// The viewer's frames of a view changed each time (the camera turned, or
// the flat map zoomed, by a hair and back), so that every frame is drawn whole.
void Frames(benchmark::State& state, Viewer& viewer)
{
    const Camera camera = viewer.camera();
    const double zoom = viewer.zoom();
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        if (viewer.view3D()) {
            Camera turned = camera;
            turned.heading += odd ? 0.01 : 0;
            viewer.setCamera(turned);
        } else {
            viewer.setZoom(zoom * (odd ? 1.0001 : 1));
        }
        benchmark::DoNotOptimize(viewer.grab());
    }
    viewer.setView3D(false);
}

enum class View { Flat, First, Turned };

void BM_Frame(benchmark::State& state)
{
    Viewer& viewer = SampleMap();
    const auto view = static_cast<View>(state.range(0));
    viewer.setView3D(false);
    viewer.fullExtent();
    if (view != View::Flat)
        viewer.setView3D(true);
    if (view == View::Turned) {
        // From the far side, looking south-west over the map towards the horizon.
        const Camera first = viewer.camera();
        viewer.setCamera(Camera::Looking(first.target(), first.distance(), 225, 75));
    }
    Frames(state, viewer);
}
BENCHMARK(BM_Frame)
    ->ArgName("view")
    ->Arg(static_cast<int>(View::Flat))
    ->Arg(static_cast<int>(View::First))
    ->Arg(static_cast<int>(View::Turned))
    ->Unit(benchmark::kMillisecond);

// Close over the well field: flat, then turned and tilted in 3D.
void BM_WellFieldFrame(benchmark::State& state)
{
    Viewer& viewer = SampleMap();
    viewer.setView3D(false);
    viewer.setVisibleExtent(WellField());
    if (state.range(0)) {
        viewer.setView3D(true);
        viewer.tilt3D(15);
        viewer.turn3D(120);
    }
    Frames(state, viewer);
}
BENCHMARK(BM_WellFieldFrame)->ArgName("in3D")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
