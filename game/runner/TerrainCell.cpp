// One platform block of the runner's track.
#include "runner/TerrainCell.h"

#include "effects/OutlineEffect3D.h"

TerrainCell* TerrainCell::create(const std::string& modelFile) {
    TerrainCell* cell = hop::createAutoreleased(new TerrainCell(), [&](TerrainCell* c) {
        return c->init() && c->initWithFile(modelFile);
    });
    if (!cell) return nullptr;
    cell->setContentSize(cell->getBoundingBox().size);
    addRunOutline(cell);
    cell->setLightMask(2);
    return cell;
}

TerrainCell::~TerrainCell() = default;

void TerrainCell::addRunOutline(EffectSprite3D* sprite) {
    if (!sprite) return;
    if (OutlineEffect3D* outline = OutlineEffect3D::create()) {
        outline->setOutlineColor(hop::Vec3(0.3f, 0.3f, 0.3f));
        outline->setOutlineWidth(0.03f);
        sprite->addEffect(outline, 1);
    }
}
