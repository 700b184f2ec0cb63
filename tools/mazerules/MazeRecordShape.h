// The shape of a winning record: its moves as direction letters, and the same shape up to the
// board's turns and mirror images, so that records a player would find alike compare equal.
#pragma once

#include "tools/mazerules/MazeBoard.h"

#include <string>
#include <vector>

namespace maze {

/// The moves of a record as letters, start steps left out: 'U' up, 'D' down, 'L' left, 'R' right
/// ('?' for a code outside 0..3).
std::string getMoveString(const std::vector<MazeStep>& steps);

/// The smallest of the move strings under the eight turns and mirror images of the board, so two
/// records that are one drawing seen from another side give the same text.
std::string getCanonicalMoveString(const std::vector<MazeStep>& steps);

} // namespace maze
