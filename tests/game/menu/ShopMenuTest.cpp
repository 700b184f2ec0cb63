// The shop as the menu opens it: the character page only in the menu, and where back leads from
// each of the menu's stacks (alone, over the start panel, over the character popup).
#include "MenuTestSupport.h"

namespace {

// Every test starts with a menu that has already run for four seconds.
class ShopMenuTest : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        startMenu();
        stepSeconds(4.0f);
    }
    // addPopUp puts the shop on the stack and showPopUp, which takes no id, then slides it in, so
    // the order matters. The 0.6 seconds outlast the slide. The result may be null, which is why
    // callers assert it first.
    ShopPopUpUI* openShop() {
        ui()->addPopUp(BasePopUpUI::POPUP_SHOP);
        ui()->showPopUp(true, BasePopUpUI::SHOW_FROM_RIGHT, nullptr, hop::Vec2(0, 0));
        stepSeconds(0.6f);
        return shop();
    }
};

TEST_F(ShopMenuTest, TheCharacterButtonIsThereOnlyInTheMenu) {
    ShopPopUpUI* inMenu = openShop();
    ASSERT_NE(inMenu, nullptr);
    EXPECT_NE(inMenu->getRoleButton(), nullptr);
    EXPECT_TRUE(inMenu->getRoleButton()->isVisible());
    EXPECT_TRUE(ui()->getInfoLayer()->isVisible()) << "the wallet shows over the menu";
    ui()->hidePopUp(false, nullptr);
    stepFrames(1);
    EXPECT_FALSE(ui()->getInfoLayer()->isVisible());

    ui()->setGameUi(UIManager::GAME_UI_NONE);  // any screen but the menu's
    ShopPopUpUI* elsewhere = openShop();
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->getRoleButton(), nullptr);
    EXPECT_NE(elsewhere->getHeartButton(), nullptr);
}

TEST_F(ShopMenuTest, BackClosesTheShopTheWayItsStackAsks) {
    struct Case {
        int below;  // the popup under the shop, -1 for none
        // Whether the shop is still there right after the tap: true means it slides out first,
        // false that it goes at once.
        bool animated;
        // How many heart events, and as many gold events, the back tap must send; none when the
        // character popup lies below.
        int startEvents;
    } cases[] = {
        {-1, true, 1},
        {BasePopUpUI::POPUP_START, false, 1},
        {BasePopUpUI::POPUP_ROLE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        if (c.below >= 0) {
            ui()->addPopUp(BasePopUpUI::PopUp_UI(c.below));
            ASSERT_NE(ui()->getPopUpUI(BasePopUpUI::PopUp_UI(c.below)), nullptr);
            ui()->showPopUp(false, BasePopUpUI::SHOW_FROM_RIGHT, nullptr, hop::Vec2(0, 0));
            stepFrames(1);
        }
        ShopPopUpUI* popup = openShop();
        ASSERT_NE(popup, nullptr);
        // Opening the popups may have sent the same events, so the count starts here and covers
        // the back tap alone.
        clearEvents();
        tapNode(popup->getBackButton());
        EXPECT_EQ(events(EVENT_START_HEART_CHANGE), c.startEvents);
        EXPECT_EQ(events(EVENT_START_GOLD_CHANGE), c.startEvents);
        EXPECT_EQ(shop() != nullptr, c.animated) << "an animated close takes its slide";
        stepSeconds(0.6f);
        EXPECT_EQ(shop(), nullptr);
        if (c.below == BasePopUpUI::POPUP_ROLE) {
            EXPECT_TRUE(rolePopUp()->isVisible()) << "the character popup shows again";
            EXPECT_TRUE(ui()->getInfoLayer()->isVisible());
        }
        // Takes off whatever the shop left below it on the stack, since the next case needs the
        // bare menu.
        while (!ui()->getPopUpStack().empty()) {
            ui()->hidePopUp(false, nullptr);
            stepFrames(1);
        }
    }
}

TEST_F(ShopMenuTest, TheCharacterButtonSwapsTheShopForTheCharacterPopupAndHidesTheModeButtons) {
    ShopPopUpUI* popup = openShop();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(mainUI()->getMazeButton()->isTouchEnabled());
    clearEvents();
    tapNode(popup->getRoleButton());
    EXPECT_EQ(events(EVENT_MENU_HIDE_MODE_BTN), 1);
    EXPECT_EQ(shop(), nullptr) << "the shop goes at once";
    ASSERT_NE(rolePopUp(), nullptr);
    // One entry means the shop was replaced: had the character popup been put on top of it, there
    // would be two.
    EXPECT_EQ(ui()->getPopUpStack().size(), 1u);
    EXPECT_FALSE(mainUI()->getMazeButton()->isTouchEnabled());
    stepSeconds(0.6f);
    EXPECT_EQ(rolePopUp()->getContentRoot()->getPosition(), hop::Vec2(0, 0)) << "slid in from the right";
    EXPECT_TRUE(m_log.contains("onRole"));
}

}  // namespace
