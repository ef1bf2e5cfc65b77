// Workbooks of a few MB that inflate to gigabytes in one text, tag, comment
// or part: each is refused with a message naming where, and the reader
// never grows past a fixed size. Each runs in a child process whose address
// space is limited to 1 GB, so a reader that held the item whole would die
// there instead of answering.
#include "platform/workbook/workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// The child may map this much more than it inherited; a reader that held one 2 GB item whole
// cannot fit, so it would end in bad_alloc or a signal instead of the expected refusal.
constexpr qint64 kMemoryLimit = qint64(1) << 30;
constexpr int kBlocks = 2048; // blocks of about 1 MB: 2 GB inflated

// Raw deflate of `text`, ending on a byte boundary; only the last piece of an entry is final.
QByteArray Deflated(const QByteArray& text, bool final)
{
    z_stream z{};
    // windowBits -15 makes raw deflate with no zlib header or trailer, so pieces can be laid end
    // to end inside one ZIP entry. Each call starts a fresh stream, so its back references stay
    // inside its own text, and the same packed bytes stay valid wherever they are appended.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Room for deflateBound plus slack for the flush marker, so the single deflate call can finish
    // in one pass.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(text.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Z_FULL_FLUSH ends the output on a byte boundary without the final-block bit, so the inflater
    // goes on into the next piece; only Z_FINISH marks the end of the entry.
    deflate(&z, final ? Z_FINISH : Z_FULL_FLUSH);
    // total_out is what deflate wrote; the rest of the buffer is cut away.
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// One ZIP entry as WriteZip lays it out: size and crc describe the inflated text, data the bytes
// stored.
struct Entry {
    QByteArray name;
    QByteArray data; // deflated
    // Inflated size, 32-bit as in a ZIP without its 64-bit extension, so an entry must inflate to
    // less than 4 GiB.
    quint32 size = 0;
    quint32 crc = 0;
};

Entry Plain(const char* name, const QByteArray& text)
{
    // A small part deflated as one final piece; size and CRC are those of the text itself.
    return {name, Deflated(text, true), static_cast<quint32>(text.size()),
            static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(text.constData()), static_cast<uInt>(text.size())))};
}

// prefix, then `unit` repeated to about 1 MB kBlocks times, then suffix:
// a few MB on disk.
Entry Bomb(const char* name, const QByteArray& prefix, const QByteArray& unit, const QByteArray& suffix)
{
    // With unit "x" the block is 1048576 bytes; a longer unit repeats (1 << 20) / size times, so
    // the block may fall a few bytes short of 1 MB.
    const QByteArray block = unit.repeated((1 << 20) / unit.size());
    // Deflated once and never final, so these bytes can be appended kBlocks times with the
    // suffix's piece ending the entry.
    const QByteArray packed = Deflated(block, false);
    Entry entry{name, Deflated(prefix, false), 0, 0};
    const auto crcOf = [](const QByteArray& b) {
        return crc32(0, reinterpret_cast<const Bytef*>(b.constData()), static_cast<uInt>(b.size()));
    };
    // crc32_combine extends a CRC by a piece known only by its CRC and length, so the 2 GB text is
    // never built just to get the checksum the reader checks.
    uLong crc = crcOf(prefix);
    const uLong blockCrc = crcOf(block);
    for (int i = 0; i < kBlocks; ++i) {
        entry.data += packed;
        crc = crc32_combine(crc, blockCrc, block.size());
    }
    entry.data += Deflated(suffix, true);
    crc = crc32_combine(crc, crcOf(suffix), suffix.size());
    // For "x": prefix + 1048576 * 2048 + suffix, a little over 2^31 and still within quint32; the
    // qint64 keeps the product from overflowing int.
    entry.size = static_cast<quint32>(prefix.size() + qint64(block.size()) * kBlocks + suffix.size());
    entry.crc = static_cast<quint32>(crc);
    return entry;
}

