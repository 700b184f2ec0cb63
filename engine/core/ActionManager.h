// Steps every running action once per frame, per target, and pauses or stops them by target and tag.
#pragma once

#include "engine/core/ObjectPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace hop {

class Action;
class Node;

/// Holds the running actions of every node. The director's scheduler calls update() each frame at
/// system priority, so pausing all scheduler targets stops every action. While an action steps, its
/// target and the action itself stay alive: a node removed in its own action callback lives until
/// the step returns. Actions started during update() take their first step on the next frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts the action on the target (holding a reference until it ends or is removed).
    /// paused applies when the target is new to the manager; otherwise its pause state holds.
    void addAction(Action* action, Node* target, bool paused);
    /// Steps every action of every running target by dt.
    void update(float dt);

    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    /// Removes the first action of the target with this tag.
    void removeActionByTag(int tag, Node* target);
    /// Removes every action of the target with this tag.
    void removeAllActionsByTag(int tag, Node* target);
    /// Removes every action of every target.
    void removeAllActions();
    /// Removes the target's actions and forgets its pause state (a node going away).
    void forgetTarget(Node* target);

    /// The first running action of the target with this tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

private:
    struct Slot {
        Action* action;  // held; null once removed during an update
        uint64_t addedTick;
    };
    /// A node's slots: two in the entry itself (most nodes run one or two actions at a time), more
    /// in a block of the object pool, where all of them then live. An entry is one cache line.
    class SlotList {
    public:
        SlotList() = default;
        SlotList(const SlotList&) = delete;
        SlotList& operator=(const SlotList&) = delete;
        ~SlotList();
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Slot& operator[](size_t i) { return data()[i]; }
        const Slot* begin() const { return data(); }
        const Slot* end() const { return data() + m_size; }
        void push_back(const Slot& slot);
        /// Drops the emptied slots, keeping the order of the others.
        void removeEmpty();
        void clear() { m_size = 0; }  // the block, if any, is kept for the next actions

    private:
        Slot* data() { return m_spill ? m_spill : m_inline; }
        const Slot* data() const { return m_spill ? m_spill : m_inline; }
        Slot m_inline[2];
        Slot* m_spill = nullptr;  // from the object pool, m_capacity slots
        uint32_t m_size = 0;
        uint32_t m_capacity = 2;
    };
    struct Entry : PooledRecord {
        Node* target;  // not held: the node forgets itself here before it dies
        SlotList slots;
        bool paused = false;
        bool removed = false;
        bool halted() const { return paused | removed; }  // one test on the path of every step
    };

    Entry* entryFor(const Node* target) const;
    Entry* makeEntry(Node* target, bool paused);
    void dropLookup(const Node* target, const Entry* entry);
    void removeSlot(Entry& entry, size_t index);
    void compact();

    using TargetMap = std::unordered_map<const Node*, Entry*>;
    TargetMap m_byTarget;
    std::vector<std::unique_ptr<Entry>> m_entries;  // in order of first action
    // Entries and lookup records of targets that went away, kept for the next ones: a node paused
    // as it leaves the tree and dropped later allocates nothing once the peak is reached.
    std::vector<std::unique_ptr<Entry>> m_spareEntries;
    std::vector<TargetMap::node_type> m_spareLookups;
    uint64_t m_tick = 0;
    Action* m_stepping = nullptr;    // the action whose step is running
    bool m_steppingRemoved = false;  // its slot went during the step; its reference is still to drop
    bool m_updating = false;
    bool m_needsCompaction = false;
};

}  // namespace hop
