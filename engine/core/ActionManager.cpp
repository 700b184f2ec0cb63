// Steps every running action once per frame, per target, and pauses or stops them by target and tag.
#include "engine/core/ActionManager.h"

#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/NodeHold.h"

#include <algorithm>

namespace hop {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() || it->second->removed ? nullptr : it->second;
}

ActionManager::Entry* ActionManager::makeEntry(Node* target, bool paused) {
    if (Entry* existing = entryFor(target)) return existing;
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->paused = paused;
    Entry* raw = entry.get();
    m_entries.push_back(std::move(entry));
    m_byTarget[target] = raw;
    return raw;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    HOP_ASSERT(action != nullptr && target != nullptr, "ActionManager::addAction: null action or target");
    if (!action || !target) return;
    HOP_ASSERT(action->getTarget() == nullptr, "ActionManager::addAction: action already running");
    if (action->getTarget() != nullptr) return;
    Entry* entry = makeEntry(target, paused);
    action->retain();
    // During update() the new action waits for the next frame: its time starts now.
    entry->slots.push_back(Slot{action, m_updating ? m_tick : m_tick - 1});
    action->startWithTarget(target);
}

void ActionManager::update(float dt) {
    ++m_tick;
    m_updating = true;
    // Entries and slots added during the update are appended (indexes stay valid); their actions
    // carry this tick and are skipped.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry* entry = m_entries[i].get();
        if (entry->removed || entry->paused || entry->slots.empty()) continue;
        // A node removed in its own action callback (with its ancestors) lives until the step returns.
        NodeHold hold(entry->target);
        for (size_t j = 0; j < entry->slots.size(); ++j) {
            Action* action = entry->slots[j].action;
            if (!action || entry->slots[j].addedTick == m_tick) continue;
            action->retain();
            action->step(dt);
            // The step's callbacks may have removed this action, all of them, or forgotten the node.
            if (!entry->removed && entry->slots[j].action == action && action->isDone()) {
                removeSlot(*entry, j);
            }
            action->release();
            if (entry->removed || entry->paused) break;
        }
    }
    m_updating = false;
    compact();
}

void ActionManager::removeSlot(Entry& entry, size_t index) {
    Action* action = entry.slots[index].action;
    if (!action) return;
    // Slots are emptied, not erased, so running loops keep their indexes; compact() tidies up.
    entry.slots[index].action = nullptr;
    m_needsCompaction = true;
    action->stop();
    action->release();
}

// Runs at the end of update() only: tidying on every removal would make tearing down a large tree
// quadratic.
void ActionManager::compact() {
    if (!m_needsCompaction || m_updating) return;
    m_needsCompaction = false;
    for (auto& entry : m_entries) {
        auto& slots = entry->slots;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.action; }),
                    slots.end());
        if (slots.empty() && !entry->paused && !entry->removed) {
            entry->removed = true;
            auto it = m_byTarget.find(entry->target);
            if (it != m_byTarget.end() && it->second == entry.get()) m_byTarget.erase(it);
        }
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const std::unique_ptr<Entry>& e) { return e->removed; }),
                    m_entries.end());
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = action->getTarget() ? entryFor(action->getTarget()) : nullptr;
    if (!entry) return;
    for (size_t j = 0; j < entry->slots.size(); ++j) {
        if (entry->slots[j].action == action) {
            removeSlot(*entry, j);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    for (size_t j = 0; j < entry->slots.size(); ++j) removeSlot(*entry, j);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    for (size_t j = 0; j < entry->slots.size(); ++j) {
        Action* action = entry->slots[j].action;
        if (action && action->getTag() == tag) {
            removeSlot(*entry, j);
            break;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    for (size_t j = 0; j < entry->slots.size(); ++j) {
        Action* action = entry->slots[j].action;
        if (action && action->getTag() == tag) removeSlot(*entry, j);
    }
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = *m_entries[i];
        if (entry.removed) continue;
        for (size_t j = 0; j < entry.slots.size(); ++j) removeSlot(entry, j);
    }
}

void ActionManager::forgetTarget(Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    for (size_t j = 0; j < entry->slots.size(); ++j) removeSlot(*entry, j);
    // The address may soon belong to a new node: drop the lookup now, the entry at compaction.
    entry->removed = true;
    m_byTarget.erase(target);
    m_needsCompaction = true;
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = entryFor(target);
    if (!entry) return nullptr;
    for (const Slot& slot : entry->slots) {
        if (slot.action && slot.action->getTag() == tag) return slot.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = entryFor(target);
    if (!entry) return 0;
    return static_cast<size_t>(std::count_if(entry->slots.begin(), entry->slots.end(),
                                             [](const Slot& s) { return s.action != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t count = 0;
    for (const auto& entry : m_entries) {
        if (!entry->removed) count += getNumberOfRunningActionsInTarget(entry->target);
    }
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (target) makeEntry(target, true)->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    entry->paused = false;
    m_needsCompaction = true;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* entry = entryFor(target);
    return entry && entry->paused;
}

}  // namespace hop
