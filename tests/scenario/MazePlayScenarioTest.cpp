// What maze players do beyond a plain level, by touch: restart, the stones left, a swipe kept
// through a slide, stars against the shortest record, the one-move hint and the level select.
#include "MazeScenario.h"

#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "core/UtilityHelper.h"
#include "maze/GameScene.h"
#include "maze/LevelsManager.h"
#include "maze/GameController.h"
#include "maze/GroundLevelsPopUpUI.h"
#include "maze/GroundWinPopUpUI.h"
#include "maze/MazeStars.h"
#include "maze/Player.h"
#include "maze/StepManager.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/ui/ImageButton.h"

namespace {

const std::vector<std::string> kOpen = {"11111", "11111", "11111", "11111", "11111"};
// A 3 x 3 field: from its corner, up, right, down, left and up again flip every stone (five moves).
const std::vector<std::string> kSquare = {"111", "111", "111"};
const int kSquareWin[] = {StepManager::STEP_UP, StepManager::STEP_RIGHT, StepManager::STEP_DOWN,
                          StepManager::STEP_LEFT, StepManager::STEP_UP};
// A cross: every start and every move strands the player with an arm unflipped.
const std::vector<std::string> kCross = {"010", "111", "010"};

class MazePlayScenarioTest : public MazeScenario {
protected:
    void tapButton(hop::Node* button) {
        ASSERT_NE(button, nullptr);
        m_harness->tap(nodePoint(button));
    }
    /// A record of `moves` steps after the start on place 0: its length is all stars read.
    static Record recordOf(int moves) {
        Record record = {{0, StepManager::STEP_START}};
        for (int i = 0; i < moves; ++i) record.push_back({0, StepManager::STEP_UP});
        return record;
    }
    void playSquare() {
        tapCell(0);
        ASSERT_TRUE(waitForRest());
        for (int code : kSquareWin) {
            swipeBoard(code);
            ASSERT_TRUE(waitForRest());
        }
        m_harness->stepSeconds(0.8f);
    }
    int index(const Player* player) const {
        return player->getIndexY() * static_cast<int>(board()->getMapSize().width) + player->getIndexX();
    }
};

TEST_F(MazePlayScenarioTest, RestartRebuildsTheLevelAtOnceForNothing) {
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({kOpen, kOpen, kOpen})}));
    setStored(KEY_USER_GOLD_NUM, 50);
    tapCell(12);
    ASSERT_TRUE(waitForRest());
    swipeBoard(StepManager::STEP_DOWN);
    m_harness->stepFrames(10);  // mid-slide
    hop::RefPtr<GroundLayer> before(board());
    tapButton(hud()->getRestartButton());
    EXPECT_NE(board(), before.get());
    EXPECT_EQ(board()->getLevel(), 2);
    EXPECT_FALSE(board()->getPlaying());
    EXPECT_EQ(board()->getPlayer(), nullptr);
    ASSERT_TRUE(waitForBoard(before.get()));
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 50);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 2);
    EXPECT_TRUE(UIManager::getInstance()->getPopUpStack().empty());
    EXPECT_EQ(hud()->getStonesLabel()->getString(), "25");
    // The new board plays as the first did.
    tapCell(12);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(board()->getCurrentCell(), board()->getCellAt(12));
}

TEST_F(MazePlayScenarioTest, TheHudCountsTheStonesLeftOnEachFlip) {
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({kOpen, kOpen, {"1111", "0100"}})}));
    hop::BitmapLabel* stones = hud()->getStonesLabel();
    ASSERT_NE(stones, nullptr);
    EXPECT_EQ(stones->getString(), "5");
    tapCell(0);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(stones->getString(), "4");
    swipeBoard(StepManager::STEP_RIGHT);
    m_harness->stepSeconds(0.9f);  // the first hop has landed (0.5 s) and its stone flipped (0.3 s)
    EXPECT_EQ(stones->getString(), "3");
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(stones->getString(), "1");
}

