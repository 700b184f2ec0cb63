// A scrolling row (or column) of widgets: margins, gravity, drag scrolling with bounce, taps that select.
#include "engine/ui/ListView.h"

#include "engine/core/Touch.h"
#include "engine/render/GLDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/ui/NineSliceImage.h"

#include <algorithm>
#include <cmath>

namespace hop {

namespace {
constexpr float kOverscrollResistance = 0.5f;  // a drag past an end moves the list half as far
constexpr float kSpringRate = 12.0f;           // springing back closes this share of the gap per second
constexpr float kGlideDecay = 0.05f;           // a release's speed keeps this share after one second
constexpr float kMinGlideSpeed = 5.0f;         // points per second below which a glide stops
constexpr float kAssumedMoveInterval = 1.0f / 60.0f;  // touch moves arrive about once a frame
}  // namespace

ListView* ListView::create() {
    return createAutoreleased(new ListView(), [](ListView* l) { return l->init(); });
}

bool ListView::init() {
    if (!Widget::init()) return false;
    // The layout and scrolling methods work through this node: items are its children, and
    // scrolling moves it rather than the items.
    m_container = Node::create();
    addChild(m_container, 0);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

// ---- Layout -----------------------------------------------------------------------------------------

void ListView::setDirection(Direction direction) {
    m_direction = direction;
    doLayout();
}

void ListView::setItemsMargin(float margin) {
    m_margin = margin;
    doLayout();
}

void ListView::setGravity(Gravity gravity) {
    m_gravity = gravity;
    doLayout();
}

void ListView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (m_background) {
        m_background->setContentSize(size);
        // The image's anchor is its middle, so it is placed at half the size to cover the list.
        m_background->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
    doLayout();
}

void ListView::refreshView() { doLayout(); }

// Works in two passes: the first adds up the items' scaled lengths to size the container, the
// second places the items along it. Three items 100 wide with margin 10 total 320; in a view 200
// wide, the offset may then run from -120 to 0.
void ListView::doLayout() {
    // A size set before init has made the container must not reach the code below.
    if (!m_container) return;
    const Size view = getContentSize();
    const bool horizontal = m_direction == Direction::Horizontal;
    float total = 0.0f;
    for (Widget* item : m_items) {
        Size s = item->getContentSize();
        total += horizontal ? s.width * std::fabs(item->getScaleX()) : s.height * std::fabs(item->getScaleY());
    }
    // There is one gap fewer than there are items. The empty check matters because size() - 1 is
    // unsigned and would wrap round to a huge number.
    if (!m_items.empty()) total += m_margin * float(m_items.size() - 1);
    // The container is never shorter than the view along the direction, so a short list has both
    // ends at offset 0 and its items start at the left or top edge.
    m_innerSize = horizontal ? Size(std::max(total, view.width), view.height)
                             : Size(view.width, std::max(total, view.height));
    m_container->setContentSize(m_innerSize);

    float cursor = 0.0f;
    for (Widget* item : m_items) {
        const float bw = item->getContentSize().width * std::fabs(item->getScaleX());
        const float bh = item->getContentSize().height * std::fabs(item->getScaleY());
        const Vec2 anchor = item->isPositionIgnoringAnchor() ? Vec2(0.0f) : item->getAnchorPoint();
        if (horizontal) {
            // Centred unless the gravity names an edge across the direction. A row ignores Left
            // and Right, and a column ignores Top and Bottom.
            float y = (view.height - bh) * 0.5f;
            if (m_gravity == Gravity::Top) y = view.height - bh;
            if (m_gravity == Gravity::Bottom) y = 0.0f;
            item->setPosition(cursor + bw * anchor.x, y + bh * anchor.y);
            cursor += bw + m_margin;
        } else {
            float x = (view.width - bw) * 0.5f;
            if (m_gravity == Gravity::Left) x = 0.0f;
            if (m_gravity == Gravity::Right) x = view.width - bw;
            // The cursor counts down from the top while y grows upward, so it is subtracted from
            // the inner height. In a container 300 high, a first item 50 high has its lower edge
            // at 250.
            item->setPosition(x + bw * anchor.x, m_innerSize.height - cursor - bh + bh * anchor.y);
            cursor += bh + m_margin;
        }
    }
    // The ends may have moved, so the offset is clamped to the new ones. This also zeroes the
    // velocity, so a new layout stops a glide.
    setScrollOffset(getScrollOffset());
}

// ---- Items ------------------------------------------------------------------------------------------

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, m_items.size()); }

void ListView::insertCustomItem(Widget* item, size_t index) {
    if (!item) return;
    // An index beyond the end becomes an append, which keeps the insert iterator valid.
    index = std::min(index, m_items.size());
    m_container->addChild(item);
    // The order in m_items decides where an item is shown, not the order of the container's
    // children.
    m_items.insert(m_items.begin() + long(index), item);
    doLayout();
}

