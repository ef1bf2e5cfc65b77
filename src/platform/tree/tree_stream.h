#pragma once
// The tree stream: the object tree as bytes. A 12-byte magic with the stream
// version, the number of top-level nodes, then one chunk per node (a base
// chunk holding the tick and state flags and the child chunks, a user chunk
// holding the node's record, a caption chunk). The records themselves are
// written and read by the caller's handlers.
//
// Loading builds detached nodes and throws TreeStreamError on a bad stream,
// so a caller swaps them in only when the whole stream was read.

#include "platform/tree/object_tree.h"

#include "model/stream_io.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tree {

class TreeStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// State-flag bits of a node chunk.
inline constexpr std::uint32_t kStateInitialized = 1u << 0;
inline constexpr std::uint32_t kStateExpanded = 1u << 5;
inline constexpr std::uint32_t kStateHasChildren = 1u << 6;
inline constexpr std::uint32_t kStateVisible = 1u << 7;
inline constexpr std::uint32_t kStateSelected = 1u << 8;

struct NodeStreamHandlers {
    // The node's record; empty writes no user chunk.
    std::function<std::vector<std::uint8_t>(const Node&)> saveNode;
    // Reads the node's user chunk (bounded to it); reading goes on after the
    // chunk whatever the handler read.
    std::function<void(Node&, StreamReader&)> loadNode;
    // The view's state bits of a node at saving (expanded, selected); optional.
    std::function<std::uint32_t(const Node&)> viewStates;
};

std::vector<std::uint8_t> SaveTreeStream(const std::vector<std::unique_ptr<Node>>& roots,
                                         const NodeStreamHandlers& handlers);

// Detached top-level nodes (parents set, ids 0) with their flags in Node::states.
std::vector<std::unique_ptr<Node>> LoadTreeStream(const std::uint8_t* data, std::size_t size,
                                                  const NodeStreamHandlers& handlers);

} // namespace tree
