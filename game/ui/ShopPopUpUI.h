// The shop popup: hearts bought for gold on its heart page and, in the menu, the way to the
// character selection; a back button steps back from the heart page and then closes the shop.
#pragma once

#include "ui/BasePopUpUI.h"

namespace hop {
class ImageButton;
class Layer;
class Sprite;
class Widget;
}  // namespace hop

class ShopPopUpUI : public BasePopUpUI {
public:
    /// How long a page that has just appeared takes no touch.
    static constexpr float kAppearingSeconds = 0.3f;
    /// What the shop shows: the not-enough-gold notice (a toast over the page on show), the main
    /// page or the heart page.
    enum ShopType { SHOP_NO_GOLD = 0, SHOP_MAIN = 1, SHOP_HEART = 2 };

    /// One heart offer: the hearts added and the gold taken, with the labels shown for them.
    struct HeartOffer {
        int hearts;
        int gold;
        const char* heartsLabel;
        const char* costLabel;
    };
    static constexpr int kOfferCount = 5;
    static const HeartOffer kOffers[kOfferCount];

    static ShopPopUpUI* create();
    ~ShopPopUpUI() override;
    /// Adds the shop to the UI manager's popups and sets its display type (it is shown by the
    /// caller); null, with nothing set, when the shop has no class or cannot be made.
    static ShopPopUpUI* addPopUpWithDisplay(ShopType type);

    /// Stores the type; 1 shows the main page, 2 the heart page; 0 shows the toast "金币不足!"
    /// and changes no page.
    void setShopDisplay(ShopType type);
    ShopType getShopDisplay() const { return m_displayType; }

    // Handlers
    void onBuyHeart();
    void onRole();
    /// Buys an offer: the gold is taken and the hearts added in one store write, or the
    /// not-enough-gold step runs when the gold is short.
    void onProductHeart(hop::Widget* sender, int hearts, int gold);
    void onBuyGold();
    void onBackShop();

    // The built content (null before the popup is active)
    hop::Layer* getMainPage() const { return m_mainPage; }
    hop::Layer* getHeartPage() const { return m_heartPage; }
    hop::ImageButton* getHeartButton() const { return m_heartButton; }
    hop::ImageButton* getRoleButton() const { return m_roleButton; }
    hop::ImageButton* getOfferButton(int index) const;
    hop::ImageButton* getBackButton() const { return m_backButton; }
    bool isNoGoldFlag() const { return m_noGold; }
    bool isHeartPageFlag() const { return m_heartPageOpened; }

    void onEnter() override;
    void onExit() override;

protected:
    ShopPopUpUI() = default;

private:
    void buildContent();
    bool isInMenu() const;
    bool showsInfo() const override { return isInMenu(); }

    hop::Sprite* m_panel = nullptr;  // the content is rebuilt each time the shop becomes active
    hop::Layer* m_mainPage = nullptr;
    hop::Layer* m_heartPage = nullptr;
    hop::ImageButton* m_heartButton = nullptr;
    hop::ImageButton* m_roleButton = nullptr;
    /// The page's buttons take no touch until it has been on screen for kAppearingSeconds.
    void holdTouchesWhileAppearing(hop::Node* page);
    static constexpr int kAppearingTag = 0x5a0b;

    hop::ImageButton* m_offerButtons[kOfferCount] = {};
    hop::ImageButton* m_backButton = nullptr;
    ShopType m_displayType = SHOP_MAIN;
    bool m_noGold = false;
    bool m_heartPageOpened = false;
};
