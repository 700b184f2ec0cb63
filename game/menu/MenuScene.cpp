// The start screen's 3D world.
#include "menu/MenuScene.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/RoleManager.h"
#include "core/SceneRegistry.h"
#include "effects/RibbonTrail.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "menu/MainUI.h"
#include "runner/Runner.h"
#include "ui/UIManager.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/SkyBox.h"

#include <cmath>

namespace {

// Builds the start screen's 3D world and leads from it into one of the two game modes. init
// assembles the sea, stand, character and camera once, while onEnter and onExit set up and release
// the listener, sprite sheet and interface around each stay. update times the intro and then asks
// by event for the mode buttons, whose handlers call fadeOutMainScene or fadeOutGameScene. Both go
// through fadeToWhite, where m_isLeaving admits one departure at a time. The runner replaces this
// scene but the maze is pushed on top of it, and m_isMaze tells onExit and onEnter which of the
// two applies.
constexpr const char* kMusic = "menubg.mp3";
constexpr const char* kSheet = "main_ui.plist";
const hop::Vec3 kStandPosition(180.0f, 30.0f, 95.0f);
const hop::Vec3 kRunnerPosition(1.0f, 4.6f, 2.0f);
const hop::Vec3 kRunnerRotation(0.0f, -90.0f, 0.0f);
const hop::Vec3 kRibbonStart(-1100.0f, -35.0f, -800.0f);
constexpr float kPi = 3.14159265358979f;

/// The squash both jumps start with, and the way back to the stand scale in `backSeconds`.
hop::FiniteTimeAction* squash(float backSeconds) {
    // The first step takes 0.05 s, the same time that arc and the turns wait before they begin, so
    // the character is pressed down before it leaves the stand.
    return hop::Sequence::create({hop::EaseSineOut::create(hop::ScaleTo::create(0.05f, 0.1125f, 0.3f, MenuScene::kRunnerScale)),
                                  hop::EaseSineIn::create(hop::ScaleTo::create(backSeconds, MenuScene::kRunnerScale))});
}

/// After the squash's first step: up by `rise` and back down to `p`, each in `seconds`.
hop::FiniteTimeAction* arc(const hop::Vec3& p, float rise, float seconds, bool easeInDown) {
    // Both targets are absolute and fixed when the action is built, so the character lands exactly
    // on p. The whole arc lasts 0.05 + 2 * seconds: 0.55 s for the super jump (0.25) and 0.25 s
    // for the small one (0.1).
    hop::IntervalAction* down = hop::MoveTo::create(seconds, p);
    return hop::Sequence::create(
        {hop::Delay::create(0.05f), hop::EaseSineOut::create(hop::MoveTo::create(seconds, p + hop::Vec3(0.0f, rise, 0.0f))),
         easeInDown ? static_cast<hop::FiniteTimeAction*>(hop::EaseSineIn::create(down)) : hop::EaseSineOut::create(down)});
}

hop::Model* loadModel(const char* name) {
    hop::Model* model = hop::Model::create(name);
    if (!model) hop::logWarning("MenuScene: cannot load [%s]", name);
    return model;
}

// A piece of the menu's world whose model is missing is left out: an empty node keeps its place,
// so what hangs on it (the lights on the sea, the character on the stand) is still there.
hop::Node* pieceOrPlace(const char* name) {
    if (hop::Model* model = loadModel(name)) return model;
    hop::log("MenuScene: [%s] is left out of the menu", name);
    return hop::Node::create();
}

}  // namespace

hop::Scene* MenuScene::createScene() {
    MenuScene* layer = create();
    if (!layer) return nullptr;
    hop::Scene* scene = hop::Scene::create();
    scene->addChild(layer);
    return scene;
}

MenuScene* MenuScene::create() {
    return hop::createAutoreleased(new MenuScene(), [](MenuScene* layer) { return layer->init(); });
}

MenuScene::~MenuScene() = default;

