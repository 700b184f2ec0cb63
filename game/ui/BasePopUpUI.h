// The base of every popup: the darkening mask, the slide in and out, and the touch blocking.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Types.h"

#include <functional>

namespace hop {
class Event;
class EventListenerTouchOneByOne;
class LayerColor;
class Touch;
class Widget;
}  // namespace hop

/// A popup lives in the UI manager's popup layer. Its widgets go into the content root, which is
/// the node that slides; the content panel (set by each popup) is the area a touch may land in.
class BasePopUpUI : public hop::Layer {
public:
    /// The popup ids; the UI manager creates each popup class by its id.
    enum PopUp_UI {
        POPUP_START = 0,
        POPUP_SHOP = 1,
        POPUP_DEATH = 2,
        POPUP_GROUND_WIN = 3,
        POPUP_GROUND_LOSE = 4,
        POPUP_GROUND_RECORD = 5,
        POPUP_PAUSE = 6,
        POPUP_ROLE = 7,
        POPUP_GROUND_GIVEUP = 8,
        POPUP_NONE = 9,  ///< given to a popup when it leaves the stack
    };

    /// Where the content comes from and goes back to.
    enum Popup_Show {
        SHOW_FROM_TOP = 0,    ///< from (0, visible height)
        SHOW_FROM_RIGHT = 1,  ///< from (visible width, 0)
    };

    /// Seconds of a slide in or out.
    static constexpr float kSlideSeconds = 0.5f;
    /// Tag of the content root among the popup's children.
    static constexpr int kContentTag = 2;

    /// A popup with a mask and an empty content root; concrete popups derive and fill it.
    static BasePopUpUI* create();

    // ---- Showing and hiding -----------------------------------------------------------------
    /// Marks the popup shown and brings the content to `position`: at once (the callback then runs
    /// on the next action step) or sliding from the show kind's start in 0.5 s with a small overshoot.
    void showPopUp(bool animated, const hop::Vec2& position, Popup_Show show, std::function<void()> callback);
    /// Slides the content out the way it came (0.5 s), then onHidePopUpEnd(), the callback and the
    /// removal from the UI manager's stack; without animation the end and the removal run at once.
    /// Once a hide has begun, a second one does nothing.
    void hidePopUp(bool animated, std::function<void()> callback);
    /// Clears the shown flag and puts the content back at the show position.
    virtual void onHidePopUpEnd();

    bool isShown() const { return m_shown; }
    /// Whether the info layer (the wallet) shows while this popup is open; the UI manager keeps
    /// it up while any open popup wants it.
    virtual bool showsInfo() const { return false; }
    /// True from the start of a hide until the popup is gone.
    bool isHiding() const { return m_hiding; }
    /// The handler wrapped so that it does nothing once the hide has begun: every button of a
    /// popup is bound through it, so a second tap on a closing popup pays or rebuilds nothing.
    std::function<void()> guardButton(std::function<void()> handler);
    /// Makes the handler, guarded as above, the button's click callback.
    void bindButton(hop::Widget* button, std::function<void()> handler);
    /// Names the popup's main button (Next, Retry, Continue, Again) and the handler its touch
    /// runs, so that Enter can press it the same way.
    void setMainButton(hop::Widget* button, std::function<void()> handler);
    /// Enter: runs the main button's handler, guarded as a touch's, while the popup is shown and
    /// the button can be touched (visible, enabled); true when it ran.
    bool pressMainButton();

    // ---- Identity and layout ----------------------------------------------------------------
    void setPopUpId(PopUp_UI id) { m_popUpId = id; }
    PopUp_UI getPopUpId() const { return m_popUpId; }
    /// True: touches outside the content panel are ignored; false: they close the popup.
    void setNotBlank(bool notBlank) { m_notBlank = notBlank; }
    bool getNotBlank() const { return m_notBlank; }
    Popup_Show getShowKind() const { return m_showKind; }
    const hop::Vec2& getShowPosition() const { return m_showPosition; }
    /// The start and end point of the content's slide for a show kind.
    static hop::Vec2 getSlideStart(Popup_Show show);

    hop::Layer* getContentRoot() const { return m_contentRoot; }
    hop::Layer* getMaskLayer() const { return m_maskLayer; }
    hop::LayerColor* getColorLayer() const { return m_colorLayer; }
    /// The background panel a touch may land in without closing the popup (may be null).
    void setContentPanel(hop::Node* panel) { m_contentPanel = panel; }
    hop::Node* getContentPanel() const { return m_contentPanel; }

    /// Not shown: the touch passes on. Shown (a hide animation too): claimed and swallowed; one
    /// outside the content panel asks the UI manager to close a blank popup.
    virtual bool onTouchBegan(hop::Touch* touch, hop::Event* event);

protected:
    BasePopUpUI() = default;
    /// Empties the content root and forgets the panel, before the content is built again.
    void clearContent() {
        m_mainButton = nullptr;  // it goes with the content; the rebuild names it again
        m_mainHandler = nullptr;
        setContentPanel(nullptr);
        m_contentRoot->removeAllChildren();
    }
    /// Builds the mask (black, alpha 150, over the visible screen), the swallowing touch listener
    /// and the content root. Built once, so a popup that leaves and re-enters (its scene covered by
    /// a pushed scene and uncovered again) keeps one mask and one content root.
    bool init() override;

private:
    hop::Layer* m_maskLayer = nullptr;        // child of this popup
    hop::LayerColor* m_colorLayer = nullptr;  // child of the mask layer
    hop::Layer* m_contentRoot = nullptr;      // child of this popup
    hop::Node* m_contentPanel = nullptr;      // in the content root, set by the concrete popup
    PopUp_UI m_popUpId = POPUP_NONE;
    Popup_Show m_showKind = SHOW_FROM_TOP;
    hop::Vec2 m_showPosition{0.0f, 0.0f};
    bool m_shown = false;
    bool m_hiding = false;
    bool m_notBlank = true;
    hop::Widget* m_mainButton = nullptr;  // in the content, which the popup owns
    std::function<void()> m_mainHandler;
};
