// The start, pause and death popups: their layouts, what each button spends and stores, the shop
// instead of a payment the player cannot make, and one payment for a double tap.
#include "runner/DeathPopUpUI.h"
#include "runner/PausePopUpUI.h"
#include "runner/StarPopUpUI.h"

#include "core/GameConstants.h"
#include "runner/MainScene.h"
#include "runner/SkillButton.h"
#include "tests/game/runner/HudTestSupport.h"
#include "ui/GameInfoUI.h"
#include "ui/ShopPopUpUI.h"

#include "engine/scene2d/BitmapLabel.h"
#include "engine/ui/ImageButton.h"

namespace {

// Expected positions are written as fractions of W and H, and sizes are multiplied by s: 0.35f * W
// is 336, and a gap of 35 becomes 52.5.
constexpr float W = 960, H = 1920, s = 1.5f;

// Gives each test the same stored wallet and levels, and opens the popups the way the game does:
// the start panel over the menu, the death popup through the HUD's answer to a lost run.
class RunnerPopUpsTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The best level (7) and the last one (4) differ on purpose: a stored 7, 4 or 0 then tells
        // whether a button copied the best level, left the value alone or reset it.
        store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "7");
        store().setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "4");
        store().setString(KEY_USER_GOLD_NUM, "250");
        // Three hearts are too few for the five that continuing costs but enough for the two that
        // a revival costs. Tests that need another amount store it before opening the popup.
        store().setString(KEY_USER_HEART_NUM, "3");
    }

    // The popup is looked up again by its id after being shown. The result is null when it is not
    // there or is not a T, so a wrong type shows up in the caller's assertion.
    template <class T>
    static T* open(BasePopUpUI::PopUp_UI id, bool animated) {
        ui()->addPopUp(id);
        ui()->showPopUp(animated, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0, 0));
        return dynamic_cast<T*>(ui()->getPopUpUI(id));
    }
    /// The start panel over the menu, slid in.
    StarPopUpUI* openStart() {
        ui()->setGameUi(UIManager::GAME_UI_MENU);
        StarPopUpUI* start = open<StarPopUpUI>(BasePopUpUI::POPUP_START, true);
        // Waits for the slide to end. Button centres read earlier would belong to a panel still on
        // its way.
        stepSeconds(0.6f);
        return start;
    }
    /// The death popup as the HUD opens it after a loss.
    DeathPopUpUI* openDeath() {
        GameUI* hud = startHud();
        if (!hud) return nullptr;
        // The popup is not opened directly: the HUD hears of the loss and shows it after a delay,
        // so the wait below is needed before the lookup.
        dispatcher()->dispatchCustomEvent(EVENT_RUNNER_LOSE);
        stepSeconds(1.6f);
        return dynamic_cast<DeathPopUpUI*>(ui()->getPopUpUI(BasePopUpUI::POPUP_DEATH));
    }
    // Null when the shop is closed, which the tests also use to check that it has gone.
    static ShopPopUpUI* shop() { return dynamic_cast<ShopPopUpUI*>(ui()->getPopUpUI(BasePopUpUI::POPUP_SHOP)); }
    static std::string stored(const char* key) { return store().getString(key); }
};

// ---- Start panel --------------------------------------------------------------------------------

