// A decorator in the run: the bird's flight and the contact of birds and planes with the runner.
#include "runner/RunDecorator.h"

#include "core/GameSound.h"
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"

#include <cmath>

// Gives birds and planes their motion and a shared contact check. create() stores the cell radius,
// which then sizes the bird's flight. On each update a bird advances along z on a sine swing,
// pulls its shadow along, and then tests for contact; a plane only tests. A touch either puts the
// runner in Death and loses the run or, while the runner is sped up, explodes the decorator and
// erases it from its pattern layer.
RunDecorator* RunDecorator::create(DecoratorType type, float cellRadius) {
    if (!canMake(type, cellRadius)) return nullptr;
    RunDecorator* decorator = new RunDecorator();
    decorator->autorelease();
    decorator->m_cellRadius = cellRadius;
    decorator->setUp(type, cellRadius);
    return decorator;
}

void RunDecorator::update(float dt) {
    if (!RunController::getInstance()->getTerrainLayer() || !getNeedToUpdate()) return;
    if (getType() == DECORATOR_BIRD) {
        const float r = m_cellRadius;
        const float z = getPositionZ() + r * 2.5f * dt;
        m_flightTime += dt;
        // The swing repeats every 2 s and stays between 0.5 r and 3.5 r: with r = 4 the bird moves
        // between y = 2 and y = 14.
        const float y = 2.0f * r + std::sin(static_cast<float>(M_PI) * m_flightTime) * r * 1.5f;
        setPositionY(y);
        setPositionZ(z);
        if (hop::Node* shadow = getFakeShadow()) {
            const hop::Vec3 world(getNodeToWorldTransform()[3]);
            shadow->setPositionX(world.x);
            shadow->setPositionZ(world.z + 1.0f);
        }
        checkRunnerContact();
    } else if (getType() == DECORATOR_PLANE) {
        checkRunnerContact();
    }
}

void RunDecorator::checkRunnerContact() {
    RunController* controller = RunController::getInstance();
    Runner* runner = controller->getMainPlayer();
    if (!runner || !getNeedToCollision()) return;
    if (!runner->getModifyAABB().intersects(getWorldBoundingBox())) return;
    // Cleared before either outcome, so the checks of later frames return early instead of
    // handling the same touch again.
    setNeedToCollision(false);
    if (!runner->isSpeedUp()) {
        runner->setState(Runner::Death);
        controller->setGameState(RunController::GAME_STATE_LOST);
        return;
    }
    GameSound::play("hit.wav");
    controller->addDecoratorExplosion(hop::Vec3(getNodeToWorldTransform()[3]));
    // A bird hangs under its cell, a plane under its pattern layer.
    hop::Node* holder = getType() == DECORATOR_BIRD && getParent() ? getParent()->getParent() : getParent();
    if (auto* layer = dynamic_cast<TerrainPatternLayer*>(holder)) layer->eraseDecorator(this);
}
