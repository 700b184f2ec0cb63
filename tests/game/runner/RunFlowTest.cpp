// Whole runs driven by taps: crossing patterns, the difficulty at the checkpoints, a maze level
// pushed from a checkpoint and the run taken up again, a fall that loses the run, determinism.
#include "RunFixture.h"

#include <fstream>

#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "core/SceneRegistry.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "runner/GameUI.h"
#include "runner/PausePopUpUI.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"
#include "world/Decorator.h"

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/core/Scene.h"
#include "engine/core/EventDispatcher.h"
#include "engine/data/KeyValueStore.h"
#include "engine/ui/ImageButton.h"
#include "ui/UIManager.h"
#include "engine/scene3d/Model.h"

namespace {

// Dereferences the layer without a null check, so a pattern number passed through pattern() must
// still be live. The tests ask only about pattern 1 at the start and pattern 11 while the runner
// is on or near it.
bool hasCheckpoint(const TerrainPatternLayer* layer) {
    for (const auto& decorator : layer->getDecorators())
        if (decorator->getType() == Decorator::DECORATOR_CHECKPOINT) return true;
    return false;
}

// Takes the middle of the node's own content box and lets the node convert it, so its parents'
// offsets and scales are included and the result can go straight to tap().
hop::Vec2 centreOf(const hop::Node* node) {
    const hop::Size size = node->getContentSize();
    return node->convertToWorldSpace(hop::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Null when there is no runner UI or when it is of another type, so callers assert on the result
// before they use it.
GameUI* runnerHud() { return dynamic_cast<GameUI*>(UIManager::getInstance()->getRunnerUI()); }

}  // namespace

using RunFlowTest = RunFixture;

// Walks a whole difficulty step. A pattern has five rows, so pattern number 11 begins at row 11 ×
// 5 = 55, and from the starting row 3 that is 55 - 3 = 52 hops.
TEST_F(RunFlowTest, TapsCrossThePatternsAndTheCheckpointAtElevenRaisesTheDifficulty) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    EXPECT_EQ(terrain()->getCurrentPatternNum(), 0);
    EXPECT_EQ(terrain()->getCurrentRow(), 3);
    EXPECT_EQ(terrain()->getPatternLayerCount(), 4u) << "the first landing lays pattern numbers 1 to 3";
    EXPECT_FALSE(hasCheckpoint(pattern(1))) << "no checkpoint on the first checkpoint pattern";

    // Row 3 to row 55 (pattern number 11, row 0): 52 forward hops.
    int hops = 0;
    // The limit of 60 leaves eight spare hops over the expected 52. If a hop stopped moving the
    // runner forward, the loop would still end and the count below would fail instead of the test
    // hanging.
    while (terrain()->getCurrentPatternNum() < 11 && hops < 60) {
        hopForward();
        ++hops;
        ASSERT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING) << "hop " << hops;
        // The track stays three patterns ahead of the runner, and patterns left behind keep their
        // place in the count: at number 0 it is 4, at number 11 it is 15.
        ASSERT_EQ(terrain()->getPatternLayerCount(), static_cast<size_t>(terrain()->getCurrentPatternNum() + 4));
    }
    EXPECT_EQ(hops, 52);
    EXPECT_EQ(terrain()->getCurrentRow(), 55);
    // Each forward hop moves the runner 8 units towards negative z, so 52 hops make 52 × 8 = 416.
    EXPECT_FLOAT_EQ(runner()->getPositionZ(), -416.0f);
    EXPECT_EQ(countEvent(EVENT_MAX_DISTANCE_CHANGE), 2) << "at pattern numbers 1 and 11";
    EXPECT_EQ(hop::KeyValueStore::getInstance().getString(KEY_LAST_REACH_DIFFICULT_LEVEL), "1");
    EXPECT_EQ(hop::KeyValueStore::getInstance().getString(KEY_MAX_REACH_DIFFICULT_LEVEL), "1");
    EXPECT_TRUE(m_log.contains("Current Difficult Level 1"));
    // Index 1 is the second entry of the catalogue, the checkpoint pattern, so the level change
    // and the checkpoint fall on the same pattern number.
    EXPECT_EQ(pattern(11)->getPatternIndex(), 1);
    EXPECT_TRUE(hasCheckpoint(pattern(11)));
    // Hops from the start and from checkpoint patterns do not charge the rainbow (2 from rows 3
    // and 4, 5 from rows 5 to 9); the first report of a run (row -3 to 3, before any pattern) does.
    EXPECT_EQ(countEvent(EVENT_RAINBOW_ROW_VALUE_CHANGE), 52 - 2 - 5 + 1);
}

