// A scrolling row (or column) of widgets: margins, gravity, drag scrolling with bounce, taps that select.
#pragma once

#include "engine/render/RenderCommands.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>
#include <vector>

namespace hop {

class NineSliceImage;

/// Items are widgets laid out one after another with a margin between them, inside a container
/// that a drag moves; the list clips them to its content rectangle. A touch that moves farther
/// than the drag threshold scrolls (the item under it gets no click); one that does not is a tap:
/// it selects the item it began on and reports SelectionEnded. With bounce the list can be dragged
/// past its ends (at half speed) and springs back; without, it stops at the ends. Touch enabled.
class ListView : public Widget {
public:
    enum class Direction { Horizontal = 0, Vertical = 1 };
    /// Where items sit across the direction (the game asks for CenterVertical, value 5).
    enum class Gravity { Left = 0, Right = 1, CenterHorizontal = 2, Top = 3, Bottom = 4, CenterVertical = 5 };
    /// SelectionBegan when a touch begins on an item; SelectionEnded when that touch ends as a tap.
    enum class EventType { SelectionBegan = 0, SelectionEnded = 1 };
    using SelectionCallback = std::function<void(ListView* list, EventType type)>;

    /// Design points a touch moves before it scrolls instead of tapping.
    static constexpr float kDragThreshold = 10.0f;

    /// An empty autoreleased horizontal list; never null.
    static ListView* create();

    // ---- Layout ---------------------------------------------------------------------------------
    void setDirection(Direction direction);
    Direction getDirection() const { return m_direction; }
    /// Space between neighbouring items (list points).
    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_margin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return m_gravity; }
    void setContentSize(const Size& size) override;
    /// Lays the items out again (after an item changed its size).
    void refreshView();

    // ---- Items ----------------------------------------------------------------------------------
    /// Appends an item (held as a child of the list's container); null is ignored.
    void pushBackCustomItem(Widget* item);
    /// Inserts an item before `index` (at the end when past it).
    void insertCustomItem(Widget* item, size_t index);
    void removeItem(size_t index);
    void removeAllItems();
    /// The item at `index`, or null.
    Widget* getItem(size_t index) const;
    const std::vector<Widget*>& getItems() const { return m_items; }
    /// The index of an item, or -1.
    int getIndex(const Widget* item) const;
    /// The index of the item the last tap selected, or -1.
    int getCurSelectedIndex() const { return m_selectedIndex; }
    /// The item a touch is on now (between SelectionBegan and the end of the touch), or -1.
    int getTouchedIndex() const { return m_pendingIndex; }
    /// Selection events (replaces the previous callback).
    void addEventListener(SelectionCallback callback) { m_selectionCallback = std::move(callback); }

    // ---- Scrolling -------------------------------------------------------------------------------
    void setBounceEnabled(bool enabled) { m_bounce = enabled; }
    bool isBounceEnabled() const { return m_bounce; }
    /// Where the container sits along the direction: 0 at the start, negative further on.
    float getScrollOffset() const;
    /// Moves the container at once (kept within the ends).
    void setScrollOffset(float offset);
    /// The offsets the container rests between (the lower is the far end).
    float getMinScrollOffset() const;
    float getMaxScrollOffset() const { return 0.0f; }
    /// Whether a touch is scrolling the list now.
    bool isScrolling() const { return m_scrolling; }
    /// Whether the list is still moving on its own (gliding or springing back).
    bool isSettling() const;
    Node* getInnerContainer() const { return m_container; }

    // ---- Background and clipping ----------------------------------------------------------------
    /// A background picture stretched to the list's size; false (logged) when it cannot be found.
    bool setBackGroundImage(const std::string& name, TextureSource source = TextureSource::File);
    /// Whether the background is cut in nine parts (corners kept) or stretched whole.
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return m_scale9; }
    void setBackGroundImageCapInsets(const Rect& insets);
    NineSliceImage* getBackGroundImage() const { return m_background; }
    void setClippingEnabled(bool enabled) { m_clipping = enabled; }
    bool isClippingEnabled() const override { return m_clipping; }

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void update(float dt) override;
    void visit(RenderQueue& queue, uint16_t cameraFlag, const Mat4& parentTransform,
               uint32_t parentFlags) override;

protected:
    ListView() = default;
    bool init() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    void doLayout();
    void beginTracking(Widget* sender, Touch* touch);
    void moveTracking(Widget* sender, Touch* touch);
    void endTracking(Widget* sender, bool tapped);
    int itemIndexOf(Widget* sender) const;
    float axis(const Vec2& v) const { return m_direction == Direction::Horizontal ? v.x : v.y; }
    void setOffsetRaw(float offset);
    void fire(EventType type);

    Direction m_direction = Direction::Horizontal;
    Gravity m_gravity = Gravity::CenterVertical;
    float m_margin = 0.0f;
    bool m_bounce = false;
    bool m_scale9 = false;
    bool m_clipping = true;
    Node* m_container = nullptr;           // child of this list
    NineSliceImage* m_background = nullptr;  // child of this list, or null
    std::vector<Widget*> m_items;          // children of the container (it holds them)
    Size m_innerSize;

    int m_selectedIndex = -1;
    int m_pendingIndex = -1;
    SelectionCallback m_selectionCallback;

    int m_trackingId = -1;              // the touch that moves the list, or -1
    Widget* m_trackingSender = nullptr;  // the widget that reports it (an item or this list); not held,
                                         // cleared when the touch ends or the item is removed
    Vec2 m_trackStart{0.0f};
    bool m_scrolling = false;
    float m_velocity = 0.0f;  // list points per second along the direction, after a release

    CustomCommand m_clipBegin, m_clipEnd;
};

}  // namespace hop
