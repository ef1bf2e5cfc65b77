// The tree stream: its byte layout, a round trip, older versions and the
// errors of a bad stream.
#include "platform/tree/tree_stream.h"

#include "model/record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Makes a base object with a name and an ObjImage, which defaults to 0.
std::unique_ptr<TObjectBase> object(const char* name, std::int32_t image = 0)
{
    auto o = std::make_unique<TObjectBase>();
    o->ObjImage = image;
    o->ObjName = name;
    return o;
}

// Records are the base record of the node's object; a node without one writes none.
tree::NodeStreamHandlers baseRecords()
{
    // saveNode writes the object's record into a fresh writer and returns its bytes, which are
    // empty for a node without an object. loadNode reads and discards the leading object type,
    // then fills a new base object from the rest.
    tree::NodeStreamHandlers h;
    h.saveNode = [](const tree::Node& node) {
        StreamWriter w;
        if (node.object)
            node.object->WriteToStream(w);
        return w.take();
    };
    h.loadNode = [](tree::Node& node, StreamReader& r) {
        TObjectBase::GetObjectType(r);
        node.object = std::make_unique<TObjectBase>();
        node.object->ReadFromStream(r);
    };
    return h;
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes operator+(Bytes a, const Bytes& b)
{
    append(a, b);
    return a;
}

// Copies the four bytes of v as they lie in memory, so the result follows the host's byte order.
Bytes u32(std::uint32_t v)
{
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A chunk is a type word, a body-length word, then the body, so it is 8 bytes longer than its
// body. Example: a base body of 19 bytes makes a 27-byte chunk.
Bytes chunk(std::uint32_t type, const Bytes& body)
{
    Bytes out = u32(type);
    append(out, u32(static_cast<std::uint32_t>(body.size())));
    append(out, body);
    return out;
}

// A version 2 base chunk body with its child chunks.
Bytes base(std::uint32_t children, std::uint32_t states, std::uint8_t checkState, std::uint8_t checkType,
           const Bytes& childChunks = {})
{
    // Field order: child count, the word 18, states word, the byte 50, check-state byte,
    // check-type byte, and a zero word, which is 19 bytes. Any child chunks follow.
    Bytes body = u32(children);
    append(body, u32(18));
    append(body, u32(states));
    body.push_back(50);
    body.push_back(checkState);
    body.push_back(checkType);
    append(body, u32(0));
    append(body, childChunks);
    return chunk(2, body);
}

// The 12-byte header the loader checks. Tests alter byte 6 for the version, byte 0 for a wrong
// format and byte 8 for the unexamined fifth unit.
const Bytes kMagic = Hex("45 20 56 00 54 00 02 00 20 00 46 20");

// Header, then a node-count word, then the node chunks as given.
Bytes stream(const Bytes& header, std::uint32_t count, const Bytes& nodes)
{
    Bytes out = header;
    append(out, u32(count));
    append(out, nodes);
    return out;
}

// Returns the TreeStreamError message, or "(loaded)" when loading succeeds. Any other exception
// type passes through to the test.
std::string loadError(const Bytes& bytes)
{
    try {
        tree::LoadTreeStream(bytes.data(), bytes.size(), baseRecords());
    } catch (const tree::TreeStreamError& e) {
        return e.what();
    }
    return "(loaded)";
}

} // namespace

// One root with one object, saved, must match the hand-built bytes exactly. The 20 bytes in name
// appear twice, and the size check gives a clearer message when only the length differs.
TEST(TreeStream, StudyAreaAloneIsTheDocumented119Bytes)
{
    std::vector<std::unique_ptr<tree::Node>> roots;
    roots.push_back(std::make_unique<tree::Node>());
    roots[0]->object = object("Study Area");
    const Bytes bytes = tree::SaveTreeStream(roots, baseRecords());
    const Bytes name = Hex("53 00 74 00 75 00 64 00 79 00 20 00 41 00 72 00 65 00 61 00");
    Bytes expected = kMagic;
    append(expected, Hex("01000000  01000000 5f000000"));
    append(expected, Hex("02000000 13000000  00000000 12000000 81000000 32 00 00 00000000"));
    append(expected, Hex("04000000 20000000  00000000 00000000 14000000"));
    append(expected, name);
    append(expected, Hex("03000000 14000000"));
    append(expected, name);
    EXPECT_EQ(bytes.size(), 119u);
    EXPECT_EQ(bytes, expected);
}

TEST(TreeStream, RoundTripKeepsShapeTicksRecordsAndExpansion)
{
    std::vector<std::unique_ptr<tree::Node>> roots;
    roots.push_back(std::make_unique<tree::Node>());
    tree::Node& root = *roots[0];
    root.object = object("Study Area");
    // Links a hand-made child to its parent by setting parent and appending it, and returns a raw
    // pointer to the child.
    auto add = [](tree::Node& parent, std::unique_ptr<TObjectBase> o, tree::CheckState state) {
        auto n = std::make_unique<tree::Node>();
        n->parent = &parent;
        n->object = std::move(o);
        n->checkType = tree::CheckType::CheckBox;
        n->checkState = state;
        parent.children.push_back(std::move(n));
        return parent.children.back().get();
    };
    tree::Node* s1 = add(root, object("S1", 1), tree::CheckState::Ticked);
    add(root, object("S2", 1), tree::CheckState::Unticked);
    add(*s1, nullptr, tree::CheckState::Ticked);  // a node without an object
    add(*s1, object("U\xF0\x9F\x8C\x8A", 4), tree::CheckState::Ticked);

    // Only the root is expanded, and no node is marked as having children before saving.
    root.states = tree::kStateExpanded;
    const tree::Node* selected = s1;
    tree::NodeStreamHandlers h = baseRecords();
    // viewStates supplies each node's saved states: its own expanded bit, plus the selected bit
    // for the current selection.
    h.viewStates = [&selected](const tree::Node& n) {
        return (n.states & tree::kStateExpanded) | (&n == selected ? tree::kStateSelected : 0u);
    };
    const Bytes bytes = tree::SaveTreeStream(roots, h);
    const auto back = tree::LoadTreeStream(bytes.data(), bytes.size(), h);

    ASSERT_EQ(back.size(), 1u);
    const tree::Node& r = *back[0];
    EXPECT_EQ(r.checkType, tree::CheckType::None);
    EXPECT_EQ(r.object->ObjName, "Study Area");
    EXPECT_TRUE(r.states & tree::kStateExpanded);
    // The root was saved with only the expanded bit, yet after loading it also has the
    // has-children bit.
    EXPECT_TRUE(r.states & tree::kStateHasChildren);
    ASSERT_EQ(r.children.size(), 2u);
    const tree::Node& b1 = *r.children[0];
    EXPECT_EQ(b1.parent, &r);
    EXPECT_EQ(b1.object->ObjName, "S1");
    EXPECT_EQ(b1.object->ObjImage, 1);
    EXPECT_EQ(b1.checkType, tree::CheckType::CheckBox);
    EXPECT_EQ(b1.checkState, tree::CheckState::Ticked);
    EXPECT_FALSE(b1.states & tree::kStateSelected);  // one node is selected at a time: not from the file
    EXPECT_EQ(r.children[1]->checkState, tree::CheckState::Unticked);
    ASSERT_EQ(b1.children.size(), 2u);
    EXPECT_EQ(b1.children[0]->object, nullptr);
    EXPECT_EQ(b1.children[1]->object->ObjName, "U\xF0\x9F\x8C\x8A");
    EXPECT_EQ(b1.children[1]->parent, &b1);

    // Written again, the stream is the same but for the selection.
    selected = nullptr;
    EXPECT_EQ(tree::SaveTreeStream(back, h), tree::SaveTreeStream(roots, h));
}

TEST(TreeStream, RecordHandlerIsBoundedToItsChunkAndCannotShiftTheNextNode)
{
    // The first node's record is cut short, the second's has bytes left over.
    const Bytes shortRecord = Hex("00000000 00000000 10000000 4100");  // says 16 bytes of name, has 2
    // This record declares 2 bytes of name and is followed by four extra bytes inside its chunk.
    Bytes longRecord = Hex("00000000 00000000 02000000 4200");
    append(longRecord, Hex("deadbeef"));
    // Two top-level nodes, each a node chunk holding a childless base chunk and one record chunk
    // of type 4.
    const Bytes nodes =
        chunk(1, base(0, 1, 0, 0) + chunk(4, shortRecord)) + chunk(1, base(0, 1, 0, 0) + chunk(4, longRecord));
    std::vector<std::size_t> sizes;
    tree::NodeStreamHandlers h;
    h.loadNode = [&](tree::Node& node, StreamReader& r) {
        sizes.push_back(r.remaining());
        node.object = std::make_unique<TObjectBase>();
        try {
            TObjectBase::GetObjectType(r);
            node.object->ReadFromStream(r);
        } catch (const StreamError&) {
        }
    };
    const Bytes bytes = stream(kMagic, 2, nodes);
    const auto roots = tree::LoadTreeStream(bytes.data(), bytes.size(), h);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{shortRecord.size(), longRecord.size()}));
    // The second node still reads its name despite the first record's overrun and its own leftover
    // bytes.
    EXPECT_EQ(roots[1]->object->ObjName, "B");
}

