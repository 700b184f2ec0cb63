// Renders the 2D interface offscreen over the 3D world and checks pixels: atlas sprites (a rotated
// frame too), a colour layer, a bitmap label, radial progress timers at 50 %, Chinese text.
#include "tests/gl/GLTestContext.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/data/PropertyList.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/BitmapFont.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/ProgressTimer.h"
#include "engine/scene2d/RenderTexture.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene2d/TextLabel.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Model.h"
#include "tests/engine/scene3d/TestModelFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hop {
namespace {

// Draws 2D nodes offscreen and compares single pixels with colours known in advance. SetUp writes
// a small atlas and a font into a scratch folder; the tests load them, put nodes into the scene
// with place(), let the director step once, then render and read the frame back. Probe points are
// in units of the 960 × 1920 design area, and pixelAt() maps them to the size of the image at
// hand. The sprite frame, font, model and texture caches are global, so TearDown empties them
// before the GL context goes.
constexpr int kWidth = 270;
constexpr int kHeight = 540;
const Size kDesign(960, 1920);

struct Rgb {
    int r, g, b;
};

// Scales by the image's own size, so one design point serves both the window and a smaller
// texture: (480, 1440) is row 539 - 405 = 134 of 540 and row 191 - 144 = 47 of 192. The pointer
// leads into the image, which must outlive its use.
const uint8_t* pixelAt(const Image& image, Vec2 design) {
    int x = int(design.x / kDesign.width * image.getWidth());
    int y = image.getHeight() - 1 - int(design.y / kDesign.height * image.getHeight());
    return image.getPixel(x, y);
}

::testing::AssertionResult pixelNear(const Image& image, Vec2 design, Rgb expected, int tolerance = 12) {
    // Compares red, green and blue, each within the tolerance; alpha is not looked at. The result
    // carries the actual and expected colours, so EXPECT_TRUE prints them on failure.
    const uint8_t* p = pixelAt(image, design);
    if (!p) return ::testing::AssertionFailure() << "outside the frame";
    if (std::abs(p[0] - expected.r) <= tolerance && std::abs(p[1] - expected.g) <= tolerance &&
        std::abs(p[2] - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel at design (" << design.x << "," << design.y << ") is ("
                                         << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << "), expected ("
                                         << expected.r << "," << expected.g << "," << expected.b << ")";
}

// Paints a rectangle of an RGBA image (x, y from the top-left).
void fill(Image& image, int x0, int y0, int w, int h, Rgb c) {
    // The rectangle must lie inside the image. Pixels take 4 bytes, row by row: (16, 10) in the
    // 64-wide atlas begins at byte (10 × 64 + 16) × 4 = 2624. Alpha becomes 255, so painted parts
    // are opaque on a transparent ground.
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* p = &image.getPixels()[size_t(y * image.getWidth() + x) * 4];
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
        }
    }
}

class Scene2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_gl = std::make_unique<test::GLTestContext>(kWidth, kHeight);
        ASSERT_TRUE(m_gl->isReady()) << m_gl->getError();
        // Only files are made here; a test that uses sprites loads the sheet itself.
        writeAtlas();
        writeFont();
        Director::getInstance()->setDesignSize(kDesign);
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        Director::getInstance()->step(0);
    }

    // Sprite frames are cached by name and each test writes its own red.png, so the caches must
    // not carry over. The context is released last because deleting textures needs it.
    void TearDown() override {
        Director::getInstance()->end();
        SpriteFrameCache::getInstance().clear();
        BitmapFont::purgeCache();
        AutoreleasePool::getInstance().drain();
        ModelCache::getInstance().removeAll();
        TextureCache::getInstance().removeAll();
        m_gl.reset();
    }

