// Timed actions on a node's transform: move, rotate, scale and jump, to a value or by an amount.
#include "engine/core/ActionsTransform.h"

#include "engine/core/Node.h"
#include "engine/core/Trig.h"

#include <cmath>

namespace hop {
namespace {

// The signed difference from `from` to `to` in degrees, the shorter way round: in (-180, 180].
float shortestTurn(float from, float to) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough.
    // From 350 to 10 the difference is -340, which becomes a turn of +20; an exact half turn comes
    // out as +180 either way.
    float diff = std::fmod(to - from, 360.0f);
    if (diff > 180.0f) diff -= 360.0f;
    if (diff <= -180.0f) diff += 360.0f;
    return diff;
}

}  // namespace

float jumpArcHeight(float t, float height, int jumps) {
    // Without hops the path is the plain straight line.
    if (jumps <= 0) return 0.0f;
    // The fraction of the current hop: with 2 jumps, t = 0.25 gives a phase of 0.5, the top of the
    // first hop.
    float phase = std::fmod(t * static_cast<float>(jumps), 1.0f);
    if (t >= 1.0f) phase = 0.0f;  // the last hop lands exactly
    // A parabola that is 0 at both ends of a hop; the factor 4 makes its peak equal height, as 4 *
    // 0.5 * 0.5 is 1.
    return height * 4.0f * phase * (1.0f - phase);
}

// ---- Move ------------------------------------------------------------------------------------

MoveBy::MoveBy(float duration, const Vec3& delta, bool is2D)
    : IntervalAction(duration), m_delta(delta), m_is2D(is2D) {}

MoveBy* MoveBy::create(float duration, const Vec3& delta) {
    return autoreleased(new MoveBy(duration, delta, false));
}

MoveBy* MoveBy::clone() const { return autoreleased(new MoveBy(m_duration, m_delta, m_is2D)); }

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Both begin at the same position, so the first update sees only shifts made after the start.
    m_start = m_previous = target->getPosition3D();
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // Whatever else moved the node since the last update is kept: moves add up.
    const Vec3 current = m_target->getPosition3D();
    // The gap between where the node is and where this action last put it is someone else's move,
    // and shifting the start keeps it. With a delta of 10, the node is at 5 at half way; if it is
    // pushed to 8, the start becomes 3 and t = 0.6 gives 9. Two MoveBy actions on one node add up
    // this way.
    m_start += current - m_previous;
    Vec3 next = m_start + m_delta * t;
    if (m_is2D) next.z = current.z;
    m_target->setPosition3D(next);
    // Must hold the position just written, or the next update would take this action's own
    // movement for an outside shift.
    m_previous = next;
}

MoveTo::MoveTo(float duration, const Vec3& end, bool is2D)
    : IntervalAction(duration), m_end(end), m_is2D(is2D) {}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    return autoreleased(new MoveTo(duration, position, false));
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new MoveTo(duration, Vec3(position, 0.0f), true));
}

MoveTo* MoveTo::clone() const { return autoreleased(new MoveTo(m_duration, m_end, m_is2D)); }

void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = target->getPosition3D();
    // The 2D create stores 0 as the end z; taking the node's z here makes the z difference zero,
    // so the interpolation does not pull the node to 0.
    if (m_is2D) m_end.z = m_start.z;
}

void MoveTo::update(float t) {
    // Computed from the fixed start and end, so unlike MoveBy it overwrites position changes made
    // by others during the move.
    if (m_target) m_target->setPosition3D(m_start + (m_end - m_start) * t);
}

// ---- Rotate ----------------------------------------------------------------------------------

RotateBy::RotateBy(float duration, const Vec3& delta) : IntervalAction(duration), m_delta(delta) {}

RotateBy* RotateBy::create(float duration, const Vec3& deltaDegrees) {
    return autoreleased(new RotateBy(duration, deltaDegrees));
}

RotateBy* RotateBy::clone() const { return autoreleased(new RotateBy(m_duration, m_delta)); }

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = target->getRotation3D();
}

void RotateBy::update(float t) {
    // The delta is not reduced to a shorter turn, so 720 spins twice, and the final angle is left
    // unwrapped.
    if (m_target) m_target->setRotation3D(m_start + m_delta * t);
}

RotateTo::RotateTo(float duration, const Vec3& end, bool zOnly)
    : IntervalAction(duration), m_end(end), m_zOnly(zOnly) {}

RotateTo* RotateTo::create(float duration, const Vec3& degrees) {
    return autoreleased(new RotateTo(duration, degrees, false));
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, Vec3(0.0f, 0.0f, degrees), true));
}

RotateTo* RotateTo::clone() const { return autoreleased(new RotateTo(m_duration, m_end, m_zOnly)); }

void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = target->getRotation3D();
    // The turn is fixed once, from the angles at the start. The z-only form gives x and y a zero
    // delta, since their stored end angles are just filler zeros.
    m_delta = Vec3(m_zOnly ? 0.0f : shortestTurn(m_start.x, m_end.x),
                   m_zOnly ? 0.0f : shortestTurn(m_start.y, m_end.y), shortestTurn(m_start.z, m_end.z));
}

void RotateTo::update(float t) {
    if (!m_target) return;
    // Going from 350 to 10 runs up towards 370, so the last update replaces that with 10. Progress
    // beyond 1 also lands on the end angles.
    if (t >= 1.0f) {
        // End on the asked angles themselves, not on an equivalent one a turn away.
        const Vec3 end = m_zOnly ? Vec3(m_start.x, m_start.y, m_end.z) : m_end;
        m_target->setRotation3D(end);
        return;
    }
    m_target->setRotation3D(m_start + m_delta * t);
}

