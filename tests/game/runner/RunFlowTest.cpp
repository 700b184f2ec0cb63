// Whole runs driven by taps: crossing patterns, the difficulty at the checkpoints, a maze level
// pushed from a checkpoint and the run taken up again, a fall that loses the run, determinism.
#include "RunFixture.h"

#include "core/GameConstants.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"
#include "world/Decorator.h"

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"

namespace {

bool hasCheckpoint(const TerrainPatternLayer* layer) {
    for (const auto& decorator : layer->getDecorators())
        if (decorator->getType() == Decorator::DECORATOR_CHECKPOINT) return true;
    return false;
}

}  // namespace

using RunFlowTest = RunFixture;

TEST_F(RunFlowTest, TapsCrossThePatternsAndTheCheckpointAtElevenRaisesTheDifficulty) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    EXPECT_EQ(terrain()->getCurrentPatternNum(), 0);
    EXPECT_EQ(terrain()->getCurrentRow(), 3);
    EXPECT_EQ(terrain()->getPatternLayerCount(), 4u) << "the first landing lays pattern numbers 1 to 3";
    EXPECT_FALSE(hasCheckpoint(pattern(1))) << "no checkpoint on the first checkpoint pattern";

    // Row 3 to row 55 (pattern number 11, row 0): 52 forward hops.
    int hops = 0;
    while (terrain()->getCurrentPatternNum() < 11 && hops < 60) {
        hopForward();
        ++hops;
        ASSERT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING) << "hop " << hops;
        ASSERT_EQ(terrain()->getPatternLayerCount(), static_cast<size_t>(terrain()->getCurrentPatternNum() + 4));
    }
    EXPECT_EQ(hops, 52);
    EXPECT_EQ(terrain()->getCurrentRow(), 55);
    EXPECT_FLOAT_EQ(runner()->getPositionZ(), -416.0f);
    EXPECT_EQ(countEvent(EVENT_MAX_DISTANCE_CHANGE), 2) << "at pattern numbers 1 and 11";
    EXPECT_EQ(hop::KeyValueStore::getInstance().getString(KEY_LAST_REACH_DIFFICULT_LEVEL), "1");
    EXPECT_EQ(hop::KeyValueStore::getInstance().getString(KEY_MAX_REACH_DIFFICULT_LEVEL), "1");
    EXPECT_TRUE(logged("Current Difficult Level 1"));
    EXPECT_EQ(pattern(11)->getPatternIndex(), 1);
    EXPECT_TRUE(hasCheckpoint(pattern(11)));
    // Hops from the start and from checkpoint patterns do not charge the rainbow (2 from rows 3
    // and 4, 5 from rows 5 to 9); the first report of a run (row -3 to 3, before any pattern) does.
    EXPECT_EQ(countEvent(EVENT_RAINBOW_ROW_VALUE_CHANGE), 52 - 2 - 5 + 1);
}

TEST_F(RunFlowTest, PatternsLeftBehindLeaveTheTreeOnceEmptyAndStayListed) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    const size_t childrenAtStart = terrain()->getChildrenCount();
    for (int hops = 0; hops < 52; ++hops) hopForward();
    ASSERT_EQ(terrain()->getCurrentPatternNum(), 11);
    ASSERT_EQ(terrain()->getPatternLayerCount(), 15u);
    size_t detached = 0;
    for (int n = 0; n < 15; ++n) {
        const TerrainPatternLayer* layer = pattern(n);
        ASSERT_NE(layer, nullptr) << "pattern " << n << " is still listed";
        if (layer->getParent()) continue;
        ++detached;
        EXPECT_LT(n, terrain()->getCurrentPatternNum() - 1) << "only patterns well behind go";
        EXPECT_TRUE(layer->getCells().empty()) << "pattern " << n << " left with cells";
        EXPECT_TRUE(layer->getDecorators().empty()) << "pattern " << n << " left with decorators";
    }
    EXPECT_GE(detached, 5u) << "the track behind the camera is culled and its layers go";
    // The tree holds about as many layers as at the start, however far the run has gone.
    EXPECT_LE(terrain()->getChildrenCount(), childrenAtStart + 15 - detached);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
}

TEST_F(RunFlowTest, ACheckpointPushesAMazeLevelAndThePopTakesTheSameRunUpAgain) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    while (terrain()->getCurrentPatternNum() < 11) hopForward();
    // The checkpoint stands over row 2 of its pattern: two more hops.
    hopForward();
    hopForward();
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_STOPPED) << "the runner fades out";
    const hop::Vec3 place = runner()->getPosition3D();
    hop::Scene* runScene = hop::Director::getInstance()->getRunningScene();
    stepSeconds(2.0f);
    ASSERT_TRUE(controller()->isInVellox());
    hop::Scene* top = hop::Director::getInstance()->getRunningScene();
    ASSERT_NE(top, runScene);
    ASSERT_FALSE(top->getChildren().empty());
    auto* maze = dynamic_cast<GameScene*>(top->getChildren().front());
    ASSERT_NE(maze, nullptr);
    EXPECT_EQ(maze->getMazeMode(), GameController::MAZE_MODE_RUN);
    EXPECT_EQ(maze->getDifficulty(), 1);
    EXPECT_NE(controller()->getTerrainLayer(), nullptr) << "the run stays alive under the maze";

    GameController::getInstance()->switchToMainScene();
    stepFrames(2);
    EXPECT_EQ(hop::Director::getInstance()->getRunningScene(), runScene);
    EXPECT_FALSE(controller()->isInVellox());
    stepSeconds(1.6f);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
    EXPECT_EQ(runner()->getPosition3D(), place);
    EXPECT_EQ(hop::KeyValueStore::getInstance().getString(KEY_LAST_REACH_DIFFICULT_LEVEL), "1");
    EXPECT_TRUE(hasCheckpoint(pattern(11))) << "it shrinks away from 0.5 s to 2 s after the return";
    hopForward();
    hopForward();
    EXPECT_FALSE(hasCheckpoint(pattern(11)));
    EXPECT_EQ(terrain()->getCurrentRow(), 59);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
}