bool MenuScene::init() {
    if (!hop::Layer::init()) return false;
    setAnchorPoint(hop::Vec2(0.0f, 0.0f));
    const hop::Size visible = hop::Director::getInstance()->getVisibleSize();

    // The cover starts opaque and fades away as the menu opens. The same layer is kept for
    // fadeToWhite, which brings it back on the way out.
    m_whiteLayer = hop::LayerColor::create(hop::Color4B(255, 255, 255, 255), visible.width, visible.height);
    if (m_whiteLayer) {
        addChild(m_whiteLayer, 3);
        m_whiteLayer->runAction(hop::EaseExponentialOut::create(hop::FadeOut::create(1.0f)));
    }

    if (hop::SkyBox* sky = hop::SkyBox::create("sky5.png")) {
        sky->setScale(1000.0f);
        sky->setCameraMask(kCameraFlag, true);
        sky->setGlobalZOrder(-1.0f);
        addChild(sky);
    } else {
        hop::logWarning("MenuScene: cannot load the sky [sky5.png]");
    }

    m_sea = pieceOrPlace("sea.c3b");
    m_seaPart1 = loadModel("sea1.c3b");
    m_seaPart2 = loadModel("sea2.c3b");
    m_seaPart3 = loadModel("sea3.c3b");
    if (m_seaPart1) m_seaPart1->setPosition3D(hop::Vec3(-123.0f, -29.0f, 0.0f));
    if (m_seaPart2) m_seaPart2->setPosition3D(hop::Vec3(-123.0f, -35.5f, -123.0f));
    if (m_seaPart3) m_seaPart3->setPosition3D(hop::Vec3(0.0f, -31.5f, -123.0f));
    // The parts hang on the sea, so its scale of 8 and its rotation apply to their offsets too:
    // -123 becomes 984 units in the world. A part that failed to load is skipped.
    for (hop::Model* part : {m_seaPart1, m_seaPart2, m_seaPart3}) {
        if (part) m_sea->addChild(part);
    }
    m_sea->setPosition3D(hop::Vec3(-580.0f, 0.0f, -390.0f));
    m_sea->setRotation3D(hop::Vec3(0.0f, 10.0f, 0.0f));
    m_sea->setScale(8.0f);
    addChild(m_sea);

    m_stand = pieceOrPlace("platform_stand.c3b");
    m_stand->setPosition3D(kStandPosition);
    addChild(m_stand);
    // MoveTo goes to absolute points, so the endless loop cannot drift. After the first pass the
    // stand swings between (181, 29, 95) and (180, 30, 95.6), 10 s each way, and carries the
    // character as its child.
    m_stand->runAction(hop::RepeatForever::create(hop::Sequence::create(
        {hop::EaseSineInOut::create(hop::MoveTo::create(10.0f, hop::Vec3(181.0f, 29.0f, 95.0f))),
         hop::EaseSineInOut::create(hop::MoveTo::create(10.0f, hop::Vec3(180.0f, 30.0f, 95.6f)))})));

    // A character whose model is gone is replaced by one that loads (and that one is stored).
    m_runner = createStandRunner(RoleManager::getInstance()->useLoadableRoleModel());
    if (m_runner) {
        m_stand->addChild(m_runner);
    } else {
        hop::log("MenuScene: no character model loads; the stand stays empty");
    }

    m_camera = hop::Camera::createPerspective(60.0f, visible.width / visible.height, 1.0f, 5000.0f);
    // The camera is the one piece init cannot do without; missing models, sky or character only
    // leave gaps.
    if (!m_camera) return false;
    // The offset (0, 43.30127, 25) is 50 units long and rises at 60 degrees, which puts the camera
    // at (200, 43.30127, 105).
    m_camera->setPosition3D(hop::Vec3(200.0f, 0.0f, 80.0f) + hop::Vec3(0.0f, 43.30127f, 25.0f));
    m_camera->lookAt(getPosition3D() + hop::Vec3(-50.0f, 0.0f, -50.0f), hop::Vec3(0.0f, 1.0f, 0.0f));
    m_camera->setCameraFlag(kCameraFlag);
    addChild(m_camera);

    m_sea->addChild(hop::AmbientLight::create(hop::Color3B(150, 150, 150)));
    m_sea->addChild(hop::DirectionalLight::create(hop::Vec3(-3.0f, -4.0f, -2.0f), hop::Color3B(158, 158, 158)));
    // The mask is handed down to children, so it is set after the sea parts, lights and character
    // have been attached.
    m_sea->setCameraMask(kCameraFlag, true);
    m_stand->setCameraMask(kCameraFlag, true);

    auto* touches = hop::EventListenerTouchOneByOne::create();
    // Touches are passed on, so the character's jump does not keep a tap from other listeners.
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [this](hop::Touch* touch, hop::Event* event) { return onTouchBegan(touch, event); };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    GameSound::play("rainbow.wav");
    // Started here and not in onEnter, because a return from the maze resumes the paused music
    // instead.
    playBackgroundMusic();
    return true;
}

