// The character selection popup: a list of the roster, a preview on the menu stand, purchases for
// gold, and the choice committed on the way back.
#pragma once

#include "ui/BasePopUpUI.h"
#include "ui/ScreenLayout.h"

#include <functional>

namespace hop {
class BitmapLabel;
class ImageButton;
class Layer;
class ListView;
class Sprite;
}  // namespace hop

class RoleItem;

/// Tapping a character that still has to be bought makes it the candidate (previewed on the stand)
/// and slides the unlock panel with its price in from the right; tapping an available one makes it
/// the selected (highlighted) item. Back stores the selected item as the character in use.
class RolePopUpUI : public BasePopUpUI {
public:
    static constexpr int kShowSlideTag = 1;
    static constexpr int kHideSlideTag = 2;
    /// Seconds the unlock panel takes to slide in or out.
    static constexpr float kSlideSeconds = 0.2f;

    static RolePopUpUI* create();

    /// The list's selection handler: only the end of a selection (a tap) counts.
    void selectedItemEvent(hop::ListView* list, int eventType);

    // ---- The unlock panel -------------------------------------------------------------------
    /// Slides the panel in with the price on its label.
    void showLockButton(int price);
    /// Slides the panel out; with a callback (eased) it runs after the slide.
    void hideLockButton(std::function<void()> callback);
    void onShowLockEnd();
    void onHideLockEnd();
    /// The price label at the unlock button's scale, or smaller when the price would stick out
    /// of the button.
    void fitPriceLabel();
    void onHideShowLockCall(int price);

    // ---- Buttons ----------------------------------------------------------------------------
    /// Commits the selected character, brings the mode buttons back and closes the popup.
    void onBack();
    /// As the Back button: the choice made is kept.
    bool onBackKey() override {
        onBack();
        return true;
    }
    /// Buys the candidate for its price in gold, or opens the shop with the not-enough-gold notice.
    void onUnLock();

    void onEnter() override;
    void onExit() override;

    // ---- State (the content is rebuilt each time the popup becomes active) ------------------
    hop::ListView* getList() const { return m_list; }
    hop::Layer* getUnlockPanel() const { return m_unlockPanel; }
    hop::ImageButton* getUnlockButton() const { return m_unlockButton; }
    hop::ImageButton* getBackButton() const { return m_backButton; }
    hop::BitmapLabel* getPriceLabel() const { return m_priceLabel; }
    RoleItem* getCandidateItem() const { return m_candidate; }
    RoleItem* getSelectedItem() const { return m_selected; }
    /// The tile whose character the stand shows (framed): the candidate or the selected tile.
    RoleItem* getPreviewedItem() const { return m_previewed; }
    /// Moves the frame to the tile of the character the stand now shows (null: no frame).
    void markPreviewed(RoleItem* item);
    /// The list tile of a role, or null.
    RoleItem* findItem(const std::string& roleId) const;
    bool isPanelShown() const { return m_panelShown; }
    bool isNowShowLockBtn() const { return m_isNowShowLockBtn; }
    bool isHideThenShow() const { return m_hideThenShow; }

protected:
    RolePopUpUI() = default;

private:
    void buildContent();
    /// The list's panel picture; returns its size (a stand-in size when the picture is missing).
    hop::Size buildPanel(hop::Layer* root, const ScreenLayout& layout);
    void buildList(hop::Layer* root, const ScreenLayout& layout, const hop::Size& panelSize);
    /// One tile per character of the roster; the one in use becomes the selected tile.
    void fillList();
    /// Scrolls the list so that the tile of the character in use is in view.
    void scrollToSelected();
    void buildBackButton(hop::Layer* root, const ScreenLayout& layout);
    /// The unlock button and the price, on a layer that slides in from the right.
    void buildUnlockPanel(hop::Layer* root, const ScreenLayout& layout);
    bool isInMenu() const;
    bool showsInfo() const override { return isInMenu(); }

    // Children of the content root (or of the unlock panel); rebuilt on every activation, so the
    // two item pointers are cleared with them.
    hop::Sprite* m_panel = nullptr;
    hop::ListView* m_list = nullptr;
    hop::ImageButton* m_backButton = nullptr;
    hop::Layer* m_unlockPanel = nullptr;
    hop::ImageButton* m_unlockButton = nullptr;
    hop::BitmapLabel* m_priceLabel = nullptr;
    RoleItem* m_candidate = nullptr;  // a tile of the list, or null
    RoleItem* m_selected = nullptr;   // a tile of the list, or null
    RoleItem* m_previewed = nullptr;  // a tile of the list, or null
    bool m_panelShown = false;
    bool m_isNowShowLockBtn = false;
    bool m_hideThenShow = false;
};
