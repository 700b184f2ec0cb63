// The runner's interface in the real game, headless: a continued run bought from the menu's start
// panel, a pause with the background and the 3-2-1 count-down, home; a first run with its help, a
// loss, the death popup's revive and play-again; real frames of the HUD and of the pause panel.
#include "ScenarioHarness.h"

#include "app/GameApplication.h"
#include "core/GameConstants.h"
#include "menu/MainUI.h"
#include "menu/MenuScene.h"
#include "runner/DeathPopUpUI.h"
#include "runner/GameUI.h"
#include "runner/MainScene.h"
#include "runner/PausePopUpUI.h"
#include "runner/RunController.h"
#include "runner/StarPopUpUI.h"
#include "runner/TerrainLayer.h"
#include "ui/RegionButton.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"
#include "engine/render/Image.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/ui/ImageButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Looks only at the running scene's first child. The result is null when no scene runs, the scene
// has no children or that child is not a T, so a test for null also tells which scene is showing.
template <class T>
T* runningLayer() {
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
}

GameUI* hud() { return dynamic_cast<GameUI*>(UIManager::getInstance()->getRunnerUI()); }

// Null both when no popup is open under this id and when the open one is not a T. The tests read
// null as "not open", so T has to be the class that belongs to the id.
template <class T>
T* popUp(BasePopUpUI::PopUp_UI id) {
    return dynamic_cast<T*>(UIManager::getInstance()->getPopUpUI(id));
}

// Converts the node's own midpoint to world coordinates, so the parents' position and scale are
// accounted for. The result serves both as a tap position and as the design point that rgb()
// samples.
hop::Vec2 centreOf(hop::Node* node) {
    const hop::Size size = node->getContentSize();
    return node->convertToWorldSpace(hop::Vec2(size.width * 0.5f, size.height * 0.5f));
}

RunController* run() { return RunController::getInstance(); }
hop::KeyValueStore& store() { return hop::KeyValueStore::getInstance(); }

// Each test calls bootToMenu() first: it creates m_harness, which the other helpers use without a
// check.
class RunnerHudScenarioTest : public ::testing::Test {
protected:
    void TearDown() override { m_harness.reset(); }

