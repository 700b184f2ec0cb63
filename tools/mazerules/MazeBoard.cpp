// The board rules of the sliding-tile maze as a pure state machine: start, moves, flips, doubles,
// teleports, jump pads and the judgement at rest, with no timing and no engine.
#include "tools/mazerules/MazeBoard.h"

namespace maze {

// Turns a map into a playable grid and carries out whole moves at once, keeping the cell types,
// the player's place and the status in step. A board takes one start, then moves while the status
// is resting; won, lost, fell and undefined accept nothing further. A move hops cell by cell and
// flips what it lands on, a special cell takes over the rest of the move, and a judgement sets the
// next status unless the move fell or ended undefined.
const char* getBoardStatusName(BoardStatus status) {
    switch (status) {
    case BoardStatus::kUnplaced: return "unplaced";
    case BoardStatus::kResting: return "resting";
    case BoardStatus::kWon: return "won";
    case BoardStatus::kLost: return "lost";
    case BoardStatus::kFell: return "fell";
    case BoardStatus::kUndefined: return "undefined";
    }
    return "?";
}

const char* getUndefinedCaseName(UndefinedCase c) {
    switch (c) {
    case UndefinedCase::kNone: return "none";
    case UndefinedCase::kJumpPadNextOffBoard: return "jump pad whose next place is off the board";
    case UndefinedCase::kTeleportWithoutPartner: return "teleport without a partner";
    case UndefinedCase::kTeleportManyPartners: return "teleport with more than one partner";
    case UndefinedCase::kBareSpecial: return "type 4 cell entered";
    }
    return "?";
}

MazeBoard::MazeBoard(const MazeMap& map) {
    // Negative sizes are clamped to 0 before the cast, since a negative int would become a huge
    // size_t.
    const size_t count = static_cast<size_t>(map.width > 0 ? map.width : 0) *
                         static_cast<size_t>(map.height > 0 ? map.height : 0);
    if (count == 0 || map.cells.size() != count) {
        return; // the game builds no cells for such a map: nothing can be played
    }
    for (const MazeCell& cell : map.cells) {
        if (cell.type < kEmpty || cell.type > kSolidAlt) {
            return; // the game cannot build the cell, and every later place would shift
        }
    }
    // Members are filled only once the whole map has passed, so a refused map keeps width 0 and no
    // places, and placeStart turns down every index.
    m_width = map.width;
    m_height = map.height;
    m_types.reserve(count);
    m_carryProps.reserve(count);
    for (const MazeCell& cell : map.cells) {
        m_types.push_back(cell.type);
        m_carryProps.push_back(cell.type == kTeleport ? cell.carryProp : -1);
    }
    m_revived.assign(count, false);
    m_playable = true;
}

int MazeBoard::getType(int index) const {
    if (index < 0 || index >= getPlaceCount()) {
        return kEmpty;
    }
    return m_types[static_cast<size_t>(index)];
}

int MazeBoard::getType(int column, int row) const {
    return isInside(column, row) ? m_types[static_cast<size_t>(getIndex(column, row))] : kEmpty;
}

bool MazeBoard::isRevived(int index) const {
    return index >= 0 && index < getPlaceCount() && m_revived[static_cast<size_t>(index)];
}

int MazeBoard::getCarryProp(int index) const {
    return index >= 0 && index < getPlaceCount() ? m_carryProps[static_cast<size_t>(index)] : -1;
}

int MazeBoard::countFloor() const {
    int floors = 0;
    // A double not yet visited still has type kDouble and is not counted, so it does not prevent a
    // win, while one visited once reads kFloor and does.
    for (int type : m_types) {
        floors += type == kFloor ? 1 : 0;
    }
    return floors;
}

bool MazeBoard::isReportedWin() const {
    return m_status == BoardStatus::kWon;
}

bool MazeBoard::isInside(int column, int row) const {
    return column >= 0 && column < m_width && row >= 0 && row < m_height;
}

bool MazeBoard::placeStart(int index) {
    if (!m_playable || m_status != BoardStatus::kUnplaced || getType(index) != kFloor) {
        return false;
    }
    m_landings.assign(1, index);
    m_current = index;
    m_types[static_cast<size_t>(index)] = kFlipped;
    // The start can end the game at once: on a 1 x 1 board of floor the only cell flips, no
    // neighbour exists, and the status becomes kWon.
    judge();
    return true;
}

bool MazeBoard::canMove(Direction d) const {
    // This test has to come first: on a board that was refused, m_width is 0 and the division
    // below would be undefined.
    if (m_status != BoardStatus::kResting) {
        return false;
    }
    const int column = m_current % m_width + getColumnStep(d);
    const int row = m_current / m_width + getRowStep(d);
    return isInside(column, row) && isWalkType(getType(column, row));
}

std::vector<Direction> MazeBoard::getPossibleMoves() const {
    std::vector<Direction> moves;
    for (Direction d : {kUp, kDown, kLeft, kRight}) {
        if (canMove(d)) {
            moves.push_back(d);
        }
    }
    return moves;
}

// canMove vouches for the first hop and the test at the foot of the loop for each later one, so
// every index landed on is on the board and walkable. On a single row of three floor cells started
// at place 0, a move right lands on 1 and 2, stops because column 3 is outside, and wins.
bool MazeBoard::move(Direction d) {
    if (!canMove(d)) {
        return false;
    }
    m_landings.clear();
    int column = m_current % m_width;
    int row = m_current / m_width;
    for (;;) {
        column += getColumnStep(d);
        row += getRowStep(d);
        const int index = getIndex(column, row);
        m_landings.push_back(index);
        if (isSpecialType(getType(index))) {
            // Special cells are not flipped on landing; what happens is up to the cell.
            actOnSpecial(index, d);
            return true;
        }
        flipLanded(index);
        const int nextColumn = column + getColumnStep(d);
        const int nextRow = row + getRowStep(d);
        if (!isInside(nextColumn, nextRow) || !isWalkType(getType(nextColumn, nextRow))) {
            break; // hop in place and come to rest
        }
    }
    judge();
    return true;
}

bool MazeBoard::applyStep(int position, int code) {
    if (code == kStartCode) {
        return placeStart(position);
    }
    // Checked before the cast so that only the four directions reach move. The position is not
    // used for moves; replaySteps compares it itself.
    if (code < kUp || code > kRight) {
        return false;
    }
    return move(static_cast<Direction>(code));
}

void MazeBoard::flipLanded(int index) {
    m_current = index;
    int& type = m_types[static_cast<size_t>(index)];
    if (type == kDouble) {
        type = kFloor; // the revive cell shows: the place stays walkable for one more visit
        m_revived[static_cast<size_t>(index)] = true;
    } else {
        type = kFlipped;
    }
}

// The player is moved even when the type stays as it is: a jump can end on a solid or already
// flipped place.
void MazeBoard::carryTo(int index) {
    m_current = index;
    int& type = m_types[static_cast<size_t>(index)];
    if (isWalkType(type)) {
        type = kFlipped; // a double reached this way flips in one step
    }
}

void MazeBoard::actOnSpecial(int index, Direction d) {
    const int type = getType(index);
    if (type == kTeleport) {
        int partner = -1;
        int partners = 0;
        for (int other = 0; other < getPlaceCount(); ++other) {
            // Used teleports have become kFlipped and drop out here, although their carry prop
            // entry remains. With three unused teleports on one prop, entering one finds two
            // partners and ends undefined with none flipped.
            if (other != index && m_types[static_cast<size_t>(other)] == kTeleport &&
                m_carryProps[static_cast<size_t>(other)] == m_carryProps[static_cast<size_t>(index)]) {
                partner = other;
                ++partners;
            }
        }
        if (partners != 1) {
            m_current = index;
            m_status = BoardStatus::kUndefined;
            m_undefined = partners == 0 ? UndefinedCase::kTeleportWithoutPartner
                                        : UndefinedCase::kTeleportManyPartners;
            return;
        }
        // The partner has to come second, because judge looks around the place that carryTo set
        // last.
        carryTo(index);   // the teleport left behind flips
        carryTo(partner); // and so does the one arrived at
        m_landings.push_back(partner);
        judge();
        return;
    }
    if (type == kJumpPad) {
        const int column = index % m_width;
        const int row = index / m_width;
        const int nextColumn = column + getColumnStep(d);
        const int nextRow = row + getRowStep(d);
        if (!isInside(nextColumn, nextRow)) {
            m_current = index;
            m_status = BoardStatus::kUndefined;
            m_undefined = UndefinedCase::kJumpPadNextOffBoard;
            return;
        }
        // The cell jumped over is neither tested nor changed. Moving right on a board 5 wide, a
        // pad in column 1 lands in column 3, a pad in column 3 aims at column 5 and comes back to
        // 3, and a pad in column 4 has already ended undefined above.
        int landColumn = nextColumn + getColumnStep(d);
        int landRow = nextRow + getRowStep(d);
        if (!isInside(landColumn, landRow)) {
            landColumn = column; // two beyond is off the board: the player comes back to the pad
            landRow = row;
        }
        const int landing = getIndex(landColumn, landRow);
        // Recorded before the test for an empty place, so after a fall the last landing is that
        // place while m_current stays on the pad.
        m_landings.push_back(landing);
        if (getType(landing) == kEmpty) {
            m_current = index; // the pad is not flipped: the player falls past the board
            m_status = BoardStatus::kFell;
            return;
        }
        carryTo(index);
        // A teleport or pad jumped onto is flipped without acting. When the landing is the pad
        // itself, this second call finds it flipped and changes nothing.
        carryTo(landing);
        judge();
        return;
    }
    m_current = index;
    m_status = BoardStatus::kUndefined;
    m_undefined = UndefinedCase::kBareSpecial;
}

// Repeats the neighbour test of canMove, which cannot be called here because it refuses unless the
// status is already kResting. The flips and m_current must be final by now.
void MazeBoard::judge() {
    for (Direction d : {kUp, kDown, kLeft, kRight}) {
        const int column = m_current % m_width + getColumnStep(d);
        const int row = m_current / m_width + getRowStep(d);
        if (isInside(column, row) && isWalkType(getType(column, row))) {
            m_status = BoardStatus::kResting;
            return;
        }
    }
    m_status = countFloor() == 0 ? BoardStatus::kWon : BoardStatus::kLost;
}

MazeBoard replaySteps(const MazeMap& map, const std::vector<MazeStep>& steps, int* failedStep) {
    MazeBoard board(map);
    if (failedStep) {
        *failedStep = -1;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const MazeStep& step = steps[i];
        const bool placed = step.code == kStartCode;
        // A start has no earlier place to match, and placeStart itself refuses a second one. A
        // mismatched move stops the replay before it touches the board.
        if ((!placed && step.position != board.getCurrentIndex()) ||
            !board.applyStep(step.position, step.code)) {
            if (failedStep) {
                *failedStep = static_cast<int>(i);
            }
            break;
        }
    }
    return board;
}

} // namespace maze
