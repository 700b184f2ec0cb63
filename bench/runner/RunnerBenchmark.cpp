// Per-frame cost of a run, headless (updates, actions, culling and queueing, no GL): the shipped
// catalogue with the runner hopping forward, and the same with rainbow mode on.
// Counters: pattern layers of the run, cells still listed.
#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "runner/MainScene.h"
#include "runner/PatternsManager.h"
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// A run in a running scene, on the built resources and a scratch store.
bool startRun() {
    const std::filesystem::path dir = std::filesystem::path(HOP_BINARY_DIR) / "bench-scratch" / "runner";
    std::filesystem::create_directories(dir);
    hop::FileUtils& files = hop::FileUtils::getInstance();
    files.setResourceRoot(HOP_RESOURCE_DIR);
    files.setSearchPaths({"Particle3D", "maps", "lang", "fonts", "music", "sounds", "shaders", "particles",
                          "textures", "models"});
    files.setWritablePath(dir.string());
    hop::KeyValueStore::getInstance().open((dir / "userdata.db").string());
    hop::KeyValueStore::getInstance().setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "0");
    hop::KeyValueStore::getInstance().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "1");
    hop::KeyValueStore::getInstance().setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
    RoleManager::getInstance()->init();
    if (!PatternsManager::getInstance()->init("patterns.plist")) return false;
    hop::seedRandom(3);
    hop::Director* director = hop::Director::getInstance();
    director->end();
    director->setDesignSize(hop::Size(960.0f, 1920.0f));
    hop::Scene* scene = hop::Scene::create();
    scene->addChild(MainScene::create());
    director->runWithScene(scene);
    for (int i = 0; i < 120; ++i) director->step(kFrame);
    return RunController::getInstance()->getGameState() == RunController::GAME_STATE_RUNNING;
}

size_t listedCells() {
    size_t cells = 0;
    TerrainLayer* terrain = RunController::getInstance()->getTerrainLayer();
    for (size_t n = 0; terrain && n < terrain->getPatternLayerCount(); ++n) {
        if (const TerrainPatternLayer* layer = terrain->getPatternLayer(static_cast<int>(n)))
            cells += layer->getCells().size();
    }
    return cells;
}

/// Frames of a run: the runner hops forward every 18 frames and never drops (kept sped up), so
/// the track keeps being laid three ahead and culled behind; with `rainbow` a rainbow sweeps all
/// the time.
void runFrames(benchmark::State& state, bool rainbow) {
    if (!startRun()) {
        state.SkipWithError("the run does not start");
        return;
    }
    RunController* run = RunController::getInstance();
    run->getMainPlayer()->setSpeedUp(true);
    hop::Director* director = hop::Director::getInstance();
    int frame = 0;
    for (auto _ : state) {
        if (rainbow && !run->isRainbowShown()) run->showReviveRainbow();  // a rainbow all the time
        run->getMainPlayer()->setSpeedUp(true);
        if (++frame % 18 == 0) run->getTerrainLayer()->jumpForward();
        director->step(kFrame);
    }
    state.counters["patterns"] = static_cast<double>(run->getTerrainLayer()->getPatternLayerCount());
    state.counters["cells"] = static_cast<double>(listedCells());
    director->end();
    hop::AutoreleasePool::getInstance().drain();
}

void BM_RunFrame(benchmark::State& state) { runFrames(state, false); }
void BM_RunFrameInRainbowMode(benchmark::State& state) { runFrames(state, true); }

BENCHMARK(BM_RunFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameInRainbowMode)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