// Pattern numbers are never reused: a pattern that is gone still counts in getPatternLayerCount(),
// while pattern() gives null for it once it is released. The test therefore has to accept released
// layers as well as layers that are merely detached.
TEST_F(RunFlowTest, PatternsLeftBehindLeaveTheTreeAndAreReleased) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    // Taken with the four opening layers already laid, so it is the baseline for the bound on the
    // tree's size at the end.
    const size_t childrenAtStart = terrain()->getChildrenCount();
    for (int hops = 0; hops < 52; ++hops) hopForward();
    ASSERT_EQ(terrain()->getCurrentPatternNum(), 11);
    ASSERT_EQ(terrain()->getPatternLayerCount(), 15u);
    // Counts released layers and layers without a parent alike. The last bound uses it: with 5 of
    // the 15 gone, the tree may hold at most 10 children more than at the start.
    size_t detached = 0;
    for (int n = 0; n < 15; ++n) {
        const TerrainPatternLayer* layer = pattern(n);
        if (!layer) {
            // Released with all it held: three behind the runner, or emptied behind it.
            ++detached;
            EXPECT_LT(n, terrain()->getCurrentPatternNum()) << "only patterns behind go";
            EXPECT_LT(n, terrain()->getFirstLivePatternNum());
            continue;
        }
        // A layer that still has a parent is part of the visible track, so nothing is asked of it.
        // The checks below are for layers taken out of the tree but not yet released.
        if (layer->getParent()) continue;
        ++detached;
        // Stricter than for released layers: with the runner on number 11, a detached layer must
        // be number 9 or lower, so the pattern directly behind the runner has to stay in the tree.
        EXPECT_LT(n, terrain()->getCurrentPatternNum() - 1) << "only patterns well behind go";
        EXPECT_TRUE(layer->getCells().empty()) << "pattern " << n << " left with cells";
        EXPECT_TRUE(layer->getDecorators().empty()) << "pattern " << n << " left with decorators";
    }
    EXPECT_GE(detached, 5u) << "the track behind the camera is culled and its layers go";
    // The tree holds about as many layers as at the start, however far the run has gone.
    EXPECT_LE(terrain()->getChildrenCount(), childrenAtStart + 15 - detached);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
}

