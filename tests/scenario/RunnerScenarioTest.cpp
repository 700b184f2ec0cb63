// The runner of the real game, headless on the shipped catalogue: started by name, played by
// touches with a look at the track before each hop, across the checkpoint at pattern number 11
// into a maze level and back, and lost by standing still on a collapsing pattern.
#include "ScenarioHarness.h"

#include "app/GameApplication.h"
#include "core/GameConstants.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "runner/GameUI.h"
#include "runner/MainScene.h"
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/SkillButton.h"
#include "runner/TerrainCell.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"
#include "ui/BasePopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

namespace {

// Looked up anew at each call, so the wait conditions below can capture nothing and still see the
// current controller.
RunController* run() { return RunController::getInstance(); }

// Looks only at the first child of the running scene. The result is null when no scene runs, when
// it has no children or when that child is of another type, so a non-null result tells which
// screen is showing.
template <typename T>
T* runningLayer() {
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
}

/// A move of the runner, the gesture that asks for it and the keys that do.
struct Move {
    const char* name;
    // Forward is negative z: planMove counts a place as far enough once its dz has come down to
    // -40.
    float dx, dz;        // world units
    // A zero gesture stands for a tap; playOneHop tells the two apart by this value.
    hop::Vec2 gesture;   // design points from the touch's start
    // Both slots must be filled, because playOneHop picks one by turn; a move with a single key
    // lists it twice.
    const char* keys[2];
};
// The order matters: planMove tries the moves in this sequence, so between equally short ways the
// one whose first hop stands earlier here is taken.
const Move kMoves[] = {
    {"forward", 0.0f, -8.0f, hop::Vec2(0.0f, 0.0f), {"up", "w"}},
    {"super", 0.0f, -20.0f, hop::Vec2(0.0f, 100.0f), {"space", "space"}},
    {"left", -8.0f, 0.0f, hop::Vec2(-100.0f, 0.0f), {"left", "a"}},
    {"right", 8.0f, 0.0f, hop::Vec2(100.0f, 0.0f), {"right", "d"}},
};

class RunnerScenarioTest : public ::testing::Test {
protected:
    // The harness goes while m_app is still alive, since its destructor may shut the application
    // down.
    void TearDown() override { m_harness.reset(); }

    // May be called several times in one test. The new harness is built first, then the assignment
    // destroys the old one, which shuts its run down, and only then does boot start the next. Both
    // exist for a moment, so callers that boot repeatedly give each boot its own name.
    bool bootRun(const std::string& name, const std::string& seed = "5", const std::vector<std::string>& extra = {}) {
        m_harness = std::make_unique<hop::ScenarioHarness>(m_app, name);
        std::vector<std::string> arguments = {"--scene", "runner", "--seed", seed, "--set",
                                              std::string(KEY_MAX_REACH_DIFFICULT_LEVEL) + "=1"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        if (!m_harness->boot(arguments)) return false;
        // Success means the run takes moves, not merely that the application started, so callers
        // can play at once.
        return stepUntil([] { return run()->getGameState() == RunController::GAME_STATE_RUNNING; });
    }
    // Tests the condition before each frame, so nothing is stepped when it holds already, and once
    // more at the end, so a change in the last frame still counts. A limit of 0.2 s allows 12
    // frames.
    bool stepUntil(const std::function<bool()>& done, float seconds = 10.0f) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !done(); ++i) m_harness->stepFrames(1);
        return done();
    }

