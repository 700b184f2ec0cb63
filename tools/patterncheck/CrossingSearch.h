// Searches for the runner's ways across one pattern of a track section: where it can get in time,
// into which places of the next pattern it can land, and how many distinct safe routes there are.
#pragma once

#include "tools/patterncheck/TrackSection.h"

#include <vector>

namespace patterncheck {

/// Which moves a search may use.
struct MoveSet {
    bool sideways = true;
    bool superJump = true;
};

/// What an earliest-time search from one entry place found.
struct CrossingResult {
    std::vector<Place> exits;   ///< landings in the next pattern with ground (its own half rows)
    std::vector<Place> reached; ///< places of the current pattern the runner can stand on in time
};

/// From an entry place of the current pattern, standing there from startSeconds after entering
/// it, finds every place the runner can stand on in time and every landing in the next pattern.
/// A place counts only if it still has ground a reaction time after the landing, when the runner
/// takes off again.
CrossingResult searchCrossing(const TrackSection& section, const Place& entry, float startSeconds = 0.0f,
                              MoveSet moves = {});

/// Counts of the distinct safe routes (sequences of landing places, none visited twice) from an
/// entry into the next pattern, and the fewest moves, sideways hops and super jumps a route needs.
struct RouteStats {
    long routes = 0;
    bool truncated = false; ///< the count stopped at the limit
    int fewestMoves = -1;   ///< -1 when there is no route
    int fewestSideways = -1;
    int fewestSuperJumps = -1;
    std::vector<Move> example; ///< one route with the fewest moves
};

RouteStats countRoutes(const TrackSection& section, const Place& entry, long limit = 200000);

/// The latest time after entering (in steps of 0.05 s, at most maxSeconds) at which the runner can
/// still leave the entry place and get across; -1 when it cannot even at once.
float getWaitMargin(const TrackSection& section, const Place& entry, float maxSeconds);

}  // namespace patterncheck
