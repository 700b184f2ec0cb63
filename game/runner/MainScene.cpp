// The runner scene's layer.
#include "runner/MainScene.h"

#include "runner/RunController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene2d/SpriteFrameCache.h"

hop::Scene* MainScene::createScene() {
    MainScene* layer = create();
    if (!layer) return nullptr;
    hop::Scene* scene = hop::Scene::create();
    scene->addChild(layer);
    return scene;
}

MainScene* MainScene::create() {
    return hop::createAutoreleased(new MainScene(), [](MainScene* layer) { return layer->init(); });
}

MainScene::~MainScene() {
    // Normally the run was torn down when this layer left the screen; a layer that goes while a
    // maze level is pushed above it (the app ends) must not leave the controller pointing at it.
    RunController::getInstance()->onHostGone(this);
}

void MainScene::onEnter() {
    hop::Layer::onEnter();
    scheduleUpdate();
    hop::SpriteFrameCache::getInstance().loadSheet("game_ui.plist", "game_ui.png");
    RunController* controller = RunController::getInstance();
    if (controller->isInVellox()) {
        controller->reset();
    } else if (!controller->init(this)) {
        hop::logWarning("RunController init failed!");
    }
}

void MainScene::onExit() {
    hop::SpriteFrameCache::getInstance().unloadSheet("game_ui.plist");
    if (!RunController::getInstance()->isInVellox()) RunController::getInstance()->destroy();
    unscheduleUpdate();
    hop::Layer::onExit();
}

void MainScene::update(float dt) { RunController::getInstance()->update(dt); }
