// Opening a workbook of 3,000,000 different shared texts (a site name in
// every row of a large sheet, say): the time the opening takes and the
// process's peak resident size. The workbook is written by a child process
// first, so the peak is the opening's own.
#include "platform/workbook/workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The count includes the header text "SiteName" at index 0 plus 2,999,999 borehole texts.
constexpr int kTexts = 3000000;
QString gWorkbook;

bool WriteWorkbook(const QString& path)
{
    const std::string main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Index 0 is "SiteName", the text that the sheet's only cell, A1, refers to with <v>0</v>.
    std::string strings = "<sst " + main + "><si><t>SiteName</t></si>";
    for (int i = 1; i < kTexts; ++i)
        strings += "<si><t>Borehole number " + std::to_string(1000000 + i) + "</t></si>";
    strings += "</sst>";
    // Each pair is an entry name and its contents. The relationships lead from the package to the
    // workbook, and from the workbook to the shared texts and to its sheet, rId3.
    const std::string parts[][2] = {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>"},
        {"xl/workbook.xml", "<workbook " + main + " xmlns:r=\"" + rel + "\"><sheets>"
                            "<sheet name=\"Site Info\" sheetId=\"1\" r:id=\"rId3\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml", "<worksheet " + main + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v>"
                                     "</c></row></sheetData></worksheet>"},
    };
    // ZIP_TRUNCATE replaces any file already at the path.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!zip)
        return false;
    for (const auto& part : parts) {
        // With freep 0 the buffer is neither copied nor freed. libzip reads it at zip_close, so
        // the strings in parts must live until then, which they do.
        zip_source_t* source = zip_source_buffer(zip, part[1].data(), part[1].size(), 0);
        if (!source || zip_file_add(zip, part[0].c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    return zip_close(zip) == 0;
}

void BM_OpenThreeMillionSharedTexts(benchmark::State& state)
{
    for (auto _ : state) {
        // The workbook is opened afresh in each iteration; sheetNames() is kept with DoNotOptimize
        // so the opening cannot be dropped.
        workbook::Reader reader(gWorkbook);
        benchmark::DoNotOptimize(reader.sheetNames());
    }
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. The texts were
    // built in the child, so they do not count here.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["texts"] = kTexts;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss / 1024);
}

} // namespace

BENCHMARK(BM_OpenThreeMillionSharedTexts)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    gWorkbook = dir.filePath("texts.xlsx");
    // KARVELIN_BENCH_WORKBOOK keeps the workbook at that path between runs.
    if (const char* kept = std::getenv("KARVELIN_BENCH_WORKBOOK"))
        gWorkbook = QString::fromLocal8Bit(kept);
    // A workbook already on disk skips the child: child is -1 and status stays 0, which passes the
    // checks below.
    const pid_t child = QFile::exists(gWorkbook) ? -1 : fork();
    // _exit skips the destructors, so the child's copy of dir does not remove the folder that the
    // parent still uses.
    if (child == 0)
        _exit(WriteWorkbook(gWorkbook) ? 0 : 1);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !QFile::exists(gWorkbook)) {
        std::fprintf(stderr, "could not write the workbook\n");
        return 1;
    }
    // Qt starts only after the fork, in the parent alone.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
