// The maze scene's layer.
#include "maze/GameScene.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/RoleManager.h"
#include "maze/LevelsManager.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/platform/Application.h"
#include "engine/scene2d/SpriteFrameCache.h"

#include <algorithm>

// The layer is made first, so a failure leaves no empty scene behind. The maze itself is not built
// here but in onEnter(), when the scene is shown.
hop::Scene* GameScene::createScene(int difficulty, GameController::MAZE_MODE mode) {
    GameScene* layer = create(difficulty, mode);
    if (!layer) return nullptr;
    hop::Scene* scene = hop::Scene::create();
    scene->addChild(layer);
    return scene;
}

// The catalogue has to be read before the layer enters, as the controller clamps levels by its
// size. A failed read is only logged and the start goes on.
hop::Scene* GameScene::createStartScene() {
    // Started without the logo scene, this is the start-up: the catalogues are read here.
    if (!LevelsManager::getInstance()->init("levels.plist")) hop::log("no levels file!");
    if (!RoleManager::getInstance()->init()) hop::log("role init error!");
    hop::SpriteFrameCache::getInstance().loadSheet("common_ui.plist", "common_ui.png");
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    const std::string level = hop::Application::getInstance()
                                  ? hop::Application::getInstance()->getGameOption("--level")
                                  : std::string();
    // This overwrites the saved progress for good. A negative number is stored as 0, but there is
    // no upper limit here: a value past the catalogue is stored as given and clamped when the
    // controller reads it.
    if (!level.empty()) store.setString(KEY_USER_MAZE_LEVEL, std::to_string(std::max(0, hop::parseLeadingInt(level))));
    return createScene(hop::parseLeadingInt(store.getString(KEY_USER_MAZE_LEVEL)), GameController::MAZE_MODE_MENU);
}

GameScene* GameScene::create(int difficulty, GameController::MAZE_MODE mode) {
    return hop::createAutoreleased(new GameScene(difficulty, mode), [](GameScene* s) { return s->init(); });
}

GameScene::~GameScene() = default;

// The maze sheet is loaded before the controller's init() so that its frames are in the cache when
// the HUD and board are built. A failed init() is only logged, and the layer stays with whatever
// was made.
void GameScene::onEnter() {
    hop::Layer::onEnter();
    scheduleUpdate();
    hop::SpriteFrameCache::getInstance().loadSheet("ground_ui.plist", "ground_ui.png");
    m_musicId = GameSound::play("loop.wav");
    if (!GameController::getInstance()->init(this, m_difficulty, m_mazeMode)) hop::logWarning("GameController init failed!");
}

// destroy() must run while this layer still exists, since the controller empties it and then
// forgets its pointers to it. Resetting the music id keeps a stopped sound from being addressed
// again.
void GameScene::onExit() {
    hop::SpriteFrameCache::getInstance().unloadSheet("ground_ui.plist");
    hop::AudioPlayer::getInstance().stop(m_musicId);
    m_musicId = -1;
    GameController::getInstance()->destroy();
    unscheduleUpdate();
    hop::Layer::onExit();
}

void GameScene::update(float dt) { GameController::getInstance()->update(dt); }

// The three outcomes are static, so a caller needs no pointer to the layer. As the events carry
// nothing, a listener that wants the level or the stars has to ask GameController.
void GameScene::gameWin() {
    hop::log("gameWin");
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_VELLOX_WIN);
}

void GameScene::gameLose() {
    hop::log("gameLose");
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_VELLOX_LOSE);
}

void GameScene::gameRecordEnd() {
    hop::log("gameRecordEnd");
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_VELLOX_RECORD_END);
}
