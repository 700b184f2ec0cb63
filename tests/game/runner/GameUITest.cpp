// The runner HUD: its layout and help, the pause that freezes the run, the 3-2-1 count-down that
// thaws it, the back key and background pauses, the shop shortcuts and the lose sequence.
#include "runner/GameUI.h"

#include "core/GameConstants.h"
#include "runner/PausePopUpUI.h"
#include "runner/SkillButton.h"
#include "runner/StarPopUpUI.h"
#include "tests/game/runner/HudTestSupport.h"
#include "ui/RegionButton.h"
#include "ui/ShopPopUpUI.h"

#include "engine/core/Actions.h"
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/ui/ImageButton.h"

#include <functional>

namespace {

using Id = BasePopUpUI::PopUp_UI;

// Puts a small run under the HUD, whose timer and action tell whether the game is frozen, and a
// touch listener whose count tells whether a touch got past the HUD.
class GameUITest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Stored before any test calls startHud, because the HUD decides on the help as it starts.
        store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "2");  // no help overlay in the way
        // The run: a timer and an action that stop while the run is frozen.
        m_run = hop::Node::create();
        m_host->addChild(m_run);
        m_run->schedule([this](float) { ++m_runTicks; }, "run");
        // Moves 60 units a second without end, so the position differs after a few frames unless
        // the action is held.
        m_run->runAction(hop::RepeatForever::create(hop::MoveBy::create(1.0f, hop::Vec2(60, 0))));
        // Under the HUD: the terrain layer's touches.
        auto* track = hop::EventListenerTouchOneByOne::create();
        track->onTouchBegan = [this](hop::Touch*, hop::Event*) {
            ++m_trackTouches;
            return true;
        };
        dispatcher()->addEventListenerWithFixedPriority(track, 10);
    }

    /// Whether the run moved on over a few frames.
    bool runMoves() {
        // Both the timer and the action must have moved, so true means a live run, while false
        // already follows if one of them stands. The call itself steps three frames, which count
        // toward timings such as the count-down's.
        const int ticks = m_runTicks;
        const float x = m_run->getPositionX();
        stepFrames(3);
        return m_runTicks > ticks && m_run->getPositionX() != x;
    }
    static BasePopUpUI* popUp(Id id) { return ui()->getPopUpUI(id); }
    // Null when the pause popup is not on the stack, as the cast passes null through; the tests
    // use that to tell whether it is open.
    static PausePopUpUI* pausePopUp() { return dynamic_cast<PausePopUpUI*>(popUp(BasePopUpUI::POPUP_PAUSE)); }
    /// The pause button, then the slide-in: the run is frozen.
    void pauseByButton(GameUI* hud) {
        tap(centreOf(hud->getPauseButton()));
        // The run freezes at the end of the slide, not at the tap, so returning earlier would hand
        // back a live run.
        stepSeconds(0.6f);
    }
    void tapContinue() {
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_NE(pausePopUp(), nullptr);
        tap(centreOf(pausePopUp()->getContinueButton()));
    }
    static void pressBack() {
        dispatcher()->dispatchKey(hop::KeyCode::Back, true);
        dispatcher()->dispatchKey(hop::KeyCode::Back, false);
    }
    std::vector<std::string> countLines() const {
        std::vector<std::string> lines;
        // rfind from position 0 matches only at the start of a line, so DeadCount:1 is not taken
        // for a count-down line.
        for (const std::string& line : m_log.lines())
            if (line.rfind("count:", 0) == 0) lines.push_back(line);
        return lines;
    }

    hop::Node* m_run = nullptr;  // held by the host layer
    int m_runTicks = 0;
    // Touches that reached the game because nothing in the HUD or a popup took them.
    int m_trackTouches = 0;
};

