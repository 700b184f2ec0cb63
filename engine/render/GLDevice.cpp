// The OpenGL ES 2 device: executes render queues in the current GL context.
#include "engine/render/GLDevice.h"

#include "engine/core/Log.h"
#include "engine/render/GLResource.h"
#include "engine/render/ViewMatrices.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace hop {

namespace {

// Turns sorted render queues into OpenGL ES 2 calls and counts what they cost.
// createForCurrentContext registers the device that getCurrent hands out and starts a new context
// generation. execute publishes the pass's matrices, then walks the queue, sending meshes to
// drawMesh and quad batches to drawQuads and running custom callbacks in place. Both draw paths go
// through applyRenderState, which skips whatever its cached copy says is already set, so GL state
// changed behind the device's back must be followed by invalidateState. The statistics add up over
// passes until they are reset.
GLDevice* g_current = nullptr;

// Anything but Front maps to GL_BACK, None included, so the caller must deal with None first.
GLenum toGL(CullFace face) { return face == CullFace::Front ? GL_FRONT : GL_BACK; }

}  // namespace

std::unique_ptr<GLDevice> GLDevice::createForCurrentContext() {
    // glGetString returns null when no context is current, which makes it the test for one.
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        logWarning("GLDevice: no GL context is current");
        return nullptr;
    }
    std::unique_ptr<GLDevice> device(new GLDevice());
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Core ES 2 draws with 8-bit and 16-bit indices only; 32-bit ones need this extension, and
    // drawMesh refuses such meshes without it.
    device->m_uint32Indices = extensions && std::strstr(extensions, "GL_OES_element_index_uint");
    GLint vectors = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
    // When the query yields nothing, the default of 128 stays, the least that ES 2 allows.
    if (vectors > 0) device->m_maxVertexUniformVectors = int(vectors);
    // From here on, objects uploaded under an earlier generation no longer match the current
    // number and are uploaded again.
    detail::beginGLContextGeneration();
    g_current = device.get();
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Takes over the viewport GL already has, so getViewport is right even before the first
    // setViewport call.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    device->setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    log("GLDevice: %s on %s", reinterpret_cast<const char*>(version),
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return device;
}

GLDevice::~GLDevice() {
    // A device that a newer one has replaced must not touch GL here: its buffer names may by then
    // mean other objects in the new context, and ending the generation would make the newer device
    // look headless.
    if (g_current == this) {
        if (m_quadVertexBuffer) {
            GLuint buffers[2] = {m_quadVertexBuffer, m_quadIndexBuffer};
            glDeleteBuffers(2, buffers);
        }
        g_current = nullptr;
        detail::endGLContextGeneration();
    }
}

GLDevice* GLDevice::getCurrent() { return g_current; }

void GLDevice::setViewport(int x, int y, int width, int height) {
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    glViewport(x, y, width, height);
}

void GLDevice::setScissor(bool enabled, int x, int y, int width, int height) {
    if (!enabled) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // A negative size would raise GL_INVALID_VALUE, so it becomes an empty rectangle, which lets
    // nothing through.
    glScissor(x, y, width > 0 ? width : 0, height > 0 ? height : 0);
}

// An enabled scissor rectangle limits glClear as well, so clearing the whole target needs it
// switched off first.
void GLDevice::clear(const glm::vec4& colour, bool colourBuffer, bool depthBuffer) {
    GLbitfield mask = 0;
    if (colourBuffer) {
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depthBuffer) {
        // Clearing depth needs depth writes on.
        glDepthMask(GL_TRUE);
        // Keeps the cache in step with the call above; otherwise the next state with depth writes
        // off could be skipped as already set.
        m_state.depthWrite = true;
        glClearDepthf(1.0f);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask) glClear(mask);
}

