// The start screen of the real game, headless: the hand-over from the logo, the intro and its mode
// buttons, the sound switch over the menu music, the back key, the maze pushed at the stored
// progress and popped back, a character bought by touch, and a real frame of the menu offscreen.
#include "ScenarioHarness.h"

#include "app/GameApplication.h"
#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "effects/EffectSprite3D.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "maze/LevelsManager.h"
#include "menu/MainUI.h"
#include "menu/MenuScene.h"
#include "menu/RoleItem.h"
#include "menu/RolePopUpUI.h"
#include "runner/MainScene.h"
#include "runner/Runner.h"
#include "runner/StarPopUpUI.h"
#include "ui/GameInfoUI.h"
#include "ui/GameToast.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/platform/HostBridge.h"
#include "engine/data/KeyValueStore.h"
#include "engine/render/Image.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene2d/TextLabel.h"
#include "engine/scene3d/Model.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/NineSliceImage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>  // a store whose roster row refuses to change

#include <filesystem>
#include <memory>

namespace {

// Boots the whole game headless, drives its start screen with taps, keys and stepped time, and
// checks what is left in the store, the event and log records, the popups, the running scene and,
// in two tests, the pixels. A test boots until the menu runs, mostly waits for the intro to
// release the mode buttons, then taps nodes at their current place on the screen. The menu and its
// UI are looked up afresh through the singletons, because a relaunch or a scene change replaces
// them. A value must be stored before the step that reads it: some are read at launch, others when
// a button is tapped.
MenuScene* runningMenu() {
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<MenuScene*>(scene->getChildren().front());
}

// Null while no menu UI is registered, as during the logo or after a run has replaced the menu, so
// the waiting loops can ask at any frame.
MainUI* mainUI() { return dynamic_cast<MainUI*>(UIManager::getInstance()->getMenuUI()); }

// Takes the local centre through the node's world transform, so the place and scale of its parents
// and a list's scrolling count. A node of 200 by 100 starts from (100, 50). The result holds for
// this moment: a node that slides afterwards has left the point.
hop::Vec2 centreOf(hop::Node* node) {
    const hop::Size size = node->getContentSize();
    const hop::Vec4 p = node->getNodeToWorldTransform() * hop::Vec4(size.width * 0.5f, size.height * 0.5f, 0, 1);
    return hop::Vec2(p.x, p.y);
}

class MenuScenarioTest : public ::testing::Test {
protected:
    // Ends the harness while the application and the resource folder still exist. It does nothing
    // more when a test has already reset the harness itself.
    void TearDown() override { m_harness.reset(); }

    /// Boots the game from the logo and steps until the menu runs; false when it never does.
    bool bootToMenu(const std::string& name, const std::vector<std::string>& arguments = {}) {
        // The new harness is built before the assignment destroys the old one. A test that boots
        // more than once therefore resets m_harness between the boots, or two would exist at the
        // same time for one application.
        m_harness = std::make_unique<hop::ScenarioHarness>(m_app, name);
        return m_harness->boot(arguments) && stepUntilMenu();
    }
    bool stepUntilMenu() {
        // Stops at the first frame on which the menu runs, so what follows sees the intro from its
        // start. After 600 frames it gives up, and the result is false.
        for (int i = 0; i < 600 && !runningMenu(); ++i) m_harness->stepFrames(1);
        return runningMenu() != nullptr && mainUI() != nullptr;
    }
    /// Steps past the intro until the mode buttons take touches.
    bool waitForModeButtons() {
        // Looks before it steps, so buttons that are already live cost no frame. The UI is asked
        // for again on each turn, as it may be null or a new one after a relaunch.
        for (int i = 0; i < 600; ++i) {
            if (mainUI() && mainUI()->getMazeButton()->isTouchEnabled()) return true;
            m_harness->stepFrames(1);
        }
        return false;
    }
    void tapNode(hop::Node* node) { m_harness->tap(centreOf(node)); }
    // The default argument is evaluated at each call, so a plain musicState() asks the menu
    // running at that time. While the maze lies above the menu, runningMenu() is null and the
    // caller must pass the menu it kept; the pointer is used without a check.
    static hop::AudioPlayer::State musicState(MenuScene* menu = runningMenu()) {
        return hop::AudioPlayer::getInstance().getState(menu->getMusicId());
    }

    // Declared before the harness that is built on it: members are destroyed in reverse order, so
    // the application outlives the harness.
    GameApplication m_app;
    hop::test::ScratchFolder m_resources{"resources"};  // for the launches on resources that lost a file
    std::unique_ptr<hop::ScenarioHarness> m_harness;
};

TEST_F(MenuScenarioTest, TheMenuFollowsTheLogoWithItsMusicAndShowsTheModeButtonsAfterTheIntro) {
    ASSERT_TRUE(bootToMenu("menu-boot"));
    MenuScene* menu = runningMenu();
    EXPECT_EQ(UIManager::getInstance()->getParent(), menu);
    EXPECT_EQ(musicState(), hop::AudioPlayer::State::Playing);
    EXPECT_NE(hop::AudioPlayer::getInstance().getFile(menu->getMusicId()).find("menubg.mp3"), std::string::npos);
    EXPECT_EQ(m_harness->readStore(KEY_RAINBOW_VALUE), "100");
    EXPECT_EQ(menu->getRunner()->getModelPath(), "role_girl1.c3b");
    EXPECT_EQ(m_harness->countEvent(EVENT_MAIN_SHOW_MODE_BTN), 0);
    // The event must be absent right after the boot and 3.3 seconds later, and counted exactly
    // once when the buttons take touches. An intro that shows them early or asks twice fails.
    m_harness->stepSeconds(3.3f);
    EXPECT_EQ(m_harness->countEvent(EVENT_MAIN_SHOW_MODE_BTN), 0);
    ASSERT_TRUE(waitForModeButtons());
    EXPECT_EQ(m_harness->countEvent(EVENT_MAIN_SHOW_MODE_BTN), 1);
    EXPECT_FALSE(m_harness->hasLogged("Assert failed"));
}

TEST_F(MenuScenarioTest, TheMenuAndTheRunnerStartDirectlyByName) {
    // The harness is made by hand because bootToMenu would step frames until a menu appears. Here
    // the named scene must be running as soon as the boot returns, without the logo.
    m_harness = std::make_unique<hop::ScenarioHarness>(m_app, "menu-direct");
    ASSERT_TRUE(m_harness->boot({"--scene", "menu"}));
    EXPECT_NE(runningMenu(), nullptr);
    EXPECT_NE(mainUI(), nullptr);
    ASSERT_TRUE(m_harness->relaunch({"--scene", "runner"}));
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<MainScene*>(scene->getChildren().front()), nullptr);
}