// Order matters here: the item leaves m_items first, while it still hangs in the container, and
// leaves the container last, because that may drop the last reference to it.
void ListView::removeItem(size_t index) {
    if (index >= m_items.size()) return;
    Widget* item = m_items[index];
    m_items.erase(m_items.begin() + long(index));
    // A touch held by the removed item (or something inside it) is let go; one on the list stays.
    if (m_trackingSender && m_trackingSender != this && itemIndexOf(m_trackingSender) < 0) {
        m_trackingSender = nullptr;
        m_trackingId = -1;
    }
    // Indices after the gap move down by one: with 3 selected, removing 1 leaves 2 selected, and
    // removing 3 leaves -1, which the next test passes over.
    if (m_selectedIndex == int(index)) m_selectedIndex = -1;
    if (m_selectedIndex > int(index)) --m_selectedIndex;
    // The index of a waiting tap may now mean another item, so the tap is dropped. A touch still
    // down can scroll but no longer selects.
    m_pendingIndex = -1;
    m_container->removeChild(item);
    doLayout();
}

// Goes through removeItem, so the tracked touch and the selection are looked after at each step.
// Working from the back means no remaining item has to shift in the vector.
void ListView::removeAllItems() {
    while (!m_items.empty()) removeItem(m_items.size() - 1);
}

Widget* ListView::getItem(size_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }

