// Real frames of a popup over a scene: the mask darkens everything under it to 150/255 black and
// the panel shows at full colour; the game's screenshot helper saves the same picture.
#include "tests/gl/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include "core/UtilityHelper.h"
#include "ui/BasePopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene3d/FrameRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Draws a scene twice through the same queue, before and after a popup is shown, and compares the
// two captures at the same design points. The popup comes from a factory registered with
// UIManager, which is initialised on a layer of the running scene. The first capture must precede
// addPopUp, since its colours are the base for the expected darkened values. A last part takes a
// picture through UtilityHelper::screenshot and checks it against the second capture.
constexpr int kWidth = 540;
constexpr int kHeight = 1080;

const uint8_t* pixelAt(const hop::Image& image, hop::Vec2 design) {
    // The point is scaled by the image's own size, so one design point can be compared between
    // pictures of different resolution: (60, 1800) is column 33 in the 540 wide frame and column
    // 60 in the 960 wide screenshot.
    int x = int(design.x / 960.0f * image.getWidth());
    int y = image.getHeight() - 1 - int(design.y / 1920.0f * image.getHeight());
    return image.getPixel(x, y);
}

TEST(PopUpGL, PopUpOverADarkenedScene) {
    hop::test::GLTestContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.isReady()) << gl.getError();
    hop::test::ScratchFolder scratch;
    const std::string dir = scratch.path() + "/";
    hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
    hop::FileUtils::getInstance().setSearchPaths({"lang", "fonts", "textures"});
    // The screenshot is expected under this folder; dir already ends in a slash because the file
    // name is simply appended to it.
    hop::FileUtils::getInstance().setWritablePath(dir);
    ASSERT_TRUE(hop::SpriteFrameCache::getInstance().loadSheet("common_ui.plist"));
    ASSERT_TRUE(hop::SpriteFrameCache::getInstance().loadSheet("main_ui.plist"));

    hop::Director* director = hop::Director::getInstance();
    director->setDesignSize(hop::Size(960, 1920));
    hop::Scene* scene = hop::Scene::create();
    director->runWithScene(scene);
    director->step(0);
    hop::Layer* layer = hop::Layer::create();
    scene->addChild(layer);
    // The scene under the popup: a sky, a band of grass and the title.
    layer->addChild(hop::LayerColor::create(hop::Color4B(120, 190, 240, 255), 960, 1920));
    // Added after the sky, so it covers the lowest 500 units; the sample at (900, 100) therefore
    // tests a second base colour.
    layer->addChild(hop::LayerColor::create(hop::Color4B(110, 200, 90, 255), 960, 500));
    // The title is optional: the checks compare the scene with itself, so they hold without it.
    if (hop::Sprite* title = hop::Sprite::createWithSpriteFrameName("title_en.png")) {
        title->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
        title->setPosition(hop::Vec2(480, 1500));
        title->setScale(1.5f);
        layer->addChild(title);
    }
    UIManager* ui = UIManager::getInstance();
    ui->init(layer);
    ui->showInfo(true, false);
    ui->registerPopUp(BasePopUpUI::POPUP_SHOP, [] {
        BasePopUpUI* popup = BasePopUpUI::create();
        hop::Sprite* panel = hop::Sprite::createWithSpriteFrameName("panel_shop_en.png");
        // Without a panel picture the popup is still returned, only empty; a null popup is passed
        // on as null.
        if (!popup || !panel) return popup;
        panel->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
        panel->setPosition(hop::Vec2(480, 960));
        panel->setScale(1.5f);
        popup->getContentRoot()->addChild(panel);
        popup->setContentPanel(panel);
        return popup;
    });

    hop::RenderQueue queue;
    hop::renderScene(*scene, queue, gl.getDevice(), hop::Color4F(0, 0, 0, 1));
    hop::Image before = gl.capture();
    hop::test::GLTestContext::save(before, scratch.path(), "ui_scene_without_popup");

    ui->addPopUp(BasePopUpUI::POPUP_SHOP);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0, 0));
    // 40 steps of 1/60 s advance the scene by about 0.67 s.
    for (int i = 0; i < 40; ++i) director->step(1.0f / 60.0f);  // the slide is over
    hop::renderScene(*scene, queue, gl.getDevice(), hop::Color4F(0, 0, 0, 1));
    hop::Image after = gl.capture();
    const std::string path = hop::test::GLTestContext::save(after, scratch.path(), "ui_popup_over_darkened_scene");

    // Under the mask every colour is 105/255 of what it was (black at 150/255 over it).
    for (hop::Vec2 p : {hop::Vec2(60, 1800), hop::Vec2(900, 100), hop::Vec2(40, 960)}) {
        const uint8_t* was = pixelAt(before, p);
        const uint8_t* now = pixelAt(after, p);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(now[c], was[c] * 105 / 255, 3) << "channel " << c << " at " << p.x << "," << p.y << " in " << path;
    }
    // The panel is drawn over the mask at its own colour: brighter than the darkened sky there.
    const uint8_t* panel = pixelAt(after, hop::Vec2(480, 960));
    const uint8_t* sky = pixelAt(before, hop::Vec2(480, 960));
    // The sky (120, 190, 240) sums to 550, which the mask brings down to 226, so the panel's
    // channels must sum to more than 286.
    EXPECT_GT(panel[0] + panel[1] + panel[2], (sky[0] + sky[1] + sky[2]) * 105 / 255 + 60) << path;

    // The screenshot helper draws the same frame into its own picture.
    std::string saved;
    // The callback writes to a local by reference, and the path is checked right after one more
    // step, so it must have run by then; otherwise saved stays empty and the test stops before
    // loading the file.
    UtilityHelper::screenshot("popup_screenshot.png", [&](const std::string& full) { saved = full; });
    director->step(1.0f / 60.0f);
    ASSERT_EQ(saved, dir + "popup_screenshot.png");
    hop::Image shot;
    ASSERT_TRUE(shot.initWithFile(saved));
    ASSERT_EQ(shot.getWidth(), 960);
    const uint8_t* shotCorner = pixelAt(shot, hop::Vec2(60, 1800));
    const uint8_t* frameCorner = pixelAt(after, hop::Vec2(60, 1800));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(shotCorner[c], frameCorner[c], 3) << "channel " << c;

    // The manager works on a layer of this scene, so it is taken down before the director ends and
    // the pool is drained. The GL context, declared first, is destroyed last.
    ui->destory();
    ui->registerPopUp(BasePopUpUI::POPUP_SHOP, nullptr);
    director->end();
    hop::AutoreleasePool::getInstance().drain();
}

}  // namespace
