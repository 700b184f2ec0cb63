// One camera pass's commands, in global z-order and then submission order.
#pragma once

#include "engine/render/RenderCommands.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace hop {

class Node;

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

    // Camera pass
    /// Empties the queue and starts a pass with a camera's view and projection and its flag.
    void beginPass(const glm::mat4& view, const glm::mat4& projection, uint16_t cameraFlag, Node* camera = nullptr);
    const glm::mat4& getViewMatrix() const { return m_view; }
    const glm::mat4& getProjectionMatrix() const { return m_projection; }
    glm::mat4 getViewProjectionMatrix() const { return m_projection * m_view; }
    uint16_t getCameraFlag() const { return m_cameraFlag; }
    /// The camera node of the pass (may be null), and its world position.
    Node* getCamera() const { return m_camera; }
    glm::vec3 getCameraPosition() const;
    /// The light nodes of the scene being drawn (set by the frame drawer; models pick theirs).
    void setLights(std::vector<Node*> lights) { m_lights = std::move(lights); }
    const std::vector<Node*>& getLights() const { return m_lights; }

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
    uint16_t m_cameraFlag = 1;
    Node* m_camera = nullptr;  // owned by the scene; valid for the pass
    std::vector<Node*> m_lights;  // owned by the scene; valid for the pass

    std::vector<Entry> m_entries;
    bool m_sorted = true;
    std::vector<MeshCommand> m_meshes;
    std::vector<CustomCommand> m_customs;
    std::vector<QueuedQuads> m_quadCommands;
    std::vector<Quad> m_quadPool;
};

}  // namespace hop
