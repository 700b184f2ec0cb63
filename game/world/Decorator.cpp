// Decorators: kinds, creation and set-up, and the fake shadow.
#include "world/Decorator.h"

#include "core/UtilityHelper.h"
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"

#include "engine/audio/AudioPlayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Log.h"

#include <cmath>

float Decorator::s_terrainCellRadius = 0.0f;

namespace {

const char* modelFileOf(Decorator::DecoratorType type) {
    switch (type) {
    case Decorator::DECORATOR_HEART: return "heart.c3b";
    case Decorator::DECORATOR_GOLD:
    case Decorator::DECORATOR_BIG_GOLD: return "goldbig.c3b";
    case Decorator::DECORATOR_BIRD: return "bird.c3b";
    case Decorator::DECORATOR_PLANE: return "plane.c3b";
    case Decorator::DECORATOR_CHECKPOINT: return "8x8x8.c3b";
    default: return nullptr;
    }
}

}  // namespace

Decorator* Decorator::create(DecoratorType type) {
    if (type == DECORATOR_BIRD && s_terrainCellRadius <= 0.0f) {
        hop::log("Decorator: no bird without a run's terrain layer");
        return nullptr;
    }
    Decorator* decorator = new Decorator();
    decorator->m_type = type;
    decorator->autorelease();
    decorator->setUp();
    return decorator;
}

bool Decorator::setUp() {
    const char* file = modelFileOf(m_type);
    if (file && init() && initWithFile(file)) {
        const float r = s_terrainCellRadius;
        switch (m_type) {
        case DECORATOR_HEART: setScale(0.5f); setPositionY(5.0f); break;
        case DECORATOR_GOLD: setScale(0.4f); setPositionY(5.0f); break;
        case DECORATOR_BIG_GOLD: setScale(0.7f); setPositionY(5.0f); break;
        case DECORATOR_BIRD:
            setScale(0.5f);
            setPositionY(2.0f * r);
            setRotation3D(hop::Vec3(0.0f, 90.0f, 0.0f));
            setOpacity(0);
            break;
        case DECORATOR_PLANE:
            setScale(0.8f);
            setPositionY(10.0f);
            setOpacity(0);
            m_needToUpdate = true;
            break;
        case DECORATOR_CHECKPOINT:
            setPositionY(10.0f);
            setRotation3D(hop::Vec3(0.0f, 45.0f, 55.0f));
            break;
        default: break;
        }
    } else if (file) {
        hop::log("Decorator: the model [%s] of type %d cannot be loaded", file, static_cast<int>(m_type));
    }
    // Without a model the box is empty and the sizes are zero.
    setContentSize(getBoundingBox().size);
    m_radius = getContentSize().width * 0.5f;
    addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
    setLightMask(1);
    return true;
}

Decorator::~Decorator() { UtilityHelper::releaseFakeShadow(m_fakeShadow); }

void Decorator::setFakeShadow(hop::Node* layer) {
    if (!layer) return;
    const hop::Vec3 world(getNodeToWorldTransform()[3]);
    if (hop::Model* shadow =
            UtilityHelper::replaceFakeShadow(m_fakeShadow, layer, hop::Vec3(world.x, 1.5f, world.z + 1.0f), 3.0f)) {
        shadow->setScale(0.7f);
    }
}

void Decorator::update(float dt) {
    TerrainLayer* terrain = RunController::getInstance()->getTerrainLayer();
    if (!terrain || !m_needToUpdate) return;
    if (m_type == DECORATOR_BIRD) {
        const float r = terrain->getCellBaseRadius();
        const float z = getPositionZ() + r * 2.5f * dt;
        m_flightTime += dt;
        const float y = 2.0f * r + std::sin(static_cast<float>(M_PI) * m_flightTime) * r * 1.5f;
        setPositionY(y);
        setPositionZ(z);
        if (m_fakeShadow) {
            const hop::Vec3 world(getNodeToWorldTransform()[3]);
            m_fakeShadow->setPositionX(world.x);
            m_fakeShadow->setPositionZ(world.z + 1.0f);
        }
        checkRunnerContact();
    } else if (m_type == DECORATOR_PLANE) {
        checkRunnerContact();
    }
}

void Decorator::checkRunnerContact() {
    RunController* controller = RunController::getInstance();
    Runner* runner = controller->getMainPlayer();
    if (!runner || !m_needToCollision) return;
    if (!runner->getModifyAABB().intersects(getWorldBoundingBox())) return;
    m_needToCollision = false;
    if (!runner->isSpeedUp()) {
        runner->setState(Runner::Death);
        controller->setGameState(RunController::GAME_STATE_LOST);
        return;
    }
    hop::AudioPlayer::getInstance().play("hit.wav", false, 0.5f);
    controller->addDecoratorExplosion(hop::Vec3(getNodeToWorldTransform()[3]));
    // A bird hangs under its cell, a plane under its pattern layer.
    hop::Node* holder = m_type == DECORATOR_BIRD && getParent() ? getParent()->getParent() : getParent();
    if (auto* layer = dynamic_cast<TerrainPatternLayer*>(holder)) layer->eraseDecorator(this);
}