int ListView::getIndex(const Widget* item) const {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

// Lets a button nested deep inside a tile count as that tile. Gives -1 for the list itself and for
// a child of the container that is no longer in m_items, which removeItem relies on.
int ListView::itemIndexOf(Widget* sender) const {
    // The item is the sender's ancestor (or the sender) whose parent is the container.
    for (Node* n = sender; n && n != this; n = n->getParent()) {
        if (n->getParent() == m_container) return getIndex(dynamic_cast<Widget*>(n));
    }
    return -1;
}

// ---- Scrolling --------------------------------------------------------------------------------------

float ListView::getMinScrollOffset() const {
    // A view of 200 over an inner length of 320 gives -120, the offset at which the last item
    // touches the far edge.
    const Size view = getContentSize();
    return m_direction == Direction::Horizontal ? std::min(0.0f, view.width - m_innerSize.width)
                                                : std::min(0.0f, view.height - m_innerSize.height);
}

float ListView::getScrollOffset() const {
    if (m_direction == Direction::Horizontal) return m_container->getPositionX();
    // A column's offset is measured from the top. With a view 200 high and an inner height of 500,
    // the container rests at y = -300 for offset 0, and y = -200 means offset -100, which is 100
    // points further down the list.
    return (getContentSize().height - m_innerSize.height) - m_container->getPositionY();
}

// The inverse of getScrollOffset. It does not clamp and leaves the velocity alone, so drags and
// springs can hold the container past an end; setScrollOffset is the bounded way in.
void ListView::setOffsetRaw(float offset) {
    if (m_direction == Direction::Horizontal) {
        m_container->setPosition(offset, 0.0f);
    } else {
        m_container->setPosition(0.0f, (getContentSize().height - m_innerSize.height) - offset);
    }
}

void ListView::setScrollOffset(float offset) {
    setOffsetRaw(std::clamp(offset, getMinScrollOffset(), getMaxScrollOffset()));
    m_velocity = 0.0f;
}

bool ListView::isSettling() const {
    // While a finger holds the list the drag sets its position, so neither speed nor overshoot
    // counts as settling.
    if (m_trackingId >= 0) return false;
    float o = getScrollOffset();
    return std::fabs(m_velocity) > 0.0f || o > getMaxScrollOffset() || o < getMinScrollOffset();
}

// Runs the motion after a release: first a glide that loses speed, then, once the speed is zero, a
// spring back to the nearer end if the list lies past it. A held touch suspends both.
void ListView::update(float dt) {
    if (m_trackingId >= 0 || dt <= 0.0f) return;
    const float lo = getMinScrollOffset(), hi = getMaxScrollOffset();
    float offset = getScrollOffset();
    if (m_velocity != 0.0f) {
        offset += m_velocity * dt;
        // Raising the share to the power dt makes the slowing independent of the frame rate. A
        // speed of 600 falls to about 134 after half a second, whether in one step or thirty.
        m_velocity *= std::pow(kGlideDecay, dt);
        bool past = offset < lo || offset > hi;
        if (past && !m_bounce) {
            offset = std::clamp(offset, lo, hi);
            m_velocity = 0.0f;
        } else if (past) {
            // This comes on top of the normal decay. At 60 frames a second the two leave about 35%
            // of the speed per frame, so 600 drops below the minimum in five frames and the spring
            // can take over.
            m_velocity *= std::pow(kGlideDecay, dt * 20.0f);  // brakes hard past an end
        }
        if (std::fabs(m_velocity) < kMinGlideSpeed) m_velocity = 0.0f;
    }
    if (m_velocity == 0.0f && (offset < lo || offset > hi)) {
        float target = offset < lo ? lo : hi;
        // At 60 frames a second this closes a fifth of the gap per frame: 50, 40, 32 and so on.
        // The cap at 1 keeps a frame longer than 1/12 second from overshooting the end.
        offset += (target - offset) * std::min(1.0f, kSpringRate * dt);
        // Steps by a share of the gap only creep towards the target, so the last half point is
        // jumped; isSettling can then turn false.
        if (std::fabs(target - offset) < 0.5f) offset = target;
    }
    setOffsetRaw(offset);
}

// Reached from interceptTouchEvent for a touch on a widget inside, and from onTouchBegan for one
// on the bare list. Either way it halts a glide under the finger.
void ListView::beginTracking(Widget* sender, Touch* touch) {
    if (m_trackingId >= 0) return;  // one finger moves the list
    m_trackingId = touch->getId();
    m_trackingSender = sender;
    m_trackStart = touch->getLocation();
    m_scrolling = false;
    m_velocity = 0.0f;
    // A touch on the list's own area can scroll it but has no item to select.
    m_pendingIndex = sender == this ? -1 : itemIndexOf(sender);
    if (m_pendingIndex >= 0) fire(EventType::SelectionBegan);
}

void ListView::moveTracking(Widget* sender, Touch* touch) {
    // The sender must match as well as the id, so a touch reported by two widgets does not move
    // the list twice.
    if (touch->getId() != m_trackingId || sender != m_trackingSender) return;
    // Steps are taken in the list's own space, so the content stays under the finger when the list
    // is scaled: at scale 2, a drag of 20 moves the container by 10.
    const Vec2 now = convertToNodeSpace(touch->getLocation());
    if (!m_scrolling) {
        // The distance counts in any direction, not just along the list. A move of (6, 8) is
        // exactly 10 and still a tap; (6, 9) is about 10.8 and scrolls.
        if (glm::length(touch->getLocation() - m_trackStart) <= kDragThreshold) return;
        m_scrolling = true;
        m_pendingIndex = -1;
        // The widget under the finger loses its press and will not click, but it goes on passing
        // its moves up, which is how the drag continues.
        if (sender != this) sender->cancelTouch();
    }
    // Uses the step since the previous touch event, not the distance from the start, so the list
    // does not leap when the threshold is crossed.
    float delta = axis(now - convertToNodeSpace(touch->getPreviousLocation()));
    if (m_direction == Direction::Vertical) delta = -delta;  // dragging up shows later items
    float offset = getScrollOffset();
    const float lo = getMinScrollOffset(), hi = getMaxScrollOffset();
    float next = offset + delta;
    if (m_bounce) {
        // The whole step is halved if it would end outside. From offset -4, a step of 10 would
        // reach 6, so the list moves 5 and stops at 1.
        if (next > hi || next < lo) next = offset + delta * kOverscrollResistance;
        // A drag can pull the list at most half its own length past an end: 100 points for a view
        // 200 long.
        const float limit = axis(getContentSize().toVec2()) * 0.5f;
        next = std::clamp(next, lo - limit, hi + limit);
    } else {
        next = std::clamp(next, lo, hi);
    }
    setOffsetRaw(next);
    // The latest step becomes the glide speed at release: 10 points in one move gives 600 a
    // second. It is taken from the full step, before any halving.
    m_velocity = delta / kAssumedMoveInterval;
}

void ListView::endTracking(Widget* sender, bool tapped) {
    if (sender != m_trackingSender) return;
    // Worked out before the tracking fields are cleared, since it depends on them.
    const bool wasTap = tapped && !m_scrolling && m_pendingIndex >= 0;
    if (!m_scrolling) m_velocity = 0.0f;
    m_trackingId = -1;
    m_trackingSender = nullptr;
    m_scrolling = false;
    if (wasTap) {
        // Set before the callback runs, so getCurSelectedIndex already names the tapped item
        // there. The pending index is cleared only afterwards, so getTouchedIndex still answers
        // too.
        m_selectedIndex = m_pendingIndex;
        fire(EventType::SelectionEnded);
    }
    m_pendingIndex = -1;
}

void ListView::fire(EventType type) {
    if (m_selectionCallback) m_selectionCallback(this, type);
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::Began: beginTracking(sender, touch); break;
        case TouchEventType::Moved: moveTracking(sender, touch); break;
        case TouchEventType::Ended: endTracking(sender, true); break;
        case TouchEventType::Canceled: endTracking(sender, false); break;
    }
    // Passed on with the original sender, so that a widget further out can follow the same touch.
    Widget::interceptTouchEvent(type, sender, touch);
}

