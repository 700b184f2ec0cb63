// A 2D picture node: a texture rectangle or a sprite frame drawn as one batched quad.
#include "engine/scene2d/Sprite.h"

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/QuadColor.h"
#include "engine/scene2d/SpriteFrameCache.h"

#include <utility>

namespace hop {

// Keeps one textured quad in step with the sprite's texture, rectangle, trim offset, flips and
// colour, and queues it when drawn. The factories run init() and then an initialiser; the texture
// initialisers meet in the three-argument initWithTexture, and frames go on through
// setSpriteFrame. Changes of picture end in updateQuad, which writes positions and texture
// coordinates, while updateColor writes the corner colours. The quad stays in node space, so
// moving the node needs no rebuild.
Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

bool Sprite::init() {
    if (!Node::init()) return false;
    m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    // The quad gets its corner colours here even without a texture, as an empty sprite has no
    // later step that is sure to set them.
    updateColor();
    return true;
}

Sprite* Sprite::create() {
    return createAutoreleased(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    // init() comes first and a failure there skips the file, so no texture is loaded for a sprite
    // that cannot be used.
    return createAutoreleased(new Sprite(), [&](Sprite* s) { return s->init() && s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleased(new Sprite(), [&](Sprite* s) { return s->init() && s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleased(new Sprite(), [&](Sprite* s) { return s->init() && s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createAutoreleased(new Sprite(),
                              [&](Sprite* s) { return s->init() && s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return createAutoreleased(new Sprite(), [&](Sprite* s) { return s->init() && s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().findFrame(name);
    if (!frame) {
        std::string message = "Invalid spriteFrameName: " + name;
        HOP_ASSERT(false, message.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return false;  // the cache logged the file and the reason
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // Checked here as well as in the common initialiser, because the size is read from the texture
    // before that one is reached.
    if (!texture) {
        HOP_ASSERT(false, "Invalid texture for sprite");
        return false;
    }
    return initWithTexture(texture, Rect(0.0f, 0.0f, static_cast<float>(texture->getWidth()),
                                         static_cast<float>(texture->getHeight())));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        HOP_ASSERT(false, "Invalid texture for sprite");
        return false;
    }
    // A sprite can be initialised again, so the old frame and its trim offset are dropped before
    // the quad is computed; updateQuad would otherwise shift the new picture by the old offset.
    m_frame = RefPtr<SpriteFrame>();
    m_frameOffset = Vec2(0.0f, 0.0f);
    // Derived sprites may initialise without init(): they still get the default program state.
    if (!m_programState) {
        m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    }
    // The texture goes first: the rectangle step then computes the final coordinates with the new
    // texture's size. Passing rect.size as the untrimmed size leaves no margin around the picture.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        HOP_ASSERT(false, "");
        return false;
    }
    // This has to precede setSpriteFrame, since it clears the frame and offset. The unrotated
    // rectangle is provisional; the next call sets the frame's real rotation, offset and original
    // size.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), false)) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    m_frame = frame;
    // Stored before setTextureRect, whose updateQuad reads it to place the trimmed picture.
    m_frameOffset = frame->getOffset();
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().findFrame(frameName);
    if (!frame) {
        std::string message = "Invalid spriteFrameName: " + frameName;
        HOP_ASSERT(false, message.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() {
    // Made on first request and kept, so later calls return the same frame. Offset and content
    // size go in too, so that showing the frame elsewhere places the picture alike. With neither
    // frame nor texture the result is null.
    if (!m_frame && m_texture) {
        m_frame = SpriteFrame::create(m_texture.get(), m_rect, m_rectRotated, m_frameOffset, getContentSize());
    }
    return m_frame.get();
}

void Sprite::setTexture(Texture2D* texture) {
    // Setting the same texture again changes nothing, so a blend function chosen by the caller
    // survives. A different texture picks its blend function anew and overwrites that choice.
    if (texture == m_texture.get()) return;
    m_texture = texture;
    m_blendFunc = texture && !texture->hasPremultipliedAlpha() ? BlendFunc::AlphaStraight : BlendFunc::AlphaPremultiplied;
    // Corner colours depend on whether the texture is premultiplied, and texture coordinates on
    // its size: the same 32 pixels span 0.5 of a 64 pixel texture but 0.25 of a 128 pixel one.
    updateColor();
    updateQuad();
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    // The content size must be set before updateQuad, which centres the rectangle inside it.
    setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setFlippedX(bool flipped) {
    m_flippedX = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    m_flippedY = flipped;
    updateQuad();
}

// With a null state draw() queues nothing.
void Sprite::setProgramState(ProgramState* state) { m_programState = state; }

void Sprite::updateQuad() {
    const Size content = getContentSize();
    // The trimmed picture sits in the untrimmed content, moved by the frame's offset (y up).
    m_offsetPosition = Vec2((content.width - m_rect.size.width) * 0.5f + m_frameOffset.x,
                            (content.height - m_rect.size.height) * 0.5f + m_frameOffset.y);
    // For content 100 × 80, a 60 × 40 rectangle and offset (5, -10), the lower left corner is (20
    // + 5, 20 - 10) = (25, 10) and the upper right (85, 50).
    const float x0 = m_offsetPosition.x, y0 = m_offsetPosition.y;
    const float x1 = x0 + m_rect.size.width, y1 = y0 + m_rect.size.height;
    m_quad.bottomLeft.position = glm::vec3(x0, y0, 0.0f);
    m_quad.bottomRight.position = glm::vec3(x1, y0, 0.0f);
    m_quad.topLeft.position = glm::vec3(x0, y1, 0.0f);
    m_quad.topRight.position = glm::vec3(x1, y1, 0.0f);

    // Positions are valid without a texture; the coordinates wait until setTexture calls this
    // again with one.
    if (!m_texture) return;
    const float tw = static_cast<float>(m_texture->getWidth());
    const float th = static_cast<float>(m_texture->getHeight());
    if (tw <= 0 || th <= 0) return;
    // Texture rows run from the top (v = 0) down, as the pixels are stored.
    glm::vec2 bl, br, tl, tr;
    if (m_rectRotated) {
        // Turned 90° clockwise in the atlas: the picture's left edge is the region's top edge.
        const float left = m_rect.origin.x / tw, right = (m_rect.origin.x + m_rect.size.height) / tw;
        // The rectangle keeps the upright picture's size, so width and height trade places in the
        // atlas. A 60 × 40 picture at (10, 20) in a 200 × 100 atlas covers x 10 to 50 and y 20 to
        // 80, giving u 0.05 to 0.25 and v 0.2 to 0.8.
        const float top = m_rect.origin.y / th, bottom = (m_rect.origin.y + m_rect.size.width) / th;
        bl = glm::vec2(left, top);
        br = glm::vec2(left, bottom);
        tl = glm::vec2(right, top);
        tr = glm::vec2(right, bottom);
    } else {
        const float left = m_rect.origin.x / tw, right = (m_rect.origin.x + m_rect.size.width) / tw;
        const float top = m_rect.origin.y / th, bottom = (m_rect.origin.y + m_rect.size.height) / th;
        bl = glm::vec2(left, bottom);
        br = glm::vec2(right, bottom);
        tl = glm::vec2(left, top);
        tr = glm::vec2(right, top);
    }
    // The swaps act on the picture's corners after rotation is resolved, so they serve both
    // branches; with both flips set the picture is turned by 180°.
    if (m_flippedX) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (m_flippedY) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }
    m_quad.bottomLeft.texCoord = bl;
    m_quad.bottomRight.texCoord = br;
    m_quad.topLeft.texCoord = tl;
    m_quad.topRight.texCoord = tr;
}

void Sprite::updateColor() {
    // No texture counts as premultiplied, matching the blend function setTexture picks for null.
    // Colour 200 at opacity 128 is stored as 200 * 128 / 255 = 100 when premultiplied and as 200
    // when straight; alpha is 128 either way.
    const bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    setQuadColor(m_quad, makeQuadColor(getDisplayedColor(), getDisplayedOpacity(), premultiplied));
}

void Sprite::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    if (!m_texture || !m_programState || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    RenderState state;
    state.blendFunc = m_blendFunc;
    // The quad and the command are members, not locals, so both still exist when the queue is
    // executed after this call returns.
    m_command.init(getGlobalZOrder(), m_texture.get(), m_programState.get(), state, &m_quad, 1, transform);
    queue.addCommand(m_command);
}

}  // namespace hop