TEST_F(GameUITest, LaidOutInTheVisibleScreen) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    // The visible screen and the scale of the HUD's pictures. The heart plus, for example, stands
    // at x 25 * 1.5 = 37.5 and y 0.95 * 1920 - 50 * 1.5 = 1749.
    const float W = 960, H = 1920, s = 1.5f;
    EXPECT_EQ(hud->getPauseButton()->getPosition(), hop::Vec2(0.9f * W, 0.93f * H));
    EXPECT_FALSE(hud->getGoldPlusButton()->isVisible());
    EXPECT_EQ(hud->getGoldPlusButton()->getPosition(), hop::Vec2(25 * s, 0.95f * H));
    EXPECT_TRUE(hud->getHeartPlusButton()->isVisible());
    EXPECT_EQ(hud->getHeartPlusButton()->getPosition(), hop::Vec2(25 * s, 0.95f * H - 50 * s));
    const float plusWidth = hud->getHeartPlusButton()->getContentSize().width;
    EXPECT_EQ(hud->getHeartPlusButton()->getTouchRegionSize(), hop::Size(150 * s, plusWidth * s));
    const float helpHeight = hud->getHelpButton()->getContentSize().height;
    EXPECT_EQ(hud->getHelpButton()->getTouchRegionSize(), hop::Size(130 * s, helpHeight * s + 15 * s));
    EXPECT_EQ(hud->getHelpButton()->getPosition(), hop::Vec2(0.93f * W, 0.03f * H));
    EXPECT_FLOAT_EQ(hud->getSkillButton()->getScale(), s);
    EXPECT_EQ(hud->getSkillButton()->getPosition(), hop::Vec2(0.13f * W, 0.09f * H));
    EXPECT_FALSE(hud->getPauseMask()->isVisible());
    EXPECT_FALSE(hud->getCountDown()->isVisible());
    EXPECT_TRUE(showsFrame(hud->getCountDown(), "ui_count_down_3.png"));
    EXPECT_EQ(hud->getCountDown()->getPosition(), hop::Vec2(0.5f * W, 0.5f * H));
    EXPECT_EQ(hud->getCount(), 3);
    EXPECT_FALSE(hud->getHelpLayer()->isVisible()) << "best level 2: no help at the start";
    EXPECT_EQ(hud->getHelpLayer()->getChildrenCount(), 5u) << "five tips";
}

TEST_F(GameUITest, TheSkillButtonStandsOnTheScreenAboveTheHelpRowAndTakesItsTouches) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    stepSeconds(0.6f);  // the button has grown to its resting size
    SkillButton* skill = hud->getSkillButton();
    // The ring turns about the button's centre: that centre is well inside the screen.
    const hop::Vec2 centre = skill->getContainer()->convertToWorldSpace(skill->getRing()->getPosition());
    // 0.13 * 960 = 124.8 and 0.09 * 1920 = 172.8, against a help button at 0.03 * 1920 = 57.6.
    EXPECT_NEAR(centre.x, 0.13f * 960.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.09f * 1920.0f, 1e-3f);
    EXPECT_GT(centre.y, hud->getHelpButton()->getPosition().y) << "above the help button's row";
    // A touch on the button's face is the button's, not the track's.
    tap(centre + hop::Vec2(20.0f, 20.0f));
    EXPECT_EQ(m_trackTouches, 0);
    // An open spot, to show that the listener does count, since otherwise the zero above would
    // prove nothing.
    tap(hop::Vec2(480, 900));
    EXPECT_EQ(m_trackTouches, 1);
}

TEST_F(GameUITest, APopupTheUiManagerDropsTakesItsHudFlagWithIt) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    // Still sliding in, and slid in (the run frozen), and the shop: each dropped by a new init.
    for (float slide : {0.2f, 0.6f}) {
        SCOPED_TRACE(slide);
        pressBack();  // the back key pauses (and marks the pause as the key's)
        stepSeconds(slide);
        ASSERT_TRUE(hud->isPaused());
        ASSERT_TRUE(hud->isBackKey());
        // Of the two passes only the one of 0.6 seconds has finished the slide, so only there is
        // the run frozen before the popup is dropped.
        EXPECT_EQ(hud->isFrozen(), slide > 0.5f);
        // This init drops the popups without a continue or a back tap, so the flags can be cleared
        // only by the popup's going. A flag left set would keep the back key from pausing again.
        ui()->init(m_host);
        EXPECT_FALSE(hud->isPaused());
        EXPECT_FALSE(hud->isBackKey());
        EXPECT_FALSE(hud->isFrozen());
        EXPECT_TRUE(runMoves());
        pressBack();
        EXPECT_TRUE(hud->isPaused()) << "the back key pauses again";
        stepSeconds(0.6f);
        // Drops the pause just opened, so that the next pass, or the shop after the loop, starts
        // with no popup.
        ui()->init(m_host);
    }
    tap(centreOf(hud->getHeartPlusButton()));
    ASSERT_TRUE(hud->isShop());
    stepSeconds(0.6f);
    ui()->init(m_host);
    EXPECT_FALSE(hud->isShop());
    EXPECT_FALSE(hud->isFrozen());
    tap(centreOf(hud->getPauseButton()));
    EXPECT_TRUE(hud->isPaused()) << "the pause button works";
}

