// One camera pass's commands, in global z-order and then submission order.
#pragma once

#include "engine/render/RenderCommands.h"

#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace hop {

class Node;

/// Six clip planes (normal, d) of a view-projection, inside where dot(normal, p) + d >= 0, with
/// unit normals: left, right, bottom, top, near, far.
using FrustumPlanes = std::array<glm::vec4, 6>;
FrustumPlanes makeFrustumPlanes(const glm::mat4& viewProjection);

/// A light of the pass as models read it: resolved once per pass by the frame drawer, so a model
/// matches its light mask against plain values.
struct PassLight {
    uint32_t flag = 1;
    bool ambient = true;
    glm::vec3 color{0.0f};          ///< 0..1 per channel, intensity applied
    glm::vec3 viewDirection{0.0f};  ///< directional lights: unit direction in the pass's view space
};

class RenderQueue {
public:
    /// A queued command: its kind, ordering keys and index among the commands of its kind.
    struct Entry {
        CommandType type;
        float globalZ;
        uint32_t order;  ///< submission order within the pass
        uint32_t index;
    };

    /// Quads that draw in one call: consecutive quad commands sharing texture and states.
    struct QuadBatch {
        const QuadCommand* command = nullptr;  ///< the first command (texture, program and render state)
        std::vector<const Quad*> runs;     ///< view-space quads, run by run
        std::vector<size_t> runLengths;
        size_t quadCount = 0;
    };

    /// Visits the sorted queue: meshes and customs one by one, quads merged into batches.
    struct Visitor {
        std::function<void(const MeshCommand&)> mesh;
        std::function<void(const CustomCommand&)> custom;
        std::function<void(const QuadBatch&)> quads;
    };

    /// Most quads one draw call takes (16-bit indices).
    static constexpr size_t kMaxQuadsPerDraw = 16384;

    /// Sized for a busy frame of the game (a run with explosions and a rainbow queues about 150
    /// commands and 170 quads a pass) with room to spare, so no frame's new peak, an explosion's
    /// sparks or another line of text, grows the storage while it draws.
    RenderQueue();

    // Camera pass
    /// Empties the queue and starts a pass with a camera's view and projection and its flag.
    void beginPass(const glm::mat4& view, const glm::mat4& projection, uint16_t cameraFlag, Node* camera = nullptr);
    const glm::mat4& getViewMatrix() const { return m_view; }
    const glm::mat4& getProjectionMatrix() const { return m_projection; }
    const glm::mat4& getViewProjectionMatrix() const { return m_viewProjection; }
    /// The planes of the pass's view-projection, made once per pass for every box tested in it.
    const FrustumPlanes& getFrustumPlanes() const { return m_frustumPlanes; }
    uint16_t getCameraFlag() const { return m_cameraFlag; }
    /// Grows by one with every pass this queue begins: tells one pass from the next.
    uint32_t getPassSerial() const { return m_passSerial; }
    /// The camera node of the pass (may be null), and its world position.
    Node* getCamera() const { return m_camera; }
    glm::vec3 getCameraPosition() const;
    /// The light nodes of the scene being drawn (set by the frame drawer; the storage is reused).
    void setLights(const std::vector<Node*>& lights) { m_lights = lights; }
    const std::vector<Node*>& getLights() const { return m_lights; }
    /// The pass's lights as models match them (set by the frame drawer; the storage is reused).
    std::vector<PassLight>& getPassLights() { return m_passLights; }
    const std::vector<PassLight>& getPassLights() const { return m_passLights; }
    /// Forgets the lights of the pass.
    void clearLights() {
        m_lights.clear();
        m_passLights.clear();
    }

    // Submission
    void addCommand(const MeshCommand& command);
    void addCommand(const CustomCommand& command);
    /// Copies the quads, transformed by the pass's view and the command's transform.
    void addCommand(const QuadCommand& command);
    /// Drops the commands (keeps the camera and lights).
    void clear();

    // Reading back
    size_t getCommandCount() const { return m_entries.size(); }
    /// The commands sorted by global z, then submission order (stable).
    const std::vector<Entry>& getSortedEntries();
    const MeshCommand& getMeshCommand(uint32_t index) const { return m_meshes[index]; }
    const CustomCommand& getCustomCommand(uint32_t index) const { return m_customs[index]; }
    const QuadCommand& getQuadCommand(uint32_t index) const { return m_quadCommands[index].command; }
    void visit(const Visitor& visitor);
    /// The draw calls executing the queue issues for meshes and quads (custom callbacks draw on
    /// their own and are not counted here).
    int countDrawCalls();

private:
    struct QueuedQuads {
        QuadCommand command;
        size_t first;
    };

    glm::mat4 m_view{1.0f};
    glm::mat4 m_projection{1.0f};
    glm::mat4 m_viewProjection{1.0f};
    FrustumPlanes m_frustumPlanes = makeFrustumPlanes(glm::mat4(1.0f));
    uint16_t m_cameraFlag = 1;
    uint32_t m_passSerial = 0;
    Node* m_camera = nullptr;  // owned by the scene; valid for the pass
    std::vector<Node*> m_lights;  // owned by the scene; valid for the pass
    std::vector<PassLight> m_passLights;
    QuadBatch m_batch;  // reused by visit(), so batching allocates nothing once sized

    std::vector<Entry> m_entries;
    bool m_sorted = true;
    std::vector<MeshCommand> m_meshes;
    std::vector<CustomCommand> m_customs;
    std::vector<QueuedQuads> m_quadCommands;
    std::vector<Quad> m_quadPool;
};

}  // namespace hop
