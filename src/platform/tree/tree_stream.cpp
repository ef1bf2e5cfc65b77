/*
 * Turns the object tree into a byte stream and back. SaveTreeStream writes the magic, a root count
 * and one node chunk per root through Writer, whose chunk sizes are patched in once their contents
 * are written, so child node chunks nest inside their parent's base chunk. LoadTreeStream checks
 * magic and version and hands each node chunk to Loader, which reads through a Reader whose every
 * read is bounded by the end of the enclosing chunk, so a size that does not match its contents
 * throws TreeStreamError instead of reading past it. The records inside user chunks are left to
 * the handlers on both sides.
 */
#include "platform/tree/tree_stream.h"

#include <cstring>
#include <string>

namespace tree {

namespace {

const char* const kNotEnoughData = "Unable to load tree structure, not enough data available.";
const char* const kWrongFormat = "Unable to load tree structure, the format is wrong.";
const char* const kUnknownVersion = "Unable to load tree structure, the version is unknown.";
const char* const kAnchorMissing = "Stream data corrupt. A node's anchor chunk is missing.";
const char* const kDataAfterEnd = "Stream data corrupt. Unexpected data after node's end position.";

enum ChunkType : std::int32_t { kNodeChunk = 1, kBaseChunk = 2, kCaptionChunk = 3, kUserChunk = 4 };

constexpr std::uint32_t kStreamVersion = 2;
constexpr std::uint32_t kDefaultHeight = 18;
constexpr std::uint8_t kDefaultAlignment = 50;
// Checking, cut or copy, deleting, free callback, height measured: never written.
constexpr std::uint32_t kTransientStates = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 9) | (1u << 13);
// Far deeper than any assessment tree; keeps a crafted stream from exhausting the stack.
constexpr int kMaxDepth = 1000;

const char16_t kMagic[6] = {0x2045, u'V', u'T', kStreamVersion, u' ', 0x2046};

class Writer {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u16(std::uint16_t v) { raw(&v, 2); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void raw(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    // Writes a chunk header with a provisional size; returns where the size goes.
    std::size_t beginChunk(std::int32_t type)
    {
        u32(static_cast<std::uint32_t>(type));
        const std::size_t at = m_bytes.size();
        u32(0);
        return at;
    }
    void endChunk(std::size_t at)
    {
        // The size counts only the bytes after the size field: with the field at offset 4 and 10
        // payload bytes, the buffer holds 18 bytes and the size is 18 - 4 - 4 = 10.
        const auto size = static_cast<std::uint32_t>(m_bytes.size() - at - 4);
        std::memcpy(m_bytes.data() + at, &size, 4);
    }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

void writeNode(Writer& out, const Node& node, const NodeStreamHandlers& handlers)
{
    const std::size_t nodeSize = out.beginChunk(kNodeChunk);

    const std::size_t baseSize = out.beginChunk(kBaseChunk);
    // Every written node is marked initialised and visible; the view's bits are added, then bits
    // that only mean something while running are cleared.
    std::uint32_t states = kStateInitialized | kStateVisible;
    if (!node.children.empty())
        states |= kStateHasChildren;
    if (handlers.viewStates)
        states |= handlers.viewStates(node);
    states &= ~kTransientStates;
    // The base chunk's fixed fields are child count, height, states, alignment, tick state, tick
    // type and a reserved word, in the order readBase expects for version 2.
    out.u32(static_cast<std::uint32_t>(node.children.size()));
    out.u32(kDefaultHeight);
    out.u32(states);
    out.u8(kDefaultAlignment);
    out.u8(static_cast<std::uint8_t>(node.checkState));
    out.u8(static_cast<std::uint8_t>(node.checkType));
    out.u32(0);
    // Children are written inside the base chunk, before it is closed, so its size covers their
    // whole subtrees.
    for (const auto& child : node.children)
        writeNode(out, *child, handlers);
    out.endChunk(baseSize);

    const std::vector<std::uint8_t> record = handlers.saveNode ? handlers.saveNode(node) : std::vector<std::uint8_t>();
    if (!record.empty()) {
        const std::size_t userSize = out.beginChunk(kUserChunk);
        out.raw(record.data(), record.size());
        out.endChunk(userSize);
    }

    // The caption is written as UTF-16 units; loading skips it, since a node shows its object's
    // name.
    const std::u16string caption = node.object ? Utf8ToUtf16(node.object->ObjName) : std::u16string();
    if (!caption.empty()) {
        const std::size_t captionSize = out.beginChunk(kCaptionChunk);
        for (char16_t unit : caption)
            out.u16(static_cast<std::uint16_t>(unit));
        out.endChunk(captionSize);
    }

    out.endChunk(nodeSize);
}

// Reads within [position, limit); every read past the limit is a stream error.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t position() const { return m_pos; }
    std::size_t size() const { return m_size; }
    void seek(std::size_t pos) { m_pos = pos; }

    void raw(void* out, std::size_t count, std::size_t limit)
    {
        // Written so no sum can overflow: with limit 10 and position 8, a 4-byte read fails
        // because 8 > 10 - 4.
        if (count > limit || m_pos > limit - count)
            throw TreeStreamError(kNotEnoughData);
        std::memcpy(out, m_data + m_pos, count);
        m_pos += count;
    }
    std::uint8_t u8(std::size_t limit)
    {
        std::uint8_t v = 0;
        raw(&v, 1, limit);
        return v;
    }
    std::uint32_t u32(std::size_t limit)
    {
        std::uint32_t v = 0;
        raw(&v, 4, limit);
        return v;
    }
    std::int32_t i32(std::size_t limit) { return static_cast<std::int32_t>(u32(limit)); }
    const std::uint8_t* at(std::size_t pos) const { return m_data + pos; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

struct Loader {
    Reader& in;
    std::uint32_t version;
    const NodeStreamHandlers& handlers;

    void readBase(Node& node, std::size_t end, int depth)
    {
        std::uint32_t childCount = 0;
        std::uint32_t states = 0;
        std::uint8_t checkState = 0;
        std::uint8_t checkType = 0;
        // Version 2 stores the states as a 32-bit word and ends with a reserved word; older
        // streams store the states as one byte and have no reserved word.
        if (version >= 2) {
            childCount = in.u32(end);
            in.u32(end);  // height
            states = in.u32(end);
            in.u8(end);  // alignment
            checkState = in.u8(end);
            checkType = in.u8(end);
            in.u32(end);  // reserved
        } else {
            childCount = in.u32(end);
            in.u32(end);  // height
            states = in.u8(end);
            // A one-byte state with the visible bit becomes visible and selected, one without it
            // becomes visible; the selected bit is then removed below either way.
            states |= (states & kStateVisible) ? kStateSelected : kStateVisible;
            in.u8(end);  // alignment
            checkState = in.u8(end);
            checkType = in.u8(end);
        }
        // One node is selected at a time, so the stored selection is dropped.
        node.states = states & ~kStateSelected;
        node.checkState = static_cast<CheckState>(checkState);
        node.checkType = static_cast<CheckType>(checkType);
        // Children are read bounded by this base chunk's end, one level deeper each.
        for (std::uint32_t i = 0; i < childCount; ++i) {
            std::unique_ptr<Node> child = readNode(end, depth + 1);
            child->parent = &node;
            node.children.push_back(std::move(child));
        }
    }

    std::unique_ptr<Node> readNode(std::size_t limit, int depth)
    {
        if (depth > kMaxDepth)
            throw TreeStreamError(kDataAfterEnd);
        const std::int32_t type = in.i32(limit);
        const std::uint32_t size = in.u32(limit);
        if (type != kNodeChunk)
            throw TreeStreamError(kAnchorMissing);
        // The position never passes the limit, so this subtraction cannot wrap; a node chunk
        // larger than what is left of its enclosing range is rejected.
        if (size > limit - in.position())
            throw TreeStreamError(kNotEnoughData);
        const std::size_t end = in.position() + size;

        auto node = std::make_unique<Node>();
        while (in.position() < end) {
            // Fewer than 8 bytes left cannot hold another chunk header.
            if (end - in.position() < 8)
                throw TreeStreamError(kDataAfterEnd);
            const std::int32_t chunkType = in.i32(end);
            const std::uint32_t chunkSize = in.u32(end);
            if (chunkSize > end - in.position())
                throw TreeStreamError(kDataAfterEnd);
            const std::size_t chunkEnd = in.position() + chunkSize;
            switch (chunkType) {
            case kBaseChunk:
                readBase(*node, chunkEnd, depth);
                break;
            case kUserChunk:
                if (chunkSize > 0 && handlers.loadNode) {
                    // The handler gets a reader bounded to this chunk's bytes only.
                    StreamReader record(in.at(in.position()), chunkSize);
                    handlers.loadNode(*node, record);
                }
                break;
            default:  // the caption (the node shows its object's name) and unknown chunks
                break;
            }
            // Seeking to the chunk's end makes reading go on correctly whether the handler or
            // readBase read all, part or none of the chunk.
            in.seek(chunkEnd);
        }
        if (in.position() != end)
            throw TreeStreamError(kDataAfterEnd);
        return node;
    }
};

} // namespace

std::vector<std::uint8_t> SaveTreeStream(const std::vector<std::unique_ptr<Node>>& roots,
                                         const NodeStreamHandlers& handlers)
{
    Writer out;
    for (char16_t unit : kMagic)
        out.u16(static_cast<std::uint16_t>(unit));
    out.u32(static_cast<std::uint32_t>(roots.size()));
    for (const auto& root : roots)
        writeNode(out, *root, handlers);
    return out.take();
}

std::vector<std::unique_ptr<Node>> LoadTreeStream(const std::uint8_t* data, std::size_t size,
                                                  const NodeStreamHandlers& handlers)
{
    Reader in(data, size);
    char16_t magic[6] = {};
    for (char16_t& unit : magic) {
        std::uint8_t pair[2];
        // The magic is read as little-endian UTF-16 units, byte by byte.
        in.raw(pair, 2, size);
        unit = static_cast<char16_t>(pair[0] | (pair[1] << 8));
    }
    // The unit at index 3 is the version and is checked separately; the unit at index 4 is not
    // checked.
    if (magic[0] != kMagic[0] || magic[1] != kMagic[1] || magic[2] != kMagic[2] || magic[5] != kMagic[5])
        throw TreeStreamError(kWrongFormat);
    const std::uint32_t version = magic[3];
    if (version > kStreamVersion)
        throw TreeStreamError(kUnknownVersion);

    // Older streams have no count: nodes follow until the end.
    const bool counted = version >= 2;
    // The count is read signed, so a negative count reads no roots.
    const std::int64_t count = counted ? in.i32(size) : 0;

    Loader loader{in, version, handlers};
    std::vector<std::unique_ptr<Node>> roots;
    // Counted streams stop at the count even if bytes remain after it; older streams read node
    // chunks until the data ends.
    while (in.position() < size && (!counted || static_cast<std::int64_t>(roots.size()) < count))
        roots.push_back(loader.readNode(size, 0));
    return roots;
}

} // namespace tree