TEST_F(GameUITest, WithoutItsPicturesTheHudLeavesThemOutAndStillLeadsToTheDeathPopup) {
    // Has to come before startHud, so that the pictures are missing while the HUD builds its
    // buttons.
    hop::SpriteFrameCache::getInstance().unloadSheet("game_ui.plist");
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getSkillButton(), nullptr);
    EXPECT_TRUE(m_log.contains("GameUI: cannot create the skill button; the HUD goes on without it"));
    EXPECT_FALSE(m_log.contains("UIManager: cannot create the GameUI screen"));
    // The lose handling runs with no skill button to take the charge from, and must still get to
    // the popup a second later.
    dispatcher()->dispatchCustomEvent(EVENT_RUNNER_LOSE);
    stepSeconds(1.1f);
    EXPECT_NE(ui()->getPopUpUI(BasePopUpUI::POPUP_DEATH), nullptr) << "the death popup comes";
}

TEST_F(GameUITest, TheFirstRunShowsTheHelpAndOneTouchHidesIt) {
    // Replaces the level 2 from SetUp, before the HUD starts and reads it.
    store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "0");
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->getHelpLayer()->isVisible());
    EXPECT_TRUE(hud->isHelpShown());
    tap(hop::Vec2(480, 900));
    EXPECT_FALSE(hud->getHelpLayer()->isVisible());
    EXPECT_FALSE(hud->isHelpShown());
    EXPECT_EQ(m_trackTouches, 0) << "the touch that hides the help does not reach the game";

    tap(centreOf(hud->getHelpButton()));
    EXPECT_TRUE(hud->getHelpLayer()->isVisible()) << "the help button shows it again";
    tap(hop::Vec2(480, 900));
    EXPECT_FALSE(hud->getHelpLayer()->isVisible());
    tap(hop::Vec2(480, 900));
    EXPECT_EQ(m_trackTouches, 1) << "without the help the touch goes to the game";
}

TEST_F(GameUITest, ContinueCountsThreeTwoOneOverTheFrozenRunAndResumesAfterThreeSeconds) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    tap(centreOf(hud->getPauseButton()));
    ASSERT_NE(pausePopUp(), nullptr);
    EXPECT_TRUE(hud->isPaused());
    EXPECT_FALSE(hud->isFrozen()) << "the run freezes only once the popup has slid in";
    stepSeconds(0.6f);
    EXPECT_TRUE(hud->isFrozen());
    EXPECT_FALSE(runMoves());

    tapContinue();
    EXPECT_EQ(pausePopUp(), nullptr) << "the popup closes at once";
    EXPECT_EQ(countEvent(EVENT_RUNNER_RECOVER_PAUSE), 1);
    EXPECT_TRUE(m_log.contains("onRecoverPause"));
    EXPECT_TRUE(hud->getPauseMask()->isVisible());
    EXPECT_TRUE(hud->getCountDown()->isVisible());
    EXPECT_TRUE(showsFrame(hud->getCountDown(), "ui_count_down_3.png")) << "3 at once";
    // The count runs one ahead of the picture: with 3 on the screen it already holds the number to
    // show next.
    EXPECT_EQ(hud->getCount(), 2);

    // The steps sample just before and just after the full seconds: they end at 0.9, 1.1, 1.9, 2.1
    // and 2.9 seconds. A picture that changes clearly early or late therefore fails at the step
    // where it happens.
    struct Step {
        float seconds;
        const char* frame;
        size_t lines;
    } steps[] = {{0.9f, "ui_count_down_3.png", 0}, {0.2f, "ui_count_down_2.png", 1},
                 {0.8f, "ui_count_down_2.png", 1}, {0.2f, "ui_count_down_1.png", 2},
                 {0.8f, "ui_count_down_1.png", 2}};
    float elapsed = 0;
    const int frozenTicks = m_runTicks;
    for (const Step& step : steps) {
        stepSeconds(step.seconds);
        elapsed += step.seconds;
        EXPECT_TRUE(showsFrame(hud->getCountDown(), step.frame)) << "at " << elapsed << " s";
        EXPECT_EQ(countLines().size(), step.lines) << "at " << elapsed << " s";
        EXPECT_TRUE(hud->isPaused());
        EXPECT_EQ(m_runTicks, frozenTicks) << "frozen at " << elapsed << " s";
    }
    stepSeconds(0.2f);  // 3.1 s after continue
    // Three timer ticks, at one, two and three seconds; the third brings the count to 0 and lets
    // the run go.
    EXPECT_EQ(countLines(), (std::vector<std::string>{"count:2", "count:1", "count:0"}));
    EXPECT_TRUE(runMoves());
    EXPECT_FALSE(hud->isPaused());
    EXPECT_FALSE(hud->isFrozen());
    EXPECT_FALSE(hud->isCountingDown());
    EXPECT_FALSE(hud->getPauseMask()->isVisible());
    EXPECT_FALSE(hud->getCountDown()->isVisible());
    EXPECT_TRUE(showsFrame(hud->getCountDown(), "ui_count_down_3.png")) << "ready for the next pause";
    // The picture is back at 3, but the number stays where the count-down left it, unlike the 3 of
    // a HUD that has not paused yet.
    EXPECT_EQ(hud->getCount(), 0);
    stepSeconds(2.0f);
    EXPECT_EQ(countLines().size(), 3u) << "the count-down timer is gone";
}

