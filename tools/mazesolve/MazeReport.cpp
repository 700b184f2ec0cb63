// The level table both maze tools print: size, cell kinds, solution length, difficulty and variety.
#include "tools/mazesolve/MazeReport.h"

#include <cstdio>

namespace maze {

// Turns a map and its search result into one line of Markdown text. formatLevelTableRow has
// describeCellKinds fill the cell kinds column and picks one of two formats, depending on whether
// the map was solved. The header and both formats hold the same thirteen columns in the same
// order, so a column has to be added to or removed from all three together.
std::string describeCellKinds(const MazeMap& map) {
    struct Kind { const char* name; int count; };
    const Kind kinds[] = {
        {"floor", map.countType(kFloor)},
        {"empty", map.countType(kEmpty)},
        {"solid", map.countType(kSolid) + map.countType(kSolidAlt)},
        {"double", map.countType(kDouble)},
        {"jump", map.countType(kJumpPad)},
        {"teleport", map.countType(kTeleport)},
        {"flipped", map.countType(kFlipped)},
    };
    std::string text;
    for (const Kind& kind : kinds) {
        if (kind.count > 0) {
            // The separator goes before each kind but the first one found, so absent kinds leave
            // no stray comma.
            text += (text.empty() ? "" : ", ") + std::string(kind.name) + " " + std::to_string(kind.count);
        }
    }
    return text;
}

std::string formatLevelTableHeader() {
    return "| level | map | size | cell kinds | moves | winning starts | losing first moves | depth | states | difficulty"
           " | turns per move | teleports/jumps used | dead ends |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|";
}

std::string formatLevelTableRow(int level, const std::string& name, const MazeMap& map,
                                const SolveResult& result) {
    char line[512];
    // solveMap does not set solvable when it stops at the state limit, so complete tells a proven
    // lack of wins from a search cut short. Figures that need a solution are shown as dashes.
    if (!result.solvable) {
        std::snprintf(line, sizeof(line), "| %d | %s | %dx%d | %s | %s | 0/%d | - | %d | %zu | - | - | - | %d |", level,
                      name.c_str(), map.width, map.height, describeCellKinds(map).c_str(),
                      result.complete ? "unsolvable" : "search incomplete", result.startCount, result.depth,
                      result.states, result.deadEnds);
    } else {
        std::snprintf(line, sizeof(line), "| %d | %s | %dx%d | %s | %d | %d/%d | %.0f%% | %d | %zu | %.2f | %.2f | %d/%d | %d |", level,
                      name.c_str(), map.width, map.height, describeCellKinds(map).c_str(), result.solutionMoves,
                      result.winningStarts, result.startCount, 100.0 * result.getLosingShare(), result.depth,
                      result.states, result.difficulty, result.turnsPerMove, result.teleportsUsed, result.jumpsUsed,
                      result.deadEnds);
    }
    return line;
}

} // namespace maze
