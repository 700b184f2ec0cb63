// Runs per-frame updates and timers for paused or running targets.
#include "engine/core/Scheduler.h"

#include "engine/core/Log.h"
#include "engine/core/NodeHold.h"
#include "engine/core/ObjectPool.h"

#include <algorithm>
#include <cmath>

namespace hop {
namespace {

// Accumulated frame times are compared with this tolerance, so 60 steps of 1/60 s make a second.
constexpr double TIME_EPSILON = 1e-6;

}  // namespace

// One scheduled callback, either a per-frame update or a keyed timer. The vectors of the scheduler
// own it, while the target's TargetState points at it for lookups by address. Unscheduling marks
// it removed and unlinks it from that state at once, but its memory goes only in compact(), which
// waits until no tick is running. Three things can keep an entry from running: removed and frozen,
// which are its own, and paused, which belongs to the target.
struct Scheduler::Entry : PooledRecord {
    void* target = nullptr;
    Node* owner = nullptr;  // retained while the callback runs; not held otherwise
    Callback callback;
    bool isUpdate = false;
    bool removed = false;
    bool frozen = false;  // frozen by pauseAllTargets()
    // updates
    int priority = 0;
    // Taken from a counter that only grows, so it orders updates of equal priority by the time
    // they were scheduled.
    uint64_t sequence = 0;
    // timers
    std::string key;
    // The times are doubles although callers pass floats, so adding up many small frame times
    // loses less.
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    unsigned repeat = 0;
    // Compared with repeat after each run; repeat = 2 ends the timer when this reaches 3.
    unsigned timesRun = 0;
    bool waitingDelay = false;
};

// What the scheduler knows about one address. A record stays in m_targets while it carries a
// pause, an exemption, an update or a timer; after that releaseStateIfUnused() parks it for reuse.
struct Scheduler::TargetState {
    bool paused = false;
    bool ignoresPauseAll = false;  // left running by pauseAllTargets()
    Entry* update = nullptr;      // owned by m_updates / m_pendingUpdates
    std::vector<Entry*> timers;   // owned by m_timers
    bool isUnused() const { return !paused && !ignoresPauseAll && !update && timers.empty(); }
};

// Defined here, where Entry and TargetState are complete, because the header only declares them
// and destroying the unique_ptr vectors needs the full type.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Finds or makes the record of a target. pausedIfNew matters only for a new record; an existing
// one keeps its pause state.
Scheduler::TargetState* Scheduler::stateFor(void* target, bool pausedIfNew) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) return &it->second;
    if (m_spareStates.empty()) {
        it = m_targets.try_emplace(target).first;
    } else {
        // A spare record is unused (see isUnused): only its key changes; its timer list keeps
        // its storage.
        TargetMap::node_type spare = std::move(m_spareStates.back());
        m_spareStates.pop_back();
        spare.key() = target;
        it = m_targets.insert(std::move(spare)).position;
    }
    // Both ways of making a record end here, so a reused one cannot keep an old pause state.
    it->second.paused = pausedIfNew;
    return &it->second;
}

// The cast lets const queries share this lookup with the methods that change the record.
Scheduler::TargetState* Scheduler::findState(void* target) const {
    auto it = m_targets.find(target);
    return it == m_targets.end() ? nullptr : const_cast<TargetState*>(&it->second);
}

// Moves the whole map node to the spares without freeing it. A TargetState pointer held across
// this call may then name a parked record, so callers look the state up again before using it.
void Scheduler::releaseStateIfUnused(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end() && it->second.isUnused()) m_spareStates.push_back(m_targets.extract(it));
}

// A linear search through the target's own timers; removed ones have already left that list, so a
// match is always live.
Scheduler::Entry* Scheduler::findTimer(void* target, const std::string& key) const {
    TargetState* state = findState(target);
    if (!state) return nullptr;
    for (Entry* e : state->timers) {
        if (e->key == key) return e;
    }
    return nullptr;
}