    /// Boots to the menu, with the wallet and best level given, until the mode buttons take touches.
    bool bootToMenu(const std::string& name, const char* best, const char* hearts,
                    std::vector<std::string> arguments = {}) {
        // The harness works on m_app, which therefore has to outlive it. The seed is added to the
        // caller's arguments, so each test boots with the same one.
        m_harness = std::make_unique<hop::ScenarioHarness>(m_app, name);
        arguments.insert(arguments.end(), {"--seed", "7"});
        if (!m_harness->boot(arguments)) return false;
        // Written once boot() has succeeded and before the mode button is tapped. A best level of
        // "0" makes that tap start a run at once; "4" opens the start panel.
        store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, best);
        store().setString(KEY_USER_HEART_NUM, hearts);
        // Without this reset, deaths from an earlier test would add to the two that the death test
        // expects at its end.
        GameUI::setDeadCount(0);  // shared by every run of the process
        return stepUntil([] {
            auto* menu = dynamic_cast<MainUI*>(UIManager::getInstance()->getMenuUI());
            return runningLayer<MenuScene>() && menu && menu->getRainbowButton()->isTouchEnabled();
        });
    }
    // Seconds become frames at 60 a second, so the default allows 600 steps. The condition is
    // checked before each step, so one that already holds costs no frame, and again on return, so
    // one met by the last frame still counts. It runs many times and must change nothing.
    bool stepUntil(const std::function<bool()>& done, float seconds = 10.0f) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !done(); ++i) m_harness->stepFrames(1);
        return done();
    }
    /// Steps until the run is built, its HUD up and its runner taking jumps.
    bool stepUntilRunning() {
        // The order matters: the run controller is asked for its state only once the scene and its
        // HUD exist.
        return stepUntil([] {
            return runningLayer<MainScene>() && hud() && run()->getGameState() == RunController::GAME_STATE_RUNNING;
        });
    }
    /// Hops forward into the track and stands still until the pattern under the runner has
    /// collapsed (or a hole, a bird or a plane came first); false when the run is never lost.
    bool loseTheRun() {
        // Up to twelve taps, each followed by 0.6 s, then a wait of at most 30 s without input.
        // The loss may fall anywhere within a 0.6 s step, but it is checked before the next tap,
        // so no further tap reaches a lost run.
        auto lost = [] { return run()->getGameState() == RunController::GAME_STATE_LOST; };
        for (int i = 0; i < 12 && !lost(); ++i) {
            m_harness->tap(hop::Vec2(480, 700));
            m_harness->stepSeconds(0.6f);
        }
        return stepUntil(lost, 30.0f);
    }
    void tapNode(hop::Node* node) { m_harness->tap(centreOf(node)); }
    /// Whether the colour of the picture at a design point passes the test (with the colour in the message).
    static ::testing::AssertionResult rgb(const hop::Image& image, hop::Vec2 design,
                                          const std::function<bool(int, int, int)>& test) {
        // Design points are 960 wide and count y from the bottom, while picture rows count from
        // the top. In a 540x1080 picture the scale is 0.5625, so (480, 806.4) becomes column 270
        // and row 1080 - 1 - 453 = 626. The picture must not be empty and the point must lie
        // inside it.
        const float scale = static_cast<float>(image.getWidth()) / 960.0f;
        const int x = static_cast<int>(design.x * scale);
        const int y = image.getHeight() - 1 - static_cast<int>(design.y * scale);
        const uint8_t* p = image.getPixel(x, y);
        if (test(p[0], p[1], p[2])) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "colour (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                             << ") at (" << x << ", " << y << ")";
    }
    /// The next frame as a picture (offscreen boots only); empty when it cannot be taken.
    hop::Image shoot(const std::string& name) {
        const std::string shot = m_shots.file(name);
        // Removes an earlier picture of the same name, so that it cannot be read back as the new
        // frame.
        std::filesystem::remove(shot);
        hop::Image image;
        if (!m_app.requestScreenshot(shot)) return image;
        // The request only names the file; a frame has to be stepped before there is a picture to
        // load.
        m_harness->stepFrames(1);
        image.initWithFile(shot);
        return image;
    }
    // The cast is not checked: call this only after bootToMenu() has returned true, which means
    // the menu's interface was there.
    void tapRainbowButton() {
        tapNode(dynamic_cast<MainUI*>(UIManager::getInstance()->getMenuUI())->getRainbowButton());
    }
    // Counts lines equal to the whole text, not lines that merely contain it.
    int countLogged(const std::string& line) const {
        const auto& lines = m_harness->getLogLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    GameApplication m_app;
    hop::test::ScratchFolder m_shots{"shots"};
    // Declared after m_app, so that even without TearDown() it would be destroyed before the
    // application it refers to.
    std::unique_ptr<hop::ScenarioHarness> m_harness;
};

