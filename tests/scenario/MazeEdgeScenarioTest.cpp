// The maze's edges played by touch on hand-made boards: falls off a jump pad, the level after
// the last one, swipes begun on an arrow, help records that play nothing, popups met by a
// replay's end, and a pick-up under a double cell.
#include "MazeScenario.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "maze/GameController.h"
#include "maze/LevelsManager.h"
#include "maze/Player.h"
#include "maze/StepManager.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/scene2d/BitmapLabel.h"

namespace {

// Three boards, so that the one played (index 2) is not greeted by the rules overlay. On the
// third, a swipe right from place 0 takes the jump pad at place 1 into the hole at place 3,
// with the whole second row still unflipped.
const std::vector<std::string> kFiller = {"1111", "0000"};
const std::vector<std::string> kFall = {"17001", "11111"};

class MazeEdgeScenarioTest : public MazeScenario {
protected:
    /// Whether a node and every node above it are shown.
    static bool isShown(hop::Node* node) {
        for (; node; node = node->getParent()) {
            if (!node->isVisible()) return false;
        }
        return true;
    }

    /// Plays the fall of kFall: start on place 0, swipe right, let the player drop.
    void fallOffTheBoard() {
        tapCell(0);
        ASSERT_TRUE(waitForRest());
        swipeBoard(StepManager::STEP_RIGHT);
        m_harness->stepSeconds(3.0f);
    }
};

TEST_F(MazeEdgeScenarioTest, AJumpIntoAHoleLosesTheLevel) {
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({kFiller, kFiller, kFall})}));
    setStored(KEY_USER_GOLD_NUM, 7);
    m_harness->clearEvents();
    fallOffTheBoard();
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 0);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_LOSE), 1);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 2);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 7);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    EXPECT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
}

TEST_F(MazeEdgeScenarioTest, AHelpReplayThatFallsOnlyEndsTheReplay) {
    // The level's record is the fall itself: the replay plays it and ends, crediting nothing.
    const std::string resources = makeResources({kFiller, kFiller, kFall}, {{}, {}, {{0, 4}, {0, 3}}});
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", resources}));
    fallOffTheBoard();
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    setStored(KEY_USER_GOLD_NUM, 400);
    m_harness->clearEvents();
    hop::RefPtr<GroundLayer> lost(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 1);  // Help
    ASSERT_TRUE(waitForBoard(lost.get()));
    ASSERT_TRUE(board()->getPlaying());
    ASSERT_TRUE(m_harness->stepUntilLogged("onGroundRecordEnd", 20.0f));
    m_harness->stepSeconds(1.0f);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 0);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_LOSE), 0);
    EXPECT_EQ(m_harness->countEvent(EVENT_VELLOX_RECORD_END), 1);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 2);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 80);  // the replay played, so the help was paid once
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    EXPECT_NE(popUp(BasePopUpUI::POPUP_GROUND_RECORD), nullptr);
}

TEST_F(MazeEdgeScenarioTest, AfterTheLastLevelTheHudShowsTheLevelPlayed) {
    // Three levels; the last is won by one swipe. The progress then stands at 3, one past the
    // catalogue, and the next visit plays the last level again: the label says 3, not 4.
    const std::string resources = makeResources({kFiller, kFiller, {"1111", "0000"}});
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", resources}));
    EXPECT_EQ(hud()->getLevelLabel()->getString(), "3");
    tapCell(0);
    ASSERT_TRUE(waitForRest());
    swipeBoard(StepManager::STEP_RIGHT);
    ASSERT_TRUE(waitForRest());
    m_harness->stepSeconds(0.8f);
    ASSERT_EQ(m_harness->countEvent(EVENT_VELLOX_WIN), 1);
    EXPECT_EQ(storedInt(KEY_USER_MAZE_LEVEL), 3);
    EXPECT_EQ(hud()->getLevelLabel()->getString(), "3");
    ASSERT_TRUE(m_harness->relaunch({"--scene", "maze", "--resource-dir", resources}));
    ASSERT_TRUE(waitForBoard(nullptr));
    EXPECT_EQ(board()->getLevel(), 2);
    EXPECT_EQ(hud()->getLevelLabel()->getString(), "3");
}

TEST_F(MazeEdgeScenarioTest, ASwipeBegunOnAnArrowGoesTheSwipesWay) {
    const std::vector<std::string> open = {"11111", "11111", "11111", "11111", "11111"};
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({open, open, open})}));
    tapCell(12);
    ASSERT_TRUE(waitForRest());
    Arrow* up = board()->getArrow(Arrow::ARROW_UP);
    ASSERT_TRUE(up->isVisible());
    // Leftward on the screen is down the board, whatever arrow the finger landed on.
    const hop::Vec2 from = screenOf(board()->convertToWorldSpace3D(up->getPosition3D()));
    m_harness->swipe(from, from + hop::Vec2(-120.0f, 0.0f), 0.1f);
    EXPECT_EQ(board()->getPlayer()->getPlayerState(), Player::MoveDown);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(board()->getPlayer()->getIndexY(), 0);
    EXPECT_EQ(board()->getPlayer()->getIndexX(), 2);
    // A short touch on an arrow is still a tap on it.
    Arrow* right = board()->getArrow(Arrow::ARROW_RIGHT);
    ASSERT_TRUE(right->isVisible());
    const hop::Vec2 at = screenOf(board()->convertToWorldSpace3D(right->getPosition3D()));
    m_harness->swipe(at, at + hop::Vec2(4.0f, -3.0f), 0.1f);
    EXPECT_EQ(board()->getPlayer()->getPlayerState(), Player::MoveRight);
}

