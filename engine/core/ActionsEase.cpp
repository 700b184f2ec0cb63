// Easing curves and the actions that apply them to another action's progress.
#include "engine/core/ActionsEase.h"

#include "engine/core/Log.h"

#include <cmath>

namespace hop {
namespace easing {
namespace {
// Bends the progress of an interval action: the wrapper keeps the time, and its update() passes
// the curve's value to the inner action's update(). The inner action is started and stopped with
// the wrapper but not stepped, so its own elapsed time stays at zero.
constexpr float PI = 3.14159265358979323846f;
}

float sineIn(float t) { return 1.0f - std::cos(t * PI * 0.5f); }
float sineOut(float t) { return std::sin(t * PI * 0.5f); }
float sineInOut(float t) { return -0.5f * (std::cos(PI * t) - 1.0f); }

// 2^-10 is about 0.001, not 0, so the start is pinned to keep f(0) exact; exponentialOut pins its
// end for the same reason.
float exponentialIn(float t) { return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }
float exponentialOut(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }
float exponentialInOut(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Both halves give 0.5 at t = 0.5, so the curve does not jump there.
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
    return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
}

// Negative between 0 and s / (s + 1), about 0.63: t = 0.5 gives about -0.088, a move backwards
// first. backOut mirrors this and gives about 1.088 there.
float backIn(float t) {
    const float s = BACK_OVERSHOOT;
    return t * t * ((s + 1.0f) * t - s);
}

float backOut(float t) {
    const float s = BACK_OVERSHOOT;
    const float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

float backInOut(float t) {
    const float s = BACK_OVERSHOOT * 1.525f;
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
    u -= 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

}  // namespace easing

EaseAction* EaseAction::create(IntervalAction* action, Curve curve) {
    HOP_ASSERT(action != nullptr && curve != nullptr, "EaseAction::create: null action or curve");
    if (!action || !curve) return nullptr;
    return autoreleased(new EaseAction(action, curve));
}

// The duration is copied, so a later setDuration() on the inner action does not reach the wrapper.
EaseAction::EaseAction(IntervalAction* action, Curve curve)
    : IntervalAction(action->getDuration()), m_inner(action), m_curve(curve) {
    m_inner->retain();
}

EaseAction::~EaseAction() { m_inner->release(); }

EaseAction* EaseAction::clone() const {
    // The copy needs its own inner action, as a shared one has a single target and one set of
    // start values. A named easing clones to a plain EaseAction with the same curve.
    return autoreleased(new EaseAction(static_cast<IntervalAction*>(m_inner->clone()), m_curve));
}

void EaseAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void EaseAction::stop() {
    // Keeps a second stop() from reaching the inner action again.
    if (m_inner->getTarget()) m_inner->stop();
    IntervalAction::stop();
}

void EaseAction::update(float t) {
    if (m_target) m_inner->update(m_curve(t));
}

// The null test must precede the constructor, which reads the action's duration.
#define HOP_DEFINE_EASE(Name, curve)                                         \
    Name* Name::create(IntervalAction* action) {                             \
        HOP_ASSERT(action != nullptr, #Name "::create: action is null");     \
        if (!action) return nullptr;                                         \
        return autoreleased(new Name(action, curve));                        \
    }

HOP_DEFINE_EASE(EaseSineIn, easing::sineIn)
HOP_DEFINE_EASE(EaseSineOut, easing::sineOut)
HOP_DEFINE_EASE(EaseSineInOut, easing::sineInOut)
HOP_DEFINE_EASE(EaseExponentialIn, easing::exponentialIn)
HOP_DEFINE_EASE(EaseExponentialOut, easing::exponentialOut)
HOP_DEFINE_EASE(EaseExponentialInOut, easing::exponentialInOut)
HOP_DEFINE_EASE(EaseBackIn, easing::backIn)
HOP_DEFINE_EASE(EaseBackOut, easing::backOut)
HOP_DEFINE_EASE(EaseBackInOut, easing::backInOut)

#undef HOP_DEFINE_EASE

}  // namespace hop
