// One camera pass's commands, in global z-order and then submission order.
#include "engine/render/RenderQueue.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace hop {

// Collects one camera pass's draw commands, sorts them and hands them to a visitor with
// neighbouring quads merged into batches. beginPass() has to run before quads are added, because
// addCommand() moves their corners into view space at once with the current view matrix. Each kind
// of command sits in its own vector, and the small entries that get sorted hold an index into it,
// so sorting moves no command. countDrawCalls() goes through visit() too, so it counts the same
// batches that drawing sees. The frustum planes are sums and differences of matrix rows.
FrustumPlanes makeFrustumPlanes(const glm::mat4& m) {
    // Rows of the matrix (glm is column-major: m[column][row]).
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. The half x + w >=
    // 0 is dot(r3 + r0, p) >= 0; for the identity matrix that is (1, 0, 0, 1), so inside means x
    // >= -1.
    FrustumPlanes planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& plane : planes) {
        float length = glm::length(glm::vec3(plane));
        // Dividing all four components leaves the plane where it is and turns dot(normal, p) + d
        // into a true distance. A zero normal is left as it is.
        if (length > 0.0f) plane /= length;
    }
    return planes;
}

RenderQueue::RenderQueue() {
    m_entries.reserve(512);
    m_meshes.reserve(256);
    m_customs.reserve(256);
    m_quadCommands.reserve(64);
    m_quadPool.reserve(2048);
    m_batch.runs.reserve(64);
    m_batch.runLengths.reserve(64);
}

void RenderQueue::beginPass(const glm::mat4& view, const glm::mat4& projection, uint16_t cameraFlag, Node* camera) {
    clear();
    m_view = view;
    m_projection = projection;
    m_viewProjection = projection * view;
    m_frustumPlanes = makeFrustumPlanes(m_viewProjection);
    m_cameraFlag = cameraFlag;
    m_camera = camera;
    ++m_passSerial;
}

glm::vec3 RenderQueue::getCameraPosition() const {
    // The inverse view maps view space back to the world, so its last column is where the
    // view-space origin, the camera, lies.
    glm::mat4 world = glm::inverse(m_view);
    return glm::vec3(world[3]);
}

void RenderQueue::addCommand(const MeshCommand& command) {
    // Both sizes are read before the pushes, so they are this command's order and its index in
    // m_meshes.
    m_entries.push_back(Entry{CommandType::Mesh, command.getGlobalZ(), uint32_t(m_entries.size()),
                              uint32_t(m_meshes.size())});
    m_meshes.push_back(command);
    m_sorted = false;
}

void RenderQueue::addCommand(const CustomCommand& command) {
    m_entries.push_back(Entry{CommandType::Custom, command.getGlobalZ(), uint32_t(m_entries.size()),
                              uint32_t(m_customs.size())});
    m_customs.push_back(command);
    m_sorted = false;
}

void RenderQueue::addCommand(const QuadCommand& command) {
    if (!command.getQuads() || command.getQuadCount() == 0) return;
    glm::mat4 modelView = m_view * command.getTransform();
    size_t first = m_quadPool.size();
    m_quadPool.resize(first + command.getQuadCount());
    for (size_t i = 0; i < command.getQuadCount(); ++i) {
        const Quad& in = command.getQuads()[i];
        Quad& out = m_quadPool[first + i];
        out = in;
        QuadVertex* corners[4] = {&out.bottomLeft, &out.bottomRight, &out.topLeft, &out.topRight};
        for (QuadVertex* v : corners) v->position = glm::vec3(modelView * glm::vec4(v->position, 1.0f));
    }
    m_entries.push_back(Entry{CommandType::Quads, command.getGlobalZ(), uint32_t(m_entries.size()),
                              uint32_t(m_quadCommands.size())});
    // The pool position is kept as an index because a growing pool moves its quads. The stored
    // command is then given null quads and an identity transform: the corners are already in view
    // space, and the caller's array need not outlive this call.
    QueuedQuads queued{command, first};
    queued.command.init(command.getGlobalZ(), command.getTexture(), command.getProgramState(),
                        command.getRenderState(), nullptr, command.getQuadCount(), glm::mat4(1.0f));
    m_quadCommands.push_back(std::move(queued));
    m_sorted = false;
}

void RenderQueue::clear() {
    m_entries.clear();
    m_meshes.clear();
    m_customs.clear();
    m_quadCommands.clear();
    m_quadPool.clear();
    m_sorted = true;
}

const std::vector<RenderQueue::Entry>& RenderQueue::getSortedEntries() {
    if (!m_sorted) {
        // Submission order breaks ties, so an unstable sort gives the stable order, and without
        // stable_sort's temporary buffer a frame's sorting allocates nothing.
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.globalZ < b.globalZ || (a.globalZ == b.globalZ && a.order < b.order);
        });
        m_sorted = true;
    }
    return m_entries;
}

void RenderQueue::visit(const Visitor& visitor) {
    const std::vector<Entry>& entries = getSortedEntries();
    QuadBatch& batch = m_batch;
    auto flush = [&]() {
        if (batch.command && visitor.quads) visitor.quads(batch);
        batch.command = nullptr;
        batch.runs.clear();
        batch.runLengths.clear();
        batch.quadCount = 0;
    };
    flush();
    for (const Entry& entry : entries) {
        if (entry.type == CommandType::Quads) {
            const QueuedQuads& queued = m_quadCommands[entry.index];
            // Comparing with the batch's first command is enough, since all later members equal
            // it.
            if (batch.command && !batch.command->canBatchWith(queued.command)) flush();
            if (!batch.command) batch.command = &queued.command;
            // These pointers stay good only while the pool does not grow, so visitor callbacks
            // must not add commands to this queue.
            batch.runs.push_back(&m_quadPool[queued.first]);
            batch.runLengths.push_back(queued.command.getQuadCount());
            batch.quadCount += queued.command.getQuadCount();
            continue;
        }
        // A mesh or custom command closes the open batch first, so quads queued before it are
        // drawn before it.
        flush();
        if (entry.type == CommandType::Mesh) {
            if (visitor.mesh) visitor.mesh(m_meshes[entry.index]);
        } else if (visitor.custom) {
            visitor.custom(m_customs[entry.index]);
        }
    }
    // The last batch has no later command to close it.
    flush();
}

int RenderQueue::countDrawCalls() {
    int calls = 0;
    Visitor counter;
    counter.mesh = [&](const MeshCommand& command) {
        if (command.getMesh() && command.getProgramState()) ++calls;
    };
    counter.quads = [&](const QuadBatch& batch) {
        if (!batch.command->getProgramState()) return;
        // Rounds up: 16384 quads take one call, 16385 take two.
        calls += int((batch.quadCount + kMaxQuadsPerDraw - 1) / kMaxQuadsPerDraw);
    };
    visit(counter);
    return calls;
}

}  // namespace hop
