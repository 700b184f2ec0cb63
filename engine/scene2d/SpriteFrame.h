// One picture of a sprite sheet: a texture, its rectangle there, rotation, trim offset and full size.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "engine/render/Texture2D.h"

namespace hop {

class SpriteFrame : public RefCounted {
public:
    /// A frame that shows a texture rectangle as it is (pixels, origin top-left). Null without texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    /// A packed frame: `rect` is where it lies in the texture with the frame's own (unrotated)
    /// width and height; when `rotated` the picture was turned 90° clockwise there, so it covers
    /// rect.size.height × rect.size.width texels. `offset` moves the trimmed picture from the
    /// centre of the full `originalSize` (pixels, y up). Null without texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);

    /// The texture, held by reference for as long as the frame lives.
    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    Vec2 getOffset() const { return m_offset; }
    /// The untrimmed size of the picture (what a sprite made from it measures).
    Size getOriginalSize() const { return m_originalSize; }

private:
    SpriteFrame() = default;

    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset{0.0f, 0.0f};
    Size m_originalSize;
};

}  // namespace hop
