// A plain container node covering the design size, the usual parent of a screen's content.
#include "engine/core/Layer.h"

#include "engine/core/Director.h"

namespace hop {

Layer* Layer::create() {
    return createAutoreleased(new Layer(), [](Layer* l) { return l->init(); });
}

Layer::Layer() = default;

bool Layer::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPositionIgnoresAnchor(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace hop
