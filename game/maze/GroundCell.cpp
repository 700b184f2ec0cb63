// One stone cell of the maze board.
#include "maze/GroundCell.h"

#include "maze/LevelsManager.h"

#include "engine/core/Log.h"

GroundCell* GroundCell::create(int level, CellType type) {
    GroundCell* cell = hop::createAutoreleased(new GroundCell(level), [type](GroundCell* c) {
        c->setType(type);
        return c->init();
    });
    if (!cell) {
        hop::log("GroundCell: no cell of type %d for level %d", static_cast<int>(type), level);
        return nullptr;
    }
    hop::Rect box = cell->getBoundingBox();
    cell->setContentSize(box.size);
    cell->m_radius = box.size.width * 0.5f;
    cell->addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
    return cell;
}

GroundCell::~GroundCell() = default;

bool GroundCell::init() {
    if (!EffectSprite3D::init() || m_modelFile.empty()) return false;
    return initWithFile(m_modelFile);
}

void GroundCell::setType(CellType type) {
    m_type = type;
    switch (type) {
    case CELL_EMPTY:
    case CELL_FLOOR:
    case CELL_FLIPPED:
    case CELL_SOLID:
    case CELL_SOLID_ALT:
        m_modelFile = LevelsManager::getInstance()->getLevelPlatformModelName(m_level) + ".c3b";
        break;
    case CELL_TELEPORT: m_modelFile = "platform5.c3b"; break;
    case CELL_DOUBLE: m_modelFile = "platform4.c3b"; break;
    case CELL_JUMP: m_modelFile = "platform2.c3b"; break;
    default: break;  // CELL_SPECIAL and unknown kinds have no model
    }
}

bool GroundCell::isSpeicalArtCell() const {
    return m_type == CELL_SPECIAL || m_type == CELL_TELEPORT || m_type == CELL_JUMP;
}

bool GroundCell::isWalkCell() const { return m_type == CELL_FLOOR || m_type == CELL_DOUBLE || isSpeicalArtCell(); }
