// The runner mode's character and its hops.
#include "runner/Runner.h"

#include "core/GameSound.h"
#include "core/UtilityHelper.h"
#include "effects/RibbonTrail.h"
#include "runner/RunController.h"
#include "runner/TerrainCell.h"
#include "runner/TerrainLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene3d/Model.h"

#include <cmath>

namespace {

/// The terrain layer of the run, without which nothing moves.
TerrainLayer* terrainLayer() { return RunController::getInstance()->getTerrainLayer(); }

// The side and forward hops call this for their arguments before playHop() tests for a terrain
// layer, so it must cope with none. The fallback radius then goes unused, because playHop()
// returns at once.
float cellRadius() {
    TerrainLayer* terrain = terrainLayer();
    return terrain ? terrain->getCellBaseRadius() : 4.0f;
}

}  // namespace

Runner* Runner::create(const std::string& modelFile) {
    Runner* runner = hop::createAutoreleased(new Runner(), [&](Runner* r) {
        return r->init() && r->initWithFile(modelFile);
    });
    if (!runner) {
        hop::logWarning("Runner: cannot load the model [%s]", modelFile.c_str());
        return nullptr;
    }
    // Measured before setScale(), so m_radius is in unscaled units and setFakeShadow() has to
    // multiply it by the scale.
    runner->setContentSize(runner->getBoundingBox().size);
    runner->m_radius = runner->getContentSize().width * 0.5f;
    runner->setPositionY(kStandY);
    runner->setOpacity(0);
    runner->setScale(kScale);
    runner->addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
    runner->setLightMask(1);
    return runner;
}

Runner::~Runner() {
    if (m_ribbonTrail) {
        // The trail keeps this runner as a node to follow, so it is detached while the trail is
        // still held; release() then gives up the reference taken in setRibbonTrail().
        if (m_ribbonTrail->getTrail()) m_ribbonTrail->getTrail()->removeNode(this);
        m_ribbonTrail->removeFromParent();
        m_ribbonTrail->release();
    }
    UtilityHelper::releaseFakeShadow(m_fakeShadow);
}

// Asking for the current state returns early, so the same hop cannot restart until checkSafe() has
// brought the runner back to Idle. m_state already holds the new state when the entry action runs.
void Runner::setState(RunnerState state) {
    if (state == m_state) return;
    switch (m_state) {
    case Idle: onExitIdle(); break;
    case MoveLeft: onExitMoveLeft(); break;
    case MoveRight: onExitMoveRight(); break;
    case MoveForward: onExitMoveForward(); break;
    case MoveSuperJump: onExitMoveSuperJump(); break;
    case MoveJumpLocal: onExitMoveJumpLocal(); break;
    case MoveDrop: onExitMoveDrop(); break;
    case Death: onExitDeath(); break;
    default: break;
    }
    m_state = state;
    switch (state) {
    case Idle: onEnterIdle(); break;
    case MoveLeft: onEnterMoveLeft(); break;
    case MoveRight: onEnterMoveRight(); break;
    case MoveForward: onEnterMoveForward(); break;
    case MoveSuperJump: onEnterMoveSuperJump(); break;
    case MoveJumpLocal: onEnterMoveJumpLocal(); break;
    case MoveDrop: onEnterMoveDrop(); break;
    case Death: onEnterDeath(); break;
    default: break;
    }
}

// ---- Hops ------------------------------------------------------------------------------------

void Runner::runHop(hop::FiniteTimeAction* action) {
    // The landing check is chained behind the whole hop, so it runs once the longest of the
    // parallel parts has ended.
    hop::FiniteTimeAction* whole =
        hop::Sequence::create({action, hop::CallFunction::create([this] { checkSafe(); })});
    // The speed is fixed when the hop starts; a change of m_speedUp in mid-air affects only the
    // check at landing.
    if (m_speedUp) {
        runAction(hop::Speed::create(whole, 2.0f));
    } else {
        runAction(whole);
    }
}

// Squash, turn and arc run side by side. The arc waits 0.05 s for the squash, then rises and falls
// for 0.1 s each, 0.25 s in all, or 0.125 s when sped up. The whole step is covered during the
// rise and the fall is vertical: with r = 4, a left hop from (0, 4.8, 0) peaks at (-8, 10.8, 0)
// and lands at (-8, 4.8, 0).
void Runner::playHop(float dx, float dz, float squashY, const hop::Vec3* turn, float turnSeconds, bool easeTurn) {
    if (!terrainLayer()) return;
    const float r = cellRadius();
    const hop::Vec3 p = getPosition3D();
    GameSound::play("jump.wav");
    std::vector<hop::FiniteTimeAction*> parts;
    parts.push_back(hop::Sequence::create({hop::EaseSineOut::create(hop::ScaleTo::create(0.05f, kScale, squashY, kScale)),
                                           hop::EaseSineIn::create(hop::ScaleTo::create(0.05f, kScale))}));
    if (turn) {
        hop::IntervalAction* rotate = hop::RotateTo::create(turnSeconds, *turn);
        parts.push_back(hop::Sequence::create(
            {hop::Delay::create(0.05f), easeTurn ? static_cast<hop::FiniteTimeAction*>(hop::EaseSineOut::create(rotate))
                                                 : static_cast<hop::FiniteTimeAction*>(rotate)}));
    }
    parts.push_back(hop::Sequence::create(
        {hop::Delay::create(0.05f),
         hop::EaseSineOut::create(hop::MoveTo::create(0.1f, p + hop::Vec3(dx, 1.5f * r, dz))),
         hop::EaseSineOut::create(hop::MoveTo::create(0.1f, p + hop::Vec3(dx, 0.0f, dz)))}));
    runHop(hop::Spawn::create(parts));
}

