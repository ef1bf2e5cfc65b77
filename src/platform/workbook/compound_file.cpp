/*
 * Reads the compound-file container of an .xls workbook. The constructor opens the file and checks
 * the 512-byte header. It then loads the allocation table, the directory and the mini table in
 * that order, closing the descriptor if any step throws. openStream finds a stream among the
 * root's entries and returns a CompoundStream: a large one keeps its sector chain and reads
 * through readAt as asked, while a small one is copied whole out of 64-byte pieces of the root's
 * stream. Each stream holds a reference to its CompoundFile, which has to outlive it.
 */
#include "platform/workbook/compound_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace workbook {

namespace {

// Table values at or above this are markers, not sectors; sectorCount_ is capped here, so no
// marker passes as a sector number.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// The header's own list of allocation table sectors has this many slots, from offset 0x4C.
constexpr int kHeaderFatSlots = 109;
constexpr size_t kEntrySize = 128;

// Little-endian with no alignment needed: bytes 01 02 03 04 give 0x04030201 on any host.
std::uint32_t U32(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::uint16_t U16(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

} // namespace

// ------------------------------------------------------------------ a stream

CompoundStream::CompoundStream(const CompoundFile& file, std::vector<std::uint32_t> sectors, qint64 size)
    : file_(file), sectors_(std::move(sectors)), size_(size)
{
}

CompoundStream::CompoundStream(const CompoundFile& file, std::vector<char> bytes)
    : file_(file), small_(std::move(bytes)), isSmall_(true), size_(static_cast<qint64>(small_.size()))
{
}

// Out-of-range offsets are clamped: -5 gives 0, and anything past the end gives size(), where
// read() returns 0.
void CompoundStream::seek(qint64 offset) { position_ = std::clamp<qint64>(offset, 0, size_); }

size_t CompoundStream::read(char* to, size_t count)
{
    // Cutting the count to what is left keeps the loop below from reading past the stream's last
    // byte, even within its last sector.
    count = static_cast<size_t>(std::min<qint64>(static_cast<qint64>(count), size_ - position_));
    if (isSmall_) {
        if (count > 0)  // an empty stream has no bytes to copy from
            std::memcpy(to, small_.data() + position_, count);
        position_ += static_cast<qint64>(count);
        return count;
    }
    const int shift = file_.sectorShift_;
    const qint64 sectorSize = qint64(1) << shift;
    size_t done = 0;
    while (done < count) {
        // With 512-byte sectors, position 1300 lies in chain entry 2, at byte 276 of it.
        const size_t first = static_cast<size_t>(position_ >> shift);
        const qint64 within = position_ & (sectorSize - 1);
        // Neighbouring sectors are read in one go.
        size_t last = first;
        // Grows the run while the next chain entry is the physically following sector and the
        // bytes still wanted go beyond the run; chain 7, 8, 9, 20 read from its start takes
        // sectors 7 to 9 in one read.
        while (last + 1 < sectors_.size() && sectors_[last + 1] == sectors_[last] + 1 &&
               qint64(last + 1 - first) * sectorSize - within < static_cast<qint64>(count - done))
            ++last;
        const qint64 run = qint64(last - first + 1) * sectorSize - within;
        const size_t bytes = static_cast<size_t>(std::min<qint64>(run, static_cast<qint64>(count - done)));
        file_.readAt(file_.sectorOffset(sectors_[first]) + within, to + done, bytes);
        done += bytes;
        position_ += static_cast<qint64>(bytes);
    }
    return count;
}

// ------------------------------------------------------------------ the container

CompoundFile::CompoundFile(const QString& path) : path_(path)
{
    // Failing to open throws a plain Error naming the file; later failures throw ReadFailure,
    // which leaves the naming to the caller.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw Error(QStringLiteral("The workbook %1 cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // The destructor does not run when a constructor throws, so the descriptor is closed here
    // before the exception goes on.
    try {
        fileSize_ = ::lseek(fd_, 0, SEEK_END);
        std::vector<char> header(512);
        if (fileSize_ < 512)
            throw ReadFailure(QStringLiteral("the file is cut short: it is shorter than its header"));
        readAt(0, header.data(), header.size());
        // A file without this fixed eight-byte signature is not a compound file at all, which is
        // reported as a plain Error rather than as damage.
        if (std::memcmp(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw Error(QStringLiteral("%1 is not a workbook (.xlsx or .xls)").arg(path));
        sectorShift_ = U16(&header[0x1E]);
        miniShift_ = U16(&header[0x20]);
        miniCutoff_ = U32(&header[0x38]);
        // Only 512- and 4096-byte sectors and 64-byte mini pieces are accepted, and the field at
        // 0x1C must read 0xFFFE.
        if ((sectorShift_ != 9 && sectorShift_ != 12) || miniShift_ != 6 || U16(&header[0x1C]) != 0xFFFE)
            damaged(QStringLiteral("its header holds sizes no compound file has"));
        const qint64 sectorSize = qint64(1) << sectorShift_;
        // Sector 0 starts one sector size into the file, so the count is the rest of the file
        // divided by the sector size, rounded up: a 2000-byte file with 512-byte sectors holds 3,
        // the last one partial.
        sectorCount_ = static_cast<std::uint32_t>(
            std::min<qint64>((fileSize_ - sectorSize + sectorSize - 1) / sectorSize, kLastRegularSector));
        // The allocation table comes first, because the directory and the mini table are found by
        // following chains through it.
        readFat(header);
        readDirectory(U32(&header[0x30]));
        readMiniFat(U32(&header[0x3C]), U32(&header[0x40]));
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

CompoundFile::~CompoundFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void CompoundFile::damaged(const QString& why) const
{
    throw ReadFailure(QStringLiteral("it is damaged (%1)").arg(why));
}

void CompoundFile::cutShort() const
{
    throw ReadFailure(QStringLiteral("the file is cut short: it ends at byte %1, before the data it lists").arg(fileSize_));
}

// pread may return fewer bytes than asked, so the call is repeated; an interrupted call is
// retried, and 0 bytes means the file ends early.
void CompoundFile::readAt(qint64 offset, char* to, size_t count) const
{
    while (count > 0) {
        const ssize_t got = ::pread(fd_, to, count, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ReadFailure(QString::fromLocal8Bit(std::strerror(errno)));
        if (got == 0)
            cutShort();
        to += got;
        count -= static_cast<size_t>(got);
        offset += got;
    }
}

// Takes exactly as many links as length needs, rounded up (1025 bytes in 512-byte sectors take 3),
// so the chain's end marker is never read and a loop in the table cannot run forever. The shift is
// picked by the table's address, so miniFat_ must be passed as the member itself for its 64-byte
// pieces to count.
std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                               qint64 length, const char* what) const
{
    std::vector<std::uint32_t> sectors;
    const int shift = &table == &miniFat_ ? miniShift_ : sectorShift_;
    const qint64 needed = (length + (qint64(1) << shift) - 1) >> shift;
    sectors.reserve(static_cast<size_t>(needed));
    std::uint32_t sector = start;
    for (qint64 i = 0; i < needed; ++i) {
        // A number the table covers but the file does not hold means the file is cut off; a mini
        // table number is a piece, which openStream checks later against the root's stream.
        if (&table == &fat_ && sector < table.size() && sector >= sectorCount_)
            cutShort();
        if (sector >= table.size())
            damaged(QStringLiteral("the sectors of %1 end before its last byte").arg(QLatin1String(what)));
        sectors.push_back(sector);
        sector = table[sector];
    }
    return sectors;
}

void CompoundFile::readFat(const std::vector<char>& header)
{
    const std::uint32_t fatSectors = U32(&header[0x2C]);
    // This check also bounds both loops below by the file's size.
    if (fatSectors > sectorCount_)
        damaged(QStringLiteral("its allocation table is larger than the file"));
    // The sectors holding the table: 109 listed in the header, the rest in a chain of its own.
    std::vector<std::uint32_t> places;
    for (int i = 0; i < kHeaderFatSlots && places.size() < fatSectors; ++i)
        places.push_back(U32(&header[0x4C + 4 * i]));
    const size_t perSector = (size_t(1) << sectorShift_) / 4;
    std::vector<char> sector(size_t(1) << sectorShift_);
    std::uint32_t next = U32(&header[0x44]);
    // Each further list sector holds perSector - 1 places and, in its last slot, the next list
    // sector; counting hops stops a list that loops.
    for (std::uint32_t hops = 0; places.size() < fatSectors; ++hops) {
        if (next < kLastRegularSector && next >= sectorCount_)
            cutShort();
        if (next >= sectorCount_ || hops >= sectorCount_)
            damaged(QStringLiteral("the list of its allocation table's sectors ends early"));
        readAt(sectorOffset(next), sector.data(), sector.size());
        for (size_t i = 0; i + 1 < perSector && places.size() < fatSectors; ++i)
            places.push_back(U32(&sector[4 * i]));
        next = U32(&sector[4 * (perSector - 1)]);
    }
    // The table covers every sector its own sectors can number, which may be more than the file
    // holds; chain() and readDirectory check for that.
    fat_.reserve(places.size() * perSector);
    for (std::uint32_t place : places) {
        if (place >= sectorCount_)
            cutShort();
        readAt(sectorOffset(place), sector.data(), sector.size());
        for (size_t i = 0; i < perSector; ++i)
            fat_.push_back(U32(&sector[4 * i]));
    }
}

void CompoundFile::readDirectory(std::uint32_t start)
{
    std::vector<char> sector(size_t(1) << sectorShift_);
    std::uint32_t hops = 0;
    for (std::uint32_t at = start; at != kEndOfChain; at = fat_[at]) {
        if (at < fat_.size() && at >= sectorCount_)
            cutShort();
        if (at >= fat_.size() || ++hops > sectorCount_)
            damaged(QStringLiteral("its directory's sectors are not a chain"));
        readAt(sectorOffset(at), sector.data(), sector.size());
        for (size_t offset = 0; offset + kEntrySize <= sector.size(); offset += kEntrySize) {
            const char* raw = sector.data() + offset;
            Entry entry;
            // The stored length is in bytes and includes the closing null: 10 bytes give 4
            // characters. It is capped at 64 bytes.
            const int nameBytes = std::min<int>(U16(raw + 64), 64);
            entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw), std::max(0, nameBytes / 2 - 1));
            entry.type = static_cast<std::uint8_t>(raw[66]);
            entry.left = U32(raw + 68);
            entry.right = U32(raw + 72);
            entry.child = U32(raw + 76);
            entry.start = U32(raw + 116);
            // Version 3 files may leave rubbish in the upper half of the size.
            entry.size = sectorShift_ == 9 ? qint64(U32(raw + 120)) : qint64(U32(raw + 120)) | qint64(U32(raw + 124)) << 32;
            entries_.push_back(std::move(entry));
        }
    }
    // openStream starts from the first entry's child, so the first entry has to be the root (type
    // 5).
    if (entries_.empty() || entries_.front().type != 5)
        damaged(QStringLiteral("its directory has no root"));
}

void CompoundFile::readMiniFat(std::uint32_t start, std::uint32_t count)
{
    // With no mini table, miniFat_ stays empty, and any non-empty small stream then fails as
    // damaged.
    if (count == 0 || start == kEndOfChain)
        return;
    if (count > sectorCount_)
        damaged(QStringLiteral("its table of small streams is larger than the file"));
    const size_t perSector = (size_t(1) << sectorShift_) / 4;
    std::vector<char> sector(size_t(1) << sectorShift_);
    // The length is count whole sectors, so the chain is followed for exactly count links.
    const std::vector<std::uint32_t> places = chain(fat_, start, qint64(count) << sectorShift_, "the table of small streams");
    miniFat_.reserve(places.size() * perSector);
    for (std::uint32_t place : places) {
        readAt(sectorOffset(place), sector.data(), sector.size());
        for (size_t i = 0; i < perSector; ++i)
            miniFat_.push_back(U32(&sector[4 * i]));
    }
}

std::unique_ptr<CompoundStream> CompoundFile::openStream(const QString& name) const
{
    // The root's children form a tree through their left and right links.
    std::vector<bool> seen(entries_.size(), false);
    // A depth-first walk of the root's child tree: seen stops links that loop, and only left and
    // right links are followed, so entries inside other storages are never reached.
    std::vector<std::uint32_t> pending{entries_.front().child};
    const Entry* found = nullptr;
    while (!pending.empty() && !found) {
        const std::uint32_t at = pending.back();
        pending.pop_back();
        if (at == kNoEntry || at >= entries_.size() || seen[at])
            continue;
        seen[at] = true;
        const Entry& entry = entries_[at];
        if (entry.type == 2 && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            found = &entry;
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    if (!found)
        return nullptr;
    // This bounds both the chain and the allocation below by the file's size.
    if (found->size < 0 || found->size > fileSize_)
        damaged(QStringLiteral("the stream \"%1\" is said to be larger than the file").arg(name));
    const QByteArray what = QStringLiteral("the stream \"%1\"").arg(name).toUtf8();
    // A stream at or above the cutoff uses regular sectors: with a cutoff of 4096, a 4096-byte
    // stream does, while a 4095-byte one lies in the mini stream.
    if (found->size >= miniCutoff_)
        return std::unique_ptr<CompoundStream>(
            new CompoundStream(*this, chain(fat_, found->start, found->size, what.constData()), found->size));

    // A small stream lies in 64-byte pieces inside the root's own stream.
    const Entry& root = entries_.front();
    if (root.size > fileSize_)
        damaged(QStringLiteral("the stream of small streams is said to be larger than the file"));
    const std::vector<std::uint32_t> rootSectors = chain(fat_, root.start, root.size, "the stream of small streams");
    const std::vector<std::uint32_t> pieces = chain(miniFat_, found->start, found->size, what.constData());
    std::vector<char> bytes(static_cast<size_t>(found->size));
    const qint64 pieceSize = qint64(1) << miniShift_;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // With 64-byte pieces and 512-byte sectors, piece 9 lies at offset 576 of the root's
        // stream: root sector 1, byte 64 of it.
        const qint64 offset = qint64(pieces[i]) << miniShift_;
        const size_t sector = static_cast<size_t>(offset >> sectorShift_);
        if (sector >= rootSectors.size())
            damaged(QStringLiteral("%1 lies beyond the stream of small streams").arg(QString::fromUtf8(what)));
        const qint64 begin = qint64(i) * pieceSize;
        // Only the last piece can be partial: a 100-byte stream takes 64 bytes from its first
        // piece and 36 from its second.
        const size_t count = static_cast<size_t>(std::min<qint64>(pieceSize, found->size - begin));
        readAt(sectorOffset(rootSectors[sector]) + (offset & ((qint64(1) << sectorShift_) - 1)),
               bytes.data() + begin, count);
    }
    return std::unique_ptr<CompoundStream>(new CompoundStream(*this, std::move(bytes)));
}

} // namespace workbook
