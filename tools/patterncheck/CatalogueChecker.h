// Proves a pattern catalogue fair: every pair of patterns the terrain layer can lay one after the
// other can be crossed from every place the runner can stand on when it enters the second, and
// the bands of difficulty rise; builds the table of each pattern's measures.
#pragma once

#include "tools/patterncheck/Catalogue.h"
#include "tools/patterncheck/CrossingSearch.h"

#include <string>
#include <vector>

namespace patterncheck {

/// The measures of one pattern, taken over the places where the runner can enter it and with a
/// fully paved pattern after it.
struct PatternStats {
    int index = 0;
    std::string name;
    int patternType = 0;
    int fadeInType = 0;
    int cells = 0;
    int entries = 0;           ///< places where the runner can enter it
    int movesNeeded = 0;       ///< the most moves needed from any entry (fewest moves per entry)
    bool sideNeeded = false;   ///< from some entry every route hops sideways
    bool superNeeded = false;  ///< from some entry every route has a super jump
    bool usesOpenSide = false; ///< some safe route lands on a column past ±2
    long routes = 0;           ///< distinct safe routes, summed over the entries
    float waitMargin = -1.0f;  ///< the least time the runner may stand at an entry (-1: no collapse)
    float difficulty = 0.0f;
    std::vector<Move> example; ///< one shortest route from the first entry
    Place exampleEntry;
};

struct CheckReport {
    std::vector<RuleBreak> breaks;
    std::vector<PatternStats> stats;
    std::vector<float> levelDifficulty; ///< expected difficulty drawn at levels 0, 1, …
    int pairs = 0;       ///< (pattern, following pattern) pairs searched
    int entryPlaces = 0; ///< places where the runner can enter a pattern, over all patterns
    int crossings = 0;   ///< (entry place, following pattern) crossings found

    bool isFair() const { return breaks.empty(); }
};

/// The catalogue indexes that can follow a pattern on the track (the spare is included so that it
/// stays crossable): the start is followed by the checkpoint or any drawn pattern, the checkpoint
/// by any drawn pattern, a drawn pattern by the checkpoint or any drawn pattern.
std::vector<int> getSuccessors(const Catalogue& catalogue, int index);

struct CheckOptions {
    /// Whether falling expected difficulty between levels is a break (tests of single patterns
    /// turn it off: one hand-made pattern among plain ones says nothing about the bands).
    bool checkBands = true;
};

/// Checks the crossing of every pair and the rules that need the runner (type-2 cells only where
/// a pick-up can be taken, rising bands). Format breaks are the reader's (readCatalogue); the
/// catalogue given should have none.
CheckReport checkCatalogue(const Catalogue& catalogue, CheckOptions options = {});

/// The table of the report, one line per pattern, then the expected difficulty per level.
std::string formatReport(const CheckReport& report);

/// The weights with which the terrain layer draws catalogue indexes at a difficulty level.
std::vector<std::pair<int, double>> getDrawWeights(int level, int count);

}  // namespace patterncheck
