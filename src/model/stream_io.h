#pragma once
// Little-endian object records: 32-bit integers, 8-byte doubles, text as a
// 32-bit byte count followed by UTF-16LE code units, series as a count then
// pairs of doubles. The reader is bounded: every length is checked against
// the bytes that remain, and a bad record throws StreamError.

#include "model/series.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StreamWriter {
public:
    void writeInt32(std::int32_t value);
    void writeDouble(double value);
    void writeText(std::string_view utf8);
    void writeTimeSeries(const TTimeSeriesArray& series);
    void writeValueSeries(const TValueSeriesArray& series);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    void writeRaw(const void* data, std::size_t size);
    std::vector<std::uint8_t> m_bytes;
};

class StreamReader {
public:
    StreamReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit StreamReader(const std::vector<std::uint8_t>& bytes) : StreamReader(bytes.data(), bytes.size()) {}

    std::int32_t readInt32();
    double readDouble();
    std::string readText();
    TTimeSeriesArray readTimeSeries();
    TValueSeriesArray readValueSeries();

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_size - m_pos; }

private:
    void readRaw(void* out, std::size_t size);
    std::size_t readCount(std::size_t elementSize);

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// UTF-8 <-> UTF-16 conversions used by the records (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