    // A 64 × 32 atlas: red 16 × 16 at (0, 0); "turned", a 20 × 10 picture green on its left half
    // and blue on its right, stored turned clockwise at (16, 0) as 10 × 20 (green on top); white
    // 16 × 16 at (32, 0).
    void writeAtlas() {
        Image atlas;
        atlas.initFilled(64, 32, 0, 0, 0, 0);
        fill(atlas, 0, 0, 16, 16, {255, 0, 0});
        fill(atlas, 16, 0, 10, 10, {0, 255, 0});
        fill(atlas, 16, 10, 10, 10, {0, 0, 255});
        fill(atlas, 32, 0, 16, 16, {255, 255, 255});
        ASSERT_TRUE(atlas.saveToFile(m_dir + "atlas.png"));
        // Builds one entry of the sheet. The offset is zero and the source size equals the frame
        // size, so no picture is shifted or trimmed.
        auto frame = [](const char* rect, bool rotated, const char* size) {
            ValueMap f;
            f["frame"] = Value(rect);
            f["rotated"] = Value(rotated);
            f["offset"] = Value("{0,0}");
            f["sourceSize"] = Value(size);
            return Value(f);
        };
        ValueMap frames;
        frames["red.png"] = frame("{{0,0},{16,16}}", false, "{16,16}");
        // A turned frame gives its size as the picture looks upright, 20 × 10, though it takes up
        // 10 × 20 pixels of the atlas.
        frames["turned.png"] = frame("{{16,0},{20,10}}", true, "{20,10}");
        frames["white.png"] = frame("{{32,0},{16,16}}", false, "{16,16}");
        ValueMap metadata;
        metadata["format"] = Value(2);
        metadata["textureFileName"] = Value("atlas.png");
        ValueMap root;
        root["frames"] = Value(frames);
        root["metadata"] = Value(metadata);
        ASSERT_TRUE(writePropertyListFile(Value(root), m_dir + "atlas.plist"));
    }

    // A font whose "1" is a solid white 8 × 12 block.
    void writeFont() {
        Image page;
        page.initFilled(16, 16, 0, 0, 0, 0);
        fill(page, 0, 0, 8, 12, {255, 255, 255});
        ASSERT_TRUE(page.saveToFile(m_dir + "digits.png"));
        // The stream flushes and closes when it goes out of scope at the end of the function,
        // before a test reads the file.
        std::ofstream fnt(m_dir + "digits.fnt");
        // Id 49 is the character code of "1". An advance of 10 against a width of 8 leaves 2 empty
        // pixels after each digit, and the block's 12 rows leave one empty row above and one below
        // in the 14-row line.
        fnt << "info face=\"digits\" size=12\n"
               "common lineHeight=14 base=12 scaleW=16 scaleH=16 pages=1\n"
               "page id=0 file=\"digits.png\"\n"
               "chars count=1\n"
               "char id=49 x=0 y=0 width=8 height=12 xoffset=0 yoffset=1 xadvance=10 page=0\n";
    }

    // Gives back the same node with its own type, so a caller can go on with calls such as
    // setPercentage(). A null node is recorded as a failure and returned as null; ASSERT would not
    // compile in a function that returns a value.
    template <typename T>
    T* place(T* node, Vec2 position, float scale) {
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setPosition(position);
        node->setScale(scale);
        m_scene->addChild(node);
        return node;
    }

    std::unique_ptr<test::GLTestContext> m_gl;
    // Has to stay above m_dir, which is initialised from its path.
    test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
    Scene* m_scene = nullptr;
    RenderQueue m_queue;
};

