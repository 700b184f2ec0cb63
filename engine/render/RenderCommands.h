// The commands a frame's drawing becomes: meshes, batched 2D quads and custom callbacks.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture2D.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/gtc/type_precision.hpp>

#include <functional>

namespace hop {

enum class CommandType : uint8_t { Mesh, Quads, Custom };

/// One corner of a 2D quad: 24 bytes, read as a_position, a_color (normalised), a_texCoord.
struct QuadVertex {
    glm::vec3 position{0.0f};
    glm::u8vec4 color{255, 255, 255, 255};  ///< premultiplied by alpha for premultiplied textures
    glm::vec2 texCoord{0.0f};
};

/// A textured quad; the corners form the triangles (bl, br, tl) and (tl, br, tr).
struct Quad {
    QuadVertex bottomLeft, bottomRight, topLeft, topRight;
};

/// Runs a callback when the queue reaches it (inside the GL pass; nothing runs headless).
class CustomCommand {
public:
    /// A callback that allocates nothing: a plain function with two pointers and a transform.
    using DrawFunction = void (*)(void* target, void* argument, const glm::mat4& transform);

    void init(float globalZ) { m_globalZ = globalZ; }
    void setGlobalZ(float globalZ) { m_globalZ = globalZ; }
    float getGlobalZ() const { return m_globalZ; }
    /// Runs the callback (replacing any draw function). A capture larger than two pointers
    /// allocates each time it is set: per-frame commands use setDrawFunction().
    void setCallback(std::function<void()> callback) {
        m_callback = std::move(callback);
        m_draw = nullptr;
    }
    const std::function<void()>& getCallback() const { return m_callback; }
    /// Runs draw(target, argument, transform) (replacing any callback).
    void setDrawFunction(DrawFunction draw, void* target, void* argument, const glm::mat4& transform) {
        if (m_callback) m_callback = nullptr;
        m_draw = draw;
        m_target = target;
        m_argument = argument;
        m_transform = transform;
    }
    /// Whether running does anything.
    bool hasCallback() const { return m_draw || m_callback; }
    /// Runs the draw function or the callback.
    void run() const {
        if (m_draw) {
            m_draw(m_target, m_argument, m_transform);
        } else if (m_callback) {
            m_callback();
        }
    }

private:
    float m_globalZ = 0.0f;
    std::function<void()> m_callback;
    DrawFunction m_draw = nullptr;
    void* m_target = nullptr;
    void* m_argument = nullptr;
    glm::mat4 m_transform{1.0f};
};

/// Draws one mesh with a program state, a render state and a model (node-to-world) transform.
class MeshCommand {
public:
    void init(float globalZ, Mesh* mesh, ProgramState* programState, const RenderState& state,
              const glm::mat4& transform) {
        m_globalZ = globalZ;
        m_mesh = RefPtr<Mesh>(mesh);
        m_programState = RefPtr<ProgramState>(programState);
        m_state = state;
        m_transform = transform;
        m_indexCount = 0;
    }
    /// Draws only the first `count` indices (the first copies of a mesh of copies); 0, as after
    /// init(), draws them all.
    void setIndexCount(size_t count) { m_indexCount = count; }
    size_t getIndexCount() const { return m_indexCount; }
    float getGlobalZ() const { return m_globalZ; }
    Mesh* getMesh() const { return m_mesh.get(); }
    ProgramState* getProgramState() const { return m_programState.get(); }
    const RenderState& getRenderState() const { return m_state; }
    const glm::mat4& getTransform() const { return m_transform; }

private:
    float m_globalZ = 0.0f;
    RefPtr<Mesh> m_mesh;
    RefPtr<ProgramState> m_programState;
    RenderState m_state;
    glm::mat4 m_transform{1.0f};
    size_t m_indexCount = 0;
};

/// Textured quads with one texture, program state and render state. Consecutive quad commands
/// that share all three are drawn together in one draw call.
class QuadCommand {
public:
    /// `quads` are in node space and are copied (transformed) when the command is added to a queue.
    void init(float globalZ, Texture2D* texture, ProgramState* programState, const RenderState& state,
              const Quad* quads, size_t quadCount, const glm::mat4& transform) {
        m_globalZ = globalZ;
        m_texture = RefPtr<Texture2D>(texture);
        m_programState = RefPtr<ProgramState>(programState);
        m_state = state;
        m_quads = quads;
        m_quadCount = quadCount;
        m_transform = transform;
    }
    float getGlobalZ() const { return m_globalZ; }
    Texture2D* getTexture() const { return m_texture.get(); }
    ProgramState* getProgramState() const { return m_programState.get(); }
    const RenderState& getRenderState() const { return m_state; }
    const Quad* getQuads() const { return m_quads; }
    size_t getQuadCount() const { return m_quadCount; }
    const glm::mat4& getTransform() const { return m_transform; }

    /// Whether two commands can share a draw call.
    bool canBatchWith(const QuadCommand& other) const {
        return m_texture == other.m_texture && m_programState == other.m_programState && m_state == other.m_state;
    }

private:
    float m_globalZ = 0.0f;
    RefPtr<Texture2D> m_texture;
    RefPtr<ProgramState> m_programState;
    RenderState m_state;
    const Quad* m_quads = nullptr;
    size_t m_quadCount = 0;
    glm::mat4 m_transform{1.0f};
};

}  // namespace hop