TEST_F(GameUITest, ContinueBeforeThePauseHasSlidInStillCountsDownOverAFrozenRun) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    hud->onPause();
    stepSeconds(0.2f);
    ASSERT_FALSE(hud->isFrozen());
    tapContinue();
    EXPECT_TRUE(hud->isFrozen()) << "the count-down never runs over a live run";
    EXPECT_FALSE(runMoves());
    stepSeconds(3.1f);
    EXPECT_FALSE(hud->isPaused());
    // Gives a freeze left over from the slide time to act, after the count-down has let the run
    // go.
    stepSeconds(1.0f);
    EXPECT_FALSE(hud->isFrozen()) << "the cancelled slide-in freezes nothing later";
    EXPECT_TRUE(runMoves());
}

TEST_F(GameUITest, TouchesDuringTheCountDownReachNothing) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    pauseByButton(hud);
    tapContinue();
    tap(hop::Vec2(480, 600));
    tap(centreOf(hud->getPauseButton()));
    EXPECT_EQ(m_trackTouches, 0);
    EXPECT_EQ(pausePopUp(), nullptr) << "the pause button lies under the mask";
    stepSeconds(3.1f);
    tap(hop::Vec2(480, 600));
    EXPECT_EQ(m_trackTouches, 1);
}

TEST_F(GameUITest, TheBackKeyPausesOnceUntilTheCountDownHasEnded) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    pressBack();
    // The second press comes before the popup has slid in, when the run is not frozen yet, so the
    // freeze cannot be what stops it.
    pressBack();
    EXPECT_EQ(ui()->getPopUpStack().size(), 1u) << "one pause popup";
    EXPECT_TRUE(hud->isBackKey());
    stepSeconds(0.6f);
    tapContinue();
    stepSeconds(1.5f);
    pressBack();
    EXPECT_EQ(pausePopUp(), nullptr) << "ignored while the count-down runs";
    stepSeconds(1.6f);
    EXPECT_FALSE(hud->isBackKey());
    pressBack();
    EXPECT_NE(pausePopUp(), nullptr) << "after the count-down the back key pauses again";
}

TEST_F(GameUITest, GoingToTheBackgroundPausesOnceAndAgainDuringTheCountDown) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    dispatcher()->dispatchCustomEvent(EVENT_GAME_PAUSE);
    dispatcher()->dispatchCustomEvent(EVENT_GAME_PAUSE);
    EXPECT_EQ(ui()->getPopUpStack().size(), 1u) << "no second pause popup";
    stepSeconds(0.6f);
    tapContinue();
    stepSeconds(1.5f);

    dispatcher()->dispatchCustomEvent(EVENT_GAME_PAUSE);
    PausePopUpUI* again = pausePopUp();
    ASSERT_NE(again, nullptr) << "the pause popup opens again";
    EXPECT_TRUE(again->isShown());
    EXPECT_EQ(again->getContentRoot()->getPosition(), hop::Vec2(0, 0)) << "there at once: no slide runs frozen";
    EXPECT_FALSE(hud->isCountingDown());
    EXPECT_FALSE(hud->getCountDown()->isVisible());
    // The interrupted count-down had about 1.5 seconds left, so 3 seconds would bring out a timer
    // still running.
    stepSeconds(3.0f);
    EXPECT_TRUE(hud->isFrozen()) << "the interrupted count-down does not thaw the run";
    EXPECT_FALSE(runMoves());

    tapContinue();
    // A full three seconds are counted again, and nothing of the first 1.5 is credited. The three
    // frames that runMoves steps next still fall short of the end.
    stepSeconds(2.9f);
    EXPECT_FALSE(runMoves());
    stepSeconds(0.2f);
    EXPECT_TRUE(runMoves());
    EXPECT_FALSE(hud->isPaused());
}

