// The OpenGL ES 2 device: executes render queues in the current GL context.
#pragma once

#include "engine/render/FrameStats.h"
#include "engine/render/Image.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderState.h"

#include <glm/vec4.hpp>

#include <memory>

namespace hop {

class GLDevice {
public:
    /// A device for the GL context current on this thread; null and a log line when none is.
    /// Objects uploaded under an earlier device are uploaded again for this one.
    static std::unique_ptr<GLDevice> createForCurrentContext();
    ~GLDevice();
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    /// The live device (the one most recently made), or null headless.
    static GLDevice* getCurrent();
    bool supportsUint32Indices() const { return m_uint32Indices; }
    /// GL_MAX_VERTEX_UNIFORM_VECTORS: the vec4 uniforms a vertex shader may hold (128 at least).
    int getMaxVertexUniformVectors() const { return m_maxVertexUniformVectors; }

    // Frame
    void setViewport(int x, int y, int width, int height);
    /// x, y, width, height in pixels.
    const int* getViewport() const { return m_viewport; }
    /// Limits drawing to a window rectangle (pixels from the bottom left), or draws everywhere again
    /// (clipping list views use it).
    void setScissor(bool enabled, int x = 0, int y = 0, int width = 0, int height = 0);
    /// Clears colour and/or depth (depth to 1).
    void clear(const glm::vec4& colour, bool colourBuffer, bool depthBuffer);
    /// Draws the queue in its sorted order under its camera; custom callbacks run in place and the
    /// cached state is reset after each, since they may set GL state themselves.
    void execute(RenderQueue& queue);
    /// Waits until GL has drawn everything submitted so far. An offscreen frame calls it last:
    /// nothing else makes a software renderer drain its queue, and without it every frame's
    /// vertex and state data piles up in memory.
    void finishFrame();

    // Statistics, accumulated until reset
    FrameStats& getStats() { return m_stats; }
    void resetStats() { m_stats = FrameStats(); }
    /// Custom code that draws with GL itself reports its draw calls here.
    void addDrawCalls(int count) { m_stats.drawCalls += count; }

    // Helpers for custom commands
    /// Sets blend, depth test, depth write and culling, skipping what is already set.
    void applyRenderState(const RenderState& state);
    /// Forgets the cached state (after GL calls made outside the device).
    void invalidateState() { m_stateKnown = false; }
    /// Binds the mesh's buffers, applies the program state (its attributes from the mesh unless
    /// it has its own) with the transform under the current pass, and draws. False when the
    /// program cannot be used.
    /// A non-zero `indexCount` draws only the first indices (the first copies of a mesh of copies).
    bool drawMesh(Mesh& mesh, ProgramState& programState, const glm::mat4& transform, const RenderState& state,
                  size_t indexCount = 0);

    /// The oldest GL error flag raised since the last call (0 when none), clearing them all; tests
    /// check it after each frame.
    uint32_t takeError();

    /// Reads pixels of the bound framebuffer (x, y from the bottom left), rows from the top.
    Image readPixels(int x, int y, int width, int height);

private:
    GLDevice() = default;
    void drawQuads(const RenderQueue::QuadBatch& batch);
    void ensureQuadBuffers();

    bool m_uint32Indices = false;
    int m_maxVertexUniformVectors = 128;
    int m_viewport[4] = {0, 0, 0, 0};
    FrameStats m_stats;
    RenderState m_state;
    bool m_stateKnown = false;
    uint32_t m_quadVertexBuffer = 0;
    uint32_t m_quadIndexBuffer = 0;
    std::vector<Quad> m_quadStaging;
};

}  // namespace hop
