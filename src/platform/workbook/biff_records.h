#pragma once
// The records of an Excel 97-2003 (BIFF8) or Excel 5/95 (BIFF5) workbook
// stream: a type, a length of at most 64 KB and the data. A text longer than
// one record goes on in CONTINUE records, and in BIFF8 each CONTINUE that
// cuts a text's characters starts with a byte saying whether the rest are
// one or two bytes wide.

#include "platform/workbook/cells.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include <iconv.h>

namespace workbook {

class CompoundStream;

namespace biff {
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kRichString = 0x00D6;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kMergeCells = 0x00E5;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kBof = 0x0809;

// An RK value: a number packed into 32 bits.
double RkNumber(std::uint32_t rk);
// "#DIV/0!" and the like for an error code; "#N/A" for a code not known.
QString ErrorText(std::uint8_t code);
} // namespace biff

// Texts of a BIFF5 workbook, one byte a character in the workbook's code page.
class CodePage {
public:
    CodePage() = default;
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    void set(int codePage);
    QString decode(const char* bytes, size_t count);

private:
    int codePage_ = 1252;
    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

// The records of a stream, one at a time, read through a buffer.
class BiffRecords {
public:
    explicit BiffRecords(CompoundStream& stream);
    // The next record; false at the end of the stream. Throws workbook::Error
    // when the stream ends inside a record.
    bool next();
    // The next call of next() gives this record again.
    void pushBack() { repeat_ = true; }
    void seek(qint64 offset);

    std::uint16_t type() const { return type_; }
    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    qint64 offset() const { return offset_; } // of the record's header in the stream
    qint64 streamSize() const;

    std::uint16_t u16(size_t at) const { return static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8); }
    std::uint32_t u32(size_t at) const
    {
        return std::uint32_t(data_[at]) | std::uint32_t(data_[at + 1]) << 8 | std::uint32_t(data_[at + 2]) << 16 |
               std::uint32_t(data_[at + 3]) << 24;
    }
    double f64(size_t at) const;

private:
    bool fill(size_t wanted);

    CompoundStream& stream_;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    qint64 bufferStart_ = 0; // the stream offset of buffer_[0]
    std::uint16_t type_ = 0;
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    qint64 offset_ = 0;
    bool repeat_ = false;
};

// Reads a record's data on into the CONTINUE records that follow it.
class RecordCursor {
public:
    // From byte `at` of the current record.
    RecordCursor(BiffRecords& records, size_t at);
    // True when more data follows, in this record or a CONTINUE after it
    // (which is then entered); a record of another type is left for next().
    bool more();
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    void skip(size_t count);
    // A text as BIFF8 writes it: a length of `lengthBytes` bytes, a flags
    // byte, then the characters, rich-text runs and phonetic data (skipped).
    // Appended to `out` with line ends as "\n". Throws workbook::Error when
    // the text is cut short or longer than a cell holds.
    void unicodeText(int lengthBytes, std::u16string& out);
    // A BIFF5 text: a length of `lengthBytes` bytes, then bytes in the code page.
    QString byteText(int lengthBytes, CodePage& codePage);

private:
    void enterContinue();
    void chars(size_t count, bool wide, std::u16string& out);

    BiffRecords& records_;
    size_t at_;
};

// Both kinds of text, as a QString.
QString ReadText(RecordCursor& cursor, bool biff8, int lengthBytes, CodePage& codePage);

} // namespace workbook
