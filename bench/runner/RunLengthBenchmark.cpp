// The steady frame of a run as it grows long, headless: the shipped catalogue, the runner hopping
// forward (kept sped up: it never drops and passes the checkpoints) to pattern number 50, 1,000 and
// 5,000, then standing while frames are timed. A steady frame starts no hop, lays no pattern and
// picks nothing up; it should cost the same at every length and allocate nothing.
// Counters: nodes (the whole scene), allocs_per_frame (operator new calls per timed frame),
// live_patterns (pattern layers still held).
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"
#include "world/Decorator.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

#include "bench/AllocationCounter.h"
#include "bench/runner/BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>


namespace {

constexpr float kFrame = 1.0f / 60.0f;

size_t countNodes(const hop::Node* node) {
    size_t count = 1;
    for (const hop::Node* child : node->getChildren()) count += countNodes(child);
    return count;
}

/// Birds and planes that would reach the standing runner are disarmed: a smash (an explosion) is
/// not a steady frame.
void disarmFlyers(TerrainLayer* terrain) {
    const int first = terrain->getFirstLivePatternNum();
    for (int n = first; n < first + static_cast<int>(terrain->getLivePatternLayerCount()); ++n) {
        TerrainPatternLayer* layer = terrain->getPatternLayer(n);
        if (!layer) continue;
        for (const auto& decorator : layer->getDecorators()) {
            if (!decorator) continue;
            const Decorator::DecoratorType type = decorator->getType();
            if (type == Decorator::DECORATOR_BIRD || type == Decorator::DECORATOR_PLANE) {
                decorator->setNeedToCollision(false);
            }
        }
    }
}

void BM_SteadyFrameAtPattern(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    if (!hop::bench::startBenchRun("run-length", false)) {
        state.SkipWithError("the run does not start");
        return;
    }
    RunController* run = RunController::getInstance();
    hop::Director* director = hop::Director::getInstance();
    TerrainLayer* terrain = run->getTerrainLayer();
    Runner* runner = run->getMainPlayer();
    // Hop on, a hop whenever the runner is idle (sped up: 0.125 s each).
    while (terrain->getCurrentPatternNum() < target) {
        runner->setSpeedUp(true);
        if (runner->getState() == Runner::Idle) terrain->jumpForward();
        director->step(kFrame);
        if (run->getGameState() == RunController::GAME_STATE_LOST) {
            state.SkipWithError("the run was lost");
            return;
        }
    }
    // The landing settles (the camera's glide, the pick-ups' rise).
    for (int i = 0; i < 40; ++i) director->step(kFrame);
    disarmFlyers(terrain);
    const unsigned long long before = hop::bench::heapAllocations();
    long long frames = 0;
    hop::bench::setAllocationTracing(true);
    for (auto _ : state) {
        director->step(kFrame);
        ++frames;
    }
    hop::bench::setAllocationTracing(false);
    const unsigned long long allocations = hop::bench::heapAllocations() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["nodes"] = static_cast<double>(countNodes(director->getRunningScene()));
    state.counters["live_patterns"] = static_cast<double>(terrain->getLivePatternLayerCount());
    director->end();
    hop::AutoreleasePool::getInstance().drain();
}

// 300 frames (5 s): the pattern the runner stands in collapses under it meanwhile, as in play.
BENCHMARK(BM_SteadyFrameAtPattern)->Arg(50)->Arg(1000)->Arg(5000)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
