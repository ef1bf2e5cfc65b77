// The monitoring sites layer of a large database: 10,000 sites and 5,000,000
// chemistry rows (500 readings a site, stored reading by reading, so a
// site's rows lie all over the table). Measures the three passes a user
// waits for: connect (open and build the layer), the refresh for one
// parameter, and the evaluation against the standards.
//
// The fixture is made once per run in a temporary folder, with the
// program folder's reference database copied beside it; the window runs
// offscreen.
#include "app/shell/app_context.h"
#include "app/shell/frm_main.h"
#include "database/dm_main.h"
#include "database/schema.h"
#include "database/site_statistics.h"
#include "map/map_component.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ribbon/ribbon.h"
#include "window_bench_main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

constexpr int kSites = 10000;
constexpr int kReadings = 500;

// Any prompt in a benchmark is a fault: it answers no and cancels.
class NoDialogs final : public platform::Dialogs {
public:
    void showMessage(platform::MessageIcon, const QString& text) override
    {
        qFatal("unexpected message: %s", qPrintable(text));
    }
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, QString*, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, QString*) override { return {}; }
};

struct Fixture {
    QTemporaryDir dir;
    QString monitoring;
    NoDialogs dialogs;
    TdmMain dm{dialogs};
    std::unique_ptr<TfrmMain> window;

    Fixture()
    {
        const QString program = dir.filePath("program");
        QDir().mkpath(program + "/Database");
        const QString bin = QCoreApplication::applicationDirPath() + "/../bin/";
        for (const char* name : {"Karvelin.sqlite", "Database/[QUAT].shp", "Database/[QUAT].shx",
                                 "Database/[QUAT].dbf", "Database/[QUAT].prj"}) {
            const QString target = program + "/" + name;
            QFile::copy(bin + name, target);
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }

        monitoring = dir.filePath("big.sqlite");
        db::CreateDatabaseFile(monitoring);
        db::Connection c;
        c.open(monitoring);
        for (const schema::MonitoringTable& table : schema::MonitoringTables())
            c.exec(QString::fromStdString(schema::CreateStatement(table)));
        c.beginTransaction();
        const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        c.exec(numbers.arg(kSites - 1) +
               "INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType],[Standard]) "
               "SELECT 'BH' || i, 26 + (i % 100) * 0.01, -28 - (i / 100) * 0.01, 1200, 'B', "
               "CASE WHEN i % 10 = 0 THEN 'Own' ELSE 'Default' END FROM n");
        c.exec("INSERT INTO [Site Standard] ([Standard],[Parameter],[AbsLow],[RecLow],[RecHigh],[AbsHigh]) "
               "VALUES ('Own','EC mS/m',0,10,100,200)");
        // Reading by reading, every site in turn: a site's rows are spread over the table.
        c.exec(numbers.arg(kSites * kReadings - 1) +
               "INSERT INTO [Time Chemistry] ([SiteName],[DateTimeMeas],[EC mS/m]) "
               "SELECT 'BH' || (i % " + QString::number(kSites) + "), 40000 + (i / " + QString::number(kSites) +
               ") * 7, CASE WHEN i % 9 = 0 THEN -1 ELSE (i * 7919 % 4000) / 10.0 END FROM n");
        for (const std::string& index : schema::MonitoringIndexStatements())
            c.exec(QString::fromStdString(index));
        c.commit();
        c.close();

        window = std::make_unique<TfrmMain>(WindowBenchContext(program, dir, dialogs, dm));
        window->FormShow();
        window->FPriTable = QStringLiteral("Time Chemistry");
        window->FPriField = QStringLiteral("EC mS/m");
    }

    void connect()
    {
        dm.DatabaseConnectAccess(monitoring);
        window->DataLayerBuild();
    }
};

Fixture& Data()
{
    return WindowFixture<Fixture>();
}

void BM_Connect(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state)
        f.connect();
    state.counters["sites"] = kSites;
}

void BM_Refresh(benchmark::State& state)
{
    Fixture& f = Data();
    f.connect();
    for (auto _ : state)
        f.window->DataLayerRefresh(false);
    state.counters["rows"] = static_cast<double>(kSites) * kReadings;
}

// The refresh's one pass over the table alone, without the layer.
void BM_RefreshStatisticsPass(benchmark::State& state)
{
    Fixture& f = Data();
    f.connect();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.window->Statistics().DataSiteValues(f.window->FPriTable, f.window->FPriField, nullptr));
}

void BM_EvaluateStandard(benchmark::State& state)
{
    Fixture& f = Data();
    f.connect();
    f.window->DataLayerRefresh(false);
    f.window->Ribbon()->action(QStringLiteral("dx_btnEvaluateStandard"))->setChecked(true);
    for (auto _ : state)
        f.window->dx_btnEvaluateStandardClick();
    state.counters["sites"] = kSites;
}

} // namespace

BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefreshStatisticsPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EvaluateStandard)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunWindowBenchmarks<Fixture>(argc, argv);
}
