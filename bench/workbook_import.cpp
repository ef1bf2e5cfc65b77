// Importing a workbook laid out as a user's (every "Site Info" column, so the
// same file also connects in the window) whose "Time Waterlevel" sheet has
// 1,000,000 rows. The workbook is written by a child process first, so the
// peak memory reported (the process's maximum resident size) is the import's
// own. For comparison the same file also goes through ogr2ogr, when it is
// installed, in a child process timed and measured the same way.
#include "database/dm_main.h"
#include "base/day_count.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/workbook/workbook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 1000000;
QString gWorkbook;

void WriteBigWorkbook(const QString& path)
{
    using Kind = workbook::SheetColumn::Kind;
    workbook::Writer writer(path);
    writer.addSheet("Site Info", {{"SiteName"}, {"AltName"}, {"Xcoord", Kind::Number}, {"Ycoord", Kind::Number},
                                  {"Zcoord", Kind::Number}, {"SiteType"}, {"Standard"}, {"Comment"}});
    const char* types[] = {"B", "P", "S", "R", "G"};
    for (int s = 0; s < 2000; ++s)
        writer.addRow({QString("BH%1").arg(s), QString("Borehole %1").arg(s), 18.0 + s * 0.001, -33.0 - s * 0.001,
                       1200.0 + s % 300, types[s % 5], "Default", s % 7 == 0 ? QVariant("checked in the field") : QVariant()});
    writer.addSheet("Time Waterlevel",
                    {{"SiteName"}, {"DateTimeMeas", Kind::DateTime}, {"WaterLevel mbgl", Kind::Number}, {"Flag"}});
    const QDateTime start(QDate(2010, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < kRows; ++i)
        writer.addRow({QString("BH%1").arg(i % 2000), start.addDays(i / 2000), 10.0 + (i % 977) * 0.01,
                       i % 10 == 0 ? QVariant("E") : QVariant()});
    writer.close();
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_ImportMillionRowWorkbook(benchmark::State& state)
{
    platform::ScriptedDialogs dialogs([](const std::string& failure) { std::fprintf(stderr, "%s\n", failure.c_str()); });
    TdmMain dm(dialogs);
    const QString target = TdmMain::WorkbookDatabasePath(gWorkbook);
    for (auto _ : state) {
        state.PauseTiming();
        dm.DatabaseDisconnectAccess();
        QFile::remove(target);
        state.ResumeTiming();
        dm.ImportWorkbook(gWorkbook);
        if (dm.tblTimeWL.recordCount() != kRows)
            state.SkipWithError("rows missing");
    }
    state.counters["rows"] = kRows;
    state.counters["peak_MB"] = static_cast<double>(PeakMegabytes());
}

// The same file through GDAL's own converter, for comparison: wall time and
// the child's peak resident size.
void BM_Ogr2ogrSameWorkbook(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable("ogr2ogr");
    if (program.isEmpty()) {
        state.SkipWithError("ogr2ogr is not installed (Debian package gdal-bin)");
        return;
    }
    const QString output = gWorkbook + ".ogr2ogr.sqlite";
    long peak = 0;
    for (auto _ : state) {
        QFile::remove(output);
        const QByteArray exe = QFile::encodeName(program);
        const QByteArray out = QFile::encodeName(output);
        const QByteArray in = QFile::encodeName(gWorkbook);
        const pid_t child = fork();
        if (child == 0) {
            execl(exe.constData(), "ogr2ogr", "-f", "SQLite", out.constData(), in.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        peak = usage.ru_maxrss / 1024;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("ogr2ogr failed");
    }
    QFile::remove(output);
    state.counters["peak_MB"] = static_cast<double>(peak);
}

} // namespace

BENCHMARK(BM_ImportMillionRowWorkbook)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ogr2ogrSameWorkbook)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    gWorkbook = dir.filePath("big.xlsx");
    // KARVELIN_BENCH_WORKBOOK keeps the workbook at that path between runs,
    // so the import alone can be profiled.
    if (const char* kept = std::getenv("KARVELIN_BENCH_WORKBOOK"))
        gWorkbook = QString::fromLocal8Bit(kept);
    const pid_t child = QFile::exists(gWorkbook) ? -1 : fork();
    if (child == 0) {
        QCoreApplication app(argc, argv);
        WriteBigWorkbook(gWorkbook);
        _exit(0);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !QFile::exists(gWorkbook)) {
        std::fprintf(stderr, "could not write the workbook\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
