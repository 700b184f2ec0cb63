// Keeps a node and its ancestors alive while a callback of the node runs.
#pragma once

#include "engine/core/Node.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace hop {

/// Retains a node and up to 15 of its ancestors, without allocating, until it holds another chain
/// or goes away. A handler often belongs to an ancestor (a popup's method handling its button's
/// touch); if it removes that ancestor, the ancestor must still be alive when the handler goes on.
/// Holding the chain the hold has already is free: the action manager steps runs of siblings, and
/// their parent and its ancestors are retained once for the run, not once per node.
class ChainHold {
public:
    ChainHold() = default;
    ~ChainHold() { release(m_nodes, m_count); }
    ChainHold(const ChainHold&) = delete;
    ChainHold& operator=(const ChainHold&) = delete;

    /// Holds `node` (may be null: nothing) and its ancestors, letting go of the chain held before.
    void hold(Node* node) {
        size_t same = 0;
        Node* n = node;
        for (; n && same < m_count && m_nodes[same] == n; n = n->getParent()) ++same;
        if (same == m_count && (!n || same == m_nodes.size())) return;
        // The new chain is taken before the old one goes, so a node in both never drops to zero.
        std::array<Node*, kMaxNodes> previous;
        const size_t previousCount = m_count;
        std::copy_n(m_nodes.begin(), previousCount, previous.begin());
        m_count = 0;
        for (n = node; n && m_count < m_nodes.size(); n = n->getParent()) {
            n->retain();
            m_nodes[m_count++] = n;
        }
        release(previous, previousCount);
    }

private:
    static constexpr size_t kMaxNodes = 16;
    static void release(const std::array<Node*, kMaxNodes>& nodes, size_t count) {
        // Ancestors first, the node last: an ancestor that dies here finds its descendants still held.
        for (size_t i = count; i > 0; --i) nodes[i - 1]->release();
    }

    std::array<Node*, kMaxNodes> m_nodes;  // left uninitialised past m_count
    size_t m_count = 0;
};

/// Holds a node and its ancestors for its own lifetime (a scope around one callback).
class NodeHold {
public:
    explicit NodeHold(Node* node) { m_chain.hold(node); }

private:
    ChainHold m_chain;
};

}  // namespace hop
