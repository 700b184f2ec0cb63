// A layer filled with one solid colour (masks, fades, flashes), drawn as a batched quad.
#pragma once

#include "engine/core/Layer.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderState.h"

namespace hop {

class ProgramState;

class LayerColor : public Layer {
public:
    /// A transparent black layer of the design size.
    static LayerColor* create();
    /// A layer of the design size in this colour (alpha becomes the layer's opacity).
    static LayerColor* create(const Color4B& color);
    /// A layer of the given size in this colour.
    static LayerColor* create(const Color4B& color, float width, float height);

    /// Blending of the fill (premultiplied alpha by default).
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setContentSize(const Size& size) override;
    const Quad& getQuad() const { return m_quad; }

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    LayerColor() = default;
    bool initWithColor(const Color4B& color, float width, float height);
    void onDisplayedColorChanged() override;

private:
    void updateVertices();

    BlendFunc m_blendFunc = BlendFunc::AlphaPremultiplied;
    RefPtr<ProgramState> m_programState;
    Quad m_quad;
    QuadCommand m_command;
};

}  // namespace hop
