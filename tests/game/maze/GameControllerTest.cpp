// The maze controller on a headless director: level choice by mode, the level drawn near a run's
// difficulty, rewards, the world it builds and the rebuild behind the curtain.
#include "MazeFixture.h"

#include "maze/GameController.h"
#include "maze/LevelsManager.h"

#include "engine/core/Random.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/SkyBox.h"

#include <map>

namespace {

class GameControllerTest : public MazeFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, then the catalogue is read. If the catalogue does not
        // load, the fatal assertion keeps the test body from running with m_levels still at 0.
        MazeFixture::SetUp();
        ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
        m_levels = LevelsManager::getInstance()->getMaxLevels();
    }
    void TearDown() override {
        // The controller is a singleton and would outlive the test, so it lets go of its world
        // before the base fixture takes down its own part.
        GameController::getInstance()->destroy();
        MazeFixture::TearDown();
    }
    GameController* start(int difficulty, GameController::MAZE_MODE mode) {
        GameController* controller = GameController::getInstance();
        // The tests call start in loops on the one shared instance, so the previous world is
        // destroyed before each init. A failed init is recorded as a failure, but the controller
        // is still returned.
        controller->destroy();
        EXPECT_TRUE(controller->init(m_parent, difficulty, mode));
        return controller;
    }
    int m_levels = 0;
};

TEST_F(GameControllerTest, TheMenuPlaysTheStoredProgressWithinTheCatalogue) {
    // The level is the progress held between 0 and m_levels − 1: 1000 ends at the last level and
    // −3 at the first. The table is written in terms of m_levels, so it holds for a longer
    // catalogue too.
    struct Case {
        int progress;
        int level;
    } cases[] = {{0, 0}, {7, 7}, {m_levels - 1, m_levels - 1}, {m_levels, m_levels - 1}, {1000, m_levels - 1}, {-3, 0}};
    for (const Case& c : cases) {
        GameController* controller = start(c.progress, GameController::MAZE_MODE_MENU);
        EXPECT_EQ(controller->getCurrentLevel(), c.level) << c.progress;
        // Only the level is limited. The difficulty keeps the raw value it was given, 1000 or −3
        // included.
        EXPECT_EQ(controller->getDifficultLevel(), c.progress);
        ASSERT_NE(controller->getGroundLayer(), nullptr) << c.progress;
        EXPECT_EQ(controller->getGroundLayer()->getLevel(), c.level);
        EXPECT_TRUE(m_log.contains("LEVEL:" + std::to_string(c.level)));
    }
}

TEST_F(GameControllerTest, ARunsLevelIsDrawnNearItsDifficulty) {
    // The five levels start at the difficulty, but no later than m_levels − 6, so that the fifth
    // is at most m_levels − 2. A difficulty of m_levels − 5 therefore falls back by one.
    struct Case {
        int difficulty;
        int begin;  // the five levels begin ... begin + 4, drawn 0.5, 0.2, 0.1, 0.1, 0.1
    } cases[] = {{2, 2}, {0, 0}, {m_levels - 6, m_levels - 6}, {m_levels - 5, m_levels - 6}, {m_levels + 10, m_levels - 6}};
    const double chances[] = {0.5, 0.2, 0.1, 0.1, 0.1};
    for (const Case& c : cases) {
        GameController* controller = start(c.difficulty, GameController::MAZE_MODE_RUN);
        std::map<int, int> drawn;
        // With 20000 draws the share of a level drawn half the time has a standard deviation of
        // about 0.0035, so the tolerance of 0.015 leaves more than four of them and chance
        // failures are very rare.
        const int draws = 20000;
        for (int i = 0; i < draws; ++i) ++drawn[controller->randomLevel()];
        // The map is ordered by level, so its first and last keys are the lowest and highest level
        // drawn. Together they prove that nothing fell outside the five.
        EXPECT_EQ(drawn.begin()->first, c.begin) << c.difficulty;
        EXPECT_EQ(drawn.rbegin()->first, c.begin + 4) << c.difficulty;  // the last level is never drawn
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(drawn[c.begin + k] / static_cast<double>(draws), chances[k], 0.015) << c.difficulty << " " << k;
        }
    }
}