TEST_F(MenuScenarioTest, TheSoundButtonPausesAndResumesTheMusicAndStartsItWhenItNeverPlayed) {
    ASSERT_TRUE(bootToMenu("menu-sound"));
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    tapNode(mainUI()->getSoundButton());
    EXPECT_FALSE(audio.isEnable());
    EXPECT_EQ(musicState(), hop::AudioPlayer::State::Paused);
    tapNode(mainUI()->getSoundButton());
    EXPECT_TRUE(audio.isEnable());
    EXPECT_EQ(musicState(), hop::AudioPlayer::State::Playing);

    // Sound off before the menu opens: no music, and none until sound is switched on.
    ASSERT_TRUE(m_harness->relaunch());
    // Switched off after the relaunch and before the frames that lead to the menu, so the menu is
    // made with the sound already off. It then holds no music id, and the tap below has to start
    // the music, not resume it.
    audio.setEnable(false);
    ASSERT_TRUE(stepUntilMenu());
    EXPECT_EQ(runningMenu()->getMusicId(), hop::AudioPlayer::kInvalidId);
    tapNode(mainUI()->getSoundButton());
    EXPECT_TRUE(audio.isEnable());
    EXPECT_NE(runningMenu()->getMusicId(), hop::AudioPlayer::kInvalidId);
    EXPECT_EQ(musicState(), hop::AudioPlayer::State::Playing);
}

TEST_F(MenuScenarioTest, TheMKeyIsTheSoundButtonButNotUnderAPopupAndEscapeIsTheBackKey) {
    ASSERT_TRUE(bootToMenu("menu-keys"));
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    m_harness->pressKey("m");
    EXPECT_FALSE(audio.isEnable());
    EXPECT_EQ(musicState(), hop::AudioPlayer::State::Paused);
    m_harness->pressKey("m");
    EXPECT_TRUE(audio.isEnable());
    EXPECT_EQ(musicState(), hop::AudioPlayer::State::Playing);

    // The same key is tried again with the shop open: it must reach the sound button only while no
    // popup covers it, so the sound stays on.
    tapNode(mainUI()->getShopButton());
    m_harness->stepSeconds(0.6f);
    ASSERT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP), nullptr);
    m_harness->pressKey("m");  // the shop covers the sound button
    EXPECT_TRUE(audio.isEnable());
    m_harness->pressKey("escape");
    EXPECT_FALSE(m_app.isQuitRequested()) << "not over the shop";
    // Gives the popup time to slide out. Until it is gone from the UI manager, the next Escape
    // would be a key press over the shop and not the first one on the bare menu.
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP), nullptr) << "Escape closed it";
    m_harness->pressKey("escape");
    EXPECT_FALSE(m_app.isQuitRequested()) << "the first back on the menu only warns";
    m_harness->pressKey("escape");
    EXPECT_TRUE(m_harness->hasLogged("exitGame"));
    EXPECT_TRUE(m_app.isQuitRequested());
}

TEST_F(MenuScenarioTest, TheBackKeyClosesTheShopThenWarnsThenLeavesTheGame) {
    ASSERT_TRUE(bootToMenu("menu-back"));
    tapNode(mainUI()->getShopButton());
    m_harness->stepSeconds(0.6f);
    auto* shop = dynamic_cast<ShopPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->getRoleButton(), nullptr) << "opened in the menu: the character page is there";
    m_harness->pressBack();
    EXPECT_TRUE(m_harness->hasLogged("MainUI onKeyPressed"));
    EXPECT_FALSE(m_harness->hasLogged("exitGame"));
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP), nullptr) << "back closed the shop";
    // The event belongs to the closing of the shop, and exactly one is expected for one close.
    EXPECT_EQ(m_harness->countEvent(EVENT_START_GOLD_CHANGE), 1) << "closed in the menu without a start panel";
    m_harness->pressBack();
    EXPECT_EQ(hop::HostBridge::getInstance().getShownToast(), "Press back again to quit");
    EXPECT_FALSE(m_app.isQuitRequested());
    // Follows the warning with no time stepped in between: the first press shows the toast and
    // leaves the game running, the second one quits.
    m_harness->pressBack();
    EXPECT_TRUE(m_harness->hasLogged("exitGame"));
    EXPECT_TRUE(m_app.isQuitRequested());
}

