// One picture of a sprite sheet: a texture, its rectangle there, rotation, trim offset and full size.
#include "engine/scene2d/SpriteFrame.h"

#include "engine/core/Log.h"

namespace hop {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(0.0f, 0.0f), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    if (!texture) {
        logWarning("SpriteFrame: no texture");
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->m_texture = texture;
    frame->m_rect = rect;
    frame->m_rotated = rotated;
    frame->m_offset = offset;
    frame->m_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

}  // namespace hop
