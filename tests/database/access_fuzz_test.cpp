// The Access conversion fed damaged copies of real Access files: each is
// read table by table through the reader program in its child process, or
// refused with an error naming the file; a crash, hang or runaway memory of
// the reader stays in its child and becomes such an error, and nothing of it
// reaches the program.
#include "fixtures/fuzz/qt_fuzz.h"

#include "database/access_book.h"
#include "database/access_fixtures.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ReaderFuzz, AccessDatabase)
{
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    fuzz::Campaign campaign;
    campaign.name = "access-database";
    // Real files of every version the reader knows (Jet 3, Jet 4, ACE).
    for (const QFileInfo& file :
         QDir(AccessFixture(QString())).entryInfoList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")}, QDir::Files, QDir::Name))
        campaign.seeds.push_back(fuzz::FileBytes(file.filePath()));
    ASSERT_FALSE(campaign.seeds.empty());
    campaign.addCorpus("access");
    // Each input starts the reader program: fewer inputs than the readers
    // in the program's own process.
    campaign.inputs = 300;
    campaign.setUp = fuzz::QuietLibraries;
    AccessReaderSettings settings = RealAccessReader();
    // Well inside the run's own limits, so that the conversion's are the ones met.
    settings.limits.memoryBytes = std::uint64_t(1) << 30;
    settings.limits.silence = std::chrono::seconds(10);
    const QString path = scratch->filePath(QStringLiteral("input.mdb"));
    campaign.read = [path, settings](const fuzz::Bytes& input) {
        fuzz::WriteInput(path, input);
        try {
            workbook::Reader reader(std::make_unique<AccessBook>(path, settings));
            for (int sheet = 0; sheet < reader.sheetNames().size(); ++sheet) {
                reader.columns(sheet);
                workbook::Row row;
                while (reader.nextRow(row)) {
                }
            }
            return fuzz::Read();
        } catch (const db::Error& error) {
            return fuzz::Refused(error);
        }
    };
    fuzz::RunInTest(campaign);
}

}  // namespace