bool ListView::onTouchBegan(Touch* touch) {
    // The base decides whether the touch is accepted; a touch it refuses must not begin tracking.
    if (!Widget::onTouchBegan(touch)) return false;
    beginTracking(this, touch);
    return true;
}

void ListView::onTouchMoved(Touch* touch) {
    Widget::onTouchMoved(touch);
    moveTracking(this, touch);
}

void ListView::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    endTracking(this, true);
}

void ListView::onTouchCancelled(Touch* touch) {
    Widget::onTouchCancelled(touch);
    endTracking(this, false);
}

// ---- Background and clipping ------------------------------------------------------------------------

bool ListView::setBackGroundImage(const std::string& name, TextureSource source) {
    SpriteFrame* frame = findPicture(name, source);
    // A picture that cannot be found leaves the present background as it was.
    if (!frame) return false;
    if (!m_background) {
        m_background = NineSliceImage::create();
        // Below the container, which sits at 0, so the items draw over it.
        addChild(m_background, -1);
    }
    m_background->setSlicingEnabled(m_scale9);
    // Sized before the picture is given, because setPicture takes on the picture's own size when
    // the image has none.
    m_background->setContentSize(getContentSize());
    m_background->setPicture(frame);
    m_background->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    return true;
}

void ListView::setBackGroundImageScale9Enabled(bool enabled) {
    m_scale9 = enabled;
    if (m_background) m_background->setSlicingEnabled(enabled);
}

void ListView::setBackGroundImageCapInsets(const Rect& insets) {
    // Call after setBackGroundImage: the insets are stored in the image, not in the list.
    if (m_background) m_background->setCapInsets(insets);
}

void ListView::visit(RenderQueue& queue, uint16_t cameraFlag, const Mat4& parentTransform, uint32_t parentFlags) {
    GLDevice* device = GLDevice::getCurrent();
    // Clipping brackets the passes of the cameras that draw the list (lists do not nest clips).
    if (!m_clipping || !device || !isVisible() || !(getCameraMask() & cameraFlag)) {
        Widget::visit(queue, cameraFlag, parentTransform, parentFlags);
        return;
    }
    // The content rectangle in window pixels: its corners through the pass's camera and the viewport.
    const Mat4 toClip = queue.getViewProjectionMatrix() * parentTransform * getNodeToParentTransform();
    const Size size = getContentSize();
    const int* vp = device->getViewport();
    // The bounds start inside out, so the first projected corner replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
        // The two bits of i pick the corner: 0 is (0, 0), 1 is (width, 0), 2 is (0, height) and 3
        // is (width, height).
        Vec4 p = toClip * Vec4((i & 1) ? size.width : 0.0f, (i & 2) ? size.height : 0.0f, 0.0f, 1.0f);
        // A corner behind the camera has no meaningful place on screen after the division by w.
        if (p.w <= 0.0f) continue;
        float wx = vp[0] + (p.x / p.w * 0.5f + 0.5f) * vp[2];
        float wy = vp[1] + (p.y / p.w * 0.5f + 0.5f) * vp[3];
        // A scissor box has upright sides, so a rotated list is clipped to the rectangle that
        // encloses it.
        x0 = std::min(x0, wx), y0 = std::min(y0, wy), x1 = std::max(x1, wx), y1 = std::max(y1, wy);
    }
    // Rounding outward keeps partly covered edge pixels: 10.4 to 110.2 becomes x = 10 with width
    // 101.
    const int sx = int(std::floor(x0)), sy = int(std::floor(y0));
    const int sw = int(std::ceil(x1)) - sx, sh = int(std::ceil(y1)) - sy;
    m_clipBegin.init(getGlobalZOrder());
    // The box is captured by value and the device looked up again, so the callback does not depend
    // on this call's locals.
    m_clipBegin.setCallback([sx, sy, sw, sh] {
        if (GLDevice* d = GLDevice::getCurrent()) d->setScissor(true, sx, sy, sw, sh);
    });
    m_clipEnd.init(getGlobalZOrder());
    m_clipEnd.setCallback([] {
        if (GLDevice* d = GLDevice::getCurrent()) d->setScissor(false);
    });
    // The order of these three steps puts the list's own drawing between switching the scissor on
    // and off.
    queue.addCommand(m_clipBegin);
    Widget::visit(queue, cameraFlag, parentTransform, parentFlags);
    queue.addCommand(m_clipEnd);
}

}  // namespace hop
