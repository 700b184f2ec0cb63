// Real frames of the hue sprite: one red picture drawn at three hues in the same frame shows red,
// green and blue, and at half opacity it leaves the shader premultiplied.
#include "tests/gl/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include "effects/HueSprite.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene3d/FrameRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Writes a plain red picture to a scratch file, builds four sprites from it and draws them in a
// single renderScene call. Three differ only in hue and position, and the fourth keeps its initial
// hue at opacity 128. The captured frame is then sampled at the sprite centres through pixelNear.
// Because the sprites share one picture and one frame, a hue leaking from one draw to the next
// would show as a wrong colour.
constexpr int kWidth = 270;
constexpr int kHeight = 540;

::testing::AssertionResult pixelNear(const hop::Image& image, hop::Vec2 design, int r, int g, int b, int tolerance) {
    // Maps a point of the 960 by 1920 design space to a pixel, flipping y because image rows count
    // from the top. In the 270 by 540 frame, (240, 1300) becomes column 67, row 539 - 365 = 174.
    // The point must lie inside the design area: x = 960 would give column 270, one past the last.
    int x = int(design.x / 960.0f * image.getWidth());
    int y = image.getHeight() - 1 - int(design.y / 1920.0f * image.getHeight());
    const uint8_t* p = image.getPixel(x, y);
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << ") expected ("
                                         << r << "," << g << "," << b << ")";
}

TEST(HueSpriteGL, SpritesOfDifferentHuesKeepTheirOwnColoursInOneFrame) {
    hop::test::GLTestContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.isReady()) << gl.getError();
    hop::test::ScratchFolder scratch;
    const std::string dir = scratch.path() + "/";
    hop::Image red;
    red.initFilled(64, 64, 255, 0, 0, 255);
    ASSERT_TRUE(red.saveToFile(dir + "red.png"));

    hop::Director::getInstance()->setDesignSize(hop::Size(960, 1920));
    hop::Scene* scene = hop::Scene::create();
    hop::Director::getInstance()->runWithScene(scene);
    hop::Director::getInstance()->step(0);
    const float hues[] = {0.0f, float(2 * M_PI / 3), float(4 * M_PI / 3)};
    for (int i = 0; i < 3; ++i) {
        HueSprite* sprite = HueSprite::create(dir + "red.png");
        ASSERT_NE(sprite, nullptr);
        sprite->setHue(hues[i]);
        sprite->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
        sprite->setScale(3.0f);
        // Centres are 240 units apart and a scaled sprite is 64 * 3 = 192 wide, so neighbours
        // leave a gap of 48 and no sample can hit the wrong sprite.
        sprite->setPosition(hop::Vec2(240.0f + 240.0f * i, 1300.0f));
        scene->addChild(sprite);
    }
    HueSprite* half = HueSprite::create(dir + "red.png");
    ASSERT_NE(half, nullptr);
    half->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    half->setScale(3.0f);
    half->setPosition(hop::Vec2(480.0f, 600.0f));
    half->setOpacity(128);
    scene->addChild(half);

    hop::RenderQueue queue;
    hop::renderScene(*scene, queue, gl.getDevice(), hop::Color4F(0, 0, 0, 1));
    hop::Image frame = gl.capture();
    hop::test::GLTestContext::save(frame, scratch.path(), "effects_hue_sprites");
    EXPECT_TRUE(pixelNear(frame, hop::Vec2(240, 1300), 255, 0, 0, 3)) << "hue 0";
    EXPECT_TRUE(pixelNear(frame, hop::Vec2(480, 1300), 0, 255, 0, 3)) << "a third of a turn: red becomes green";
    EXPECT_TRUE(pixelNear(frame, hop::Vec2(720, 1300), 0, 0, 255, 3)) << "two thirds: red becomes blue";
    // Red 255 at 128/255 over black gives 128; multiplying by alpha twice would give about 64.
    EXPECT_TRUE(pixelNear(frame, hop::Vec2(480, 600), 128, 0, 0, 4)) << "half opacity over black";

    hop::Director::getInstance()->end();
    hop::AutoreleasePool::getInstance().drain();
    hop::TextureCache::getInstance().removeAll();
}

}  // namespace