TEST_F(MazePlayScenarioTest, ASwipeDuringASlideIsCarriedOutAtRestAndALaterOneReplacesIt) {
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({kOpen, kOpen, kOpen})}));
    tapCell(12);
    ASSERT_TRUE(waitForRest());
    swipeBoard(StepManager::STEP_DOWN);  // from the centre to the bottom row: two hops
    m_harness->stepFrames(6);
    swipeBoard(StepManager::STEP_LEFT);  // made during the slide ...
    swipeBoard(StepManager::STEP_RIGHT); // ... and replaced by this one
    EXPECT_EQ(board()->getQueuedMove(), StepManager::STEP_RIGHT);
    ASSERT_TRUE(waitForRest());
    Player* player = board()->getPlayer();
    if (player->getIndexX() == 2) {
        ASSERT_TRUE(waitForRest());  // the queued move may start a frame late
    }
    EXPECT_EQ(player->getIndexY(), 0);
    EXPECT_EQ(player->getIndexX(), 4);
    EXPECT_EQ(board()->getQueuedMove(), -1);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_LOSE), 0);
}

TEST_F(MazePlayScenarioTest, ASwipeDuringTheStartsFlipIsCarriedOutOnceThePlayerStands) {
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({kOpen, kOpen, kOpen})}));
    tapCell(12);
    m_harness->stepFrames(6);  // the start stone is still turning; nobody stands on it yet
    ASSERT_EQ(board()->getPlayer(), nullptr);
    swipeBoard(StepManager::STEP_DOWN);
    ASSERT_TRUE(m_harness->stepUntilLogged("isTouchDown:1", 2.0f));
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(board()->getPlayer()->getIndexY(), 0);
    EXPECT_EQ(board()->getPlayer()->getIndexX(), 2);
}

TEST_F(MazePlayScenarioTest, StarsCountTheMovesAgainstTheShortestRecordAndTheBestIsKept) {
    // The same square three times; the records claim shortest wins of 5, 3 and 2 moves, so the
    // same five-move win earns 3, 2 and 1 stars.
    struct Case {
        int level;
        int stars;
    } cases[] = {{2, 3}, {3, 2}, {4, 1}};
    const std::string resources = makeResources({kOpen, kOpen, kSquare, kSquare, kSquare},
                                                {{}, {}, recordOf(5), recordOf(3), recordOf(2)});
    for (const Case& c : cases) {
        ASSERT_TRUE(bootMaze(c.level, {"--resource-dir", resources})) << c.level;
        // Level 4 has been won with 2 stars before: a poorer win does not lower it.
        hop::KeyValueStore::getInstance().setString(KEY_USER_MAZE_STARS, "{\"4\":2}");
        playSquare();
        ASSERT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 1) << c.level;
        auto* win = dynamic_cast<GroundWinPopUpUI*>(popUp(BasePopUpUI::POPUP_GROUND_WIN));
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->getShownStars(), c.stars) << c.level;
        EXPECT_TRUE(m_harness->hasLogged("stars:" + std::to_string(c.stars) + " for level " + std::to_string(c.level)));
        EXPECT_EQ(MazeStars::getBest(c.level), c.level == 4 ? 2 : c.stars) << c.level;
        EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), c.level + 1);
        m_harness.reset();
    }
}

TEST_F(MazePlayScenarioTest, DamagedStoredStarsAreReadAsNoneAndMendedByTheNextWin) {
    const std::string resources = makeResources({kOpen, kOpen, kSquare}, {{}, {}, recordOf(5)});
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", resources, "--set", "UserMazeStars={\"2\":"}));
    EXPECT_EQ(MazeStars::getBest(2), 0);
    playSquare();
    EXPECT_TRUE(m_harness->hasLogged("MazeStars: the stored stars"));
    EXPECT_EQ(m_harness->readStore(KEY_USER_MAZE_STARS), "{\"2\":3}");
}

