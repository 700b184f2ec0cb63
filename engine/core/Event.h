// Events handed to listeners: touches, keys and named custom events.
#pragma once

#include <string>
#include <vector>

namespace hop {

class Node;
class Touch;

/// Key codes the platform maps its keys to; Back is the phone's back key (Escape or Backspace on
/// the desktop).
enum class KeyCode {
    None,
    Back,
    Menu,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
    /// The letter keys, in order (A + n is the n-th letter).
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Other,
};

/// Base of every event; a listener may stop it from reaching the listeners after it.
class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    explicit Event(Type type) : m_type(type) {}
    virtual ~Event() = default;

    Type getType() const { return m_type; }
    /// Listeners after the current one do not receive this event.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    /// The node of the listener now running (scene-graph listeners), or null.
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* node) { m_currentTarget = node; }

private:
    Type m_type;
    bool m_stopped = false;
    Node* m_currentTarget = nullptr;
};

/// A touch phase with the touches it concerns.
class EventTouch : public Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    EventTouch(Phase phase, const std::vector<Touch*>& touches)
        : Event(Type::Touch), m_phase(phase), m_touches(touches) {}
    Phase getPhase() const { return m_phase; }
    const std::vector<Touch*>& getTouches() const { return m_touches; }

private:
    Phase m_phase;
    const std::vector<Touch*>& m_touches;
};

/// A key going down or up.
class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), m_code(code), m_pressed(pressed) {}
    KeyCode getKeyCode() const { return m_code; }
    bool isPressed() const { return m_pressed; }

private:
    KeyCode m_code;
    bool m_pressed;
};

/// A named event; events of this engine carry no payload, so getUserData() is always null.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name) : Event(Type::Custom), m_name(name) {}
    const std::string& getEventName() const { return m_name; }
    void* getUserData() const { return nullptr; }

private:
    std::string m_name;
};

}  // namespace hop