void Runner::onEnterMoveLeft() {
    const hop::Vec3 turn(0.0f, 90.0f, 0.0f);
    playHop(-2.0f * cellRadius(), 0.0f, 0.3f, &turn, 0.2f, true);
    // Kept for the super jump, which reads it to choose the yaw of its somersault.
    m_facing = 1;
}

void Runner::onEnterMoveRight() {
    const hop::Vec3 turn(0.0f, -90.0f, 0.0f);
    playHop(2.0f * cellRadius(), 0.0f, 0.3f, &turn, 0.2f, true);
    m_facing = 2;
}

void Runner::onEnterMoveForward() {
    const hop::Vec3 turn(0.0f, 0.0f, 0.0f);
    playHop(0.0f, -2.0f * cellRadius(), 0.3f, &turn, 0.1f, false);
    m_facing = 0;
}

void Runner::onEnterMoveJumpLocal() { playHop(0.0f, 0.0f, 0.3375f, nullptr, 0.0f, false); }

void Runner::onEnterMoveSuperJump() {
    if (!terrainLayer()) return;
    const float r = cellRadius();
    const hop::Vec3 p = getPosition3D();
    GameSound::play("superjump.wav");
    // Ends any hop still running together with its chained checkSafe(), which would otherwise set
    // the runner to Idle in the middle of this jump.
    stopAllActions();
    hop::Vec3 somersault(-360.0f, 0.0f, 0.0f);
    // The yaw runs against the turn of the last side hop: -90 after the 90 of a left hop, 90 after
    // the -90 of a right one.
    if (m_facing == 1) somersault.y = -90.0f;
    if (m_facing == 2) somersault.y = 90.0f;
    // The parts are timed to end together: the arc takes 0.05 + 0.15 + 0.15 = 0.35 s, as long as
    // the somersault.
    runHop(hop::Spawn::create(
        {hop::Sequence::create({hop::EaseSineOut::create(hop::ScaleTo::create(0.05f, kScale, 0.225f, kScale)),
                                hop::EaseSineIn::create(hop::ScaleTo::create(0.015f, kScale))}),
         hop::Sequence::create({hop::Delay::create(0.05f), hop::RotateTo::create(0.15f, hop::Vec3(0.0f))}),
         hop::EaseSineOut::create(hop::RotateBy::create(0.35f, somersault)),
         hop::Sequence::create(
             {hop::Delay::create(0.05f),
              hop::EaseSineOut::create(hop::MoveTo::create(0.15f, p + hop::Vec3(0.0f, 3.0f * r, -5.0f * r))),
              hop::EaseSineIn::create(hop::MoveTo::create(0.15f, p + hop::Vec3(0.0f, 0.0f, -5.0f * r)))})}));
    m_facing = 0;
}

void Runner::onEnterMoveDrop() {
    GameSound::play("drop.wav");
    const hop::Vec3 p = getPosition3D();
    // The fall lasts 1 s and the fade fills its second half. The run is lost only after both,
    // unlike a bird's or plane's hit, which loses it at once.
    runAction(hop::Sequence::create(
        {hop::Spawn::create({hop::EaseSineOut::create(hop::MoveTo::create(1.0f, hop::Vec3(p.x, -50.0f, p.z))),
                             hop::EaseSineOut::create(hop::ScaleTo::create(0.3f, kScale)),
                             hop::Sequence::create({hop::Delay::create(0.5f),
                                                    hop::EaseSineOut::create(hop::FadeOut::create(0.5f))})}),
         hop::CallFunction::create(
             [] { RunController::getInstance()->setGameState(RunController::GAME_STATE_LOST); })}));
    showShadow(false);
}

void Runner::onEnterDeath() {
    GameSound::play("hit.wav");
    RunController::getInstance()->addPlayerExplosion();
    showShadow(false);
}

