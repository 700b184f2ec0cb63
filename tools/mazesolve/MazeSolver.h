// Exhaustive search of a maze map: every start and every move, memoised by board state, giving a
// shortest winning record, proof of unsolvability, a difficulty measure and the undefined cases reached.
#pragma once

#include "tools/mazerules/MazeBoard.h"

#include <cstddef>
#include <string>
#include <vector>

namespace maze {

/// A move sequence that reaches a case the game leaves undefined (or a fall), with its kind.
struct UndefinedReach {
    BoardStatus status = BoardStatus::kUndefined; ///< kUndefined or kFell
    UndefinedCase undefinedCase = UndefinedCase::kNone;
    std::vector<MazeStep> steps; ///< one way to get there, start step first
    std::string describe() const;
};

struct SolveOptions {
    /// The search gives up past this many distinct resting states (the result is then incomplete).
    size_t maxStates = 2000000;
    /// Also measure the variety (dead ends, the record's turns, teleports and jumps); a generator
    /// trying thousands of maps can leave it out and measure the one it keeps.
    bool measureVariety = true;
};

struct SolveResult {
    std::vector<MapIssue> issues;   ///< static problems of the map
    bool complete = false;          ///< the whole reachable state space was searched
    bool solvable = false;          ///< some start and moves win (by getting stuck with no floor left)
    std::vector<MazeStep> solution; ///< a shortest winning record: start step, then moves
    int solutionMoves = -1;         ///< moves of that record (the start step not counted)
    int startCount = 0;             ///< floor cells a player may start on
    int winningStarts = 0;          ///< starts from which a win can be reached
    int firstChoices = 0;           ///< (start, first move) pairs; a start with no move counts once
    int losingFirstChoices = 0;     ///< of those, the ones from which no win can be reached
    int depth = 0;                  ///< the longest move sequence from any start
    size_t states = 0;              ///< distinct resting states reached
    double randomWinChance = 0.0;   ///< chance that uniformly random starts and moves win
    /// Difficulty in bits: -log2(randomWinChance); 0 when unsolvable.
    double difficulty = 0.0;
    std::vector<UndefinedReach> undefinedReaches; ///< each undefined kind reached, with one way there

    // Variety: how the level plays, beyond how hard it is
    double turnsPerMove = 0.0; ///< places the winning record turns over (or revives) per move, on average
    int teleportsUsed = 0;     ///< teleport trips the winning record makes
    int jumpsUsed = 0;         ///< jump pads the winning record springs from
    /// Distinct stuck-and-lost boards reachable after a (start, first move) pair that cannot win:
    /// how many dead ends a wrong first move leads into.
    int deadEnds = 0;

    /// Share of (start, first move) pairs that lose whatever follows.
    double getLosingShare() const;
    /// True when the map is fit to ship: no static issue, complete, solvable, nothing undefined.
    bool isSound() const;
};

/// Searches every start and move of the map. Undefined cases and falls count as non-winning ends.
SolveResult solveMap(const MazeMap& map, const SolveOptions& options = SolveOptions());

} // namespace maze