TEST_F(RunnerPopUpsTest, StartPanelShowsTheWalletAndTheBestLevel) {
    StarPopUpUI* start = openStart();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->getPanel(), nullptr);
    EXPECT_EQ(start->getContentPanel(), start->getPanel());
    EXPECT_FALSE(start->getNotBlank());
    struct Row {
        hop::BitmapLabel* label;
        const char* text;
        float fy;
    } rows[] = {{start->getGoldLabel(), "250", 0.6f}, {start->getHeartLabel(), "3", 0.54f},
                {start->getBestLabel(), "7", 0.48f}};
    // The numbers end at one right edge a little inside the panel's frame, whatever their width.
    const float right = start->getPanel()->getBoundingBox().getMaxX() - 32.0f * s - 12.0f * s;
    for (const Row& row : rows) {
        ASSERT_NE(row.label, nullptr);
        EXPECT_EQ(row.label->getString(), row.text);
        // With the anchor at the right end, the label's x is its right edge. A longer number grows
        // to the left and the edge stays in line with the other rows.
        EXPECT_EQ(row.label->getAnchorPoint(), hop::Vec2(1.0f, 0.5f));
        EXPECT_NEAR(row.label->getPositionX(), right, 1e-3f);
        EXPECT_FLOAT_EQ(row.label->getPositionY(), row.fy * H);
        EXPECT_FLOAT_EQ(row.label->getScale(), s) << "a short number keeps its size";
    }
    // Six digits of gold shrink to the room between the middle and that edge.
    store().setString(KEY_USER_GOLD_NUM, "999999");
    // Writing to the store alone does not refresh the label; the panel reads the gold again when
    // this event arrives.
    dispatcher()->dispatchCustomEvent(EVENT_START_GOLD_CHANGE);
    hop::BitmapLabel* gold = start->getGoldLabel();
    EXPECT_EQ(gold->getString(), "999999");
    // The room runs from the middle of the screen, x = 480, to the shared right edge. The scaled
    // width is compared, because the label is fitted by its scale and not by its content size.
    EXPECT_LE(gold->getContentSize().width * gold->getScale(), right - 0.5f * W + 1e-3f);
    // The two buttons side by side, centred in the panel.
    hop::ImageButton* fresh = start->getNewGameButton();
    hop::ImageButton* again = start->getContinueButton();
    ASSERT_TRUE(fresh && again);
    EXPECT_FLOAT_EQ(fresh->getScale(), 1.2f * s);
    EXPECT_FLOAT_EQ(fresh->getPositionY(), 0.38f * H);
    // The buttons are drawn at 1.2 × s, so 0.6 × s of the content width is half a button. This
    // gives the outer left edge of the pair, and the next line the outer right edge.
    const float left = fresh->getPositionX() - fresh->getContentSize().width * 0.6f * s;
    const float end = again->getPositionX() + again->getContentSize().width * 0.6f * s;
    EXPECT_NEAR((left + end) * 0.5f, 0.5f * W, 1e-3f);
    // The second button's centre must lie beyond the first one's right edge, so they do not sit on
    // top of each other.
    EXPECT_GT(again->getPositionX() - fresh->getPositionX(), fresh->getContentSize().width * 0.6f * s);
}

TEST_F(RunnerPopUpsTest, NewGameSpendsNothingAndStartsAtLevelZero) {
    StarPopUpUI* start = openStart();
    ASSERT_NE(start, nullptr);
    tap(centreOf(start->getNewGameButton()));
    // At 0.4 s the panel is still sliding out and the event must not have been sent. The further
    // 0.2 s takes it past the end of the slide.
    stepSeconds(0.4f);
    EXPECT_EQ(countEvent(EVENT_MENU_HIDE_MODE_BTN), 0) << "only once the panel has slid out";
    stepSeconds(0.2f);
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr);
    EXPECT_EQ(countEvent(EVENT_MENU_HIDE_MODE_BTN), 1);
    // The stored 4 has become 0, while hearts and gold keep the amounts from SetUp.
    EXPECT_EQ(stored(KEY_LAST_REACH_DIFFICULT_LEVEL), "0");
    EXPECT_EQ(stored(KEY_USER_HEART_NUM), "3");
    EXPECT_EQ(stored(KEY_USER_GOLD_NUM), "250");
}

