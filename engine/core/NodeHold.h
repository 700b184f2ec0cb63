// Keeps a node and its ancestors alive while a callback of the node runs.
#pragma once

#include "engine/core/Node.h"

#include <array>
#include <cstddef>

namespace hop {

/// Retains a node and up to 15 of its ancestors for its own lifetime, without allocating. A handler
/// often belongs to an ancestor (a popup's method handling its button's touch); if it removes that
/// ancestor, the ancestor must still be alive when the handler goes on.
class NodeHold {
public:
    explicit NodeHold(Node* node) {
        for (Node* n = node; n && m_count < m_nodes.size(); n = n->getParent()) {
            n->retain();
            m_nodes[m_count++] = n;
        }
    }
    ~NodeHold() {
        // Ancestors first, the node last: an ancestor that dies here finds its descendants still held.
        for (size_t i = m_count; i > 0; --i) m_nodes[i - 1]->release();
    }
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;

private:
    // Left uninitialised past m_count: the action manager makes one hold per node per frame.
    std::array<Node*, 16> m_nodes;
    size_t m_count = 0;
};

}  // namespace hop
