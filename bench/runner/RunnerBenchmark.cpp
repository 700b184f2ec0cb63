// Per-frame cost of a run as the game draws it: updates, actions, culling and queueing through the
// frame drawer (renderScene), headless and on an offscreen GLES 2 context, plain and with a
// rainbow sweeping all the time, at pattern 50 and at pattern 5,000 of the run.
// Counters: allocs_per_frame (operator new and the object pool while the frame is drawn: culling,
// queueing, drawing; on GL the driver's own are apart, in driver_allocs_per_frame), allocs_per_step (the same over the whole frame, updates included: laying
// the next pattern's cells and starting the hop's actions allocate by nature), draw_calls (GL draw calls; headless,
// the mesh and quad draws the queue would issue plus one per custom command, each of which draws
// one mesh; draw_calls_max the most of any frame), nodes (in the running scene), patterns (pattern layers listed), cells (still listed).
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/FrameStats.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "tests/gl/GLTestContext.h"

#include "bench/AllocationCounter.h"
#include "bench/runner/BenchRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <new>


#if __has_include("engine/core/ObjectPool.h")
#include "engine/core/ObjectPool.h"
// Objects taken from the engine's pool are allocations too, though they skip operator new.
unsigned long long pooledAllocations() { return hop::ObjectPool::getInstance().getAllocationCount(); }
#else
unsigned long long pooledAllocations() { return 0; }
#endif

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Carries the run forward to a pattern number the way landing on each pattern does (the next
/// track laid three ahead, the one left behind collapsing), one frame per pattern so the track
/// behind the camera is culled as it goes; the runner and the camera stand at the pattern's start.
void fastForwardTo(int patternNum) {
    RunController* run = RunController::getInstance();
    TerrainLayer* terrain = run->getTerrainLayer();
    Runner* runner = run->getMainPlayer();
    hop::Director* director = hop::Director::getInstance();
    const float r = terrain->getCellBaseRadius();
    hop::Camera* camera = run->getMainCamera();
    // The camera keeps its distance behind the runner, as its tracking leaves it after each hop.
    const float behind = camera->getPositionZ() - runner->getPositionZ();
    for (int n = terrain->getCurrentPatternNum() + 1; n <= patternNum; ++n) {
        const int row = 5 * n;
        runner->stopAllActions();
        runner->setPositionZ(6.0f * r - 2.0f * r * static_cast<float>(row) - 0.01f);
        terrain->setCurrentRow(row);
        terrain->setCurrentPatternNum(n);
        camera->stopAllActions();
        camera->setPositionZ(runner->getPositionZ() + behind);
        director->step(kFrame);
    }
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

size_t countNodes(const hop::Node* node) {
    size_t count = 1;
    for (const hop::Node* child : node->getChildren()) count += countNodes(child);
    return count;
}

/// Frames of a run from a pattern number on, drawn by the game's frame drawer (on `device`, or
/// headless without one): the runner hops forward every 18 frames and never drops (kept sped up),
/// so the track keeps being laid three ahead and culled behind; with `rainbow` a rainbow sweeps
/// all the time.
void runFrames(benchmark::State& state, bool rainbow, hop::GLDevice* device) {
    if (!hop::bench::startBenchRun("runner", true)) {
        state.SkipWithError("the run does not start");
        return;
    }
    RunController* run = RunController::getInstance();
    run->getMainPlayer()->setSpeedUp(true);
    fastForwardTo(static_cast<int>(state.range(0)));
    hop::Director* director = hop::Director::getInstance();
    hop::RenderQueue queue;
    hop::FrameStats stats;
    unsigned long long drawAllocations = 0;
    bool tracing = false;  // the warm-up's allocations are expected
    director->setFrameDrawer([&](hop::Scene& scene) {
        const unsigned long long before = hop::bench::heapAllocations() + pooledAllocations();
        hop::bench::setAllocationTracing(tracing);
        stats = hop::renderScene(scene, queue, device);
        hop::bench::setAllocationTracing(false);
        drawAllocations += hop::bench::heapAllocations() + pooledAllocations() - before;
        // Reading a pixel waits for the frame, so GL timings include the drawing itself.
        if (device) benchmark::DoNotOptimize(device->readPixels(0, 0, 1, 1));
    });
    int frame = 0;
    auto oneFrame = [&] {
        if (rainbow && !run->isRainbowShown()) run->showReviveRainbow();  // a rainbow all the time
        run->getMainPlayer()->setSpeedUp(true);
        if (++frame % 18 == 0) run->getTerrainLayer()->jumpForward();
        director->step(kFrame);
    };
    // Warm up: the queue's and the reused lists' storage reaches its size.
    for (int i = 0; i < 60; ++i) oneFrame();
    const unsigned long long before = hop::bench::heapAllocations() + pooledAllocations();
    drawAllocations = 0;
    const unsigned long long driverBefore = hop::bench::driverAllocations();
    tracing = true;
    double drawCalls = 0;
    int mostDrawCalls = 0;
    for (auto _ : state) {
        oneFrame();
        const int calls = device ? stats.drawCalls : stats.drawCalls + stats.customCommands;
        drawCalls += calls;
        mostDrawCalls = std::max(mostDrawCalls, calls);
    }
    const double frames = static_cast<double>(state.iterations());
    // The GL driver's own allocations (a shader variant compiled on its first use) are counted
    // apart: they are the driver's, not the frame's.
    const unsigned long long driver = hop::bench::driverAllocations() - driverBefore;
    state.counters["allocs_per_frame"] = static_cast<double>(drawAllocations - driver) / frames;
    if (device) state.counters["driver_allocs_per_frame"] = static_cast<double>(driver) / frames;
    state.counters["allocs_per_step"] = static_cast<double>(hop::bench::heapAllocations() + pooledAllocations() - before) / frames;
    state.counters["draw_calls"] = drawCalls / frames;
    state.counters["draw_calls_max"] = mostDrawCalls;
    state.counters["nodes"] = static_cast<double>(countNodes(director->getRunningScene()));
    state.counters["patterns"] = static_cast<double>(run->getTerrainLayer()->getPatternLayerCount());
    state.counters["cells"] = static_cast<double>(listedCells());
    director->setFrameDrawer(nullptr);
    director->end();
    director->step(0);
    hop::AutoreleasePool::getInstance().drain();
}

void BM_RunFrame(benchmark::State& state) { runFrames(state, false, nullptr); }
void BM_RunFrameInRainbowMode(benchmark::State& state) { runFrames(state, true, nullptr); }

void runGLFrames(benchmark::State& state, bool rainbow) {
    hop::test::GLTestContext gl(540, 1080);
    if (!gl.isReady()) {
        state.SkipWithError(gl.getError().c_str());
        return;
    }
    runFrames(state, rainbow, gl.getDevice());
}
void BM_GLRunFrame(benchmark::State& state) { runGLFrames(state, false); }
void BM_GLRunFrameInRainbowMode(benchmark::State& state) { runGLFrames(state, true); }

BENCHMARK(BM_RunFrame)->Arg(50)->Arg(5000)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameInRainbowMode)->Arg(50)->Arg(5000)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GLRunFrame)->Arg(50)->Arg(5000)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GLRunFrameInRainbowMode)->Arg(50)->Arg(5000)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
