// The scene the logo hands over to while no mode registers its own: the title, the wallet and a
// greeting; a tap shows a toast, the back key leaves the app.
#include "app/HomeScene.h"

#include "core/NativeBridge.h"
#include "core/UtilityHelper.h"
#include "ui/ScreenLayout.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene2d/TextLabel.h"

// Builds a one-layer scene whose pictures and listeners are made in init, while the shared
// UIManager is attached on every entry and let go on exit. createScene gets its layer from create,
// which runs init, and returns null when that fails. The two listeners pass taps and the back key
// straight to UIManager and NativeBridge, so the layer keeps no state of its own.
hop::Scene* HomeScene::createScene() {
    HomeScene* layer = create();
    if (!layer) return nullptr;
    hop::Scene* scene = hop::Scene::create();
    scene->addChild(layer);
    return scene;
}

HomeScene* HomeScene::create() {
    return hop::createAutoreleased(new HomeScene(), [](HomeScene* layer) { return layer->init(); });
}

bool HomeScene::init() {
    if (!hop::Layer::init()) return false;
    hop::Size visible = hop::Director::getInstance()->getVisibleSize();
    const float s = ScreenLayout::visible().s;
    addChild(hop::LayerColor::create(hop::Color4B(120, 190, 240, 255), visible.width, visible.height));
    hop::SpriteFrameCache::getInstance().loadSheet("main_ui.plist");
    // The frame name is itself a localized string, and the sheet must be loaded before the lookup;
    // a null sprite only leaves the title out.
    if (hop::Sprite* title = hop::Sprite::createWithSpriteFrameName(UtilityHelper::getLocalString("UI_TITLE_TEX"))) {
        title->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
        // In a 960 x 1920 view the title's centre is at (480, 1305.6) and the hint's at (480,
        // 768).
        title->setPosition(hop::Vec2(visible.width * 0.5f, visible.height * 0.68f));
        title->setScale(s);
        addChild(title);
    }
    if (hop::TextLabel* hint = hop::TextLabel::create("Tap anywhere · 轻触屏幕", 36.0f)) {
        hint->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
        hint->setPosition(hop::Vec2(visible.width * 0.5f, visible.height * 0.4f));
        addChild(hint);
    }

    auto* touches = hop::EventListenerTouchOneByOne::create();
    // Claims every touch offered; without true here, onTouchEnded would not run for it.
    touches->onTouchBegan = [](hop::Touch*, hop::Event*) { return true; };
    touches->onTouchEnded = [](hop::Touch*, hop::Event*) {
        UIManager::getInstance()->playBtnSound();
        NativeBridge::getInstance()->showToast("Hopstone · 跳石");
    };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = hop::EventListenerKeyboard::create();
    keys->onKeyReleased = [](hop::KeyCode code, hop::Event*) {
        if (code == hop::KeyCode::Back) NativeBridge::getInstance()->exitGame();
    };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void HomeScene::onEnter() {
    hop::Layer::onEnter();
    UIManager* ui = UIManager::getInstance();
    // Repeated on each entry, since onExit may have destroyed the interface.
    ui->init(this);
    ui->showInfo(true, false);
}

void HomeScene::onExit() {
    UIManager* ui = UIManager::getInstance();
    // The manager is shared: if its parent is another layer by now, destroying it would take down
    // that layer's interface.
    if (ui->getParent() == this) ui->destory();
    hop::Layer::onExit();
}
