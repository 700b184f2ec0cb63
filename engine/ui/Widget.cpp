// The base of the interface widgets: touch handling with a hit test, pressed and enabled states, clicks.
#include "engine/ui/Widget.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/SpriteFrame.h"
#include "engine/scene2d/SpriteFrameCache.h"

namespace hop {

Widget* Widget::create() {
    return createAutoreleased(new Widget(), [](Widget* w) { return w->init(); });
}

Widget::Widget() = default;

// The listener's callbacks hold a bare pointer to this widget, so it must be unregistered before
// the widget goes.
Widget::~Widget() { unregisterListener(); }

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void Widget::onEnter() {
    Node::onEnter();
    // A removal with cleanup drops the node's listeners; a widget added again keeps its touch.
    if (m_touchEnabled && m_listener && !m_listener->isRegistered()) {
        m_eventDispatcher->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    }
}

void Widget::onExit() {
    // A widget that leaves in mid-press may not hear the touch end. A leftover id would make
    // onTouchBegan refuse later touches.
    m_touchId = -1;
    m_touchCancelled = false;
    setHighlighted(false);
    Node::onExit();
}

// ---- Touch -----------------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    // Without this, enabling twice would register a second listener and lose hold of the first.
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    if (enabled) {
        registerListener();
    } else {
        unregisterListener();
    }
}

void Widget::registerListener() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(m_swallowTouches);
    // The listener dies with this widget (the dispatcher drops a node's listeners), so `this` is valid.
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    m_listener = RefPtr<EventListenerTouchOneByOne>(listener);
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void Widget::unregisterListener() {
    if (!m_listener) return;
    // onEnter shows that a listener can be held but no longer registered, so the dispatcher is
    // asked to remove it only if it still is.
    if (m_listener->isRegistered()) m_eventDispatcher->removeEventListener(m_listener.get());
    m_listener = RefPtr<EventListenerTouchOneByOne>();
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallowTouches = swallow;
    // A listener copies the flag when it is made, so an existing one has to be told of the change.
    if (m_listener) m_listener->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in the widget's own space keeps the hit area right when it or a parent is moved,
    // scaled or rotated.
    Vec2 local = convertToNodeSpace(worldPoint);
    Rect bounds(0.0f, 0.0f, getContentSize().width, getContentSize().height);
    return bounds.contains(local);
}

// Keeps an item scrolled out of a list's rectangle from being pressed where it cannot be seen. The
// walk goes up to the root, so several clipping parents must all contain the point.
bool Widget::isClippedAt(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingEnabled() && !w->hitTest(worldPoint)) return true;
    }
    return false;
}

bool Widget::isVisibleUpToRoot() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Passes over plain nodes in between. An item's direct parent is the list's container, yet this
// finds the list.
Widget* Widget::getParentWidget() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    }
    return nullptr;
}

bool Widget::onTouchBegan(Touch* touch) {
    // One finger at a time: a second finger on a held button is not a second press.
    if (m_touchId >= 0 || !m_enabled || !m_touchEnabled || !isVisibleUpToRoot()) return false;
    m_touchCancelled = false;
    Vec2 location = touch->getLocation();
    if (!hitTest(location) || isClippedAt(location)) return false;
    m_touchBeganPosition = m_touchMovePosition = location;
    m_touchId = touch->getId();
    setHighlighted(true);
    // The parent hears of the touch before this widget's own callback, so a list is already
    // tracking when that callback runs.
    propagate(TouchEventType::Began, touch);
    notify(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    m_touchMovePosition = touch->getLocation();
    // A cancelled touch still reaches the parent: the list that took it over keeps scrolling.
    if (!m_touchCancelled) setHighlighted(hitTest(m_touchMovePosition) && !isClippedAt(m_touchMovePosition));
    propagate(TouchEventType::Moved, touch);
    // The flag is read again because a parent handling the move may have called cancelTouch on
    // this widget, which has then already sent Canceled.
    if (!m_touchCancelled) notify(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch) {
    m_touchEndPosition = touch->getLocation();
    m_touchId = -1;
    // Sent even for a cancelled touch: a list that took it over needs the end to stop tracking and
    // start its glide. For a tap, it also puts the list's SelectionEnded ahead of this widget's
    // click.
    propagate(TouchEventType::Ended, touch);
    if (m_touchCancelled) {  // the parent (a list view that scrolled) took the touch over
        m_touchCancelled = false;
        return;
    }
    // Read before the highlight is cleared. Sliding off and back on still clicks, since moves
    // restore the highlight; disabling the widget in mid-press clears it, and the release then
    // reports Canceled.
    bool inside = m_highlighted && hitTest(m_touchEndPosition) && !isClippedAt(m_touchEndPosition);
    setHighlighted(false);
    if (inside && m_enabled) {
        notify(TouchEventType::Ended);
        if (m_clickCallback) m_clickCallback(this);
    } else {
        notify(TouchEventType::Canceled);
    }
}

void Widget::onTouchCancelled(Touch* touch) {
    m_touchEndPosition = touch->getLocation();
    m_touchId = -1;
    setHighlighted(false);
    propagate(TouchEventType::Canceled, touch);
    // If cancelTouch has already reported Canceled, it is not reported twice.
    if (!m_touchCancelled) notify(TouchEventType::Canceled);
    m_touchCancelled = false;
}

// Lets a parent take over a press. m_touchId stays set, so the touch still belongs to this widget
// and its later events go on reaching the parent, while its own callbacks stay silent.
void Widget::cancelTouch() {
    if (m_touchCancelled) return;
    m_touchCancelled = true;
    setHighlighted(false);
    notify(TouchEventType::Canceled);
}

void Widget::notify(TouchEventType type) {
    if (m_touchCallback) m_touchCallback(this, type);
}

void Widget::propagate(TouchEventType type, Touch* touch) {
    if (!m_propagateTouchEvents) return;
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, this, touch);
}

// By default an event climbs to the next widget with its first sender unchanged. A widget that has
// propagation switched off ends the climb.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!m_propagateTouchEvents) return;
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, sender, touch);
}

// ---- States ----------------------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Set directly rather than through setHighlighted, so onPressStateChanged runs once for both
    // changes.
    if (!enabled) m_highlighted = false;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    onPressStateChanged();
}

// ---- Pictures --------------------------------------------------------------------------------------

SpriteFrame* Widget::findPicture(const std::string& name, TextureSource source) {
    // An empty name gives null without a warning.
    if (name.empty()) return nullptr;
    if (source == TextureSource::SpriteFrame) {
        SpriteFrame* frame = SpriteFrameCache::getInstance().findFrame(name);
        if (!frame) logWarning("Widget: no sprite frame [%s]", name.c_str());
        return frame;
    }
    Texture2D* texture = TextureCache::getInstance().addImage(name);
    if (!texture) {
        logWarning("Widget: cannot load picture [%s]", name.c_str());
        return nullptr;
    }
    // A file's texture is wrapped in a frame covering all of it, so callers handle both sources
    // alike.
    return SpriteFrame::create(texture, Rect(0.0f, 0.0f, float(texture->getWidth()), float(texture->getHeight())));
}

}  // namespace hop
