// The run: building and tearing down, game state, difficulty, camera, maze levels and the menu.
#include "runner/RunController.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/RoleManager.h"
#include "core/SceneRegistry.h"
#include "core/UtilityHelper.h"
#include "effects/RibbonTrail.h"
#include "runner/GameUI.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "ui/UIManager.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ParticleSystem3D.h"
#include "engine/scene3d/SkyBox.h"

namespace {

/// The camera stands 40·√3 above and 40 behind the runner's place.
const hop::Vec3 kCameraOffset(0.0f, 69.28203f, 40.0f);

// One second of fade with an exponential ease-out, so most of the change happens at the start. In
// covers the screen with white before a scene change; out uncovers the run again.
hop::FiniteTimeAction* flash(bool in) {
    hop::IntervalAction* fade = in ? static_cast<hop::IntervalAction*>(hop::FadeIn::create(1.0f))
                                   : static_cast<hop::IntervalAction*>(hop::FadeOut::create(1.0f));
    return hop::EaseExponentialOut::create(fade);
}

}  // namespace

RunController* RunController::getInstance() {
    static RunController* instance = new RunController();
    return instance;
}

// Each step that fails returns at once and leaves the members after it null, which is why the
// other methods test the references they use. The order matters: the runner needs the terrain
// layer as its parent, and the camera is placed from both.
bool RunController::init(hop::Node* host) {
    if (!host) return false;
    m_host = host;
    m_initDifficultLevel = getDifficultLevel();
    initColors();
    hop::Director* director = hop::Director::getInstance();
    const hop::Size visible = director->getVisibleSize();

    m_flashLayer = hop::LayerColor::create(hop::Color4B(255, 255, 255, 255), visible.width, visible.height);
    if (!m_flashLayer) return false;
    m_flashLayer->setPosition(director->getVisibleOrigin());
    // Order 3 puts the white layer above the host's children added with the default order. It
    // stays there for the whole run, since switchToVellox, switchToMenu and reset fade this same
    // layer.
    host->addChild(m_flashLayer, 3);
    m_flashLayer->runAction(flash(false));

    hop::SkyBox* sky = hop::SkyBox::create("sky4.png");
    if (!sky) {
        hop::log("RunController: no sky box [sky4.png]");
        return false;
    }
    sky->setScale(1000.0f);
    // The sky, clouds, terrain, runner, rainbow and explosions carry this flag, which ties them to
    // the perspective camera made below.
    sky->setCameraMask(hop::CAMERA_FLAG_USER1);
    sky->setGlobalZOrder(-1.0f);
    host->addChild(sky);

    if (!initCloud()) return false;

    m_terrainLayer = TerrainLayer::create();
    if (!m_terrainLayer) {
        hop::logWarning("RunController: the terrain layer cannot be made");
        return false;
    }
    m_terrainLayer->setCameraMask(hop::CAMERA_FLAG_USER1);
    m_terrainLayer->setAnchorPoint(hop::Vec2(0.0f, 0.0f));
    host->addChild(m_terrainLayer);

    m_runner = Runner::create(RoleManager::getInstance()->getDefaultRoleModel());
    if (!m_runner) return false;
    m_runner->setCameraMask(hop::CAMERA_FLAG_USER1);
    m_terrainLayer->addChild(m_runner);
    m_runner->setFakeShadow(m_terrainLayer);
    m_runner->fadeIn();

    m_camera = hop::Camera::createPerspective(60.0f, visible.width / visible.height, 1.0f, 5000.0f);
    if (!m_camera) return false;
    // getCameraPosition falls back to the bare offset while the terrain layer or runner is
    // missing, so the camera is placed only after both exist.
    m_camera->setPosition3D(getCameraPosition());
    const hop::Vec3 target(m_terrainLayer->getPositionX(), m_terrainLayer->getPositionY(), m_runner->getPositionZ());
    // Looks at a point 30 ahead of the runner, forward being negative z. With the runner at z 0
    // and the terrain layer at the origin, the camera at height 69.28 and z 40 aims at z -30: 70
    // along and 69.28 down, about 45 degrees. Later moves change only its position, so this angle
    // stays.
    m_camera->lookAt(target + hop::Vec3(0.0f, 0.0f, -30.0f), hop::Vec3(0.0f, 1.0f, 0.0f));
    m_terrainLayer->addChild(m_camera);
    m_camera->setCameraFlag(hop::CAMERA_FLAG_USER1);

    hop::AmbientLight* ambient = hop::AmbientLight::create(hop::Color3B(150, 150, 150));
    // There are two pairs of lights. Flag 1 lights the clouds, whose light mask is 1, and keeps
    // its brightness; the pair with flag 2 holds m_tintLight, which rainbow mode darkens.
    ambient->setLightFlag(1);
    host->addChild(ambient);
    hop::DirectionalLight* direction =
        hop::DirectionalLight::create(hop::Vec3(-2.0f, -4.0f, -3.0f), hop::Color3B(158, 158, 158));
    direction->setLightFlag(1);
    host->addChild(direction);
    m_tintLight = hop::AmbientLight::create(hop::Color3B(150, 150, 150));
    m_tintLight->setLightFlag(2);
    host->addChild(m_tintLight);
    m_directionLight2 = hop::DirectionalLight::create(hop::Vec3(-2.0f, -4.0f, -3.0f), hop::Color3B(158, 158, 158));
    m_directionLight2->setLightFlag(2);
    host->addChild(m_directionLight2);

    GameUI::registerClasses();
    UIManager::getInstance()->init(host);
    UIManager::getInstance()->setGameUi(UIManager::GAME_UI_RUNNER);

    setGameState(GAME_STATE_STOPPED);
    const char* music = hop::randomInt(0, 1) == 0 ? "mainbg.mp3" : "mainbg1.mp3";
    // The id is kept because pausing for a maze level or a speed-up, resuming and stopping all
    // address the music by it.
    m_bgMusicId = GameSound::play(music);
    return true;
}

