// Actions that order other actions in time: delay, callback, sequence, spawn, repeat and speed.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/ObjectPool.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace hop {

/// Does nothing for a while (a pause inside a sequence).
class Delay : public IntervalAction {
public:
    static Delay* create(float duration);
    Delay* clone() const override;

private:
    explicit Delay(float duration) : IntervalAction(duration) {}
};

/// Calls a function once, on its step. Inside a sequence it runs when the sequence reaches it.
class CallFunction : public InstantAction {
public:
    static CallFunction* create(std::function<void()> callback);
    CallFunction* clone() const override;
    void update(float t) override;

private:
    explicit CallFunction(std::function<void()> callback) : m_callback(std::move(callback)) {}
    std::function<void()> m_callback;
};

/// Runs actions one after another; its duration is the sum of theirs.
class Sequence : public IntervalAction {
public:
    /// Null entries are skipped; returns null (with an assertion) when none is left.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Sequence(const std::vector<FiniteTimeAction*>& actions, float duration);
    PoolVector<FiniteTimeAction*> m_actions;  // each held by one reference
    PoolVector<double> m_ends;                // end time of each action within the sequence
    size_t m_current = 0;                      // the action now running
    bool m_currentStarted = false;
};

/// Runs actions side by side; its duration is the longest of theirs.
class Spawn : public IntervalAction {
public:
    /// Null entries are skipped; returns null (with an assertion) when none is left.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Spawn(const std::vector<FiniteTimeAction*>& actions, float duration);
    PoolVector<FiniteTimeAction*> m_actions;  // each held by one reference
    PoolVector<char> m_finished;
};

/// Runs an action a number of times in a row.
class Repeat : public IntervalAction {
public:
    /// Returns null (with an assertion) for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Repeat(FiniteTimeAction* action, unsigned times);
    FiniteTimeAction* m_inner;  // held
    unsigned m_times;
    unsigned m_completed = 0;
};

/// Runs an action again and again until stopped; time left over at the end of a round carries into
/// the next, so rounds stay in step with the clock.
class RepeatForever : public Action {
public:
    /// Returns null (with an assertion) for a null action.
    static RepeatForever* create(IntervalAction* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(IntervalAction* action);
    IntervalAction* m_inner;  // held
};

/// Runs an action faster (speed > 1) or slower (speed < 1).
class Speed : public Action {
public:
    /// Returns null (with an assertion) for a null action.
    static Speed* create(Action* action, float speed);
    ~Speed() override;
    Speed* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    void setSpeed(float speed) { m_speed = speed; }
    float getSpeed() const { return m_speed; }
    Action* getInnerAction() const { return m_inner; }

private:
    Speed(Action* action, float speed);
    Action* m_inner;  // held
    float m_speed;
};

}  // namespace hop
