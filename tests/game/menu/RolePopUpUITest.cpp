// The character popup in a running menu: purchases at and below the price, the preview on the
// stand and its undoing, the choice stored on back, the unlock panel's slides.
#include "MenuTestSupport.h"

#include "effects/EffectSprite3D.h"

#include "engine/scene2d/BitmapLabel.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ImageView.h"

namespace {

constexpr const char* kFrog = "role_frog";  // 300 gold in the shipped catalogue, to be bought
constexpr const char* kBunny = "role_bunny";  // 450 gold, to be bought
constexpr const char* kBoy = "role_boy1";  // free

class RolePopUpUITest : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        startMenu();
        stepSeconds(4.0f);  // past the intro: the mode buttons are there
    }
    std::string standModel() const { return menu()->getRunner() ? menu()->getRunner()->getModelPath() : ""; }
    /// The lock of a role as the stored copy holds it.
    static bool storedLock(const std::string& id) {
        RoleManager::RoleMap stored = RoleManager::getInstance()->parseValueMap(store().getString(KEY_USER_ROLE_DATA));
        return stored.count(id) && stored[id]["RoleLock"].asBool();
    }
};

TEST_F(RolePopUpUITest, BuyingWithExactlyThePriceSucceedsAndWithOneGoldLessOpensTheShop) {
    struct Case {
        int gold;
        bool bought;
    } cases[] = {{300, true}, {299, false}};
    ASSERT_EQ(RoleManager::getInstance()->getRolePrice(kFrog), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        store().setString(KEY_USER_GOLD_NUM, std::to_string(c.gold));
        store().deleteKey(KEY_USER_ROLE_DATA);  // a first start: nothing bought
        ASSERT_TRUE(RoleManager::getInstance()->init());
        RolePopUpUI* popup = openRolePopUp();
        ASSERT_NE(popup, nullptr);
        ASSERT_FALSE(storedLock(kFrog));
        tapRole(kFrog);
        stepSeconds(0.3f);
        ASSERT_TRUE(popup->isPanelShown());
        EXPECT_EQ(popup->getPriceLabel()->getString(), "300");
        EXPECT_EQ(store().getString(KEY_USER_SELECT_ROLE_ID), kFrog);
        EXPECT_EQ(standModel(), "role_frog.c3b") << "previewed on the stand";
        clearEvents();
        tapNode(popup->getUnlockButton());
        stepSeconds(0.3f);
        RoleItem* frog = popup->findItem(kFrog);
        if (c.bought) {
            EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "0");
            EXPECT_TRUE(RoleManager::getInstance()->getRoleLock(kFrog));
            EXPECT_TRUE(storedLock(kFrog));
            EXPECT_FALSE(frog->getMask()->isVisible());
            EXPECT_EQ(popup->getSelectedItem(), frog);
            EXPECT_EQ(events(EVENT_GOLD_CHANGE), 1);
            EXPECT_FALSE(popup->isPanelShown()) << "the panel slid out";
            EXPECT_EQ(shop(), nullptr);
            // A later start keeps the purchase.
            ASSERT_TRUE(RoleManager::getInstance()->init());
            EXPECT_TRUE(RoleManager::getInstance()->getRoleLock(kFrog));
        } else {
            EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "299");
            EXPECT_FALSE(RoleManager::getInstance()->getRoleLock(kFrog));
            EXPECT_FALSE(storedLock(kFrog));
            EXPECT_TRUE(frog->getMask()->isVisible());
            EXPECT_EQ(events(EVENT_GOLD_CHANGE), 0);
            ASSERT_NE(shop(), nullptr) << "the shop opens over the popup";
            EXPECT_EQ(shop()->getShopDisplay(), ShopPopUpUI::SHOP_NO_GOLD);
            EXPECT_TRUE(m_log.contains("toast:Not enough gold!"));
            // One back closes the shop over the character popup and shows the wallet again.
            tapNode(shop()->getBackButton());
            stepSeconds(0.6f);
            EXPECT_EQ(shop(), nullptr);
            EXPECT_EQ(rolePopUp(), popup);
            EXPECT_TRUE(popup->isVisible());
            EXPECT_TRUE(ui()->getInfoLayer()->isVisible());
        }
        // Leave through back for the next case.
        tapNode(popup->getBackButton());
        stepSeconds(0.7f);
        EXPECT_EQ(rolePopUp(), nullptr);
    }
}

TEST_F(RolePopUpUITest, ASecondTapOnTheSlidingUnlockButtonDoesNotPayAgain) {
    store().setString(KEY_USER_GOLD_NUM, "1000");
    RolePopUpUI* popup = openRolePopUp();
    ASSERT_NE(popup, nullptr);
    tapRole(kFrog);
    stepSeconds(0.3f);
    const hop::Vec2 button = centreOf(popup->getUnlockButton());
    tap(button);
    tap(button);  // two frames into the slide-out the button is still under the finger
    stepSeconds(0.3f);
    EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "700");
    EXPECT_EQ(m_log.countEqual("currentRoleId:role_frog isLock:1"), 1);
}

