#pragma once
// A pull reader for the XML of a worksheet, straight on the inflated bytes.
// A sheet is the one part of a workbook that can hold millions of elements,
// and a general XML reader spends most of an import building strings and
// attribute lists for them; this one hands out views into its buffer and
// decodes only the texts that are asked for. It reads the XML a sheet uses:
// elements with quoted attributes, character and entity references, CDATA;
// comments, processing instructions and declarations are passed over.
// Memory stays bounded: no tag, comment or text may be longer than
// kMaxItemBytes, and a text asked for not longer than a cell's 32,767
// characters; the bytes must be UTF-8 text XML allows.

#include "platform/workbook/cells.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

struct zip_file;

namespace workbook {

// A fault of the sheet's XML; the sheet says in which row.
class ScanError : public Error {
public:
    using Error::Error;
};

// The sheet's part cannot be inflated: the ZIP archive is damaged there.
class InflateError : public Error {
public:
    using Error::Error;
};

class SheetScanner {
public:
    static constexpr size_t kMaxItemBytes = size_t(1) << 20;
    static constexpr qsizetype kMaxCellCharacters = workbook::kMaxCellCharacters;

    enum class Kind { StartTag, EndTag, End };

    struct Attribute {
        std::string_view name; // local name, prefix dropped
        std::string_view value; // raw, references not yet resolved
    };

    // Reads from an open archive entry, inflating it on a thread of its own
    // a few chunks ahead; the caller closes the entry after the scanner is gone.
    explicit SheetScanner(zip_file* file);
    ~SheetScanner();
    SheetScanner(const SheetScanner&) = delete;
    SheetScanner& operator=(const SheetScanner&) = delete;

    // The next tag; text between tags is passed over. Views stay valid until
    // the next call. Throws workbook::Error on malformed XML.
    Kind next();
    std::string_view name() const { return name_; } // local name
    bool selfClosing() const { return selfClosing_; }
    std::string_view attribute(std::string_view name) const;

    // The text up to the next tag, references resolved, line ends made "\n"
    // and CDATA included (the scanner then stands before that tag).
    std::string text();

    // Passes over the rest of the element whose start tag was just read.
    void skipElement();

    // Bytes of the sheet read so far.
    qint64 consumed() const { return read_ - static_cast<qint64>(end_ - pos_); }

    // Whether the bytes read so far hold one that is not UTF-8 text, or a
    // character XML does not allow.
    bool badBytesRead() const { return badByte_ < consumed(); }

    // A raw attribute value or text with the five entities and character references resolved.
    static std::string Resolve(std::string_view raw);

private:
    struct Chunk {
        std::vector<char> bytes;
        qint64 badByte = -1; // the first byte of the sheet found wrong so far, -1 when none
    };
    void inflate();                       // the inflating thread
    size_t readSome(char* to, size_t max); // inflated bytes, 0 at the end
    bool fill(size_t wanted); // makes at least `wanted` bytes available after pos_; false at end
    // The offset from pos_ of the first c at or after `from` and before
    // `limit`; npos at the end; fails naming `what` when there is none before the limit.
    size_t find(char c, size_t from, size_t limit, const char* what);
    size_t findSequence(std::string_view sequence, size_t from, const char* what);
    void checkDeclaration(std::string_view declaration) const;
    [[noreturn]] void fail(const char* what) const;

    zip_file* file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> chunks_;
    bool inflated_ = false; // the inflating thread has finished
    bool stop_ = false;
    QString inflateError_;
    std::vector<char> chunk_; // the chunk being read from
    size_t chunkPos_ = 0;
    qint64 badByte_ = std::numeric_limits<qint64>::max();
    std::thread inflater_;

    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    qint64 read_ = 0;

    std::string_view name_;
    bool selfClosing_ = false;
    std::vector<Attribute> attributes_;
};

} // namespace workbook
