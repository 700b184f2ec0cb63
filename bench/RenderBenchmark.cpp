// Frames of the renderer: 1,000 quads of one atlas and a field of models, headless and on an
// offscreen GLES 2 context (SDL's offscreen driver). Counter draw_calls: GL draw calls per frame.
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Model.h"
#include "tests/engine/scene3d/TestModelFiles.h"
#include "tests/gl/GLTestContext.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace hop {
namespace {

// One sprite: a node that submits one quad of the shared atlas.
class QuadNode : public Node {
public:
    // Makes a 20 by 20 quad with its lower left corner at (x, y), set in the node's own vertices
    // while the node itself is not moved. The node is autoreleased, so it must be added to a
    // parent before the pool drains.
    static QuadNode* create(Texture2D* atlas, float x, float y) {
        auto* node = new QuadNode();
        node->init();
        node->m_atlas = RefPtr<Texture2D>(atlas);
        node->m_quad.bottomLeft.position = Vec3(x, y, 0);
        node->m_quad.bottomRight.position = Vec3(x + 20, y, 0);
        node->m_quad.topLeft.position = Vec3(x, y + 20, 0);
        node->m_quad.topRight.position = Vec3(x + 20, y + 20, 0);
        node->m_quad.topRight.texCoord = Vec2(1, 1);
        node->autorelease();
        return node;
    }
    // Nodes of one scene submit the same atlas, program and blend function and differ in their
    // vertices, which leaves the queue free to batch them; draw_calls shows how far it does.
    void draw(RenderQueue& queue, const Mat4& transform, uint32_t) override {
        RenderState state;
        state.blendFunc = BlendFunc::AlphaPremultiplied;
        QuadCommand command;
        command.init(getGlobalZOrder(), m_atlas.get(),
                     ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite)), state,
                     &m_quad, 1, transform);
        queue.addCommand(command);
    }

private:
    RefPtr<Texture2D> m_atlas;
    Quad m_quad;
};

// Quads fill rows of 40 at a pitch of 24, leaving gaps of 4: quad 85 is column 5 of row 2, at
// (120, 48). With models at 0 no file is written and no camera or light is added.
Scene* buildScene(int quads, int models) {
    Scene* scene = Scene::create();
    Image pixels;
    pixels.initFilled(256, 256, 200, 120, 40, 255);
    Texture2D* atlas = Texture2D::createWithImage(pixels);
    for (int i = 0; i < quads; ++i)
        scene->addChild(QuadNode::create(atlas, float(i % 40) * 24.0f, float(i / 40) * 24.0f));
    if (models > 0) {
        std::string path = std::string(HOP_BINARY_DIR) + "/bench-output/box.glb";
        std::filesystem::create_directories(std::string(HOP_BINARY_DIR) + "/bench-output");
        // The box file is written anew before the first model loads it, so the case needs no
        // shipped asset.
        test::writeBoxModel(path);
        for (int i = 0; i < models; ++i) {
            Model* model = Model::create(path);
            // Rows of ten, 3 apart, centred on the axis for 100 models: model 57 stands at (7.5,
            // 1.5, -40).
            model->setPosition3D(Vec3(float(i % 10) * 3.0f - 13.5f, float(i / 10) * 3.0f - 13.5f, -40));
            // This mask must share a bit with the flag of the camera made below, or that camera
            // would pass the models by.
            model->setCameraMask(2);
            scene->addChild(model);
        }
        // The aspect of 0.5 is that of the 540 by 1080 GL context.
        Camera* camera = Camera::createPerspective(60, 0.5f, 1, 5000);
        camera->setCameraFlag(2);
        scene->addChild(camera);
        scene->addChild(AmbientLight::create(Color3B(120, 120, 120)));
        scene->addChild(DirectionalLight::create(Vec3(-2, -4, -3), Color3B(158, 158, 158)));
    }
    return scene;
}

void runFrames(benchmark::State& state, GLDevice* device) {
    Scene* scene = buildScene(int(state.range(0)), int(state.range(1)));
    Director::getInstance()->runWithScene(scene);
    // A step of no length lets the director take up the scene before timing starts, without moving
    // time on.
    Director::getInstance()->step(0);
    RenderQueue queue;
    FrameStats stats;
    for (auto _ : state) {
        stats = renderScene(*scene, queue, device);
        // Reading a pixel waits for the frame, so GL timings include the drawing itself.
        if (device) benchmark::DoNotOptimize(device->readPixels(0, 0, 1, 1));
        benchmark::DoNotOptimize(stats);
    }
    // stats is overwritten each iteration, so the counters describe the last frame, not a sum.
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
    Director::getInstance()->end();
    AutoreleasePool::getInstance().drain();
}

void BM_HeadlessFrame(benchmark::State& state) { runFrames(state, nullptr); }
BENCHMARK(BM_HeadlessFrame)->Args({1000, 0})->Args({1000, 100});

void BM_GLFrame(benchmark::State& state) {
    test::GLTestContext gl(540, 1080);
    if (!gl.isReady()) {
        state.SkipWithError(gl.getError().c_str());
        return;
    }
    // gl outlives this call, so the scene is ended and the pool drained while the context still
    // exists.
    runFrames(state, gl.getDevice());
}
BENCHMARK(BM_GLFrame)->Args({1000, 0})->Args({1000, 100})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hop

BENCHMARK_MAIN();
