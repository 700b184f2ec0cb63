// Delivers touches, keys and named custom events to listeners, in priority order, synchronously.
#include "engine/core/EventDispatcher.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/NodeHold.h"
#include "engine/core/Touch.h"

#include <algorithm>

namespace hop {
namespace {

// Fixed priorities below 0 come first, scene-graph listeners next, fixed priorities above 0 last.
int groupOf(const EventListener* l) {
    // A tied node decides the group before the priority is looked at: priority -5 without a node
    // gives 0, any listener with a node gives 1, priority 3 without a node gives 2.
    if (l->getAssociatedNode()) return 1;
    return l->getFixedPriority() < 0 ? 0 : 2;
}

// Tested just before each call and not when the list is collected, so a removal, pause or disable
// made by an earlier callback takes effect within the same dispatch.
bool isLive(const EventListener* l) { return l->isRegistered() && !l->isPaused() && l->isEnabled(); }

}  // namespace

EventDispatcher::EventDispatcher() = default;

// Going through unregister gives back the list's reference to each listener and also clears its
// registered flag and node pointer, so a listener someone else still holds does not look
// registered afterwards.
EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// ---- Registration ----------------------------------------------------------------------------

EventDispatcher::ListenerList* EventDispatcher::listFor(const EventListener* listener) {
    switch (listener->getKind()) {
        case EventListener::Kind::TouchOneByOne: return &m_touchOneByOne;
        case EventListener::Kind::TouchAllAtOnce: return &m_touchAllAtOnce;
        case EventListener::Kind::Keyboard: return &m_keyboard;
        case EventListener::Kind::Custom:
            // The subscript creates an empty list for a name seen for the first time, which
            // registration relies on; unregister erases the entry again with its last listener.
            // Pointers to unordered_map values survive a rehash, so the returned address holds
            // until that entry is erased.
            return &m_custom[static_cast<const EventListenerCustom*>(listener)->getEventName()];
    }
    return nullptr;
}

void EventDispatcher::registerListener(EventListener* listener) {
    // This reference belongs to the list and is given back at the end of unregister. The node must
    // be set on the listener before this call, because the per-node index below is filled from it.
    listener->retain();
    listener->m_registered = true;
    // The number only grows, so listeners that tie on everything else are heard in the order they
    // were registered.
    listener->m_sequence = m_nextSequence++;
    listFor(listener)->listeners.push_back(listener);
    if (listener->m_node) m_byNode[listener->m_node].push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    HOP_ASSERT(listener != nullptr && node != nullptr,
               "EventDispatcher::addEventListenerWithSceneGraphPriority: null listener or node");
    if (!listener || !node) return;
    HOP_ASSERT(!listener->m_registered, "EventDispatcher: listener registered twice");
    if (listener->m_registered) return;
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    // A listener added to a node that is not running yet starts paused and hears nothing until
    // resumeEventListenersForTarget reaches that node.
    listener->m_paused = !node->isRunning();
    registerListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    HOP_ASSERT(listener != nullptr, "EventDispatcher::addEventListenerWithFixedPriority: null listener");
    if (!listener) return;
    HOP_ASSERT(!listener->m_registered, "EventDispatcher: listener registered twice");
    if (listener->m_registered) return;
    HOP_ASSERT(priority != 0, "EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
    listener->m_node = nullptr;
    // If execution continues past the assertion, 0 becomes 1, which keeps the listener in the
    // group after the scene-graph listeners.
    listener->m_fixedPriority = priority == 0 ? 1 : priority;
    // Unregistering leaves the pause flag as it was, so a listener once tied to a paused node
    // would stay silent here without this reset.
    listener->m_paused = false;
    registerListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    // The created listener is autoreleased; the reference taken by registration is what keeps it
    // alive once the pool drains. The returned pointer is therefore good while the listener stays
    // registered, unless the caller retains it.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::unregister(EventListener* listener) {
    // Makes a second removal a no-op, so the list's single reference is never released twice.
    if (!listener->m_registered) return;
    listener->m_registered = false;
    // A dispatch in progress works on its own ordered copy; it skips unregistered listeners.
    ListenerList* list = listFor(listener);
    list->listeners.erase(std::remove(list->listeners.begin(), list->listeners.end(), listener),
                          list->listeners.end());
    if (listener->getKind() == EventListener::Kind::Custom && list->listeners.empty()) {
        // The list pointer taken above dangles after this erase. The key is the listener's own
        // string, so the listener must still be alive here.
        m_custom.erase(static_cast<EventListenerCustom*>(listener)->getEventName());
    }
    if (Node* node = listener->m_node) {
        auto it = m_byNode.find(node);
        if (it != m_byNode.end()) {
            auto& own = it->second;
            own.erase(std::remove(own.begin(), own.end(), listener), own.end());
            // Empty entries are dropped so that the index holds just the nodes that have
            // listeners; visitForOrder uses that to decide which nodes get a number.
            if (own.empty()) m_byNode.erase(it);
        }
        // The node is not retained by the listener, so the pointer must not outlast the
        // registration.
        listener->m_node = nullptr;
    }
    // This may destroy the listener, so it comes last and nothing may touch the listener after it.
    listener->release();
}

void EventDispatcher::removeListeners(const std::vector<EventListener*>& listeners) {
    // Callers pass a copy, because unregister erases from the very lists and index entries the
    // listeners were gathered from.
    for (EventListener* l : listeners) unregister(l);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) unregister(listener);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    auto it = m_custom.find(eventName);
    if (it == m_custom.end()) return;
    removeListeners(std::vector<EventListener*>(it->second.listeners));
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = m_byNode.find(node);
    // Removing the last listener erases the entry that the iterator points to, so the iterator is
    // not used again after this.
    if (it != m_byNode.end()) removeListeners(std::vector<EventListener*>(it->second));
    if (!recursive) return;
    for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeAllEventListeners() {
    // Gathers all four kinds into one copy first, since removing custom listeners erases entries
    // from the map that is walked below.
    std::vector<EventListener*> all(m_touchOneByOne.listeners);
    all.insert(all.end(), m_touchAllAtOnce.listeners.begin(), m_touchAllAtOnce.listeners.end());
    all.insert(all.end(), m_keyboard.listeners.begin(), m_keyboard.listeners.end());
    for (auto& item : m_custom) all.insert(all.end(), item.second.listeners.begin(), item.second.listeners.end());
    removeListeners(all);
}

void EventDispatcher::setPausedForNode(Node* node, bool paused, bool recursive) {
    if (!node) return;
    auto it = m_byNode.find(node);
    if (it != m_byNode.end()) {
        // The pause is a plain flag and not a count: two pauses are undone by one resume. Only
        // listeners registered at this moment are touched.
        for (EventListener* l : it->second) l->m_paused = paused;
    }
    if (!recursive) return;
    for (Node* child : node->getChildren()) setPausedForNode(child, paused, true);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    setPausedForNode(node, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    setPausedForNode(node, false, recursive);
}

bool EventDispatcher::hasCustomEventListeners(const std::string& eventName) const {
    // Uses find and not the subscript, so asking about an unknown name does not create an entry
    // for it.
    auto it = m_custom.find(eventName);
    return it != m_custom.end() && !it->second.listeners.empty();
}

size_t EventDispatcher::getListenerCount() const {
    size_t count = m_touchOneByOne.listeners.size() + m_touchAllAtOnce.listeners.size() +
                   m_keyboard.listeners.size();
    for (const auto& item : m_custom) count += item.second.listeners.size();
    return count;
}

// ---- Ordering --------------------------------------------------------------------------------

void EventDispatcher::computeSceneGraphOrder() {
    // Rebuilt from nothing each time, so moved, added or reordered nodes are picked up. With no
    // running scene the map stays empty and every node counts as 0.
    m_nodeOrder.clear();
    m_visitCounter = 0;
    if (Scene* scene = Director::getInstance()->getRunningScene()) visitForOrder(scene);
}

void EventDispatcher::visitForOrder(Node* node) {
    // The drawing order: children behind (z < 0), the node, then the children in front.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    // Takes the run of negative children at the front, so it depends on the sort above. With
    // listening leaf children at z -1, 0 and 2, the numbers are: child -1 gets 1, the node 2,
    // child 0 gets 3, child 2 gets 4.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitForOrder(children[i]);
    // Numbers start at 1, which leaves 0 free to mean a node outside the running scene. Nodes
    // without listeners are walked but use up no number.
    if (m_byNode.count(node)) m_nodeOrder[node] = ++m_visitCounter;
    for (; i < children.size(); ++i) visitForOrder(children[i]);
}

void EventDispatcher::collectOrdered(const ListenerList& list, Buffer& out) {
    out.assign(list.listeners.begin(), list.listeners.end());
    bool hasSceneGraph = false;
    for (EventListener* l : out) hasSceneGraph = hasSceneGraph || l->m_node;
    // The walk covers the whole scene tree, so it is skipped when the list holds only
    // fixed-priority listeners.
    if (hasSceneGraph) computeSceneGraphOrder();
    auto orderOf = [this](const Node* n) {
        auto it = m_nodeOrder.find(n);
        return it == m_nodeOrder.end() ? uint64_t(0) : it->second;
    };
    // std::sort is not stable, so the comparison must settle ties itself; the unique registration
    // number at the end does that, also for several listeners on one node.
    std::sort(out.begin(), out.end(), [&](const EventListener* a, const EventListener* b) {
        const int ga = groupOf(a), gb = groupOf(b);
        if (ga != gb) return ga < gb;
        if (ga == 1 && a->m_node != b->m_node) {
            // The node drawn in front hears first: higher global z, then later in drawing order.
            const float za = a->m_node->getGlobalZOrder(), zb = b->m_node->getGlobalZOrder();
            // Global z outweighs the drawing order: a node with global z 1 and order 3 hears
            // before one with global z 0 and order 9.
            if (za != zb) return za > zb;
            const uint64_t oa = orderOf(a->m_node), ob = orderOf(b->m_node);
            if (oa != ob) return oa > ob;
        } else if (ga != 1 && a->m_fixedPriority != b->m_fixedPriority) {
            return a->m_fixedPriority < b->m_fixedPriority;
        }
        return a->m_sequence < b->m_sequence;
    });
    // These references keep a listener's memory valid while the buffer lists it, even if a
    // callback unregisters it. returnBuffer gives them back.
    for (EventListener* l : out) l->retain();
}

EventDispatcher::Buffer& EventDispatcher::borrowBuffer() {
    // The first dispatch uses buffer 0; one started from inside its callback finds depth 1 and
    // takes buffer 1, leaving the outer loop's list alone. Growing a deque at its end does not
    // move existing elements, so the outer reference stays valid.
    if (m_depth == m_buffers.size()) m_buffers.emplace_back();
    return m_buffers[m_depth++];
}

void EventDispatcher::returnBuffer(Buffer& buffer) {
    // Release after the loop: a listener removed during the dispatch dies here, not mid-call.
    for (EventListener* l : buffer) l->release();
    buffer.clear();
    // Lowered only after the releases: destroying a listener destroys what its callbacks captured,
    // and a dispatch started from there must not be handed the buffer still being walked. Buffers
    // must be returned in the reverse order of borrowing.
    --m_depth;
}

// ---- Dispatching -----------------------------------------------------------------------------

void EventDispatcher::dispatchList(const ListenerList& list, Event& event,
                                   const std::function<void(EventListener*)>& call) {
    Buffer& ordered = borrowBuffer();
    // The list is read only here, before any callback runs. A callback may thus change it, or even
    // erase its map entry, without disturbing the loop below.
    collectOrdered(list, ordered);
    for (EventListener* l : ordered) {
        if (!isLive(l)) continue;  // removed or paused by an earlier callback of this dispatch
        NodeHold hold(l->m_node);  // a node removed in its own handler lives until it returns
        event.setCurrentTarget(l->m_node);
        call(l);
        // Leaves the loop and not the function, so that the buffer is still returned and its
        // references released.
        if (event.isStopped()) break;
    }
    returnBuffer(ordered);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName) {
    if (!m_enabled) return;
    if (m_customObserver) m_customObserver(eventName);
    // Looked up after the observer has run, so listeners the observer adds or removes are taken
    // into account.
    auto it = m_custom.find(eventName);
    if (it == m_custom.end()) return;
    const std::string name = eventName;  // the caller's string may belong to a listener that goes
    EventCustom event(name);
    dispatchList(it->second, event, [&event](EventListener* l) {
        auto* custom = static_cast<EventListenerCustom*>(l);
        if (custom->m_callback) custom->m_callback(&event);
    });
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!m_enabled || m_keyboard.listeners.empty()) return;
    EventKeyboard event(code, pressed);
    dispatchList(m_keyboard, event, [&event, code, pressed](EventListener* l) {
        auto* keyboard = static_cast<EventListenerKeyboard*>(l);
        auto& handler = pressed ? keyboard->onKeyPressed : keyboard->onKeyReleased;
        if (handler) handler(code, &event);
    });
}

void EventDispatcher::dispatchTouchesBegan(const std::vector<Touch*>& t) { dispatchTouches(EventTouch::Phase::Began, t); }
void EventDispatcher::dispatchTouchesMoved(const std::vector<Touch*>& t) { dispatchTouches(EventTouch::Phase::Moved, t); }
void EventDispatcher::dispatchTouchesEnded(const std::vector<Touch*>& t) { dispatchTouches(EventTouch::Phase::Ended, t); }
void EventDispatcher::dispatchTouchesCancelled(const std::vector<Touch*>& t) {
    dispatchTouches(EventTouch::Phase::Cancelled, t);
}

void EventDispatcher::dispatchTouches(EventTouch::Phase phase, const std::vector<Touch*>& touches) {
    if (!m_enabled || touches.empty()) return;
    using Phase = EventTouch::Phase;
    std::vector<Touch*> unswallowed;

    // One touch at a time, to the listeners that claim it.
    Buffer& ordered = borrowBuffer();
    // One snapshot serves every touch of this call: a listener added by a handler is not called
    // for the remaining touches in this pass.
    collectOrdered(m_touchOneByOne, ordered);
    for (Touch* touch : touches) {
        if (!touch) continue;
        const int id = touch->getId();
        if (phase == Phase::Began) {
            // A touch id is reused by the next touch: forget claims that never saw their end.
            for (EventListener* l : ordered) {
                auto& ids = static_cast<EventListenerTouchOneByOne*>(l)->m_claimedIds;
                ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
            }
        }
        // Each touch gets its own event, so stopping one touch does not stop the next. The event
        // still lists all touches of the phase, not just this one.
        EventTouch event(phase, touches);
        bool swallowed = false;
        for (EventListener* l : ordered) {
            if (!isLive(l)) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
            NodeHold hold(listener->m_node);
            event.setCurrentTarget(listener->m_node);
            bool claimed = false;
            if (phase == Phase::Began) {
                claimed = listener->onTouchBegan && listener->onTouchBegan(touch, &event);
                // The claim is recorded after the handler returns, so hasClaimed is still false
                // for this touch inside onTouchBegan.
                if (claimed) listener->m_claimedIds.push_back(id);
            } else if (listener->hasClaimed(id)) {
                claimed = true;
                // Ended and cancelled drop the claim before their handler runs; moved keeps it for
                // the later phases.
                if (phase != Phase::Moved) {
                    auto& ids = listener->m_claimedIds;
                    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
                }
                const auto& handler = phase == Phase::Moved   ? listener->onTouchMoved
                                      : phase == Phase::Ended ? listener->onTouchEnded
                                                              : listener->onTouchCancelled;
                if (handler) handler(touch, &event);
            }
            // Both are needed: a claim without swallowing lets the touch travel on, and several
            // listeners may then claim it. Since claims last across phases, a swallowing listener
            // cuts off the moves and the end of its touch too.
            if (claimed && listener->m_swallow) {
                swallowed = true;
                break;
            }
            // Stopping ends the one-by-one round for this touch but does not count as swallowing,
            // so the touch still goes to the all-at-once listeners.
            if (event.isStopped()) break;
        }
        if (!swallowed) unswallowed.push_back(touch);
    }
    // Returned before the second pass, so dispatchList below can reuse the same buffer at the same
    // depth.
    returnBuffer(ordered);

    // All touches at once: whatever no one-by-one listener swallowed.
    if (unswallowed.empty() || m_touchAllAtOnce.listeners.empty()) return;
    // The event keeps a reference to this vector, which therefore has to stay alive and unchanged
    // until the dispatch ends. One event serves all the touches here, so stopping it ends the
    // whole pass.
    EventTouch event(phase, unswallowed);
    dispatchList(m_touchAllAtOnce, event, [&](EventListener* l) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
        const auto& handler = phase == Phase::Began   ? listener->onTouchesBegan
                              : phase == Phase::Moved ? listener->onTouchesMoved
                              : phase == Phase::Ended ? listener->onTouchesEnded
                                                      : listener->onTouchesCancelled;
        if (handler) handler(unswallowed, &event);
    });
}

}  // namespace hop