TEST_F(MazePlayScenarioTest, HintsFollowedByTouchWinInTheShortestNumberOfMoves) {
    // Level 5 ships with one winning start of 18; each hint costs 40 gold.
    ASSERT_TRUE(bootMaze(5));
    const int best = MazeStars::getBestMoves(5);
    ASSERT_GT(best, 0);
    // Pick-ups would pay gold along the way; they are cleared so that the wallet counts hints only.
    for (int i = 0; i < static_cast<int>(board()->getCells().size()); ++i) board()->eraseDecorator(i);
    setStored(KEY_USER_GOLD_NUM, 40 * (best + 1));
    for (int hint = 0; hint <= best; ++hint) {
        tapButton(hud()->getHintButton());
        Arrow* arrow = board()->getHintArrow();
        ASSERT_NE(arrow, nullptr) << hint;
        EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 40 * (best - hint)) << hint;
        const hop::Vec3 at = arrow->getPosition3D();
        if (hint == 0) {
            int start = -1;
            for (int i = 0; i < static_cast<int>(board()->getCells().size()); ++i) {
                GroundCell* cell = board()->getCellAt(i);
                if (cell && cell->getPosition3D().x == at.x && cell->getPosition3D().z == at.z) start = i;
            }
            ASSERT_GE(start, 0);
            tapCell(start);
        } else {
            // The arrow stands over the neighbour to move to: swipe that way.
            const GroundCell* here = board()->getCurrentCell();
            const float dz = at.z - here->getPosition3D().z;
            const float dx = at.x - here->getPosition3D().x;
            const int code = std::abs(dz) > std::abs(dx) ? (dz > 0 ? StepManager::STEP_RIGHT : StepManager::STEP_LEFT)
                                                         : (dx > 0 ? StepManager::STEP_UP : StepManager::STEP_DOWN);
            swipeBoard(code);
        }
        EXPECT_EQ(board()->getHintArrow(), nullptr) << hint;  // gone with the move
        ASSERT_TRUE(waitForRest()) << hint;
    }
    m_harness->stepSeconds(0.8f);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 1);
    EXPECT_EQ(MazeStars::getBest(5), 3);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 0);
}

TEST_F(MazePlayScenarioTest, AHintOnABoardWithNoWinLeftIsRefusedAndCostsNothing) {
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({kOpen, kOpen, kCross})}));
    setStored(KEY_USER_GOLD_NUM, 100);
    tapCell(4);  // the centre: four arms to go and no way to take them all
    ASSERT_TRUE(waitForRest());
    tapButton(hud()->getHintButton());
    EXPECT_EQ(board()->getHintArrow(), nullptr);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 100);
    const std::string notice = UtilityHelper::getLocalString("TEXT_NO_WIN_LEFT");
    ASSERT_FALSE(notice.empty());
    EXPECT_TRUE(m_harness->hasLogged("toast:" + notice));
    EXPECT_TRUE(m_harness->hasLogged("no win is left"));
    EXPECT_GT(hud()->getRestartButton()->getNumberOfRunningActions(), 0u);  // Restart beckons
    // Too little gold for a hint: the shop's notice, nothing taken.
    setStored(KEY_USER_GOLD_NUM, 39);
    tapButton(hud()->getHintButton());
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 39);
    EXPECT_NE(popUp(BasePopUpUI::POPUP_SHOP), nullptr);
}

