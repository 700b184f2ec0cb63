// The base of the interface widgets: touch handling with a hit test, pressed and enabled states, clicks.
#pragma once

#include "engine/core/Node.h"

#include <functional>
#include <string>

namespace hop {

class EventListenerTouchOneByOne;
class SpriteFrame;
class Touch;

/// Where a widget's picture comes from: an image file, or a frame of a loaded sprite sheet.
enum class TextureSource { File = 0, SpriteFrame = 1 };

/// A widget claims a touch that begins inside it (hitTest) while it is visible, enabled and touch
/// enabled, shows itself pressed while the touch stays inside, and reports a click when the touch
/// ends inside; it holds one touch at a time. Touches go on to the parent widget
/// (interceptTouchEvent), so a list view can scroll with a drag that began on one of its items and
/// cancel that item's click. Widgets cascade their colour and opacity to their children (their
/// pictures). Anchor (0.5, 0.5).
class Widget : public Node {
public:
    enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };
    using ClickCallback = std::function<void(Widget* sender)>;
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;

    /// An empty autoreleased widget; never null.
    static Widget* create();
    ~Widget() override;

    // ---- Touch ---------------------------------------------------------------------------------
    /// Turns touch handling on (a one-by-one listener at this node's drawing order) or off.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    /// Whether a touch this widget claims reaches no listener after it (true by default).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallowTouches; }
    /// Whether touches seen by this widget are also shown to the parent widget (true by default).
    void setPropagateTouchEvents(bool propagate) { m_propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return m_propagateTouchEvents; }
    /// Whether a touch beginning at this world point belongs to the widget: by default the point
    /// lies in the content rectangle (0, 0, content size), edges included. Derived buttons widen it.
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// Whether an ancestor that clips its children (a list view) hides this world point.
    bool isClippedAt(const Vec2& worldPoint) const;

    // ---- States --------------------------------------------------------------------------------
    /// A disabled widget claims no touch and shows its disabled look (buttons).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// Pressed: a claimed touch is down and inside the widget.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    /// Ends the claimed touch without a click (a list view that started scrolling calls it).
    void cancelTouch();

    // ---- Callbacks -----------------------------------------------------------------------------
    /// Called when a touch that began inside ends inside (replaces the previous callback).
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }
    /// Called at each phase of a claimed touch (replaces the previous callback).
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }
    /// Where the last claimed touch began, moved to and ended (world space).
    Vec2 getTouchBeganPosition() const { return m_touchBeganPosition; }
    Vec2 getTouchMovePosition() const { return m_touchMovePosition; }
    Vec2 getTouchEndPosition() const { return m_touchEndPosition; }

    /// Hears the touches of its descendant widgets (the default passes them to the parent widget).
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    /// The nearest ancestor that is a widget, or null.
    Widget* getParentWidget() const;
    /// Whether this widget clips its children to its content rectangle (list views do).
    virtual bool isClippingEnabled() const { return false; }

    /// The picture of a name: a file loaded through the texture cache, or a frame of the sprite
    /// frame cache; null (logged with the name) when it cannot be found.
    static SpriteFrame* findPicture(const std::string& name, TextureSource source);

    void onEnter() override;
    /// Forgets a touch in progress (the listener pauses with the widget and hears no end).
    void onExit() override;

protected:
    Widget();
    bool init() override;

    // Touch phases of the widget's own listener; derived widgets extend them.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    /// Runs when the pressed or enabled state changes; pictures follow it.
    virtual void onPressStateChanged() {}

private:
    void registerListener();
    void unregisterListener();
    void notify(TouchEventType type);
    void propagate(TouchEventType type, Touch* touch);
    bool isVisibleUpToRoot() const;

    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_propagateTouchEvents = true;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_touchCancelled = false;
    int m_touchId = -1;  // the touch this widget holds, or -1
    RefPtr<EventListenerTouchOneByOne> m_listener;
    ClickCallback m_clickCallback;
    TouchCallback m_touchCallback;
    Vec2 m_touchBeganPosition{0.0f}, m_touchMovePosition{0.0f}, m_touchEndPosition{0.0f};
};

}  // namespace hop