// ---- Scale -----------------------------------------------------------------------------------

ScaleTo::ScaleTo(float duration, const Vec3& end) : IntervalAction(duration), m_end(end) {}

// A call that gives only x and y uses the default of 1 for z, so z is scaled to 1 as well.
ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
    return autoreleased(new ScaleTo(duration, Vec3(sx, sy, sz)));
}

ScaleTo* ScaleTo::clone() const { return autoreleased(new ScaleTo(m_duration, m_end)); }

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = target->getScale3D();
    // Taken from the scale at the start; the inherited update in ScaleBy works from the same two
    // fields.
    m_delta = m_end - m_start;
}

void ScaleTo::update(float t) {
    if (m_target) m_target->setScale3D(m_start + m_delta * t);
}

ScaleBy::ScaleBy(float duration, const Vec3& factors) : ScaleTo(duration, factors) {}

ScaleBy* ScaleBy::create(float duration, float fx, float fy, float fz) {
    return autoreleased(new ScaleBy(duration, Vec3(fx, fy, fz)));
}

// m_end still holds the factors, as starting does not change it, so the copy multiplies by the
// same amounts.
ScaleBy* ScaleBy::clone() const { return autoreleased(new ScaleBy(m_duration, m_end)); }

void ScaleBy::startWithTarget(Node* target) {
    // Calls the IntervalAction version directly, because ScaleTo's would treat the factors as a
    // final scale.
    IntervalAction::startWithTarget(target);
    m_start = target->getScale3D();
    // A start of 2 and a factor of 3 give a delta of 2 * 3 - 2 = 4, ending at 6. Each new start
    // multiplies the scale found then, so repeating a factor of 2 twice gives four times the size.
    m_delta = m_start * m_end - m_start;  // m_end holds the factors
}

// ---- Jump ------------------------------------------------------------------------------------

JumpBy::JumpBy(float duration, const Vec3& delta, float height, int jumps)
    : IntervalAction(duration), m_delta(delta), m_height(height), m_jumps(jumps) {}

JumpBy* JumpBy::create(float duration, const Vec3& delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}

JumpBy* JumpBy::clone() const { return autoreleased(new JumpBy(m_duration, m_delta, m_height, m_jumps)); }

void JumpBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = m_previous = target->getPosition3D();
}

void JumpBy::update(float t) {
    if (!m_target) return;
    const Vec3 current = m_target->getPosition3D();
    // Keeps outside moves by shifting the start, as in MoveBy.
    m_start += current - m_previous;
    Vec3 next = m_start + m_delta * t;
    // The arc is added on top of the straight path: a delta of 100 in x with 2 jumps of height 40
    // is at x + 25 and y + 40 when t is 0.25.
    next.y += jumpArcHeight(t, m_height, m_jumps);
    m_target->setPosition3D(next);
    // Includes the arc height, so the rise of the hop is not mistaken for a move made by other
    // code.
    m_previous = next;
}

JumpTo::JumpTo(float duration, const Vec3& end, float height, int jumps, bool is2D)
    : IntervalAction(duration), m_end(end), m_height(height), m_jumps(jumps), m_is2D(is2D) {}

JumpTo* JumpTo::create(float duration, const Vec3& position, float height, int jumps) {
    return autoreleased(new JumpTo(duration, position, height, jumps, false));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return autoreleased(new JumpTo(duration, Vec3(position, 0.0f), height, jumps, true));
}

JumpTo* JumpTo::clone() const {
    return autoreleased(new JumpTo(m_duration, m_end, m_height, m_jumps, m_is2D));
}

void JumpTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = target->getPosition3D();
    // Replaces the 0 stored by the 2D create, so z does not change along the path.
    if (m_is2D) m_end.z = m_start.z;
}

void JumpTo::update(float t) {
    if (!m_target) return;
    Vec3 next = m_start + (m_end - m_start) * t;
    // Only the drawn position gets the arc; the start and end stay as they are, so the height does
    // not build up over updates.
    next.y += jumpArcHeight(t, m_height, m_jumps);
    m_target->setPosition3D(next);
}

// ---- Circle ----------------------------------------------------------------------------------

CircleAround::CircleAround(float duration, const Vec3& centre, float radius)
    : IntervalAction(duration), m_centre(centre), m_radius(radius) {}

CircleAround* CircleAround::create(float duration, const Vec3& centre, float radius) {
    return autoreleased(new CircleAround(duration, centre, radius));
}

CircleAround* CircleAround::clone() const { return autoreleased(new CircleAround(m_duration, m_centre, m_radius)); }

// Needs no start state, as the position follows from the centre, the radius and t alone; the first
// update puts the node on the circle wherever it was before.
void CircleAround::update(float t) {
    if (!m_target) return;
    float s, c;
    sinCosDegrees(t * 360.0f, s, c);
    // At t = 0.25 the angle is 90 degrees, which puts the node at the centre's x and at its z plus
    // the radius. y is read from the node on each update, so another action can move it up or down
    // meanwhile.
    m_target->setPosition3D(Vec3(m_centre.x + m_radius * c, m_target->getPositionY(), m_centre.z + m_radius * s));
}

}  // namespace hop
