// Importing a monitoring workbook of all fourteen sheets, eight of them at
// 65,000 rows (536,013 rows in all), saved as Excel 97-2003 by LibreOffice
// and by Gnumeric. The workbook is written as .xlsx by a child process and
// converted by the two programs when they are installed (a sheet they
// cannot write is skipped with a message), so the peak memory reported
// (the process's maximum resident size) is the import's own. For
// comparison the same files go through ogr2ogr and through Python's xlrd,
// when installed, each in a child process timed and measured the same way.
#include "database/dm_main.h"
#include "database/schema.h"
#include "base/day_count.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/workbook/workbook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLargeRows = 65000;
constexpr int kSites = 2000;
QString gFolder;

int RowsOf(const std::string& table)
{
    if (table == "Site Info" || table == "Time File" || table == "BH Info")
        return kSites;
    if (table == "Site Standard")
        return 13;
    if (table == "BH Geology" || table == "BH Yield")
        return 5000;
    return kLargeRows;
}

qint64 TotalRows()
{
    qint64 rows = 0;
    for (const schema::MonitoringTable& table : schema::MonitoringTables())
        rows += RowsOf(table.name);
    return rows;
}

// Every sheet with every column of its table: sites, dates with times,
// measured numbers, a flag and a comment now and then.
void WriteMonitoringWorkbook(const QString& path)
{
    using Kind = workbook::SheetColumn::Kind;
    workbook::Writer writer(path);
    const QDateTime start(QDate(1995, 1, 1), QTime(8, 15, 30), Qt::UTC);
    for (const schema::MonitoringTable& table : schema::MonitoringTables()) {
        std::vector<workbook::SheetColumn> columns;
        for (const schema::Field& field : table.fields) {
            const Kind kind = field.type == schema::FieldType::Text   ? Kind::Text
                              : field.type == schema::FieldType::Date ? Kind::DateTime
                                                                      : Kind::Number;
            columns.push_back({QString::fromStdString(field.name), kind});
        }
        writer.addSheet(QString::fromStdString(table.name), columns);
        const int rows = RowsOf(table.name);
        for (int i = 0; i < rows; ++i) {
            QVariantList values;
            for (size_t c = 0; c < table.fields.size(); ++c) {
                const schema::Field& field = table.fields[c];
                if (field.type == schema::FieldType::Date)
                    values.append(start.addSecs(qint64(i) * 3600 * 7 + qint64(c) * 60));
                else if (field.type != schema::FieldType::Text)
                    values.append(10.0 + (i * 7 + static_cast<int>(c)) % 977 * 0.01);
                else if (field.name == "SiteName" || field.name == "ObsSiteName" || field.name == "Standard")
                    values.append(QString("BH%1").arg(i % kSites));
                else if (field.name == "Comment" || field.name == "Title" || field.name == "Path")
                    values.append(i % 9 == 0 ? QVariant(QString("checked in the field, visit %1").arg(i % 500)) : QVariant());
                else if (field.size == 1)
                    values.append(i % 10 == 0 ? QVariant("E") : QVariant());
                else
                    values.append(QString("T%1").arg(i % 97).left(field.size));
            }
            writer.addRow(values);
        }
    }
    writer.close();
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QString Workbook(const char* writer) { return QDir(gFolder).filePath(QStringLiteral("monitoring_%1.xls").arg(writer)); }

void ImportXls(benchmark::State& state, const char* writer)
{
    const QString path = Workbook(writer);
    if (!QFile::exists(path)) {
        state.SkipWithError((std::string("no workbook written by ") + writer + " (is it installed?)").c_str());
        return;
    }
    platform::ScriptedDialogs dialogs([](const std::string& failure) { std::fprintf(stderr, "%s\n", failure.c_str()); });
    TdmMain dm(dialogs);
    const QString target = TdmMain::WorkbookDatabasePath(path);
    for (auto _ : state) {
        state.PauseTiming();
        dm.DatabaseDisconnectAccess();
        QFile::remove(target);
        state.ResumeTiming();
        dm.ImportWorkbook(path);
        if (dm.LastImport().rowsImported() != TotalRows())
            state.SkipWithError("rows missing");
    }
    state.counters["rows"] = static_cast<double>(TotalRows());
    state.counters["peak_MB"] = static_cast<double>(PeakMegabytes());
}

void BM_ImportXlsLibreOffice(benchmark::State& state) { ImportXls(state, "libreoffice"); }
void BM_ImportXlsGnumeric(benchmark::State& state) { ImportXls(state, "gnumeric"); }

// Runs a program to its end: its wall time is the benchmark's, its peak
// resident size a counter.
void RunChild(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    long peak = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        peak = usage.ru_maxrss / 1024;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError((program + " failed").toUtf8().constData());
    }
    state.counters["peak_MB"] = static_cast<double>(peak);
}

