/*
 * Serialises object fields into a growing byte buffer and reads them back from a bounded span,
 * along with the UTF-8 and UTF-16 conversions that text needs. The writer only appends. The reader
 * advances a cursor and throws StreamError before any read that would pass the end, so a truncated
 * record fails instead of reading beyond it. Text and series carry length prefixes, and each
 * prefix is checked against the bytes that remain before anything is allocated.
 */
#include "model/stream_io.h"

#include <bit>
#include <cstring>

// Values are copied in host byte order, so the build stops on big-endian hosts instead of writing
// records in the wrong order.
static_assert(std::endian::native == std::endian::little, "records are little-endian; add byte swapping for this host");

void StreamWriter::writeRaw(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void StreamWriter::writeInt32(std::int32_t value) { writeRaw(&value, sizeof value); }

void StreamWriter::writeDouble(double value) { writeRaw(&value, sizeof value); }

void StreamWriter::writeText(std::string_view utf8)
{
    const std::u16string units = Utf8ToUtf16(utf8);
    // The prefix counts bytes, not characters. Example: "é" is one code unit, so the prefix is 2;
    // a character above U+FFFF takes two units and 4 bytes.
    writeInt32(static_cast<std::int32_t>(units.size() * 2));
    for (char16_t unit : units) {
        // Low byte first, written explicitly so text layout does not depend on host order.
        const std::uint8_t pair[2] = {static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)};
        writeRaw(pair, 2);
    }
}

void StreamWriter::writeTimeSeries(const TTimeSeriesArray& series)
{
    writeInt32(static_cast<std::int32_t>(series.size()));
    for (const TTimeSeries& e : series) {
        writeDouble(e.t);
        writeDouble(e.f);
    }
}

void StreamWriter::writeValueSeries(const TValueSeriesArray& series)
{
    writeInt32(static_cast<std::int32_t>(series.size()));
    for (const TValueSeries& e : series) {
        writeDouble(e.x);
        writeDouble(e.y);
    }
}

void StreamReader::readRaw(void* out, std::size_t size)
{
    // Checked before copying, so a failed read leaves the position unchanged.
    if (size > remaining())
        throw StreamError("record ends early");
    std::memcpy(out, m_data + m_pos, size);
    m_pos += size;
}

std::int32_t StreamReader::readInt32()
{
    std::int32_t value;
    readRaw(&value, sizeof value);
    return value;
}

double StreamReader::readDouble()
{
    double value;
    readRaw(&value, sizeof value);
    return value;
}

std::size_t StreamReader::readCount(std::size_t elementSize)
{
    const std::int32_t count = readInt32();
    if (count < 0)
        throw StreamError("negative length in record");
    // Dividing the remainder avoids overflow in count * elementSize. Example: with 40 bytes left
    // and 16 per entry, at most 2 entries fit, so a count of 3 throws.
    if (static_cast<std::size_t>(count) > remaining() / elementSize)
        throw StreamError("length exceeds record");
    return static_cast<std::size_t>(count);
}

std::string StreamReader::readText()
{
    const std::int32_t bytes = readInt32();
    // An odd byte count cannot hold whole UTF-16 units and is rejected.
    if (bytes < 0 || bytes % 2 != 0)
        throw StreamError("bad text length in record");
    if (static_cast<std::size_t>(bytes) > remaining())
        throw StreamError("text exceeds record");
    std::u16string units(static_cast<std::size_t>(bytes) / 2, u'\0');
    for (char16_t& unit : units) {
        unit = static_cast<char16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
    }
    return Utf16ToUtf8(units);
}

TTimeSeriesArray StreamReader::readTimeSeries()
{
    // Each entry takes 16 bytes, two doubles.
    TTimeSeriesArray series(readCount(16));
    for (TTimeSeries& e : series) {
        e.t = readDouble();
        e.f = readDouble();
    }
    return series;
}

TValueSeriesArray StreamReader::readValueSeries()
{
    TValueSeriesArray series(readCount(16));
    for (TValueSeries& e : series) {
        e.x = readDouble();
        e.y = readDouble();
    }
    return series;
}

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t cp)
{
    // Example: U+00E9 becomes the bytes C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = kReplacement;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            bool valid = i + len <= s.size();
            // Keeps the lead byte's payload bits: 5 bits (0x1F) for length 2, 4 for length 3, 3
            // for length 4.
            char32_t value = c & (0x7F >> len);
            for (std::size_t k = 1; valid && k < len; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + k]);
                valid = (cc >> 6) == 0x2;
                value = (value << 6) | (cc & 0x3F);
            }
            // A truncated sequence, a bad continuation byte, a value above U+10FFFF or a surrogate
            // yields U+FFFD for the lead byte alone, and decoding resumes at the next byte.
            if (valid && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                cp = value;
            else
                len = 1;
        }
        i += len;
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Only a high surrogate followed by a low one combines; any lone surrogate becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}
