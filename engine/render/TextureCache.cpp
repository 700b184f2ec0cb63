// Textures by file path: each image file is decoded once and shared by reference.
#include "engine/render/TextureCache.h"

#include "engine/render/ResourcePath.h"

namespace hop {

// Shares decoded textures through one map keyed by resolved path, so different names that lead to
// the same file get the same texture. Lookups, insertions and removals resolve the name the same
// way first. The white texture sits outside the map, so neither clearing nor pruning drops it.
TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string fullPath = resolveResourcePath(path);
    auto it = m_textures.find(fullPath);
    if (it != m_textures.end()) return it->second.get();
    Texture2D* texture = Texture2D::createWithFile(fullPath);
    // A failure is not stored, so the next request tries the file again.
    if (!texture) return nullptr;
    m_textures.emplace(fullPath, RefPtr<Texture2D>(texture));
    return texture;
}

Texture2D* TextureCache::getTexture(const std::string& path) const {
    auto it = m_textures.find(resolveResourcePath(path));
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(const std::string& path) { m_textures.erase(resolveResourcePath(path)); }

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 means the map's own reference is the last one.
        if (it->second->getReferenceCount() == 1) {
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAll() { m_textures.clear(); }

Texture2D* TextureCache::getWhiteTexture() {
    if (!m_white) {
        Image white;
        white.initFilled(1, 1, 255, 255, 255, 255);
        // Premultiplying is skipped because full alpha would leave the white unchanged.
        m_white = RefPtr<Texture2D>(Texture2D::createWithImage(white, false));
    }
    return m_white.get();
}

}  // namespace hop
