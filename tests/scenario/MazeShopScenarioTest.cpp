// The heart shop as the maze opens it: from the HUD's plus button on the heart page, and from the
// lose popup's help with its not-enough-gold notice; purchases, the toast and the back steps.
#include "MazeScenario.h"

#include "core/GameConstants.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Layer.h"
#include "engine/ui/ImageButton.h"

#include <algorithm>

namespace {

// Opens the heart shop over a running maze by touch and checks the gold and hearts stored, the
// events sent, the page shown and the popups left open. Two ways lead in: a tap on the HUD, or a
// game played until the lose popup offers help. Both need a booted maze first and give null when
// the shop is not open, which the tests assert before going on. The pointer serves while the shop
// is open; after a close the tests ask for the popup by its id again.
class MazeShopScenarioTest : public MazeScenario {
protected:
    ShopPopUpUI* openFromHud() {
        // The point is (37.5, 1749): 0.95 * 1920 is 1824, less 75. It is not taken from a node, so
        // moving the button in the HUD makes this tap miss and the cast below give null.
        m_harness->tap(hop::Vec2(25.0f * 1.5f, 0.95f * 1920.0f - 50.0f * 1.5f));
        m_harness->stepSeconds(0.6f);
        return dynamic_cast<ShopPopUpUI*>(popUp(BasePopUpUI::POPUP_SHOP));
    }
    ShopPopUpUI* openFromLosePopup() {
        playUntilStuck(firstFloor());
        m_harness->stepSeconds(0.7f);
        if (!popUp(BasePopUpUI::POPUP_GROUND_LOSE)) return nullptr;
        tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 1);  // Help, with less than 320 gold
        m_harness->stepFrames(2);
        return dynamic_cast<ShopPopUpUI*>(popUp(BasePopUpUI::POPUP_SHOP));
    }
    void tapButton(hop::Node* button) { m_harness->tap(nodePoint(button)); }
    // Gives the place of the first event of that name, or the size of the list when there is none.
    // A missing event thus sorts behind each recorded one, and a missing heart event fails the
    // order check below.
    int eventIndex(const std::string& name) const {
        const std::vector<std::string>& events = m_harness->getEvents();
        return static_cast<int>(std::find(events.begin(), events.end(), name) - events.begin());
    }
};

TEST_F(MazeShopScenarioTest, ThePlusButtonOpensTheHeartPageAndBackClosesAtOnce) {
    ASSERT_TRUE(bootMaze(4));
    ShopPopUpUI* shop = openFromHud();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getShopDisplay(), ShopPopUpUI::SHOP_HEART);
    EXPECT_TRUE(shop->getHeartPage()->isVisible());
    EXPECT_FALSE(shop->getMainPage()->isVisible());
    EXPECT_FALSE(shop->isHeartPageFlag());
    EXPECT_EQ(shop->getRoleButton(), nullptr);  // the character button is the menu's only
    // The back key leaves the open shop alone.
    m_harness->pressBack();
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    m_harness->clearEvents();
    tapButton(shop->getBackButton());
    m_harness->stepFrames(2);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
    EXPECT_EQ(m_harness->countEvent(EVENT_RUNNER_ADD_PRODUCT), 1);
}

