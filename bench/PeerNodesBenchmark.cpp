// The peer engine benchmark's work done by ours: 10,000 nodes, each turning for ever about y and
// circling a centre of its own, the actions stepped, world transforms computed and the tree
// traversed for drawing each frame. Same frame counts and the same line shape as the peer's
// program, so bench/peer.sh can run the two side by side.
#include "engine/core/ActionsFlow.h"
#include "engine/core/ActionsTransform.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

#include <chrono>
#include <cstdio>

namespace hop {
// The core passes the render queue through without looking inside; nothing is drawn here.
class RenderQueue {};
}  // namespace hop

int main() {
    using namespace hop;
    constexpr int kNodes = 10000;
    constexpr float kFrame = 1.0f / 60.0f;
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    for (int i = 0; i < kNodes; ++i) {
        Node* node = Node::create();
        scene->addChild(node);
        // The peer turns 0.1 degree per millisecond and circles at 0.001 radian per millisecond.
        node->runAction(RepeatForever::create(RotateBy::create(3.6f, Vec3(0.0f, 360.0f, 0.0f))));
        node->runAction(RepeatForever::create(
            CircleAround::create(6.2831853f, Vec3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)), 5.0f)));
    }
    director->runWithScene(scene);
    RenderQueue queue;
    director->setFrameDrawer([&queue](Scene& s) { s.visit(queue, CAMERA_FLAG_DEFAULT, Mat4(1.0f), 0); });
    for (int w = 0; w < 60; ++w) director->step(kFrame);
    const auto t0 = std::chrono::steady_clock::now();
    const int frames = 600;
    for (int f = 0; f < frames; ++f) director->step(kFrame);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
    std::printf("hopstone core: %.3f ms per frame for %d animated nodes\n", ms, kNodes);
    director->setFrameDrawer(nullptr);
    director->end();
    AutoreleasePool::getInstance().drain();
    return 0;
}
