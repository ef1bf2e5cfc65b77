#pragma once
// What the Access reader (a child process) and the program say to each other
// over its pipes. Plain C++, shared by both sides.
//
// Child to program, one frame per message: a type byte, the payload's length
// (4 bytes, little-endian), the payload. Numbers are little-endian, texts a
// 4-byte length and UTF-8 bytes.
//   'C' catalog: table count; per table its name, row count, column count and
//       per column its name and type name
//   'R' row: value count; per value a kind byte and its number, flag or text
//   'E' the end of the table asked for
//   'X' failure: a kind byte and a text saying what is wrong
// Program to child: 'T' and a table index (4 bytes) asks for that table's
// rows; the end of its input ends the child.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace access_wire {

// A frame longer than this is a broken child, not data: texts are cut far
// below it by the reader.
inline constexpr std::uint32_t kMaxFrame = 32u << 20;
inline constexpr std::size_t kFrameHeader = 5;

enum class Message : char { Catalog = 'C', Row = 'R', TableEnd = 'E', Failure = 'X' };
enum class ValueKind : std::uint8_t { Null = 0, Number = 1, Text = 2, Boolean = 3, Date = 4, Unsupported = 5 };
enum class FailureKind : std::uint8_t { NotAccess = 1, Password = 2, Damaged = 3 };
inline constexpr char kTableRequest = 'T';

struct Column {
    std::string name;
    std::string type; // "Text", "Long Integer", ...
};

struct Table {
    std::string name;
    std::uint32_t rows = 0;
    std::vector<Column> columns;
};

struct Value {
    ValueKind kind = ValueKind::Null;
    double number = 0; // Number, Date (day count from 1899-12-30), Boolean (0 or 1)
    std::string text;  // Text; Unsupported: what the value is ("an OLE object")
};

struct Failure {
    FailureKind kind = FailureKind::Damaged;
    std::string text;
};

// A frame that does not follow the rules above.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whole frames, header included.
std::string CatalogFrame(const std::vector<Table>& tables);
std::string RowFrame(const std::vector<Value>& values);
std::string TableEndFrame();
std::string FailureFrame(const Failure& failure);
std::string TableRequest(std::uint32_t table);

// The type and payload length of a frame header (kFrameHeader bytes);
// throws ProtocolError for an unknown type or a length past kMaxFrame.
struct FrameHeader {
    Message type;
    std::uint32_t length;
};
FrameHeader ParseFrameHeader(std::string_view header);

// Payloads; each throws ProtocolError when the payload is malformed.
std::vector<Table> ParseCatalog(std::string_view payload);
// Reuses the values' storage.
void ParseRow(std::string_view payload, std::vector<Value>& values);
Failure ParseFailure(std::string_view payload);

} // namespace access_wire