TEST_F(MenuScenarioTest, TheMazeStartsAtTheStoredProgressUpToTheLastLevelAndComesBackWithoutAFlash) {
    // Text that is no number, such as abc, starts at level 0, and a number past the end is held to
    // the last level: with N levels, 100000 becomes N - 1. The row carries -1 because N is known
    // only once the game has loaded its levels.
    struct Case {
        const char* stored;
        int level;  // -1: the last level
    } cases[] = {{"", 0}, {"abc", 0}, {"3", 3}, {"100000", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(bootToMenu("menu-maze", {"--set", std::string(KEY_USER_MAZE_LEVEL) + "=" + c.stored}));
        ASSERT_EQ(m_harness->readStore(KEY_USER_MAZE_LEVEL), c.stored);
        ASSERT_TRUE(waitForModeButtons());
        MenuScene* menu = runningMenu();
        tapNode(mainUI()->getMazeButton());
        EXPECT_TRUE(menu->isMaze());
        // The two waits stand on either side of the one-second fade: at 0.9 seconds the menu is
        // still the only scene, at 1.1 seconds the maze lies above it.
        m_harness->stepSeconds(0.9f);
        EXPECT_EQ(hop::Director::getInstance()->getSceneCount(), 1u) << "one second of fading to white";
        m_harness->stepSeconds(0.2f);
        ASSERT_EQ(hop::Director::getInstance()->getSceneCount(), 2u) << "the maze is pushed above the menu";
        const int last = LevelsManager::getInstance()->getMaxLevels() - 1;
        EXPECT_EQ(GameController::getInstance()->getCurrentLevel(), c.level < 0 ? last : c.level);
        EXPECT_EQ(GameController::getInstance()->getMazeMode(), GameController::MAZE_MODE_MENU);
        // The kept pointer is needed here, since the running scene is now the maze. The menu is
        // still alive below it with its music paused, ready to resume after the pop.
        EXPECT_EQ(musicState(menu), hop::AudioPlayer::State::Paused);

        // Left the way the maze's popups leave: its own fade to white, then the pop.
        GameController::getInstance()->switchToMenu();
        // Waits for the very same menu object, which shows that the maze was popped and no new
        // menu was made. The checks after it run on the first frame the menu is back, so a white
        // layer still fading or buttons still hidden would be caught.
        for (int i = 0; i < 180 && runningMenu() != menu; ++i) m_harness->stepFrames(1);
        ASSERT_EQ(runningMenu(), menu);
        EXPECT_EQ(menu->getWhiteLayer()->getOpacity(), 0) << "no second white flash";
        EXPECT_FALSE(menu->isMaze());
        EXPECT_EQ(musicState(), hop::AudioPlayer::State::Playing);
        EXPECT_EQ(mainUI()->getModePanel()->getOpacity(), 255);
        EXPECT_TRUE(mainUI()->getMazeButton()->isTouchEnabled()) << "the buttons are back at once";
        EXPECT_EQ(UIManager::getInstance()->getGameId(), UIManager::GAME_UI_MENU);
        // Ends this launch before the next turn boots, so that two harnesses never overlap on the
        // same application.
        m_harness.reset();
    }
}

TEST_F(MenuScenarioTest, TheRainbowButtonStartsAFreshPlayersRunAtOnceAndShowsOthersTheStartPanel) {
    struct Case {
        const char* best;
        bool startPanel;
    } cases[] = {{"0", false}, {"2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        ASSERT_TRUE(bootToMenu("menu-rainbow"));
        // Written while the menu already runs, so the choice between a run and the start panel
        // must follow the value as it stands later, not one read during the launch.
        hop::KeyValueStore::getInstance().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, c.best);
        ASSERT_TRUE(waitForModeButtons());
        MenuScene* menu = runningMenu();
        // The id is kept before the tap: once the run has replaced the menu there is no menu left
        // to ask, but the player can still be asked about the id.
        const int music = menu->getMusicId();
        tapNode(mainUI()->getRainbowButton());
        m_harness->stepSeconds(1.2f);
        if (c.startPanel) {
            EXPECT_EQ(runningMenu(), menu);
            EXPECT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr);
        } else {
            hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
            ASSERT_FALSE(scene->getChildren().empty());
            EXPECT_NE(dynamic_cast<MainScene*>(scene->getChildren().front()), nullptr) << "the run replaced the menu";
            // One scene means that the run took the menu's place. The maze, by contrast, is pushed
            // and makes it two.
            EXPECT_EQ(hop::Director::getInstance()->getSceneCount(), 1u);
            EXPECT_EQ(hop::AudioPlayer::getInstance().getState(music), hop::AudioPlayer::State::None)
                << "the menu music stopped";
            EXPECT_EQ(UIManager::getInstance()->getMenuUI(), nullptr);
        }
        m_harness.reset();
    }
}

TEST_F(MenuScenarioTest, TheStartPanelsNewGameStartsTheRunFromTheMenu) {
    ASSERT_TRUE(bootToMenu("menu-start-panel"));
    hop::KeyValueStore::getInstance().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "2");
    ASSERT_TRUE(waitForModeButtons());
    tapNode(mainUI()->getRainbowButton());
    m_harness->stepSeconds(1.2f);
    auto* start = dynamic_cast<StarPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_START));
    ASSERT_NE(start, nullptr);
    // The panel appears because the best level stored above is 2, not 0. Its new game must replace
    // the menu with the run and put the last reached level back to 0.
    tapNode(start->getNewGameButton());
    m_harness->stepSeconds(2.5f);
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<MainScene*>(scene->getChildren().front()), nullptr) << "the run replaced the menu";
    EXPECT_EQ(m_harness->readStore(KEY_LAST_REACH_DIFFICULT_LEVEL), "0");
    EXPECT_FALSE(m_harness->hasLogged("StarPopUpUI: nothing was given to start the run with"));
}

