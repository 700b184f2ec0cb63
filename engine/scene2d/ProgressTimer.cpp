// Shows part of a sprite: a radial sweep from 12 o'clock or a bar, by a percentage in [0, 100].
#include "engine/scene2d/ProgressTimer.h"

#include "engine/core/Log.h"
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

namespace hop {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// The clockwise angle from straight up to the direction (dx, dy), in [0, 2π).
float clockwiseFromUp(float dx, float dy) {
    float angle = std::atan2(dx, dy);
    return angle < 0.0f ? angle + kTwoPi : angle;
}

}  // namespace

ProgressTimer::ProgressTimer() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) {
        HOP_ASSERT(false, "ProgressTimer needs a sprite");
        return nullptr;
    }
    return createAutoreleased(new ProgressTimer(), [&](ProgressTimer* timer) {
        if (!timer->init()) return false;
        timer->setSprite(sprite);
        return true;
    });
}

void ProgressTimer::setSprite(Sprite* sprite) {
    m_sprite = sprite;
    if (sprite) setContentSize(sprite->getContentSize());
    m_dirty = true;
}

void ProgressTimer::setType(Type type) {
    m_type = type;
    m_dirty = true;
}

void ProgressTimer::setPercentage(float percentage) {
    float clamped = std::clamp(percentage, 0.0f, 100.0f);
    if (std::isnan(percentage)) clamped = 0.0f;
    if (clamped == m_percentage) return;
    m_percentage = clamped;
    m_dirty = true;
}

void ProgressTimer::setReverseDirection(bool reverse) {
    m_reverse = reverse;
    m_dirty = true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    m_midpoint = glm::clamp(midpoint, Vec2(0.0f), Vec2(1.0f));
    m_dirty = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_barChangeRate = glm::clamp(rate, Vec2(0.0f), Vec2(1.0f));
    m_dirty = true;
}

QuadVertex ProgressTimer::vertexAt(const glm::vec2& p) const {
    // Colour and texture coordinates interpolate over the sprite's axis-aligned quad.
    const Quad& q = m_sprite->getQuad();
    const glm::vec2 lo(q.bottomLeft.position), hi(q.topRight.position);
    const glm::vec2 size = hi - lo;
    const float s = size.x != 0.0f ? (p.x - lo.x) / size.x : 0.0f;
    const float t = size.y != 0.0f ? (p.y - lo.y) / size.y : 0.0f;
    QuadVertex v;
    v.position = glm::vec3(p, 0.0f);
    glm::vec2 bottom = glm::mix(q.bottomLeft.texCoord, q.bottomRight.texCoord, s);
    glm::vec2 top = glm::mix(q.topLeft.texCoord, q.topRight.texCoord, s);
    v.texCoord = glm::mix(bottom, top, t);
    // The sprite's own colour, times this node's displayed colour and opacity.
    const Color3B tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    const glm::u8vec4 c = q.bottomLeft.color;
    v.color = glm::u8vec4(c.r * tint.r / 255 * opacity / 255, c.g * tint.g / 255 * opacity / 255,
                          c.b * tint.b / 255 * opacity / 255, c.a * opacity / 255);
    return v;
}

void ProgressTimer::addTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    Quad quad;
    quad.bottomLeft = vertexAt(a);
    quad.bottomRight = vertexAt(b);
    quad.topLeft = vertexAt(c);
    quad.topRight = quad.topLeft;  // the second triangle (tl, br, tr) has no area
    m_quads.push_back(quad);
}

void ProgressTimer::rebuild() {
    m_dirty = false;
    m_quads.clear();
    if (!m_sprite || m_percentage <= 0.0f) return;
    const Quad& q = m_sprite->getQuad();
    const glm::vec2 lo(q.bottomLeft.position), hi(q.topRight.position);
    const float fraction = m_percentage / 100.0f;

    if (m_type == Type::Bar) {
        const glm::vec2 size = hi - lo;
        const glm::vec2 shown(size.x * (m_barChangeRate.x > 0.0f ? fraction : 1.0f),
                              size.y * (m_barChangeRate.y > 0.0f ? fraction : 1.0f));
        const glm::vec2 from = lo + (size - shown) * glm::vec2(m_midpoint);
        const glm::vec2 to = from + shown;
        Quad quad;
        quad.bottomLeft = vertexAt(from);
        quad.bottomRight = vertexAt(glm::vec2(to.x, from.y));
        quad.topLeft = vertexAt(glm::vec2(from.x, to.y));
        quad.topRight = vertexAt(to);
        m_quads.push_back(quad);
        return;
    }

    // Radial: walk the rectangle's outline clockwise from the point straight above the centre.
    // A reverse sweep is the same walk in a mirror image (x flipped about the centre).
    const glm::vec2 centre = glm::mix(lo, hi, glm::vec2(m_midpoint));
    auto mirror = [&](glm::vec2 p) { return m_reverse ? glm::vec2(2.0f * centre.x - p.x, p.y) : p; };
    const glm::vec2 mlo = glm::min(mirror(lo), mirror(hi)), mhi = glm::max(mirror(lo), mirror(hi));
    const glm::vec2 c = mirror(centre);
    const glm::vec2 outline[6] = {{c.x, mhi.y}, {mhi.x, mhi.y}, {mhi.x, mlo.y}, {mlo.x, mlo.y}, {mlo.x, mhi.y},
                                  {c.x, mhi.y}};
    float angles[6];
    angles[0] = 0.0f;
    for (int i = 1; i < 5; ++i) angles[i] = clockwiseFromUp(outline[i].x - c.x, outline[i].y - c.y);
    angles[5] = kTwoPi;
    const float sweep = fraction * kTwoPi;
    for (int i = 0; i < 5; ++i) {
        const glm::vec2 a = outline[i], b = outline[i + 1];
        if (sweep >= angles[i + 1]) {
            addTriangle(mirror(c), mirror(a), mirror(b));
            continue;
        }
        // The sweep ends on this edge: intersect the ray at the sweep angle with it.
        const glm::vec2 dir(std::sin(sweep), std::cos(sweep));
        const glm::vec2 edge = b - a;
        const float denom = dir.x * edge.y - dir.y * edge.x;
        float u = 0.0f;
        if (std::fabs(denom) > 1e-6f) u = ((a.x - c.x) * dir.y - (a.y - c.y) * dir.x) / denom;
        const glm::vec2 end = a + edge * std::clamp(u, 0.0f, 1.0f);
        addTriangle(mirror(c), mirror(a), mirror(end));
        break;
    }
}

void ProgressTimer::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    if (!m_sprite || !m_sprite->getTexture()) return;
    rebuild();  // at most six triangles; also picks up changes of the sprite's own colour
    if (m_quads.empty()) return;
    RenderState state;
    state.blendFunc = m_sprite->getBlendFunc();
    m_command.init(getGlobalZOrder(), m_sprite->getTexture(), m_sprite->getProgramState(), state, m_quads.data(),
                   m_quads.size(), transform);
    queue.addCommand(m_command);
}

}  // namespace hop