void RunController::setGameState(RunnerGameState state) {
    // Makes a loss count once: a second GAME_STATE_LOST in a row sends no second event.
    if (state == m_gameState) return;
    // Stored before the event goes out, so a listener that asks for the state already gets the new
    // one.
    m_gameState = state;
    if (state == GAME_STATE_LOST) {
        hop::log("gameOver");
        hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_RUNNER_LOSE);
    }
}

// ---- Difficulty levels -------------------------------------------------------------------------

int RunController::getDifficultLevel() {
    // Read from the store on each call; the member only keeps the last value read or set.
    m_currentDifficultLevel = hop::KeyValueStore::getInstance().getInt(KEY_LAST_REACH_DIFFICULT_LEVEL);
    return m_currentDifficultLevel;
}

void RunController::setDifficultLevel(int level) {
    m_currentDifficultLevel = level;
    hop::KeyValueStore::getInstance().setString(KEY_LAST_REACH_DIFFICULT_LEVEL, std::to_string(level));
    hop::log("Current Difficult Level %d", level);
    // The maximum only rises here: with 7 stored, level 5 leaves it at 7 and level 9 makes it 9.
    if (getMaxDifficultLevel() < level) setMaxDifficultLevel(level);
}

int RunController::getMaxDifficultLevel() {
    m_maxDifficultLevel = hop::KeyValueStore::getInstance().getInt(KEY_MAX_REACH_DIFFICULT_LEVEL);
    return m_maxDifficultLevel;
}

void RunController::setMaxDifficultLevel(int level) {
    m_maxDifficultLevel = level;
    hop::KeyValueStore::getInstance().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, std::to_string(level));
    hop::log("Max reach Difficult Level %d", level);
}

// ---- Camera and frame --------------------------------------------------------------------------

hop::Vec3 RunController::getCameraPosition() const {
    if (!m_terrainLayer || !m_runner) return kCameraOffset;
    return hop::Vec3(m_terrainLayer->getPositionX(), m_terrainLayer->getPositionY(), m_runner->getPositionZ()) +
           kCameraOffset;
}

void RunController::cameraTrackPlayer() {
    if (!m_runner || !m_camera) return;
    m_camera->runAction(hop::EaseSineOut::create(hop::MoveTo::create(0.4f, getCameraPosition())));
    // At rest the camera is exactly 40 behind the runner. A forward hop of 8 makes the gap 48
    // before the glide has moved it, so the clouds are updated; a sideways hop leaves 40 and does
    // not.
    if (m_camera->getPositionZ() - m_runner->getPositionZ() > 40.0f) updateCloud();
}

void RunController::update(float dt) {
    if (m_terrainLayer) m_terrainLayer->update(dt);
    // The trail is advanced only while the flag is set, so it gets no more updates once
    // checkRainbowIsShowOrHide has begun the ending.
    if (m_rainbow && m_rainbowShown) m_rainbow->update(dt);
    if (m_runner) {
        m_runner->update(dt);
        // Runs after the runner's update, so the distance is measured from its place in this
        // frame.
        checkRainbowIsShowOrHide();
    }
}

// ---- Maze levels, revive, menu, tear-down ------------------------------------------------------

