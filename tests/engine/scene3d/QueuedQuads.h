// Reads back the view-space quads a render queue holds (the queue copies them when they are added).
#pragma once

#include "engine/render/RenderQueue.h"

#include <vector>

namespace hop::test {

inline std::vector<Quad> queuedQuads(RenderQueue& queue) {
    std::vector<Quad> quads;
    RenderQueue::Visitor visitor;
    visitor.quads = [&](const RenderQueue::QuadBatch& batch) {
        for (size_t r = 0; r < batch.runs.size(); ++r) {
            quads.insert(quads.end(), batch.runs[r], batch.runs[r] + batch.runLengths[r]);
        }
    };
    queue.visit(visitor);
    return quads;
}

}  // namespace hop::test