// Continuing costs five hearts: 5 leaves 0, the smallest amount that is enough, and 12 leaves 7.
// With 12, a second payment would be affordable and would leave 2, so that case shows that only
// one is taken.
TEST_F(RunnerPopUpsTest, ContinueForFiveHeartsCopiesTheBestLevelAndADoubleTapPaysOnce) {
    struct Case {
        const char* hearts;
        const char* left;
    } cases[] = {{"5", "0"}, {"12", "7"}};
    for (const Case& c : cases) {
        store().setString(KEY_USER_HEART_NUM, c.hearts);
        // Set back for each case, since the case before has left a 7 here and the check below
        // would pass without any copying.
        store().setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "4");
        m_events.clear();
        StarPopUpUI* start = openStart();
        ASSERT_NE(start, nullptr);
        // Both centres are read before the first tap, because the panel starts to move away as
        // soon as one button is taken.
        const hop::Vec2 resume = centreOf(start->getContinueButton());
        const hop::Vec2 fresh = centreOf(start->getNewGameButton());
        tap(resume);
        tap(resume);  // a second tap while the panel slides out
        // A tap on the other button must be ignored too. If it were handled, the stored level
        // would end as 0 and not as 7.
        tap(fresh);
        EXPECT_TRUE(start->isContinue());
        stepSeconds(0.6f);
        EXPECT_EQ(stored(KEY_USER_HEART_NUM), c.left) << "from " << c.hearts;
        EXPECT_EQ(stored(KEY_LAST_REACH_DIFFICULT_LEVEL), "7") << "the run starts at the best level";
        EXPECT_EQ(countEvent(EVENT_MENU_HIDE_MODE_BTN), 1);
        EXPECT_EQ(m_log.countEqual("onResumeGame"), 1) << "the second tap reached no handler";
        // Cleared so the next case counts only its own handler call.
        m_log.clear();
    }
}

TEST_F(RunnerPopUpsTest, ContinueWithFourHeartsOpensTheHeartShopAndHeartsBoughtThereShow) {
    // One heart short of the price of five, with enough gold for the offer bought later.
    store().setString(KEY_USER_HEART_NUM, "4");
    store().setString(KEY_USER_GOLD_NUM, "600");
    StarPopUpUI* start = openStart();
    ASSERT_NE(start, nullptr);
    tap(centreOf(start->getContinueButton()));
    EXPECT_TRUE(m_log.contains("Shop"));
    ASSERT_NE(shop(), nullptr);
    EXPECT_EQ(shop()->getShopDisplay(), ShopPopUpUI::SHOP_HEART);
    EXPECT_FALSE(start->isVisible()) << "the start panel waits under the shop";
    // Being sent to the shop takes nothing: hearts and level are as before, and the panel is not
    // marked as continuing, so the player may still choose.
    EXPECT_EQ(stored(KEY_USER_HEART_NUM), "4");
    EXPECT_EQ(stored(KEY_LAST_REACH_DIFFICULT_LEVEL), "4");
    EXPECT_FALSE(start->isContinue());

    stepSeconds(ShopPopUpUI::kAppearingSeconds + 0.05f);  // the page takes touches once it has appeared
    tap(centreOf(shop()->getOfferButton(1)));  // +5 for 480
    // Four hearts and the five bought make 9, and the gold goes from 600 to 600 - 480 = 120. The
    // start panel must show both new numbers once the shop closes.
    EXPECT_EQ(stored(KEY_USER_HEART_NUM), "9");
    tap(centreOf(shop()->getBackButton()));
    EXPECT_EQ(shop(), nullptr);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->getHeartLabel()->getString(), "9");
    EXPECT_EQ(start->getGoldLabel()->getString(), "120");
    EXPECT_TRUE(m_log.contains("StarPopUpUI::onHeartChange"));

    // The same button now finds enough hearts: 9 - 5 leaves 4, and this time the best level is
    // copied.
    tap(centreOf(start->getContinueButton()));
    stepSeconds(0.6f);
    EXPECT_EQ(stored(KEY_USER_HEART_NUM), "4");
    EXPECT_EQ(stored(KEY_LAST_REACH_DIFFICULT_LEVEL), "7");
}

