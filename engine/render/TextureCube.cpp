// A cube texture from six images (sky boxes); faces are made square and equal in size.
#include "engine/render/TextureCube.h"

#include "engine/core/Log.h"
#include "engine/render/GLResource.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace hop {

// Collects six images into a cube texture and uploads them when getGLName() is first called in a
// context. Both file factories end in createWithImages(), which brings the faces to one square
// size before the object exists, so the upload can rely on that. The faces stay in memory, which
// lets a later context generation receive them again.
TextureCube* TextureCube::createWithFiles(const std::array<std::string, 6>& paths) {
    std::array<Image, 6> faces;
    for (size_t i = 0; i < 6; ++i) {
        if (!faces[i].initWithFile(paths[i])) {
            logWarning("TextureCube: face %zu [%s] cannot be read", i, paths[i].c_str());
            return nullptr;
        }
    }
    return createWithImages(std::move(faces));
}

TextureCube* TextureCube::createWithFile(const std::string& path) {
    Image face;
    if (!face.initWithFile(path)) {
        logWarning("TextureCube: [%s] cannot be read", path.c_str());
        return nullptr;
    }
    std::array<Image, 6> faces;
    faces.fill(face);
    return createWithImages(std::move(faces));
}

// Takes the array by value so that callers can move their images in and the resizing touches no
// one else's copy. The side is the largest width or height of all six: one 256×128 face among
// 128×128 ones makes every face 256×256.
TextureCube* TextureCube::createWithImages(std::array<Image, 6> faces) {
    int side = 0;
    for (const Image& face : faces) {
        if (face.isEmpty()) {
            logWarning("TextureCube: a face is empty");
            return nullptr;
        }
        side = std::max({side, face.getWidth(), face.getHeight()});
    }
    // GL cube maps need square faces of one size.
    for (Image& face : faces) {
        if (!face.resize(side, side)) return nullptr;
    }
    auto* cube = new TextureCube();
    cube->m_faces = std::move(faces);
    cube->autorelease();
    return cube;
}

TextureCube::~TextureCube() {
    // Deletes the name only in the generation that created it; in a later one the number could
    // belong to another texture.
    if (m_glName && m_glGeneration == getGLContextGeneration()) {
        GLuint name = m_glName;
        glDeleteTextures(1, &name);
    }
}

uint32_t TextureCube::getGLName() {
    if (!hasGLContext()) return 0;
    if (m_glName && m_glGeneration == getGLContextGeneration()) return m_glName;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 6; ++i) {
        const Image& face = m_faces[size_t(i)];
        // The six face targets have consecutive values, so i follows the order +x, −x, +y, −y, +z,
        // −z, and index 3 is −y.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA, face.getWidth(), face.getHeight(), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, face.getPixels().data());
    }
    // No mipmaps are uploaded, so GL's default minifying filter would leave the cube map
    // incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_glName = name;
    m_glGeneration = getGLContextGeneration();
    return m_glName;
}

}  // namespace hop