Runner* MenuScene::createStandRunner(const std::string& model) {
    // The run's character, animated here by the menu itself (it never enters a state).
    Runner* runner = Runner::create(model);
    if (!runner) return nullptr;
    // The character sets its own mask because changeCharacter attaches a new one long after init
    // has masked the stand. Rotation, position and scale are relative to the stand.
    runner->setCameraMask(kCameraFlag, true);
    runner->setOpacity(255);
    runner->setRotation3D(kRunnerRotation);
    runner->setPosition3D(kRunnerPosition);
    runner->setScale(kRunnerScale);
    return runner;
}

// ---- Becoming active and leaving ------------------------------------------------------------------

void MenuScene::onEnter() {
    hop::Layer::onEnter();
    scheduleUpdate();
    // Still set from the departure, so the flag marks a return from the maze. The fade left the
    // cover opaque white, which is why its opacity is reset below.
    if (m_isMaze) {
        // Back from the maze: no second white flash, and the music goes on where it stopped.
        if (m_whiteLayer) {
            m_whiteLayer->stopAllActions();
            m_whiteLayer->setOpacity(0);
        }
        hop::AudioPlayer::getInstance().resume(m_musicId);
        m_isMaze = false;
    }
    // Opens fadeToWhite again; left set, it would refuse every later choice of a mode.
    m_isLeaving = false;
    // The sheet is loaded ahead of the interface, whose buttons look up their pictures as sprite
    // frames by name.
    hop::SpriteFrameCache::getInstance().loadSheet(kSheet, "main_ui.png");
    m_changeListener = hop::RefPtr<hop::EventListenerCustom>(hop::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_CHARACTER_MODEL_CHANGE, [this](hop::EventCustom* event) { changeCharacter(event); }));
    MainUI::registerClasses();
    UIManager* ui = UIManager::getInstance();
    // Makes this layer the manager's parent, which is how MainUI finds the menu scene.
    ui->init(this);
    ui->setGameUi(UIManager::GAME_UI_MENU);
    hop::KeyValueStore::getInstance().setString(KEY_RAINBOW_VALUE, "100");
}

void MenuScene::onExit() {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    // Under the maze the menu lives on: the music is only paused and its id kept for resume, and
    // the interface stays.
    if (m_isMaze) {
        audio.pause(m_musicId);
    } else {
        UIManager* ui = UIManager::getInstance();
        // If another scene has already become the manager's parent, the interface is no longer
        // this menu's to tear down.
        if (ui->getParent() == this) ui->destory();
        audio.stop(m_musicId);
        // playBackgroundMusic does nothing while it holds an id, so the id of stopped music has to
        // be dropped.
        m_musicId = hop::AudioPlayer::kInvalidId;
    }
    hop::SpriteFrameCache::getInstance().unloadSheet(kSheet);
    hop::Director::getInstance()->getEventDispatcher()->removeEventListener(m_changeListener.get());
    m_changeListener = hop::RefPtr<hop::EventListenerCustom>();
    unscheduleUpdate();
    hop::Layer::onExit();
}

// ---- Music and modes ------------------------------------------------------------------------------

void MenuScene::playBackgroundMusic() {
    // Keeps a second copy of the music from starting. While the id is invalid a call tries again,
    // which is what the sound button relies on when it switches sound on.
    if (m_musicId != hop::AudioPlayer::kInvalidId) return;
    m_musicId = GameSound::play(kMusic);
}

