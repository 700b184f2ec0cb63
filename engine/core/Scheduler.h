// Runs per-frame updates and timers for paused or running targets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"

namespace hop {

class Node;

/// A target is any object identified by its address (nodes, the action manager). A timer may name an
/// owner node that the scheduler retains, with its ancestors, while its callback runs, so a node
/// removed in its own callback lives until the callback returns.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    /// Priority of the engine's own per-frame work (the action manager): runs before everything else.
    static constexpr int PRIORITY_SYSTEM = -2147483647 - 1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Advances every running update and timer by dt: updates by priority (lower first, ties in the
    /// order scheduled), then timers in the order scheduled. What is scheduled during a tick starts
    /// with the next tick.
    void update(float dt);

    // ---- Per-frame updates -------------------------------------------------------------------
    /// Calls the callback every frame for the target (one update per target; again replaces it).
    /// paused applies when the target is new to the scheduler; otherwise its pause state holds.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback,
                        Node* owner = nullptr);
    void unscheduleUpdate(void* target);
    bool hasUpdate(void* target) const;

    // ---- Keyed timers ------------------------------------------------------------------------
    /// Runs the callback every interval seconds (0: every frame), first after delay (or after one
    /// interval when delay is 0), repeat + 1 times in all (REPEAT_FOREVER: until unscheduled).
    /// The same key on the same target replaces the timer. paused: as in scheduleUpdate().
    void schedule(Callback callback, void* target, const std::string& key, float interval,
                  unsigned repeat, float delay, bool paused, Node* owner = nullptr);
    /// Runs the callback once after delay seconds (0: on the next tick).
    void scheduleOnce(Callback callback, void* target, const std::string& key, float delay,
                      bool paused, Node* owner = nullptr);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    /// Removes every timer and the update of the target and forgets its pause state.
    void unscheduleAllForTarget(void* target);

    // ---- Pause and resume --------------------------------------------------------------------
    /// Pauses the target's updates and timers, including the ones scheduled while it is paused.
    void pauseTarget(void* target);
    /// Undoes pauseTarget().
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    /// Freezes every update and timer that exists now (the action manager's update included, so all
    /// actions stop) and returns the targets it froze. A timer scheduled afterwards runs: the
    /// count-down that ends a pause relies on it.
    std::set<void*> pauseAllTargets();
    /// Leaves the target's updates and timers running through pauseAllTargets() (a toast shown over
    /// a paused run still goes away). Kept until cleared or unscheduleAllForTarget().
    void setIgnoresPauseAll(void* target, bool ignores);
    /// Thaws what pauseAllTargets() froze for these targets; unknown targets are ignored.
    void resumeTargets(const std::set<void*>& targets);

    /// Multiplies every dt handed to update() (1 by default).
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

private:
    struct TargetState;
    struct Entry;

    TargetState* stateFor(void* target, bool pausedIfNew);
    TargetState* findState(void* target) const;
    void releaseStateIfUnused(void* target);
    Entry* findTimer(void* target, const std::string& key) const;
    void removeEntry(Entry* entry);
    void runEntry(Entry* entry, float dt);
    void insertUpdate(std::unique_ptr<Entry> entry);
    void compact();

    using TargetMap = std::unordered_map<void*, TargetState>;
    TargetMap m_targets;
    // Records of targets that went unused, kept for the next target: pausing and resuming nodes
    // (every node that leaves the tree is paused) allocates nothing once the peak is reached.
    std::vector<TargetMap::node_type> m_spareStates;
    std::vector<std::unique_ptr<Entry>> m_updates;  // sorted by priority, then order scheduled
    std::vector<std::unique_ptr<Entry>> m_timers;   // in order scheduled
    std::vector<std::unique_ptr<Entry>> m_pendingUpdates;  // scheduled during a tick
    uint64_t m_nextSequence = 0;
    bool m_ticking = false;
    bool m_needsCompaction = false;
    float m_timeScale = 1.0f;
};

}  // namespace hop