void RunController::switchToVellox() {
    if (!m_flashLayer) return;
    // The scene changes in the callback, when the screen is fully white. The callback may hold
    // this because the controller is never destroyed.
    m_flashLayer->runAction(
        hop::Sequence::create({flash(true), hop::CallFunction::create([this] { switchToGameScene(); })}));
}

void RunController::switchToGameScene() {
    hop::Scene* maze = SceneRegistry::getInstance().createLevelScene("checkpoint_maze", getDifficultLevel());
    if (!maze) {
        hop::logWarning("RunController: the maze level cannot be made; the run stays stopped");
        return;
    }
    // Must be set before the push: MainScene::onExit reads it to decide whether to destroy the
    // run, and MainScene::onEnter to choose reset over init. Set too late, the run would be torn
    // down under the maze level.
    m_inVellox = true;
    hop::AudioPlayer::getInstance().pause(m_bgMusicId);
    hop::Director::getInstance()->pushScene(maze);
}

void RunController::reset() {
    // From here on, leaving the runner scene tears the run down again.
    m_inVellox = false;
    if (m_flashLayer) m_flashLayer->runAction(flash(false));
    if (m_terrainLayer) m_terrainLayer->reset();
    if (m_runner) m_runner->fadeIn();
    if (m_camera) {
        // Drops any glide left from before the maze level, so that it does not pull against the
        // new one.
        m_camera->stopAllActions();
        cameraTrackPlayer();
    }
    if (m_host) {
        UIManager::getInstance()->init(m_host);
        UIManager::getInstance()->setGameUi(UIManager::GAME_UI_RUNNER);
    }
    hop::AudioPlayer::getInstance().resume(m_bgMusicId);
    GameSound::play("fadeout.wav");
}

void RunController::revive() {
    if (!m_runner) return;
    // Sped up at once, not after the darkening as with the skill button. showRainbow refuses a
    // sped-up runner, so a revive goes through showReviveRainbow.
    m_runner->setSpeedUp(true);
    m_runner->fadeIn();
    showReviveRainbow();
}

void RunController::switchToMenu() {
    if (!m_flashLayer) return;
    m_flashLayer->runAction(
        hop::Sequence::create({flash(true), hop::CallFunction::create([this] { switchToMenuScene(); })}));
}

void RunController::switchToMenuScene() {
    hop::Scene* menu = SceneRegistry::getInstance().createScene("menu");
    // Replacing the scene makes MainScene leave the screen, and its onExit then calls destroy, as
    // m_inVellox is false.
    if (menu) hop::Director::getInstance()->replaceScene(menu);
}

// Also works after an init that stopped half-way, since the node references are tested before use.
void RunController::destroy() {
    // Whether or not a rainbow node is left: the next run starts with the rainbow off and no loop.
    stopRunSounds();
    UIManager::getInstance()->destory();
    removeRainbowNode();
    // The terrain layer is emptied first: the runner and the birds remove their shadows from it
    // when they go, which must not happen while the layer itself is being destroyed.
    if (m_terrainLayer) m_terrainLayer->removeAllChildren();
    if (m_host) m_host->removeAllChildren();
    // The nodes were owned by the tree just emptied, so the plain pointers must not outlive this
    // call.
    forgetRun();
}

void RunController::onHostGone(hop::Node* host) {
    // After a normal destroy m_host is null, so the layer's destructor changes nothing here. A
    // layer that is not the current host cannot end another layer's run either.
    if (!host || host != m_host) return;
    stopRunSounds();
    // The host's children are still whole: empty the terrain layer while it is (see destroy()).
    if (m_terrainLayer) m_terrainLayer->removeAllChildren();
    forgetRun();
}

void RunController::stopRunSounds() {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    audio.stop(m_bgMusicId);
    audio.stop(m_speedUpSoundId);
    // Clearing the ids keeps the next run from stopping or resuming a sound by an old number.
    m_bgMusicId = hop::AudioPlayer::kInvalidId;
    m_speedUpSoundId = hop::AudioPlayer::kInvalidId;
    m_rainbowShown = false;
}

void RunController::removeRainbowNode() {
    if (!m_rainbow) return;
    // The band lets go of the node while it still exists; removeFromParent may destroy it, as the
    // controller holds no reference of its own.
    if (m_rainbow->getTrail()) m_rainbow->getTrail()->removeNode(m_rainbow);
    m_rainbow->removeFromParent();
    m_rainbow = nullptr;
}

