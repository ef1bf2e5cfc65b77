// Importing a workbook whose "Time Waterlevel" sheet has 1,000,000 rows.
// The workbook is written by a child process first, so the peak memory
// reported (the process's maximum resident size) is the import's own.
#include "database/dm_main.h"
#include "model/day_count.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/workbook/workbook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 1000000;
QString gWorkbook;

void WriteBigWorkbook(const QString& path)
{
    using Kind = workbook::SheetColumn::Kind;
    workbook::Writer writer(path);
    writer.addSheet("Site Info", {{"SiteName"}, {"Xcoord", Kind::Number}, {"Ycoord", Kind::Number}});
    for (int s = 0; s < 2000; ++s)
        writer.addRow({QString("BH%1").arg(s), 18.0 + s * 0.001, -33.0 - s * 0.001});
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

} // namespace

BENCHMARK(BM_ImportMillionRowWorkbook)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    gWorkbook = dir.filePath("big.xlsx");
    const pid_t child = fork();
    if (child == 0) {
        QCoreApplication app(argc, argv);
        WriteBigWorkbook(gWorkbook);
        _exit(0);
    }
    int status = 0;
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