    /// Whether the runner's modified box, moved by (dx, dz), meets a cell that stands (not
    /// falling) in a laid pattern.
    static bool groundAt(float dx, float dz) {
        Runner* runner = run()->getMainPlayer();
        TerrainLayer* terrain = run()->getTerrainLayer();
        const hop::AABB& box = runner->getModifyAABB();
        // Both corners shift by the same offset, which keeps the box's size. The height stays the
        // runner's present one, so the answer is meaningful only while the runner rests on the
        // ground.
        const hop::AABB moved(box.getMin() + hop::Vec3(dx, 0.0f, dz), box.getMax() + hop::Vec3(dx, 0.0f, dz));
        for (size_t n = 0; n < terrain->getPatternLayerCount(); ++n) {
            const TerrainPatternLayer* layer = terrain->getPatternLayer(static_cast<int>(n));
            // A slot may hold no pattern, so null is skipped here and by the seed test's record.
            if (!layer) continue;
            for (const auto& cell : layer->getCells()) {
                // The tolerance lets a cell at -0.005 count as standing, while one at -0.02 does
                // not.
                if (cell->getPositionY() < -0.01f) continue;  // still rising, or falling
                if (cell->getWorldBoundingBox().intersects(moved)) return true;
            }
        }
        return false;
    }

    /// The first move of a shortest way (over standing cells) to a place at least one pattern
    /// further on; null when there is none.
    static const Move* planMove() {
        const float z0 = run()->getMainPlayer()->getPositionZ();
        struct Place {
            float dx, dz;
            const Move* first;
        };
        // A breadth-first search over offsets from the runner. Each place remembers the hop that
        // began its way, and only the start has none.
        std::deque<Place> open = {{0.0f, 0.0f, nullptr}};
        std::map<std::pair<int, int>, bool> seen = {{{0, 0}, true}};
        while (!open.empty()) {
            const Place place = open.front();
            open.pop_front();
            // Places leave the queue in order of hops taken, so the first one far enough lies on a
            // shortest way. Two super jumps give -20 - 20 = -40 and win over five forward hops of
            // -8 if their landing places stand. The start has dz 0 and cannot be returned here.
            if (place.dz <= -40.0f) return place.first;
            for (const Move& move : kMoves) {
                // Later hops inherit the first one; only a hop from the start records itself.
                const Place next{place.dx + move.dx, place.dz + move.dz, place.first ? place.first : &move};
                // The moves are whole units, so the casts lose nothing and equal places get equal
                // keys.
                const std::pair<int, int> key(static_cast<int>(next.dx), static_cast<int>(next.dz));
                // Three side hops of 8 make 24, measured from the runner and not from the middle
                // of the track. With this bound, the visited places and the stop at -40, the
                // search always ends.
                if (seen[key] || next.dx < -24.0f || next.dx > 24.0f) continue;
                // Marked before the ground test, so a place without ground is not scanned against
                // all cells again.
                seen[key] = true;
                if (groundAt(next.dx, next.dz)) open.push_back(next);
            }
        }
        (void)z0;
        return nullptr;
    }

    /// One planned hop by touch (or by a key, alternating its two keys) and the wait until the
    /// runner rests; false when no way is seen.
    bool playOneHop(bool byKey = false) {
        // Planned afresh for each hop, since cells rise and fall in the meantime and only the
        // first move of a way is used.
        const Move* move = planMove();
        if (!move) return false;
        const hop::Vec2 from(480.0f, 900.0f);
        if (byKey) {
            // The turn advances with each key hop, whichever move it is: the first takes keys[0],
            // the second keys[1], the third keys[0] again.
            m_harness->pressKey(move->keys[m_keyTurn++ % 2]);
        } else if (move->gesture == hop::Vec2(0.0f)) {
            m_harness->tap(from);
        } else {
            m_harness->swipe(from, from + move->gesture, 0.05f);
        }
        // The hop may start some frames after the input. Without this wait the runner could still
        // be idle and the next wait would end at once.
        stepUntil([] { return run()->getMainPlayer()->getState() != Runner::Idle; }, 0.2f);
        // Ends on any state that is not a hop, a lost run included. Neither wait's result is
        // checked, so true from this method means that a move was asked for; callers look at the
        // game state themselves.
        stepUntil([] { return run()->getMainPlayer()->getState() != Runner::MoveForward &&
                              run()->getMainPlayer()->getState() != Runner::MoveLeft &&
                              run()->getMainPlayer()->getState() != Runner::MoveRight &&
                              run()->getMainPlayer()->getState() != Runner::MoveSuperJump &&
                              run()->getMainPlayer()->getState() != Runner::MoveJumpLocal; },
                  1.0f);
        return true;
    }

