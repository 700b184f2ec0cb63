// Real frames of the outline effect: a model wearing the game's outline shows a rim of the outline
// colour all around its silhouette; without it, none.
#include "tests/gl/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include "effects/EffectSprite3D.h"
#include "effects/OutlineEffect3D.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/ModelData.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 1080;
const hop::Color4F kSky(0.55f, 0.8f, 0.95f, 1.0f);

bool isRed(const uint8_t* p) { return p[0] > 180 && p[1] < 130 && p[2] < 130; }
bool isRim(const uint8_t* p) {
    return std::abs(p[0] - 77) <= 4 && std::abs(p[1] - 77) <= 4 && std::abs(p[2] - 77) <= 4;
}

// Of the pixels next to the model (not red, with a red 4-neighbour), the share that is rim. The
// inner corners of the voxel steps get no rim (the pushed edges pass them by), so about 80 %.
double rimShareAroundModel(const hop::Image& image, int* redPixels) {
    int border = 0, rim = 0, red = 0;
    for (int y = 1; y + 1 < image.getHeight(); ++y) {
        for (int x = 1; x + 1 < image.getWidth(); ++x) {
            const uint8_t* p = image.getPixel(x, y);
            if (isRed(p)) {
                ++red;
                continue;
            }
            bool touches = isRed(image.getPixel(x - 1, y)) || isRed(image.getPixel(x + 1, y)) ||
                           isRed(image.getPixel(x, y - 1)) || isRed(image.getPixel(x, y + 1));
            if (!touches) continue;
            ++border;
            if (isRim(p)) ++rim;
        }
    }
    *redPixels = red;
    return border == 0 ? 0.0 : double(rim) / border;
}

class OutlineGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_gl = std::make_unique<hop::test::GLTestContext>(kWidth, kHeight);
        ASSERT_TRUE(m_gl->isReady()) << m_gl->getError();
        hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
        hop::FileUtils::getInstance().setSearchPaths({"shaders", "models", "textures"});
        hop::ProgramCache::getInstance().removeProgram("outline_program");
        hop::Director::getInstance()->setDesignSize(hop::Size(960, 1920));
        m_scene = hop::Scene::create();
        hop::Director::getInstance()->runWithScene(m_scene);
        hop::Director::getInstance()->step(0);
        hop::Camera* camera = hop::Camera::createPerspective(60, 0.5f, 1, 500);
        camera->setCameraFlag(hop::CAMERA_FLAG_USER1);
        camera->setPosition3D(hop::Vec3(0, 4, 24));
        camera->lookAt(hop::Vec3(0, 1.75f, 0));
        m_scene->addChild(camera);
        m_scene->addChild(hop::AmbientLight::create(hop::Color3B(150, 150, 150)));
        m_scene->addChild(hop::DirectionalLight::create(hop::Vec3(-0.3f, -0.5f, -1), hop::Color3B(120, 120, 120)));
    }
    void TearDown() override {
        hop::Director::getInstance()->end();
        hop::AutoreleasePool::getInstance().drain();
        hop::ModelCache::getInstance().removeAll();
        m_gl.reset();
    }

    EffectSprite3D* addHeart(float x) {
        EffectSprite3D* heart = EffectSprite3D::create("heart.c3b");
        if (!heart) return nullptr;
        heart->setPosition3D(hop::Vec3(x, 0, 0));
        heart->setRotation3D(hop::Vec3(0, 180, 0));  // the heart faces -z; turn it to the camera
        heart->setCameraMask(2);
        m_scene->addChild(heart);
        return heart;
    }

    hop::Image drawFrame(const std::string& name) {
        hop::renderScene(*m_scene, m_queue, m_gl->getDevice(), kSky);
        hop::Image frame = m_gl->capture();
        m_lastPath = hop::test::GLTestContext::save(frame, m_scratch.path(), name);
        return frame;
    }

    hop::test::ScratchFolder m_scratch;
    std::unique_ptr<hop::test::GLTestContext> m_gl;
    hop::Scene* m_scene = nullptr;
    hop::RenderQueue m_queue;
    std::string m_lastPath;
};

TEST_F(OutlineGLTest, OutlinedModelShowsARimOfTheOutlineColourAllAround) {
    EffectSprite3D* heart = addHeart(0);
    ASSERT_NE(heart, nullptr);
    int red = 0;
    EXPECT_LT(rimShareAroundModel(drawFrame("effects_heart_plain"), &red), 0.02) << "no rim without the effect";
    ASSERT_GT(red, 5000) << "the model is on screen";

    OutlineEffect3D* outline = OutlineEffect3D::create();
    ASSERT_NE(outline, nullptr);
    outline->setOutlineColor(hop::Vec3(0.3f, 0.3f, 0.3f));
    outline->setOutlineWidth(0.03f);
    heart->addEffect(outline, 1);
    hop::Image frame = drawFrame("effects_heart_outlined");
    double share = rimShareAroundModel(frame, &red);
    EXPECT_GT(share, 0.7) << "rim share " << share << " in " << m_lastPath;
    EXPECT_GT(red, 5000) << "the rim lies around the model, not over it";
}

TEST_F(OutlineGLTest, LayoutIsBoundOnTheFirstDrawAndAgainOnlyAfterAChange) {
    EffectSprite3D* heart = addHeart(0);
    ASSERT_NE(heart, nullptr);
    OutlineEffect3D* outline = OutlineEffect3D::create();
    ASSERT_NE(outline, nullptr);
    heart->addEffect(outline, 1);
    EXPECT_TRUE(outline->isAttributesDirty());
    drawFrame("effects_heart_white_outline");
    EXPECT_FALSE(outline->isAttributesDirty());
    outline->setOutlineColor(outline->getOutlineColor());
    outline->setOutlineWidth(outline->getOutlineWidth());
    EXPECT_FALSE(outline->isAttributesDirty()) << "the same colour and width change nothing";
    outline->setOutlineWidth(0.03f);
    EXPECT_TRUE(outline->isAttributesDirty());
}

}  // namespace