TEST_F(MazeShopScenarioTest, OffersTradeGoldForHeartsWhenTheGoldIsThere) {
    // The rows run one after another in the same open shop, so each sets its own gold and starts
    // from 3 hearts. Offer 4 costs 4500 and brings 50: 4500 gold becomes 0 and 3 hearts become 53.
    struct Case {
        int offer;
        int gold;
        int goldAfter;
        int heartsAfter;
        bool toast;
    } cases[] = {
        {0, 100, 0, 4, false},   // exactly enough
        {0, 99, 99, 3, true},    // one short
        {4, 4500, 0, 53, false}, // fifty hearts in one step
        {3, 2199, 2199, 3, true},
    };
    ASSERT_TRUE(bootMaze(4));
    ShopPopUpUI* shop = openFromHud();
    ASSERT_NE(shop, nullptr);
    // The log keeps its lines when the events are cleared, so the toasts are counted as a running
    // total: 0, 1, 1 and 2 after the four rows.
    int toasts = 0;
    for (const Case& c : cases) {
        setStored(KEY_USER_GOLD_NUM, c.gold);
        setStored(KEY_USER_HEART_NUM, 3);
        m_harness->clearEvents();
        tapButton(shop->getOfferButton(c.offer));
        EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), c.goldAfter) << c.offer << " " << c.gold;
        EXPECT_EQ(storedInt(KEY_USER_HEART_NUM), c.heartsAfter) << c.offer << " " << c.gold;
        int shown = 0;
        for (const std::string& line : m_harness->getLogLines()) shown += line.find("toast:Not enough gold!") != std::string::npos;
        EXPECT_EQ(shown, toasts + (c.toast ? 1 : 0)) << c.offer << " " << c.gold;
        toasts = shown;
        if (!c.toast) {
            EXPECT_LT(eventIndex(EVENT_HEART_CHANGE), eventIndex(EVENT_GOLD_CHANGE));
            EXPECT_EQ(m_harness->countEvent(EVENT_GOLD_CHANGE), 1);
        } else {
            EXPECT_EQ(m_harness->countEvent(EVENT_GOLD_CHANGE), 0);
            EXPECT_TRUE(shop->getHeartPage()->isVisible());  // the notice changes no page
        }
    }
    // The taps above reach offers 0, 3 and 4; this table holds the prices of all five. A new offer
    // needs its row here, since the loop runs to kOfferCount.
    const ShopPopUpUI::HeartOffer expected[] = {{1, 100, "+1", "-100"}, {5, 480, "+5", "-480"},
                                                {10, 900, "+10", "-900"}, {25, 2200, "+25", "-2200"},
                                                {50, 4500, "+50", "-4500"}};
    for (int i = 0; i < ShopPopUpUI::kOfferCount; ++i) {
        EXPECT_EQ(ShopPopUpUI::kOffers[i].hearts, expected[i].hearts);
        EXPECT_EQ(ShopPopUpUI::kOffers[i].gold, expected[i].gold);
        EXPECT_STREQ(ShopPopUpUI::kOffers[i].costLabel, expected[i].costLabel);
    }
}

TEST_F(MazeShopScenarioTest, AfterAFailedPurchaseOnTheHeartPageBackTakesThreePresses) {
    ASSERT_TRUE(bootMaze(4));
    setStored(KEY_USER_GOLD_NUM, 0);
    ShopPopUpUI* shop = openFromLosePopup();
    ASSERT_NE(shop, nullptr);
    setStored(KEY_USER_GOLD_NUM, 50);  // whatever the play picked up
    EXPECT_TRUE(shop->getMainPage()->isVisible());
    EXPECT_NE(shop->getHeartButton(), nullptr);
    EXPECT_EQ(shop->getRoleButton(), nullptr);
    tapButton(shop->getHeartButton());
    EXPECT_TRUE(shop->getHeartPage()->isVisible());
    EXPECT_TRUE(shop->isHeartPageFlag());
    m_harness->stepSeconds(ShopPopUpUI::kAppearingSeconds + 0.05f);  // the page takes touches once it has appeared
    tapButton(shop->getOfferButton(0));
    EXPECT_TRUE(shop->isNoGoldFlag());
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 50);
    // The first press leaves the heart page for the main page, the second still finds the shop
    // open there, and the third closes it and shows the lose popup again.
    tapButton(shop->getBackButton());
    EXPECT_NE(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
    EXPECT_TRUE(shop->getMainPage()->isVisible());
    tapButton(shop->getBackButton());
    EXPECT_NE(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
    EXPECT_TRUE(shop->getMainPage()->isVisible());
    tapButton(shop->getBackButton());
    m_harness->stepFrames(2);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    EXPECT_TRUE(popUp(BasePopUpUI::POPUP_GROUND_LOSE)->isVisible());
}

}  // namespace
