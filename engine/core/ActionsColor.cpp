// Timed actions on a node's opacity and colour: fades and tints.
#include "engine/core/ActionsColor.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace hop {
namespace {

uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// ---- Fade ------------------------------------------------------------------------------------

FadeTo::FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), m_to(opacity) {}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }
FadeTo* FadeTo::clone() const { return autoreleased(new FadeTo(m_duration, m_to)); }

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // The target is read without a check, so it must not be null.
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    // m_target is null before the start and after stop(); an update then changes nothing.
    if (m_target) m_target->setOpacity(lerpByte(m_from, m_to, t));
}

FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }
// The constructor fixes the end opacity, so only the duration needs copying.
FadeIn* FadeIn::clone() const { return autoreleased(new FadeIn(m_duration)); }
FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }
FadeOut* FadeOut::clone() const { return autoreleased(new FadeOut(m_duration)); }

// ---- Tint ------------------------------------------------------------------------------------

TintTo::TintTo(float duration, const Color3B& color) : IntervalAction(duration), m_to(color) {}

TintTo* TintTo::create(float duration, const Color3B& color) { return autoreleased(new TintTo(duration, color)); }
TintTo* TintTo::clone() const { return autoreleased(new TintTo(m_duration, m_to)); }

void TintTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                               lerpByte(m_from.b, m_to.b, t)));
}

TintBy::TintBy(float duration, int dr, int dg, int db) : IntervalAction(duration), m_delta{dr, dg, db} {}

TintBy* TintBy::create(float duration, int deltaR, int deltaG, int deltaB) {
    return autoreleased(new TintBy(duration, deltaR, deltaG, deltaB));
}

TintBy* TintBy::clone() const { return autoreleased(new TintBy(m_duration, m_delta[0], m_delta[1], m_delta[2])); }

void TintBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    const Color3B c = target->getColor();
    m_from[0] = c.r;
    m_from[1] = c.g;
    m_from[2] = c.b;
}

// Start 200 with delta 100 gives 250 at t = 0.5 and 300, held to 255, at t = 1. A following delta
// of -100 then ends at 155, not 200.
void TintBy::update(float t) {
    if (!m_target) return;
    uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        // Each channel stops at the ends of its range instead of wrapping round.
        long v = std::lround(static_cast<float>(m_from[i]) + static_cast<float>(m_delta[i]) * t);
        out[i] = static_cast<uint8_t>(std::clamp(v, 0L, 255L));
    }
    m_target->setColor(Color3B(out[0], out[1], out[2]));
}

}  // namespace hop