    // Declared before the harness, which keeps a reference to it, so it is destroyed after it.
    GameApplication m_app;
    std::unique_ptr<hop::ScenarioHarness> m_harness;
    int m_keyTurn = 0;
};

}  // namespace

TEST_F(RunnerScenarioTest, APlayedRunCrossesTheShippedPatternsIntoAMazeLevelAndBack) {
    ASSERT_TRUE(bootRun("runner-played"));
    ASSERT_NE(runningLayer<MainScene>(), nullptr);
    // Kept to recognise the return from the maze: it must be this very scene, not a new one of the
    // same kind.
    hop::Scene* runScene = hop::Director::getInstance()->getRunningScene();
    TerrainLayer* terrain = run()->getTerrainLayer();
    int hops = 0;
    // The cap of 200 hops ends a run that neither advances nor loses; the assertion on the pattern
    // number then fails.
    while (run()->getGameState() == RunController::GAME_STATE_RUNNING && hops < 200) {
        ASSERT_TRUE(playOneHop()) << "no way on at row " << terrain->getCurrentRow() << ", column "
                                  << terrain->getCurrentColumn() << ", pattern number "
                                  << terrain->getCurrentPatternNum();
        ++hops;
        // Stops on entering the pattern, because the planner aims 40 units ahead and could steer
        // past the checkpoint.
        if (terrain->getCurrentPatternNum() == 11) break;
    }
    ASSERT_NE(run()->getGameState(), RunController::GAME_STATE_LOST)
        << "lost at pattern number " << terrain->getCurrentPatternNum() << " after " << hops << " hops";
    ASSERT_EQ(terrain->getCurrentPatternNum(), 11);
    EXPECT_EQ(m_harness->readStore(KEY_LAST_REACH_DIFFICULT_LEVEL), "1");
    EXPECT_EQ(m_harness->countEvent(EVENT_MAX_DISTANCE_CHANGE), 2);

    // The checkpoint stands at column 0, row 2 of its pattern (a super jump may have landed on it).
    while (run()->getGameState() == RunController::GAME_STATE_RUNNING && terrain->getCurrentColumn() != 0) {
        const hop::Vec2 from(480.0f, 900.0f);
        // A positive column calls for a swipe to the left, a negative one for a swipe to the
        // right, until column 0 is reached.
        m_harness->swipe(from, from + hop::Vec2(terrain->getCurrentColumn() > 0 ? -100.0f : 100.0f, 0.0f), 0.05f);
        m_harness->stepSeconds(0.35f);
    }
    // Row 57 is row 2 of pattern number 11 with five rows to a pattern: 11 * 5 + 2. The loop also
    // ends when the run stops running, as it may once the checkpoint is touched.
    while (run()->getGameState() == RunController::GAME_STATE_RUNNING && terrain->getCurrentRow() < 57) {
        m_harness->tap(hop::Vec2(480.0f, 900.0f));
        m_harness->stepSeconds(0.35f);
    }
    ASSERT_TRUE(stepUntil([] { return runningLayer<GameScene>() != nullptr; }, 3.0f))
        << "the checkpoint leads into a maze level";
    EXPECT_TRUE(run()->isInVellox());
    auto* maze = runningLayer<GameScene>();
    ASSERT_NE(maze, nullptr);
    EXPECT_EQ(maze->getMazeMode(), GameController::MAZE_MODE_RUN);
    m_harness->stepSeconds(1.0f);
    // Leaves the maze through its controller, without playing the level to its end.
    GameController::getInstance()->switchToRainbowRun();
    // The scene comes back first and the run may resume later, so the two are waited for
    // separately.
    ASSERT_TRUE(stepUntil([runScene] { return hop::Director::getInstance()->getRunningScene() == runScene; }, 3.0f));
    ASSERT_TRUE(stepUntil([] { return run()->getGameState() == RunController::GAME_STATE_RUNNING; }, 3.0f));
    EXPECT_EQ(run()->getTerrainLayer(), terrain) << "the same run";
    EXPECT_EQ(terrain->getCurrentPatternNum(), 11);
    ASSERT_TRUE(playOneHop());
    EXPECT_EQ(run()->getGameState(), RunController::GAME_STATE_RUNNING);
}