void GLDevice::applyRenderState(const RenderState& state) {
    // While the cache is not valid, every setting is sent, whatever m_state holds.
    bool all = !m_stateKnown;
    if (all || state.blendFunc != m_state.blendFunc) {
        if (state.blendFunc.isDisabled()) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            // The factors are left alone while blending is off. Switching it on changes blendFunc,
            // so this branch then sets both the switch and the factors.
            glBlendFunc(state.blendFunc.src, state.blendFunc.dst);
        }
    }
    if (all || state.depthTest != m_state.depthTest) {
        if (state.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // The depth function is not part of RenderState. Setting it here also undoes a change made
        // by a custom callback, since this branch runs after invalidateState.
        glDepthFunc(GL_LEQUAL);
    }
    if (all || state.depthWrite != m_state.depthWrite) glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    if (all || state.cullFace != m_state.cullFace) {
        if (state.cullFace == CullFace::None) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(toGL(state.cullFace));
        }
    }
    m_state = state;
    m_stateKnown = true;
}

bool GLDevice::drawMesh(Mesh& mesh, ProgramState& programState, const glm::mat4& transform, const RenderState& state,
                        size_t indexCount) {
    if (mesh.getIndexFormat() == vertexType::UnsignedInt && !m_uint32Indices) {
        logWarning("GLDevice: mesh [%s] needs 32-bit indices, which this GL lacks; not drawn", mesh.getName().c_str());
        return false;
    }
    applyRenderState(state);
    // The buffers must be bound before the program state is applied, because glVertexAttribPointer
    // records the array buffer bound at that moment.
    if (!mesh.bindBuffers()) return false;
    if (programState.getVertexAttribs().empty()) programState.setVertexAttribsFromMesh(mesh);
    if (!programState.apply(transform)) return false;
    if (mesh.getIndexCount() > 0) {
        // For a mesh of 600 indices, an indexCount of 36 draws 36, while 0 or 900 draws all 600.
        const size_t count = indexCount > 0 && indexCount < mesh.getIndexCount() ? indexCount : mesh.getIndexCount();
        glDrawElements(mesh.getPrimitiveType(), GLsizei(count), mesh.getIndexFormat(), nullptr);
    } else {
        glDrawArrays(mesh.getPrimitiveType(), 0, mesh.getVertexCount());
    }
    ++m_stats.drawCalls;
    return true;
}

void GLDevice::ensureQuadBuffers() {
    if (m_quadVertexBuffer) return;
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    m_quadVertexBuffer = buffers[0];
    m_quadIndexBuffer = buffers[1];
    // One index list serves every quad draw, since each draw puts its quads at the start of the
    // vertex buffer. Quad 2 has base 8 and gets 8, 9, 10 and 10, 9, 11.
    std::vector<uint16_t> indices(RenderQueue::kMaxQuadsPerDraw * 6);
    for (size_t q = 0; q < RenderQueue::kMaxQuadsPerDraw; ++q) {
        // Indices are 16 bits wide, so kMaxQuadsPerDraw can be at most 16384 (65536 corners)
        // before they wrap round.
        uint16_t base = uint16_t(q * 4);
        uint16_t* i = &indices[q * 6];
        // Corners in Quad order: bottom left, bottom right, top left, top right.
        i[0] = base;
        i[1] = uint16_t(base + 1);
        i[2] = uint16_t(base + 2);
        i[3] = uint16_t(base + 2);
        i[4] = uint16_t(base + 1);
        i[5] = uint16_t(base + 3);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    // Staging for the largest draw, reserved once (only the pages a draw fills are ever touched):
    // a frame with more quads than any before does not allocate.
    m_quadStaging.reserve(RenderQueue::kMaxQuadsPerDraw);
}

void GLDevice::drawQuads(const RenderQueue::QuadBatch& batch) {
    ProgramState* programState = batch.command->getProgramState();
    if (!programState || batch.quadCount == 0) return;
    ensureQuadBuffers();
    applyRenderState(batch.command->getRenderState());
    if (programState->getVertexAttribs().empty()) {
        programState->setVertexAttribPointer("a_position", 3, GL_FLOAT, false, sizeof(QuadVertex),
                                             offsetof(QuadVertex, position));
        // The four colour bytes are normalised, so 0..255 reaches the shader as 0..1.
        programState->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, true, sizeof(QuadVertex),
                                             offsetof(QuadVertex, color));
        programState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, sizeof(QuadVertex),
                                             offsetof(QuadVertex, texCoord));
    }
    // Quads are already in view space: the model-view is the identity.
    const glm::mat4& projection = getCurrentViewMatrices().projection;
    // run and inRun mark the next quad to copy and carry over between draws, so a run may be
    // split. With a limit of 4, runs of 3 and 6 quads become draws of 4 (3 + 1), 4 and 1.
    size_t run = 0, inRun = 0;
    size_t left = batch.quadCount;
    while (left > 0) {
        size_t count = left < RenderQueue::kMaxQuadsPerDraw ? left : RenderQueue::kMaxQuadsPerDraw;
        m_quadStaging.resize(count);
        for (size_t filled = 0; filled < count;) {
            size_t take = batch.runLengths[run] - inRun;
            if (take > count - filled) take = count - filled;
            std::copy(batch.runs[run] + inRun, batch.runs[run] + inRun + take, m_quadStaging.begin() + std::ptrdiff_t(filled));
            filled += take;
            inRun += take;
            if (inRun == batch.runLengths[run]) {
                ++run;
                inRun = 0;
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, m_quadVertexBuffer);
        // New storage for each draw lets the driver keep the old contents for draws still pending
        // instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_quadStaging.size() * sizeof(Quad)), m_quadStaging.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer);
        // Applied after the vertex buffer is bound, as the attribute pointers refer to it. When
        // the program cannot be applied, the rest of the batch is not drawn.
        if (!programState->applyWithMatrices(glm::mat4(1.0f), projection, 1)) return;
        ShaderProgram* program = programState->getProgram();
        glActiveTexture(GL_TEXTURE0);
        Texture2D* texture = batch.command->getTexture();
        glBindTexture(GL_TEXTURE_2D, texture ? texture->getGLName() : 0);
        // A sampler uniform holds the number of the texture unit, not the name of the texture.
        program->setUniformInt(program->getStandardUniforms().texture, 0);
        glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
        ++m_stats.drawCalls;
        left -= count;
    }
}

