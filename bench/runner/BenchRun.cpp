/*
 * Brings the game from nothing to a run in progress, so that a benchmark can time its frames at
 * once. Paths and the store come first, then roles, shared data and patterns, and last the scene,
 * which is stepped until play is under way. The director, store and other singletons are shared by
 * the whole process, so a later call sets them up again.
 */
#include "bench/runner/BenchRun.h"

#include "app/LogoScene.h"
#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "runner/MainScene.h"
#include "runner/PatternsManager.h"
#include "runner/RunController.h"

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"

#include <filesystem>

namespace hop::bench {

bool startBenchRun(const char* scratchName, bool withHud) {
    constexpr float kFrame = 1.0f / 60.0f;
    const std::filesystem::path dir = std::filesystem::path(HOP_BINARY_DIR) / "bench-scratch" / scratchName;
    std::filesystem::create_directories(dir);
    FileUtils& files = FileUtils::getInstance();
    files.setResourceRoot(HOP_RESOURCE_DIR);
    files.setSearchPaths({"Particle3D", "maps", "lang", "fonts", "music", "sounds", "shaders", "particles",
                          "textures", "models"});
    files.setWritablePath(dir.string());
    KeyValueStore& store = KeyValueStore::getInstance();
    store.open((dir / "userdata.db").string());
    // The scratch store outlasts the process, so these keys are rewritten on each call.
    store.setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "0");
    store.setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "1");
    store.setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
    RoleManager::getInstance()->init();
    // Static, so repeated calls with the HUD load the shared data once per process.
    static bool sharedDataLoaded = false;
    if (withHud && !sharedDataLoaded) {
        LogoScene::loadSharedData();
        sharedDataLoaded = true;
    }
    if (!PatternsManager::getInstance()->init("patterns.plist")) return false;
    // Seeded before the scene is built, so random picks made during building and warm-up repeat
    // too.
    seedRandom(3);
    Director* director = Director::getInstance();
    director->end();
    director->setDesignSize(Size(960.0f, 1920.0f));
    if (withHud) director->setVisibleRect(Rect(0.0f, 0.0f, 960.0f, 1920.0f));
    Scene* scene = Scene::create();
    scene->addChild(MainScene::create());
    director->runWithScene(scene);
    // 120 steps of 1/60 s make two seconds of game time.
    for (int i = 0; i < 120; ++i) director->step(kFrame);
    return RunController::getInstance()->getGameState() == RunController::GAME_STATE_RUNNING;
}

}  // namespace hop::bench