// Releases nothing, it only clears pointers and flags. Both callers run stopRunSounds first,
// because the sound ids are not touched here.
void RunController::forgetRun() {
    m_host = nullptr;
    m_terrainLayer = nullptr;
    m_runner = nullptr;
    m_camera = nullptr;
    m_clouds = {};
    m_flashLayer = nullptr;
    m_rainbow = nullptr;
    m_tintLight = nullptr;
    m_directionLight2 = nullptr;
    m_inVellox = false;
    m_rainbowShown = false;
    m_gameState = GAME_STATE_STOPPED;
}

// ---- Colours, clouds, explosions ---------------------------------------------------------------

void RunController::initColors() {
    m_colors[0] = UtilityHelper::randomRedColor();
    m_colors[1] = UtilityHelper::randomOrangeColor();
    m_colors[2] = UtilityHelper::randomYellowColor();
    m_colors[3] = UtilityHelper::randomGreenColor();
    m_colors[4] = UtilityHelper::randomCyanColor();
    m_colors[5] = UtilityHelper::randomBlueColor();
    m_colors[6] = UtilityHelper::randompurpleColor();
    // The spare colour, returned by getRandomColorByIndex for an index outside 0 to 6.
    m_colors[7] = UtilityHelper::randomColor(650, 10);
}

hop::Color3B RunController::getRandomColorByIndex(int index) const {
    if (index < 0 || index > 6) {
        HOP_ASSERT(false, "index must between 0-6");
        return m_colors[7];
    }
    return m_colors[static_cast<size_t>(index)];
}

bool RunController::initCloud() {
    static const float kZ[3] = {-200.0f, -400.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        hop::Model* cloud = hop::Model::create("cloud.c3b");
        if (!cloud) {
            hop::logWarning("RunController: cannot load [cloud.c3b]");
            return false;
        }
        cloud->setCameraMask(hop::CAMERA_FLAG_USER1);
        cloud->setLightMask(1);
        cloud->setPosition3D(hop::Vec3(0.0f, -80.0f, kZ[i]));
        cloud->setScale3D(hop::Vec3(2.5f));
        cloud->setForceDepthWrite(true);
        // Only the first cloud starts visible. The other two wait transparent until updateCloud
        // fades them in.
        if (i > 0) {
            cloud->setOpacity(0);
            cloud->setRotation3D(hop::Vec3(0.0f, 180.0f, 0.0f));
        }
        m_host->addChild(cloud);
        m_clouds[static_cast<size_t>(i)] = cloud;
    }
    return true;
}

// Keeps three clouds going as an endless row by moving the one left behind to the front. With A at
// -200, B at -400 and C at 0, a runner at -200 sends C to -600, which is 200 beyond B.
void RunController::updateCloud() {
    if (!m_runner || !m_clouds[0] || !m_clouds[1] || !m_clouds[2]) return;
    const float z = m_runner->getPositionZ();
    const float r = m_terrainLayer ? m_terrainLayer->getCellBaseRadius() : 4.0f;
    // The cycle C -> A -> B -> C, each cloud 200 ahead of the one before it.
    for (int x = 0; x < 3; ++x) {
        hop::Model* cloud = m_clouds[static_cast<size_t>(x)];
        hop::Model* behind = m_clouds[static_cast<size_t>((x + 2) % 3)];
        hop::Model* ahead = m_clouds[static_cast<size_t>((x + 1) % 3)];
        const float cloudZ = cloud->getPositionZ();
        // Matches when the runner stands exactly level with the cloud or 2r before it: for a cloud
        // at -200 and r = 4, at -200 and at -192. A second match sets the same place again.
        if (z == cloudZ || z == cloudZ + 2.0f * r) {
            behind->setPosition3D(ahead->getPosition3D() + hop::Vec3(0.0f, 0.0f, -200.0f));
            behind->setOpacity(0);
        } else if (z > cloudZ && z < behind->getPositionZ()) {
            // Five calls bring a transparent cloud to full opacity, 5 x 51 = 255. Without the
            // limit, 255 + 51 = 306 would wrap to 50 in eight bits.
            ahead->setOpacity(static_cast<uint8_t>(std::min(255, ahead->getOpacity() + 51)));
        }
    }
}

// Uses m_host untested; both callers check it first.
void RunController::addExplosion(const hop::Vec3& position) {
    hop::ParticleSystem3D* explosion = hop::ParticleSystem3D::create("explosionSystem.pu");
    if (!explosion) return;
    explosion->setCameraMask(hop::CAMERA_FLAG_USER1);
    explosion->setPosition3D(position);
    m_host->addChild(explosion);
    explosion->start();
}