void Runner::onEnterIdle() {
    TerrainLayer* terrain = terrainLayer();
    if (!terrain) return;
    const float r = terrain->getCellBaseRadius();
    const hop::Vec3 p = getPosition3D();
    // Columns and rows are 2 r apart, row 0 is at z = 6 r, and rows grow toward negative z. With r
    // = 4, a runner at x = -16, z = -16 is in column -2 and row 40 / 8 = 5, which is pattern 1 at
    // five rows a pattern.
    const int column = static_cast<int>(std::trunc(p.x / (2.0f * r)));
    const int row = static_cast<int>(std::trunc(-(p.z - 6.0f * r) / (2.0f * r)));
    terrain->setCurrentColumn(column);
    terrain->setCurrentRow(row);
    terrain->setCurrentPatternNum(row / 5);
    showShadow(true);
}

void Runner::checkSafe() {
    // Must come before checkRunnerDrop(): entering Idle is what gives the terrain layer the column
    // and row of the landing.
    setState(Idle);
    RunController* controller = RunController::getInstance();
    if (m_speedUp) {
        controller->cameraTrackPlayer();
        return;
    }
    TerrainLayer* terrain = terrainLayer();
    if (terrain && terrain->checkRunnerDrop()) {
        // The camera is not told to track here, so it does not follow the runner down.
        setState(MoveDrop);
    } else {
        controller->cameraTrackPlayer();
    }
}

void Runner::update(float dt) {
    // Catches what checkSafe() skips while sped up: if the speed-up ends with the runner idle over
    // a gap, it drops on the next update. Hops are left alone until they land.
    if (m_state == Idle && !m_speedUp) {
        TerrainLayer* terrain = terrainLayer();
        if (terrain && terrain->checkRunnerDrop()) setState(MoveDrop);
    }
    if (m_ribbonTrail) m_ribbonTrail->update(dt);
    if (m_fakeShadow) {
        const hop::Vec3 world(getNodeToWorldTransform()[3]);
        // Only x and z follow, so the shadow keeps its height while the runner rises and falls.
        m_fakeShadow->setPositionX(world.x);
        m_fakeShadow->setPositionZ(world.z);
    }
}

const hop::AABB& Runner::getModifyAABB() {
    m_modifyAABB = getWorldBoundingBox();
    // The merged box has the same top and sides; only its bottom moves, for example from y = 3 to
    // y = 2.
    m_modifyAABB.merge(hop::AABB(m_modifyAABB.getMin() - hop::Vec3(0.0f, 1.0f, 0.0f), m_modifyAABB.getMax()));
    return m_modifyAABB;
}

void Runner::onCollision(TerrainCell*) {}

// ---- Fading, shadow, trail ---------------------------------------------------------------------

void Runner::fadeIn() {
    setPositionY(kStandY);
    // The first call leaves None and so reports the starting place to the terrain layer; a runner
    // already Idle skips that report.
    setState(Idle);
    runAction(hop::Sequence::create(
        {hop::Delay::create(1.0f), hop::EaseSineOut::create(hop::FadeIn::create(0.5f)),
         hop::CallFunction::create(
             [] { RunController::getInstance()->setGameState(RunController::GAME_STATE_RUNNING); })}));
}

void Runner::fadeOut() {
    RunController::getInstance()->setGameState(RunController::GAME_STATE_STOPPED);
    runAction(hop::EaseSineOut::create(hop::FadeOut::create(0.5f)));
}

void Runner::showShadow(bool visible) {
    if (m_fakeShadow) m_fakeShadow->setVisible(visible);
}

void Runner::setFakeShadow(hop::Node* layer) {
    if (!layer) return;
    const hop::Vec3 world(getNodeToWorldTransform()[3]);
    // Puts the shadow one scaled radius below the runner's origin: a radius of 5 at scale 0.375
    // gives 1.875.
    UtilityHelper::replaceFakeShadow(m_fakeShadow, layer, hop::Vec3(world.x, world.y - m_radius * getScale(), world.z),
                                     1.0f);
}

void Runner::setRibbonTrail(const std::string& texture) {
    // The old trail goes first and the pointer is cleared, so if the new one cannot be created the
    // runner simply has no trail, which update() and the destructor both allow for.
    if (m_ribbonTrail) {
        if (m_ribbonTrail->getTrail()) m_ribbonTrail->getTrail()->removeNode(this);
        m_ribbonTrail->removeFromParent();
        m_ribbonTrail->release();
        m_ribbonTrail = nullptr;
    }
    RibbonTrail* trail = RibbonTrail::create(texture, 5.0f, 30.0f);
    if (!trail) {
        hop::logWarning("create ribbon trail with texture %s failed!", texture.c_str());
        return;
    }
    m_ribbonTrail = trail;
    // This reference is separate from the one held by the parent, and is paired with the release()
    // here and in the destructor.
    m_ribbonTrail->retain();
    trail->setCameraMask(hop::CAMERA_FLAG_USER1);
    addChild(trail);
    if (trail->getTrail()) trail->getTrail()->addNode(this);
}
