// One platform block of the runner's track.
#include "runner/TerrainCell.h"

// Loads the block's model, sizes the node to the model's bounding box, then adds a grey outline
// and light mask 2; a failed load gives null.
TerrainCell* TerrainCell::create(const std::string& modelFile) {
    TerrainCell* cell = hop::createAutoreleased(new TerrainCell(), [&](TerrainCell* c) {
        return c->init() && c->initWithFile(modelFile);
    });
    if (!cell) return nullptr;
    cell->setContentSize(cell->getBoundingBox().size);
    cell->addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
    cell->setLightMask(2);
    return cell;
}

TerrainCell::~TerrainCell() = default;