TEST_F(MenuScenarioTest, ACharacterBoughtByTouchIsInUseAfterBackAndAfterARelaunch) {
    ASSERT_TRUE(bootToMenu("menu-buy"));
    hop::KeyValueStore::getInstance().setString(KEY_USER_GOLD_NUM, "300");  // the first launch reset it to 0
    ASSERT_TRUE(waitForModeButtons());
    tapNode(mainUI()->getShopButton());
    m_harness->stepSeconds(0.6f);
    auto* shop = dynamic_cast<ShopPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    tapNode(shop->getRoleButton());
    m_harness->stepSeconds(0.6f);
    auto* roles = dynamic_cast<RolePopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE));
    ASSERT_NE(roles, nullptr);
    EXPECT_EQ(m_harness->countEvent(EVENT_MENU_HIDE_MODE_BTN), 1);
    RoleItem* frog = roles->findItem("role_frog");
    ASSERT_NE(frog, nullptr);
    // A tap goes to a point on the screen, so the tile must first be scrolled into view. The
    // offset leaves it one tile width from the list's start: a tile at 900 that is 200 wide gives
    // -700, and 900 - 700 is 200.
    roles->getList()->setScrollOffset(-(frog->getPosition().x - frog->getContentSize().width));
    tapNode(frog);
    m_harness->stepSeconds(0.3f);
    // The stand changes at the tap on the tile, before any gold is spent. The purchase is the
    // separate tap on the unlock button.
    EXPECT_EQ(runningMenu()->getRunner()->getModelPath(), "role_frog.c3b") << "previewed";
    tapNode(roles->getUnlockButton());
    m_harness->stepSeconds(0.3f);
    EXPECT_EQ(m_harness->readStore(KEY_USER_GOLD_NUM), "0");
    // The lock flag is true for a character that is owned, contrary to its name: it turns to 1
    // with the purchase. The price is 300, so the gold ends at exactly 0.
    EXPECT_TRUE(m_harness->hasLogged("currentRoleId:role_frog isLock:1"));
    tapNode(roles->getBackButton());
    m_harness->stepSeconds(0.7f);
    EXPECT_EQ(m_harness->readStore(KEY_USER_DEFAULT_ROLE_ID), "role_frog");
    EXPECT_EQ(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE), nullptr);
    EXPECT_TRUE(waitForModeButtons()) << "the mode buttons come back";

    // The relaunch keeps the store, so the menu must come up with the bought character on the
    // stand and the gold still spent.
    ASSERT_TRUE(m_harness->relaunch());
    ASSERT_TRUE(stepUntilMenu());
    EXPECT_EQ(runningMenu()->getRunner()->getModelPath(), "role_frog.c3b");
    EXPECT_EQ(m_harness->readStore(KEY_USER_GOLD_NUM), "0");
}

TEST_F(MenuScenarioTest, AnOffscreenFrameOfTheMenuShowsSkySeaStandAndButtons) {
    ASSERT_TRUE(bootToMenu("menu-offscreen", {"--offscreen", "--window", "540x1080"}));
    ASSERT_TRUE(waitForModeButtons());
    m_harness->stepSeconds(1.0f);
    hop::test::ScratchFolder shots("shots");
    const std::string shot = shots.file("menu.png");
    ASSERT_TRUE(m_app.requestScreenshot(shot));
    // The request is only noted; the picture is written while the next frame is drawn, so one
    // frame has to run before the file is read.
    m_harness->stepFrames(1);
    hop::Image image;
    ASSERT_TRUE(image.initWithFile(shot));
    ASSERT_EQ(image.getWidth(), 540);
    ASSERT_EQ(image.getHeight(), 1080);
    // Sky above the title (blue over red), sea under the horizon, the stand's grass lower left.
    const uint8_t* sky = image.getPixel(270, 20);
    EXPECT_GT(sky[2], sky[0]);
    const uint8_t* sea = image.getPixel(500, 480);
    EXPECT_GT(sea[2], 150);
    EXPECT_LT(sea[0], 120);
    const uint8_t* grass = image.getPixel(150, 880);
    EXPECT_GT(grass[1], grass[0]);
    EXPECT_GT(grass[1], grass[2]);
    // The maze button's face: teal, not the sea behind it.
    const hop::Vec2 maze = centreOf(mainUI()->getMazeButton()) * (540.0f / 960.0f);
    const uint8_t* button = image.getPixel(int(maze.x) - 100, 1080 - int(maze.y));
    EXPECT_GT(button[1], 120);
    EXPECT_LT(button[0], 120);
}

}  // namespace

// ---- Guards against stray taps ----------------------------------------------------------------------

class MenuGuardScenarioTest : public MenuScenarioTest {
protected:
    /// From the menu through the shop's character button to the character list.
    RolePopUpUI* openCharacters() {
        // The way leads through the shop, and each popup gets 0.6 seconds to appear before its
        // buttons are tapped. It needs the mode buttons live first, so it does not suit a test
        // that acts during the intro. A step that fails gives null.
        if (!waitForModeButtons()) return nullptr;
        tapNode(mainUI()->getShopButton());
        m_harness->stepSeconds(0.6f);
        auto* shop = dynamic_cast<ShopPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP));
        if (!shop || !shop->getRoleButton()) return nullptr;
        tapNode(shop->getRoleButton());
        m_harness->stepSeconds(0.6f);
        return dynamic_cast<RolePopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE));
    }
    /// Scrolls the list so that the tile of a character is in view; returns the tile.
    RoleItem* bringIntoView(RolePopUpUI* roles, const std::string& id) {
        // An unknown id moves nothing and comes back as null. Tap the tile after this call, since
        // its place on the screen changes with the scrolling.
        RoleItem* item = roles->findItem(id);
        if (item) roles->getList()->setScrollOffset(-(item->getPosition().x - item->getContentSize().width));
        return item;
    }
};

TEST_F(MenuGuardScenarioTest, ATileTappedWhileTheCharacterListSlidesOutChangesNothing) {
    ASSERT_TRUE(bootToMenu("menu-closing-tile"));
    RolePopUpUI* roles = openCharacters();
    ASSERT_NE(roles, nullptr);
    RoleItem* frog = bringIntoView(roles, "role_frog");
    ASSERT_NE(frog, nullptr);
    tapNode(roles->getBackButton());
    // Three frames are enough for the slide to begin and too few for it to end. The assertion on
    // isHiding makes sure that the tap below really falls into that gap.
    m_harness->stepFrames(3);
    ASSERT_TRUE(roles->isHiding());
    const std::string chosen = m_harness->readStore(KEY_USER_SELECT_ROLE_ID);
    tapNode(frog);
    // Waits until the list is gone, so that a choice taken late would show in the store or on the
    // stand as well.
    m_harness->stepSeconds(0.8f);
    EXPECT_EQ(m_harness->readStore(KEY_USER_SELECT_ROLE_ID), chosen);
    EXPECT_EQ(runningMenu()->getRunner()->getModelPath(), "role_girl1.c3b") << "the stand shows the one in use";
}