// Writes the entries in order, each local header followed by its data, then the central directory,
// then the end record that points at it.
void WriteZip(const QString& path, const std::vector<Entry>& entries)
{
    QByteArray zip, directory;
    // Appends value little-endian in `bytes` bytes, as every ZIP field is stored.
    const auto le = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>(value >> (8 * i)));
    };
    for (const Entry& e : entries) {
        // Offset of this local header, which the central directory entry records so the reader can
        // find the data.
        const quint32 offset = static_cast<quint32>(zip.size());
        // Local header: signature, version needed, flags, method 8 (deflate), time, date, then
        // CRC, stored and inflated sizes, name length and an empty extra field.
        le(zip, 0x04034b50, 4), le(zip, 20, 2), le(zip, 0, 2), le(zip, 8, 2), le(zip, 0, 2), le(zip, 0x21, 2);
        le(zip, e.crc, 4), le(zip, static_cast<quint32>(e.data.size()), 4), le(zip, e.size, 4);
        le(zip, static_cast<quint32>(e.name.size()), 2), le(zip, 0, 2);
        zip += e.name + e.data;
        // The central directory entry repeats those fields after a version made by, adds comment
        // length, disk, internal and external attributes as zero, and ends with the local header's
        // offset.
        le(directory, 0x02014b50, 4), le(directory, 20, 2), le(directory, 20, 2), le(directory, 0, 2);
        le(directory, 8, 2), le(directory, 0, 2), le(directory, 0x21, 2), le(directory, e.crc, 4);
        le(directory, static_cast<quint32>(e.data.size()), 4), le(directory, e.size, 4);
        le(directory, static_cast<quint32>(e.name.size()), 2), le(directory, 0, 2), le(directory, 0, 2);
        le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 4), le(directory, offset, 4);
        directory += e.name;
    }
    const quint32 start = static_cast<quint32>(zip.size());
    zip += directory;
    // End record: disks zero, the entry count twice, the directory's size and start, no comment.
    le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, static_cast<quint32>(entries.size()), 2);
    le(zip, static_cast<quint32>(entries.size()), 2), le(zip, static_cast<quint32>(directory.size()), 4);
    le(zip, start, 4), le(zip, 0, 2);
    QFile file(path);
    // A failed ASSERT here ends only WriteZip; the test is marked failed and its loop goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(zip), zip.size());
}

const QByteArray kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kRows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>SiteName</t></is></c></row>";

