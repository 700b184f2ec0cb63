// The board's direction arrows.
#include "maze/Arrow.h"


#include "engine/core/Log.h"

// Loads the arrow model, then textures, measures and outlines it.
Arrow* Arrow::create(ArrowType type) {
    Arrow* arrow = hop::createAutoreleased(new Arrow(), [](Arrow* a) { return a->init() && a->initWithFile("arrow.c3b"); });
    if (!arrow) {
        hop::logWarning("Arrow: cannot load [arrow.c3b]");
        return nullptr;
    }
    arrow->setTexture("arrow.png");
    arrow->setType(type);
    // The radius below is half the width stored here, so the order matters: a width of 2 gives
    // radius 1.
    arrow->setContentSize(arrow->getBoundingBox().size);
    arrow->m_radius = arrow->getContentSize().width * 0.5f;
    arrow->addOutline(hop::Vec3(0.4f, 0.4f, 0.4f), 0.03f, 1);
    return arrow;
}

Arrow::~Arrow() = default;
