// A 2D picture node: a texture rectangle or a sprite frame drawn as one batched quad.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderState.h"
#include "engine/scene2d/SpriteFrame.h"

#include <string>

namespace hop {

class ProgramState;

/// Sprites that share texture, program state and blend function draw in one call when they are
/// consecutive in the frame's order (the render queue merges their quads).
class Sprite : public Node {
public:
    // ---- Factories: an autoreleased sprite, or null (logged) when initialisation fails --------
    /// An empty sprite with no texture (draws nothing until given one).
    static Sprite* create();
    /// The whole picture of an image file (found through the search paths).
    static Sprite* create(const std::string& file);
    /// A rectangle of an image file (pixels, origin top-left).
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    /// Null when the frame is null.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// The frame of that name in the sprite-frame cache; a missing one is reported through the
    /// assertion "Invalid spriteFrameName: <name>" and gives null.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // ---- Initialisers (derived sprites override them) -----------------------------------------
    /// The whole texture; a null texture is reported with "Invalid texture for sprite".
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    /// The common initialiser: texture, rectangle (pixels, origin top-left), rotation in the atlas.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    /// The frame's texture and rectangle, then the frame itself (rotation and trim offset).
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);

    // ---- Picture ------------------------------------------------------------------------------
    /// Shows a frame: its texture, rectangle, rotation and offset; the content size becomes the
    /// frame's original size. Null is ignored.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Shows the named frame of the cache; a missing name is reported and changes nothing.
    void setSpriteFrame(const std::string& frameName);
    /// The frame shown (one made from the texture rectangle when the sprite has no frame).
    SpriteFrame* getSpriteFrame();
    /// Changes the texture, keeping the rectangle; null makes the sprite draw nothing.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    /// Shows a rectangle of the texture; `untrimmedSize` becomes the content size.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    /// Where the trimmed picture sits inside the content (from a frame's offset).
    Vec2 getOffsetPosition() const { return m_offsetPosition; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }

    // ---- Drawing state --------------------------------------------------------------------------
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    /// The program state quads are drawn with (the shared sprite program's by default).
    void setProgramState(ProgramState* state);
    ProgramState* getProgramState() const { return m_programState.get(); }
    /// The quad as it is drawn, in node space.
    const Quad& getQuad() const { return m_quad; }

    /// Writes the displayed colour and opacity into the quad (premultiplied for premultiplied
    /// textures); runs whenever they change. Derived sprites extend it.
    virtual void updateColor();

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite();
    bool init() override;
    void onDisplayedColorChanged() override { updateColor(); }
    /// Recomputes the quad's corners and texture coordinates.
    void updateQuad();

private:
    RefPtr<Texture2D> m_texture;
    RefPtr<SpriteFrame> m_frame;
    RefPtr<ProgramState> m_programState;
    BlendFunc m_blendFunc = BlendFunc::AlphaPremultiplied;
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_offsetPosition{0.0f, 0.0f};
    Vec2 m_frameOffset{0.0f, 0.0f};
    bool m_flippedX = false;
    bool m_flippedY = false;
    Quad m_quad;
    QuadCommand m_command;
};

}  // namespace hop