TEST_F(MenuGuardScenarioTest, TheCharacterListShowsTheCatalogueInItsOrderOpenedOnTheCharacterInUse) {
    ASSERT_TRUE(bootToMenu("menu-list-order"));
    // The catalogue's last character in use, as after a purchase of the dearest.
    const std::string catalogue = hop::FileUtils::getInstance().readText("roles.json");
    std::vector<std::string> expected;
    // Reads the ids by plain text search, apart from the game's own reader. For
    // "RoleId":"role_cat" the colon is at 8, the opening quote at 9 and the closing one at 18, so
    // 18 - 9 - 1 = 8 letters are taken.
    for (size_t at = catalogue.find("\"RoleId\""); at != std::string::npos; at = catalogue.find("\"RoleId\"", at + 1)) {
        const size_t open = catalogue.find('"', catalogue.find(':', at) + 1);
        expected.push_back(catalogue.substr(open + 1, catalogue.find('"', open + 1) - open - 1));
    }
    // Guards the search itself: with nothing found, back() below would have no element to give.
    ASSERT_GE(expected.size(), 8u);
    // Set before the list is opened, because the list picks the tile to show and select from the
    // character in use at that time.
    hop::KeyValueStore::getInstance().setString(KEY_USER_DEFAULT_ROLE_ID, expected.back());
    RolePopUpUI* roles = openCharacters();
    ASSERT_NE(roles, nullptr);
    std::vector<std::string> shown;
    for (size_t i = 0; i < roles->getList()->getItems().size(); ++i) {
        shown.push_back(static_cast<RoleItem*>(roles->getList()->getItem(i))->getRoleId());
    }
    EXPECT_EQ(shown, expected);
    ASSERT_NE(roles->getSelectedItem(), nullptr);
    EXPECT_EQ(roles->getSelectedItem()->getRoleId(), expected.back());
    // The tile in use lies inside the list's window on the screen.
    hop::ListView* list = roles->getList();
    const hop::Vec2 tile = centreOf(roles->getSelectedItem());
    // Both ends of the list go through the same kind of transform as the tile's centre, so the
    // three x values can be compared. With ten tiles, the last one is in view only if the list was
    // scrolled on opening.
    const hop::Vec4 left = list->getNodeToWorldTransform() * hop::Vec4(0, 0, 0, 1);
    const hop::Vec4 right = list->getNodeToWorldTransform() * hop::Vec4(list->getContentSize().width, 0, 0, 1);
    EXPECT_GT(tile.x, left.x);
    EXPECT_LT(tile.x, right.x);
}

TEST_F(MenuGuardScenarioTest, ADoubleTapOnTheHeartTabBuysNothing) {
    ASSERT_TRUE(bootToMenu("menu-heart-tab"));
    hop::KeyValueStore::getInstance().setString(KEY_USER_GOLD_NUM, "1000");
    ASSERT_TRUE(waitForModeButtons());
    tapNode(mainUI()->getShopButton());
    m_harness->stepSeconds(0.6f);
    auto* shop = dynamic_cast<ShopPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    // The point is kept before the first tap, because that tap swaps the page. All three taps hit
    // the same place: first the tab, then an offer that is not yet live, then the same offer once
    // the page has appeared.
    const hop::Vec2 tab = centreOf(shop->getHeartButton());
    m_harness->tap(tab);
    m_harness->stepFrames(4);  // the second tap of a double tap, on the offer that now lies there
    m_harness->tap(tab);
    m_harness->stepSeconds(0.5f);
    EXPECT_EQ(m_harness->readStore(KEY_USER_GOLD_NUM), "1000");
    // Once the page has appeared, an offer is bought by one tap as before.
    m_harness->tap(tab);
    m_harness->stepSeconds(0.3f);
    EXPECT_NE(m_harness->readStore(KEY_USER_GOLD_NUM), "1000");
}

// ---- Never locked out ------------------------------------------------------------------------------

TEST_F(MenuScenarioTest, WithoutTheLogoPictureTheLaunchGoesOnToTheMenu) {
    // The game is launched on a resource folder that lacks the picture. The log check below shows
    // that the launch did meet the gap and still went on.
    const std::string resources = hop::resourcesWithout(m_resources, {"textures/logo.png"});
    ASSERT_TRUE(bootToMenu("menu-no-logo", {"--resource-dir", resources}));
    EXPECT_TRUE(m_harness->hasLogged("logo.png"));
    EXPECT_TRUE(waitForModeButtons());
}

TEST_F(MenuScenarioTest, ACharacterWhoseModelIsGoneGivesWayToOneThatLoadsAndTheMenuStillComes) {
    // The file on disk ends in .glb although the game calls the model role_frog.c3b, so the file
    // to leave out must be named by its .glb path.
    const std::string resources = hop::resourcesWithout(m_resources, {"models/role_frog.glb"});
    m_harness = std::make_unique<hop::ScenarioHarness>(m_app, "menu-no-frog");
    // The character must be in the store before the launch, as the menu loads its model while it
    // is being made.
    ASSERT_TRUE(m_harness->boot({"--resource-dir", resources, "--set", "UserDefaultRoleID=role_frog"}));
    ASSERT_TRUE(stepUntilMenu()) << "the menu is made";
    ASSERT_NE(runningMenu()->getRunner(), nullptr);
    EXPECT_EQ(runningMenu()->getRunner()->getModelPath(), "role_girl1.c3b");
    // Without the stored fallback, the next launch would ask for the lost model again.
    EXPECT_EQ(m_harness->readStore(KEY_USER_DEFAULT_ROLE_ID), "role_girl1") << "the fallback is stored";
    EXPECT_TRUE(waitForModeButtons());
}

TEST_F(MenuScenarioTest, AMissingSeaOrStandIsLeftOutOfTheMenu) {
    const std::string resources =
        hop::resourcesWithout(m_resources, {"models/sea.glb", "models/sea2.glb", "models/platform_stand.glb"});
    ASSERT_TRUE(bootToMenu("menu-no-sea", {"--resource-dir", resources}));
    // The cast gives null for a node that is no model, so this passes for the empty node that
    // takes the sea's place.
    EXPECT_EQ(dynamic_cast<hop::Model*>(runningMenu()->getSea()), nullptr) << "an empty node in the sea's place";
    EXPECT_EQ(dynamic_cast<hop::Model*>(runningMenu()->getStand()), nullptr);
    ASSERT_NE(runningMenu()->getRunner(), nullptr);
    // The runner hangs from the stand's node, so that node has to be there even when its model is
    // not.
    EXPECT_EQ(runningMenu()->getRunner()->getParent(), runningMenu()->getStand());
    EXPECT_TRUE(waitForModeButtons());
}