TEST_F(RunnerScenarioTest, ARunPlayedByKeysOnlyReachesTheCheckpointPausedByPAndContinuedByEnter) {
    ASSERT_TRUE(bootRun("runner-keys"));
    TerrainLayer* terrain = run()->getTerrainLayer();
    auto* hud = dynamic_cast<GameUI*>(UIManager::getInstance()->getRunnerUI());
    ASSERT_NE(hud, nullptr);
    // Reports through its result because a fatal gtest assertion needs a function returning void.
    // Both calls continue the same run.
    auto playTo = [&](int patternNum) {
        for (int hops = 0; run()->getGameState() == RunController::GAME_STATE_RUNNING &&
                           terrain->getCurrentPatternNum() < patternNum && hops < 200;
             ++hops) {
            if (!playOneHop(true)) return false;
        }
        // Checked again because the loop also ends on a lost run or on the cap; a hop that
        // overshoots the pattern still counts.
        return terrain->getCurrentPatternNum() >= patternNum;
    };
    ASSERT_TRUE(playTo(4)) << "lost at pattern number " << terrain->getCurrentPatternNum();

    // P is the pause button: the popup comes and the hop keys no longer reach the runner.
    m_harness->pressKey("p");
    m_harness->stepSeconds(1.0f);
    EXPECT_TRUE(hud->isPaused());
    EXPECT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr);
    // Taken once the pause has settled, so a later change could only come from the key pressed
    // next.
    const int row = terrain->getCurrentRow();
    m_harness->pressKey("w");
    m_harness->stepSeconds(0.5f);
    EXPECT_EQ(terrain->getCurrentRow(), row);
    EXPECT_EQ(run()->getMainPlayer()->getState(), Runner::Idle);
    // Enter presses Continue: the count-down, then the run goes on and takes keys again.
    m_harness->pressKey("enter");
    m_harness->stepSeconds(0.6f);
    EXPECT_EQ(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr);
    EXPECT_TRUE(hud->isCountingDown());
    // The popup is gone before the pause ends, so the wait goes by isPaused and not by the popup.
    ASSERT_TRUE(stepUntil([hud] { return !hud->isPaused(); }, 5.0f));

    ASSERT_TRUE(playTo(11)) << "lost at pattern number " << terrain->getCurrentPatternNum();
    EXPECT_EQ(m_harness->readStore(KEY_LAST_REACH_DIFFICULT_LEVEL), "1");
    EXPECT_TRUE(m_harness->hasLogged("jumpForward"));
}

