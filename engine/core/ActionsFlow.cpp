// Actions that order other actions in time: delay, callback, sequence, spawn, repeat and speed.
#include "engine/core/ActionsFlow.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace hop {
namespace {

// Builds timed behaviour out of other actions. The composites take progress from 0 to 1, turn it
// into elapsed seconds with timeAt, and hand each child its own progress; the endless repeat and
// the speed wrapper pass on raw frame time instead. A child is started with the target, updated,
// given a last update at 1 when its time is over, then stopped. Composites hold one reference to
// each child. Since a child's update may run a callback that stops the composite, the target is
// compared again before the run goes on.
std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* a : actions) {
        if (a) kept.push_back(a);
    }
    return kept;
}

// Children are copied too, because an action keeps state for its current run and two composites
// sharing one child would disturb each other. Order is kept, which a sequence depends on.
std::vector<FiniteTimeAction*> clonesOf(const PoolVector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return copies;
}

// Elapsed time of a composite at progress t; exactly the duration at the end.
double timeAt(float t, float duration) { return t >= 1.0f ? duration : static_cast<double>(t) * duration; }

}  // namespace

// ---- Delay and callback ----------------------------------------------------------------------

Delay* Delay::create(float duration) { return autoreleased(new Delay(duration)); }
Delay* Delay::clone() const { return autoreleased(new Delay(m_duration)); }

CallFunction* CallFunction::create(std::function<void()> callback) {
    return autoreleased(new CallFunction(std::move(callback)));
}

// Copies the function object with its captures, so anything captured by pointer or reference is
// shared by both actions.
CallFunction* CallFunction::clone() const { return autoreleased(new CallFunction(m_callback)); }

// Ignores progress and calls on every update, so running once depends on the caller: Sequence
// moves on after the update at 1, and Spawn marks the child finished. The test is needed because
// calling an empty std::function throws.
void CallFunction::update(float) {
    if (m_callback) m_callback();
}

// ---- Sequence --------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept = withoutNulls(actions);
    HOP_ASSERT(!kept.empty(), "Sequence::create: no actions");
    // Also covers the case where the assertion does not stop the program, so the constructor gets
    // at least one action.
    if (kept.empty()) return nullptr;
    float total = 0.0f;
    for (FiniteTimeAction* a : kept) total += a->getDuration();
    return autoreleased(new Sequence(kept, total));
}

// Records running end times: durations 1, 0 and 3 give ends 1, 1 and 4. An action begins where the
// one before it ends, so starts need no storage.
Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions, float duration)
    : IntervalAction(duration), m_actions(actions.begin(), actions.end()) {
    double end = 0.0;
    for (FiniteTimeAction* a : m_actions) {
        // One reference per entry: an action listed twice is retained twice, and the destructor
        // releases it twice.
        a->retain();
        end += a->getDuration();
        m_ends.push_back(end);
    }
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

Sequence* Sequence::clone() const { return autoreleased(new Sequence(clonesOf(m_actions), m_duration)); }

void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_current = 0;
    // The first action is not started here but in update, like the others. Each one then reads its
    // starting state only after the one before it has finished, so a MoveTo sets out from where
    // the last move ended.
    m_currentStarted = false;
}

void Sequence::stop() {
    // Only the current action can be running: earlier ones were stopped in update and later ones
    // have not been started.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    IntervalAction::stop();
}

void Sequence::update(float t) {
    Node* target = m_target;
    if (!target) return;
    const double time = timeAt(t, m_duration);
    // One update may pass several actions. With ends 1, 1 and 4 and a time of 2, the first is
    // finished, the instant one runs, and the third gets (2 - 1) / (4 - 1), about 0.33. m_current
    // only moves forward, so a finished action is not run again until the sequence restarts.
    while (m_current < m_actions.size()) {
        FiniteTimeAction* action = m_actions[m_current];
        if (!m_currentStarted) {
            action->startWithTarget(target);
            m_currentStarted = true;
        }
        const double start = m_current == 0 ? 0.0 : m_ends[m_current - 1];
        const double end = m_ends[m_current];
        // The epsilon lets an action end despite small rounding between the float total and the
        // double end times.
        if (time + ACTION_TIME_EPSILON < end) {
            action->update(static_cast<float>((time - start) / (end - start)));
            return;
        }
        // This action is over (an instant one happens here, once).
        action->update(1.0f);
        if (m_target != target) return;  // the sequence was stopped from inside the callback
        action->stop();
        m_currentStarted = false;
        ++m_current;
    }
}

// ---- Spawn -----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept = withoutNulls(actions);
    HOP_ASSERT(!kept.empty(), "Spawn::create: no actions");
    if (kept.empty()) return nullptr;
    float longest = 0.0f;
    for (FiniteTimeAction* a : kept) longest = std::max(longest, a->getDuration());
    return autoreleased(new Spawn(kept, longest));
}

// Every child is marked finished until startWithTarget, so stopping a spawn that was not started
// leaves the children alone.
Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions, float duration)
    : IntervalAction(duration), m_actions(actions.begin(), actions.end()), m_finished(actions.size(), 1) {
    for (FiniteTimeAction* a : m_actions) a->retain();
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

Spawn* Spawn::clone() const { return autoreleased(new Spawn(clonesOf(m_actions), m_duration)); }

void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // All children start before any is updated, so they read the same initial state of the node.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        m_finished[i] = 0;
        m_actions[i]->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // Children that ran to their end were already stopped in update; setting the mark keeps a
        // second stop from reaching the rest again.
        if (!m_finished[i]) m_actions[i]->stop();
        m_finished[i] = 1;
    }
    IntervalAction::stop();
}