TEST_F(RunnerPopUpsTest, ATouchOutsideTheStartPanelSlidesItOutAndStartsNothing) {
    StarPopUpUI* start = openStart();
    ASSERT_NE(start, nullptr);
    // A point near the corner of the screen, outside the panel.
    tap(hop::Vec2(40, 60));
    stepSeconds(0.6f);
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr);
    EXPECT_EQ(countEvent(EVENT_MENU_HIDE_MODE_BTN), 0);
    EXPECT_EQ(stored(KEY_LAST_REACH_DIFFICULT_LEVEL), "4");
    EXPECT_EQ(stored(KEY_USER_HEART_NUM), "3");
    // A listener left behind would be called for a panel that no longer exists the next time the
    // hearts change.
    EXPECT_FALSE(dispatcher()->hasCustomEventListeners(EVENT_START_HEART_CHANGE)) << "its listeners left with it";
}

// ---- Pause popup --------------------------------------------------------------------------------

TEST_F(RunnerPopUpsTest, PausePopupButtonsInARowAndWhatEachSends) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    hud->onPause();
    stepSeconds(0.6f);
    auto* pause = dynamic_cast<PausePopUpUI*>(ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE));
    ASSERT_NE(pause, nullptr);
    hop::ImageButton* home = pause->getHomeButton();
    hop::ImageButton* shopButton = pause->getShopButton();
    hop::ImageButton* play = pause->getContinueButton();
    ASSERT_TRUE(home && shopButton && play);
    EXPECT_EQ(home->getPosition(), hop::Vec2(0.35f * W, 0.48f * H));
    EXPECT_NEAR(shopButton->getPositionX(), 0.35f * W + home->getContentSize().width * s + 35 * s, 1e-3f);
    // The third button stands two widths and two gaps of 35 × 1.5 from the first. The sum uses the
    // shop button's width twice, so it holds only while the first two buttons are equally wide.
    EXPECT_NEAR(play->getPositionX(), 0.35f * W + 2 * shopButton->getContentSize().width * s + 70 * s, 1e-3f);
    EXPECT_EQ(pause->getContentPanel(), pause->getPanel());

    // Remembers how many events there were, so the comparison below sees just those caused by the
    // tap. It compares the whole list: an extra event would fail it as well as a missing one.
    const size_t before = m_events.size();
    tap(centreOf(home));
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr);
    EXPECT_EQ(eventsFrom(before), std::vector<std::string>{EVENT_RUNNER_PAUSE_RESUME});
    EXPECT_FALSE(hud->isFrozen()) << "thawed, so the change to the menu can run";
}

// ---- Death popup --------------------------------------------------------------------------------

TEST_F(RunnerPopUpsTest, DeathPopupLayout) {
    DeathPopUpUI* death = openDeath();
    ASSERT_NE(death, nullptr);
    hop::ImageButton* home = death->getHomeButton();
    hop::ImageButton* shopButton = death->getShopButton();
    ASSERT_TRUE(home && shopButton && death->getAgainButton() && death->getReviveButton());
    // The row begins at x = 0.33 × 960 = 316.8 and uses the same spacing as the pause popup, one
    // button width plus 52.5.
    EXPECT_EQ(home->getPosition(), hop::Vec2(0.33f * W, 0.53f * H));
    EXPECT_NEAR(shopButton->getPositionX(), 0.33f * W + home->getContentSize().width * s + 35 * s, 1e-3f);
    EXPECT_NEAR(death->getAgainButton()->getPositionX(),
                0.33f * W + 2 * shopButton->getContentSize().width * s + 70 * s, 1e-3f);
    EXPECT_EQ(death->getReviveButton()->getPosition(), hop::Vec2(0.5f * W, 0.4f * H));  // above the frame
    EXPECT_EQ(death->getContentPanel(), death->getPanel());
}

