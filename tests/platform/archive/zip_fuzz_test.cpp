// The ZIP reader fed damaged archives: each is read or refused with an
// ArchiveError, and memory follows the data, never the sizes declared.
#include "fixtures/fuzz/qt_fuzz.h"

#include "platform/archive/zip_archive.h"


#include <gtest/gtest.h>

namespace {

TEST(ReaderFuzz, ZipArchive)
{
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    const QTemporaryDir& dir = *scratch;
    const QString path = dir.filePath(QStringLiteral("export.zip"));
    // Archives as the project export writes them: the project, a layer's
    // files, the rewritten twin, an empty entry.
    fuzz::Campaign campaign;
    campaign.name = "zip-archive";
    const std::vector<std::vector<archive::ZipEntry>> archives = {
        {{QStringLiteral("project.kvn"), QByteArray(300, '\x07')},
         {QStringLiteral("wells.shp"), QByteArray("\x00\x00\x27\x0a\x00\x00\x00\x00", 8).repeated(40)},
         {QStringLiteral("wells.dbf"), QByteArray("\x03\x7e\x0c\x0d", 4).repeated(20)},
         {QStringLiteral("FileName"), QByteArray("[Layer1]\nName=wells\nPath=wells.shp\nActive=1\n")}},
        {{QStringLiteral("empty"), QByteArray()}, {QStringLiteral("b"), QByteArray(5000, 'x')}},
    };
    for (const auto& entries : archives) {
        archive::WriteZip(path, entries);
        campaign.seeds.push_back(fuzz::FileBytes(path));
    }
    campaign.addCorpus(campaign.name);
    // Entries that inflate big are the data there is: the reader returns them whole.
    campaign.mutate = fuzz::ZipMutation(0);
    campaign.read = [&](const fuzz::Bytes& input) {
        fuzz::WriteInput(path, input);
        try {
            archive::ReadZip(path);
            return fuzz::Read();
        } catch (const archive::ArchiveError& error) {
            return fuzz::Refused(error);
        }
    };
    fuzz::RunInTest(campaign);
}

}  // namespace
