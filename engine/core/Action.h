// Base classes of timed actions: an action changes its target node over time, stepped each frame.
#pragma once

#include "engine/core/RefCounted.h"

namespace hop {

class Node;

/// Time tolerance when comparing accumulated frame times with durations (seconds).
constexpr double ACTION_TIME_EPSILON = 1e-6;

/// An action is started on one target by the action manager, stepped every frame until done, then
/// stopped. Restarting it (startWithTarget again) begins it afresh without allocating.
class Action : public RefCounted {
public:
    static constexpr int INVALID_TAG = -1;

    /// A fresh, not yet started, autoreleased copy with the same parameters.
    virtual Action* clone() const = 0;
    /// Begins on the target: captures start values. The target is not retained.
    virtual void startWithTarget(Node* target);
    /// Ends the action where it is and forgets the target; safe to call twice.
    virtual void stop();
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// Applies the state at progress t in [0, 1] (easings may pass values outside).
    virtual void update(float t);
    /// Whether the action has reached its end.
    virtual bool isDone() const;

    /// The node being changed, or null when not running.
    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;  // not held: the action manager drops the action before the node dies

private:
    int m_tag = INVALID_TAG;
};

/// An action with a known duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

protected:
    float m_duration = 0.0f;
};

/// An action spread over its duration: each step adds dt and applies elapsed / duration.
/// It ends on the frame whose accumulated time reaches the duration (a 0.5 s action run before
/// 30 steps of 1/60 s is done after the 30th).
class IntervalAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    // Final, so that a wrapper holding an IntervalAction (a repeat) steps it without a virtual call.
    void step(float dt) final { advance(dt); }
    /// step(), telling whether this step reached the end (a repeat needs no second test then).
    bool advance(float dt) {
        m_elapsed += dt;
        const bool done = isDone();
        update(done ? 1.0f : static_cast<float>(m_elapsed / m_duration));
        return done;
    }
    bool isDone() const final { return m_elapsed + ACTION_TIME_EPSILON >= m_duration; }
    /// Seconds since the start.
    double getElapsed() const { return m_elapsed; }

protected:
    explicit IntervalAction(float duration);

private:
    double m_elapsed = 0.0;
};

/// An action that happens at once, on its first step.
class InstantAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) final;
    bool isDone() const final { return m_done; }

private:
    bool m_done = false;
};

/// Hands a new action to the autorelease pool and returns it with its own type.
template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace hop
