// Timed actions on a node's transform: move, rotate, scale and jump, to a value or by an amount.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Types.h"

namespace hop {

/// Moves by a delta; cooperates with other position changes made meanwhile (their offsets are kept).
class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, const Vec3& delta);
    static MoveBy* create(float duration, const Vec2& delta) { return create(duration, Vec3(delta, 0.0f)); }
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec3& delta, bool is2D);
    Vec3 m_delta;
    Vec3 m_start{0.0f};
    Vec3 m_previous{0.0f};
    bool m_is2D;  // a 2D move leaves z alone
};

/// Moves to a position, ending exactly there.
class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float duration, const Vec3& position);
    /// Moves x and y; z is left alone.
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo(float duration, const Vec3& end, bool is2D);
    Vec3 m_end;
    Vec3 m_start{0.0f};
    bool m_is2D;
};

/// Rotates by an amount of degrees on each axis.
class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, const Vec3& deltaDegrees);
    /// Rotates about z only (2D, clockwise).
    static RotateBy* create(float duration, float deltaDegrees) { return create(duration, Vec3(0, 0, deltaDegrees)); }
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, const Vec3& delta);
    Vec3 m_delta;
    Vec3 m_start{0.0f};
};

/// Rotates to angles in degrees, taking the shorter way round on each axis.
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float duration, const Vec3& degrees);
    /// Rotates about z only; x and y are left alone.
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, const Vec3& end, bool zOnly);
    Vec3 m_end;
    Vec3 m_start{0.0f};
    Vec3 m_delta{0.0f};
    bool m_zOnly;
};

/// Scales to values on x, y and z.
class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy, float sz = 1.0f);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, const Vec3& end);
    Vec3 m_end;
    Vec3 m_start{1.0f};
    Vec3 m_delta{0.0f};
};

/// Multiplies the scale by factors (the end scale is start times factor).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor, factor); }
    static ScaleBy* create(float duration, float fx, float fy, float fz = 1.0f);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, const Vec3& factors);
};

/// Moves by a delta in hops: each of `jumps` arcs rises `height` above the straight line (along y).
/// Cooperates with other position changes made meanwhile, like MoveBy.
class JumpBy : public IntervalAction {
public:
    static JumpBy* create(float duration, const Vec3& delta, float height, int jumps);
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps) {
        return create(duration, Vec3(delta, 0.0f), height, jumps);
    }
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float duration, const Vec3& delta, float height, int jumps);
    Vec3 m_delta;
    float m_height;
    int m_jumps;
    Vec3 m_start{0.0f};
    Vec3 m_previous{0.0f};
};

/// Jumps to a position in hops, ending exactly there.
class JumpTo : public IntervalAction {
public:
    static JumpTo* create(float duration, const Vec3& position, float height, int jumps);
    /// Jumps in x and y; z is left alone.
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    JumpTo(float duration, const Vec3& end, float height, int jumps, bool is2D);
    Vec3 m_end;
    float m_height;
    int m_jumps;
    bool m_is2D;
    Vec3 m_start{0.0f};
};

/// Moves round a circle in the x-z plane about a centre, starting at centre + (radius, 0, 0) and
/// turning once (towards +z) over the duration; y stays where the node is.
class CircleAround : public IntervalAction {
public:
    static CircleAround* create(float duration, const Vec3& centre, float radius);
    CircleAround* clone() const override;
    void update(float t) override;

private:
    CircleAround(float duration, const Vec3& centre, float radius);
    Vec3 m_centre;
    float m_radius;
};

/// The height above the straight line of a hop arc at progress t of `jumps` hops of `height`.
float jumpArcHeight(float t, float height, int jumps);

}  // namespace hop
