// One stone cell of the maze board.
#include "maze/GroundCell.h"

#include "maze/LevelsManager.h"

#include "engine/core/Log.h"

namespace {

// The wall of a stone style is its model name with this suffix ("stone1" -> "stone1_wall").
const char* const kWallSuffix = "_wall";

}  // namespace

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
    if (initWithFile(m_modelFile)) return true;
    // A style without a wall model still gets its solid cells, in the floor stone's look.
    if (m_type != CELL_SOLID && m_type != CELL_SOLID_ALT) return false;
    hop::log("GroundCell: no wall model [%s]; the solid cell wears the floor stone", m_modelFile.c_str());
    m_modelFile = LevelsManager::getInstance()->getLevelPlatformModelName(m_level) + ".c3b";
    return initWithFile(m_modelFile);
}

void GroundCell::setType(CellType type) {
    m_type = type;
    switch (type) {
    case CELL_EMPTY:
    case CELL_FLOOR:
    case CELL_FLIPPED:
        m_modelFile = LevelsManager::getInstance()->getLevelPlatformModelName(m_level) + ".c3b";
        break;
    case CELL_SOLID:
    case CELL_SOLID_ALT:
        // A wall a storey above the stones of the level's style: a swipe that stops in front of
        // it shows why (the floor model made solid cells look walkable).
        m_modelFile = LevelsManager::getInstance()->getLevelPlatformModelName(m_level) + kWallSuffix + ".c3b";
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
