// The outline every 3D object wears: its first mesh drawn again, back faces pushed outward.
#pragma once

#include "effects/BaseEffect3D.h"

class OutlineEffect3D : public BaseEffect3D {
public:
    /// A white outline of width 1 on the shared "outline_program"; null when the shaders
    /// "outLine.vert" and "outLine.frag" cannot be found.
    static OutlineEffect3D* create();

    bool init();

    /// Stores the colour and sets "u_outlineColor"; the current colour changes nothing. The value
    /// lives in the program's shared state, so the colour set last is the one every outline shows.
    void setOutlineColor(const hop::Vec3& color);
    const hop::Vec3& getOutlineColor() const { return m_outlineColor; }
    /// Stores the width and sets "u_outlineWidth"; the current width changes nothing.
    void setOutlineWidth(float width);
    float getOutlineWidth() const { return m_outlineWidth; }
    /// Whether the attribute layout is bound again before the next draw.
    bool isAttributesDirty() const { return m_attributesDirty; }

    /// Draws the sprite's first mesh with front faces culled, depth test on and alpha blending.
    void drawWithSprite3D(EffectSprite3D* sprite, const hop::Mat4& transform) override;

protected:
    OutlineEffect3D();

private:
    hop::Vec3 m_outlineColor{1.0f, 1.0f, 1.0f};
    float m_outlineWidth = 1.0f;
    hop::UniformSlot m_colorSlot;  // u_color of the shared state, set per outlined model
};
