// Base classes of timed actions: an action changes its target node over time, stepped each frame.
#include "engine/core/Action.h"

#include <algorithm>

namespace hop {

void Action::startWithTarget(Node* target) { m_target = target; }
void Action::stop() { m_target = nullptr; }
void Action::update(float) {}
bool Action::isDone() const { return true; }

IntervalAction::IntervalAction(float duration) { m_duration = std::max(0.0f, duration); }

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0.0;
}

void InstantAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void InstantAction::step(float) {
    m_done = true;
    update(1.0f);
}

}  // namespace hop