TEST_F(Scene2DTest, InterfaceOverTheWorldInOneFrame) {
    // The 3D world: a box lit white, seen by the perspective camera of flag 2 only.
    std::string box = m_dir + "box.glb";
    ASSERT_TRUE(test::writeBoxModel(box));
    Model* model = Model::create(box);
    ASSERT_NE(model, nullptr);
    // Leaves the box to the perspective camera below and keeps it out of the default camera's
    // pass.
    model->setCameraMask(CAMERA_FLAG_USER1);
    m_scene->addChild(model);
    m_scene->addChild(AmbientLight::create(Color3B(255, 255, 255)));
    Camera* camera = Camera::createPerspective(60, kDesign.width / kDesign.height, 1, 100);
    camera->setCameraFlag(CAMERA_FLAG_USER1);
    camera->setPosition3D(Vec3(0, 0, 10));
    camera->lookAt(Vec3(0, 0, 0));
    m_scene->addChild(camera);

    // The interface, through the default camera.
    ASSERT_TRUE(SpriteFrameCache::getInstance().loadSheet(m_dir + "atlas.plist"));
    // The layer goes in first so that the sprites added later land on top of it. It extends up and
    // right from its position, covering y = 0 to 400, while a sprite is centred on its own.
    place(LayerColor::create(Color4B(128, 128, 128, 255), 960, 400), Vec2(0, 0), 1.0f);
    place(Sprite::createWithSpriteFrameName("red.png"), Vec2(150, 200), 8.0f);
    // At scale 10 the picture is 200 units wide: green from x = 380 to 480 and blue from 480 to
    // 580, so the probes at 420 and 540 hit one half each.
    place(Sprite::createWithSpriteFrameName("turned.png"), Vec2(480, 200), 10.0f);
    place(Sprite::createWithSpriteFrameName("red.png"), Vec2(480, 1060), 3.0f);  // over the box
    // White multiplied by a colour gives that colour, so the timers show pure magenta. The sprite
    // supplies the picture for both timers and is not itself in the scene.
    Sprite* magenta = Sprite::createWithSpriteFrameName("white.png");
    ASSERT_NE(magenta, nullptr);
    magenta->setColor(Color3B(255, 0, 255));
    // The 16-pixel picture covers x = 320 to 640 at scale 20, and 720 to 880 at scale 10 for the
    // second timer. The probes lie on either side of the centres, 480 and 800.
    ProgressTimer* clockwise = place(ProgressTimer::create(magenta), Vec2(480, 1500), 20.0f);
    clockwise->setPercentage(50);
    ProgressTimer* reverse = place(ProgressTimer::create(magenta), Vec2(800, 600), 10.0f);
    reverse->setReverseDirection(true);
    reverse->setPercentage(50);
    BitmapLabel* label = place(BitmapLabel::create(m_dir + "digits.fnt", "11"), Vec2(150, 1000), 8.0f);
    label->setColor(Color3B(255, 255, 0));
    TextLabel* toast = place(TextLabel::create("金币不足!", 60.0f), Vec2(480, 1800), 1.0f);

    Director::getInstance()->step(0);  // the new nodes enter
    renderScene(*m_scene, m_queue, m_gl->getDevice());
    Image frame = m_gl->capture();
    test::GLTestContext::save(frame, m_scratch.path(), "scene2d_over_world");

    EXPECT_TRUE(pixelNear(frame, Vec2(480, 880), {255, 255, 255}, 30)) << "the lit box";
    EXPECT_TRUE(pixelNear(frame, Vec2(480, 1060), {255, 0, 0})) << "a sprite over the world";
    EXPECT_TRUE(pixelNear(frame, Vec2(800, 100), {128, 128, 128}, 3)) << "the colour layer";
    EXPECT_TRUE(pixelNear(frame, Vec2(150, 200), {255, 0, 0})) << "an atlas sprite over the layer";
    EXPECT_TRUE(pixelNear(frame, Vec2(420, 200), {0, 255, 0})) << "the rotated frame's left half";
    EXPECT_TRUE(pixelNear(frame, Vec2(540, 200), {0, 0, 255})) << "and its right half";
    // 50 % clockwise from 12 o'clock is the right half; reversed, the left half.
    EXPECT_TRUE(pixelNear(frame, Vec2(560, 1500), {255, 0, 255})) << "clockwise timer, right half";
    EXPECT_TRUE(pixelNear(frame, Vec2(400, 1500), {0, 0, 0})) << "clockwise timer, left half empty";
    EXPECT_TRUE(pixelNear(frame, Vec2(740, 600), {255, 0, 255})) << "reverse timer, left half";
    EXPECT_TRUE(pixelNear(frame, Vec2(860, 600), {0, 0, 0})) << "reverse timer, right half empty";
    // The label "11": two yellow blocks 64 wide with a 16-unit gap, centred on its position.
    EXPECT_TRUE(pixelNear(frame, Vec2(150 - 40, 1000), {255, 255, 0})) << "first glyph";
    EXPECT_TRUE(pixelNear(frame, Vec2(150 + 40, 1000), {255, 255, 0})) << "second glyph";
    // Each digit takes its advance of 10 × 8 = 80 units, so the label is 160 wide and starts at
    // 70. The blocks cover 70 to 134 and 150 to 214, and 142 is the middle of the gap.
    EXPECT_TRUE(pixelNear(frame, Vec2(142, 1000), {0, 0, 0})) << "the gap between them";

    // The Chinese toast leaves white ink inside its box and nothing outside.
    Rect box2d = toast->getBoundingBox();
    int ink = 0;
    // Samples are 4 units apart and a pixel is 960 / 270 = 3.56 units wide, so no pixel is counted
    // twice.
    for (float y = box2d.getMinY(); y < box2d.getMaxY(); y += 4) {
        for (float x = box2d.getMinX(); x < box2d.getMaxX(); x += 4) {
            const uint8_t* p = pixelAt(frame, Vec2(x, y));
            if (p && p[0] > 200 && p[1] > 200 && p[2] > 200) ++ink;
        }
    }
    EXPECT_GT(ink, 20) << "the toast's glyphs are drawn";
}

