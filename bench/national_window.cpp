// The main window with a national project: a generated catchment layer of
// 2,000 quaternaries (attributes taken in turn from the bundled ones, on a
// grid of small squares) and reference rows for each of them (rainfall for
// 200 zones, flow for every catchment, the bundled rows repeated), so the
// window works as it would on a user's country-wide data. Measures what a
// planner waits for: making the units from the selected catchments, the
// yield run over all of them (log, objects, progress), showing a unit in
// the inspector, and the project's Save As and Open.
//
// The window runs offscreen; the fixture is made once per run in a
// temporary folder.
#include "app/shell/app_context.h"
#include "app/shell/frm_main.h"
#include "database/dm_main.h"
#include "map/map_component.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/tree/object_tree.h"
#include "window_bench_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kCatchments = 2000;
constexpr int kZones = kCatchments / 10;

// Answers yes, names the files set beforehand; any message is a fault.
class BenchDialogs final : public platform::Dialogs {
public:
    QString fileName;
    void showMessage(platform::MessageIcon, const QString& text) override
    {
        qFatal("unexpected message: %s", qPrintable(text));
    }
    bool askYesNo(const QString& text) override { return !text.startsWith(QLatin1String("Connect")); }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return QStringLiteral("National");
    }
    QString openFileName(const QString&, const QString&, QString*, const QString&) override { return fileName; }
    QString saveFileName(const QString&, const QString&, QString*) override { return fileName; }
};

