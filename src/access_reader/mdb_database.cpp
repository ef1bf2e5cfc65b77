/*
 * Opens an Access file through mdbtools and turns its user tables and rows into wire values. The
 * constructor first judges the header with jet_header, refusing non-Access files,
 * password-protected ones and files that are not whole pages. Only then does it open the library
 * handle, read the catalog and record each user table's description, along with its name at the
 * same index. readRows looks that table up again by the stored name, binds its text columns and
 * decodes each fetched row from the library's page buffer. Every failure in this file leaves
 * through Fail as a ReadFailure.
 */
#include "access_reader/mdb_database.h"

#include "access_reader/jet_header.h"

#include <mdbtools.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Texts and memos are cut at this many bytes: more than any column of a
// monitoring table takes, so a cut text is still refused as too long.
constexpr std::size_t kTextBytes = 64 * 1024;

// Never returns; both the constructor and readRows report every problem this way.
[[noreturn]] void Fail(access_wire::FailureKind kind, const std::string& text)
{
    throw ReadFailure{{kind, text}};
}

// The column type's name as stored in access_wire::Table; codes not listed give "unknown".
const char* TypeName(int type)
{
    switch (type) {
    case MDB_BOOL: return "Yes/No";
    case MDB_BYTE: return "Byte";
    case MDB_INT: return "Integer";
    case MDB_LONGINT: return "Long Integer";
    case MDB_MONEY: return "Currency";
    case MDB_FLOAT: return "Single";
    case MDB_DOUBLE: return "Double";
    case MDB_DATETIME: return "Date/Time";
    case MDB_BINARY: return "Binary";
    case MDB_TEXT: return "Text";
    case MDB_OLE: return "OLE Object";
    case MDB_MEMO: return "Memo";
    case MDB_REPID: return "Replication ID";
    case MDB_NUMERIC: return "Decimal";
    case MDB_COMPLEX: return "Attachment";
    default: return "unknown";
    }
}

// Assembles size bytes from the highest one down, then sign-extends when the top bit is set: FE FF
// with size 2 gives 0xFFFE, bit 15 is set, so the result is -2. size must lie between 1 and 8.
std::int64_t LittleEndian(const unsigned char* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    if (size < 8 && (value >> (8 * size - 1)) & 1)
        value |= ~std::uint64_t(0) << (8 * size);
    return static_cast<std::int64_t>(value);
}

// A single as the number it shows (0.1, not 0.100000001490116).
double ShownSingle(float value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc())
        return value;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// Access keeps days before 1899-12-30 as a negative day with a positive
// time of day (-1.25 is 1899-12-29 06:00); the day count runs straight on.
double DayCount(double stored)
{
    if (stored >= 0 || !std::isfinite(stored))
        return stored;
    const double day = std::ceil(stored);
    return day - (stored - day);
}

} // namespace

