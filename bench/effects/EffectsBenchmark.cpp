// Per-frame cost of the effects and widgets, headless (update and queueing, no GL): several
// explosions at once, a long ribbon trail, and a drag over a list of character tiles.
// Counters: particles alive per frame, quads queued per frame.
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/BillboardChain.h"
#include "engine/scene3d/ParticleSystem3D.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

namespace hop {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The shape of the game's explosion: a burst of sparks, a flash and a puff (no textures).
const char* kExplosion = R"(
emitter sparks
    burst 36
    shape sphere 1
    life 0.7 1.1
    velocity 0 8 0
    speed 14 26
    gravity 0 -36 0
    drag 0.6
    palette 1 0.3 0.35
    palette 0.3 0.7 1
    colour 0 1 1 1 1
    colour 1 1 1 1 0
    size 0 2.6
    size 1 1
end
emitter flash
    burst 3
    life 0.25 0.35
    size 0 6
    size 1 14
end
emitter puff
    blend alpha
    burst 8
    shape sphere 1.5
    life 0.5 0.8
    speed 3 6
    size 0 4
    size 1 10
end
)";

// Eight explosions restarted together, updated and queued for one camera each frame.
void BM_EightExplosions(benchmark::State& state) {
    ParticleScript script;
    std::string error;
    if (!parseParticleScript(kExplosion, script, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<RefPtr<ParticleSystem3D>> systems;
    for (int i = 0; i < 8; ++i) {
        systems.emplace_back(ParticleSystem3D::createWithScript(script, ""));
        systems.back()->setAutoRemoveOnFinish(false);
    }
    RenderQueue queue;
    const Mat4 view = glm::lookAt(Vec3(0, 10, 40), Vec3(0), Vec3(0, 1, 0));
    int frame = 0;
    size_t particles = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) {
            for (auto& s : systems) s->start();
        }
        queue.beginPass(view, Mat4(1.0f), 2);
        for (auto& s : systems) {
            s->update(FRAME);
            s->draw(queue, Mat4(1.0f), 0);
            particles += s->getParticleCount();
        }
        benchmark::DoNotOptimize(queue.getCommandCount());
    }
    state.counters["particles"] = benchmark::Counter(double(particles), benchmark::Counter::kAvgIterations);
    AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_EightExplosions);

// The menu's rainbow: one chain of 100 points behind a node that keeps moving.
void BM_RibbonTrail(benchmark::State& state) {
    RefPtr<BillboardChain> chain(BillboardChain::create("bench", "", 100, 1));
    chain->setTrailLength(2000);
    chain->setInitialWidth(0, 70);
    RefPtr<Node> node(Node::create());
    chain->addNode(node.get());
    RenderQueue queue;
    const Mat4 view = glm::lookAt(Vec3(0, 0, 500), Vec3(0), Vec3(0, 1, 0));
    float t = 0.0f;
    size_t quads = 0;
    for (auto _ : state) {
        t += FRAME;
        node->setPosition3D(Vec3(t * 900.0f, std::sin(t * 3.0f) * 100.0f, 0.0f));
        chain->update(FRAME);
        queue.beginPass(view, Mat4(1.0f), 2);
        chain->render(queue, Mat4(1.0f), BlendFunc::Additive);
        quads += chain->getQuads().size();
    }
    state.counters["quads"] = benchmark::Counter(double(quads), benchmark::Counter::kAvgIterations);
    AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_RibbonTrail);

// One touch move over a list of 30 tiles (it scrolls), then a frame of the list settling.
void BM_ListViewDrag(benchmark::State& state) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->step(0);
    ListView* list = ListView::create();
    list->setContentSize(Size(600, 200));
    list->setPosition(480, 960);
    list->setBounceEnabled(true);
    for (int i = 0; i < 30; ++i) {
        Layout* tile = Layout::create();
        tile->setContentSize(Size(120, 160));
        tile->setTouchEnabled(true);
        list->pushBackCustomItem(tile);
    }
    scene->addChild(list);
    RefPtr<Touch> touch(Touch::create(0));
    EventDispatcher* dispatcher = director->getEventDispatcher();
    touch->begin(Vec2(480, 960), Vec2(480, 960));
    dispatcher->dispatchTouchesBegan({touch.get()});
    float x = 480.0f, dx = -7.0f;
    for (auto _ : state) {
        x += dx;
        if (x < 200.0f || x > 760.0f) dx = -dx;
        touch->moveTo(Vec2(x, 960), Vec2(x, 960));
        dispatcher->dispatchTouchesMoved({touch.get()});
        list->update(FRAME);
    }
    dispatcher->dispatchTouchesEnded({touch.get()});
    director->end();
    AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_ListViewDrag);

}  // namespace
}  // namespace hop

BENCHMARK_MAIN();
