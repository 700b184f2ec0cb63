// The maze played headless through the real game: taps on cells, swipes, popup buttons, the back
// key; the store, the events and the log are what is checked.
#include "MazeScenario.h"

#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "maze/GroundGameUI.h"
#include "maze/GroundWinPopUpUI.h"
#include "maze/LevelsManager.h"
#include "maze/Player.h"
#include "maze/StepManager.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/ui/ImageButton.h"

namespace {

GroundGameUI* findHud() {
    hop::Node* layer = GameController::getInstance()->getSceneLayer();
    if (!layer) return nullptr;
    for (hop::Node* child : layer->getChildren()) {
        if (auto* hud = dynamic_cast<GroundGameUI*>(child)) return hud;
    }
    return nullptr;
}

class MazeScenarioTest : public MazeScenario {};

TEST_F(MazeScenarioTest, TwoRowBoardsAreWonOrLostByOneSwipe) {
    // A row of four floors: one swipe along it wins. One more floor beside the second cell, out of
    // reach once the row is crossed: the same swipe loses.
    struct Case {
        int level;
        const char* event;
    } cases[] = {{0, EVENT_VELLOX_WIN}, {1, EVENT_VELLOX_LOSE}};
    const std::string resources = makeResources({{"1111", "0000"}, {"1111", "0100"}});
    for (const Case& c : cases) {
        ASSERT_TRUE(bootMaze(c.level, {"--resource-dir", resources})) << c.level;
        ASSERT_EQ(board()->getLevel(), c.level);
        m_harness->tap(hop::Vec2(480.0f, 960.0f));  // the rules overlay greets levels 0 and 1
        tapCell(0);
        ASSERT_TRUE(waitForRest()) << c.level;
        swipeBoard(StepManager::STEP_RIGHT);
        ASSERT_TRUE(m_harness->hasLogged("向下移动"));
        ASSERT_TRUE(waitForRest()) << c.level;
        EXPECT_EQ(board()->getPlayer()->getIndexX(), 3);
        m_harness->stepSeconds(0.2f);
        EXPECT_EQ(m_harness->countEvent(c.event), 1) << c.level;
        EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN) + m_harness->countEvent(EVENT_VELLOX_LOSE), 1);
        m_harness->stepSeconds(0.6f);
        EXPECT_NE(popUp(c.level == 0 ? BasePopUpUI::POPUP_GROUND_WIN : BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
        m_harness.reset();
    }
}

TEST_F(MazeScenarioTest, ALevelWonByTouchAdvancesTheProgressAndNextBuildsTheNextLevel) {
    ASSERT_TRUE(bootMaze(2));
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 2);
    EXPECT_TRUE(m_harness->hasLogged("LEVEL:2"));
    GroundGameUI* hud = findHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->getRulesOverlay()->isVisible());
    ASSERT_TRUE(playRecordByTouch());
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 1);
    EXPECT_TRUE(m_harness->hasLogged("onVelloxWin"));
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 3);
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    hop::RefPtr<GroundLayer> won(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_WIN, 0);  // Next (the reward is hidden in the menu's mode)
    ASSERT_TRUE(waitForBoard(won.get()));
    EXPECT_EQ(board()->getLevel(), 3);
    EXPECT_EQ(m_harness->countEvent(EVENT_MAZE_CHANAGE_LEVEL), 1);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    EXPECT_EQ(findHud()->getLevelLabel()->getString(), "4");
    EXPECT_EQ(GameController::getInstance()->getCurrentLevel(), 2);  // fixed for the visit
}

TEST_F(MazeScenarioTest, ALossOffersRestartWhichRebuildsTheSameLevel) {
    ASSERT_TRUE(bootMaze(3));
    playUntilStuck(firstFloor());
    ASSERT_EQ(m_harness->countEvent(EVENT_VELLOX_LOSE), 1);
    EXPECT_TRUE(m_harness->hasLogged("onVelloxLose"));
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    hop::RefPtr<GroundLayer> lost(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 0);  // Restart
    ASSERT_TRUE(waitForBoard(lost.get()));
    EXPECT_EQ(board()->getLevel(), 3);
    EXPECT_FALSE(board()->getPlaying());
    EXPECT_EQ(board()->getPlayer(), nullptr);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 3);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
}