TEST_F(GameUITest, NothingPausesDuringTheLoseSequenceAndTheDeathPopupFollowsASecondLater) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    // Sent before the loss so that the skill button has been fed when its value is compared with
    // the stored one.
    for (int i = 0; i < 4; ++i) dispatcher()->dispatchCustomEvent(EVENT_RAINBOW_COLUMN_VALUE_CHANGE);
    dispatcher()->dispatchCustomEvent(EVENT_RUNNER_LOSE);
    EXPECT_TRUE(hud->isLose());
    EXPECT_TRUE(m_log.contains("DeadCount:1"));
    EXPECT_FLOAT_EQ(store().getFloat(KEY_RAINBOW_VALUE), hud->getSkillButton()->getValue())
        << "the charge is stored at once";

    tap(centreOf(hud->getPauseButton()));
    pressBack();
    dispatcher()->dispatchCustomEvent(EVENT_GAME_PAUSE);
    // The fourth way to open something over the run, after the pause button, the back key and the
    // background; all are refused while the lose flag is set.
    hud->onShopBuyHeart();
    EXPECT_TRUE(ui()->getPopUpStack().empty()) << "no pause popup, no shop";
    EXPECT_FALSE(hud->isPaused());
    stepSeconds(0.9f);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_DEATH), nullptr);
    EXPECT_TRUE(runMoves()) << "the run is not frozen";
    stepSeconds(0.2f);
    BasePopUpUI* death = popUp(BasePopUpUI::POPUP_DEATH);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->getShowKind(), BasePopUpUI::SHOW_FROM_RIGHT);

    dispatcher()->dispatchCustomEvent(EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS);
    EXPECT_FALSE(hud->isLose()) << "a revive ends the lose sequence";
}

TEST_F(GameUITest, EveryThirdDeathMarksShowAdsOnceItsPopupHasSlidIn) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    // The count is static and outlives a HUD, so deaths in earlier tests could shift which one is
    // the third.
    GameUI::setDeadCount(0);
    for (int death = 1; death <= 3; ++death) {
        dispatcher()->dispatchCustomEvent(EVENT_RUNNER_LOSE);
        // One second until the popup comes and 0.4 of its slide; the 0.2 below take it past the
        // end.
        stepSeconds(1.4f);
        EXPECT_FALSE(m_log.contains("show ads")) << "death " << death << ", popup still sliding";
        stepSeconds(0.2f);
        // The third popup is left open. The earlier ones are closed and followed by the revive
        // event, so that the next loss starts from a HUD whose lose flag is clear.
        if (death < 3) {
            ui()->hidePopUp(false, nullptr);  // revive
            dispatcher()->dispatchCustomEvent(EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS);
        }
    }
    EXPECT_EQ(m_log.countEqual("show ads"), 1);
    EXPECT_EQ(GameUI::getDeadCount(), 0) << "the count starts again";
}