// Owns the library handle. It is constructed in the member initialiser, so a Fail in the
// constructor body after mdb_open still closes the handle.
struct MdbDatabase::Handle {
    MdbHandle* mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

MdbDatabase::MdbDatabase(const std::string& path) : handle_(std::make_unique<Handle>())
{
    {
        // The stream sits in its own block, so the file is closed again before mdb_open reopens
        // it.
        std::ifstream file(path, std::ios::binary);
        if (!file)
            Fail(access_wire::FailureKind::Damaged, "it cannot be read");
        // Zero-filled; a file shorter than kBytesNeeded leaves gcount smaller, and Inspect judges
        // only that many bytes.
        unsigned char first[jet_header::kBytesNeeded] = {};
        file.read(reinterpret_cast<char*>(first), sizeof first);
        const auto size = static_cast<std::size_t>(file.gcount());
        const jet_header::Facts facts = jet_header::Inspect(first, size);
        if (facts.engine == jet_header::Engine::None)
            Fail(access_wire::FailureKind::NotAccess, "it is not an Access database");
        if (facts.password)
            Fail(access_wire::FailureKind::Password, "it is protected by a password");
        // An Access file is whole pages; a part of one is a copy cut short,
        // which the library reads past its end without a word.
        const std::size_t page = facts.engine == jet_header::Engine::Jet3 ? 2048 : 4096;
        // A short read sets eofbit and failbit, which would make seekg and tellg fail.
        file.clear();
        file.seekg(0, std::ios::end);
        const auto bytes = static_cast<unsigned long long>(file.tellg());
        // E.g. a Jet4 file of 10000 bytes: 10000 % 4096 = 1808, so it is refused.
        if (bytes % page != 0)
            Fail(access_wire::FailureKind::Damaged,
                 "it is cut short: its " + std::to_string(bytes) + " bytes are not a whole number of its " +
                     std::to_string(page) + "-byte pages");
    }
    handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!handle_->mdb)
        Fail(access_wire::FailureKind::Damaged, "its first page cannot be read");
    MdbHandle* mdb = handle_->mdb;
    // Bound text columns receive at most kTextBytes bytes.
    mdb_set_bind_size(mdb, kTextBytes);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        Fail(access_wire::FailureKind::Damaged, "its list of tables cannot be read");
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Only the user's tables are listed; system tables and other catalog objects are skipped.
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table)
            Fail(access_wire::FailureKind::Damaged,
                 std::string("the definition of its table \"") + entry->object_name + "\" cannot be read");
        // The definition is freed before Fail, because Fail does not return.
        if (!mdb_read_columns(table)) {
            mdb_free_tabledef(table);
            Fail(access_wire::FailureKind::Damaged,
                 std::string("the columns of its table \"") + entry->object_name + "\" cannot be read");
        }
        access_wire::Table description;
        description.name = entry->object_name;
        description.rows = table->num_rows;
        for (unsigned c = 0; c < table->num_cols; ++c) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            description.columns.push_back({column->name, TypeName(column->col_type)});
        }
        mdb_free_tabledef(table);
        tables_.push_back(std::move(description));
        // catalogNames_ stays index-parallel to tables_, which is how readRows finds a table from
        // its index.
        catalogNames_.push_back(entry->object_name);
    }
}

MdbDatabase::~MdbDatabase() = default;

