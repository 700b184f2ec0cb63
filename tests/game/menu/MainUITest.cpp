// The main menu's buttons over a running menu: the mode panel's fades and touch timing, the maze
// button's one-shot start, the sound switch, and the back key.
#include "MenuTestSupport.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrame.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/ui/ImageButton.h"

namespace {

// Drives the main menu inside a running menu scene by taps, key presses, custom events and stepped
// time, then checks touch flags, opacities, log lines and the scene's state. The base fixture must
// be set up before the menu starts, and every test begins one frame into the intro. The intro asks
// for the mode buttons only after about 3.5 seconds, so tests that tap them step past that first,
// while the fade test shows them itself.
class MainUITest : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        startMenu();
        ASSERT_NE(mainUI(), nullptr);
    }
    void TearDown() override {
        // The audio player is shared by all tests, so the sound is switched on again even if a
        // test stopped while it was off.
        hop::AudioPlayer::getInstance().setEnable(true);
        MenuTest::TearDown();
    }
    static bool modeTouch() {
        // True only when both buttons take touches; a false result therefore does not prove that
        // both are disabled.
        return mainUI()->getMazeButton()->isTouchEnabled() && mainUI()->getRainbowButton()->isTouchEnabled();
    }
};

TEST_F(MainUITest, TheLayoutFollowsTheVisibleWidthAndTheModeButtonsStartHidden) {
    MainUI* screen = mainUI();
    const float s = 960.0f / 640.0f;
    EXPECT_EQ(screen->getTitle()->getPosition(), hop::Vec2(480, 0.77f * 1920));
    EXPECT_FLOAT_EQ(screen->getTitle()->getScale(), s);
    EXPECT_EQ(screen->getSoundButton()->getPosition(), hop::Vec2(0.9f * 960, 0.93f * 1920));
    EXPECT_EQ(screen->getShopButton()->getPosition(), hop::Vec2(0.9f * 960, 0.27f * 1920));
    EXPECT_FALSE(screen->getRankButton()->isVisible());
    EXPECT_FALSE(screen->getRateButton()->isVisible());
    const float mazeHeight = screen->getMazeButton()->getContentSize().height;
    // The rainbow button sits above the maze button by that button's scaled height plus a scaled
    // gap: with s = 1.5 the gap is 30, so y is 729.6 + 1.5 * mazeHeight + 30.
    EXPECT_EQ(screen->getRainbowButton()->getPosition(),
              hop::Vec2(0.63f * 960, 0.38f * 1920 + mazeHeight * s + 20 * s));
    EXPECT_EQ(screen->getModePanel()->getOpacity(), 0);
    EXPECT_EQ(screen->getMazeButton()->getDisplayedOpacity(), 0) << "the panel's opacity reaches its buttons";
    EXPECT_FALSE(modeTouch());
}

TEST_F(MainUITest, ModeButtonsTakeTouchesHalfASecondIntoTheFadeInAndAShowWaitsForAFadeOut) {
    MainUI* screen = mainUI();
    screen->onShowModeBtn();
    stepSeconds(0.45f);
    EXPECT_FALSE(modeTouch());
    EXPECT_GT(screen->getModePanel()->getOpacity(), 0);
    stepSeconds(0.1f);
    EXPECT_TRUE(modeTouch());
    stepSeconds(0.5f);
    EXPECT_EQ(screen->getModePanel()->getOpacity(), 255);

    dispatcher()->dispatchCustomEvent(EVENT_MENU_HIDE_MODE_BTN);
    EXPECT_TRUE(screen->isHiding());
    EXPECT_FALSE(modeTouch());
    stepSeconds(0.3f);
    dispatcher()->dispatchCustomEvent(EVENT_MAIN_SHOW_MODE_BTN);  // not during the fade-out...
    stepSeconds(0.6f);
    // The fade-out is now 0.9 s old. A linear fade from 255 over one second would stand near 25,
    // so the low bound shows that the show request at 0.3 s did not turn it round.
    EXPECT_LT(screen->getModePanel()->getOpacity(), 30);
    EXPECT_FALSE(modeTouch());
    stepSeconds(0.15f);
    EXPECT_FALSE(screen->isHiding());
    // The waiting show started when the fade-out ended, about one second after the hide. This step
    // brings it to roughly 0.65 s, past the half second after which touches are enabled.
    stepSeconds(0.6f);
    EXPECT_TRUE(modeTouch()) << "...but after it";
    stepSeconds(0.5f);
    EXPECT_EQ(screen->getModePanel()->getOpacity(), 255);

    // Under the open character popup a show that came during the fade-out is dropped.
    ui()->addPopUp(BasePopUpUI::POPUP_ROLE);
    ui()->showPopUp(false, BasePopUpUI::SHOW_FROM_RIGHT, nullptr, hop::Vec2(0, 0));
    dispatcher()->dispatchCustomEvent(EVENT_MENU_HIDE_MODE_BTN);
    stepSeconds(0.3f);
    dispatcher()->dispatchCustomEvent(EVENT_MAIN_SHOW_MODE_BTN);
    // Now 1.8 s after the hide. A show that had merely waited would have begun at about 1 s and
    // would be clearly visible by now, so zero opacity means it was dropped.
    stepSeconds(1.5f);
    EXPECT_EQ(screen->getModePanel()->getOpacity(), 0);
    EXPECT_FALSE(modeTouch());
    ui()->hidePopUp(false, nullptr);
    stepFrames(1);

    // A hide that comes while a show is still under way wins: no touch comes back after it.
    dispatcher()->dispatchCustomEvent(EVENT_MAIN_SHOW_MODE_BTN);
    stepSeconds(0.2f);
    dispatcher()->dispatchCustomEvent(EVENT_MENU_HIDE_MODE_BTN);
    // The show was 0.2 s old when the hide came, so its touch switch was due 0.3 s later. Stepping
    // 1.1 s goes past that moment and past the whole fade-out.
    stepSeconds(1.1f);
    EXPECT_FALSE(modeTouch());
    EXPECT_EQ(screen->getModePanel()->getOpacity(), 0);
}