TEST(TreeStream, OlderVersionReadsNodesToTheEndWithItsShortBase)
{
    // Version 1: no count; base body of 12 bytes with one byte of flags.
    Bytes header = kMagic;
    // Byte 6 set to 1 marks version 1, which has no count word, so nodes are read until the stream
    // ends.
    header[6] = 1;
    auto oldBase = [](std::uint8_t flags) {
        Bytes body = u32(0);
        append(body, u32(18));
        // The short base is child count, 18, then flags, 50, 2 and 2, which is 12 bytes.
        body.insert(body.end(), {flags, 50, 2, 2});
        return chunk(2, body);
    };
    Bytes bytes = header;
    append(bytes, chunk(1, oldBase(0x81)));  // bit 7 set: becomes selected, then dropped
    append(bytes, chunk(1, oldBase(0x21)));  // bit 7 clear: becomes visible
    const auto roots = tree::LoadTreeStream(bytes.data(), bytes.size(), baseRecords());
    ASSERT_EQ(roots.size(), 2u);
    // The loaded states: 0x81 stays as written, and 0x21 gains 0x80 to become 0xA1.
    EXPECT_EQ(roots[0]->states, 0x81u);
    EXPECT_EQ(roots[1]->states, 0xA1u);
    EXPECT_EQ(roots[1]->checkState, tree::CheckState::Ticked);
    // Only base chunks were written, so no record is read and no object is made.
    EXPECT_EQ(roots[1]->object, nullptr);
}