// A small workbook of one sheet "Site Info", the part named `bomb` replaced.
std::vector<Entry> Workbook(const Entry& bomb)
{
    // rId3 in the workbook's relationships targets worksheets/sheet1.xml, matching the sheet's
    // r:id, so "Site Info" resolves to the part most cases replace.
    std::vector<Entry> entries{
        Plain("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"),
        Plain("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                             "</Relationships>"),
        Plain("xl/workbook.xml", "<workbook " + kMain + " xmlns:r=\"" + kRel + "\"><sheets>"
                                 "<sheet name=\"Site Info\" sheetId=\"1\" r:id=\"rId3\"/></sheets></workbook>"),
        Plain("xl/_rels/workbook.xml.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
              "<Relationship Id=\"rId3\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
              "</Relationships>"),
        Plain("xl/styles.xml", "<styleSheet " + kMain + "><cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>"),
        Plain("xl/sharedStrings.xml", "<sst " + kMain + "><si><t>SiteName</t></si></sst>"),
        Plain("xl/worksheets/sheet1.xml", "<worksheet " + kMain + "><sheetData>" + kRows + "</sheetData></worksheet>"),
    };
    // Replaced by name; a bomb whose name matches no part leaves the workbook unchanged.
    for (Entry& entry : entries)
        if (entry.name == bomb.name)
            entry = bomb;
    return entries;
}

// The address space this process has mapped, in bytes (0 when unknown); a
// child forked next starts with as much.
qint64 InheritedAddressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The first field of statm is the total mapped size in pages, hence the page size; an
    // unparsable line gives 0, and the cap then falls back to kMemoryLimit alone.
    return statm.readLine().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// What the reader says of the workbook, read whole in a child limited to
// kMemoryLimit more than it started with: its refusal, "read" when it took it, or how it died.
std::string ReadInLimitedChild(const QString& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    // Measured before the fork so the child's cap counts from what it inherits; unused in
    // sanitizer builds, where no cap is set.
    [[maybe_unused]] const qint64 inherited = InheritedAddressSpace();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizer's shadow memory needs far more address space than any
        // cap; there the refusals are checked, the normal build checks the cap.
        // The cap counts from what the child inherited: a test process that
        // ran other tests first holds thread stacks and malloc arenas that
        // are none of the reader's.
        const rlim_t cap = static_cast<rlim_t>(inherited + kMemoryLimit);
        const rlimit limit{cap, cap};
        // Soft and hard limit alike, so the child cannot raise it again.
        setrlimit(RLIMIT_AS, &limit);
#endif
        std::string answer = "read";
        // Only workbook::Error and bad_alloc are caught; any other exception ends the child
        // through std::terminate, which the parent sees as a signal.
        try {
            workbook::Reader reader(path);
            for (int sheet = 0; sheet < reader.sheetNames().size(); ++sheet) {
                reader.columns(sheet);
                workbook::Row row;
                while (reader.nextRow(row)) {
                }
            }
        } catch (const workbook::Error& failure) {
            answer = failure.message().toStdString();
        } catch (const std::bad_alloc&) {
            answer = "out of memory";
        }
        const ssize_t written = write(pipeEnds[1], answer.data(), answer.size());
        // _exit skips atexit handlers and static destructors, which would otherwise run on the
        // child's copy of the parent's state; a short write exits 1, and the truncated answer then
        // fails the comparison.
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    // Closing the parent's write end lets read see end of file once the child exits; kept open,
    // the loop below would never end.
    close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    // Reads to end of file, since the answer may arrive in several pieces.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed, as by hitting the address-space cap, reports its signal; a normal exit
    // returns whatever came through the pipe, empty if nothing was written.
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return answer;
}

TEST(WorkbookBounds, GigabytesInOneItemOrPartAreRefusedWithinAFixedMemory)
{
    QTemporaryDir dir;
    const QString sheet = "The sheet \"Site Info\" of the workbook %1 cannot be read: ";
    // Given "%1" as its first argument, the three-argument arg puts a literal %1 back in its
    // single pass, so each expected part refusal keeps a %1 for the path filled in the loop.
    const QString part = "The workbook %1 cannot be read: its part %2 is damaged or not one a spreadsheet program "
                         "writes (%3)";
    const QString item = "%1 is longer than the 1048576 bytes it may take";
    const QByteArray sheetStart = "<worksheet " + kMain + "><sheetData>" + kRows;
    const QByteArray sheetEnd = "</sheetData></worksheet>";
    // Each case names what grows, the part it replaces and the exact refusal; "a tag" ends without
    // closing its sheet, so the reader must refuse before reaching any end.
    const struct {
        const char* what;
        Entry bomb;
        QString refusal; // %1 the workbook
    } cases[] = {
        {"a cell's text", Bomb("xl/worksheets/sheet1.xml", sheetStart + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>",
                               "x", "</t></is></c></row>" + sheetEnd),
         sheet + "the cell A2: " + item.arg("a text")},
        {"a cell's value", Bomb("xl/worksheets/sheet1.xml", sheetStart + "<row r=\"2\"><c r=\"A2\"><v>", "1",
                                "</v></c></row>" + sheetEnd),
         sheet + "the cell A2: " + item.arg("a text")},
        {"a tag", Bomb("xl/worksheets/sheet1.xml", sheetStart + "<row r=\"2\"><c r=\"A2\" t=\"", "s", "\"/>"),
         sheet + "row 2: a tag is longer than the 1048576 bytes it may take"},
        {"a comment", Bomb("xl/worksheets/sheet1.xml", sheetStart + "<!--", "-", "-->" + sheetEnd),
         sheet + item.arg("a comment or declaration")},
        {"a text passed over", Bomb("xl/worksheets/sheet1.xml", sheetStart + sheetEnd + "<extLst>", " ",
                                    "</extLst></worksheet>"),
         sheet + item.arg("a text")},
        {"the styles", Bomb("xl/styles.xml", "<styleSheet " + kMain + "><cellXfs>", "<xf numFmtId=\"14\"/>",
                            "</cellXfs></styleSheet>"),
         part.arg("%1", "xl/styles.xml", "it is larger than the 64 MB such a part may take")},
        {"nested elements", Bomb("xl/styles.xml", "<styleSheet " + kMain + ">", "<a>", ""),
         part.arg("%1", "xl/styles.xml", "its elements are nested more than 64 deep")},
        {"the workbook part", Bomb("xl/workbook.xml", "<workbook " + kMain + "><definedNames>",
                                   "<definedName name=\"a\">1</definedName>", "</definedNames></workbook>"),
         part.arg("%1", "xl/workbook.xml", "it is larger than the 16 MB such a part may take")},
        {"the relationships", Bomb("xl/_rels/workbook.xml.rels", "<Relationships>", "<Relationship Id=\"x\"/>",
                                   "</Relationships>"),
         part.arg("%1", "xl/_rels/workbook.xml.rels", "it is larger than the 16 MB such a part may take")},
        {"one shared text", Bomb("xl/sharedStrings.xml", "<sst " + kMain + "><si><t>", "x", "</t></si></sst>"),
         part.arg("%1", "xl/sharedStrings.xml",
                  "a text, tag or comment in it is longer than the 1048576 bytes it may take")},
        {"many shared texts", Bomb("xl/sharedStrings.xml", "<sst " + kMain + ">",
                                   "<si><t>" + QByteArray(32000, 'x') + "</t></si>", "</sst>"),
         part.arg("%1", "xl/sharedStrings.xml", "its texts take more than the 384 MB the reading may hold")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // n++ gives each case its own file in the temporary folder.
        const QString path = dir.filePath(QStringLiteral("bomb%1.xlsx").arg(n++));
        WriteZip(path, Workbook(c.bomb));
        // The file must stay under 8 MB, so what the reader refuses is the inflated size, not the
        // file's.
        ASSERT_LT(QFile(path).size(), 8 << 20);
        // "read", "out of memory" or a signal never equal a refusal, so any of them fails the
        // case.
        EXPECT_EQ(ReadInLimitedChild(path), QString(c.refusal).arg(path).toStdString());
    }
}

} // namespace