// Follows one run through the push and the pop. The scene pointer and the runner's position are
// kept from before the maze, so the test can tell the same run from a new one that merely looks
// alike.
TEST_F(RunFlowTest, ACheckpointPushesAMazeLevelAndThePopTakesTheSameRunUpAgain) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    while (terrain()->getCurrentPatternNum() < 11) hopForward();
    // The checkpoint stands over row 2 of its pattern: two more hops.
    hopForward();
    // This hop lands on row 57, which is row 2 of pattern 11 (55 + 2). The landing itself stops
    // the run, before any maze scene exists.
    hopForward();
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_STOPPED) << "the runner fades out";
    // Read after the run has stopped, so it is the place where the runner must stand again,
    // compared exactly, after the return.
    const hop::Vec3 place = runner()->getPosition3D();
    hop::Scene* runScene = hop::Director::getInstance()->getRunningScene();
    // Long enough for the fade and the white flash to finish and the maze scene to be pushed on
    // top of the run's scene.
    stepSeconds(2.0f);
    ASSERT_TRUE(controller()->isInVellox());
    hop::Scene* top = hop::Director::getInstance()->getRunningScene();
    ASSERT_NE(top, runScene);
    ASSERT_FALSE(top->getChildren().empty());
    auto* maze = dynamic_cast<GameScene*>(top->getChildren().front());
    ASSERT_NE(maze, nullptr);
    EXPECT_EQ(maze->getMazeMode(), GameController::MAZE_MODE_RUN);
    // The maze takes the difficulty reached at this checkpoint: level 1, the same value that is
    // stored when the runner enters pattern 11.
    EXPECT_EQ(maze->getDifficulty(), 1);
    EXPECT_NE(controller()->getTerrainLayer(), nullptr) << "the run stays alive under the maze";

    GameController::getInstance()->switchToMainScene();
    // The scene change is not looked for in the same call: the director gets two frames to make
    // the run's scene the running one again.
    stepFrames(2);
    EXPECT_EQ(hop::Director::getInstance()->getRunningScene(), runScene);
    EXPECT_FALSE(controller()->isInVellox());
    stepSeconds(1.6f);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
    EXPECT_EQ(runner()->getPosition3D(), place);
    EXPECT_EQ(hop::KeyValueStore::getInstance().getString(KEY_LAST_REACH_DIFFICULT_LEVEL), "1");
    // The wire cube fades at once on the return, so it never hides the runner as the run resumes.
    EXPECT_FALSE(hasCheckpoint(pattern(11))) << "faded within a third of a second of the return";
    hopForward();
    hopForward();
    EXPECT_FALSE(hasCheckpoint(pattern(11)));
    // The run goes on from row 57, where the checkpoint stood: two more hops give 59. A rebuilt
    // run would have begun again at row 3.
    EXPECT_EQ(terrain()->getCurrentRow(), 59);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
}

TEST_F(RunFlowTest, StandingOnACollapsingPatternDropsTheRunnerAndLosesTheRun) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    // Starting from row 3, seven hops reach row 10, and 10 / 5 = 2 gives the pattern number.
    for (int i = 0; i < 7; ++i) hopForward();  // row 10: the first row of pattern number 2
    ASSERT_EQ(terrain()->getCurrentPatternNum(), 2);
    // Forgets the events of the hops, so the counts below cover only the wait and the fall.
    m_events.clear();
    stepSeconds(1.9f);
    EXPECT_EQ(runner()->getState(), Runner::Idle) << "row 0 starts falling 2 s after the entry";
    stepSeconds(0.5f);
    EXPECT_EQ(runner()->getState(), Runner::MoveDrop);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 0);
    stepSeconds(1.1f);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_LOST);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 1);
    EXPECT_TRUE(m_log.contains("gameOver"));
    tap();
    EXPECT_EQ(runner()->getState(), Runner::MoveDrop) << "a lost run takes no jumps";
}

// Covers two different ways over the edge: a sideways swipe at the border of the start pattern,
// which is refused, and a runner who actually stands where no cell is, who falls.
TEST_F(RunFlowTest, AHopIntoTheVoidDropsTheRunner) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    // The dots remove columns -3 and 3 from every row of the start pattern, which leaves columns
    // -2 to 2. Column 3 is then the missing cell used further down.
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
    // Columns are 8 units apart, so column 2 lies at x = 16. The refused hop must not leave the
    // runner part of the way towards 24.
    EXPECT_FLOAT_EQ(runner()->getPositionX(), 16.0f);
    EXPECT_EQ(runner()->getFacing(), 2);
    // Down the middle of the start pattern and onto column 3 of nothing.
    hopForward();
    ASSERT_EQ(runner()->getState(), Runner::Idle);
    m_events.clear();
    // A copy from before the move: it supplies the height and depth for the new position and later
    // the z at which the puff is looked for.
    hop::Vec3 before = runner()->getPosition3D();
    // Puts the runner at x = 3 × 8 = 24 by hand, because a swipe towards that column is refused
    // here. The next frame has to notice that there is no cell underneath.
    runner()->setPosition3D(hop::Vec3(24.0f, before.y, before.z));
    stepFrames(1);
    EXPECT_EQ(runner()->getState(), Runner::MoveDrop);
    // The fall reads as one: a puff bursts at the edge the runner went over, and the runner sinks
    // slowly at first, still in sight above the dark under the track half a second later.
    auto puffPieces = [this, before] {
        // Counts the small cube models in the host layer that lie less than 8 units, one cell,
        // from the edge. Only x and z are compared, so pieces count at whatever height they have
        // flown to.
        int pieces = 0;
        for (hop::Node* child : controller()->getHostLayer()->getChildren()) {
            auto* model = dynamic_cast<hop::Model*>(child);
            if (model && model->getModelPath() == "3x3x3.c3b" &&
                glm::length(hop::Vec2(model->getPositionX() - 24.0f, model->getPositionZ() - before.z)) < 8.0f) {
                ++pieces;
            }
        }
        return pieces;
    };
    EXPECT_GE(puffPieces(), 6);
    stepSeconds(0.5f);
    EXPECT_GT(runner()->getPositionY(), -25.0f) << "a drop that leaves the track in a few frames is not seen";
    EXPECT_GT(runner()->getDisplayedOpacity(), 128);
    EXPECT_EQ(puffPieces(), 0) << "the puff is gone after its burst";
    // Together with the half second above this makes about 1.1 s of falling, by which time the
    // loss must have been reported exactly once.
    stepSeconds(0.6f);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 1);
}

