/*
 * Builds and reads the frames that pass between the Access reader child and the program. The
 * encoders append little-endian fields to a payload string, and Frame puts the type byte and
 * payload length in front of it. Reading goes the other way: the caller runs ParseFrameHeader on
 * the fixed five-byte header to learn how many payload bytes follow, then passes that payload to
 * ParseCatalog, ParseRow or ParseFailure. Each parser reads through a Cursor, which throws
 * ProtocolError on short, oversized or leftover bytes.
 */
#include "access_reader/access_wire.h"

#include <cstring>

namespace access_wire {

namespace {

// Writes the lowest byte first, so 0x01020304 becomes 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text)
{
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

void PutDouble(std::string& out, double value)
{
    std::uint64_t bits = 0;
    // Copies the double's bit pattern into an integer so the same eight bytes can be written low
    // byte first; f64 reverses this exactly.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

std::string Frame(Message type, const std::string& payload)
{
    std::string frame;
    frame.reserve(kFrameHeader + payload.size());
    frame.push_back(static_cast<char>(type));
    PutU32(frame, static_cast<std::uint32_t>(payload.size()));
    frame += payload;
    return frame;
}

// Reads a payload front to back; running past its end is a ProtocolError.
class Cursor {
public:
    explicit Cursor(std::string_view data) : data_(data) {}

    std::uint8_t u8()
    {
        need(1);
        return static_cast<std::uint8_t>(data_[at_++]);
    }
    std::uint32_t u32()
    {
        need(4);
        std::uint32_t value = 0;
        // Walks from the last of the four bytes down to the first, shifting each in, so 04 03 02
        // 01 rebuilds 0x01020304, mirroring PutU32.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<std::uint8_t>(data_[at_ + static_cast<std::size_t>(i)]);
        at_ += 4;
        return value;
    }
    double f64()
    {
        need(8);
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | static_cast<std::uint8_t>(data_[at_ + static_cast<std::size_t>(i)]);
        at_ += 8;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void text(std::string& out)
    {
        const std::uint32_t size = u32();
        // Checks the declared length against what is left before substr. Without this, substr
        // would silently clip a length that runs past the end instead of throwing.
        need(size);
        out.assign(data_.substr(at_, size));
        at_ += size;
    }
    // A count of items each at least itemBytes long must fit what is left.
    std::uint32_t count(std::size_t itemBytes)
    {
        const std::uint32_t n = u32();
        // Divides instead of multiplying so a huge count cannot overflow. For example, with 20
        // bytes left and itemBytes 12, at most 1 item fits, so a count of 2 throws before any
        // vector is sized from it.
        if (itemBytes > 0 && n > (data_.size() - at_) / itemBytes)
            throw ProtocolError("a count larger than the message");
        return n;
    }
    void end() const
    {
        if (at_ != data_.size())
            throw ProtocolError("bytes after the end of a message");
    }

private:
    void need(std::size_t bytes) const
    {
        // Compares against the bytes remaining, which cannot underflow because at_ only advances
        // after need has passed.
        if (bytes > data_.size() - at_)
            throw ProtocolError("a message cut short");
    }
    std::string_view data_;
    std::size_t at_ = 0;
};

} // namespace

std::string CatalogFrame(const std::vector<Table>& tables)
{
    std::string payload;
    PutU32(payload, static_cast<std::uint32_t>(tables.size()));
    for (const Table& table : tables) {
        PutText(payload, table.name);
        PutU32(payload, table.rows);
        PutU32(payload, static_cast<std::uint32_t>(table.columns.size()));
        for (const Column& column : table.columns) {
            PutText(payload, column.name);
            PutText(payload, column.type);
        }
    }
    return Frame(Message::Catalog, payload);
}

std::string RowFrame(const std::vector<Value>& values)
{
    std::string payload;
    PutU32(payload, static_cast<std::uint32_t>(values.size()));
    for (const Value& value : values) {
        payload.push_back(static_cast<char>(value.kind));
        switch (value.kind) {
        case ValueKind::Null:
            break;
        case ValueKind::Number:
        case ValueKind::Date:
            PutDouble(payload, value.number);
            break;
        case ValueKind::Boolean:
            // Any nonzero number is sent as 1, matching the single flag byte ParseRow reads back.
            payload.push_back(value.number != 0 ? 1 : 0);
            break;
        case ValueKind::Text:
        case ValueKind::Unsupported:
            PutText(payload, value.text);
            break;
        }
    }
    return Frame(Message::Row, payload);
}

std::string TableEndFrame() { return Frame(Message::TableEnd, {}); }

std::string FailureFrame(const Failure& failure)
{
    std::string payload;
    payload.push_back(static_cast<char>(failure.kind));
    PutText(payload, failure.text);
    return Frame(Message::Failure, payload);
}

std::string TableRequest(std::uint32_t table)
{
    // Unlike child frames, a request has no length field: it is the 'T' byte followed by a
    // four-byte index, five bytes in all.
    std::string request(1, kTableRequest);
    PutU32(request, table);
    return request;
}

FrameHeader ParseFrameHeader(std::string_view header)
{
    if (header.size() != kFrameHeader)
        throw ProtocolError("a frame header cut short");
    const char type = header[0];
    // Checks the raw byte against the four known letters before the cast below, so no unknown
    // Message value is ever produced.
    if (type != 'C' && type != 'R' && type != 'E' && type != 'X')
        throw ProtocolError("an unknown message");
    Cursor cursor(header.substr(1));
    const std::uint32_t length = cursor.u32();
    // Caps the length the caller is told to read next, so a corrupt header cannot ask for an
    // arbitrarily large payload.
    if (length > kMaxFrame)
        throw ProtocolError("a message longer than any the reader sends");
    return {static_cast<Message>(type), length};
}

std::vector<Table> ParseCatalog(std::string_view payload)
{
    Cursor cursor(payload);
    // 12 bytes is the smallest a table can take: a 4-byte name length, row count and column count,
    // with an empty name. A column takes at least 8 bytes, two empty texts.
    std::vector<Table> tables(cursor.count(12));
    for (Table& table : tables) {
        cursor.text(table.name);
        table.rows = cursor.u32();
        table.columns.resize(cursor.count(8));
        for (Column& column : table.columns) {
            cursor.text(column.name);
            cursor.text(column.type);
        }
    }
    // Rejects payloads with bytes left over after the last table.
    cursor.end();
    return tables;
}

void ParseRow(std::string_view payload, std::vector<Value>& values)
{
    Cursor cursor(payload);
    // A value is at least its kind byte, which is all a Null takes.
    values.resize(cursor.count(1));
    // Only the field a value's kind uses is overwritten, so the other fields may still hold data
    // from a previously parsed row.
    for (Value& value : values) {
        const std::uint8_t kind = cursor.u8();
        switch (kind) {
        case static_cast<std::uint8_t>(ValueKind::Null):
            value.kind = ValueKind::Null;
            break;
        case static_cast<std::uint8_t>(ValueKind::Number):
        case static_cast<std::uint8_t>(ValueKind::Date):
            value.kind = static_cast<ValueKind>(kind);
            value.number = cursor.f64();
            break;
        case static_cast<std::uint8_t>(ValueKind::Boolean):
            value.kind = ValueKind::Boolean;
            value.number = cursor.u8() != 0 ? 1 : 0;
            break;
        case static_cast<std::uint8_t>(ValueKind::Text):
        case static_cast<std::uint8_t>(ValueKind::Unsupported):
            value.kind = static_cast<ValueKind>(kind);
            cursor.text(value.text);
            break;
        default:
            throw ProtocolError("an unknown kind of value");
        }
    }
    cursor.end();
}

Failure ParseFailure(std::string_view payload)
{
    Cursor cursor(payload);
    Failure failure;
    const std::uint8_t kind = cursor.u8();
    // Accepts only 1 to 3, the values FailureKind defines, before casting.
    if (kind < 1 || kind > 3)
        throw ProtocolError("an unknown kind of failure");
    failure.kind = static_cast<FailureKind>(kind);
    cursor.text(failure.text);
    cursor.end();
    return failure;
}

} // namespace access_wire