// index must be below tables().size(), otherwise at() throws std::out_of_range. The values vector
// is reused, so row sees the same vector overwritten on each call and must copy anything it keeps.
void MdbDatabase::readRows(std::size_t index, const std::function<void(const std::vector<access_wire::Value>&)>& row)
{
    using access_wire::ValueKind;
    MdbHandle* mdb = handle_->mdb;
    // A writable, NUL-terminated copy of the name, because the lookup takes a non-const char
    // pointer.
    std::vector<char> name(catalogNames_.at(index).begin(), catalogNames_.at(index).end());
    name.push_back('\0');
    MdbTableDef* table = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!table)
        Fail(access_wire::FailureKind::Damaged, "the definition of its table \"" + catalogNames_[index] + "\" cannot be read");
    // Frees the definition on every exit, including Fail and any exception thrown by the row
    // callback.
    struct Free {
        MdbTableDef* table;
        ~Free() { mdb_free_tabledef(table); }
    } free{table};
    if (!mdb_read_columns(table))
        Fail(access_wire::FailureKind::Damaged, "the columns of its table \"" + catalogNames_[index] + "\" cannot be read");
    const unsigned count = table->num_cols;
    // Each buffer is sized before it is bound and never resized afterwards, so the address handed
    // to the library stays valid for the whole loop.
    std::vector<std::vector<char>> bound(count);
    std::vector<MdbColumn*> columns(count);
    for (unsigned c = 0; c < count; ++c) {
        columns[c] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        const int type = columns[c]->col_type;
        // Texts come converted to UTF-8 through the bound buffer; numbers are
        // read from the row's own bytes.
        if (type == MDB_TEXT || type == MDB_MEMO) {
            // One byte beyond the bind size stays zero, so the text always ends in a terminator.
            bound[c].assign(kTextBytes + 1, '\0');
            // mdb_bind_column numbers columns from 1.
            mdb_bind_column(table, static_cast<int>(c + 1), bound[c].data(), nullptr);
        }
    }
    // Fetching starts from the first row on every call.
    mdb_rewind_table(table);
    std::vector<access_wire::Value> values(count);
    while (mdb_fetch_row(table)) {
        for (unsigned c = 0; c < count; ++c) {
            const MdbColumn* column = columns[c];
            access_wire::Value& value = values[c];
            // Clearing keeps the previous row's text from lingering in a non-text value.
            value.text.clear();
            const int type = column->col_type;
            if (type == MDB_BOOL) {
                // A Yes/No is kept in the row's null mask: a set bit (no "null") is Yes.
                value.kind = ValueKind::Boolean;
                value.number = column->cur_value_len == 0 ? 1 : 0;
                continue;
            }
            // For every type except Yes/No, a zero length means Null.
            if (column->cur_value_len == 0) {
                value.kind = ValueKind::Null;
                continue;
            }
            const int start = column->cur_value_start;
            const int length = column->cur_value_len;
            // A read of bytes is accepted only when start is nonnegative, the value holds at least
            // that many bytes and they end inside the page buffer; a start of 10 with length 2
            // fails fits(4) and jumps to damaged.
            const auto fits = [&](int bytes) { return start >= 0 && length >= bytes && start + bytes <= static_cast<int>(sizeof mdb->pg_buf); };
            // A negative start is clamped to 0 so the pointer stays in the buffer; fits refuses
            // such a start before any read.
            const unsigned char* at = mdb->pg_buf + (start >= 0 ? start : 0);
            value.kind = ValueKind::Number;
            switch (type) {
            case MDB_BYTE:
                if (!fits(1)) goto damaged;
                value.number = at[0];
                break;
            case MDB_INT:
                if (!fits(2)) goto damaged;
                value.number = static_cast<double>(LittleEndian(at, 2));
                break;
            case MDB_LONGINT:
                if (!fits(4)) goto damaged;
                value.number = static_cast<double>(LittleEndian(at, 4));
                break;
            case MDB_MONEY:
                // Currency is a count of ten-thousandths.
                if (!fits(8)) goto damaged;
                // E.g. a stored 15000 becomes 1.5.
                value.number = static_cast<double>(LittleEndian(at, 8)) / 10000.0;
                break;
            case MDB_FLOAT: {
                if (!fits(4)) goto damaged;
                float f = 0;
                std::memcpy(&f, at, 4);
                value.number = ShownSingle(f);
                break;
            }
            case MDB_DOUBLE:
                if (!fits(8)) goto damaged;
                std::memcpy(&value.number, at, 8);
                break;
            case MDB_DATETIME:
                if (!fits(8)) goto damaged;
                std::memcpy(&value.number, at, 8);
                value.number = DayCount(value.number);
                value.kind = ValueKind::Date;
                break;
            case MDB_NUMERIC: {
                // The library converts the value, using the column's scale and precision, to text
                // that strtod parses; a null result gives 0.
                if (!fits(17)) goto damaged;
                char* text = mdb_numeric_to_string(mdb, start, column->col_scale, column->col_prec);
                value.number = text ? std::strtod(text, nullptr) : 0;
                g_free(text);
                break;
            }
            case MDB_TEXT:
            case MDB_MEMO:
                value.kind = ValueKind::Text;
                // strnlen caps the length at kTextBytes even if no terminator comes sooner.
                value.text.assign(bound[c].data(), strnlen(bound[c].data(), kTextBytes));
                break;
            case MDB_REPID: {
                if (!fits(16)) goto damaged;
                // The 16 bytes are rendered as text by the library; a null result becomes an empty
                // text.
                char* text = mdb_uuid_to_string(mdb->pg_buf, start);
                value.kind = ValueKind::Text;
                value.text = text ? text : "";
                g_free(text);
                break;
            }
            case MDB_OLE:
                value.kind = ValueKind::Unsupported;
                value.text = "an OLE object";
                break;
            case MDB_COMPLEX:
                value.kind = ValueKind::Unsupported;
                value.text = "an attachment or a list of values";
                break;
            // Binary columns and any type code not handled above land here.
            default:
                value.kind = ValueKind::Unsupported;
                value.text = "binary data";
                break;
            }
            // Skips the damaged label, which is reached only through the fits gotos.
            continue;
        damaged:
            Fail(access_wire::FailureKind::Damaged, "a value of the column \"" + std::string(column->name) +
                                                        "\" in its table \"" + catalogNames_[index] +
                                                        "\" lies outside its page");
        }
        // Called once per row, after every column has been decoded.
        row(values);
    }
}