TEST_F(RunFlowTest, StandingOnACollapsingPatternDropsTheRunnerAndLosesTheRun) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    for (int i = 0; i < 7; ++i) hopForward();  // row 10: the first row of pattern number 2
    ASSERT_EQ(terrain()->getCurrentPatternNum(), 2);
    m_events.clear();
    stepSeconds(1.9f);
    EXPECT_EQ(runner()->getState(), Runner::Idle) << "row 0 starts falling 2 s after the entry";
    stepSeconds(0.5f);
    EXPECT_EQ(runner()->getState(), Runner::MoveDrop);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 0);
    stepSeconds(1.1f);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_LOST);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 1);
    EXPECT_TRUE(logged("gameOver"));
    tap();
    EXPECT_EQ(runner()->getState(), Runner::MoveDrop) << "a lost run takes no jumps";
}

TEST_F(RunFlowTest, AHopIntoTheVoidDropsTheRunner) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    catalogue[0] = TestPattern{0, 0, {".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb."}};
    catalogue.push_back(TestPattern{4, 1, {"bbbbbbb", "bbbbbbb", "bbbbbbb", "bbbbbbb", "bbbbbbb"}});
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    // Column 0 to 2, then outward: the start is closed on both sides, so the hop stays in place.
    swipe(hop::Vec2(600, 700), hop::Vec2(700, 700));
    waitIdle();
    swipe(hop::Vec2(600, 700), hop::Vec2(700, 700));
    waitIdle();
    ASSERT_EQ(terrain()->getCurrentColumn(), 2);
    swipe(hop::Vec2(600, 700), hop::Vec2(700, 700));
    waitIdle();
    EXPECT_EQ(terrain()->getCurrentColumn(), 2);
    EXPECT_FLOAT_EQ(runner()->getPositionX(), 16.0f);
    EXPECT_EQ(runner()->getFacing(), 2);
    // Down the middle of the start pattern and onto column 3 of nothing.
    hopForward();
    ASSERT_EQ(runner()->getState(), Runner::Idle);
    m_events.clear();
    hop::Vec3 before = runner()->getPosition3D();
    runner()->setPosition3D(hop::Vec3(24.0f, before.y, before.z));
    stepFrames(1);
    EXPECT_EQ(runner()->getState(), Runner::MoveDrop);
    stepSeconds(1.1f);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 1);
}

TEST_F(RunFlowTest, TheSameSeedAndTapsGiveTheSameRun) {
    auto play = [this](uint32_t seed) {
        useCatalogue(pavedCatalogue(14));
        hop::seedRandom(seed);
        std::vector<int> record;
        if (!startRun()) return record;
        for (int i = 0; i < 30; ++i) {
            if (i % 7 == 3) {
                swipe(hop::Vec2(600, 700), hop::Vec2(i % 2 ? 500 : 700, 700));
                waitIdle();
            } else {
                hopForward();
            }
        }
        for (size_t n = 0; n < terrain()->getPatternLayerCount(); ++n) {
            const TerrainPatternLayer* layer = pattern(static_cast<int>(n));
            record.push_back(layer->getPatternIndex());
            record.push_back(static_cast<int>(layer->getDecorators().size()));
        }
        record.push_back(terrain()->getCurrentRow());
        record.push_back(terrain()->getCurrentColumn());
        record.push_back(static_cast<int>(controller()->getRandomColorByIndex(3).g));
        record.push_back(static_cast<int>(m_events.size()));
        endRun();
        m_events.clear();
        return record;
    };
    const std::vector<int> first = play(11);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(play(11), first);
    EXPECT_NE(play(12), first) << "another seed lays another track";
}

TEST_F(RunFlowTest, EndingTheAppWhileAMazeLevelIsPushedLeavesNoRunBehind) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    controller()->switchToGameScene();
    stepFrames(2);
    ASSERT_TRUE(controller()->isInVellox());
    ASSERT_NE(dynamic_cast<GameScene*>(hop::Director::getInstance()->getRunningScene()->getChildren().front()),
              nullptr);
    m_mainScene = nullptr;  // goes with the scenes
    hop::Director::getInstance()->end();
    EXPECT_EQ(controller()->getHostLayer(), nullptr);
    EXPECT_EQ(controller()->getTerrainLayer(), nullptr);
    EXPECT_FALSE(controller()->isInVellox()) << "a later runner scene builds a new run";
}
