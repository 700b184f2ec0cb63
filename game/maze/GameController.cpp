// The maze controller: one visit of the maze scene and the levels built in it.
#include "maze/GameController.h"

#include "core/AlisaMethod.h"
#include "core/GameConstants.h"
#include "core/NativeBridge.h"
#include "core/UtilityHelper.h"
#include "core/StoredCounter.h"
#include "maze/GroundGameUI.h"
#include "maze/GroundLayer.h"
#include "maze/LevelsManager.h"
#include "ui/UIManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/platform/Application.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/ParticleSystem.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/SkyBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// The camera flag and mask of the maze's 3D world.
constexpr uint16_t kMazeCameraFlag = 2;

// The direction is the curtain's, not the scene's: true brings the white sheet up to full opacity
// and hides the maze, false clears it away. Both branches are cast to IntervalAction because the
// conditional needs one common type. Each takes one second, fast at first and settling slowly.
hop::FiniteTimeAction* fade(bool in) {
    hop::IntervalAction* action = in ? static_cast<hop::IntervalAction*>(hop::FadeIn::create(1.0f))
                                     : static_cast<hop::IntervalAction*>(hop::FadeOut::create(1.0f));
    return hop::EaseExponentialOut::create(action);
}

}  // namespace

GameController* GameController::getInstance() {
    static GameController* instance = new GameController();
    return instance;
}

// Difficulty and mode are stored before anything is built, since randomLevel() reads the first and
// createMap() the second. The curtain and camera also precede the level: without a curtain the
// later transitions return at once, and createMap() aims the camera only if there is one.
bool GameController::init(hop::Node* sceneLayer, int difficulty, MAZE_MODE mode) {
    if (!sceneLayer) return false;
    m_sceneLayer = sceneLayer;
    m_difficulty = difficulty;
    m_mazeMode = mode;
    hop::Director* director = hop::Director::getInstance();
    const hop::Size visible = director->getVisibleSize();
    const hop::Vec2 origin = director->getVisibleOrigin();

    m_curtain = hop::LayerColor::create(hop::Color4B(255, 255, 255, 255), visible.width, visible.height);
    if (!m_curtain) return false;
    m_curtain->setPosition(origin);
    sceneLayer->addChild(m_curtain, 3);
    m_curtain->runAction(fade(false));

    m_camera = hop::Camera::createPerspective(90.0f, visible.width / visible.height, 1.0f, 5000.0f);
    if (!m_camera) return false;
    m_camera->setCameraFlag(kMazeCameraFlag);
    sceneLayer->addChild(m_camera);

    // With 40 levels a stored progress of 40 gives level 39. An empty catalogue makes the upper
    // bound -1, which the outer max lifts to 0.
    const int levels = LevelsManager::getInstance()->getMaxLevels();
    // The menu's progress may stand one past the last level once every level is won.
    m_currentLevel = mode == MAZE_MODE_MENU ? std::max(0, std::min(difficulty, levels - 1)) : randomLevel();
    // The two part ways from here: createMap() and changeToMap() move m_boardLevel, while
    // m_currentLevel keeps this value for the whole visit and is what the gold reward is computed
    // from.
    m_boardLevel = m_currentLevel;

    // The HUD goes up before the first board because createMap() dispatches
    // EVENT_MAZE_STONES_CHANGE, which a listener registered later would miss.
    GroundGameUI::registerClasses();
    UIManager::getInstance()->init(sceneLayer);
    UIManager::getInstance()->setGameUi(UIManager::GAME_UI_GROUND);

    hop::log("LEVEL:%d", m_currentLevel);
    createMap(false, m_currentLevel);

    hop::ParticleSystem* stars = hop::ParticleSystem::create("starfield.plist");
    if (!stars) {
        hop::logWarning("Load explosion particle system failed! file: starfield.plist");
        return false;
    }
    stars->setStartSize(5.0f);
    stars->setStartSizeVar(3.0f);
    stars->setGravity(hop::Vec2(-40.0f, 0.0f));
    sceneLayer->addChild(stars);

    sceneLayer->addChild(hop::AmbientLight::create(hop::Color3B(150, 150, 150)));
    sceneLayer->addChild(hop::DirectionalLight::create(hop::Vec3(-3.0f, -4.0f, -2.0f), hop::Color3B(158, 158, 158)));
    return true;
}