TEST_F(MenuGuardScenarioTest, TheIntrosModeButtonsWaitUntilTheCharacterListCloses) {
    ASSERT_TRUE(bootToMenu("menu-intro-under-list"));
    // The shop and the character list opened during the intro, before it asks for the buttons.
    tapNode(mainUI()->getShopButton());
    m_harness->stepSeconds(0.6f);
    auto* shop = dynamic_cast<ShopPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    tapNode(shop->getRoleButton());
    // Cleared once the list has been asked for, so the count below holds only what the intro sends
    // after that.
    m_harness->clearEvents();
    m_harness->stepSeconds(8.0f);
    auto* roles = dynamic_cast<RolePopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE));
    ASSERT_NE(roles, nullptr);
    // Without this the two checks below would prove little: the buttons would also be hidden if
    // the intro had not yet reached its end.
    ASSERT_GE(m_harness->countEvent(EVENT_MAIN_SHOW_MODE_BTN), 1) << "the intro asked for the buttons";
    EXPECT_FALSE(mainUI()->getMazeButton()->isTouchEnabled());
    EXPECT_EQ(mainUI()->getModePanel()->getOpacity(), 0) << "nothing that looks live under the list";
    tapNode(roles->getBackButton());
    EXPECT_TRUE(waitForModeButtons()) << "they come once the list is gone";
}

TEST_F(MenuGuardScenarioTest, TheWalletStaysWhenTheShopOpenedFromTheCharacterListCloses) {
    ASSERT_TRUE(bootToMenu("menu-wallet-stays"));
    // 10 gold is far below the frog's price of 300, so the unlock button opens the shop instead of
    // buying.
    hop::KeyValueStore::getInstance().setString(KEY_USER_GOLD_NUM, "10");
    RolePopUpUI* roles = openCharacters();
    ASSERT_NE(roles, nullptr);
    tapNode(bringIntoView(roles, "role_frog"));
    m_harness->stepSeconds(1.0f);
    tapNode(roles->getUnlockButton());  // too little gold: the shop opens over the list
    m_harness->stepSeconds(0.6f);
    auto* shop = dynamic_cast<ShopPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->getRoleButton(), nullptr);
    EXPECT_TRUE(UIManager::getInstance()->getInfoLayer()->isVisible());
    m_harness->stepSeconds(0.4f);
    // The list still lies under the shop, so the character button has to close the shop and leave
    // that list open, with the gold and hearts still shown above it.
    tapNode(shop->getRoleButton());
    m_harness->stepSeconds(0.8f);
    EXPECT_EQ(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP), nullptr);
    ASSERT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE), nullptr);
    EXPECT_TRUE(UIManager::getInstance()->getInfoLayer()->isVisible()) << "the list keeps its wallet";
}

// ---- Never charged by accident ---------------------------------------------------------------------

namespace {

// Makes the store file refuse (or accept again) every change of one key's row, as SQLite refuses
// a write it cannot make: the game's own connection sees the new schema at its next statement.
bool refuseChangesOf(const std::string& database, const std::string& key, bool refuse) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return false;
    // The trigger fires before an update of this one row and aborts the statement, so the row
    // keeps its old value. Rows with other keys, the gold among them, can still be written.
    // Dropping it fails when it was not made before, so the two calls go in pairs.
    const std::string sql =
        refuse ? "CREATE TRIGGER refuse_row BEFORE UPDATE ON kv WHEN OLD.key = '" + key +
                     "' BEGIN SELECT RAISE(ABORT, 'the row cannot be written'); END"
               : "DROP TRIGGER refuse_row";
    const bool done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

}  // namespace

