// The maze's own search for a shortest win from a board as it stands: the rules of the board on
// a plain copy of its cells, breadth first over the places the player can come to rest.
#pragma once

#include <vector>

class GroundLayer;

class BoardSolver {
public:
    /// A board as the rules see it: the type of every place (row-major, GroundCell::CellType),
    /// the teleports' carry props, and the place the player rests on (-1 before the start).
    struct Snapshot {
        int width = 0;
        int height = 0;
        std::vector<int> types;
        std::vector<int> carryProps;
        int current = -1;
    };

    /// A step of a winning line: code 4 starts on `position`, codes 0..3 (StepManager's) move.
    struct Step {
        int position = -1;
        int code = -1;
    };

    struct Result {
        bool solvable = false;    ///< a win can still be reached from the snapshot
        bool complete = true;     ///< false when the search stopped at its state limit
        std::vector<Step> steps;  ///< a shortest winning line (a start step first when unplaced)
        int states = 0;           ///< resting states looked at
        /// The moves of the line, the start step not counted.
        int getMoves() const;
    };

    /// The board at rest as a snapshot; empty (width 0) when the board has no cells.
    static Snapshot snapshotOf(const GroundLayer& board);
    /// A shortest win from the snapshot (fewest moves; then lowest start place and step code);
    /// unsolvable when the board is lost or a win is out of reach.
    static Result solve(const Snapshot& snapshot, int maxStates = 500000);
};