// Draws an offset of 0 to 4 and adds it to the start of a window of levels. The window begins at
// the difficulty unless it would reach the last level; then it is moved back to begin six levels
// before the catalogue's end. With 40 levels, difficulty 10 draws from 10 to 14, and difficulty 37
// starts from 34 instead.
int GameController::randomLevel() {
    int begin = m_difficulty;
    // A plain sum could overflow for a difficulty near the int limit and slip past the comparison
    // with the last level.
    int end = StoredCounter::saturatingAdd(m_difficulty, 4);
    const int levels = LevelsManager::getInstance()->getMaxLevels();
    if (levels - 1 <= end) {
        begin = levels - 6;
        end = levels - 1;
    }
    // The first weight is written as what the other four leave of 1, so changing one of them here
    // means changing it in both places.
    hop::RefPtr<AlisaMethod> sampler =
        AlisaMethod::create(static_cast<float>(1.0 - 0.2 - 0.1 - 0.1 - 0.1), 0.2f, 0.1f, 0.1f, 0.1f, -1.0f);
    if (!sampler) return 0;
    const int level = begin + sampler->getRandomIndex();
    HOP_ASSERT(level >= begin && level <= end, "pattern index must between patternBeginIndex and patternEndIndex");
    // A catalogue of fewer than six levels makes begin negative: with 3 levels it is -3, so
    // offsets 0 to 4 give -3 to 1, and the negative ones become level 0.
    return std::max(0, level);
}

// The `playing` flag goes straight to the board: startPaidReplay() passes true for a help replay,
// while the first level, a restart and a level select pass false. Without a sky no board is
// attempted, so getGroundLayer() can be null after this call.
void GameController::createMap(bool playing, int level) {
    if (!m_sceneLayer) return;
    m_boardLevel = level;
    // The old nodes belong to the scene layer, and these pointers do not keep them alive. They are
    // nulled on removal so that an early return below leaves null rather than a pointer to a freed
    // node.
    if (m_skyBox) {
        m_skyBox->removeFromParent();
        m_skyBox = nullptr;
    }
    if (m_groundLayer) {
        m_groundLayer->removeFromParent();
        m_groundLayer = nullptr;
    }
    hop::SkyBox* sky = hop::SkyBox::create(LevelsManager::getInstance()->getLevelSkyTextureName(level) + ".png");
    if (!sky) {
        hop::log("GameController: no sky box for level %d", level);
        return;
    }
    sky->setScale(1000.0f);
    sky->setCameraMask(kMazeCameraFlag, true);
    m_sceneLayer->addChild(sky);
    m_skyBox = sky;

    GroundLayer* board = GroundLayer::create(level, playing);
    if (!board) {
        hop::log("GameController: no board for level %d", level);
        return;
    }
    board->setCameraMask(kMazeCameraFlag, true);
    board->setAnchorPoint(hop::Vec2(0.0f, 0.0f));
    m_sceneLayer->addChild(board);
    m_groundLayer = board;
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAZE_STONES_CHANGE);

    // The distance scales with the board's radius r so that larger boards still fit: the camera
    // stands 2.5r up and about 1.77r back, so r = 100 gives 250 and 177. In a run it looks 15
    // units further along z than the centre, which shifts the board on the screen.
    if (m_camera) {
        const float r = board->getGroundRadius();
        const hop::Vec3 centre = board->getPosition3D() + board->getOffset();
        m_camera->setPosition3D(hop::Vec3(0.0f, 2.5f * r, 2.5f * r * 0.70710677f) + board->getOffset());
        m_camera->lookAt(m_mazeMode == MAZE_MODE_MENU ? centre : centre + hop::Vec3(0.0f, 0.0f, 15.0f),
                         hop::Vec3(0.0f, 1.0f, 0.0f));
        board->setCamera(m_camera);
    }
}

// The board level changes at once, before the fade, so the HUD can already name the coming level.
// The build waits in the middle of the sequence, when the curtain is opaque and the swap of boards
// cannot be seen.
void GameController::changeToMap(bool playing, int level) {
    if (!m_curtain) return;
    m_boardLevel = level;
    m_curtain->runAction(hop::Sequence::create(
        {fade(true), hop::CallFunction::create([this, playing, level] { createMap(playing, level); }), fade(false)}));
}

void GameController::restartLevel() {
    if (!m_sceneLayer) return;
    m_owedReplayPrice = 0;
    hop::log("GameController: restart level %d", m_boardLevel);
    createMap(false, m_boardLevel);
}

// The clamp matters once every level is won: 40 stored with 40 levels reads as 39. An empty
// catalogue gives 0.
int GameController::getReachedLevel() const {
    const int stored = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_MAZE_LEVEL));
    return std::max(0, std::min(stored, LevelsManager::getInstance()->getMaxLevels() - 1));
}

