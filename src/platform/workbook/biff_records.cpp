/*
 * Reads a workbook stream record by record and turns record bytes into numbers and texts.
 * BiffRecords::next() pulls each record into a sliding buffer and exposes its type, size and a
 * data pointer into that buffer. RecordCursor reads on from a point in the current record and
 * follows the data into CONTINUE records by calling next() itself. A record of another type is
 * pushed back so the caller's next() still sees it. Any data pointer is good only until next()
 * refills the buffer and moves its bytes. ReadText picks the BIFF5 byte path, decoded through
 * CodePage with iconv, or the BIFF8 path.
 */
#include "platform/workbook/biff_records.h"

#include "platform/workbook/cells.h"
#include "platform/workbook/compound_file.h"

#include <algorithm>
#include <cstring>

namespace workbook {

namespace {

// fill() drops only the bytes before pos_, so after its memmove a whole record of 4 + size bytes
// always fits.
constexpr size_t kBufferSize = 1 << 17; // room for the largest record (4 + 65,535 bytes) and more

[[noreturn]] void CutShort()
{
    throw ReadFailure(QStringLiteral("a text runs past the end of its record"));
}

[[noreturn]] void TooLong(size_t length)
{
    throw ReadFailure(QStringLiteral("a text of %1 characters, more than the %2 a cell holds")
                    .arg(length)
                    .arg(kMaxCellCharacters));
}

// "\r\n" and a lone "\r" as "\n", as the XML of a workbook reads them.
void NormaliseLineEnds(std::u16string& text, size_t from)
{
    // Most texts have no "\r" and are left untouched.
    if (text.find(u'\r', from) == std::u16string::npos)
        return;
    // Compacts in place: `to` never passes `i`, so "a\r\nb\rc" becomes "a\nb\nc" without a second
    // buffer.
    size_t to = from;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            text[to++] = u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            text[to++] = text[i];
        }
    }
    text.resize(to);
}

} // namespace