TEST(TreeStream, BadStreamsGiveTheLoadErrors)
{
    const std::string notEnough = "Unable to load tree structure, not enough data available.";
    const std::string wrongFormat = "Unable to load tree structure, the format is wrong.";
    const std::string unknownVersion = "Unable to load tree structure, the version is unknown.";
    const std::string anchor = "Stream data corrupt. A node's anchor chunk is missing.";
    const std::string afterEnd = "Stream data corrupt. Unexpected data after node's end position.";

    Bytes version3 = kMagic;
    version3[6] = 3;
    Bytes badMagic = kMagic;
    badMagic[0] = 0x46;
    Bytes blankUnit4 = kMagic;  // the fifth code unit is not examined
    blankUnit4[8] = 'x';
    const Bytes leaf = base(0, 1, 0, 0);
    Bytes truncated = stream(kMagic, 1, chunk(1, leaf));
    // Removing the last 3 bytes leaves the final chunk shorter than its length word says.
    truncated.resize(truncated.size() - 3);
    Bytes overlong = chunk(1, leaf);
    // Byte 4 is the low byte of the node chunk's length. Adding 8 claims 8 bytes that are not
    // there.
    overlong[4] += 8;  // the node says it is longer than what holds it
    Bytes subOverrun = chunk(1, leaf);
    // Byte 12 is the low byte of the base chunk's length, after the node's 8-byte header and the
    // base type word. Adding 1 makes the base chunk end one byte past its node.
    subOverrun[12] += 1;  // the base chunk runs past its node's end

    const struct {
        const char* what;
        Bytes bytes;
        std::string error;
    } cases[] = {
        {"ten bytes", Bytes(kMagic.begin(), kMagic.begin() + 10), notEnough},
        {"empty", Bytes(), notEnough},
        {"version 3", stream(version3, 1, chunk(1, leaf)), unknownVersion},
        {"wrong magic", stream(badMagic, 1, chunk(1, leaf)), wrongFormat},
        {"no count", kMagic, notEnough},
        {"node chunk of another type", stream(kMagic, 1, chunk(2, leaf)), anchor},
        {"chunk cut short", truncated, notEnough},
        {"node longer than the stream", stream(kMagic, 1, overlong), notEnough},
        {"sub-chunk past the node's end", stream(kMagic, 1, subOverrun), afterEnd},
        {"stray bytes inside the node", stream(kMagic, 1, chunk(1, leaf + Hex("0000"))), afterEnd},
        {"more children than stored", stream(kMagic, 1, chunk(1, base(2, 1, 0, 0, chunk(1, leaf)))), notEnough},
        {"unexamined fifth unit", stream(blankUnit4, 1, chunk(1, leaf)), "(loaded)"},
        {"count 0", stream(kMagic, 0, chunk(1, leaf)), "(loaded)"},
    };
    // Each case is loaded and its error message compared, or "(loaded)" when the stream is
    // expected to load; the failing case is named by what.
    for (const auto& c : cases)
        EXPECT_EQ(loadError(c.bytes), c.error) << c.what;
}