TEST_F(MazeScenarioTest, HelpWithEnoughGoldReplaysTheRecordAndShowsTheRecordPopup) {
    ASSERT_TRUE(bootMaze(3));
    playUntilStuck(firstFloor());
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    setStored(KEY_USER_GOLD_NUM, 320);
    m_harness->clearEvents();
    hop::RefPtr<GroundLayer> lost(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 1);  // Help
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    ASSERT_TRUE(waitForBoard(lost.get()));
    hop::RefPtr<GroundLayer> replay(board());
    EXPECT_TRUE(replay->getPlaying());
    EXPECT_EQ(replay->getLevel(), 3);
    // Touches are ignored while the record plays by itself.
    m_harness->tap(cellPoint(firstFloor()));
    ASSERT_TRUE(m_harness->stepUntilLogged("onGroundRecordEnd", 60.0f));
    // Paid once, when the record's first step played.
    EXPECT_EQ(m_harness->countEvent(EVENT_GOLD_CHANGE), 1);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_RECORD_END), 1);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 0);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 0);  // a replay carries no pick-ups
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_RECORD), nullptr);
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_RECORD, 0);  // Back: the level for real
    ASSERT_TRUE(waitForBoard(replay.get()));
    EXPECT_FALSE(board()->getPlaying());
    EXPECT_EQ(board()->getLevel(), 3);
}

TEST_F(MazeScenarioTest, HelpWithTooLittleGoldOpensTheShopOverTheLosePopup) {
    ASSERT_TRUE(bootMaze(3));
    playUntilStuck(firstFloor());
    m_harness->stepSeconds(0.7f);
    setStored(KEY_USER_GOLD_NUM, 319);
    hop::RefPtr<GroundLayer> lost(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 1);  // Help
    m_harness->stepFrames(2);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 319);
    EXPECT_TRUE(m_harness->hasLogged("toast:Not enough gold!"));
    ASSERT_NE(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    EXPECT_EQ(UIManager::getInstance()->getPopUpStack().back().get(), popUp(BasePopUpUI::POPUP_SHOP));
    EXPECT_EQ(board(), lost.get());
    // Back closes the shop (the notice set no flag) and the lose popup shows again.
    auto* shop = dynamic_cast<ShopPopUpUI*>(popUp(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    m_harness->tap(nodePoint(shop->getBackButton()));
    m_harness->stepFrames(2);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    EXPECT_TRUE(popUp(BasePopUpUI::POPUP_GROUND_LOSE)->isVisible());
}

TEST_F(MazeScenarioTest, GiveUpByButtonLeavesTheMazeAndEndsTheApp) {
    ASSERT_TRUE(bootMaze(4));
    m_harness->tap(hop::Vec2(0.9f * 960.0f, 0.93f * 1920.0f));
    m_harness->stepSeconds(0.6f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_GIVEUP, 1);  // Cancel
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    m_harness->tap(hop::Vec2(0.9f * 960.0f, 0.93f * 1920.0f));
    m_harness->stepSeconds(0.6f);
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_GIVEUP, 0);  // OK
    EXPECT_FALSE(m_app.isQuitRequested());
    m_harness->stepSeconds(1.2f);
    EXPECT_TRUE(m_app.isQuitRequested());
    EXPECT_TRUE(m_harness->hasLogged("the maze scene was the only scene"));
}

TEST_F(MazeScenarioTest, ALevelWonByKeysOnlyAdvancesTheProgressLikeOneWonByTouch) {
    ASSERT_TRUE(bootMaze(2));
    // Before the start cell is chosen, a move key only moves the highlight.
    m_harness->pressKey("left");
    EXPECT_GE(board()->getStartHighlight(), 0);
    EXPECT_EQ(board()->getCurrentCell(), nullptr);
    ASSERT_TRUE(playRecordByKeys());
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 1);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 3);
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    // Under the popup the keys do not reach the board.
    const int rested = board()->getCurrentCell()->getIndexX() * 100 + board()->getCurrentCell()->getIndexY();
    m_harness->pressKey("up");
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(board()->getCurrentCell()->getIndexX() * 100 + board()->getCurrentCell()->getIndexY(), rested);
    // Enter presses the popup's main button, Next, as a tap on it would.
    hop::RefPtr<GroundLayer> won(board());
    m_harness->pressKey("enter");
    m_harness->pressKey("enter");  // a second press on the closing popup pays or rebuilds nothing
    ASSERT_TRUE(waitForBoard(won.get()));
    EXPECT_EQ(board()->getLevel(), 3);
    EXPECT_EQ(m_harness->countEvent(EVENT_MAZE_CHANAGE_LEVEL), 1);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
}

