// The maze's shortest-win search.
#include "maze/BoardSolver.h"

#include "maze/GroundCell.h"
#include "maze/GroundLayer.h"
#include "maze/StepManager.h"

#include <deque>
#include <string>
#include <unordered_set>

namespace {

// Column and row steps of the step codes up, down, left, right (up is row + 1, right column + 1).
const int kColumnStep[4] = {0, 0, -1, 1};
// On a map 5 cells wide, code 0 adds 5 to a cell's index and code 3 adds 1.
const int kRowStep[4] = {1, -1, 0, 0};

// Types not listed here, such as flipped and empty cells, stop a move.
bool isWalk(int type) {
    return type == GroundCell::CELL_FLOOR || type == GroundCell::CELL_DOUBLE || type == GroundCell::CELL_TELEPORT ||
           type == GroundCell::CELL_JUMP || type == GroundCell::CELL_SPECIAL;
}

// These are walkable too, but entering one ends the slide in move.
bool isSpecial(int type) {
    return type == GroundCell::CELL_TELEPORT || type == GroundCell::CELL_JUMP || type == GroundCell::CELL_SPECIAL;
}

/// One board during the search: the rules of GroundLayer and Player without their timing.
struct Board {
    // Borrowed from the caller of solve. Size and carry props stay the same during the search, so
    // only types and current are copied per state.
    const BoardSolver::Snapshot* map;
    std::string types;  // one byte per place: its cell type (also the search's memo key, with `current`)
    int current = -1;
    bool stopped = false;  // a fall or a case that leaves the player without an outcome

    bool inside(int column, int row) const {
        return column >= 0 && row >= 0 && column < map->width && row < map->height;
    }
    // Outside the board the type reads as 0, so canMove and move can probe a neighbour without
    // checking bounds first.
    int typeAt(int column, int row) const { return inside(column, row) ? types[row * map->width + column] : 0; }

    bool canMove(int code) const {
        if (current < 0 || stopped) return false;
        return isWalk(typeAt(current % map->width + kColumnStep[code], current / map->width + kRowStep[code]));
    }
    // True while at least one move is left.
    bool resting() const {
        for (int code = 0; code < 4; ++code) {
            if (canMove(code)) return true;
        }
        return false;
    }
    // A win needs a player with no move left and no plain floor cell on the board. Other unflipped
    // types, a double for instance, do not prevent it.
    bool won() const {
        if (stopped || current < 0 || resting()) return false;
        return types.find(static_cast<char>(GroundCell::CELL_FLOOR)) == std::string::npos;
    }
    // A double cell takes two landings: the first makes it floor, the second flips it.
    void flipLanded(int index) {
        current = index;
        types[index] = static_cast<char>(types[index] == GroundCell::CELL_DOUBLE ? GroundCell::CELL_FLOOR
                                                                               : GroundCell::CELL_FLIPPED);
    }
    // Unlike flipLanded, this flips a double at once. A cell that is not walkable keeps its type,
    // but the player still ends up on it.
    void carryTo(int index) {
        current = index;
        if (isWalk(types[index])) types[index] = static_cast<char>(GroundCell::CELL_FLIPPED);
    }
    // Partners share the same carry prop. On a map 3 wide with candidates at index 1 (column 1,
    // row 0) and index 3 (column 0, row 1), index 3 is taken because column 0 is scanned first.
    // Both ends flip.
    void teleport(int index) {
        const int width = map->width;
        int partner = -1;
        // The player takes the first partner column by column, row by row within a column.
        for (int c = 0; c < width && partner < 0; ++c) {
            for (int r = 0; r < map->height; ++r) {
                const int other = r * width + c;
                if (other != index && types[other] == GroundCell::CELL_TELEPORT &&
                    map->carryProps[other] == map->carryProps[index]) {
                    partner = other;
                    break;
                }
            }
        }
        if (partner < 0) {
            current = index;
            carryTo(index);  // no partner: the player rests on the teleport, which flips
            return;
        }
        carryTo(index);
        carryTo(partner);
    }
    void jump(int index, int code) {
        const int column = index % map->width;
        const int row = index / map->width;
        const int nextColumn = column + kColumnStep[code];
        const int nextRow = row + kRowStep[code];
        // With no cell beyond the jump cell, the player stays on it and it flips.
        if (!inside(nextColumn, nextRow)) {
            carryTo(index);
            return;
        }
        // The landing is two cells on, and the cell between is neither tested nor flipped. On a
        // map 5 wide, a jump to the right from column 1 lands on column 3; from column 3 it would
        // reach column 5, so the landing falls back to the jump cell itself.
        int landColumn = nextColumn + kColumnStep[code];
        int landRow = nextRow + kRowStep[code];
        if (kColumnStep[code] != 0 && !inside(landColumn, landRow)) landColumn = column;
        if (kRowStep[code] != 0 && !inside(landColumn, landRow)) landRow = row;
        const int landing = landRow * map->width + landColumn;
        if (types[landing] == GroundCell::CELL_EMPTY) {
            // A stopped board has no moves and cannot count as won, so this line of play ends
            // here.
            stopped = true;  // a fall: a loss
            return;
        }
        carryTo(index);
        carryTo(landing);
    }
    // Slides from cell to cell until a special cell takes over or the next one is not walkable.
    // The caller must have checked canMove(code), since the first cell is indexed without a bounds
    // test; the test at the end of the loop covers the later ones.
    void move(int code) {
        int column = current % map->width;
        int row = current / map->width;
        for (;;) {
            column += kColumnStep[code];
            row += kRowStep[code];
            const int index = row * map->width + column;
            const int type = types[index];
            if (isSpecial(type)) {
                if (type == GroundCell::CELL_TELEPORT) {
                    teleport(index);
                } else if (type == GroundCell::CELL_JUMP) {
                    jump(index, code);
                } else {
                    carryTo(index);
                }
                return;
            }
            flipLanded(index);
            if (!isWalk(typeAt(column + kColumnStep[code], row + kRowStep[code]))) return;
        }
    }
    // The index goes in as two bytes, low then high: 300 becomes 44 and 1. Indices above 65535
    // would not fit.
    std::string key() const {
        std::string k = types;
        k.push_back(static_cast<char>(current & 0xff));
        k.push_back(static_cast<char>(current >> 8));
        return k;
    }
};

}  // namespace