TEST_F(RunnerHudScenarioTest, AContinuedRunPausesThroughTheBackgroundCountsDownAndGoesHome) {
    ASSERT_TRUE(bootToMenu("runner_hud_continue", "4", "6"));
    tapRainbowButton();
    StarPopUpUI* start = popUp<StarPopUpUI>(BasePopUpUI::POPUP_START);
    ASSERT_NE(start, nullptr) << "a player past level 0 chooses on the start panel";
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(start->getHeartLabel()->getString(), "6");
    tapNode(start->getContinueButton());
    ASSERT_TRUE(stepUntilRunning());
    // Continuing at the best level costs five hearts: 6 - 5 = 1.
    EXPECT_EQ(m_harness->readStore(KEY_USER_HEART_NUM), "1");
    EXPECT_EQ(m_harness->readStore(KEY_LAST_REACH_DIFFICULT_LEVEL), "4");
    EXPECT_EQ(run()->getInitDifficultLevel(), 4) << "the run starts at the best level";
    GameUI* ui = hud();
    EXPECT_FALSE(ui->getHelpLayer()->isVisible());

    tapNode(ui->getPauseButton());
    m_harness->stepSeconds(0.6f);
    ASSERT_NE(popUp<PausePopUpUI>(BasePopUpUI::POPUP_PAUSE), nullptr);
    EXPECT_TRUE(ui->isFrozen());
    // The game is already paused here, so going to the background must neither send a second pause
    // event nor stack a second popup.
    m_harness->background();
    m_harness->foreground();
    EXPECT_EQ(m_harness->countEvent(EVENT_GAME_PAUSE), 1);
    EXPECT_EQ(UIManager::getInstance()->getPopUpStack().size(), 1u) << "one pause popup";

    // The reference for both checks below: the row stays the same through the count-down and is
    // exactly one higher after the first accepted tap.
    const int row = run()->getTerrainLayer()->getCurrentRow();
    tapNode(popUp<PausePopUpUI>(BasePopUpUI::POPUP_PAUSE)->getContinueButton());
    // This tap falls inside the count-down and must be ignored. The checks at 2.8 s and, 0.3 s
    // later, at 3.1 s bracket the three seconds.
    m_harness->tap(hop::Vec2(480, 700));
    m_harness->stepSeconds(2.8f);
    EXPECT_TRUE(ui->isPaused());
    EXPECT_EQ(run()->getTerrainLayer()->getCurrentRow(), row) << "no jump during the count-down";
    m_harness->stepSeconds(0.3f);
    EXPECT_FALSE(ui->isPaused());
    EXPECT_EQ(countLogged("count:2") + countLogged("count:1") + countLogged("count:0"), 3);
    m_harness->tap(hop::Vec2(480, 700));
    EXPECT_TRUE(stepUntil([row] { return run()->getTerrainLayer()->getCurrentRow() == row + 1; }, 2.0f))
        << "the run takes jumps again";

    m_harness->pressBack();
    m_harness->stepSeconds(0.6f);
    PausePopUpUI* pause = popUp<PausePopUpUI>(BasePopUpUI::POPUP_PAUSE);
    ASSERT_NE(pause, nullptr) << "the back key pauses";
    tapNode(pause->getHomeButton());
    EXPECT_EQ(m_harness->countEvent(EVENT_RUNNER_PAUSE_RESUME), 1);
    EXPECT_TRUE(stepUntil([] { return runningLayer<MenuScene>() != nullptr; }, 3.0f)) << "home to the menu";
}

TEST_F(RunnerHudScenarioTest, AFirstRunShowsTheHelpAndItsLossesReviveForTwoHeartsAndPlayAgain) {
    // Two hearts pay for exactly one revive, so the second loss finds the wallet empty.
    ASSERT_TRUE(bootToMenu("runner_hud_death", "0", "2"));
    tapRainbowButton();
    EXPECT_EQ(popUp<StarPopUpUI>(BasePopUpUI::POPUP_START), nullptr) << "a new player starts at once";
    ASSERT_TRUE(stepUntilRunning());
    GameUI* ui = hud();
    ASSERT_TRUE(ui->getHelpLayer()->isVisible()) << "the first run opens with the help";
    const int row = run()->getTerrainLayer()->getCurrentRow();
    m_harness->tap(hop::Vec2(480, 700));
    EXPECT_FALSE(ui->getHelpLayer()->isVisible());
    // Gives a jump time to show in the row, if the touch had wrongly caused one.
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(run()->getTerrainLayer()->getCurrentRow(), row) << "the touch that hides the help is no jump";

    ASSERT_TRUE(loseTheRun());
    EXPECT_TRUE(ui->isLose());
    // Pressed before the wait for the death popup, so it is the lost state itself that must refuse
    // the pause.
    m_harness->pressBack();
    EXPECT_EQ(popUp<PausePopUpUI>(BasePopUpUI::POPUP_PAUSE), nullptr) << "no pause while lost";
    m_harness->stepSeconds(1.6f);
    DeathPopUpUI* death = popUp<DeathPopUpUI>(BasePopUpUI::POPUP_DEATH);
    ASSERT_NE(death, nullptr);
    tapNode(death->getReviveButton());
    EXPECT_EQ(m_harness->readStore(KEY_USER_HEART_NUM), "0");
    EXPECT_FALSE(ui->isLose());
    EXPECT_TRUE(stepUntilRunning()) << "the revived runner runs again";

    ASSERT_TRUE(loseTheRun());
    m_harness->stepSeconds(1.6f);
    death = popUp<DeathPopUpUI>(BasePopUpUI::POPUP_DEATH);
    ASSERT_NE(death, nullptr);
    tapNode(death->getReviveButton());
    EXPECT_NE(popUp<DeathPopUpUI>(BasePopUpUI::POPUP_DEATH), nullptr) << "no hearts: the shop opens instead";
    EXPECT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP), nullptr);
    // Takes away the shop alone. The death popup beneath stays open, which is why `death` can
    // still be used for the play-again tap.
    UIManager::getInstance()->hidePopUp(false, nullptr);  // the shop closes
    // Taken before the tap and used only to compare addresses; it is not dereferenced once the new
    // run has replaced the scene.
    MainScene* before = runningLayer<MainScene>();
    tapNode(death->getAgainButton());
    EXPECT_EQ(m_harness->readStore(KEY_LAST_REACH_DIFFICULT_LEVEL), "0");
    EXPECT_EQ(store().getFloat(KEY_RAINBOW_VALUE), 100.0f);
    ASSERT_TRUE(stepUntilRunning());
    EXPECT_NE(runningLayer<MainScene>(), before) << "a new run";
    EXPECT_EQ(GameUI::getDeadCount(), 2) << "play-again keeps counting the deaths";
}