void RunController::addPlayerExplosion() {
    if (!m_runner || !m_host) return;
    addExplosion(m_runner->getPosition3D());
    // Hidden, not removed: revive goes on with this same node.
    m_runner->setOpacity(0);
}

void RunController::addDecoratorExplosion(const hop::Vec3& position) {
    if (!m_host) return;
    addExplosion(position);
}

// ---- Rainbow mode ------------------------------------------------------------------------------

void RunController::showRainbow() {
    // The two tests cover different moments. In the first second the flag is set but the runner is
    // not yet sped up; in the last second the flag is off but the speed-up still holds.
    if (m_rainbowShown || !m_host || !m_runner || m_runner->isSpeedUp() || m_runner->getState() != Runner::Idle) {
        return;
    }
    startRainbow();
}

void RunController::showReviveRainbow() {
    if (!m_host || !m_runner) return;
    startRainbow();
}

void RunController::startRainbow() {
    // Made before the old rainbow is touched, so a failure here leaves that one running.
    RibbonTrail* rainbow = RibbonTrail::create("ribbontrail.png", 42.0f, 3000.0f);
    if (!rainbow) return;
    if (m_rainbow) {
        // A revive while the last rainbow still shows or fades: that one goes without ending the
        // speed-up, and the tint starts again from the full light.
        removeRainbowNode();
        if (m_tintLight) {
            // Also cancels a waiting hideRainbow, which would otherwise remove the new rainbow and
            // end the new speed-up. The colour is reset because TintBy works relative to the
            // current one.
            m_tintLight->stopAllActions();
            m_tintLight->setColor(hop::Color3B(150, 150, 150));
        }
    }
    m_rainbow = rainbow;
    rainbow->setPosition3D(hop::Vec3(0.0f, 20.0f, m_runner->getPositionZ() - 500.0f));
    rainbow->setCameraMask(hop::CAMERA_FLAG_USER1);
    m_host->addChild(rainbow);
    if (hop::BillboardChain* band = rainbow->getTrail()) {
        band->addNode(rainbow);
        // The band is additive and lies over the whole track: writing depth it would hide the
        // explosions of the birds and planes the sped-up runner smashes under it.
        band->setDepthWrite(false);
    }
    // Starts 500 ahead of the runner and sweeps back past it. For a runner standing at z 0 it goes
    // from -500 to 3100 and passes the limit of 3000 after about 8.5 of the 10 seconds; a runner
    // moving forward gets there sooner.
    rainbow->runAction(hop::EaseSineOut::create(hop::MoveBy::create(10.0f, hop::Vec3(0.0f, 0.0f, 3600.0f))));
    if (m_tintLight) {
        // The light goes from 150 to 0 in one second, and only then do the speed-up and its sound
        // start.
        m_tintLight->runAction(hop::Sequence::create(
            {hop::EaseSineIn::create(hop::TintBy::create(1.0f, -150, -150, -150)), hop::CallFunction::create([this] {
                 if (m_runner) m_runner->setSpeedUp(true);
                 pauseBgMusic();
             })}));
        GameSound::play("rainbowin.wav");
    }
    m_rainbowShown = true;
}

void RunController::checkRainbowIsShowOrHide() {
    if (!m_rainbowShown || !m_rainbow || !m_runner || !m_runner->isSpeedUp()) return;
    if (m_rainbow->getPositionZ() - m_runner->getPositionZ() < 3000.0f) return;
    GameSound::play("rainbowout.wav");
    if (m_tintLight) {
        // Gives back the 150 taken at the start. The speed-up lasts through this second and ends
        // in hideRainbow.
        m_tintLight->runAction(
            hop::Sequence::create({hop::EaseSineOut::create(hop::TintBy::create(1.0f, 150, 150, 150)),
                                   hop::CallFunction::create([this] { hideRainbow(); })}));
    }
    // Turned off at once, not in hideRainbow, or the next frame would start the ending again.
    m_rainbowShown = false;
}

void RunController::hideRainbow() {
    removeRainbowNode();
    if (m_runner) {
        m_runner->setSpeedUp(false);
        resumeBgMusic();
    }
}

void RunController::pauseBgMusic() {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    // Paused, not stopped, so that resumeBgMusic can go on with the same id.
    audio.pause(m_bgMusicId);
    audio.stop(m_speedUpSoundId);  // never two loops, whose first could no longer be stopped
    m_speedUpSoundId = GameSound::play("speedup.wav");
}

void RunController::resumeBgMusic() {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    audio.stop(m_speedUpSoundId);
    m_speedUpSoundId = hop::AudioPlayer::kInvalidId;
    audio.resume(m_bgMusicId);
}