// A slide over several cells counts as one move, and choosing the start cell counts as none.
int BoardSolver::Result::getMoves() const {
    int moves = 0;
    for (const Step& step : steps) moves += step.code == StepManager::STEP_START ? 0 : 1;
    return moves;
}

BoardSolver::Snapshot BoardSolver::snapshotOf(const GroundLayer& board) {
    Snapshot snapshot;
    const auto& cells = board.getCells();
    const int width = static_cast<int>(board.getMapSize().width);
    const int height = static_cast<int>(board.getMapSize().height);
    // The cell list must fill the whole map, row by row, because places are addressed as row *
    // width + column from here on.
    if (cells.empty() || static_cast<int>(cells.size()) != width * height) return snapshot;
    snapshot.width = width;
    snapshot.height = height;
    for (const auto& cell : cells) {
        snapshot.types.push_back(cell ? cell->getType() : GroundCell::CELL_EMPTY);
        snapshot.carryProps.push_back(cell ? cell->getCarryProp() : 0);
    }
    if (const GroundCell* current = board.getCurrentCell()) {
        snapshot.current = current->getIndexY() * width + current->getIndexX();
    }
    return snapshot;
}

BoardSolver::Result BoardSolver::solve(const Snapshot& snapshot, int maxStates) {
    Result result;
    // The carry props need the same length as the types, as teleport indexes both with one place
    // number.
    if (snapshot.width <= 0 || snapshot.types.size() != static_cast<size_t>(snapshot.width * snapshot.height) ||
        snapshot.carryProps.size() != snapshot.types.size()) {
        return result;
    }
    struct Node {
        Board board;
        int parent;
        Step step;
    };
    // Parents and queue entries are indices into this list, because pointers would break when it
    // grows.
    std::vector<Node> nodes;
    std::deque<int> queue;
    std::unordered_set<std::string> seen;
    seen.reserve(1024);
    int found = -1;
    // A win is taken as soon as it is reached: breadth first, every line one move shorter has
    // been reached before, so it is a shortest one (and the first in start and step-code order).
    auto visit = [&](Board board, int parent, Step step) {
        // A board whose types and player position were seen before is dropped, which also keeps
        // the search finite.
        if (found >= 0 || !seen.insert(board.key()).second) return;
        const bool won = board.won();
        nodes.push_back({std::move(board), parent, step});
        if (won) {
            found = static_cast<int>(nodes.size()) - 1;
        } else {
            queue.push_back(static_cast<int>(nodes.size()) - 1);
        }
    };
    Board root{&snapshot, std::string(snapshot.types.begin(), snapshot.types.end()), snapshot.current, false};
    // Without a current cell, the first step is choosing a start: each plain floor cell is tried
    // and flips straight away. A board holding a single floor cell and nothing else is won by that
    // step alone, with 0 moves.
    if (root.current < 0) {
        for (int i = 0; i < static_cast<int>(root.types.size()); ++i) {
            if (root.types[i] != GroundCell::CELL_FLOOR) continue;
            Board start = root;
            start.current = i;
            start.types[i] = static_cast<char>(GroundCell::CELL_FLIPPED);
            visit(std::move(start), -1, {i, StepManager::STEP_START});
        }
    } else {
        visit(root, -1, {});
    }
    while (!queue.empty() && found < 0) {
        const int at = queue.front();
        queue.pop_front();
        // The limit is tested once per expanded board, so a limit of 100 can end with up to 104
        // boards. An incomplete result does not prove that there is no win.
        if (static_cast<int>(nodes.size()) > maxStates) {
            result.complete = false;
            break;
        }
        for (int code = 0; code < 4 && found < 0; ++code) {
            if (!nodes[at].board.canMove(code)) continue;
            // Moves a copy, since the stored board is still needed for the remaining codes.
            Board next = nodes[at].board;
            next.move(code);
            visit(std::move(next), at, {nodes[at].board.current, code});
        }
    }
    result.states = static_cast<int>(nodes.size());
    if (found < 0) return result;
    result.solvable = true;
    // Follows the parents back from the win, inserting at the front so that the steps read from
    // first to last.
    for (int at = found; at >= 0; at = nodes[at].parent) {
        if (nodes[at].step.code >= 0) result.steps.insert(result.steps.begin(), nodes[at].step);
    }
    return result;
}
