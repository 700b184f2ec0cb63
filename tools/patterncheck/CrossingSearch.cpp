// Earliest-time and route-counting searches across one pattern of a track section.
#include "tools/patterncheck/CrossingSearch.h"

#include "tools/patterncheck/TrackGeometry.h"

#include <algorithm>
#include <bitset>
#include <limits>
#include <queue>

namespace patterncheck {

namespace {

// Places a search can stand on: the catalogue's columns with one more on each side (a hop off an
// open side lands there and finds nothing), and the pattern's ten half rows.
constexpr int kSearchMinColumn = kMinColumn - 1;
// With columns -3 to 3 this gives nine search columns, -4 to 4, and so 90 places over ten half
// rows.
constexpr int kSearchColumns = kMaxColumn - kMinColumn + 3;
constexpr int kPlaceCount = kSearchColumns * kHalfRowsPerPattern;

bool isSearchable(const Place& p) {
    return p.column >= kSearchMinColumn && p.column < kSearchMinColumn + kSearchColumns && p.halfRow >= 0 &&
           p.halfRow < kHalfRowsPerPattern;
}

// Numbers places half row by half row: column -3 in half row 2 gives 2 * 9 + 1 = 19. The place
// must pass isSearchable first, since a column out of range would share a slot with a neighbouring
// half row or fall outside the arrays.
int getSlot(const Place& p) {
    return (p.halfRow * kSearchColumns) + (p.column - kSearchMinColumn);
}

bool isAllowed(Move move, MoveSet moves) {
    if (move == Move::kLeft || move == Move::kRight) {
        return moves.sideways;
    }
    if (move == Move::kSuper) {
        return moves.superJump;
    }
    return true;
}

void addUnique(std::vector<Place>& list, const Place& p) {
    if (std::find(list.begin(), list.end(), p) == list.end()) {
        list.push_back(p);
    }
}

}  // namespace

// Runs Dijkstra's search on landing times, so places are expanded in order of arrival, starting
// from the entry. Keeping a single time per place relies on ground that holds at a later moment
// also holding at an earlier one.
CrossingResult searchCrossing(const TrackSection& section, const Place& entry, float startSeconds, MoveSet moves) {
    CrossingResult result;
    // The runner stands at the entry from startSeconds on and must take off a reaction time later.
    if (!isSearchable(entry) || !section.hasGround(entry, startSeconds + kReactionSeconds)) {
        return result;
    }
    std::vector<float> best(kPlaceCount, std::numeric_limits<float>::infinity());
    using Item = std::pair<float, int>;  // arrival time, slot
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    std::vector<Place> placeOfSlot(kPlaceCount);
    best[getSlot(entry)] = startSeconds;
    placeOfSlot[getSlot(entry)] = entry;
    open.push({startSeconds, getSlot(entry)});
    while (!open.empty()) {
        auto [arrival, slot] = open.top();
        open.pop();
        // A place is queued again when a quicker landing turns up, while its older entry stays
        // behind. Skipping that entry keeps each place in reached only once.
        if (arrival > best[slot]) {
            continue;
        }
        Place from = placeOfSlot[slot];
        result.reached.push_back(from);
        float takeOff = arrival + kReactionSeconds;
        for (Move move : kAllMoves) {
            if (!isAllowed(move, moves)) {
                continue;
            }
            Hop hop = section.getHop(from, move);
            if (hop.inPlace) {
                continue;  // a hop in place only costs time
            }
            float landing = takeOff + hop.seconds;
            // Half rows past the last belong to the next pattern and are renumbered from its
            // start, so 11 becomes 1. Such a landing is not queued, which ends the search there.
            if (hop.to.halfRow >= kHalfRowsPerPattern) {
                Place there{hop.to.column, hop.to.halfRow - kHalfRowsPerPattern};
                if (section.hasGroundInNext(there)) {
                    addUnique(result.exits, there);
                }
                continue;
            }
            // Ground has to hold until the next take-off, not just at touchdown; this is the same
            // instant as takeOff when the place is popped. The range test must precede getSlot.
            if (!isSearchable(hop.to) || !section.hasGround(hop.to, landing + kReactionSeconds)) {
                continue;
            }
            int to = getSlot(hop.to);
            if (landing < best[to]) {
                best[to] = landing;
                placeOfSlot[to] = hop.to;
                open.push({landing, to});
            }
        }
    }
    std::sort(result.exits.begin(), result.exits.end());
    return result;
}

namespace {

// Walks depth first with backtracking. m_visited and m_path describe the route being walked, and
// each call of walk leaves both as it found them. The section is held by reference and must
// outlive the counter.
class RouteCounter {
public:
    RouteCounter(const TrackSection& section, long limit) : m_section(section), m_limit(limit) {}

