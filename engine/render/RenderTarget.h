// An offscreen RGBA colour texture with a depth buffer that frames can be drawn into instead of the window.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace hop {

/// With a GL context: a framebuffer object whose colour texture is getTexture(). Headless: only
/// the size (begin() and end() do nothing, readPixels() gives the cleared image).
class RenderTarget : public RefCounted {
public:
    /// A target of width × height pixels (1 ... 4096 each); null and a log line otherwise or when
    /// GL refuses the framebuffer.
    static RenderTarget* create(int width, int height);
    ~RenderTarget() override;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    /// Whether drawing really goes into the target (a GL context exists).
    bool isDrawable() const { return m_framebuffer != 0; }
    /// The colour texture (null headless); premultiplied alpha, rows from the bottom as GL draws.
    Texture2D* getTexture() const { return m_texture.get(); }

    /// Makes the target the framebuffer and viewport that draws go to, cleared to the colour
    /// (and depth to 1); end() goes back to the previous framebuffer and viewport.
    void begin(float r, float g, float b, float a);
    void end();
    /// The target's pixels, rows from the top; headless: the colour of the last clear.
    Image readPixels() const;

private:
    RenderTarget() = default;

    int m_width = 0;
    int m_height = 0;
    uint32_t m_framebuffer = 0;
    uint32_t m_depthBuffer = 0;
    RefPtr<Texture2D> m_texture;
    uint32_t m_colorTexture = 0;
    int m_previousFramebuffer = 0;
    int m_previousViewport[4] = {0, 0, 0, 0};
    bool m_active = false;
    float m_clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace hop