// Plays a fixed script of taps under a given seed and turns the outcome into a list of numbers, so
// two runs can be compared as a whole.
TEST_F(RunFlowTest, TheSameSeedAndTapsGiveTheSameRun) {
    auto play = [this](uint32_t seed) {
        useCatalogue(pavedCatalogue(14));
        // Seeded before startRun(), since building the run already draws from the random source:
        // the first patterns are laid there.
        hop::seedRandom(seed);
        std::vector<int> record;
        // An empty record stands for a run that did not start. Without the assertion on the first
        // record, two failed starts would compare as equal.
        if (!startRun()) return record;
        for (int i = 0; i < 30; ++i) {
            // True for hops 3, 10, 17 and 24. The odd ones swipe left to 500 and the even ones
            // right to 700, so the script has four sideways swipes and 26 forward hops.
            if (i % 7 == 3) {
                swipe(hop::Vec2(600, 700), hop::Vec2(i % 2 ? 500 : 700, 700));
                waitIdle();
            } else {
                hopForward();
            }
        }
        // The layers the runner has left behind are released: the live ones are compared.
        record.push_back(terrain()->getFirstLivePatternNum());
        // Begins at the first live number because pattern() may give null for those before it, and
        // the loop uses the layer unchecked.
        for (size_t n = static_cast<size_t>(terrain()->getFirstLivePatternNum()); n < terrain()->getPatternLayerCount();
             ++n) {
            const TerrainPatternLayer* layer = pattern(static_cast<int>(n));
            record.push_back(layer->getPatternIndex());
            record.push_back(static_cast<int>(layer->getDecorators().size()));
        }
        record.push_back(terrain()->getCurrentRow());
        record.push_back(terrain()->getCurrentColumn());
        record.push_back(static_cast<int>(controller()->getRandomColorByIndex(3).g));
        // Counted before endRun(), so events sent by the teardown stay out of the record. The list
        // is cleared afterwards, so the next play starts from zero.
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
    // Pushes the maze level directly, without walking to a checkpoint, since only the state with a
    // maze on top matters here.
    controller()->switchToGameScene();
    stepFrames(2);
    ASSERT_TRUE(controller()->isInVellox());
    ASSERT_NE(dynamic_cast<GameScene*>(hop::Director::getInstance()->getRunningScene()->getChildren().front()),
              nullptr);
    // Cleared before end() destroys the scenes, so the fixture is not left with a pointer to a
    // deleted layer.
    m_mainScene = nullptr;  // goes with the scenes
    hop::Director::getInstance()->end();
    EXPECT_EQ(controller()->getHostLayer(), nullptr);
    EXPECT_EQ(controller()->getTerrainLayer(), nullptr);
    EXPECT_FALSE(controller()->isInVellox()) << "a later runner scene builds a new run";
}

// Asks for a pause in the short time between landing on the checkpoint and the push of the maze.
// The request has to be held, not shown and not lost, and may appear only when the run is back.
// Both ways of asking go through the same steps.
TEST_F(RunFlowTest, APauseInTheCheckpointsFlashWaitsForTheRunToBeBackAndTheRunStaysPlayable) {
    useCatalogue(pavedCatalogue(11));
    const char* const ways[] = {"the pause button", "the background"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(startRun());
        while (terrain()->getCurrentPatternNum() < 11) hopForward();
        hopForward();
        hopForward();  // onto the checkpoint
        ASSERT_TRUE(controller()->isEnteringMaze());
        // By 1.2 s the run is in the flash but the maze is not pushed yet. A longer wait would
        // miss the moment under test, which the next assertion guards.
        stepSeconds(1.2f);  // the white flash
        ASSERT_FALSE(controller()->isInVellox());
        GameUI* hud = runnerHud();
        ASSERT_NE(hud, nullptr);
        // Compares pointers, not text. It works because way is a copy of an element of ways, so on
        // the first round it equals ways[0].
        if (way == ways[0]) {
            tap(centreOf(hud->getPauseButton()));
        } else {
            hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GAME_PAUSE);
        }
        EXPECT_TRUE(hud->isPauseHeld());
        EXPECT_FALSE(hud->isPaused()) << "no pause popup that the maze would drop";
        stepSeconds(1.0f);
        ASSERT_TRUE(controller()->isInVellox()) << "the maze level comes all the same";
        // The held pause must not freeze the HUD while the maze is on top. The freeze belongs to
        // the popup, which is checked near the end of the round.
        EXPECT_FALSE(hud->isFrozen());

        GameController::getInstance()->switchToMainScene();  // given up
        stepFrames(2);
        ASSERT_FALSE(controller()->isInVellox());
        EXPECT_EQ(runnerHud(), hud) << "the same HUD";
        EXPECT_FALSE(hud->isPauseHeld());
        EXPECT_TRUE(hud->isPaused()) << "the pause asked for is shown now that the run is back";
        // Lets the pause popup finish sliding in, so its button is where centreOf() finds it when
        // tapped.
        stepSeconds(0.6f);
        auto* pause = dynamic_cast<PausePopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_PAUSE));
        ASSERT_NE(pause, nullptr);
        tap(centreOf(pause->getContinueButton()));
        stepSeconds(3.2f);
        EXPECT_FALSE(hud->isPaused());
        ASSERT_TRUE(waitIdle(2.0f));
        // The exact frame at which the run resumes is not fixed, so it is polled for at most 120
        // frames. The assertion after it tells a resumed run from a loop that ran out.
        for (int i = 0; i < 120 && controller()->getGameState() != RunController::GAME_STATE_RUNNING; ++i) stepFrames(1);
        ASSERT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);

        // Taps hop again and the pause button pauses again.
        const int row = terrain()->getCurrentRow();
        hopForward();
        EXPECT_EQ(terrain()->getCurrentRow(), row + 1);
        tap(centreOf(hud->getPauseButton()));
        EXPECT_TRUE(hud->isPaused());
        stepSeconds(0.6f);
        EXPECT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr);
        EXPECT_TRUE(hud->isFrozen());
        // The round ends with a pause showing. It is lifted before the run is torn down, because
        // the next round starts a new run and needs an unfrozen HUD.
        hud->setResume();
        endRun();
    }
}