TEST_F(GameUITest, TheHeartPlusOpensTheHeartShopAndItsCloseCountsDown) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    tap(centreOf(hud->getHeartPlusButton()) + hop::Vec2(100, 0));  // in the widened touch area
    auto* shop = dynamic_cast<ShopPopUpUI*>(popUp(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(hud->isShop());
    EXPECT_EQ(shop->getShopDisplay(), ShopPopUpUI::SHOP_HEART);
    EXPECT_EQ(shop->getShowKind(), BasePopUpUI::SHOW_FROM_RIGHT);
    EXPECT_TRUE(runMoves()) << "not frozen while the shop slides in";
    stepSeconds(0.6f);
    EXPECT_TRUE(hud->isFrozen());

    // Both other ways to a pause, the background and the back key, are tried while the shop is
    // open.
    dispatcher()->dispatchCustomEvent(EVENT_GAME_PAUSE);
    pressBack();
    EXPECT_EQ(pausePopUp(), nullptr) << "no pause over the HUD's shop";

    // The shop's close sends the add product event, and the HUD answers it with a count-down
    // because its own shop flag is set.
    tap(centreOf(shop->getBackButton()));
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
    EXPECT_EQ(countEvent(EVENT_RUNNER_ADD_PRODUCT), 1);
    EXPECT_TRUE(hud->isCountingDown());
    stepSeconds(2.9f);
    EXPECT_FALSE(runMoves());
    stepSeconds(0.2f);
    EXPECT_TRUE(runMoves());
    EXPECT_FALSE(hud->isShop());

    hud->onShopBuyGold();
    shop = dynamic_cast<ShopPopUpUI*>(popUp(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getShopDisplay(), ShopPopUpUI::SHOP_NO_GOLD);
}

TEST_F(GameUITest, AddProductFromAShopOpenedElsewhereResumesNothing) {
    // Both ways open the shop without the HUD's plus buttons, so the add product event finds the
    // HUD's flag clear and must not start a count-down over the pause.
    struct Case {
        const char* opener;
        std::function<void()> openShop;  // over a frozen run, with the HUD's shop flag clear
    } cases[] = {
        {"the pause popup", [this] { tap(centreOf(pausePopUp()->getShopButton())); }},
        {"the start panel",
         [this] {
             store().setString(KEY_USER_HEART_NUM, "3");  // too few to continue: the heart shop opens
             ui()->addPopUp(BasePopUpUI::POPUP_START);
             ui()->showPopUp(false, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0, 0));
             auto* start = dynamic_cast<StarPopUpUI*>(popUp(BasePopUpUI::POPUP_START));
             ASSERT_NE(start, nullptr);
             tap(centreOf(start->getContinueButton()));
         }},
    };
    for (const Case& c : cases) {
        GameUI* hud = startHud();
        ASSERT_NE(hud, nullptr);
        pauseByButton(hud);
        c.openShop();
        auto* shop = dynamic_cast<ShopPopUpUI*>(popUp(BasePopUpUI::POPUP_SHOP));
        ASSERT_NE(shop, nullptr) << c.opener;
        // Events are not cleared between the cases, so the second one counts from what the first
        // has sent.
        const int sent = countEvent(EVENT_RUNNER_ADD_PRODUCT);
        tap(centreOf(shop->getBackButton()));
        EXPECT_EQ(countEvent(EVENT_RUNNER_ADD_PRODUCT), sent + 1) << c.opener;
        EXPECT_FALSE(hud->isCountingDown()) << c.opener;
        EXPECT_FALSE(m_log.contains("onRecoverPause")) << c.opener;
        // Longer than a whole count-down, so one started by mistake would have let the run go.
        stepSeconds(3.5f);
        EXPECT_FALSE(runMoves()) << "still paused after the shop of " << c.opener;
        // The next case starts from a fresh HUD.
        hud->setResume();
        hud->removeFromParent();
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        ui()->init(m_host);
    }
}

TEST_F(GameUITest, AHudThatLeftTheSceneHearsNoneOfItsSixEvents) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    const char* events[] = {EVENT_RUNNER_RECOVER_PAUSE, EVENT_RUNNER_PAUSE_RESUME, EVENT_RUNNER_LOSE,
                            EVENT_GAME_PAUSE, EVENT_RUNNER_ADD_PRODUCT, EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS};
    // Checked first, so that the false below means the listeners were removed and not that they
    // never existed.
    for (const char* name : events) EXPECT_TRUE(dispatcher()->hasCustomEventListeners(name)) << name;
    // Leaving the scene could otherwise free the HUD, and its flags are read after the events.
    hop::RefPtr<GameUI> keep(hud);
    // With the flag set, an add product event that still got through would start a count-down and
    // log onRecoverPause.
    hud->onShopBuyHeart();  // the shop flag is set when it leaves
    hud->removeFromParent();
    for (const char* name : events) {
        EXPECT_FALSE(dispatcher()->hasCustomEventListeners(name)) << name;
        dispatcher()->dispatchCustomEvent(name);
    }
    EXPECT_FALSE(m_log.contains("onRecoverPause")) << "a shop closed in the menu later reaches nothing";
    EXPECT_FALSE(hud->isLose());
}

TEST_F(GameUITest, AHudDestroyedWhileFrozenLeavesTheGameRunning) {
    GameUI* hud = startHud();
    ASSERT_NE(hud, nullptr);
    pauseByButton(hud);
    ASSERT_FALSE(runMoves());
    // No continue is tapped, so the freeze has to be lifted by the teardown itself.
    ui()->destory();
    hud->removeFromParent();
    stepFrames(1);
    EXPECT_TRUE(runMoves());
}

}  // namespace