void Spawn::update(float t) {
    Node* target = m_target;
    if (!target) return;
    const double time = timeAt(t, m_duration);
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // Without this skip a shorter child would be updated at 1 on each later frame, and a
        // callback would be called again and again.
        if (m_finished[i]) continue;
        FiniteTimeAction* action = m_actions[i];
        const double duration = action->getDuration();
        // Each child is measured against its own duration: at time 2, a child of 4 gets 0.5 while
        // a child of 1 is finished. A child of no duration takes the other branch once time is at
        // 0 or later, which avoids dividing by zero.
        if (time + ACTION_TIME_EPSILON < duration) {
            action->update(static_cast<float>(time / duration));
        } else {
            action->update(1.0f);
            // If the callback stopped the spawn, stop() has already dealt with this child, so it
            // must not be stopped again here.
            if (m_target != target) return;
            action->stop();
            m_finished[i] = 1;
        }
        if (m_target != target) return;  // stopped from inside a callback
    }
}

// ---- Repeat ----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    HOP_ASSERT(action != nullptr, "Repeat::create: action is null");
    if (!action) return nullptr;
    return autoreleased(new Repeat(action, times));
}

// Reads the action's duration in the initializer list, so the null check in create has to come
// first.
Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : IntervalAction(action->getDuration() * static_cast<float>(times)), m_inner(action), m_times(times) {
    m_inner->retain();
}

Repeat::~Repeat() { m_inner->release(); }

Repeat* Repeat::clone() const {
    return autoreleased(new Repeat(static_cast<FiniteTimeAction*>(m_inner->clone()), m_times));
}

void Repeat::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_completed = 0;
    // With zero times the inner action is not started at all, and update finds no round to run.
    if (m_times > 0) m_inner->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round the inner action has already been stopped by update.
    if (m_completed < m_times && m_inner->getTarget()) m_inner->stop();
    IntervalAction::stop();
}

void Repeat::update(float t) {
    Node* target = m_target;
    if (!target) return;
    const double time = timeAt(t, m_duration);
    // With rounds of 2 repeated 3 times and a time of 5, the loop finishes two rounds and the
    // third gets (5 - 4) / 2 = 0.5. A round of no duration runs all its repeats in a single
    // update.
    const double round = m_inner->getDuration();
    // Finish every round the clock has passed, restarting the inner action for the next one.
    while (m_completed < m_times && (round <= 0.0 || time + ACTION_TIME_EPSILON >= (m_completed + 1) * round)) {
        m_inner->update(1.0f);
        if (m_target != target) return;
        m_inner->stop();
        ++m_completed;
        // Restarting makes the action read the node afresh, so a repeated MoveBy goes on from
        // where the last round left it.
        if (m_completed < m_times) m_inner->startWithTarget(target);
    }
    // The division is sound because a round of zero length cannot leave the loop with repeats
    // remaining.
    if (m_completed < m_times) m_inner->update(static_cast<float>((time - m_completed * round) / round));
}

// ---- Repeat forever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(IntervalAction* action) {
    HOP_ASSERT(action != nullptr, "RepeatForever::create: action is null");
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(IntervalAction* action) : m_inner(action) { m_inner->retain(); }
RepeatForever::~RepeatForever() { m_inner->release(); }

RepeatForever* RepeatForever::clone() const {
    return autoreleased(new RepeatForever(static_cast<IntervalAction*>(m_inner->clone())));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (m_inner->getTarget()) m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = m_target;
    if (!target) return;
    // Nothing more to do on most steps: the round goes on. (A round's own update may have
    // restarted it, so the end is tested again before the next round starts.)
    if (!m_inner->advance(dt)) return;
    // Carry the time past the end of a round into the next round; a round of no duration runs
    // once per frame.
    for (int rounds = 0; m_target == target && m_inner->isDone(); ++rounds) {
        // Measured before the restart, as it belongs to the round that just ended: an elapsed time
        // of 1.2 in a round of 0.5 leaves 0.7 for the next.
        const double over = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(target);
        // The tests come after the restart, so the inner action is left started whichever one ends
        // the loop. The limit on rounds bounds the work when a frame is very long against the
        // round; the time still left over is then dropped.
        if (over <= ACTION_TIME_EPSILON || m_inner->getDuration() <= 0.0f || rounds > 1000) break;
        m_inner->step(static_cast<float>(over));
    }
}

// ---- Speed -----------------------------------------------------------------------------------

Speed* Speed::create(Action* action, float speed) {
    HOP_ASSERT(action != nullptr, "Speed::create: action is null");
    if (!action) return nullptr;
    return autoreleased(new Speed(action, speed));
}

Speed::Speed(Action* action, float speed) : m_inner(action), m_speed(speed) { m_inner->retain(); }
Speed::~Speed() { m_inner->release(); }

Speed* Speed::clone() const { return autoreleased(new Speed(m_inner->clone(), m_speed)); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop() {
    if (m_inner->getTarget()) m_inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // Scales time, not progress, so a speed of 2 turns a step of 0.1 into 0.2 and a speed of 0
    // holds the action still. A changed speed applies from the next step.
    if (m_target) m_inner->step(dt * m_speed);
}

bool Speed::isDone() const { return m_inner->isDone(); }

}  // namespace hop