namespace {

/// A roster of the default character and one whose model is `model`, in use.
void useRoster(const std::filesystem::path& dir, const std::string& defaultModel, const std::string& model) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before init() is called below.
    std::ofstream(dir / "roles.json") << R"({"roles": [
        {"RoleId": "role_girl1", "RoleModel": ")" << defaultModel
                                       << R"(", "RoleSound": "role_girl1.wav", "RoleImg": "role_girl1.png", "RolePrice": 0, "RoleLock": true},
        {"RoleId": "role_lost", "RoleModel": ")" << model
                                       << R"(", "RoleSound": "role_girl1.wav", "RoleImg": "role_girl1.png", "RolePrice": 0, "RoleLock": true}]})";
    hop::KeyValueStore::getInstance().setString(KEY_USER_ROLE_DATA, "");
    hop::KeyValueStore::getInstance().setString(KEY_USER_DEFAULT_ROLE_ID, "role_lost");
    // Must come last: the roster file and both stored values have to be in place when the role
    // manager sets itself up again.
    RoleManager::getInstance()->init();
}

}  // namespace

// Two steps of falling back: first only the chosen character's model is missing and the default
// one takes its place, then both are missing and the run gives way to the menu.
TEST_F(RunFlowTest, ACharacterWhoseModelIsMissingRunsAsTheDefaultOneAndWithoutAnyTheMenuComes) {
    useCatalogue(pavedCatalogue(11));
    useRoster(m_dir, "role_girl1.c3b", "nosuchrole.c3b");
    ASSERT_TRUE(startRun()) << "the run starts with another model";
    EXPECT_TRUE(m_log.contains("RoleManager: the model of [role_lost] does not load"));
    hopForward();
    EXPECT_EQ(terrain()->getCurrentRow(), 4);
    endRun();

    // No model of the roster loads: a log line and the way back to the menu, not a black screen.
    useRoster(m_dir, "nosuchgirl.c3b", "nosuchrole.c3b");
    bool homeMade = false;
    // The factory holds a reference to the local homeMade, so it must not stay registered after
    // the test. The checks from here on are EXPECT, not ASSERT, so a failure still reaches the
    // line that takes it out again.
    SceneRegistry::getInstance().registerScene("menu", [&homeMade] {
        homeMade = true;
        return hop::Scene::create();
    });
    hop::Scene* const before = hop::Director::getInstance()->getRunningScene();
    EXPECT_FALSE(startRun());
    EXPECT_TRUE(m_log.contains("RunController init failed!"));
    EXPECT_TRUE(m_log.contains("MainScene: the run cannot be built; back to the menu"));
    EXPECT_TRUE(homeMade);
    // The menu scene was created during startRun(), but it becomes the running scene only when the
    // director takes its next frame.
    stepFrames(1);
    EXPECT_NE(hop::Director::getInstance()->getRunningScene(), before);
    // Replacing the scene destroyed the runner layer, so the fixture's pointer has to be dropped
    // by hand.
    m_mainScene = nullptr;  // it went with the scene the menu replaced
    EXPECT_EQ(controller()->getHostLayer(), nullptr) << "what was built went with the scene";
    SceneRegistry::getInstance().registerScene("menu", nullptr);
}