// ---- Scheduling ------------------------------------------------------------------------------

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback,
                               Node* owner) {
    HOP_ASSERT(target != nullptr && callback, "Scheduler::scheduleUpdate: null target or callback");
    if (!target || !callback) return;
    TargetState* state = stateFor(target, paused);
    // One update per target: the old entry is marked removed first, so it does not run again even
    // if the replacement comes in the middle of a tick.
    if (state->update) removeEntry(state->update);
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->owner = owner;
    entry->callback = std::move(callback);
    entry->isUpdate = true;
    entry->priority = priority;
    entry->sequence = m_nextSequence++;
    state = stateFor(target, paused);  // removeEntry may have dropped an unused state
    state->update = entry.get();
    // Inserting into m_updates while update() walks it by index would shift entries, so one could
    // run twice in a tick.
    if (m_ticking) {
        m_pendingUpdates.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

// Finds the place by binary search. With (priority, sequence) pairs (0,1), (0,4), (10,2) in the
// list, a new (0,5) lands just before (10,2).
void Scheduler::insertUpdate(std::unique_ptr<Entry> entry) {
    auto position = std::upper_bound(
        m_updates.begin(), m_updates.end(), entry, [](const auto& a, const auto& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->sequence < b->sequence;
        });
    m_updates.insert(position, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    TargetState* state = findState(target);
    if (state && state->update) removeEntry(state->update);
}

// Also true for an update that is paused, frozen or still waiting in m_pendingUpdates.
bool Scheduler::hasUpdate(void* target) const {
    TargetState* state = findState(target);
    return state && state->update;
}

void Scheduler::schedule(Callback callback, void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused, Node* owner) {
    HOP_ASSERT(target != nullptr && callback, "Scheduler::schedule: null target or callback");
    if (!target || !callback) return;
    // Replacing a timer starts it afresh: elapsed time and run count begin at zero again.
    if (Entry* old = findTimer(target, key)) removeEntry(old);
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->owner = owner;
    entry->callback = std::move(callback);
    entry->key = key;
    entry->interval = std::max(0.0f, interval);
    entry->delay = std::max(0.0f, delay);
    entry->repeat = repeat;
    // Chooses what the first run waits for. With interval 2 and delay 0.5 the runs fall due at
    // 0.5, 2.5 and 4.5 seconds; with delay 0 they fall due at 2, 4 and 6.
    entry->waitingDelay = delay > 0.0f;
    stateFor(target, paused)->timers.push_back(entry.get());
    // Appended even during a tick: the tick only runs the timers that existed when it began.
    m_timers.push_back(std::move(entry));
}

void Scheduler::scheduleOnce(Callback callback, void* target, const std::string& key, float delay,
                             bool paused, Node* owner) {
    // With repeat 0 the first run already makes timesRun exceed repeat, so runEntry() removes the
    // timer after it.
    schedule(std::move(callback), target, key, 0.0f, 0, delay, paused, owner);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* e = findTimer(target, key)) removeEntry(e);
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    TargetState* state = findState(target);
    if (!state) return;
    // With the pause and the exemption cleared, the record can count as unused once its entries
    // are gone.
    state->paused = false;
    state->ignoresPauseAll = false;  // the address may soon belong to another object
    if (state->update) removeEntry(state->update);
    // removeEntry shrinks the list and may erase the state: work on a copy of the pointers.
    state = findState(target);
    if (state) {
        // Taking the list out first leaves the record without timers, so it can be parked while
        // the entries are still being marked.
        std::vector<Entry*> timers;
        timers.swap(state->timers);
        for (Entry* e : timers) {
            e->removed = true;
            m_needsCompaction = true;
        }
        releaseStateIfUnused(target);
    }
    if (!m_ticking) compact();
}

// Unlinks the entry from its target and marks it. Outside a tick compact() frees it before this
// returns, so the pointer must not be used afterwards; during a tick it stays valid until the tick
// ends.
void Scheduler::removeEntry(Entry* entry) {
    if (entry->removed) return;
    entry->removed = true;
    if (TargetState* state = findState(entry->target)) {
        if (state->update == entry) state->update = nullptr;
        auto& timers = state->timers;
        timers.erase(std::remove(timers.begin(), timers.end(), entry), timers.end());
        releaseStateIfUnused(entry->target);
    }
    m_needsCompaction = true;
    // A callback may be running right now (it unscheduled itself): free entries after the tick.
    if (!m_ticking) compact();
}

// Frees every entry marked removed. Callers make sure no tick is running, since update() walks
// these vectors by index and runEntry() still uses its entry after the callback.
void Scheduler::compact() {
    if (!m_needsCompaction) return;
    auto isRemoved = [](const std::unique_ptr<Entry>& e) { return e->removed; };
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), isRemoved), m_updates.end());
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), isRemoved), m_timers.end());
    m_pendingUpdates.erase(std::remove_if(m_pendingUpdates.begin(), m_pendingUpdates.end(), isRemoved),
                           m_pendingUpdates.end());
    m_needsCompaction = false;
}

// ---- Ticking ---------------------------------------------------------------------------------

