// The frame drawer: visits a scene once per camera and draws (or, headless, counts) each pass.
#include "engine/scene3d/FrameRenderer.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace hop {

namespace {

// The scene's lights as the pass's models read them: enabled and visible ones only, directions
// turned into the view once for every model.
void resolvePassLights(const Scene& scene, RenderQueue& queue, const Mat4& view) {
    queue.setLights(scene.getLights());
    std::vector<PassLight>& resolved = queue.getPassLights();
    resolved.clear();
    const glm::mat3 toView(view);
    for (Node* node : scene.getLights()) {
        // Once per light and pass; models match these plain values.
        auto* light = dynamic_cast<BaseLight*>(node);
        if (!light || !light->isEnabled() || !light->isVisible()) continue;
        PassLight pass;
        pass.flag = light->getLightFlag();
        pass.color = light->getLightColor();
        pass.ambient = light->getLightType() == BaseLight::LightType::Ambient;
        if (!pass.ambient)
            pass.viewDirection = glm::normalize(toView * static_cast<DirectionalLight*>(light)->getDirectionInWorld());
        resolved.push_back(pass);
    }
}

void runPass(Scene& scene, RenderQueue& queue, GLDevice* device, const Mat4& view, const Mat4& projection,
             uint16_t flag, Camera* camera, FrameStats& headless) {
    queue.beginPass(view, projection, flag, camera);
    resolvePassLights(scene, queue, view);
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
    queue.clearLights();
}

}  // namespace

FrameStats renderScene(Scene& scene, RenderQueue& queue, GLDevice* device, const Color4F& clearColor) {
    FrameStats headless;
    if (device) {
        device->resetStats();
        device->clear(clearColor.toVec4(), true, true);
    }

    // Held for the frame: a pass must not lose a camera the next pass still needs. The list's
    // storage is kept from frame to frame (a frame drawn inside a pass gets its own).
    static std::vector<RefPtr<Camera>> reused;
    static bool reusedInUse = false;
    std::vector<RefPtr<Camera>> nested;
    const bool outermost = !reusedInUse;
    std::vector<RefPtr<Camera>>& cameras = outermost ? reused : nested;
    reusedInUse = true;
    cameras.clear();
    for (Node* node : scene.getCameras())
        if (auto* camera = dynamic_cast<Camera*>(node)) cameras.emplace_back(camera);
    // By depth, registration order among equals: an insertion sort of a few cameras, which unlike
    // stable_sort needs no temporary buffer.
    for (size_t i = 1; i < cameras.size(); ++i) {
        for (size_t j = i; j > 0 && cameras[j]->getDepth() < cameras[j - 1]->getDepth(); --j)
            std::swap(cameras[j], cameras[j - 1]);
    }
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
    cameras.clear();
    if (outermost) reusedInUse = false;

    FrameStats stats = device ? device->getStats() : headless;
    setLastFrameStats(stats);
    return stats;
}

}  // namespace hop
