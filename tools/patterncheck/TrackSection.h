// Two patterns laid one after the other as the terrain layer lays them, and the runner on them:
// the cells' boxes as placed, the modified-box ground test, the four moves and the collapse clock.
#pragma once

#include "tools/patterncheck/Catalogue.h"

#include <glm/vec3.hpp>

#include <vector>

namespace patterncheck {

/// An axis-aligned box in world units.
struct Box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    /// True when the boxes overlap by more than the contact epsilon on every axis.
    bool meets(const Box& other) const;
};

/// The layer-space box of a cell once it is in place: fade-in type 1 cells at uniform scale 0.985,
/// type 0 cells with the file's scale; turned about y by the record's quarter turns.
Box getPlacedCellBox(const CellRecord& cell, int fadeInType);

/// A runner place: its column and its distance along the track in half rows, counted from row 0
/// of the pattern it is measured in (a super jump lands half-way between rows).
struct Place {
    int column = 0;
    int halfRow = 0;

    bool operator==(const Place& o) const { return column == o.column && halfRow == o.halfRow; }
    bool operator<(const Place& o) const {
        return halfRow != o.halfRow ? halfRow < o.halfRow : column < o.column;
    }
};

enum class Move { kForward, kLeft, kRight, kSuper };
constexpr Move kAllMoves[] = {Move::kForward, Move::kLeft, Move::kRight, Move::kSuper};
const char* getMoveName(Move move);

/// The outcome of a move from a place in the current pattern.
struct Hop {
    Place to;             ///< in the current pattern's half rows (10 … 14 lie in the next pattern)
    float seconds = 0.0f; ///< time in the air
    bool inPlace = false; ///< a sideways hop against a closed side turns into a hop in place
};

/// The current pattern (the one the runner is in, entered at time 0) and the next one.
class TrackSection {
public:
    /// current is laid as the start pattern (number 0) when isStart, otherwise at number 1; next
    /// follows it. next may be null (nothing beyond the current pattern).
    TrackSection(const PatternRecord& current, bool isStart, const PatternRecord* next);

    const PatternRecord& getCurrent() const { return *m_current; }
    const PatternRecord* getNext() const { return m_next; }

    /// The modified box of the runner standing at a place of the current pattern (half rows past
    /// 9 lie in the next pattern).
    Box getRunnerBox(const Place& place) const;

    /// True when the runner at a place of the current pattern has ground at a time since it
    /// entered: a cell of the current pattern whose fall has not begun, or else a cell of the next.
    bool hasGround(const Place& place, float seconds) const;
    /// True when the runner landing at a place of the next pattern (its own half rows) has ground
    /// there, at the moment it enters it.
    bool hasGroundInNext(const Place& place) const;

    /// Where a move from a place of the current pattern lands; the side rules are those of the
    /// current pattern.
    Hop getHop(const Place& from, Move move) const;

    /// The layer-space boxes of the current pattern's cells and the times their falls begin.
    const std::vector<Box>& getCurrentCellBoxes() const { return m_currentBoxes; }
    /// World box of a current cell.
    Box getCurrentCellWorldBox(int cellIndex) const;

private:
    struct WorldCell {
        Box box;
        float fallStart;
    };
    static std::vector<WorldCell> layCells(const PatternRecord& pattern, int number, bool collapses);

    const PatternRecord* m_current;
    const PatternRecord* m_next;
    int m_currentNumber;
    std::vector<Box> m_currentBoxes;
    std::vector<WorldCell> m_currentCells;
    std::vector<WorldCell> m_nextCells;
};

}  // namespace patterncheck