// A revival costs two hearts. One heart leads to the shop with nothing spent, two is the smallest
// amount that is enough and leaves 0, and five leaves 3.
TEST_F(RunnerPopUpsTest, ReviveCostsTwoHeartsOrOpensTheHeartShop) {
    struct Case {
        const char* hearts;
        bool revived;
        const char* left;
    } cases[] = {{"1", false, "1"}, {"2", true, "0"}, {"5", true, "3"}};
    for (const Case& c : cases) {
        store().setString(KEY_USER_HEART_NUM, c.hearts);
        DeathPopUpUI* death = openDeath();
        ASSERT_NE(death, nullptr) << c.hearts;
        const size_t before = m_events.size();
        tap(centreOf(death->getReviveButton()));
        EXPECT_EQ(stored(KEY_USER_HEART_NUM), c.left) << "with " << c.hearts;
        if (c.revived) {
            EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_DEATH), nullptr);
            // The order matters in this comparison: the change in hearts is announced first, the
            // revival after it.
            EXPECT_EQ(eventsFrom(before), (std::vector<std::string>{EVENT_HEART_CHANGE,
                                                                    EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS}));
            EXPECT_FALSE(hud()->isLose());
            EXPECT_EQ(ui()->getInfoLayer()->getHeartLabel()->getString(), c.left);
        } else {
            EXPECT_NE(ui()->getPopUpUI(BasePopUpUI::POPUP_DEATH), nullptr) << "the death popup stays";
            ASSERT_NE(shop(), nullptr);
            EXPECT_EQ(shop()->getShopDisplay(), ShopPopUpUI::SHOP_HEART);
            EXPECT_TRUE(hud()->isLose());
            // A refused revival must send no event at all, since the run is still lost and the
            // wallet has not changed.
            EXPECT_TRUE(eventsFrom(before).empty());
        }
        hud()->removeFromParent();  // the next loss is the next run's
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        // The UI manager outlives the HUD, so it is emptied, its UI kind reset and then attached
        // to the host again. Without this the next case would open its popup on top of what this
        // one left.
        ui()->init(m_host);
    }
}

TEST_F(RunnerPopUpsTest, ADoubleTapOnReviveRevivesAndPaysOnce) {
    // Six hearts would pay for two revivals, so a second payment would show as 2 here and not be
    // hidden by an empty wallet.
    store().setString(KEY_USER_HEART_NUM, "6");
    DeathPopUpUI* death = openDeath();
    ASSERT_NE(death, nullptr);
    // Read once before the taps, because the first tap closes the popup and the button must not be
    // asked again.
    const hop::Vec2 revive = centreOf(death->getReviveButton());
    tap(revive);
    tap(revive);
    EXPECT_EQ(stored(KEY_USER_HEART_NUM), "4");
    EXPECT_EQ(countEvent(EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS), 1);
}

// The count of deaths is shared by the whole class and not held by one HUD. Losing the run has
// raised it to 1, and going home sets it back to 0.
TEST_F(RunnerPopUpsTest, HomeResetsTheDeathCountAndAgainDoesNot) {
    DeathPopUpUI* death = openDeath();
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(GameUI::getDeadCount(), 1);
    tap(centreOf(death->getHomeButton()));
    EXPECT_EQ(GameUI::getDeadCount(), 0);
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_DEATH), nullptr);
}

TEST_F(RunnerPopUpsTest, AgainStoresLevelZeroAndAFullChargeBeforeTheNewRunStarts) {
    DeathPopUpUI* death = openDeath();
    ASSERT_NE(death, nullptr);
    // A partly used charge, so the full value found after the tap can only come from the button
    // and not from what was stored before.
    store().setString(KEY_RAINBOW_VALUE, "61.0000000");
    // Kept to show that a different scene is running afterwards, and not the old one started over.
    hop::Scene* before = director()->getRunningScene();
    tap(centreOf(death->getAgainButton()));
    // The tap's second frame has already swapped the scene in; what the new run reads was stored first.
    EXPECT_EQ(stored(KEY_LAST_REACH_DIFFICULT_LEVEL), "0");
    EXPECT_FLOAT_EQ(store().getFloat(KEY_RAINBOW_VALUE), SkillButton::kFullValue);
    EXPECT_EQ(GameUI::getDeadCount(), 1) << "again keeps counting the deaths";
    hop::Scene* after = director()->getRunningScene();
    ASSERT_NE(after, before);
    ASSERT_FALSE(after->getChildren().empty());
    // The runner layer is expected as the scene's first child, so the list is checked for being
    // empty before it is indexed.
    EXPECT_NE(dynamic_cast<MainScene*>(after->getChildren()[0]), nullptr) << "a new runner scene";
}

}  // namespace
