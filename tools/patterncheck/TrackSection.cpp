// Two patterns laid one after the other, and the runner's ground, moves and clock on them.
#include "tools/patterncheck/TrackSection.h"

#include "tools/patterncheck/TrackGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace patterncheck {

bool Box::meets(const Box& o) const {
    for (int axis = 0; axis < 3; ++axis) {
        float overlap = std::min(max[axis], o.max[axis]) - std::max(min[axis], o.min[axis]);
        if (overlap <= kContactEpsilon) {
            return false;
        }
    }
    return true;
}

Box getPlacedCellBox(const CellRecord& cell, int fadeInType) {
    const CellModel* model = findCellModel(cell.modelName);
    Box box;
    if (!model) {
        box.min = box.max = cell.position;
        return box;
    }
    glm::vec3 scale = fadeInType == 1 ? glm::vec3(kFadeInScale) : cell.scale;
    glm::vec3 lo = model->min * scale;
    glm::vec3 hi = model->max * scale;
    // Quarter turns about y (the reader refuses any other rotation): odd turns swap x and z,
    // a half turn mirrors both.
    int turns = ((static_cast<int>(std::lround(cell.rotation.y / 90.0f)) % 4) + 4) % 4;
    for (int i = 0; i < turns; ++i) {
        // Turning by +90 degrees about y maps (x, z) to (z, -x).
        glm::vec3 nlo(lo.z, lo.y, -hi.x);
        glm::vec3 nhi(hi.z, hi.y, -lo.x);
        lo = nlo;
        hi = nhi;
    }
    box.min = cell.position + lo;
    box.max = cell.position + hi;
    return box;
}

const char* getMoveName(Move move) {
    switch (move) {
    case Move::kForward: return "forward";
    case Move::kLeft: return "left";
    case Move::kRight: return "right";
    case Move::kSuper: return "super";
    }
    return "?";
}

TrackSection::TrackSection(const PatternRecord& current, bool isStart, const PatternRecord* next)
    : m_current(&current), m_next(next), m_currentNumber(isStart ? 0 : 1) {
    for (const CellRecord& cell : current.cells) {
        m_currentBoxes.push_back(getPlacedCellBox(cell, current.fadeInType));
    }
    m_currentCells = layCells(current, m_currentNumber, current.collapses());
    if (next) {
        // The next pattern has not been entered: none of its cells falls yet.
        m_nextCells = layCells(*next, m_currentNumber + 1, false);
    }
}

std::vector<TrackSection::WorldCell> TrackSection::layCells(const PatternRecord& pattern, int number,
                                                            bool collapses) {
    std::vector<WorldCell> cells;
    float layerZ = getLayerZ(number);
    for (const CellRecord& cell : pattern.cells) {
        Box box = getPlacedCellBox(cell, pattern.fadeInType);
        box.min.z += layerZ;
        box.max.z += layerZ;
        float fall = collapses ? getFallStartSeconds(cell.position.z) : std::numeric_limits<float>::infinity();
        cells.push_back({box, fall});
    }
    return cells;
}

Box TrackSection::getRunnerBox(const Place& place) const {
    int absoluteHalfRow = kHalfRowsPerPattern * m_currentNumber + place.halfRow;
    float x = kGridStep * place.column;
    float z = 3.0f * kGridStep - kCellBaseRadius * absoluteHalfRow;
    Box box;
    box.min = {x - kRunnerHalfWidth, kRunnerFeetY - kModifiedBoxDrop, z - kRunnerHalfWidth};
    box.max = {x + kRunnerHalfWidth, kRunnerHeadY, z + kRunnerHalfWidth};
    return box;
}

bool TrackSection::hasGround(const Place& place, float seconds) const {
    Box runner = getRunnerBox(place);
    for (const WorldCell& cell : m_currentCells) {
        if (seconds < cell.fallStart && cell.box.meets(runner)) {
            return true;
        }
    }
    // The game asks the next layer when no cell of the current one meets the runner. A cell that
    // has begun to fall still meets it for a moment, but is no ground here, so the next layer
    // counts as soon as no standing cell of the current one does.
    for (const WorldCell& cell : m_nextCells) {
        if (cell.box.meets(runner)) {
            return true;
        }
    }
    return false;
}

bool TrackSection::hasGroundInNext(const Place& place) const {
    Box runner = getRunnerBox({place.column, place.halfRow + kHalfRowsPerPattern});
    for (const WorldCell& cell : m_nextCells) {
        if (cell.box.meets(runner)) {
            return true;
        }
    }
    return false;
}

Hop TrackSection::getHop(const Place& from, Move move) const {
    Hop hop;
    hop.to = from;
    hop.seconds = kHopSeconds;
    switch (move) {
    case Move::kForward:
        hop.to.halfRow += 2;
        break;
    case Move::kSuper:
        hop.to.halfRow += kSuperJumpHalfRows;
        hop.seconds = kSuperJumpSeconds;
        break;
    case Move::kLeft:
        if (from.column == -kClosedSideColumn && m_current->isClosedLeft()) {
            hop.inPlace = true;
        } else {
            hop.to.column -= 1;
        }
        break;
    case Move::kRight:
        if (from.column == kClosedSideColumn && m_current->isClosedRight()) {
            hop.inPlace = true;
        } else {
            hop.to.column += 1;
        }
        break;
    }
    return hop;
}

Box TrackSection::getCurrentCellWorldBox(int cellIndex) const {
    return m_currentCells[cellIndex].box;
}

}  // namespace patterncheck