TEST_F(MazeScenarioTest, EscapeIsTheBackKeyAndOpensTheGiveUpPopupOnce) {
    ASSERT_TRUE(bootMaze(4));
    m_harness->pressKey("escape");
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    m_harness->pressKey("escape");
    EXPECT_EQ(UIManager::getInstance()->getPopUpStack().size(), 1u);
}

TEST_F(MazeScenarioTest, TheBackKeyOpensTheGiveUpPopupOnce) {
    ASSERT_TRUE(bootMaze(4));
    m_harness->pressBack();
    EXPECT_TRUE(m_harness->hasLogged("GroundGameUI onKeyPressed"));
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    m_harness->pressBack();
    EXPECT_EQ(UIManager::getInstance()->getPopUpStack().size(), 1u);
    m_harness->stepSeconds(0.6f);
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_GIVEUP, 0);  // OK
    m_harness->stepSeconds(1.2f);
    EXPECT_TRUE(m_app.isQuitRequested());
}

TEST_F(MazeScenarioTest, TheRulesOverlayEatsTheFirstTap) {
    ASSERT_TRUE(bootMaze(0));
    GroundGameUI* hud = findHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isTipsShowing());
    EXPECT_TRUE(hud->getRulesOverlay()->isVisible());
    const int start = firstFloor();
    tapCell(start);
    EXPECT_FALSE(hud->isTipsShowing());
    EXPECT_FALSE(hud->getRulesOverlay()->isVisible());
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(board()->getCurrentCell(), nullptr);  // the board never heard the tap
    tapCell(start);
    m_harness->stepSeconds(0.6f);
    EXPECT_NE(board()->getPlayer(), nullptr);
    // The help button shows the rules again; the next tap only closes them.
    m_harness->tap(nodePoint(hud->getHelpButton()));
    EXPECT_TRUE(hud->getRulesOverlay()->isVisible());
    m_harness->tap(hop::Vec2(480.0f, 300.0f));
    EXPECT_FALSE(hud->getRulesOverlay()->isVisible());
}

TEST_F(MazeScenarioTest, PickUpsPayOncePerCellOverAWholeLevel) {
    // Level 20 is played at difficulty 20 (gold 16 %, hearts and big gold too) and has a double.
    ASSERT_TRUE(bootMaze(20, {"--seed", "7"}));
    setStored(KEY_USER_GOLD_NUM, 0);
    setStored(KEY_USER_HEART_NUM, 0);
    std::vector<int> typesBefore;
    std::vector<int> pickUps;
    for (const auto& cell : board()->getCells()) {
        const int i = static_cast<int>(typesBefore.size());
        typesBefore.push_back(cell ? cell->getType() : -1);
        pickUps.push_back(board()->getDecorator(i) ? cell->getDetype() : Decorator::DECORATOR_NONE);
    }
    ASSERT_NE(std::count(pickUps.begin(), pickUps.end(), Decorator::DECORATOR_NONE), static_cast<long>(pickUps.size()));
    ASSERT_TRUE(playRecordByTouch());
    m_harness->stepSeconds(1.0f);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 1);
    // Every cell the player changed paid its pick-up once; a teleport, pad or double never used
    // keeps its own.
    int gold = 0;
    int hearts = 0;
    for (size_t i = 0; i < pickUps.size(); ++i) {
        GroundCell* cell = board()->getCellAt(static_cast<int>(i));
        const bool used = cell && cell->getType() != typesBefore[i];
        if (used) {
            if (pickUps[i] == Decorator::DECORATOR_GOLD) gold += 1;
            if (pickUps[i] == Decorator::DECORATOR_BIG_GOLD) gold += 5;
            if (pickUps[i] == Decorator::DECORATOR_HEART) hearts += 1;
        }
        EXPECT_EQ(board()->getDecorator(static_cast<int>(i)) != nullptr, !used && pickUps[i] != Decorator::DECORATOR_NONE) << i;
    }
    EXPECT_GT(gold + hearts, 0);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), gold);
    EXPECT_EQ(storedInt(KEY_USER_HEART_NUM), hearts);
}