// Fades to white within a second and only then calls the given member function, so the scene
// changes behind a fully white screen.
void MenuScene::fadeToWhite(void (MenuScene::*then)()) {
    if (!m_whiteLayer) return;
    // One way out at a time: a second request during the fade would start the mode twice.
    if (m_isLeaving) return;
    m_isLeaving = true;
    // A fade-out may still be running from init or stayInMenu and would pull the opacity the other
    // way.
    m_whiteLayer->stopAllActions();
    m_whiteLayer->runAction(hop::Sequence::create(
        {hop::EaseExponentialOut::create(hop::FadeIn::create(1.0f)), hop::CallFunction::create([this, then] { (this->*then)(); })}));
}

void MenuScene::fadeOutMainScene() { fadeToWhite(&MenuScene::switchToMainScene); }

void MenuScene::fadeOutGameScene() { fadeToWhite(&MenuScene::switchToGameScene); }

void MenuScene::switchToMainScene() {
    SceneRegistry& scenes = SceneRegistry::getInstance();
    // An unregistered runner and one that fails to build both end as null and take the same way
    // back to the menu.
    hop::Scene* runner = scenes.hasScene("runner") ? scenes.createScene("runner") : nullptr;
    if (!runner) {
        hop::log("MenuScene: no runner scene in this build; the menu stays");
        stayInMenu();
        return;
    }
    hop::Director::getInstance()->replaceScene(runner);
}

void MenuScene::switchToGameScene() {
    const int level = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_MAZE_LEVEL));
    hop::Scene* maze = GameScene::createScene(level, GameController::MAZE_MODE_MENU);
    if (!maze) {
        hop::logWarning("MenuScene: cannot build the maze at level %d; the menu stays", level);
        // The maze button set this before the fade. Left on, a later start of the runner would be
        // treated as a maze visit, with music paused and interface kept.
        m_isMaze = false;
        stayInMenu();
        return;
    }
    // Pushing keeps this scene underneath, so onEnter runs again when the maze is popped.
    hop::Director::getInstance()->pushScene(maze);
}

// Undoes a fadeToWhite that led nowhere: departures are allowed again, the white fades off, and
// the event makes the mode buttons touchable again after the maze button switched them off.
void MenuScene::stayInMenu() {
    m_isLeaving = false;
    if (m_whiteLayer) m_whiteLayer->runAction(hop::EaseExponentialOut::create(hop::FadeOut::create(1.0f)));
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAIN_SHOW_MODE_BTN);
}

// ---- The intro ------------------------------------------------------------------------------------

void MenuScene::update(float dt) {
    if (!m_camera) return;
    if (m_introTime <= kIntroFlight) {
        // Set before the attempt, so a ribbon that cannot be created is not tried again each
        // frame.
        if (!m_ribbonTried) {
            m_ribbonTried = true;
            m_ribbonTrail = RibbonTrail::create("ribbontrail.png", 70.0f, 2000.0f);
            if (m_ribbonTrail) {
                m_ribbonTrail->setPosition3D(kRibbonStart);
                m_ribbonTrail->setCameraMask(kCameraFlag, true);
                addChild(m_ribbonTrail);
                if (m_ribbonTrail->getTrail()) m_ribbonTrail->getTrail()->addNode(m_ribbonTrail);
                // This is the whole way from the start to a point 25 below the camera: (200,
                // 18.30127, 105) - (-1100, -35, -800) = (1300, 53.30127, 905). The factor 0.5 in
                // the step below spreads it over 2 s.
                m_ribbonVelocity = (m_camera->getPosition3D() + hop::Vec3(0.0f, -25.0f, 0.0f)) - kRibbonStart;
            } else {
                hop::log("MenuScene: no intro ribbon; the intro keeps its time");
            }
        }
        // Until the delay has run out the ribbon waits and m_introTime stands still.
        m_introDelay -= dt;
        if (m_introDelay > 0.0f) return;
        // The cosine term sinks fastest, at 150 units per second, when m_introTime is 0.5 and
        // climbs as fast at 1.5, so dip and rise cancel out over 2 s.
        if (m_ribbonTrail) {
            // Over the flight the ribbon covers the velocity vector on an arc that dips and rises.
            const hop::Vec3 position = m_ribbonTrail->getPosition3D() + m_ribbonVelocity * dt * 0.5f -
                                       hop::Vec3(0.0f, std::cos((m_introTime - 0.5f) * kPi) * 150.0f * dt, 0.0f);
            m_ribbonTrail->setPosition3D(position);
            m_ribbonTrail->update(dt);
        }
        // Counted with or without a ribbon, so the mode buttons come at the same time either way.
        m_introTime += dt;
        return;
    }
    m_introTime += dt;
    if (!m_modeButtonsRequested) {
        m_modeButtonsRequested = true;
        hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAIN_SHOW_MODE_BTN);
    }
}