TEST_F(GameControllerTest, GoldRewardsGrowWithTheLevel) {
    // The reward grows faster at higher levels: 4 gold a level between 0 and 5 (10 to 30), but 14
    // a level between 10 and 24 (80 to 276).
    struct Case {
        int level;
        int gold;
    } cases[] = {{0, 10}, {5, 30}, {7, 48}, {10, 80}, {24, 276}};
    for (const Case& c : cases) {
        // The menu mode plays exactly the level it is given, where a run would draw one nearby.
        // The last case needs a catalogue of at least 25 levels, or level 24 would be cut back to
        // the last one.
        GameController* controller = start(c.level, GameController::MAZE_MODE_MENU);
        EXPECT_EQ(controller->getCurrentGoldReward(), c.gold) << c.level;
        EXPECT_EQ(controller->getCurrentHeartReward(), 1);
        EXPECT_TRUE(m_log.contains("goldreward:" + std::to_string(c.gold)));
    }
}

TEST_F(GameControllerTest, TheWorldIsAimedAtTheBoardAndRebuiltBehindTheCurtain) {
    GameController* controller = start(3, GameController::MAZE_MODE_MENU);
    GroundLayer* board = controller->getGroundLayer();
    ASSERT_NE(board, nullptr);
    hop::Camera* camera = controller->getCamera();
    ASSERT_NE(camera, nullptr);
    // The camera's flag and the masks of the board and the sky box must be the same value, 2,
    // which ties the three together.
    EXPECT_EQ(camera->getCameraFlag(), 2);
    EXPECT_EQ(board->getCamera(), camera);
    EXPECT_EQ(board->getCameraMask(), 2);
    const float r = board->getGroundRadius();
    // The camera stands 2.5 radii up and 2.5/√2 radii along z from the board's centre. For a
    // radius of 25 that is 62.5 up and about 44.2 along z, before the offset is added.
    const hop::Vec3 expected = hop::Vec3(0.0f, 2.5f * r, 2.5f * r * 0.70710677f) + board->getOffset();
    EXPECT_NEAR(glm::distance(camera->getPosition3D(), expected), 0.0f, 1e-3);
    ASSERT_NE(controller->getSkyBox(), nullptr);
    EXPECT_EQ(controller->getSkyBox()->getCameraMask(), 2);
    hop::LayerColor* curtain = controller->getCurtain();
    ASSERT_NE(curtain, nullptr);
    stepSeconds(1.1f);
    EXPECT_EQ(curtain->getOpacity(), 0);  // the maze comes out of white

    // This reference keeps the first board alive after the controller has let it go, so comparing
    // against it and asking for its parent further down stay valid.
    hop::RefPtr<GroundLayer> old(board);
    controller->changeToMap(true, 5);
    // The swap is caught from both sides: 0.9 s after the request the old board is still there
    // under a nearly opaque curtain, and at 1.1 s the new one has taken its place.
    stepSeconds(0.9f);
    EXPECT_EQ(controller->getGroundLayer(), old.get());
    EXPECT_GT(curtain->getOpacity(), 200);
    stepSeconds(0.2f);
    ASSERT_NE(controller->getGroundLayer(), old.get());
    EXPECT_EQ(controller->getGroundLayer()->getLevel(), 5);
    // The true passed to changeToMap makes the new board one that plays by itself.
    EXPECT_TRUE(controller->getGroundLayer()->getPlaying());
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(controller->getCurrentLevel(), 3);  // the visit's level does not change
    stepSeconds(1.1f);
    EXPECT_EQ(curtain->getOpacity(), 0);
}

}  // namespace