// "[QUAT]" of the program folder with kCatchments squares named Q0000 ...,
// zones Z000 ... (ten catchments a zone).
void WriteCatchments(const QString& bundled, const QString& target)
{
    GDALAllRegister();
    GDALDataset* source = GDALDataset::Open(bundled.toUtf8().constData(), GDAL_OF_VECTOR);
    if (!source)
        qFatal("cannot open %s", qPrintable(bundled));
    OGRLayer* in = source->GetLayer(0);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    GDALDataset* made = driver->Create(target.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRLayer* out = made->CreateLayer("[QUAT]", in->GetSpatialRef(), wkbPolygon, nullptr);
    OGRFeatureDefn* fields = in->GetLayerDefn();
    for (int i = 0; i < fields->GetFieldCount(); ++i)
        if (out->CreateField(fields->GetFieldDefn(i)) != OGRERR_NONE)
            qFatal("cannot make a field");
    std::vector<OGRFeatureUniquePtr> models;
    for (auto& feature : *in)
        models.emplace_back(feature->Clone());
    for (int k = 0; k < kCatchments; ++k) {
        OGRFeature f(out->GetLayerDefn());
        f.SetFrom(models[static_cast<std::size_t>(k) % models.size()].get());
        char name[16], zone[16];
        std::snprintf(name, sizeof name, "Q%04d", k);
        std::snprintf(zone, sizeof zone, "Z%03d", k / 10);
        f.SetField("NAME", name);
        f.SetField("ZONE", zone);
        const double x = 16 + (k % 50) * 0.3, y = -22 - (k / 50) * 0.3;
        OGRLinearRing ring;
        ring.addPoint(x, y);
        ring.addPoint(x + 0.29, y);
        ring.addPoint(x + 0.29, y - 0.29);
        ring.addPoint(x, y - 0.29);
        ring.addPoint(x, y);
        OGRPolygon square;
        square.addRing(&ring);
        f.SetGeometry(&square);
        if (out->CreateFeature(&f) != OGRERR_NONE)
            qFatal("cannot write a catchment");
    }
    GDALClose(made);
    GDALClose(source);
}

// Each new key takes the rows of a bundled key in turn.
void WriteReferenceRows(const QString& database)
{
    db::Connection c;
    c.open(database);
    c.beginTransaction();
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    const auto copy = [&](const char* table, const char* key, const char* prefix, const char* format, int count) {
        QStringList months;
        for (const char* m : {"OCT", "NOV", "DEC", "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP"})
            months << QStringLiteral("r.%1%2").arg(QLatin1String(prefix), QLatin1String(m));
        c.exec(numbers.arg(count - 1) +
               QStringLiteral("INSERT INTO [%1] SELECT r.[YEAR], printf('%2', n.i), %3 FROM n "
                              "JOIN (SELECT k, ROW_NUMBER() OVER (ORDER BY k) - 1 AS at, COUNT(*) OVER () AS keys "
                              "FROM (SELECT DISTINCT [%4] AS k FROM [%1])) m ON m.at = n.i % m.keys "
                              "JOIN [%1] r ON r.[%4] = m.k")
                   .arg(QLatin1String(table), QLatin1String(format), months.join(QLatin1Char(',')),
                        QLatin1String(key)));
    };
    copy("WR_Flow", "NAME", "VAL_", "Q%04d", kCatchments);
    copy("WR_Rain", "ZONE", "PER_", "Z%03d", kZones);
    c.commit();
}

struct National {
    QTemporaryDir dir;
    BenchDialogs dialogs;
    TdmMain dm{dialogs};
    std::unique_ptr<TfrmMain> window;

    National()
    {
        const QString program = dir.filePath("program");
        QDir().mkpath(program + "/Database");
        const QString bin = QCoreApplication::applicationDirPath() + "/../bin/";
        QFile::copy(bin + "Karvelin.sqlite", program + "/Karvelin.sqlite");
        QFile::setPermissions(program + "/Karvelin.sqlite", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        WriteCatchments(bin + "Database/[QUAT].shp", program + "/Database/[QUAT].shp");
        WriteReferenceRows(program + "/Karvelin.sqlite");

        window = std::make_unique<TfrmMain>(WindowBenchContext(program, dir, dialogs, dm));
        window->show();  // laid out and painted as on a screen
        window->FormShow();
    }

    tree::Node* root() const { return window->FTree->topLevel().front().get(); }

    // A new scenario with a unit for every catchment, made by the command.
    tree::Node* delineate()
    {
        TfrmMain& w = *window;
        w.FNode = root();
        w.dx_btnTreeScenarioClick();
        tree::Node* scenario = root()->children.back().get();
        gis::LayerVector* quat = w.gisMap->layerAt(w.pelGIS->LayerGetIndex(QStringLiteral("[QUAT]")))->asVector();
        for (int i = 0; i < quat->shapeCount(); ++i)
            quat->shapeAt(i).setSelected(true);
        w.FNode = scenario;
        w.dx_btnTreeDelineateQuatClick();
        if (scenario->children.size() != kCatchments)
            qFatal("made %zu units", scenario->children.size());
        return scenario;
    }

    void clear()
    {
        while (!root()->children.empty())
            window->FTree->removeNode(root()->children.back().get());
    }
};

National& Data()
{
    return WindowFixture<National>();
}

void BM_DelineateQuaternaries(benchmark::State& state)
{
    National& n = Data();
    for (auto _ : state) {
        state.PauseTiming();
        n.clear();
        state.ResumeTiming();
        n.delineate();
    }
    state.counters["units"] = kCatchments;
}

void BM_YieldRunInWindow(benchmark::State& state)
{
    National& n = Data();
    n.clear();
    n.delineate();
    for (auto _ : state)
        n.window->dx_btnYieldRunClick();
    state.counters["units"] = kCatchments;
    state.counters["log_lines"] = n.window->memLogPri->document()->blockCount();
}

// A click on a unit: its rows in the inspector.
void BM_UnitInspector(benchmark::State& state)
{
    National& n = Data();
    n.clear();
    tree::Node* scenario = n.delineate();
    TfrmMain& w = *n.window;
    std::size_t k = 0;
    for (auto _ : state) {
        tree::Node* unit = scenario->children[k++ * 7 % scenario->children.size()].get();
        w.vstTree->setCurrentIndex(w.FTree->indexFromNode(unit));
        w.vstTreeNodeClick();
    }
}

void BM_ProjectSaveAsAndOpen(benchmark::State& state)
{
    National& n = Data();
    n.clear();
    n.delineate();
    n.dialogs.fileName = n.dir.filePath("national.kvn");
    for (auto _ : state) {
        QFile::remove(n.dialogs.fileName);
        n.window->ProjectSaveAs();
        n.window->ProjectOpen();
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(n.dialogs.fileName).size());
}

} // namespace

BENCHMARK(BM_DelineateQuaternaries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_YieldRunInWindow)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UnitInspector)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ProjectSaveAsAndOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunWindowBenchmarks<National>(argc, argv);
}
