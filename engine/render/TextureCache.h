// Textures by file path: each image file is decoded once and shared by reference.
#pragma once

#include "engine/render/Texture2D.h"

#include <string>
#include <unordered_map>

namespace hop {

class TextureCache {
public:
    static TextureCache& getInstance();

    /// The texture of a file, decoded on first request; the name is resolved through the
    /// resource search paths. Null and a log line when it cannot be read.
    Texture2D* addImage(const std::string& path);
    /// A cached texture, or null.
    Texture2D* getTexture(const std::string& path) const;
    /// Drops the cache's reference (holders keep theirs).
    void removeTexture(const std::string& path);
    /// Drops the textures nobody else holds.
    void removeUnusedTextures();
    void removeAll();
    size_t getCount() const { return m_textures.size(); }

    /// A 1×1 opaque white texture (for drawing untextured meshes with a textured program).
    Texture2D* getWhiteTexture();

private:
    std::unordered_map<std::string, RefPtr<Texture2D>> m_textures;
    RefPtr<Texture2D> m_white;
};

}  // namespace hop