TEST_F(MenuGuardScenarioTest, ACharacterWhosePurchaseCannotBeSavedCostsNothingAndTheToastSaysSo) {
    const struct {
        const char* lang;
        const char* toast;
    } cases[] = {{"en", "Could not save: nothing was bought"}, {"zh", "无法保存：未购买任何角色"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        m_harness.reset();
        ASSERT_TRUE(bootToMenu(std::string("menu-buy-unsaved-") + c.lang, {"--lang", c.lang}));
        hop::KeyValueStore::getInstance().setString(KEY_USER_GOLD_NUM, "1000");
        const std::string database = m_harness->getDataDir() + "/userdata.db";
        // Copied before the purchase, to show afterwards that the roster is unchanged to the
        // letter, and later that the second try did change it.
        const std::string roster = m_harness->readStore(KEY_USER_ROLE_DATA);
        ASSERT_TRUE(refuseChangesOf(database, KEY_USER_ROLE_DATA, true));
        RolePopUpUI* roles = openCharacters();
        ASSERT_NE(roles, nullptr);
        RoleItem* frog = bringIntoView(roles, "role_frog");
        ASSERT_NE(frog, nullptr);
        tapNode(frog);
        m_harness->stepSeconds(1.0f);
        m_harness->clearEvents();
        tapNode(roles->getUnlockButton());
        m_harness->stepFrames(2);
        // Only the roster row refuses writes, while the gold could be taken. Gold still at 1000
        // therefore shows that the price is not kept when the character cannot be stored.
        EXPECT_EQ(m_harness->readStore(KEY_USER_GOLD_NUM), "1000") << "no gold taken for a character not stored";
        EXPECT_EQ(m_harness->readStore(KEY_USER_ROLE_DATA), roster);
        EXPECT_FALSE(RoleManager::getInstance()->getRoleLock("role_frog"));
        EXPECT_FALSE(frog->getIsLock()) << "the tile still offers it";
        EXPECT_EQ(m_harness->countEvent(EVENT_GOLD_CHANGE), 0);
        EXPECT_FALSE(m_harness->hasLogged("currentRoleId:role_frog"));
        EXPECT_TRUE(m_harness->hasLogged("RolePopUpUI: [role_frog] is not bought: the purchase cannot be saved"));
        EXPECT_EQ(hop::HostBridge::getInstance().getShownToast(), c.toast);
        EXPECT_TRUE(roles->isPanelShown()) << "the unlock button stays for another try";

        // Once the store takes writes again, the same button buys it.
        ASSERT_TRUE(refuseChangesOf(database, KEY_USER_ROLE_DATA, false));
        m_harness->stepSeconds(0.5f);
        // The second try needs no new tile or popup: 1000 - 300 leaves 700, and the lock flag
        // turns true, which means owned.
        tapNode(roles->getUnlockButton());
        m_harness->stepSeconds(0.3f);
        EXPECT_EQ(m_harness->readStore(KEY_USER_GOLD_NUM), "700");
        EXPECT_TRUE(RoleManager::getInstance()->getRoleLock("role_frog"));
        EXPECT_NE(m_harness->readStore(KEY_USER_ROLE_DATA), roster);
    }
}

TEST_F(MenuGuardScenarioTest, AStoredRosterIsReadWithWholeNumbersAndAnyOtherIsKeptAsideWhenReplaced) {
    // Builds one roster entry. The price is passed as text so that it can be written as 300.0, a
    // whole number with a decimal point, which the game must accept in a stored roster.
    auto role = [](const std::string& id, const std::string& price, bool lock) {
        return "{\"RoleId\":\"" + id + "\",\"RoleModel\":\"" + id + ".c3b\",\"RoleSound\":\"" + id +
               ".wav\",\"RoleImg\":\"" + id + ".png\",\"RolePrice\":" + price + ",\"RoleLock\":" +
               (lock ? "true" : "false") + "}";
    };
    const std::string bought = "{\"roles\":[" + role("role_girl1", "0.0", true) + "," + role("role_frog", "300.0", true) + "]}";
    // The brackets are balanced, but nested 5000 deep inside the array. The reader has to refuse
    // such depth as unreadable and go on with the launch.
    const std::string deep = "{\"roles\":[" + std::string(5000, '[') + std::string(5000, ']') + "]}";
    const struct {
        std::string stored;
        bool frogOwned;
        const char* logged;  // the line that says why the stored roster was replaced; null: kept
    } cases[] = {
        {bought, true, nullptr},
        {"{\"roles\":5}", false, "the stored roster is not a roster"},
        {"[1,2]", false, "the stored roster is not a roster"},
        {"{}", false, "the stored roster is not a roster"},
        {"{\"roles\":[{\"RoleId\":", false, "the stored roster is unreadable"},
        {deep, false, "the stored roster is unreadable"},
    };
    for (const auto& c : cases) {
        // Cuts the trace to 60 characters, since the deeply nested roster is more than 10000 long.
        SCOPED_TRACE(c.stored.substr(0, 60));
        m_harness.reset();
        ASSERT_TRUE(bootToMenu("menu-stored-roster"));
        hop::KeyValueStore::getInstance().setString(KEY_USER_ROLE_DATA, c.stored);
        // The roster is read at launch, so the text written above takes effect only after this
        // relaunch.
        ASSERT_TRUE(m_harness->relaunch());
        ASSERT_TRUE(stepUntilMenu());
        RolePopUpUI* roles = openCharacters();
        ASSERT_NE(roles, nullptr);
        RoleItem* frog = roles->findItem("role_frog");
        ASSERT_NE(frog, nullptr);
        EXPECT_EQ(frog->getIsLock(), c.frogOwned);
        // The mask lies over characters that are not owned, so it must be the exact opposite of
        // the lock flag.
        EXPECT_EQ(frog->getMask()->isVisible(), !c.frogOwned);
        // The accepted roster names just two characters, yet all ten are listed: the catalogue
        // fills in the rest, and the stored roster says which are owned.
        EXPECT_EQ(roles->getList()->getItems().size(), 10u) << "the whole catalogue is listed";
        const std::string kept = m_harness->readStore("UserRoleData.unreadable");
        if (c.logged) {
            EXPECT_TRUE(m_harness->hasLogged(c.logged));
            // The old text must survive letter for letter under its own key while the roster's key
            // gets a new one. For the accepted roster that second key stays empty.
            EXPECT_EQ(kept, c.stored) << "kept before it was replaced";
            EXPECT_NE(m_harness->readStore(KEY_USER_ROLE_DATA), c.stored);
        } else {
            EXPECT_FALSE(m_harness->hasLogged("the stored roster is"));
            EXPECT_EQ(kept, "");
        }
    }
}

TEST_F(MenuGuardScenarioTest, TheNotEnoughGoldToastSpeaksThePlayersLanguage) {
    const struct {
        const char* lang;
        const char* toast;
    } cases[] = {{"en", "Not enough gold!"}, {"zh", "金币不足!"}};
    for (const auto& c : cases) {
        m_harness.reset();
        ASSERT_TRUE(bootToMenu(std::string("menu-toast-") + c.lang, {"--lang", c.lang}));
        // 10 gold does not pay the frog's 300, so the tap on the unlock button brings the toast.
        // It is read from the host, where the text arrives in the language chosen at launch.
        hop::KeyValueStore::getInstance().setString(KEY_USER_GOLD_NUM, "10");
        RolePopUpUI* roles = openCharacters();
        ASSERT_NE(roles, nullptr);
        tapNode(bringIntoView(roles, "role_frog"));
        m_harness->stepSeconds(1.0f);
        tapNode(roles->getUnlockButton());
        m_harness->stepFrames(2);
        EXPECT_EQ(hop::HostBridge::getInstance().getShownToast(), c.toast) << c.lang;
    }
}

// ---- The list and the toast in the game's own look ---------------------------------------------------

TEST_F(MenuGuardScenarioTest, TheListNamesEachCharacterInThePlayersLanguageAndFramesTheOneOnTheStand) {
    const struct {
        const char* lang;
        std::vector<std::pair<const char*, const char*>> names;
    } cases[] = {
        {"en", {{"role_girl1", "Girl"}, {"role_cat", "Cat"}, {"role_frog", "Frog"}, {"role_dragon", "Dragon"}}},
        {"zh", {{"role_girl1", "女孩"}, {"role_cat", "小猫"}, {"role_frog", "青蛙"}, {"role_dragon", "小龙"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        m_harness.reset();
        ASSERT_TRUE(bootToMenu(std::string("menu-list-names-") + c.lang, {"--lang", c.lang}));
        RolePopUpUI* roles = openCharacters();
        ASSERT_NE(roles, nullptr);
        for (const auto& [id, name] : c.names) {
            RoleItem* item = roles->findItem(id);
            ASSERT_NE(item, nullptr) << id;
            ASSERT_NE(item->getNameLabel(), nullptr) << id;
            EXPECT_EQ(item->getNameLabel()->getString(), name);
        }
        // Collects the tiles that are marked as previewed and also show a visible frame. Comparing
        // the whole list with one id checks both that the right tile is framed and that no other
        // is. It holds roles by reference, so it still works after roles is set anew below.
        auto framed = [&] {
            std::vector<std::string> ids;
            for (hop::Widget* widget : roles->getList()->getItems()) {
                auto* item = static_cast<RoleItem*>(widget);
                if (item->isPreviewed() && item->getFrame() && item->getFrame()->isVisible()) ids.push_back(item->getRoleId());
            }
            return ids;
        };
        EXPECT_EQ(framed(), std::vector<std::string>{"role_girl1"}) << "opened on the character in use";

        // The frame follows the preview: a character to buy, then one owned; back keeps the choice.
        tapNode(bringIntoView(roles, "role_frog"));
        m_harness->stepSeconds(0.5f);
        EXPECT_EQ(framed(), std::vector<std::string>{"role_frog"});
        EXPECT_EQ(runningMenu()->getRunner()->getModelPath(), "role_frog.c3b");
        // The cat is already owned, so its preview needs no purchase and becomes the character in
        // use when the list is left. The frog, not owned, was only a preview.
        tapNode(bringIntoView(roles, "role_cat"));
        m_harness->stepSeconds(0.5f);
        EXPECT_EQ(framed(), std::vector<std::string>{"role_cat"});
        tapNode(roles->getBackButton());
        m_harness->stepSeconds(0.8f);
        // The list must be closed before it is opened again: the old pointer belongs to the closed
        // popup, and the next line fetches the new one.
        ASSERT_EQ(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE), nullptr);
        roles = openCharacters();
        ASSERT_NE(roles, nullptr);
        EXPECT_EQ(framed(), std::vector<std::string>{"role_cat"}) << "reopened on the new character in use";
    }
}

TEST_F(MenuScenarioTest, TheToastIsTheGamesOwnRoundedCardOverEverything) {
    ASSERT_TRUE(bootToMenu("menu-toast-look", {"--offscreen", "--window", "540x1080"}));
    ASSERT_TRUE(waitForModeButtons());
    m_harness->pressBack();  // the first back on the menu: "Press back again to quit"
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    hop::Node* toast = scene->getChildByName("host_toast");
    ASSERT_NE(toast, nullptr);
    hop::NineSliceImage* card = nullptr;
    hop::TextLabel* label = nullptr;
    // The toast is a node named host_toast in the running scene, with its background and its text
    // as direct children. They are told apart by type, so a plain box as background leaves card
    // null.
    for (hop::Node* child : toast->getChildren()) {
        if (auto* c = dynamic_cast<hop::NineSliceImage*>(child)) card = c;
        if (auto* l = dynamic_cast<hop::TextLabel*>(child)) label = l;
    }
    ASSERT_NE(card, nullptr) << "the card, not the host's plain box";
    EXPECT_EQ(card->getPicture(), hop::SpriteFrameCache::getInstance().findFrame(GameToast::kPanelFrame));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Press back again to quit");
    for (hop::Node* child : scene->getChildren()) {
        if (child == toast) continue;
        // The order must be strictly greater than that of every other child of the scene; an equal
        // one would already fail.
        EXPECT_LT(child->getLocalZOrder(), toast->getLocalZOrder()) << "over every screen";
    }

    // On screen: dark inside the card, its rounded corner showing the menu behind it.
    hop::test::ScratchFolder shots("shots");
    const std::string shot = shots.file("toast.png");
    ASSERT_TRUE(m_app.requestScreenshot(shot));
    m_harness->stepFrames(1);
    hop::Image image;
    ASSERT_TRUE(image.initWithFile(shot));
    const float k = 540.0f / 960.0f;
    const hop::Vec4 low = toast->getNodeToWorldTransform() * hop::Vec4(0, 0, 0, 1);
    const hop::Size size = toast->getContentSize();
    // Takes game units from the lower left and gives the pixel: 540 / 960 is 0.5625, and y = 0
    // falls on the last row, 1079.
    auto pixel = [&](float x, float y) { return image.getPixel(int(x * k), 1079 - int(y * k)); };
    // Left of the text, on the card's face: the dark scheme's tones.
    const uint8_t* face = pixel(low.x + 0.04f * size.width, low.y + 0.5f * size.height);
    // Weighs the colours by how bright they look; the weights add up to 1. A face of (60, 70, 90)
    // gives 18 + 41.3 + 9.9 = 69.2, below the limit of 110.
    EXPECT_LT(0.3f * face[0] + 0.59f * face[1] + 0.11f * face[2], 110.0f) << "the card's face";
    // The box's corner lies outside the rounded card: what is behind shows, not the face's tone
    // (the host's plain box fills its corners).
    const uint8_t* corner = pixel(low.x + size.width - 2.0f, low.y + 2.0f);
    // Adds the differences of the three colours. A corner filled like the face gives about 0,
    // while (40, 150, 170) against (60, 70, 90) gives 20 + 80 + 80 = 180, above the 90 asked for.
    // The check thus needs a menu behind the toast that differs clearly from the card.
    const int apart = std::abs(corner[0] - face[0]) + std::abs(corner[1] - face[1]) + std::abs(corner[2] - face[2]);
    EXPECT_GT(apart, 90) << "the rounded corner is not filled";
}
