// The tool that assembles the program folder: repeatable, and clear about
// sources it cannot use.
#include "program_folder_paths.h"

#include "csv.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Whole file contents, read in binary so line endings are not translated; a file that cannot be
// opened gives an empty string.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a fresh temporary folder and removes it, with everything in it, afterwards.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of this process's own: builds side by side each run these tests.
        std::string pattern = (fs::temp_directory_path() / "karvelin-data-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place and creates the directory, which is why it
        // needs the string's writable buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // A copy of the data sources that a test may spoil.
    fs::path CopyOfSources()
    {
        const fs::path copy = root_ / "data";
        fs::copy(DataSourceDir(), copy, fs::copy_options::recursive);
        return copy;
    }
    // Replaces only the first occurrence of from. The test fails when from is missing, so a case
    // can never pass without actually spoiling a source.
    static void Replace(const fs::path& file, const std::string& from, const std::string& to)
    {
        std::string text = Bytes(file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // Rewrites the whole file in binary mode.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path root_;
};

// Builds from the real sources into the scratch folder and expects every listed output to match
// the shipped program folder byte for byte.
TEST_F(ScratchFolder, ARebuildGivesTheSameFilesByteForByte)
{
    datagen::BuildProgramFolder(DataSourceDir(), root_.string());
    for (const char* file : {"Karvelin.sqlite", "Database/[QUAT].shp", "Database/[QUAT].shx",
                             "Database/[QUAT].dbf", "Database/[QUAT].prj", "Samples/Monitoring.xlsx",
                             "Samples/Boundaries.shp", "Samples/Boundaries.dbf", "Samples/Boundaries.prj"}) {
        EXPECT_EQ(Bytes(root_ / file), Bytes(fs::path(ProgramDir()) / file)) << file;
    }
    // No scratch files stay behind.
    EXPECT_FALSE(fs::exists(root_ / "Database" / ".layer.tmp"));
    EXPECT_FALSE(fs::exists(root_ / "Samples" / ".layer.tmp"));
    EXPECT_FALSE(fs::exists(root_ / "Karvelin.sqlite.tmp"));
    EXPECT_FALSE(fs::exists(root_ / "Samples" / "Monitoring.tmp.xlsx"));
}

// Each case makes one edit to a copy of the sources and expects the build to throw runtime_error
// with a message containing the given text.
TEST_F(ScratchFolder, BadSourcesStopTheBuildWithAMessageNamingTheFault)
{
    struct Case {
        const char* file;
        std::string from, to, message;
    };
    const Case cases[] = {
        {"sites.csv", "KV-OB06,G41216,26.6550", "KV-OB06,G41216,27.6550", "site KV-OB06 lies outside catchment Y12C"},
        {"sites.csv", "Y12C,CaHCO3,14.8", "Y12C,Seawater,14.8", "unknown water type Seawater"},
        {"catchments.csv", "Y11A,Y1A,0,0,28.3", "Y11A,Y1A,0,0,deep", "column LEVEL_MBGL: not a number: 'deep'"},
        {"reference/Standard.csv", "F,Fluoride,F,mg/L,-1,1.0,1.5,-1", "F,Fluoride,F,mg/L,1.0,1.5,-1",
         "Standard.csv:12: 7 fields, header has 8"},
        {"bh_info.csv", "KV-OB03,", "KV-XX03,", "borehole KV-OB03 has no row in bh_info.csv"},
        {"boundaries.csv", "\"LINESTRING (26.6115", "\"POINT (26.6115", "the boundary Western fault is not a line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts from an unspoiled copy, so an earlier case's edit cannot affect a later
        // one.
        fs::remove_all(root_ / "data");
        const fs::path sources = CopyOfSources();
        Replace(sources / c.file, c.from, c.to);
        try {
            datagen::BuildProgramFolder(sources.string(), (root_ / "bin").string());
            // Reached only when the build returns normally.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The check is a substring match, so the message may carry more context around the
            // expected text.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The last case has a trailing comma followed by \r. The \r is dropped, leaving an empty final
// field, and an empty line yields one empty field.
TEST(CsvLine, QuotedFieldsKeepCommasAndDoubledQuotes)
{
    EXPECT_EQ(datagen::SplitCsvLine("a,\"b, c\",\"say \"\"hi\"\"\",\r"),
              (std::vector<std::string>{"a", "b, c", "say \"hi\"", ""}));
    EXPECT_EQ(datagen::SplitCsvLine(""), (std::vector<std::string>{""}));
}

} // namespace
