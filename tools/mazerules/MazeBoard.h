// The board rules of the sliding-tile maze as a pure state machine: start, moves, flips, doubles,
// teleports, jump pads and the judgement at rest, with no timing and no engine.
#pragma once

#include "tools/mazerules/MazeMap.h"

#include <vector>

namespace maze {

/// Where the board stands between moves.
enum class BoardStatus {
    kUnplaced,  ///< no start chosen yet
    kResting,   ///< the player is at rest and can move toward at least one walkable neighbour
    kWon,       ///< stuck with no floor cell left
    kLost,      ///< stuck with floor cells left
    kFell,      ///< a jump landed on an empty place: the player fell off the board: a loss
    kUndefined, ///< a move ended in a case the game leaves without an outcome (see UndefinedCase)
};
const char* getBoardStatusName(BoardStatus status);

/// The cases in which the game's player stays on a special cell with nothing running.
enum class UndefinedCase {
    kNone,
    kJumpPadNextOffBoard,  ///< a jump pad whose next place in the direction of travel is off the board
    kTeleportWithoutPartner, ///< a teleport no other unused teleport of its carry prop answers
    kTeleportManyPartners, ///< a teleport answered by more than one other teleport
    kBareSpecial,          ///< a type 4 cell was entered
};
const char* getUndefinedCaseName(UndefinedCase c);

/// One step of a record: code 4 puts the player on position, codes 0..3 move from position.
struct MazeStep {
    int position = 0;
    int code = kStartCode;
    bool operator==(const MazeStep& o) const { return position == o.position && code == o.code; }
};

/// One board of one level. Copyable: searches copy it per branch.
class MazeBoard {
public:
    /// Takes the map as the level starts; a map that checkMap rejects gives a board nobody can start.
    explicit MazeBoard(const MazeMap& map);

    // The places
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getPlaceCount() const { return static_cast<int>(m_types.size()); }
    /// The current type of a place (a double visited once reads kFloor); kEmpty off the board.
    int getType(int index) const;
    int getType(int column, int row) const;
    /// True for a double cell that has been visited once and shows its revive floor.
    bool isRevived(int index) const;
    int getCarryProp(int index) const;
    /// Number of places of type kFloor (revived doubles included): zero at rest means won.
    int countFloor() const;

    // The player
    /// The place the player stands on (the board's current cell); -1 before the start.
    int getCurrentIndex() const { return m_current; }
    BoardStatus getStatus() const { return m_status; }
    UndefinedCase getUndefinedCase() const { return m_undefined; }
    /// True when the status is kWon: a fall (kFell) is reported as a loss, like kLost.
    bool isReportedWin() const;

    // Playing
    /// The start step: puts the player on a floor cell, which flips. False (and nothing changes)
    /// when a start was made already, the index is off the board or the cell is not floor.
    bool placeStart(int index);
    /// True while resting and the neighbour in that direction is walkable (its arrow shows).
    bool canMove(Direction d) const;
    /// The directions whose arrows show, in step-code order.
    std::vector<Direction> getPossibleMoves() const;
    /// Carries out a whole move: hops until blocked, with teleports and jumps, then judges.
    /// False (and nothing changes) when the move is not possible.
    bool move(Direction d);
    /// Applies one record step (position, code): code 4 places the player on position, codes 0..3
    /// move. False when the step cannot be carried out or the code is unknown.
    bool applyStep(int position, int code);
    /// The places landed on or carried to during the last move (or the start), in order.
    const std::vector<int>& getLastLandings() const { return m_landings; }

private:
    bool isInside(int column, int row) const;
    int getIndex(int column, int row) const { return row * m_width + column; }
    // The flip of a cell landed on by an ordinary hop (double: first visit revives it).
    void flipLanded(int index);
    // The flip of a cell reached by a teleport or jump: walkable cells go straight to flipped.
    void carryTo(int index);
    // What the player does on the teleport or jump pad just landed on while moving d.
    void actOnSpecial(int index, Direction d);
    // The judgement at rest: resting, won or lost.
    void judge();

    int m_width = 0;
    int m_height = 0;
    std::vector<int> m_types;
    std::vector<int> m_carryProps;
    std::vector<bool> m_revived;
    int m_current = -1;
    BoardStatus m_status = BoardStatus::kUnplaced;
    UndefinedCase m_undefined = UndefinedCase::kNone;
    bool m_playable = false;
    std::vector<int> m_landings;
};

/// Replays record steps on a fresh board of the map, as the help replay does; stops at the first
/// step that cannot be carried out (its index goes to failedStep, -1 when all were carried out)
/// or when the position of a move is not where the player stands. Returns the board afterwards.
MazeBoard replaySteps(const MazeMap& map, const std::vector<MazeStep>& steps, int* failedStep = nullptr);

} // namespace maze