TEST_F(RunnerScenarioTest, EachHopKeyStartsItsHop) {
    struct Case {
        const char* key;
        Runner::RunnerState state;
    };
    const Case cases[] = {{"space", Runner::MoveSuperJump}, {"w", Runner::MoveForward}, {"up", Runner::MoveForward},
                          {"a", Runner::MoveLeft},         {"left", Runner::MoveLeft}, {"d", Runner::MoveRight},
                          {"right", Runner::MoveRight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new boot for each key, so each one meets a resting runner at the start of the same
        // track.
        ASSERT_TRUE(bootRun(std::string("runner-key-") + c.key));
        m_harness->pressKey(c.key);
        // Read right after the single frame that pressKey steps, so the hop has to start within
        // that frame.
        EXPECT_EQ(run()->getMainPlayer()->getState(), c.state);
    }
}

TEST_F(RunnerScenarioTest, RAndEKeysPressTheSkillButtonOnlyOnceItIsReady) {
    for (const char* key : {"r", "e"}) {
        SCOPED_TRACE(key);
        // A charge one move short of ready (the start and the checkpoint patterns do not charge).
        ASSERT_TRUE(bootRun(std::string("runner-skill-") + key, "5", {"--set", std::string(KEY_RAINBOW_VALUE) + "=75.1"}));
        auto* hud = dynamic_cast<GameUI*>(UIManager::getInstance()->getRunnerUI());
        ASSERT_NE(hud, nullptr);
        ASSERT_FALSE(hud->getSkillButton()->isReady());
        // The same key is pressed before and after charging, which leaves readiness as the
        // difference between the two outcomes.
        m_harness->pressKey(key);
        m_harness->stepSeconds(0.2f);
        EXPECT_FALSE(run()->isRainbowShown()) << "not ready: the key does what a touch does, nothing";
        // The cap only keeps the loop finite; the assertion after it catches a button that never
        // became ready.
        for (int hops = 0; hops < 40 && !hud->getSkillButton()->isReady(); ++hops) ASSERT_TRUE(playOneHop(true));
        ASSERT_TRUE(hud->getSkillButton()->isReady());
        ASSERT_EQ(run()->getGameState(), RunController::GAME_STATE_RUNNING);
        m_harness->pressKey(key);
        m_harness->stepSeconds(0.2f);
        EXPECT_TRUE(run()->isRainbowShown());
        EXPECT_FALSE(hud->getSkillButton()->isReady());
    }
}

TEST_F(RunnerScenarioTest, EscapeIsTheBackKeyAndPausesTheRunOnce) {
    ASSERT_TRUE(bootRun("runner-escape"));
    auto* hud = dynamic_cast<GameUI*>(UIManager::getInstance()->getRunnerUI());
    ASSERT_NE(hud, nullptr);
    m_harness->pressKey("escape");
    m_harness->stepSeconds(1.0f);
    EXPECT_TRUE(hud->isPaused());
    EXPECT_TRUE(hud->isBackKey());
    EXPECT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr);
}

TEST_F(RunnerScenarioTest, StandingStillOnTheTrackLosesTheRun) {
    ASSERT_TRUE(bootRun("runner-still"));
    TerrainLayer* terrain = run()->getTerrainLayer();
    // Plays on to pattern number 2 first, so the wait that follows happens on the track beyond the
    // start.
    while (terrain->getCurrentPatternNum() < 2 && run()->getGameState() == RunController::GAME_STATE_RUNNING) {
        ASSERT_TRUE(playOneHop());
    }
    // From here only frames pass, with no input, so the loss comes from standing still.
    ASSERT_TRUE(stepUntil([] { return run()->getGameState() == RunController::GAME_STATE_LOST; }, 8.0f));
    EXPECT_EQ(m_harness->countEvent(EVENT_RUNNER_LOSE), 1);
    EXPECT_TRUE(m_harness->hasLogged("gameOver"));
}

TEST_F(RunnerScenarioTest, TheSameSeedAndTouchesGiveTheSameRunInTheWholeGame) {
    auto play = [this](const std::string& name, const std::string& seed) {
        std::vector<int> record;
        if (!bootRun(name, seed)) return record;
        // Fetched after the boot, since each call starts a new run.
        TerrainLayer* terrain = run()->getTerrainLayer();
        for (int i = 0; i < 25 && run()->getGameState() == RunController::GAME_STATE_RUNNING; ++i) {
            if (!playOneHop()) break;
        }
        for (size_t n = 0; n < terrain->getPatternLayerCount(); ++n) {
            const TerrainPatternLayer* layer = terrain->getPatternLayer(static_cast<int>(n));
            // An empty slot is recorded as -1, which keeps the later entries of two records
            // aligned.
            record.push_back(layer ? layer->getPatternIndex() : -1);
            record.push_back(layer ? static_cast<int>(layer->getDecorators().size()) : -1);
        }
        record.push_back(terrain->getCurrentRow());
        record.push_back(terrain->getCurrentColumn());
        record.push_back(static_cast<int>(run()->getGameState()));
        return record;
    };
    const std::vector<int> first = play("runner-seed-a", "5");
    // A failed boot gives an empty record, and two of those would compare equal. Each slot adds
    // two numbers and the end three more, so passing takes at least four slots: 4 * 2 + 3 = 11.
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(play("runner-seed-b", "5"), first);
    EXPECT_NE(play("runner-seed-c", "6"), first) << "another seed lays another track";
}
