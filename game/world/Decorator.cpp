// Decorators: kinds, creation and set-up, and the fake shadow.
#include "world/Decorator.h"

#include "core/UtilityHelper.h"

#include "engine/core/Log.h"

namespace {

// Makes a level object in one pass: create refuses what cannot be made, then setUp loads the
// kind's model, scales and places it, and measures it for the radius. A kind without a file gets
// null here, which setUp takes as nothing to load. The fake shadow is a node on another layer, so
// it is placed separately and released by the destructor.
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

bool Decorator::canMake(DecoratorType type, float cellRadius) {
    if (type == DECORATOR_BIRD && cellRadius <= 0.0f) {
        hop::log("Decorator: no bird without a run's terrain layer");
        return false;
    }
    return true;
}

Decorator* Decorator::create(DecoratorType type, float cellRadius) {
    if (!canMake(type, cellRadius)) return nullptr;
    Decorator* decorator = new Decorator();
    // The caller does not own the result and has to add it to a node or retain it to keep it.
    decorator->autorelease();
    decorator->setUp(type, cellRadius);
    return decorator;
}

bool Decorator::setUp(DecoratorType type, float cellRadius) {
    m_type = type;
    const char* file = modelFileOf(m_type);
    if (file && init() && initWithFile(file)) {
        const float r = cellRadius;
        switch (m_type) {
        case DECORATOR_HEART: setScale(0.5f); setPositionY(5.0f); break;
        case DECORATOR_GOLD: setScale(0.4f); setPositionY(5.0f); break;
        case DECORATOR_BIG_GOLD: setScale(0.7f); setPositionY(5.0f); break;
        case DECORATOR_BIRD:
            setScale(0.5f);
            // A cell radius of 20 puts the bird at height 40; create has already refused a radius
            // of 0.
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
        hop::logWarning("Decorator: the model [%s] of type %d cannot be loaded", file, static_cast<int>(m_type));
    }
    // Without a model the box is empty and the sizes are zero.
    setContentSize(getBoundingBox().size);
    // Half the width, so a box 10 wide gives 5. It has to follow the model's loading and scaling.
    m_radius = getContentSize().width * 0.5f;
    addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
    setLightMask(1);
    return true;
}

Decorator::~Decorator() { UtilityHelper::releaseFakeShadow(m_fakeShadow); }

void Decorator::setFakeShadow(hop::Node* layer) {
    if (!layer) return;
    // The position is read once, so the decorator must be in place before the call. From (10, 5,
    // -20) the shadow goes to (10, 1.5, -19); its height does not depend on the decorator's.
    const hop::Vec3 world(getNodeToWorldTransform()[3]);
    if (hop::Model* shadow =
            UtilityHelper::replaceFakeShadow(m_fakeShadow, layer, hop::Vec3(world.x, 1.5f, world.z + 1.0f), 3.0f)) {
        shadow->setScale(0.7f);
    }
}
