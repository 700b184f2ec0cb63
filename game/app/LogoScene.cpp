// The first scene: the logo fades in while the models, catalogues and shared sheet load, then
// the screen fades to white and the next scene takes over.
#include "app/LogoScene.h"

#include "core/RoleManager.h"
#include "core/SceneRegistry.h"
#include "maze/LevelsManager.h"
#include "runner/PatternsManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene3d/Model.h"

const char* const LogoScene::kPreloadModels[12] = {
    "fakeshadow.c3b", "1x1.c3b",     "1x1x1.c3b",   "bird.c3b",  "plane.c3b",   "3x3x3.c3b",
    "8x8x8.c3b",      "goldbig.c3b", "heart.c3b",   "cloud.c3b", "sidebar.c3b", "startpoint.c3b"};

hop::Scene* LogoScene::createScene() {
    LogoScene* layer = create();
    if (!layer) return nullptr;
    hop::Scene* scene = hop::Scene::create();
    scene->addChild(layer);
    return scene;
}

LogoScene* LogoScene::create() {
    return hop::createAutoreleased(new LogoScene(), [](LogoScene* layer) { return layer->init(); });
}

bool LogoScene::init() {
    if (!hop::Layer::init()) return false;
    hop::Size visible = hop::Director::getInstance()->getVisibleSize();
    m_logo = hop::Sprite::create("logo.png");
    if (m_logo) {
        m_logo->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
        m_logo->setPosition(hop::Vec2(visible.width * 0.5f, visible.height * 0.5f));
        m_logo->setOpacity(0);
        m_logo->setScale(visible.width / 960.0f);
        addChild(m_logo);
        m_logo->runAction(hop::Sequence::create(
            {hop::EaseSineOut::create(hop::FadeIn::create(1.0f)), hop::CallFunction::create([this] { precache(); })}));
    } else {
        // The launch goes on without its picture: the preload and the menu do not need it.
        hop::logWarning("LogoScene: cannot load [logo.png]; the launch goes on without it");
        runAction(hop::Sequence::create({hop::Delay::create(1.0f), hop::CallFunction::create([this] { precache(); })}));
    }

    m_white = hop::LayerColor::create(hop::Color4B(255, 255, 255, 255), visible.width, visible.height);
    if (!m_white) return false;
    addChild(m_white);
    // For the first second the white clears while the logo fades in.
    m_white->runAction(hop::EaseExponentialIn::create(hop::FadeOut::create(1.0f)));
    return true;
}

void LogoScene::precache() {
    loadSharedData([this] {
        if (!m_white) return;
        m_white->runAction(hop::Sequence::create({hop::EaseExponentialOut::create(hop::FadeIn::create(1.0f)),
                                                  hop::CallFunction::create([this] { endcache(); })}));
    });
}

void LogoScene::loadSharedData(const std::function<void()>& betweenCataloguesAndSheet) {
    // Made and let go again: the model cache keeps their meshes for the scenes that follow.
    for (const char* name : kPreloadModels) {
        if (!hop::Model::create(name)) hop::logWarning("LogoScene: cannot preload [%s]", name);
    }
    if (!PatternsManager::getInstance()->init("patterns.plist")) hop::log("no patterns file!");
    if (!LevelsManager::getInstance()->init("levels.plist")) hop::log("no levels file!");
    if (!RoleManager::getInstance()->init()) hop::log("role init error!");
    if (betweenCataloguesAndSheet) betweenCataloguesAndSheet();
    if (!hop::SpriteFrameCache::getInstance().loadSheet("common_ui.plist", "common_ui.png"))
        hop::logWarning("LogoScene: cannot load [common_ui.plist]");
}

void LogoScene::endcache() {
    if (m_logo) m_logo->setVisible(false);
    hop::Scene* next = SceneRegistry::getInstance().createNextAfterLogo();
    if (!next) {
        hop::log("LogoScene: no scene to go on to; staying");
        return;
    }
    hop::Director::getInstance()->replaceScene(next);
}
