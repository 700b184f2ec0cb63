// Delivers touches, keys and named custom events to listeners, in priority order, synchronously.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace hop {

class Node;
class Touch;

/// Listeners may be added or removed from inside any callback: a dispatch goes to the listeners
/// registered when it began, minus those removed since. Listeners tied to a node are paused while
/// the node is paused or out of the running scene and are dropped when the node is cleaned up or
/// dies; while a callback runs, its listener and node are retained.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // ---- Registration ------------------------------------------------------------------------
    /// Registers a listener tied to a node: ordered by drawing order, the node drawn in front first.
    /// A listener registered already, or a null node, is refused with an assertion.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers a listener with a fixed priority (not 0): lower values hear first; below 0 before
    /// the scene-graph listeners, above 0 after them; equal values in registration order.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    /// Registers a custom-event listener at fixed priority 1 and returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);
    /// Removes one listener; an unknown or removed listener is ignored.
    void removeEventListener(EventListener* listener);
    /// Removes every listener of this custom event name.
    void removeCustomEventListeners(const std::string& eventName);
    /// Removes every listener tied to the node (and, with recursive, to its descendants).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    /// Removes every listener of every kind.
    void removeAllEventListeners();

    /// Pauses the listeners tied to the node (it left the running scene or was paused).
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    /// Turns all dispatching on or off (on by default).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // ---- Dispatching -------------------------------------------------------------------------
    /// Calls every listener of the name in order before returning; an unknown name does nothing.
    void dispatchCustomEvent(const std::string& eventName);
    void dispatchTouchesBegan(const std::vector<Touch*>& touches);
    void dispatchTouchesMoved(const std::vector<Touch*>& touches);
    void dispatchTouchesEnded(const std::vector<Touch*>& touches);
    void dispatchTouchesCancelled(const std::vector<Touch*>& touches);
    void dispatchTouches(EventTouch::Phase phase, const std::vector<Touch*>& touches);
    /// A key went down (pressed) or up.
    void dispatchKey(KeyCode code, bool pressed);

    /// Sees the name of every custom event dispatched while dispatching is on, listened to or not,
    /// before its listeners run; the scenario harness records events with it. Empty: none.
    void setCustomEventObserver(std::function<void(const std::string&)> observer) {
        m_customObserver = std::move(observer);
    }

    /// Whether any listener of the custom event name is registered.
    bool hasCustomEventListeners(const std::string& eventName) const;
    /// The number of registered listeners of every kind.
    size_t getListenerCount() const;

private:
    struct ListenerList {
        std::vector<EventListener*> listeners;  // each held by one reference
    };

    using Buffer = std::vector<EventListener*>;

    ListenerList* listFor(const EventListener* listener);
    void registerListener(EventListener* listener);
    void unregister(EventListener* listener);
    /// Fills `out` with the list's listeners in dispatch order, each retained.
    void collectOrdered(const ListenerList& list, Buffer& out);
    void computeSceneGraphOrder();
    void visitForOrder(Node* node);
    /// Runs `call` for each live listener of the list in order, until the event is stopped.
    void dispatchList(const ListenerList& list, Event& event,
                      const std::function<void(EventListener*)>& call);
    Buffer& borrowBuffer();
    void returnBuffer(Buffer& buffer);
    void setPausedForNode(Node* node, bool paused, bool recursive);
    void removeListeners(const std::vector<EventListener*>& listeners);

    ListenerList m_touchOneByOne;
    ListenerList m_touchAllAtOnce;
    ListenerList m_keyboard;
    std::unordered_map<std::string, ListenerList> m_custom;
    std::unordered_map<const Node*, std::vector<EventListener*>> m_byNode;  // not held (lists hold)
    std::unordered_map<const Node*, uint64_t> m_nodeOrder;  // drawing order of listening nodes
    uint64_t m_visitCounter = 0;
    uint64_t m_nextSequence = 0;
    std::deque<Buffer> m_buffers;  // one per nesting depth, reused; a deque keeps them in place
    size_t m_depth = 0;
    bool m_enabled = true;
    std::function<void(const std::string&)> m_customObserver;
};

}  // namespace hop