TEST_F(MazePlayScenarioTest, TheLevelSelectReplaysAnEarlierLevelWithoutReward) {
    // Progress at level 3 of five quick boards; level 1 is played again from the list.
    const std::vector<std::string> quick = {"1111", "0000"};
    const Record win = {{0, StepManager::STEP_START}, {0, StepManager::STEP_RIGHT}};
    const std::string resources =
        makeResources({quick, quick, quick, quick, quick}, {win, win, win, win, win});
    ASSERT_TRUE(bootMaze(3, {"--resource-dir", resources}));
    setStored(KEY_USER_GOLD_NUM, 10);
    tapButton(hud()->getLevelsButton());
    m_harness->stepSeconds(0.6f);
    auto* levels = dynamic_cast<GroundLevelsPopUpUI*>(popUp(BasePopUpUI::POPUP_GROUND_LEVELS));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getTileCount(), 4);  // levels 1 to 4: up to the one reached
    hop::RefPtr<GroundLayer> before(board());
    tapButton(levels->getTile(1));
    ASSERT_TRUE(waitForBoard(before.get()));
    EXPECT_EQ(board()->getLevel(), 1);
    EXPECT_EQ(hud()->getLevelLabel()->getString(), "2");
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_LEVELS), nullptr);
    for (int i = 0; i < static_cast<int>(board()->getCells().size()); ++i) {
        EXPECT_EQ(board()->getDecorator(i), nullptr) << i;  // no pick-ups on a level played again
    }
    tapCell(0);
    ASSERT_TRUE(waitForRest());
    swipeBoard(StepManager::STEP_RIGHT);
    ASSERT_TRUE(waitForRest());
    m_harness->stepSeconds(0.8f);
    ASSERT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 1);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 3);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 10);
    EXPECT_EQ(MazeStars::getBest(1), 3);
    // Next goes on to level 2, still short of the level reached.
    hop::RefPtr<GroundLayer> won(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_WIN, 0);
    ASSERT_TRUE(waitForBoard(won.get()));
    EXPECT_EQ(board()->getLevel(), 2);
    EXPECT_EQ(hud()->getLevelLabel()->getString(), "3");
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 3);
}

TEST_F(MazePlayScenarioTest, TheLevelSelectClosesOnTheBackKeyAndADoubleTapBuildsOneBoard) {
    ASSERT_TRUE(bootMaze(3, {"--resource-dir", makeResources({kOpen, kOpen, kOpen, kOpen})}));
    tapButton(hud()->getLevelsButton());
    m_harness->stepSeconds(0.6f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LEVELS), nullptr);
    m_harness->pressBack();
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_LEVELS), nullptr);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    tapButton(hud()->getLevelsButton());
    m_harness->stepSeconds(0.6f);
    auto* levels = dynamic_cast<GroundLevelsPopUpUI*>(popUp(BasePopUpUI::POPUP_GROUND_LEVELS));
    ASSERT_NE(levels, nullptr);
    hop::RefPtr<hop::ImageButton> tile(levels->getTile(0));
    m_harness->tap(nodePoint(tile.get()));
    m_harness->tap(nodePoint(tile.get()));
    m_harness->stepSeconds(3.0f);
    EXPECT_EQ(board()->getLevel(), 0);
    EXPECT_EQ(m_harness->countEvent(EVENT_MAZE_CHANAGE_LEVEL), 1);
    EXPECT_TRUE(UIManager::getInstance()->getPopUpStack().empty());
}

TEST_F(MazePlayScenarioTest, ARunsMazeHasNoLevelSelectAndPaysAsBefore) {
    m_harness = std::make_unique<hop::ScenarioHarness>(m_app, "maze_run_no_levels");
    ASSERT_TRUE(m_harness->boot({"--scene", "menu"}));
    ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
    ASSERT_TRUE(RoleManager::getInstance()->init());
    setStored(KEY_USER_MAZE_LEVEL, 20);
    hop::Director::getInstance()->pushScene(GameScene::createScene(3, GameController::MAZE_MODE_RUN));
    ASSERT_TRUE(waitForBoard(nullptr));
    EXPECT_EQ(hud()->getLevelsButton(), nullptr);
    EXPECT_NE(hud()->getRestartButton(), nullptr);
    EXPECT_NE(hud()->getStonesLabel(), nullptr);
    // Below the menu's progress, but a run's level always pays.
    EXPECT_TRUE(GameController::getInstance()->isPayingLevel(board()->getLevel()));
}

}  // namespace