TEST_F(RunFlowTest, ACheckpointWhoseMazeCannotBeMadeLetsTheRunGoOnPastIt) {
    useCatalogue(pavedCatalogue(11));
    // With no factory under this name the level scene cannot be made, which forces the failure at
    // the moment of the push.
    SceneRegistry::getInstance().registerLevelScene("checkpoint_maze", nullptr);
    ASSERT_TRUE(startRun());
    while (terrain()->getCurrentPatternNum() < 11) hopForward();
    hopForward();
    hopForward();  // onto the checkpoint
    ASSERT_EQ(controller()->getGameState(), RunController::GAME_STATE_STOPPED);
    stepSeconds(1.6f);
    EXPECT_TRUE(m_log.contains("RunController: the maze level cannot be made; the run goes on past the checkpoint"));
    EXPECT_FALSE(controller()->isInVellox());
    EXPECT_FALSE(controller()->isEnteringMaze());
    // The run needs some time to fade back in. It is given at most 180 frames, and the assertion
    // below fails if it is still not running.
    for (int i = 0; i < 180 && controller()->getGameState() != RunController::GAME_STATE_RUNNING; ++i) stepFrames(1);
    ASSERT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
    EXPECT_EQ(controller()->getFlashLayer()->getOpacity(), 0) << "the white has gone";
    EXPECT_EQ(runner()->getOpacity(), 255);
    hopForward();
    hopForward();
    // Row 57 is the checkpoint, two hops further is 59: the same row as after a maze that was
    // played and left.
    EXPECT_EQ(terrain()->getCurrentRow(), 59) << "on past the checkpoint";
    EXPECT_FALSE(hasCheckpoint(pattern(11))) << "which has shrunk away";
}
