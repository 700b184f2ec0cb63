// The headless runner test world.
#include "RunFixture.h"

#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "core/SceneRegistry.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "runner/MainScene.h"
#include "runner/PatternsManager.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/PropertyList.h"
#include "engine/data/Value.h"
#include "engine/scene2d/SpriteFrameCache.h"

#include <cstdlib>

// Puts the singletons the runner uses into a known state, then enters an empty scene with a host
// layer. No run exists yet: a test first picks a catalogue and then calls startRun().
void RunFixture::SetUp() {
    // The mixer on SDL's dummy device: music and sounds get ids and states as on a phone.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Comes first, before the store and the director are touched; closeScratchWorld() matches it
    // as the last step of TearDown().
    openScratchWorld();
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    store.setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
    for (const char* key : {KEY_LAST_REACH_DIFFICULT_LEVEL, KEY_USER_GOLD_NUM, KEY_USER_HEART_NUM}) {
        store.setString(key, "0");
    }
    // A player who has passed level 0 once: the runner HUD opens without its help overlay, which
    // would take the first touch.
    store.setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "1");
    RoleManager::getInstance()->init();
    // The run opens its checkpoint maze by name; the application registers it in the game.
    SceneRegistry::getInstance().registerLevelScene(
        "checkpoint_maze", [](int level) { return GameScene::createScene(level, GameController::MAZE_MODE_RUN); });
    hop::SpriteFrameCache::getInstance().loadSheet("common_ui.plist", "common_ui.png");
    // A fixed seed makes random draws repeat from one test run to the next.
    hop::seedRandom(7);
    // Drops what the setup itself logged, so tests search only later messages.
    m_log.clear();

    hop::Director* director = hop::Director::getInstance();
    // The director is shared by all tests, so its old state and listeners go before the new scene
    // is run.
    director->end();
    director->startAnimation();
    director->getEventDispatcher()->removeAllEventListeners();
    // swipe() flips Y with the same 1920, so the two must change together.
    director->setDesignSize(hop::Size(960.0f, 1920.0f));
    captureEvents();
    hop::Scene* scene = hop::Scene::create();
    m_host = hop::Layer::create();
    scene->addChild(m_host);
    director->runWithScene(scene);
    // One frame, so the scene is entered before the test body adds anything to it.
    director->step(kFrame);
}

// Ends the run while the director still works, then drains the pool so released objects are gone
// before the scratch world closes.
void RunFixture::TearDown() {
    endRun();
    // Only needed when removing the scene did not already tear the run down.
    if (controller()->getHostLayer()) controller()->destroy();
    hop::Director* director = hop::Director::getInstance();
    director->end();
    hop::AutoreleasePool::getInstance().drain();
    closeScratchWorld();
}

TestPattern RunFixture::paved(int type, int fade, char cell) {
    // The outer columns stay empty: 'v' gives ".vvvvv.", which paves columns -2 to 2.
    const std::string row = std::string(".") + std::string(5, cell) + ".";
    return TestPattern{type, fade, {row, row, row, row, row}};
}

std::vector<TestPattern> RunFixture::pavedCatalogue(int drawn) {
    // Index 0 is the start and index 1 the type 5 pattern, so the catalogue holds drawn + 2
    // entries.
    std::vector<TestPattern> patterns = {paved(0, 0), paved(5, 1, 'v')};
    for (int i = 0; i < drawn; ++i) patterns.push_back(paved(1, 1));
    return patterns;
}