TEST_F(MazeScenarioTest, AMazeFromARunPaysGoldAndAHeartAndReturnsToTheRun) {
    m_harness = std::make_unique<hop::ScenarioHarness>(m_app, "maze_from_run");
    ASSERT_TRUE(m_harness->boot({"--scene", "menu"}));
    setStored(KEY_USER_GOLD_NUM, 5);
    setStored(KEY_USER_HEART_NUM, 1);
    // What the logo scene reads before a run can start.
    ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
    ASSERT_TRUE(RoleManager::getInstance()->init());
    hop::Director::getInstance()->pushScene(GameScene::createScene(10, GameController::MAZE_MODE_RUN));
    ASSERT_TRUE(waitForBoard(nullptr));
    GameController* controller = GameController::getInstance();
    EXPECT_EQ(controller->getMazeMode(), GameController::MAZE_MODE_RUN);
    const int level = controller->getCurrentLevel();
    EXPECT_GE(level, 10);
    EXPECT_LE(level, 14);
    const int reward = controller->getCurrentGoldReward();
    GroundGameUI* hud = findHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->getLevelLabel()->isVisible());  // a run's maze previews its reward instead
    EXPECT_FALSE(hud->isTipsShowing());
    // The run's maze carries pick-ups too; none are picked in this count, they are cleared first.
    for (int i = 0; i < static_cast<int>(board()->getCells().size()); ++i) board()->eraseDecorator(i);
    m_harness->clearEvents();
    ASSERT_TRUE(playRecordByTouch());
    m_harness->stepSeconds(0.2f);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 5 + reward);
    EXPECT_EQ(storedInt(KEY_USER_HEART_NUM), 2);
    EXPECT_TRUE(m_harness->hasLogged("goldreward:" + std::to_string(reward) + ",heartReward1"));
    const std::vector<std::string>& events = m_harness->getEvents();
    auto gold = std::find(events.begin(), events.end(), EVENT_GOLD_CHANGE);
    auto heart = std::find(events.begin(), events.end(), EVENT_HEART_CHANGE);
    ASSERT_NE(gold, events.end());
    ASSERT_NE(heart, events.end());
    EXPECT_LT(gold - events.begin(), heart - events.begin());
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_WIN, 0);  // Back: Next is hidden from a run
    m_harness->stepSeconds(2.0f);
    EXPECT_EQ(hop::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_FALSE(m_app.isQuitRequested());
    EXPECT_EQ(GameController::getInstance()->getSceneLayer(), nullptr);
}

TEST_F(MazeScenarioTest, WinningTheLastLevelLeavesOnlyBack) {
    // A progress past the catalogue plays its last level.
    ASSERT_TRUE(bootMaze(999));
    const int last = LevelsManager::getInstance()->getMaxLevels() - 1;
    ASSERT_EQ(board()->getLevel(), last);
    ASSERT_TRUE(playRecordByTouch());
    m_harness->stepSeconds(0.7f);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), last + 1);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    auto* win = dynamic_cast<GroundWinPopUpUI*>(popUp(BasePopUpUI::POPUP_GROUND_WIN));
    ASSERT_NE(win, nullptr);
    EXPECT_FALSE(win->getNextButton()->isVisible());
    // Back takes the place of Next, under the stars.
    EXPECT_EQ(win->getBackButton()->getPosition(), win->getNextButton()->getPosition());
    EXPECT_TRUE(findHud()->getLevelLabel()->isVisible());
}

