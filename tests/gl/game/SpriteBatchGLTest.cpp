// Real frames of the sprite batch: outlined models drawn through it look as they do drawn one by
// one (places, turns, uneven and mirroring scales, colours, lights, outlines, a translucent one),
// in far fewer draw calls.
#include "tests/gl/game/ModelSceneGLTest.h"

#include "effects/EffectSprite3D.h"
#include "effects/EffectSpriteBatch.h"

#include "engine/render/BuiltinShaders.h"
#include "engine/render/GLDevice.h"
#include "engine/scene3d/Light.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Pixels whose channels differ by more than a rounding step.
int differingPixels(const hop::Image& a, const hop::Image& b) {
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            const uint8_t* p = a.getPixel(x, y);
            const uint8_t* q = b.getPixel(x, y);
            if (std::abs(p[0] - q[0]) > 6 || std::abs(p[1] - q[1]) > 6 || std::abs(p[2] - q[2]) > 6) ++differing;
        }
    }
    return differing;
}

int nonSkyPixels(const hop::Image& image) {
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            const uint8_t* p = image.getPixel(x, y);
            if (std::abs(p[0] - 140) > 6 || std::abs(p[1] - 204) > 6 || std::abs(p[2] - 242) > 6) ++count;
        }
    }
    return count;
}

class SpriteBatchGLTest : public hop::test::ModelSceneGLTest {
protected:
    void SetUp() override {
        ModelSceneGLTest::SetUp();
        if (HasFatalFailure()) return;
        addCamera(hop::Vec3(0, 45, 50), hop::Vec3(0, 0, -40));
        // Lights of two flags, as in a run: the cells take only those of flag 2.
        auto light = [&](hop::BaseLight* node, uint32_t flag) {
            node->setLightFlag(flag);
            m_scene->addChild(node);
        };
        light(hop::AmbientLight::create(hop::Color3B(150, 150, 150)), 1);
        light(hop::DirectionalLight::create(hop::Vec3(-2, -4, -3), hop::Color3B(158, 158, 158)), 1);
        light(hop::AmbientLight::create(hop::Color3B(90, 120, 150)), 2);
        light(hop::DirectionalLight::create(hop::Vec3(3, -4, -1), hop::Color3B(180, 150, 120)), 2);
        m_track = hop::Node::create();
        m_scene->addChild(m_track);
    }

    EffectSprite3D* add(const char* model, const hop::Vec3& at, const hop::Vec3& turn, const hop::Vec3& scale,
                        const hop::Color3B& colour, uint32_t lightMask) {
        EffectSprite3D* sprite = EffectSprite3D::create(model);
        if (!sprite) return nullptr;
        sprite->setPosition3D(at);
        sprite->setRotation3D(turn);
        sprite->setScale3D(scale);
        sprite->setColor(colour);
        sprite->setLightMask(lightMask);
        sprite->addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
        sprite->setCameraMask(2);
        m_track->addChild(sprite);
        m_sprites.push_back(sprite);
        return sprite;
    }

    hop::Node* m_track = nullptr;
    std::vector<EffectSprite3D*> m_sprites;
};

TEST_F(SpriteBatchGLTest, BatchedModelsLookAsTheyDoDrawnOneByOne) {
    ASSERT_GE(m_gl->getDevice()->getMaxVertexUniformVectors(), hop::kModelCopiesUniformVectors);
    // A field of cells larger than one draw takes, of two models, with turns, uneven and mirroring
    // scales and colours of their own; hearts lit by the other lights, one half faded.
    const hop::Color3B colours[] = {{255, 120, 120}, {255, 220, 120}, {140, 230, 140}, {120, 200, 255}};
    int n = 0;
    for (int row = 0; row < 10; ++row) {
        for (int column = -3; column <= 3; ++column, ++n) {
            const bool second = (row + column) % 3 == 0;
            // Apart, so that no two cells meet (where they do, depth ties go by drawing order).
            const hop::Vec3 at(14.0f * column, 0.0f, -14.0f * row);
            const hop::Vec3 turn(row == 2 ? 20.0f : 0.0f, 15.0f * (n % 4), column == 1 ? -10.0f : 0.0f);
            const hop::Vec3 scale(column == -2 ? -0.985f : 0.985f, row == 4 ? 0.5f : 0.985f, column == 3 ? 1.4f : 0.985f);
            ASSERT_NE(add(second ? "terrain2.c3b" : "terrain1.c3b", at, turn, scale, colours[n % 4], 2), nullptr);
        }
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(add("heart.c3b", hop::Vec3(-14.0f + 14.0f * i, 8.0f, -21.0f), hop::Vec3(0, 180 + 30 * i, 0),
                      hop::Vec3(0.6f), hop::Color3B(255, 255, 255), 1),
                  nullptr);
    // The last sprite drawn alone, so that without a batch too it blends over all the others.
    m_sprites.back()->setOpacity(128);

    hop::FrameStats alone;
    const hop::Image expected = drawFrame("sprite_batch_alone", &alone);
    ASSERT_GT(nonSkyPixels(expected), kWidth * kHeight / 4) << "the field fills the view: " << m_lastPath;

    EffectSpriteBatch* batch = EffectSpriteBatch::create();
    ASSERT_NE(batch, nullptr);
    batch->setCameraMask(2);
    m_scene->addChild(batch);  // after the track, so visited after every sprite
    for (EffectSprite3D* sprite : m_sprites) sprite->setBatch(batch);
    hop::FrameStats batched;
    const hop::Image frame = drawFrame("sprite_batch_batched", &batched);
    EXPECT_EQ(m_gl->getDevice()->takeError(), 0u);

    // Ties in depth between one cell's rim and its neighbour's face may fall the other way.
    EXPECT_LT(differingPixels(expected, frame), kWidth * kHeight / 500) << m_lastPath;
    // 70 cells of two models and three hearts (one translucent), each lit and outlined: alone two
    // draws each (those in view); batched, two per group and 56 copies.
    EXPECT_GT(alone.drawCalls, 130);
    EXPECT_LE(batched.drawCalls, 10);
}

}  // namespace
