// The application: launch (search paths, user data defaults, the first-launch reset, the first
// scene), background and foreground, and the store flushed at the end.
#include "app/GameApplication.h"

#include "app/GameScenes.h"
#include "app/LogoScene.h"
#include "core/GameConstants.h"
#include "core/NativeBridge.h"
#include "core/SceneRegistry.h"
#include "ui/GameToast.h"
#include "ui/UIManager.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/data/DeviceLanguage.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"

namespace {

// The four keys the first launch resets and the log shows, in their order.
const char* const kTableKeys[] = {KEY_MAX_REACH_DIFFICULT_LEVEL, KEY_LAST_REACH_DIFFICULT_LEVEL, KEY_USER_HEART_NUM,
                                  KEY_USER_GOLD_NUM};

hop::KeyValueStore& store() { return hop::KeyValueStore::getInstance(); }

}  // namespace

GameApplication::GameApplication() : hop::Application(identity()) {}

hop::ApplicationIdentity GameApplication::identity() {
    hop::ApplicationIdentity who;
    who.name = "hopstone";
    who.title = "Hopstone";
    who.launchCommand = "./run";  // what a player types in the checkout
    return who;
}

// A run refused before its store was opened (a bad --data-dir, a folder in use) must not open one
// now, under the default folder, just to flush it.
GameApplication::~GameApplication() { hop::KeyValueStore::flushProcessStore(); }

hop::GraphicsAttributes GameApplication::getGraphicsAttributes() const {
    hop::GraphicsAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    return attributes;
}

void GameApplication::resetUserDataTable() {
    for (const char* key : kTableKeys) store().setString(key, "0");
}

void GameApplication::printUserTataTable() {
    for (const char* key : kTableKeys) hop::log("%s : %s", key, store().getString(key).c_str());
}

void GameApplication::prepareUserData() {
    hop::log("path:%s", (hop::FileUtils::getInstance().getWritablePath() + "userdata.db").c_str());
    if (store().getString(KEY_USER_UUID).empty()) store().setString(KEY_USER_UUID, kDefaultUUID);
    if (store().getString(KEY_USER_DEFAULT_ROLE_ID).empty()) store().setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
    // Both read before either is written.
    const std::string hearts = store().getString(KEY_USER_HEART_NUM);
    const std::string gold = store().getString(KEY_USER_GOLD_NUM);
    if (hearts.empty()) store().setString(KEY_USER_HEART_NUM, "4");
    if (gold.empty()) store().setString(KEY_USER_GOLD_NUM, "250");
    if (store().getString(KEY_RAINBOW_VALUE).empty()) store().setFloat(KEY_RAINBOW_VALUE, 100.0f);
    printUserTataTable();
    // The first launch after installation starts from nothing, after the defaults above: those
    // only count when a key goes missing on a later launch.
    // One write group, the marker last: a launch killed half-way leaves either the whole reset
    // with its marker or none of it (and the next launch does it again), never a marker without
    // the reset.
    if (!store().getBool(kFirstLaunchKey, false)) {
        {
            hop::KeyValueStore::WriteGroup firstLaunch(store());
            resetUserDataTable();
            store().setBool(kFirstLaunchKey, true);
        }
        store().flush();
    }
}

std::string GameApplication::getStoreNotice() {
    const bool chinese = hop::getDeviceLanguage() == hop::Language::Chinese;
    switch (store().getOpenOutcome()) {
    case hop::KeyValueStore::OpenOutcome::Recovered:
        return chinese ? "存档已损坏，无法读取：已开始新的游戏，旧存档另存在数据文件夹中。"
                       : "Your saved game was damaged and could not be read. A new game has started; the old "
                         "file is kept in the data folder.";
    case hop::KeyValueStore::OpenOutcome::MemoryOnly:
        return chinese ? "无法保存进度：关闭游戏后，本次的进度将会丢失。"
                       : "Your progress cannot be saved on this device: it will be lost when the game closes.";
    default:
        return std::string();
    }
}

bool GameApplication::onLaunch() {
    // The platform made the view (960 x 1920, show-all) before the launch: its settings stay.
    if (!getDisplayView()) hop::log("GameApplication: no display view");
    hop::FileUtils::getInstance().setSearchPaths(
        {"Particle3D", "maps", "lang", "fonts", "music", "sounds", "shaders", "particles", "textures", "models"});
    hop::Director* director = hop::Director::getInstance();
    director->setAnimationInterval(1.0f / 60.0f);

    registerGameScenes();
    GameToast::install();
    const std::string name = getGameOption("--scene", "logo");
    hop::Scene* scene = nullptr;
    if (name != "logo" && SceneRegistry::getInstance().hasScene(name)) {
        // Started directly: the scene gets what the logo scene would have loaded.
        LogoScene::loadSharedData();
        scene = SceneRegistry::getInstance().createScene(name);
    }
    if (!scene) {
        if (name != "logo") hop::log("GameApplication: no scene [%s]; starting with the logo", name.c_str());
        scene = LogoScene::createScene();
    }
    if (!scene) {
        hop::logWarning("GameApplication: cannot create the first scene");
        return false;
    }
    director->runWithScene(scene);
    // Told on the first frame, over whichever scene runs first: the player must know that the
    // save was lost or will not last before they play on.
    const std::string notice = getStoreNotice();
    if (!notice.empty()) {
        scene->scheduleOnce([notice](float) { NativeBridge::getInstance()->showToast(notice.c_str()); }, 0.0f,
                            "store_notice");
    }
    return true;
}

// The platform writes the --set values after this, so they win over the defaults and the reset.
void GameApplication::onPrepareUserData() { prepareUserData(); }

void GameApplication::onEnterBackground() {
    hop::Director* director = hop::Director::getInstance();
    director->stopAnimation();
    if (UIManager::getInstance()->getGameId() == UIManager::GAME_UI_RUNNER)
        director->getEventDispatcher()->dispatchCustomEvent(EVENT_GAME_PAUSE);
    hop::AudioPlayer::getInstance().pauseAll();
}

void GameApplication::onEnterForeground() {
    hop::Director* director = hop::Director::getInstance();
    director->startAnimation();
    if (UIManager::getInstance()->getGameId() == UIManager::GAME_UI_GROUND)
        director->getEventDispatcher()->dispatchCustomEvent(EVENT_VELLOX_SHOW_ADA);
    hop::AudioPlayer::getInstance().resumeAll();
}