TEST_F(MazeScenarioTest, SwipesAndArrowTapsStartMovesTowardVisibleArrowsOnly) {
    // Level 2 of a catalogue of open 5 x 5 boards: no rules overlay.
    const std::vector<std::string> open = {"11111", "11111", "11111", "11111", "11111"};
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({open, open, open})}));
    tapCell(12);
    ASSERT_TRUE(waitForRest());
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(board()->getArrow(static_cast<Arrow::ArrowType>(d))->isVisible()) << d;
    const hop::Vec2 from(480.0f, 380.0f);
    m_harness->swipe(from, from + hop::Vec2(8.0f, 9.0f), 0.1f);  // a tap, not a swipe
    m_harness->stepFrames(2);
    EXPECT_EQ(board()->getPlayer()->getPlayerState(), Player::Idle);
    m_harness->swipe(from, from + hop::Vec2(-30.0f, 5.0f), 0.1f);  // to the left: board down
    EXPECT_TRUE(m_harness->hasLogged("向左移动"));
    EXPECT_EQ(board()->getPlayer()->getPlayerState(), Player::MoveDown);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(board()->getPlayer()->getIndexY(), 0);
    EXPECT_FALSE(board()->getArrow(Arrow::ARROW_DOWN)->isVisible());
    // A tap on the visible right arrow starts the move a downward swipe would.
    Arrow* right = board()->getArrow(Arrow::ARROW_RIGHT);
    ASSERT_TRUE(right->isVisible());
    m_harness->tap(screenOf(board()->convertToWorldSpace3D(right->getPosition3D())));
    EXPECT_EQ(board()->getPlayer()->getPlayerState(), Player::MoveRight);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(board()->getPlayer()->getIndexX(), 4);
    // A swipe toward a hidden arrow does nothing; a second tap on a floor cell moves nobody.
    m_harness->swipe(from, from + hop::Vec2(0.0f, -40.0f), 0.1f);
    EXPECT_TRUE(m_harness->hasLogged("向下移动"));
    EXPECT_EQ(board()->getPlayer()->getPlayerState(), Player::Idle);
    tapCell(0);
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(board()->getPlayer()->getIndexX(), 4);
    EXPECT_EQ(board()->getPlayer()->getIndexY(), 0);
}

TEST_F(MazeScenarioTest, AfterAHelpReplayInARunsMazeBackReturnsToTheRun) {
    m_harness = std::make_unique<hop::ScenarioHarness>(m_app, "maze_run_help");
    ASSERT_TRUE(m_harness->boot({"--scene", "menu", "--seed", "3"}));
    ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
    ASSERT_TRUE(RoleManager::getInstance()->init());
    hop::Director::getInstance()->pushScene(GameScene::createScene(4, GameController::MAZE_MODE_RUN));
    ASSERT_TRUE(waitForBoard(nullptr));
    const int level = GameController::getInstance()->getCurrentLevel();
    playUntilStuck(firstFloor());
    ASSERT_EQ(m_harness->countEvent(EVENT_VELLOX_LOSE), 1);
    m_harness->stepSeconds(0.7f);
    setStored(KEY_USER_GOLD_NUM, 400);
    hop::RefPtr<GroundLayer> lost(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 1);  // Help
    ASSERT_TRUE(waitForBoard(lost.get()));
    EXPECT_TRUE(board()->getPlaying());
    EXPECT_EQ(board()->getLevel(), level);  // the run's level, not the stored progress
    ASSERT_TRUE(m_harness->stepUntilLogged("onGroundRecordEnd", 60.0f));
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 80);
    m_harness->stepSeconds(0.7f);
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_RECORD, 0);  // Back: to the run, without another try
    m_harness->stepSeconds(2.0f);
    EXPECT_EQ(hop::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_FALSE(m_app.isQuitRequested());
    EXPECT_EQ(GameController::getInstance()->getSceneLayer(), nullptr);
}

}  // namespace

namespace {

// A maze level stored at the int limit (the menu opens the maze at the stored progress): the HUD
// shows the limit rather than a wrapped negative number, and the run's maze still pays a reward.
TEST_F(MazeScenarioTest, ALevelStoredAtTheIntLimitShowsTheLastLevel) {
    ASSERT_TRUE(bootMaze(2147483647));
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 2147483647);
    GroundGameUI* hud = findHud();
    ASSERT_NE(hud, nullptr);
    // The level played is the catalogue's last, and the label says so (no wrapped number).
    EXPECT_EQ(hud->getLevelLabel()->getString(), std::to_string(LevelsManager::getInstance()->getMaxLevels()));
    EXPECT_GT(GameController::getInstance()->getCurrentGoldReward(), 0);
}

}  // namespace