namespace biff {

double RkNumber(std::uint32_t rk)
{
    double value = 0;
    // Bit 1 set: the top 30 bits are a signed integer. For example, rk 402 gives 402 >> 2 = 100,
    // and rk 403 (bit 0 also set) gives 100 / 100 = 1.
    if (rk & 2) {
        value = static_cast<std::int32_t>(rk) >> 2;
    } else {
        // Otherwise the 30 high bits become the high bits of a double whose low 34 bits are zero.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

QString ErrorText(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

} // namespace biff

// ------------------------------------------------------------------ code pages

CodePage::~CodePage()
{
    // -1 marks "no converter open", the value iconv_open returns on failure, so only a real
    // converter is closed.
    if (converter_ != reinterpret_cast<iconv_t>(-1))
        iconv_close(converter_);
}

void CodePage::set(int codePage)
{
    codePage_ = codePage;
    if (converter_ != reinterpret_cast<iconv_t>(-1))
        iconv_close(converter_);
    // The converter for the new page is opened lazily by the next decode().
    converter_ = reinterpret_cast<iconv_t>(-1);
}

QString CodePage::decode(const char* bytes, size_t count)
{
    bool ascii = true;
    for (size_t i = 0; i < count && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    // Pure ASCII bytes, and code page 28591, are taken as Latin-1 without going through iconv.
    if (ascii || codePage_ == 28591)
        return QString::fromLatin1(bytes, static_cast<qsizetype>(count));
    if (converter_ == reinterpret_cast<iconv_t>(-1)) {
        // 10000 and 32768 both map to the MACINTOSH name, and other pages become e.g. "CP1251". If
        // iconv does not know the name it falls back to CP1252, and then to Latin-1.
        QByteArray name = codePage_ == 10000 || codePage_ == 32768 ? QByteArray("MACINTOSH")
                                                                   : "CP" + QByteArray::number(codePage_);
        converter_ = iconv_open("UTF-16LE", name.constData());
        if (converter_ == reinterpret_cast<iconv_t>(-1))
            converter_ = iconv_open("UTF-16LE", "CP1252");
        if (converter_ == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(bytes, static_cast<qsizetype>(count));
    }
    // Each input byte yields one UTF-16 unit here, so count * 2 + 2 units leave ample room; toLeft
    // counts bytes.
    std::u16string out(count * 2 + 2, u'\0');
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    char* to = reinterpret_cast<char*>(out.data());
    size_t toLeft = out.size() * 2;
    // Resets the converter's shift state so no state carries over from the previous text.
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        // iconv returns -1 at a byte it cannot convert. That byte is skipped and U+FFFD written in
        // its place, then conversion resumes after it.
        if (iconv(converter_, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1))
            break;
        if (toLeft < 2)
            break;
        // A byte the code page does not have: shown as the replacement character.
        ++in;
        --inLeft;
        *reinterpret_cast<char16_t*>(to) = u'\uFFFD';
        to += 2;
        toLeft -= 2;
    }
    // Bytes written, halved, give the number of UTF-16 units.
    const size_t written = (out.size() * 2 - toLeft) / 2;
    return QString::fromUtf16(out.data(), static_cast<qsizetype>(written));
}

// ------------------------------------------------------------------ records

BiffRecords::BiffRecords(CompoundStream& stream) : stream_(stream), buffer_(kBufferSize) {}

qint64 BiffRecords::streamSize() const { return stream_.size(); }

double BiffRecords::f64(size_t at) const
{
    double value = 0;
    // The eight bytes are copied as stored, so the value is right only on a little-endian host;
    // memcpy avoids an unaligned read.
    std::memcpy(&value, data_ + at, sizeof value);
    return value;
}

void BiffRecords::seek(qint64 offset)
{
    stream_.seek(offset);
    bufferStart_ = stream_.position();
    // Seeking drops everything buffered, and offsets are counted afresh from the new stream
    // position.
    pos_ = end_ = 0;
    repeat_ = false;
    offset_ = bufferStart_;
}

bool BiffRecords::fill(size_t wanted)
{
    if (end_ - pos_ >= wanted)
        return true;
    // Example: pos_ 100, end_ 120, wanted 30. The 20 unread bytes move to the front, bufferStart_
    // grows by 100, and reads go on until at least 30 are held. A read of zero bytes returns false
    // with the partial bytes kept.
    const size_t keep = pos_; // what was read before is no longer needed
    std::memmove(buffer_.data(), buffer_.data() + keep, end_ - keep);
    bufferStart_ += static_cast<qint64>(keep);
    end_ -= keep;
    pos_ -= keep;
    while (end_ - pos_ < wanted) {
        const size_t got = stream_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (got == 0)
            return false;
        end_ += got;
    }
    return true;
}

bool BiffRecords::next()
{
    // No fill happened since the record was read, so data_ still points at it.
    if (repeat_) {
        repeat_ = false;
        return true;
    }
    data_ = nullptr;
    if (!fill(4)) {
        // Leftover bytes that are fewer than a header mean a truncated file; none left means a
        // clean end.
        if (end_ != pos_)
            throw ReadFailure(QStringLiteral("the file is cut short inside a record's header"));
        return false;
    }
    offset_ = bufferStart_ + static_cast<qint64>(pos_);
    const auto* header = reinterpret_cast<const unsigned char*>(buffer_.data() + pos_);
    type_ = static_cast<std::uint16_t>(header[0] | header[1] << 8);
    size_ = static_cast<size_t>(header[2] | header[3] << 8);
    if (!fill(4 + size_))
        throw ReadFailure(QStringLiteral("the file is cut short inside a record at byte %1 of the workbook stream").arg(offset_));
    // Taken only after the second fill, which may have moved the buffer.
    data_ = reinterpret_cast<const unsigned char*>(buffer_.data() + pos_ + 4);
    pos_ += 4 + size_;
    return true;
}

// ------------------------------------------------------------------ continued data

RecordCursor::RecordCursor(BiffRecords& records, size_t at) : records_(records), at_(at) {}

bool RecordCursor::more()
{
    // Loops so that empty CONTINUE records are passed over.
    while (at_ >= records_.size()) {
        if (!records_.next())
            return false;
        if (records_.type() != biff::kContinue) {
            records_.pushBack();
            return false;
        }
        at_ = 0;
    }
    return true;
}

void RecordCursor::enterContinue()
{
    if (!records_.next())
        CutShort();
    // The foreign record is pushed back before throwing, so it is not lost to next().
    if (records_.type() != biff::kContinue) {
        records_.pushBack();
        CutShort();
    }
    at_ = 0;
}

std::uint8_t RecordCursor::u8()
{
    // A while, not an if, so empty CONTINUE records are stepped over.
    while (at_ >= records_.size())
        enterContinue();
    return records_.data()[at_++];
}

std::uint16_t RecordCursor::u16()
{
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | u8() << 8);
}

std::uint32_t RecordCursor::u32()
{
    const std::uint32_t low = u16();
    return low | std::uint32_t(u16()) << 16;
}

void RecordCursor::skip(size_t count)
{
    while (count > 0) {
        while (at_ >= records_.size())
            enterContinue();
        const size_t step = std::min(count, records_.size() - at_);
        at_ += step;
        count -= step;
    }
}

void RecordCursor::chars(size_t count, bool wide, std::u16string& out)
{
    while (count > 0) {
        if (at_ >= records_.size()) {
            enterContinue();
            // Only bit 0 of the CONTINUE's first byte is used; it may switch between one- and
            // two-byte characters mid-text.
            wide = (u8() & 1) != 0; // each CONTINUE says anew how wide the rest is
            continue;
        }
        const size_t width = wide ? 2 : 1;
        const size_t step = std::min(count, (records_.size() - at_) / width);
        // Zero when a wide text has only one byte left in the record: a character split across
        // records.
        if (step == 0)
            throw ReadFailure(QStringLiteral("a text breaks inside a character"));
        const unsigned char* from = records_.data() + at_;
        const size_t start = out.size();
        out.resize(start + step);
        if (wide)
            for (size_t i = 0; i < step; ++i)
                out[start + i] = static_cast<char16_t>(from[2 * i] | from[2 * i + 1] << 8);
        else
            for (size_t i = 0; i < step; ++i)
                out[start + i] = from[i];
        at_ += step * width;
        count -= step;
    }
}

void RecordCursor::unicodeText(int lengthBytes, std::u16string& out)
{
    const size_t length = lengthBytes == 1 ? u8() : u16();
    const std::uint8_t flags = u8();
    // Checked before any characters are read, so an oversized length fails at once.
    if (length > static_cast<size_t>(kMaxCellCharacters))
        TooLong(length);
    // Flag bit 3 adds a 16-bit run count and bit 2 a 32-bit phonetic size, read in that order. For
    // example, flags 0x09 with 2 runs means wide characters, then 8 bytes skipped.
    const size_t runs = flags & 0x08 ? u16() : 0;
    const size_t phonetic = flags & 0x04 ? u32() : 0;
    const size_t start = out.size();
    chars(length, (flags & 0x01) != 0, out);
    skip(runs * 4);
    skip(phonetic);
    // Only the part just appended is normalised; text already in `out` is untouched.
    NormaliseLineEnds(out, start);
}

QString RecordCursor::byteText(int lengthBytes, CodePage& codePage)
{
    const size_t length = lengthBytes == 1 ? u8() : u16();
    if (length > static_cast<size_t>(kMaxCellCharacters))
        TooLong(length);
    std::string bytes;
    bytes.reserve(length);
    // Byte by byte through u8() so the text can cross into CONTINUE records, which here carry no
    // width byte.
    while (bytes.size() < length)
        bytes.push_back(static_cast<char>(u8()));
    QString text = codePage.decode(bytes.data(), bytes.size());
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text;
}

QString ReadText(RecordCursor& cursor, bool biff8, int lengthBytes, CodePage& codePage)
{
    if (!biff8)
        return cursor.byteText(lengthBytes, codePage);
    std::u16string text;
    cursor.unicodeText(lengthBytes, text);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace workbook
