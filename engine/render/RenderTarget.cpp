// An offscreen RGBA colour texture with a depth buffer that frames can be drawn into instead of the window.
#include "engine/render/RenderTarget.h"

#include "engine/core/Log.h"
#include "engine/render/GLDevice.h"
#include "engine/render/GLResource.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace hop {
namespace {

// Builds a colour texture and a depth buffer attached to one framebuffer, and sends drawing into
// them between begin() and end(). begin() saves the bound framebuffer and the device's viewport
// and end() puts them back, so targets used inside one another must end in reverse order. Without
// a GL context no names are made and m_framebuffer stays 0, which is what begin() and readPixels()
// test. The target owns the three GL names and its destructor deletes them.
constexpr int kMaxSide = 4096;

}  // namespace

RenderTarget* RenderTarget::create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        logWarning("RenderTarget: bad size %dx%d", width, height);
        return nullptr;
    }
    auto* target = new RenderTarget();
    target->m_width = width;
    target->m_height = height;
    if (hasGLContext()) {
        // The caller's framebuffer is put back after setup, so a target can be made while another
        // one is being drawn into.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint texture = 0, depth = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Null pixels only reserve storage; the contents are undefined until begin() clears them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter needs mipmaps, which this texture lacks. OpenGL ES 2 also
        // wants edge clamping for sizes that are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        // The names are stored before the status is checked, so deleting an incomplete target
        // frees them through the destructor.
        target->m_colorTexture = texture;
        target->m_depthBuffer = depth;
        target->m_framebuffer = framebuffer;
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            logWarning("RenderTarget: the %dx%d framebuffer is incomplete (0x%x)", width, height, status);
            delete target;
            return nullptr;
        }
        // The texture does not own the name: the target deletes it with the framebuffer.
        target->m_texture = Texture2D::createWithGLName(texture, width, height);
    }
    target->autorelease();
    return target;
}

RenderTarget::~RenderTarget() {
    // Ending first puts the previous framebuffer back; deleting the bound one would leave GL on
    // framebuffer 0.
    if (m_active) end();
    if (m_framebuffer && hasGLContext()) {
        GLuint framebuffer = m_framebuffer, depth = m_depthBuffer, texture = m_colorTexture;
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &texture);
    }
}

void RenderTarget::begin(float r, float g, float b, float a) {
    // Stored before the early return, because readPixels() fills its image with this colour when
    // there is no framebuffer.
    m_clear[0] = r, m_clear[1] = g, m_clear[2] = b, m_clear[3] = a;
    // A second begin() before end() must stop here, or it would save this target's own framebuffer
    // as the previous one.
    if (!m_framebuffer || m_active) return;
    m_active = true;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    GLDevice* device = GLDevice::getCurrent();
    if (device) std::copy(device->getViewport(), device->getViewport() + 4, m_previousViewport);
    // Binding comes after the old binding is saved and before the clear, which acts on whatever
    // framebuffer is bound.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (device) {
        device->setViewport(0, 0, m_width, m_height);
        device->invalidateState();
        device->clear(glm::vec4(r, g, b, a), true, true);
    }
}

void RenderTarget::end() {
    // Makes an end() without a matching begin() harmless, as the saved values would be stale or
    // still zero.
    if (!m_active) return;
    m_active = false;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
    if (GLDevice* device = GLDevice::getCurrent()) {
        device->setViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
        device->invalidateState();
    }
}

Image RenderTarget::readPixels() const {
    Image image;
    // Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.5 gives 255.
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    if (!m_framebuffer || !hasGLContext()) {
        image.initFilled(m_width, m_height, byte(m_clear[0]), byte(m_clear[1]), byte(m_clear[2]), byte(m_clear[3]));
        return image;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    image.initFilled(m_width, m_height, 0, 0, 0, 0);
    // GL then writes the rows back to back, with no padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.getPixels().data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // GL returns the bottom row first, while the image starts at the top.
    image.flipVertically();
    return image;
}

}  // namespace hop
