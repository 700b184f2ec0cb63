// Steady-frame cost of the engine core: 10,000 nodes each running a repeat-forever sequence.
#include "engine/core/ActionsFlow.h"
#include "engine/core/ActionsTransform.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Scene.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>


namespace hop {
// The core passes the render queue through without looking inside; the benchmark draws nothing.
class RenderQueue {};
}  // namespace hop

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int NODE_COUNT = 10000;

/// One frame = Director::step(1/60): actions, scheduler and (when `draw`) the drawing traversal.
void runFrames(benchmark::State& state, bool draw) {
    using namespace hop;
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    long callbacks = 0;
    for (int i = 0; i < NODE_COUNT; ++i) {
        Node* node = Node::create();
        node->setPosition3D(Vec3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)));
        scene->addChild(node, i % 7);
        // A hop, a turn, a pause and a callback, over and over: the shape of the game's loops.
        node->runAction(RepeatForever::create(Sequence::create({
            JumpBy::create(0.5f, Vec3(8.0f, 0.0f, 0.0f), 4.0f, 1),
            RotateBy::create(0.3f, Vec3(0.0f, 90.0f, 0.0f)),
            Delay::create(0.1f),
            MoveBy::create(0.4f, Vec3(-8.0f, 0.0f, 0.0f)),
            CallFunction::create([&callbacks] { ++callbacks; }),
        })));
        // Every tenth node also has a per-frame update and a timer, so the scheduler's tick is
        // part of the steady frame too.
        if (i % 10 == 0) {
            node->scheduleUpdate();
            node->schedule([&callbacks](float) { ++callbacks; }, "tick", 0.25f);
        }
    }
    director->runWithScene(scene);
    RenderQueue queue;
    if (draw) {
        director->setFrameDrawer([&queue](Scene& s) { s.visit(queue, CAMERA_FLAG_DEFAULT, Mat4(1.0f), 0); });
    }
    // Warm up: first frames enter the scene, drain the pool and size the reused buffers.
    for (int i = 0; i < 120; ++i) director->step(FRAME);

    const unsigned long long before = hop::bench::heapAllocations();
    const unsigned long long pooledBefore = ObjectPool::getInstance().getAllocationCount();
    for (auto _ : state) {
        director->step(FRAME);
    }
    const unsigned long long allocations = hop::bench::heapAllocations() - before;
    const unsigned long long pooled = ObjectPool::getInstance().getAllocationCount() - pooledBefore;

    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    // Blocks taken from the object pool (nodes, actions, their records) count as allocations too.
    state.counters["pooled_per_frame"] =
        benchmark::Counter(static_cast<double>(pooled) / static_cast<double>(state.iterations()));
    state.counters["nodes"] = NODE_COUNT;
    benchmark::DoNotOptimize(callbacks);

    director->setFrameDrawer(nullptr);
    director->end();
    AutoreleasePool::getInstance().drain();
}

}  // namespace

int main(int argc, char** argv) {
    // The same scene built five times in a row, first of all, each run for the same frames: a heap
    // that ages would make the later builds slower than the first.
    for (int build = 1; build <= 5; ++build) {
        benchmark::RegisterBenchmark(("10,000 nodes each running a repeat-forever sequence, build " +
                                      std::to_string(build) + " of 5").c_str(),
                                     [](benchmark::State& state) { runFrames(state, true); })
            ->Iterations(300)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("10,000 nodes each running a repeat-forever sequence",
                                 [](benchmark::State& state) { runFrames(state, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("10,000 nodes each running a repeat-forever sequence, not drawn",
                                 [](benchmark::State& state) { runFrames(state, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