TEST_F(Scene2DTest, SpritesFromOneAtlasShareADrawCall) {
    ASSERT_TRUE(SpriteFrameCache::getInstance().loadSheet(m_dir + "atlas.plist"));
    // White and red alternate, so neighbours in draw order use different frames of the same
    // texture. Sprite 0 is at (20, 20), sprite 1 at (57, 73).
    for (int i = 0; i < 200; ++i) {
        place(Sprite::createWithSpriteFrameName(i % 2 ? "red.png" : "white.png"),
              Vec2(float(20 + (i * 37) % 900), float(20 + (i * 53) % 1880)), 2.0f);
    }
    Director::getInstance()->step(0);
    FrameStats stats = renderScene(*m_scene, m_queue, m_gl->getDevice());
    EXPECT_EQ(stats.quads, 200);
    EXPECT_EQ(stats.drawCalls, 1) << "one texture, one program state, one blend: one draw call";
    Image frame = m_gl->capture();
    test::GLTestContext::save(frame, m_scratch.path(), "scene2d_atlas_batch");
    // A sprite is 32 units wide here, and no later one comes close enough to (20, 20) to cover it.
    EXPECT_TRUE(pixelNear(frame, Vec2(20, 20), {255, 255, 255})) << "the first sprite (white)";
}

TEST_F(Scene2DTest, RenderTextureDrawsTheSceneOffscreenAndSavesIt) {
    ASSERT_TRUE(SpriteFrameCache::getInstance().loadSheet(m_dir + "atlas.plist"));
    place(LayerColor::create(Color4B(0, 0, 255, 255), 960, 960), Vec2(0, 0), 1.0f);  // the lower half
    // The sprite covers y = 1280 to 1600, clear of the layer's top edge at 960, and leaves the top
    // of the picture empty.
    place(Sprite::createWithSpriteFrameName("red.png"), Vec2(480, 1440), 20.0f);
    Director::getInstance()->step(0);

    // The window shows green first; drawing into the texture must leave it alone.
    m_gl->getDevice()->clear(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f), true, true);
    // This has the 1:2 shape of the design area, so the scene fills the texture undistorted.
    RenderTexture* texture = RenderTexture::create(96, 192);
    ASSERT_NE(texture, nullptr);
    texture->drawWith([&](GLDevice* device) {
        RenderQueue queue;
        // Clearing to zero alpha is what lets the last check find the uncovered part transparent.
        renderScene(*m_scene, queue, device, Color4F(0, 0, 0, 0));
    });
    // Read after drawWith() has returned: if the texture were still bound, the capture would not
    // show the window's green.
    EXPECT_TRUE(pixelNear(m_gl->capture(), Vec2(480, 960), {0, 255, 0})) << "the window is untouched";
    EXPECT_EQ(m_gl->getDevice()->getViewport()[2], kWidth) << "the window's viewport is back";

    std::string dir = m_dir + "writable/";
    FileUtils::getInstance().setWritablePath(dir);
    std::string png = texture->saveToFile("snapshot.png");
    std::string jpg = texture->saveToFile("snapshot.jpg");
    // Changed before the ASSERTs, which leave the test at once on failure, so the scratch folder
    // cannot stay behind as the writable path.
    FileUtils::getInstance().setWritablePath("");
    ASSERT_EQ(png, dir + "snapshot.png");
    ASSERT_EQ(jpg, dir + "snapshot.jpg");
    for (const std::string& path : {png, jpg}) {
        Image saved;
        ASSERT_TRUE(saved.initWithFile(path)) << path;
        ASSERT_EQ(saved.getWidth(), 96);
        ASSERT_EQ(saved.getHeight(), 192);
        // JPEG is lossy and shifts colours, while PNG keeps them exactly.
        const int tolerance = path == jpg ? 40 : 3;
        // Top rows first: the red sprite in the upper half, the blue layer in the lower half.
        EXPECT_TRUE(pixelNear(saved, Vec2(480, 1440), {255, 0, 0}, tolerance)) << path;
        EXPECT_TRUE(pixelNear(saved, Vec2(480, 400), {0, 0, 255}, tolerance)) << path;
    }
    // Checked on the PNG alone, since JPEG stores no alpha. The point (100, 1800) lies above both
    // the layer and the sprite.
    Image withAlpha;
    ASSERT_TRUE(withAlpha.initWithFile(png));
    EXPECT_EQ(pixelAt(withAlpha, Vec2(100, 1800))[3], 0) << "the uncovered part stays transparent";
}

}  // namespace
}  // namespace hop
