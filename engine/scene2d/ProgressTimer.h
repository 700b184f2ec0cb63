// Shows part of a sprite: a radial sweep from 12 o'clock or a bar, by a percentage in [0, 100].
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene2d/Sprite.h"

#include <vector>

namespace hop {

class ProgressTimer : public Node {
public:
    enum class Type {
        Radial,  ///< a clockwise sweep from 12 o'clock around the midpoint (the default)
        Bar,     ///< a rectangle growing from the midpoint along the bar change rate
    };

    /// A radial timer over the sprite at 0 %; null (and an assertion) without a sprite.
    static ProgressTimer* create(Sprite* sprite);

    void setType(Type type);
    Type getType() const { return m_type; }
    /// The percentage shown, clamped to [0, 100].
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    /// Radial: sweep counter-clockwise instead of clockwise.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return m_reverse; }
    /// Radial: the centre of the sweep; bar: where the bar grows from (0..1 of the sprite).
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    /// Bar: how much each axis grows with the percentage ((1, 0): horizontal only).
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }

    Sprite* getSprite() const { return m_sprite.get(); }
    void setSprite(Sprite* sprite);
    /// The triangles to draw (each a quad whose last corner repeats its third), in node space.
    const std::vector<Quad>& getQuads() {
        if (m_dirty) rebuild();
        return m_quads;
    }

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    ProgressTimer();
    void onDisplayedColorChanged() override { m_dirty = true; }

private:
    void rebuild();
    void addTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c);
    QuadVertex vertexAt(const glm::vec2& position) const;

    RefPtr<Sprite> m_sprite;
    Type m_type = Type::Radial;
    float m_percentage = 0.0f;
    bool m_reverse = false;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1.0f, 1.0f};
    bool m_dirty = true;
    std::vector<Quad> m_quads;
    QuadCommand m_command;
};

}  // namespace hop