TEST_F(MazeEdgeScenarioTest, HelpIsNotChargedForARecordThatPlaysNothing) {
    // Level 2 has an empty record, level 3 one whose first step has no cell to start on. Both
    // boards are lost by a swipe right from place 0 (the cell under place 1 stays unflipped).
    const std::vector<std::string> lose = {"1111", "0100"};
    const std::string resources =
        makeResources({kFiller, kFiller, lose, lose}, {{}, {}, {}, {{99, 4}, {99, 3}}});
    for (int level : {2, 3}) {
        ASSERT_TRUE(bootMaze(level, {"--resource-dir", resources})) << level;
        tapCell(0);
        ASSERT_TRUE(waitForRest());
        swipeBoard(StepManager::STEP_RIGHT);
        ASSERT_TRUE(waitForRest());
        m_harness->stepSeconds(0.8f);
        ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr) << level;
        setStored(KEY_USER_GOLD_NUM, 400);
        m_harness->clearEvents();
        hop::RefPtr<GroundLayer> lost(board());
        tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 1);  // Help
        ASSERT_TRUE(waitForBoard(lost.get())) << level;
        ASSERT_TRUE(m_harness->stepUntilLogged("onGroundRecordEnd", 10.0f)) << level;
        EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 400) << level;
        EXPECT_EQ(m_harness->countEvent(EVENT_GOLD_CHANGE), 0) << level;
        const std::string notice = UtilityHelper::getLocalString("TEXT_NO_SOLUTION");
        EXPECT_FALSE(notice.empty());
        EXPECT_TRUE(m_harness->hasLogged("toast:" + notice)) << level;
        m_harness.reset();
    }
}

TEST_F(MazeEdgeScenarioTest, TheRecordPopupClosesAGiveUpPopupOpenedDuringTheReplay) {
    ASSERT_TRUE(bootMaze(3));
    playUntilStuck(firstFloor());
    m_harness->stepSeconds(0.7f);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_LOSE), nullptr);
    setStored(KEY_USER_GOLD_NUM, 320);
    hop::RefPtr<GroundLayer> lost(board());
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_LOSE, 1);  // Help
    ASSERT_TRUE(waitForBoard(lost.get()));
    hop::RefPtr<GroundLayer> replay(board());
    m_harness->pressBack();
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    ASSERT_TRUE(m_harness->stepUntilLogged("onGroundRecordEnd", 60.0f));
    m_harness->stepSeconds(0.7f);
    EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_GIVEUP), nullptr);
    ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_RECORD), nullptr);
    EXPECT_EQ(UIManager::getInstance()->getPopUpStack().size(), 1u);
    tapPopUpButton(BasePopUpUI::POPUP_GROUND_RECORD, 0);  // Back: the level for real
    ASSERT_TRUE(waitForBoard(replay.get()));
    m_harness->stepSeconds(0.7f);
    EXPECT_TRUE(UIManager::getInstance()->getPopUpStack().empty());
}

TEST_F(MazeEdgeScenarioTest, APickUpOnADoubleCellIsSeenFlyingAway) {
    ASSERT_TRUE(bootMaze(2, {"--resource-dir", makeResources({kFiller, kFiller, {"1600", "0000"}})}));
    for (int i = 0; i < static_cast<int>(board()->getCells().size()); ++i) board()->eraseDecorator(i);
    hop::RefPtr<Decorator> gold(board()->putDecorator(board()->getCellAt(1), Decorator::DECORATOR_GOLD));
    ASSERT_TRUE(gold);
    setStored(KEY_USER_GOLD_NUM, 0);
    tapCell(0);
    ASSERT_TRUE(waitForRest());
    swipeBoard(StepManager::STEP_RIGHT);
    for (int frame = 0; frame < 120 && board()->getDecorator(1); ++frame) m_harness->stepFrames(1);
    ASSERT_EQ(board()->getDecorator(1), nullptr);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 1);
    m_harness->stepFrames(6);  // well inside its 0.7 s flight
    ASSERT_NE(gold->getParent(), nullptr);
    EXPECT_TRUE(isShown(gold.get()));
    EXPECT_FALSE(board()->getCellAt(1)->isVisible());  // the double gave way to its second stone
}

}  // namespace
