// Real frames of the outline effect: a model wearing the game's outline shows a rim of the outline
// colour all around its silhouette; without it, none.
#include "tests/gl/game/ModelSceneGLTest.h"

#include "effects/EffectSprite3D.h"
#include "effects/OutlineEffect3D.h"

#include "engine/render/ProgramCache.h"
#include "engine/scene3d/Light.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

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

class OutlineGLTest : public hop::test::ModelSceneGLTest {
protected:
    void SetUp() override {
        ModelSceneGLTest::SetUp();
        if (HasFatalFailure()) return;
        hop::ProgramCache::getInstance().removeProgram("outline_program");
        addCamera(hop::Vec3(0, 4, 24), hop::Vec3(0, 1.75f, 0));
        m_scene->addChild(hop::AmbientLight::create(hop::Color3B(150, 150, 150)));
        m_scene->addChild(hop::DirectionalLight::create(hop::Vec3(-0.3f, -0.5f, -1), hop::Color3B(120, 120, 120)));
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