void GLDevice::execute(RenderQueue& queue) {
    ViewMatrices matrices;
    matrices.view = queue.getViewMatrix();
    matrices.projection = queue.getProjectionMatrix();
    // Must come before the visit: drawQuads reads its projection from these shared matrices.
    setCurrentViewMatrices(matrices);
    ++m_stats.passes;

    RenderQueue::Visitor visitor;
    visitor.mesh = [this](const MeshCommand& command) {
        // Commands are counted when visited, even if nothing gets drawn; drawCalls counts only the
        // draws issued.
        ++m_stats.meshCommands;
        if (command.getMesh() && command.getProgramState())
            drawMesh(*command.getMesh(), *command.getProgramState(), command.getTransform(), command.getRenderState(),
                     command.getIndexCount());
    };
    visitor.quads = [this](const RenderQueue::QuadBatch& batch) {
        // Each run counts as one command: a batch of 3 runs with 50 quads in total adds 3 here and
        // 50 to quads.
        m_stats.quadCommands += int(batch.runs.size());
        m_stats.quads += int(batch.quadCount);
        drawQuads(batch);
    };
    visitor.custom = [this](const CustomCommand& command) {
        ++m_stats.customCommands;
        if (command.hasCallback()) {
            command.run();
            invalidateState();
        }
    };
    queue.visit(visitor);
    // With a buffer left bound, later GL code that passes client memory pointers would have them
    // read as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLDevice::finishFrame() { glFinish(); }

uint32_t GLDevice::takeError() {
    uint32_t first = glGetError();
    // GL keeps one flag per kind of error; drain them so the next call starts clean.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return first;
}

Image GLDevice::readPixels(int x, int y, int width, int height) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    // Sizes the storage to width * height * 4 bytes, exactly what glReadPixels writes for RGBA
    // bytes with a pack alignment of 1.
    image.initFilled(width, height, 0, 0, 0, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.getPixels().data());
    // GL delivers the bottom row first, while an Image starts with the top one.
    image.flipVertically();
    return image;
}

}  // namespace hop
