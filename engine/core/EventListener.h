// Listeners: the callbacks a dispatcher calls for touches, keys and custom events.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/RefCounted.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hop {

class EventDispatcher;
class Node;

/// Base of every listener. A listener is registered once, either with a node (scene-graph
/// priority: the node drawn in front hears first; paused while the node is out of the running
/// scene; gone when the node goes) or with a fixed priority (lower first; below 0 before the
/// scene-graph listeners, above 0 after them).
class EventListener : public RefCounted {
public:
    enum class Kind { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    Kind getKind() const { return m_kind; }
    /// A disabled listener is skipped.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /// Whether the dispatcher holds it now.
    bool isRegistered() const { return m_registered; }
    /// The node it is tied to (scene-graph priority), or null.
    Node* getAssociatedNode() const { return m_node; }
    int getFixedPriority() const { return m_fixedPriority; }
    bool isPaused() const { return m_paused; }

protected:
    explicit EventListener(Kind kind) : m_kind(kind) {}

private:
    friend class EventDispatcher;
    Kind m_kind;
    bool m_enabled = true;
    bool m_registered = false;
    bool m_paused = false;
    Node* m_node = nullptr;  // not held; the dispatcher drops the listener when the node goes
    int m_fixedPriority = 0;
    uint64_t m_sequence = 0;  // registration order
};

/// One touch at a time: a touch belongs to the listener whose began handler returned true for it;
/// later phases of that touch go to it. With swallowing, a claimed touch reaches no one after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }
    /// Whether the listener claimed the touch with this id.
    bool hasClaimed(int touchId) const;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    bool m_swallow = false;
    std::vector<int> m_claimedIds;
};

/// All touches of a phase at once: the touches no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

/// Key presses and releases.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

/// A named custom event.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return m_eventName; }

private:
    friend class EventDispatcher;
    EventListenerCustom(const std::string& name, std::function<void(EventCustom*)> callback)
        : EventListener(Kind::Custom), m_eventName(name), m_callback(std::move(callback)) {}
    std::string m_eventName;
    std::function<void(EventCustom*)> m_callback;
};

}  // namespace hop