TEST_F(RolePopUpUITest, BackStoresTheHighlightedCharacterAndUndoesAPreview) {
    struct Case {
        std::vector<std::string> taps;
        std::string inUse;  // after back
    } cases[] = {
        {{kBoy}, kBoy},
        {{kFrog}, "role_girl1"},  // only previewed: the character in use comes back
        {{kBoy, kFrog}, kBoy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inUse + " after " + std::to_string(c.taps.size()) + " taps");
        store().setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
        RolePopUpUI* popup = openRolePopUp();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->getSelectedItem(), popup->findItem("role_girl1"));
        EXPECT_EQ(events(EVENT_MENU_HIDE_MODE_BTN), 1) << "the mode buttons go while the popup is open";
        for (const std::string& id : c.taps) {
            tapRole(id);
            stepSeconds(0.3f);
        }
        EXPECT_EQ(standModel(), c.taps.back() + ".c3b");
        clearEvents();
        tapNode(popup->getBackButton());
        EXPECT_EQ(store().getString(KEY_USER_DEFAULT_ROLE_ID), c.inUse);
        EXPECT_EQ(store().getString(KEY_USER_SELECT_ROLE_ID), c.inUse);
        EXPECT_EQ(events(EVENT_CHARACTER_MODEL_CHANGE), 1);
        EXPECT_EQ(events(EVENT_MAIN_SHOW_MODE_BTN), 1);
        stepSeconds(0.7f);
        EXPECT_EQ(rolePopUp(), nullptr);
        EXPECT_EQ(standModel(), c.inUse + ".c3b");
        EXPECT_EQ(RoleManager::getInstance()->getDefaultRoleModel(), c.inUse + ".c3b");
        stepSeconds(1.0f);
        clearEvents();
    }
}

TEST_F(RolePopUpUITest, ThePriceStaysInsideTheUnlockButton) {
    RolePopUpUI* popup = openRolePopUp();
    ASSERT_NE(popup, nullptr);
    const float buttonScale = popup->getUnlockButton()->getScale();
    const float buttonWidth = popup->getUnlockButton()->getContentSize().width * buttonScale;
    for (int price : {300, 3500, 10000, 300}) {
        SCOPED_TRACE(price);
        popup->showLockButton(price);
        stepSeconds(0.3f);
        hop::BitmapLabel* label = popup->getPriceLabel();
        const float width = label->getContentSize().width * label->getScale();
        EXPECT_LE(width, buttonWidth);
        if (price == 300) {
            EXPECT_FLOAT_EQ(label->getScale(), buttonScale) << "a short price keeps its size";
        }
    }
}

TEST_F(RolePopUpUITest, TheUnlockPanelIgnoresTapsWhileItSlidesAndComesBackWithANewPrice) {
    RolePopUpUI* popup = openRolePopUp();
    ASSERT_NE(popup, nullptr);
    tapRole(kFrog);
    EXPECT_TRUE(popup->isNowShowLockBtn());
    tapRole(kBunny);  // during the 0.2 s slide-in
    EXPECT_EQ(popup->getCandidateItem(), popup->findItem(kFrog));
    stepSeconds(0.3f);
    ASSERT_TRUE(popup->isPanelShown());
    EXPECT_EQ(popup->getUnlockPanel()->getPosition(), hop::Vec2(0, 0));

    tapRole(kFrog);  // the same candidate again: nothing moves
    EXPECT_FALSE(popup->isHideThenShow());
    EXPECT_EQ(popup->getUnlockPanel()->getNumberOfRunningActions(), 0u);

    tapRole(kBunny);  // another one: out and in again with its price
    EXPECT_TRUE(popup->isHideThenShow());
    stepSeconds(0.5f);
    EXPECT_FALSE(popup->isHideThenShow());
    EXPECT_TRUE(popup->isPanelShown());
    EXPECT_EQ(popup->getPriceLabel()->getString(), "450");

    tapRole(kBoy);  // an available one: the panel leaves and the tile is highlighted
    stepSeconds(0.3f);
    EXPECT_FALSE(popup->isPanelShown());
    EXPECT_EQ(popup->getCandidateItem(), nullptr);
    EXPECT_EQ(popup->getSelectedItem(), popup->findItem(kBoy));
    EXPECT_TRUE(popup->findItem(kBoy)->isSelectColor());
    EXPECT_FALSE(popup->findItem("role_girl1")->isSelectColor());
    EXPECT_EQ(popup->getUnlockPanel()->getPosition().x, hop::Director::getInstance()->getVisibleSize().width);
}

TEST_F(RolePopUpUITest, TilesAreDimmedOnlyWhenAvailableAndNotInUse) {
    RolePopUpUI* popup = openRolePopUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getList()->getItems().size(), RoleManager::getInstance()->getRoleMap().size());
    struct Case {
        const char* id;
        bool full;
        bool mask;
    } cases[] = {{"role_girl1", true, false}, {kBoy, false, false}, {kFrog, true, true}};
    for (const Case& c : cases) {
        RoleItem* item = popup->findItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->isSelectColor(), c.full) << c.id;
        EXPECT_EQ(item->getPicture()->getColor(), c.full ? hop::Color3B(255, 255, 255) : RoleItem::kDimColor) << c.id;
        EXPECT_EQ(item->getMask()->isVisible(), c.mask) << c.id;
        // The picture on top, the name under it: the tile is as wide as the picture.
        EXPECT_EQ(item->getPicture()->getContentSize(), hop::Size(160, 160)) << c.id;
        EXPECT_EQ(item->getContentSize().width, 160.0f) << c.id;
        EXPECT_GT(item->getContentSize().height, 160.0f) << c.id << ": room for the name";
    }
    EXPECT_FALSE(popup->getColorLayer()->isVisible()) << "the menu is not darkened";
    EXPECT_TRUE(ui()->getInfoLayer()->isVisible());

    // A picture that is not there leaves an empty tile of the mask's size: the role stays listed.
    RoleItem* blank = RoleItem::create("role_blank", 5, "nowhere.png", "nowhere.c3b", false, "nowhere.wav");
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(m_log.contains("RoleItem: no picture [nowhere.png] for role [role_blank]"));
    EXPECT_EQ(blank->getContentSize(), hop::Size(160, 160));
    EXPECT_TRUE(blank->getMask()->isVisible());
    blank->setLock(true);
    EXPECT_FALSE(blank->getMask()->isVisible());
    EXPECT_TRUE(blank->getIsLock());
}

}  // namespace