// ---- The character ----------------------------------------------------------------------------------

bool MenuScene::onTouchBegan(hop::Touch*, hop::Event*) {
    // A tap takes over from the intro: the timed request in update is dropped, and startGame sends
    // the event when the jump ends.
    m_modeButtonsRequested = true;
    // arc takes the current position as the landing point, so a second jump begun in the air would
    // leave the character hanging there.
    if (!m_isJumping) {
        runnerSuperJump();
        m_isJumping = true;
    }
    return true;
}

// The last step of the super jump. It starts no mode: it asks for the mode buttons and lets the
// next tap jump again.
void MenuScene::startGame() {
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAIN_SHOW_MODE_BTN);
    m_isJumping = false;
}

void MenuScene::runnerSuperJump() {
    if (!m_runner) return;
    // Two diameters of the character, with the scale turning its model radius into stand units. A
    // radius of 2 at a scale of 0.25 would give a rise of 2.
    const float rise = 4.0f * m_runner->getRadius() * m_runner->getScale();
    // Two turns overlap: one brings the character from its side-on pose to zero rotation by 0.2 s,
    // the other adds a full backward turn about x over 0.5 s.
    auto* turn = hop::Spawn::create(
        {hop::Sequence::create({hop::Delay::create(0.05f), hop::RotateTo::create(0.15f, hop::Vec3(0.0f))}),
         hop::EaseSineOut::create(hop::RotateBy::create(0.5f, hop::Vec3(-360.0f, 0.0f, 0.0f)))});
    // The spawn lasts as long as its longest part, the arc, so startGame runs after 0.55 s, once
    // the character has landed.
    m_runner->runAction(hop::Sequence::create(
        {hop::Spawn::create({squash(0.015f), turn, arc(m_runner->getPosition3D(), rise, 0.25f, true)}),
         hop::CallFunction::create([this] { startGame(); })}));
    GameSound::play("superjump.wav");
}

// The small hop that presents a newly chosen character: half the rise of the super jump, ending in
// the stand pose, with no event at its end.
void MenuScene::runnerJump() {
    if (!m_runner) return;
    const float rise = 2.0f * m_runner->getRadius() * m_runner->getScale();
    auto* turn = hop::Sequence::create({hop::Delay::create(0.05f), hop::RotateTo::create(0.1f, kRunnerRotation)});
    m_runner->runAction(hop::Spawn::create({squash(0.05f), turn, arc(m_runner->getPosition3D(), rise, 0.1f, false)}));
    GameSound::play("jump.wav");
}

void MenuScene::changeCharacter(hop::EventCustom*) {
    if (m_runner) {
        m_runner->removeFromParent(true);
        // The stand held the character, so the pointer is cleared before createStandRunner, which
        // may return null.
        m_runner = nullptr;
        // The super jump went with the old character and will never end on its own.
        m_isJumping = false;
    }
    const std::string model = RoleManager::getInstance()->getSelectRoleModel();
    m_runner = createStandRunner(model);
    if (!m_runner) {
        hop::logWarning("Change character model  %s failed", model.c_str());
        return;
    }
    // The new character joins the stand before it jumps, since its position and the arc are in the
    // stand's space.
    if (m_stand) m_stand->addChild(m_runner);
    runnerJump();
}