TEST_F(MainUITest, TheMazeButtonStartsOneFadeAndTakesNoSecondTap) {
    stepSeconds(4.2f);  // the intro showed the buttons
    ASSERT_TRUE(modeTouch());
    tapNode(mainUI()->getMazeButton());
    EXPECT_TRUE(menu()->isMaze());
    EXPECT_TRUE(menu()->isLeaving());
    EXPECT_FALSE(modeTouch());
    tapNode(mainUI()->getMazeButton());
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(MainUITest, AModeButtonTappedOnTheWayIntoTheOtherModeChangesNothing) {
    stepSeconds(4.2f);
    ASSERT_TRUE(modeTouch());
    store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "0");  // a fresh player: the run starts at once
    tapNode(mainUI()->getRainbowButton());
    ASSERT_TRUE(menu()->isLeaving());
    tapNode(mainUI()->getMazeButton());
    EXPECT_FALSE(menu()->isMaze()) << "the menu still leaves for the run, not for a maze";
    // A fresh player's tap would open no start panel anyway, so the stored level is raised to make
    // the check below meaningful.
    store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "3");
    tapNode(mainUI()->getRainbowButton());
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr) << "no start panel over the fade";
}

TEST_F(MainUITest, TheSoundButtonSwitchesTheGlobalSoundAndItsPicture) {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    ASSERT_TRUE(audio.isEnable());
    hop::SpriteFrame* on = hop::SpriteFrameCache::getInstance().findFrame("btn_sounds_on.png");
    hop::SpriteFrame* off = hop::SpriteFrameCache::getInstance().findFrame("btn_sounds_off.png");
    // Both frames must exist: the pictures are compared by pointer, and two nulls would compare
    // equal.
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    hop::ImageButton* button = mainUI()->getSoundButton();
    EXPECT_EQ(button->getNormalRenderer()->getSpriteFrame(), on);
    tapNode(button);
    EXPECT_FALSE(audio.isEnable());
    EXPECT_EQ(button->getNormalRenderer()->getSpriteFrame(), off);
    EXPECT_EQ(audio.play("btnclick.wav"), hop::AudioPlayer::kInvalidId) << "nothing plays while it is off";
    tapNode(button);
    EXPECT_TRUE(audio.isEnable());
    EXPECT_EQ(button->getNormalRenderer()->getSpriteFrame(), on);
}

TEST_F(MainUITest, TheBackKeyClosesTheTopPopUpAndLeavesTheAppOnASecondPressWithNoneOpen) {
    m_log.clear();
    dispatcher()->dispatchKey(hop::KeyCode::Back, true);
    EXPECT_FALSE(m_log.contains("MainUI onKeyPressed")) << "it waits for the release";
    m_log.clear();
    auto releaseBack = [this] {
        dispatcher()->dispatchKey(hop::KeyCode::Back, false);
        EXPECT_TRUE(m_log.contains("MainUI onKeyPressed"));
    };
    // The values are cast to int so that the trace prints a number; they are cast back for the UI
    // manager.
    for (int popup : {int(BasePopUpUI::POPUP_SHOP), int(BasePopUpUI::POPUP_ROLE)}) {
        SCOPED_TRACE(popup);
        m_log.clear();
        ui()->addPopUp(BasePopUpUI::PopUp_UI(popup));
        ui()->showPopUp(false, BasePopUpUI::SHOW_FROM_RIGHT, nullptr, hop::Vec2(0, 0));
        stepFrames(1);
        releaseBack();
        EXPECT_FALSE(m_log.contains("exitGame"));
        stepSeconds(1.0f);
        EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::PopUp_UI(popup)), nullptr) << "back closed it";
    }
    // Nothing open: the first press warns, a second within two seconds quits; a later one warns again.
    m_log.clear();
    // This press comes only one second after the one that closed the last popup, yet it must warn
    // and not quit: a press that closes a popup does not count as the first of the two.
    releaseBack();
    EXPECT_TRUE(m_log.contains("toast:Press back again to quit"));
    EXPECT_FALSE(m_log.contains("exitGame"));
    stepSeconds(2.5f);
    m_log.clear();
    releaseBack();
    EXPECT_FALSE(m_log.contains("exitGame")) << "too late: a new first press";
    stepSeconds(0.5f);
    // Half a second after the renewed warning, so within the two seconds. The log had no exitGame
    // line before this press, so one found now belongs to it.
    releaseBack();
    EXPECT_TRUE(m_log.contains("exitGame"));
}

}  // namespace
