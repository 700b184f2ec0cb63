// A fixture for real frames of the game's models: an offscreen GL context, the built resources, a
// running scene, and frames drawn, captured and saved in the test's scratch folder.
#pragma once

#include "tests/gl/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/ModelData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hop::test {

class ModelSceneGLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 1080;
    static inline const Color4F kSky{0.55f, 0.8f, 0.95f, 1.0f};

    void SetUp() override {
        m_gl = std::make_unique<GLTestContext>(kWidth, kHeight);
        ASSERT_TRUE(m_gl->isReady()) << m_gl->getError();
        FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
        FileUtils::getInstance().setSearchPaths({"shaders", "models", "textures"});
        Director::getInstance()->setDesignSize(Size(960, 1920));
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        Director::getInstance()->step(0);
    }
    void TearDown() override {
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
        ModelCache::getInstance().removeAll();
        m_gl.reset();
    }

    /// Adds the perspective camera the models are drawn by (flag USER1, for camera mask 2).
    void addCamera(const Vec3& eye, const Vec3& target) {
        Camera* camera = Camera::createPerspective(60, 0.5f, 1, 500);
        camera->setCameraFlag(CAMERA_FLAG_USER1);
        camera->setPosition3D(eye);
        camera->lookAt(target);
        m_scene->addChild(camera);
    }

    /// Draws a frame over the sky, saves it as `name` (its path in m_lastPath) and returns it.
    Image drawFrame(const std::string& name, FrameStats* stats = nullptr) {
        const FrameStats drawn = renderScene(*m_scene, m_queue, m_gl->getDevice(), kSky);
        if (stats) *stats = drawn;
        Image frame = m_gl->capture();
        m_lastPath = GLTestContext::save(frame, m_scratch.path(), name);
        return frame;
    }

    ScratchFolder m_scratch;
    std::unique_ptr<GLTestContext> m_gl;
    Scene* m_scene = nullptr;
    RenderQueue m_queue;
    std::string m_lastPath;
};

}  // namespace hop::test
