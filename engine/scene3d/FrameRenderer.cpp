// The frame drawer: visits a scene once per camera and draws (or, headless, counts) each pass.
#include "engine/scene3d/FrameRenderer.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace hop {

namespace {

void runPass(Scene& scene, RenderQueue& queue, GLDevice* device, const Mat4& view, const Mat4& projection,
             uint16_t flag, Camera* camera, FrameStats& headless) {
    queue.beginPass(view, projection, flag, camera);
    queue.setLights(scene.getLights());
    Camera::setVisitingCamera(camera);
    scene.visit(queue, flag, Mat4(1.0f), 0);
    if (device) {
        device->clear(Vec4(0.0f), false, true);
        device->execute(queue);
    } else {
        FrameStats pass;
        pass.passes = 1;
        pass.drawCalls = queue.countDrawCalls();
        for (const RenderQueue::Entry& entry : queue.getSortedEntries()) {
            if (entry.type == CommandType::Mesh) ++pass.meshCommands;
            if (entry.type == CommandType::Custom) ++pass.customCommands;
            if (entry.type == CommandType::Quads) {
                ++pass.quadCommands;
                pass.quads += int(queue.getQuadCommand(entry.index).getQuadCount());
            }
        }
        headless += pass;
    }
    Camera::setVisitingCamera(nullptr);
    queue.clear();
    queue.setLights({});
}

}  // namespace

FrameStats renderScene(Scene& scene, RenderQueue& queue, GLDevice* device, const Color4F& clearColor) {
    FrameStats headless;
    if (device) {
        device->resetStats();
        device->clear(clearColor.toVec4(), true, true);
    }

    // Held for the frame: a pass must not lose a camera the next pass still needs.
    std::vector<RefPtr<Camera>> cameras;
    for (Node* node : scene.getCameras())
        if (auto* camera = dynamic_cast<Camera*>(node)) cameras.emplace_back(camera);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const RefPtr<Camera>& a, const RefPtr<Camera>& b) { return a->getDepth() < b->getDepth(); });
    for (const RefPtr<Camera>& camera : cameras) {
        if (!camera->isVisible()) continue;
        runPass(scene, queue, device, camera->getViewMatrix(), camera->getProjectionMatrix(), camera->getCameraFlag(),
                camera.get(), headless);
    }

    Director* director = Director::getInstance();
    Vec2 origin = director->getVisibleOrigin();
    Size size = director->getVisibleSize();
    Mat4 projection = glm::ortho(origin.x, origin.x + size.width, origin.y, origin.y + size.height, -1024.0f, 1024.0f);
    runPass(scene, queue, device, Mat4(1.0f), projection, CAMERA_FLAG_DEFAULT, nullptr, headless);

    FrameStats stats = device ? device->getStats() : headless;
    setLastFrameStats(stats);
    return stats;
}

}  // namespace hop
