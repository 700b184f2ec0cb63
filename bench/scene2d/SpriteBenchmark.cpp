// 1,000 sprites made from the frames of one sprite sheet, drawn headless and on an offscreen GLES 2
// context. Counter draw_calls: GL draw calls per frame (a handful, not one per sprite).
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/PropertyList.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/ProgressTimer.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene3d/FrameRenderer.h"
#include "tests/gl/GLTestContext.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace hop {
namespace {

constexpr int kFrames = 16;  // a 4 × 4 grid of 32 px frames on a 128 px sheet

// Writes a sheet of kFrames frames (one of them rotated) and loads it.
bool loadSheet() {
    std::string dir = std::string(HOP_BINARY_DIR) + "/bench-output/";
    std::filesystem::create_directories(dir);
    Image atlas;
    atlas.initFilled(128, 128, 255, 255, 255, 255);
    if (!atlas.saveToFile(dir + "bench_sheet.png")) return false;
    ValueMap frames;
    for (int i = 0; i < kFrames; ++i) {
        ValueMap frame;
        frame["frame"] = Value("{{" + std::to_string(i % 4 * 32) + "," + std::to_string(i / 4 * 32) + "},{32,32}}");
        frame["rotated"] = Value(i == 5);
        frame["offset"] = Value("{0,0}");
        frame["sourceSize"] = Value("{32,32}");
        frames["f" + std::to_string(i) + ".png"] = Value(frame);
    }
    ValueMap root;
    root["frames"] = Value(frames);
    ValueMap metadata;
    metadata["textureFileName"] = Value("bench_sheet.png");
    root["metadata"] = Value(metadata);
    if (!writePropertyListFile(Value(root), dir + "bench_sheet.plist")) return false;
    return SpriteFrameCache::getInstance().loadSheet(dir + "bench_sheet.plist");
}

Scene* buildScene(int sprites) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
    for (int i = 0; i < sprites; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName("f" + std::to_string(i % kFrames) + ".png");
        sprite->setPosition(float(20 + (i * 37) % 920), float(20 + (i * 53) % 1880));
        sprite->setRotation(float(i % 360));
        sprite->setOpacity(uint8_t(128 + i % 128));
        scene->addChild(sprite);
    }
    // A progress timer on a frame of the same sheet batches with the sprites.
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithSpriteFrameName("f0.png"));
    timer->setPercentage(62.5f);
    timer->setPosition(480, 960);
    scene->addChild(timer);
    return scene;
}

void runFrames(benchmark::State& state, GLDevice* device) {
    if (!loadSheet()) {
        state.SkipWithError("cannot write or load the sheet");
        return;
    }
    Scene* scene = buildScene(int(state.range(0)));
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->step(0);
    RenderQueue queue;
    FrameStats stats;
    for (auto _ : state) {
        stats = renderScene(*scene, queue, device);
        if (device) benchmark::DoNotOptimize(device->readPixels(0, 0, 1, 1));  // waits for the frame
        benchmark::DoNotOptimize(stats);
    }
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
    Director::getInstance()->end();
    SpriteFrameCache::getInstance().clear();
    AutoreleasePool::getInstance().drain();
    TextureCache::getInstance().removeAll();
}

void BM_SpritesHeadless(benchmark::State& state) { runFrames(state, nullptr); }
BENCHMARK(BM_SpritesHeadless)->Arg(1000);

void BM_SpritesGL(benchmark::State& state) {
    test::GLTestContext gl(540, 1080);
    if (!gl.isReady()) {
        state.SkipWithError(gl.getError().c_str());
        return;
    }
    runFrames(state, gl.getDevice());
}
BENCHMARK(BM_SpritesGL)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hop

BENCHMARK_MAIN();