// With level 7 reached, a menu visit pays for 7 but not for 6. In a run the stored progress is not
// consulted.
bool GameController::isPayingLevel(int level) const {
    return m_mazeMode == MAZE_MODE_RUN || level >= getReachedLevel();
}

// The limit is the reached level, not the catalogue's end: asking for 12 with 7 reached plays 7.
// The event follows changeToMap() so that listeners calling getBoardLevel() get the new level.
void GameController::playLevel(int level) {
    if (!m_curtain) return;
    level = std::max(0, std::min(level, getReachedLevel()));
    m_owedReplayPrice = 0;
    changeToMap(false, level);
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAZE_CHANAGE_LEVEL);
}

// A negative price counts as 0, which onReplayStarted() treats as nothing owed.
void GameController::startPaidReplay(int level, int price) {
    m_owedReplayPrice = std::max(0, price);
    changeToMap(true, level);
}

void GameController::onReplayStarted() {
    if (m_owedReplayPrice <= 0) return;
    const int price = m_owedReplayPrice;
    // Cleared before the payment, so a second call for the same replay returns at the top and
    // takes nothing more.
    m_owedReplayPrice = 0;
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    const int gold = hop::parseLeadingInt(store.getString(KEY_USER_GOLD_NUM));
    // Checked when bought; a wallet that shrank since then is not driven below zero.
    store.setString(KEY_USER_GOLD_NUM, std::to_string(std::max(0, gold - price)));
    // Sent after the store is written, so a listener that reads the wallet sees the reduced sum:
    // 30 gold against a price of 50 leaves 0.
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GOLD_CHANGE);
}

void GameController::onReplayUnavailable() {
    m_owedReplayPrice = 0;
    hop::log("GameController: the help record of level %d plays nothing; no gold is taken", m_boardLevel);
    NativeBridge::getInstance()->showToast(UtilityHelper::getLocalString("TEXT_NO_SOLUTION").c_str());
}

// Both ways out end in popMazeScene(); where the player lands depends on the scene beneath this
// one on the director's stack, not on which of the two was called.
void GameController::switchToRainbowRun() {
    if (!m_curtain) return;
    m_curtain->runAction(hop::Sequence::create({fade(true), hop::CallFunction::create([this] { switchToMainScene(); })}));
}

void GameController::switchToMenu() {
    if (!m_curtain) return;
    m_curtain->runAction(hop::Sequence::create({fade(true), hop::CallFunction::create([this] { switchToMenuScene(); })}));
}

void GameController::switchToMainScene() { popMazeScene(); }

void GameController::switchToMenuScene() { popMazeScene(); }

void GameController::popMazeScene() {
    hop::Director* director = hop::Director::getInstance();
    if (director->getSceneCount() > 1) {
        director->popScene();
        return;
    }
    // Started on its own (--scene maze): nothing to go back to, so the app ends.
    hop::log("GameController: the maze scene was the only scene; the app ends");
    if (hop::Application* app = hop::Application::getInstance()) app->quit(0);
}

// Level 12 gives 144 * 0.3 = 43.2, floored to 43 and cut to 40; adding 48 and 10 makes 98. The
// clamp comes before the cast because converting a double outside the int range is undefined.
int GameController::getCurrentGoldReward() {
    // In doubles, held at the int range: a level near the limit would overflow n * n at once.
    const double n = m_currentLevel;
    const double most = std::numeric_limits<int>::max();
    double a = std::floor(std::min(n * n * 0.3, most));
    a -= std::fmod(a, 10.0);
    const int reward = static_cast<int>(std::max(-most, std::min(a + 4.0 * n + 10.0, most)));
    hop::log("goldreward:%d", reward);
    return reward;
}

void GameController::update(float) {}

// The controller outlives the visit, so whatever points into the scene must be dropped here. The
// children go first, while the layer pointer is still set; the null curtain and layer then make
// late calls such as changeToMap() or restartLevel() return early. The level numbers, difficulty
// and mode keep their values until the next init().
void GameController::destroy() {
    m_owedReplayPrice = 0;
    m_lastStars = 0;
    if (m_sceneLayer) m_sceneLayer->removeAllChildren();
    m_sceneLayer = nullptr;
    m_skyBox = nullptr;
    m_groundLayer = nullptr;
    m_camera = nullptr;
    m_curtain = nullptr;
    UIManager::getInstance()->destory();
}
