#pragma once
// The compound-file container of Excel 97-2003 workbooks: a small file
// system of fixed-size sectors inside one file, its allocation table (FAT),
// a second table for small streams (mini-FAT) and a directory of named
// streams. Streams are read from the file as they are asked for, never held
// whole; what is kept is the allocation table and one stream's sector list
// (4 bytes for each sector of 512 or 4096 bytes).

#include "platform/workbook/cells.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace workbook {

class CompoundFile;

// Why a workbook file cannot be read, without naming it: the reader adds
// the workbook, and the sheet and row where they apply.
class ReadFailure : public Error {
public:
    using Error::Error;
};

// One stream of the container, read in order; it can go back to any offset.
class CompoundStream {
public:
    qint64 size() const { return size_; }
    qint64 position() const { return position_; }
    void seek(qint64 offset);
    // Up to `count` bytes; fewer only at the stream's end. Throws
    // ReadFailure when a sector lies beyond the file's end.
    size_t read(char* to, size_t count);

private:
    friend class CompoundFile;

// Why a workbook file cannot be read, without naming it: the reader adds
// the workbook, and the sheet and row where they apply.
class ReadFailure : public Error {
public:
    using Error::Error;
};
    CompoundStream(const CompoundFile& file, std::vector<std::uint32_t> sectors, qint64 size);
    CompoundStream(const CompoundFile& file, std::vector<char> bytes);

    const CompoundFile& file_;
    std::vector<std::uint32_t> sectors_; // the chain, in stream order
    std::vector<char> small_;            // a stream kept in the mini stream, read whole (under 4 KB)
    bool isSmall_ = false;
    qint64 size_ = 0;
    qint64 position_ = 0;
};

class CompoundFile {
public:
    // Reads the header, the allocation tables and the directory. Throws
    // workbook::Error naming the file when it cannot be opened or is no
    // compound file, ReadFailure when it is damaged.
    explicit CompoundFile(const QString& path);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // The stream of that name (letter case aside) directly in the root
    // storage; null when there is none.
    std::unique_ptr<CompoundStream> openStream(const QString& name) const;
    const QString& path() const { return path_; }

private:
    friend class CompoundStream;
    struct Entry {
        QString name;
        std::uint8_t type = 0; // 1 storage, 2 stream, 5 root
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        qint64 size = 0;
    };

    [[noreturn]] void damaged(const QString& why) const;
    [[noreturn]] void cutShort() const;
    void readAt(qint64 offset, char* to, size_t count) const;
    qint64 sectorOffset(std::uint32_t sector) const { return (qint64(sector) + 1) << sectorShift_; }
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start, qint64 length,
                                     const char* what) const;
    void readFat(const std::vector<char>& header);
    void readDirectory(std::uint32_t start);
    void readMiniFat(std::uint32_t start, std::uint32_t count);

    QString path_;
    int fd_ = -1;
    qint64 fileSize_ = 0;
    int sectorShift_ = 9;
    int miniShift_ = 6;
    std::uint32_t miniCutoff_ = 4096;
    std::uint32_t sectorCount_ = 0; // sectors the file holds
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<Entry> entries_;
};

} // namespace workbook