void Ogr2ogr(benchmark::State& state, const char* writer)
{
    const QString program = QStandardPaths::findExecutable("ogr2ogr");
    if (program.isEmpty() || !QFile::exists(Workbook(writer))) {
        state.SkipWithError("ogr2ogr (Debian package gdal-bin) or the workbook is missing");
        return;
    }
    const QString output = Workbook(writer) + ".ogr2ogr.sqlite";
    QFile::remove(output);
    RunChild(state, program, {"-f", "SQLite", output, Workbook(writer)});
    QFile::remove(output);
}

void BM_Ogr2ogrLibreOffice(benchmark::State& state) { Ogr2ogr(state, "libreoffice"); }
void BM_Ogr2ogrGnumeric(benchmark::State& state) { Ogr2ogr(state, "gnumeric"); }

// A Python that has xlrd, reading every cell of every sheet.
QString PythonWithXlrd()
{
    for (const QString& candidate : {QStandardPaths::findExecutable("python3"), QStringLiteral("/usr/bin/python3")}) {
        if (candidate.isEmpty())
            continue;
        QProcess probe; // its output (a missing module's complaint) is kept, not shown
        probe.start(candidate, {"-c", "import xlrd"});
        if (probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

void Xlrd(benchmark::State& state, const char* writer)
{
    const QString python = PythonWithXlrd();
    if (python.isEmpty() || !QFile::exists(Workbook(writer))) {
        state.SkipWithError("python3 with xlrd (Debian package python3-xlrd) or the workbook is missing");
        return;
    }
    RunChild(state, python,
             {"-c",
              "import sys, xlrd\n"
              "book = xlrd.open_workbook(sys.argv[1])\n"
              "cells = sum(1 for s in book.sheets() for r in range(s.nrows) for v in s.row_values(r))\n"
              "print(cells)\n",
              Workbook(writer)});
}

void BM_XlrdLibreOffice(benchmark::State& state) { Xlrd(state, "libreoffice"); }
void BM_XlrdGnumeric(benchmark::State& state) { Xlrd(state, "gnumeric"); }

// Writes the .xlsx in a child process, before the parent starts Qt.
void WriteSource(int argc, char** argv)
{
    const QString source = QDir(gFolder).filePath("monitoring.xlsx");
    if (!QFile::exists(source)) {
        const pid_t child = fork();
        if (child == 0) {
            QCoreApplication app(argc, argv);
            WriteMonitoringWorkbook(source);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "could not write the workbook\n");
        std::exit(1);
    }
}

// Has each program save the .xlsx as .xls.
void ConvertSource()
{
    const QString source = QDir(gFolder).filePath("monitoring.xlsx");
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        std::fprintf(stderr, "LibreOffice (soffice) is not installed: its .xls is skipped\n");
    else if (!QFile::exists(Workbook("libreoffice"))) {
        QTemporaryDir out;
        QProcess::execute(soffice, {"--headless", "--convert-to", "xls", "--outdir", out.path(), source});
        QFile::rename(QDir(out.path()).filePath("monitoring.xls"), Workbook("libreoffice"));
    }
    const QString ssconvert = QStandardPaths::findExecutable("ssconvert");
    if (ssconvert.isEmpty())
        std::fprintf(stderr, "Gnumeric (ssconvert) is not installed: its .xls is skipped\n");
    else if (!QFile::exists(Workbook("gnumeric")))
        QProcess::execute(ssconvert, {"-T", "Gnumeric_Excel:excel_biff8", source, Workbook("gnumeric")});
}

} // namespace

BENCHMARK(BM_ImportXlsLibreOffice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportXlsGnumeric)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ogr2ogrLibreOffice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ogr2ogrGnumeric)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_XlrdLibreOffice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_XlrdGnumeric)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    gFolder = dir.path();
    // KARVELIN_BENCH_XLS_DIR keeps the workbooks in that folder between
    // runs (their conversion takes minutes), so the import alone can be profiled.
    if (const char* kept = std::getenv("KARVELIN_BENCH_XLS_DIR")) {
        gFolder = QString::fromLocal8Bit(kept);
        QDir().mkpath(gFolder);
    }
    WriteSource(argc, argv);
    QCoreApplication app(argc, argv);
    ConvertSource();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
