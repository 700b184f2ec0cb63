// The level table both maze tools print: size, cell kinds, solution length, difficulty and variety.
#pragma once

#include "tools/mazerules/MazeMap.h"
#include "tools/mazesolve/MazeSolver.h"

#include <string>

namespace maze {

/// Counts of the cell kinds of a map, e.g. "floor 20, empty 9, solid 6, double 1, jump 1, teleport 2".
std::string describeCellKinds(const MazeMap& map);
/// The header line of the level table (Markdown).
std::string formatLevelTableHeader();
/// One row of the level table.
std::string formatLevelTableRow(int level, const std::string& name, const MazeMap& map,
                                const SolveResult& result);

} // namespace maze
