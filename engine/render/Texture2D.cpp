// A 2D texture: pixels on the CPU always, uploaded to GL on first use when a context exists.
#include "engine/render/Texture2D.h"

#include "engine/core/Log.h"
#include "engine/render/GLResource.h"

#include <GLES2/gl2.h>

namespace hop {

namespace {
// Keeps a texture's pixels on the CPU and creates the GL object when getGLName() is first called
// in a context. Because the pixels stay, a new context generation simply leads to another upload.
// Filter and wrap setters only record the choice and mark it dirty; the next getGLName() sends it
// to GL. Wrapped names take a separate path: they have no pixels to upload again and are not
// deleted here.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
}  // namespace

Texture2D* Texture2D::createWithFile(const std::string& path) {
    Image image;
    if (!image.initWithFile(path)) return nullptr;
    Texture2D* texture = createWithImage(image, true);
    // Set after creation because createWithImage() knows no path; setRepeat() names it in its
    // warning.
    if (texture) texture->m_path = path;
    return texture;
}

Texture2D* Texture2D::createWithImage(const Image& image, bool premultiply) {
    if (image.isEmpty()) {
        logWarning("Texture2D: cannot make a texture from an empty image");
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->m_image = image;
    // Works on the texture's own copy, so the caller's image keeps its colours. Pass false for
    // pixels that are already multiplied, or they would be darkened twice.
    if (premultiply) texture->m_image.premultiplyAlpha();
    texture->m_premultiplied = premultiply;
    texture->m_width = image.getWidth();
    texture->m_height = image.getHeight();
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithGLName(uint32_t name, int width, int height) {
    auto* texture = new Texture2D();
    texture->m_glName = name;
    // Ties the name to the context current at this moment, so the call belongs in the context
    // where the name was created.
    texture->m_glGeneration = getGLContextGeneration();
    texture->m_ownsName = false;
    texture->m_width = width;
    texture->m_height = height;
    texture->m_premultiplied = true;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() {
    if (m_glName && m_ownsName && m_glGeneration == getGLContextGeneration()) {
        GLuint name = m_glName;
        glDeleteTextures(1, &name);
    }
}

void Texture2D::setRepeat(bool repeat) {
    if (repeat && (!isPowerOfTwo(m_width) || !isPowerOfTwo(m_height))) {
        logWarning("Texture2D: [%s] is %dx%d, not a power of two: it cannot repeat in GLES 2, clamping",
            m_path.c_str(), m_width, m_height);
        repeat = false;
    }
    // The comparison follows the power-of-two fallback, so a refused repeat on a clamped texture
    // counts as no change and sends nothing to GL. A width of 96, for example, is refused and 64
    // is accepted.
    if (repeat == m_repeat) return;
    m_repeat = repeat;
    m_parametersDirty = true;
}

void Texture2D::setLinearFilter(bool linear) {
    if (linear == m_linear) return;
    m_linear = linear;
    m_parametersDirty = true;
}

bool Texture2D::isUploaded() const {
    return m_glName != 0 && m_glGeneration == getGLContextGeneration() && hasGLContext();
}

// Acts on the texture bound to GL_TEXTURE_2D, so callers bind first. The minifying filter must be
// set because GL's default expects mipmaps, which are not uploaded here.
void Texture2D::applyParameters() {
    GLint filter = m_linear ? GL_LINEAR : GL_NEAREST;
    GLint wrap = m_repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    m_parametersDirty = false;
}

uint32_t Texture2D::getGLName() {
    if (!hasGLContext()) return 0;
    if (!m_ownsName) {
        // A wrapped name only means something in the context that made it.
        return m_glGeneration == getGLContextGeneration() ? m_glName : 0;
    }
    if (!isUploaded()) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Rows are tightly packed. With an alignment of 8 left over from other code, a 3-pixel row
        // of 12 bytes would be read as 16 and the image would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     m_image.getPixels().data());
        m_glName = name;
        m_glGeneration = getGLContextGeneration();
        applyParameters();
    } else if (m_parametersDirty) {
        glBindTexture(GL_TEXTURE_2D, m_glName);
        applyParameters();
    }
    // The texture is bound only when something was uploaded or updated, so a caller that wants to
    // draw with it must bind the name itself.
    return m_glName;
}

}  // namespace hop