void Scheduler::update(float dt) {
    HOP_ASSERT(!m_ticking, "Scheduler::update called from inside a scheduler callback");
    if (m_ticking) return;
    dt *= m_timeScale;
    // From here until the loops end, removals only mark entries and new updates go to
    // m_pendingUpdates.
    m_ticking = true;
    // Updates scheduled during the tick wait in m_pendingUpdates, so m_updates does not grow here.
    for (size_t i = 0; i < m_updates.size(); ++i) runEntry(m_updates[i].get(), dt);
    const size_t timerCount = m_timers.size();
    for (size_t i = 0; i < timerCount; ++i) runEntry(m_timers[i].get(), dt);
    m_ticking = false;
    for (auto& entry : m_pendingUpdates) {
        if (!entry->removed) insertUpdate(std::move(entry));
    }
    // Must come before compact(): the entries moved out above left null pointers here, and
    // compact() reads through every pointer in this list.
    m_pendingUpdates.clear();
    compact();
}

void Scheduler::runEntry(Entry* e, float dt) {
    // Checked at the moment of running, so a callback can stop an entry that comes later in the
    // same tick.
    if (e->removed || e->frozen) return;
    TargetState* state = findState(e->target);
    // Returning before elapsed is advanced makes a paused timer keep its progress and not catch up
    // on resuming.
    if (!state || state->paused) return;

    double fireDt = dt;
    bool last = false;
    if (!e->isUpdate) {
        e->elapsed += dt;
        const double due = e->waitingDelay ? e->delay : e->interval;
        if (e->elapsed + TIME_EPSILON < due) return;
        // The callback receives all the time accumulated, including what was carried over from the
        // run before, not just this frame's dt.
        fireDt = e->elapsed;
        e->elapsed = std::max(0.0, e->elapsed - due);
        e->waitingDelay = false;
        // At most one run per tick: a long frame does not replay the runs it missed.
        if (e->interval <= 0.0) {
            e->elapsed = 0.0;
        } else if (e->elapsed >= e->interval) {
            // Keeps the phase and drops whole missed intervals. With interval 0.5 and a frame of
            // 1.75, the timer runs once, 1.25 is left after subtracting, and 0.25 is carried on.
            e->elapsed = std::fmod(e->elapsed, e->interval);
        }
        ++e->timesRun;
        // For REPEAT_FOREVER the count is never compared, so its wrapping round does no harm.
        last = e->repeat != REPEAT_FOREVER && e->timesRun > e->repeat;
    }

    NodeHold hold(e->owner);  // a node removed in its own callback lives until it returns
    e->callback(static_cast<float>(fireDt));
    // If the callback replaced this timer under the same key, the entry is already marked removed
    // and this does nothing; the replacement stays.
    if (last) removeEntry(e);
}

// ---- Pause and resume ------------------------------------------------------------------------

void Scheduler::pauseTarget(void* target) {
    // Makes a record even for an unknown target, so that whatever is scheduled for it later starts
    // out paused.
    if (target) stateFor(target, true)->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    TargetState* state = findState(target);
    if (!state) return;
    state->paused = false;
    releaseStateIfUnused(target);
}

bool Scheduler::isTargetPaused(void* target) const {
    TargetState* state = findState(target);
    return state && state->paused;
}

// Read only when pauseAllTargets() runs; setting it later does not thaw entries already frozen.
void Scheduler::setIgnoresPauseAll(void* target, bool ignores) {
    if (!target) return;
    if (ignores) {
        stateFor(target, false)->ignoresPauseAll = true;
    } else if (TargetState* state = findState(target)) {
        state->ignoresPauseAll = false;
        releaseStateIfUnused(target);
    }
}

// Freezes entries, not targets, which is why something scheduled afterwards still runs. Entries
// frozen by an earlier call are passed over, so a target with nothing new to freeze is absent from
// the returned set.
std::set<void*> Scheduler::pauseAllTargets() {
    std::set<void*> frozenTargets;
    for (auto& item : m_targets) {
        TargetState& state = item.second;
        if (state.paused) continue;  // already paused on its own (a covered scene): not ours to resume
        if (state.ignoresPauseAll) continue;
        bool froze = false;
        if (state.update && !state.update->frozen) {
            state.update->frozen = true;
            froze = true;
        }
        for (Entry* e : state.timers) {
            if (!e->frozen) {
                e->frozen = true;
                froze = true;
            }
        }
        if (froze) frozenTargets.insert(item.first);
    }
    return frozenTargets;
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* target : targets) {
        TargetState* state = findState(target);
        if (!state) continue;
        // Entries scheduled since the freeze were never frozen, so clearing the flag leaves them
        // as they are.
        if (state->update) state->update->frozen = false;
        for (Entry* e : state->timers) e->frozen = false;
    }
}

}  // namespace hop
