// Steps every running action once per frame, per target, and pauses or stops them by target and tag.
#include "engine/core/ActionManager.h"

#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/NodeHold.h"

#include <algorithm>

namespace hop {

ActionManager::SlotList::~SlotList() {
    if (m_spill) ObjectPool::getInstance().deallocate(m_spill, m_capacity * sizeof(Slot));
}

void ActionManager::SlotList::push_back(const Slot& slot) {
    if (m_size == m_capacity) {
        const uint32_t capacity = m_capacity * 2;
        auto* grown = static_cast<Slot*>(ObjectPool::getInstance().allocate(capacity * sizeof(Slot)));
        std::copy(data(), data() + m_size, grown);
        if (m_spill) ObjectPool::getInstance().deallocate(m_spill, m_capacity * sizeof(Slot));
        m_spill = grown;
        m_capacity = capacity;
    }
    data()[m_size++] = slot;
}

void ActionManager::SlotList::removeEmpty() {
    Slot* slots = data();
    Slot* kept = std::remove_if(slots, slots + m_size, [](const Slot& s) { return !s.action; });
    m_size = static_cast<uint32_t>(kept - slots);
}

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() || it->second->removed ? nullptr : it->second;
}

ActionManager::Entry* ActionManager::makeEntry(Node* target, bool paused) {
    if (Entry* existing = entryFor(target)) return existing;
    std::unique_ptr<Entry> entry;
    if (m_spareEntries.empty()) {
        entry = std::make_unique<Entry>();
    } else {
        entry = std::move(m_spareEntries.back());
        m_spareEntries.pop_back();
        entry->removed = false;  // its slots were emptied when it was retired; their storage stays
    }
    entry->target = target;
    entry->paused = paused;
    Entry* raw = entry.get();
    m_entries.push_back(std::move(entry));
    auto it = m_byTarget.find(target);
    if (it != m_byTarget.end()) {
        it->second = raw;  // not expected: a retired entry leaves the lookup at once
    } else if (m_spareLookups.empty()) {
        m_byTarget.emplace(target, raw);
    } else {
        TargetMap::node_type lookup = std::move(m_spareLookups.back());
        m_spareLookups.pop_back();
        lookup.key() = target;
        lookup.mapped() = raw;
        m_byTarget.insert(std::move(lookup));
    }
    return raw;
}

void ActionManager::dropLookup(const Node* target, const Entry* entry) {
    auto it = m_byTarget.find(target);
    if (it != m_byTarget.end() && it->second == entry) m_spareLookups.push_back(m_byTarget.extract(it));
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
    // A node removed in its own action callback (with its ancestors) lives until the step returns:
    // the node is held for its steps, its ancestors (the same for a run of siblings) for the run.
    ChainHold ancestors;
    const uint64_t tick = m_tick;
    // Entries and slots added during the update are appended (indexes stay valid); their actions
    // carry this tick and are skipped.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry* entry = m_entries[i].get();
        if (entry->halted() || entry->slots.empty()) continue;
        ancestors.hold(entry->target->getParent());
        const RefPtr<Node> target(entry->target);
        for (size_t j = 0; j < entry->slots.size(); ++j) {
            const Slot slot = entry->slots[j];
            if (!slot.action || slot.addedTick == tick) continue;
            // The slot's reference keeps the action alive through its step: removing it meanwhile
            // (its callbacks stopping it, all of them, or forgetting the node) leaves the release
            // to this loop. No retain and release per step.
            Action* action = slot.action;
            m_stepping = action;
            action->step(dt);
            m_stepping = nullptr;
            if (m_steppingRemoved) {
                m_steppingRemoved = false;
                action->release();
            } else if (action->isDone() && !entry->removed && entry->slots[j].action == action) {
                removeSlot(*entry, j);
            }
            if (entry->halted()) break;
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
    if (action == m_stepping && !m_steppingRemoved) {
        m_steppingRemoved = true;  // released once its step returns
        return;
    }
    action->release();
}

// Runs at the end of update() only: tidying on every removal would make tearing down a large tree
// quadratic.
void ActionManager::compact() {
    if (!m_needsCompaction || m_updating) return;
    m_needsCompaction = false;
    for (auto& entry : m_entries) {
        SlotList& slots = entry->slots;
        slots.removeEmpty();
        if (slots.empty() && !entry->paused && !entry->removed) {
            entry->removed = true;
            dropLookup(entry->target, entry.get());
        }
    }
    // Removed entries are kept for reuse (emptied: a removed entry's slots are all gone), the
    // others keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->removed) {
            m_entries[i]->slots.clear();
            m_spareEntries.push_back(std::move(m_entries[i]));
        } else {
            if (kept != i) m_entries[kept] = std::move(m_entries[i]);
            ++kept;
        }
    }
    m_entries.resize(kept);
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
    dropLookup(target, entry);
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