    void walk(const Place& from, float arrival, int moves, int sideways, int supers) {
        // The limit is tested on entering a place, so calls already running may still add their
        // direct landings in the next pattern. Once truncated, the fewest values cover only the
        // routes counted so far.
        if (m_stats.routes >= m_limit) {
            m_stats.truncated = true;
            return;
        }
        m_visited.set(getSlot(from));
        float takeOff = arrival + kReactionSeconds;
        for (Move move : kAllMoves) {
            Hop hop = m_section.getHop(from, move);
            if (hop.inPlace) {
                continue;
            }
            int side = (move == Move::kLeft || move == Move::kRight) ? 1 : 0;
            int jump = move == Move::kSuper ? 1 : 0;
            float landing = takeOff + hop.seconds;
            m_path.push_back(move);
            if (hop.to.halfRow >= kHalfRowsPerPattern) {
                if (m_section.hasGroundInNext({hop.to.column, hop.to.halfRow - kHalfRowsPerPattern})) {
                    finish(moves + 1, sideways + side, supers + jump);
                }
            } else if (isSearchable(hop.to) && !m_visited.test(getSlot(hop.to)) &&
                       m_section.hasGround(hop.to, landing + kReactionSeconds)) {
                walk(hop.to, landing, moves + 1, sideways + side, supers + jump);
            }
            m_path.pop_back();
        }
        // Frees the place again so that other routes may pass through it; only the current route
        // must not visit it twice.
        m_visited.reset(getSlot(from));
    }

    RouteStats& getStats() { return m_stats; }

private:
    static void keepFewest(int& best, int value) {
        if (best < 0 || value < best) {
            best = value;
        }
    }

    void finish(int moves, int sideways, int supers) {
        ++m_stats.routes;
        // This test must come before keepFewest lowers fewestMoves, or no route would count as
        // shorter. For routes of 5, 4 and 4 moves the example is the first with 4.
        if (m_stats.fewestMoves < 0 || moves < m_stats.fewestMoves) {
            m_stats.example = m_path;
        }
        keepFewest(m_stats.fewestMoves, moves);
        // Each minimum is kept on its own, so the fewest sideways hops may come from a different
        // route than the fewest moves.
        keepFewest(m_stats.fewestSideways, sideways);
        keepFewest(m_stats.fewestSuperJumps, supers);
    }

    const TrackSection& m_section;
    long m_limit;
    RouteStats m_stats;
    std::bitset<kPlaceCount> m_visited;
    std::vector<Move> m_path;
};

}  // namespace

RouteStats countRoutes(const TrackSection& section, const Place& entry, long limit) {
    RouteCounter counter(section, limit);
    if (isSearchable(entry) && section.hasGround(entry, kReactionSeconds)) {
        counter.walk(entry, 0.0f, 0, 0, 0);
    }
    return counter.getStats();
}

float getWaitMargin(const TrackSection& section, const Place& entry, float maxSeconds) {
    float margin = -1.0f;
    // Multiplying the step avoids the drift of repeated addition, and the small tolerance keeps
    // the last step when rounding puts it just above maxSeconds. The first failing start ends the
    // loop, so later ones are not tried.
    for (int step = 0; step * 0.05f <= maxSeconds + 1e-4f; ++step) {
        float start = step * 0.05f;
        if (searchCrossing(section, entry, start).exits.empty()) {
            break;
        }
        margin = start;
    }
    return margin;
}

}  // namespace patterncheck
