// A cube texture from six images (sky boxes); faces are made square and equal in size.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/render/Image.h"

#include <array>
#include <string>

namespace hop {

class TextureCube : public RefCounted {
public:
    /// Faces in the order +x, −x, +y, −y, +z, −z; null and a log line if any cannot be read.
    static TextureCube* createWithFiles(const std::array<std::string, 6>& paths);
    /// One image on all six faces.
    static TextureCube* createWithFile(const std::string& path);
    /// Six decoded faces (resized to the largest side when they differ or are not square).
    static TextureCube* createWithImages(std::array<Image, 6> faces);

    ~TextureCube() override;

    const Image& getFace(int index) const { return m_faces[size_t(index) % 6]; }
    int getSize() const { return m_faces[0].getWidth(); }

    /// The GL cube-map name, uploading first when needed; 0 headless.
    uint32_t getGLName();

private:
    TextureCube() = default;

    std::array<Image, 6> m_faces;
    uint32_t m_glName = 0;
    uint32_t m_glGeneration = 0;
};

}  // namespace hop