// Writes the drawings as a real property list and loads it through PatternsManager, so tests go
// through the normal parser. It has to return void, because ASSERT_TRUE leaves the function
// without a value.
void RunFixture::useCatalogue(const std::vector<TestPattern>& patterns) {
    hop::ValueVector root;
    for (size_t index = 0; index < patterns.size(); ++index) {
        const TestPattern& p = patterns[index];
        hop::ValueVector cells;
        for (int line = 0; line < 5; ++line) {
            const int row = 4 - line;
            for (int column = -3; column <= 3; ++column) {
                // Columns -3 to 3 become string positions 0 to 6, so each pattern needs five lines
                // of at least seven characters.
                const char ch = p.rows[static_cast<size_t>(line)][static_cast<size_t>(column + 3)];
                if (ch == '.') continue;
                const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                const char* model = lower == 'v' ? "terrain2" : lower == 'n' ? "terrain3" : lower == 'i' ? "terrain4"
                                                   : lower == 'x' ? "nosuchmodel" : "terrain1";
                hop::ValueMap cell;
                cell["ModelName"] = hop::Value(model);
                // One letter carries two facts: its kind picks the model and its case the cell
                // type. 'V' is terrain2 with type 2, 'v' is terrain2 with type 3.
                cell["CellType"] = hop::Value(std::isupper(static_cast<unsigned char>(ch)) ? 2 : 3);
                cell["PosX"] = hop::Value(8.0f * static_cast<float>(column));
                cell["PosY"] = hop::Value(0.0f);
                // The start pattern sits one row nearer: its rows run from Z 24 to -8, those of
                // the others from 16 to -16.
                cell["PosZ"] = hop::Value((index == 0 ? 24.0f : 16.0f) - 8.0f * static_cast<float>(row));
                for (const char* key : {"RotX", "RotY", "RotZ"}) cell[key] = hop::Value(0.0f);
                for (const char* key : {"ScaleX", "ScaleY", "ScaleZ"}) cell[key] = hop::Value(1.0f);
                cells.emplace_back(cell);
            }
        }
        hop::ValueMap entry;
        entry["TerrainCells"] = hop::Value(cells);
        entry["FadeInType"] = hop::Value(p.fade);
        entry["PatternType"] = hop::Value(p.type);
        root.emplace_back(entry);
    }
    ASSERT_TRUE(hop::writePropertyListFile(hop::Value(root), (m_dir / "patterns.plist").string()));
    ASSERT_TRUE(PatternsManager::getInstance()->init("patterns.plist"));
}

bool RunFixture::startRun() {
    // As the game does it: the runner scene's layer builds the run when it enters and drives it.
    m_mainScene = MainScene::create();
    if (!m_mainScene) return false;
    m_host->addChild(m_mainScene);
    // Entering the host layer should already have built the run, so a missing layer fails here
    // without waiting.
    if (!controller()->getHostLayer()) return false;
    // Waits at most 240 frames for the intro to reach the running state; the return value tells
    // whether it did.
    for (int i = 0; i < 240 && controller()->getGameState() != RunController::GAME_STATE_RUNNING; ++i) stepFrames(1);
    return controller()->getGameState() == RunController::GAME_STATE_RUNNING;
}

void RunFixture::endRun() {
    if (m_mainScene) m_mainScene->removeFromParent();
    // Cleared so that a second call does nothing, as when a test ends its run and TearDown() does
    // so again.
    m_mainScene = nullptr;
}

Runner* RunFixture::runner() const { return controller()->getMainPlayer(); }
TerrainLayer* RunFixture::terrain() const { return controller()->getTerrainLayer(); }
TerrainPatternLayer* RunFixture::pattern(int patternNum) const {
    // After a teardown there is no terrain, so the lookup gives null.
    return terrain() ? terrain()->getPatternLayer(patternNum) : nullptr;
}

// Checks before each step, so an idle runner costs no frames. A missing runner counts as not idle,
// and the last line covers the final step.
bool RunFixture::waitIdle(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
        if (runner() && runner()->getState() == Runner::Idle) return true;
        stepFrames(1);
    }
    return runner() && runner()->getState() == Runner::Idle;
}

void RunFixture::swipe(hop::Vec2 from, hop::Vec2 to) {
    hop::EventDispatcher* dispatcher = hop::Director::getInstance()->getEventDispatcher();
    // Each gesture gets a new id, and the RefPtr keeps the touch alive across the frames stepped
    // between its events.
    hop::RefPtr<hop::Touch> touch(hop::Touch::create(++m_touchId));
    // The first point has Y counted from the top: (480, 700) is passed as (480, 1220) together
    // with the original.
    touch->begin(hop::Vec2(from.x, 1920.0f - from.y), from);
    dispatcher->dispatchTouchesBegan({touch.get()});
    stepFrames(1);
    // A tap begins and ends at the same point and so sends no move event.
    if (from != to) {
        touch->moveTo(hop::Vec2(to.x, 1920.0f - to.y), to);
        dispatcher->dispatchTouchesMoved({touch.get()});
        stepFrames(1);
    }
    touch->moveTo(hop::Vec2(to.x, 1920.0f - to.y), to);
    dispatcher->dispatchTouchesEnded({touch.get()});
    stepFrames(1);
}

void RunFixture::tap(hop::Vec2 point) { swipe(point, point); }

void RunFixture::hopForward() {
    tap();
    // The hop needs frames to begin. Without them waitIdle() would find the runner still idle and
    // return before it had moved.
    stepFrames(2);
    waitIdle();
}