TEST_F(RunnerHudScenarioTest, AnOffscreenFrameShowsTheHudAndThenThePausePanelOverTheDarkenedRun) {
    // shoot() needs an offscreen boot. The 540x1080 window has the shape of the 960x1920 design
    // area, so one scale fits both axes.
    ASSERT_TRUE(bootToMenu("runner_hud_offscreen", "4", "1", {"--offscreen", "--window", "540x1080"}));
    tapRainbowButton();
    m_harness->stepSeconds(0.6f);
    tapNode(popUp<StarPopUpUI>(BasePopUpUI::POPUP_START)->getNewGameButton());
    ASSERT_TRUE(stepUntilRunning());
    m_harness->stepSeconds(1.0f);
    // From here on the local picture hides the helper function run() in this test.
    hop::Image run = shoot("run.png");
    // Also catches a failed shot: shoot() then returns an empty picture, which must not reach
    // rgb().
    ASSERT_EQ(run.getWidth(), 540);
    // Kept so that the same spot can be sampled again once the pause mask lies over it.
    const hop::Vec2 pauseButton = centreOf(hud()->getPauseButton());
    EXPECT_TRUE(rgb(run, pauseButton, [](int r, int g, int b) { return r > g && g > b && r - b > 100; }))
        << "an orange pause button";
    EXPECT_TRUE(rgb(run, centreOf(hud()->getHelpButton()), [](int r, int, int b) { return b > r + 50; }))
        << "a blue help button";

    tapNode(hud()->getPauseButton());
    m_harness->stepSeconds(0.6f);
    hop::Image paused = shoot("paused.png");
    ASSERT_EQ(paused.getWidth(), 540);
    PausePopUpUI* pause = popUp<PausePopUpUI>(BasePopUpUI::POPUP_PAUSE);
    ASSERT_NE(pause, nullptr);
    // A white pixel has equal channels, so a test such as b > r + 50 would fail at the icon's
    // centre. 45 design units down is about 25 pixels in this picture.
    const hop::Vec2 belowIcon(0, -45);  // the round face under the white glyph
    EXPECT_TRUE(rgb(paused, pauseButton, [](int r, int, int) { return r < 150; })) << "the run darkened under the mask";
    EXPECT_TRUE(rgb(paused, hop::Vec2(480, 0.42f * 1920), [](int r, int g, int b) { return r > 180 && g > 180 && b > 150; }))
        << "the light panel";
    EXPECT_TRUE(rgb(paused, centreOf(pause->getHomeButton()) + belowIcon, [](int r, int, int b) { return b > r + 50; }))
        << "the blue home button";
    EXPECT_TRUE(rgb(paused, centreOf(pause->getContinueButton()) + belowIcon, [](int r, int g, int) { return g > r + 50; }))
        << "the green play button";
}

}  // namespace
