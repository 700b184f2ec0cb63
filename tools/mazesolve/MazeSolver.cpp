// Exhaustive search of a maze map: every start and every move, memoised by board state, giving a
// shortest winning record, proof of unsolvability, a difficulty measure and the undefined cases reached.
#include "tools/mazesolve/MazeSolver.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace maze {

// Plays out a map depth first from every place that can be started on and sums up what it finds.
// solveMap checks the map, then has Search evaluate each start; explore stores one StateValue per
// resting board in m_values, which all starts share. Once a start is evaluated, the stored values
// tell which first moves lose, and collectDeadEnds walks on below those. When the search ran to
// its end, buildSolution follows the stored move counts to a shortest record and measureRecord
// replays it. Evaluation has to come first, since find only looks up what explore has stored.
std::string UndefinedReach::describe() const {
    std::string text = status == BoardStatus::kFell ? "jump pad landing on an empty place"
                                                    : getUndefinedCaseName(undefinedCase);
    text += " after";
    for (const MazeStep& step : steps) {
        text += " [" + std::to_string(step.position) + "," + std::to_string(step.code) + "]";
    }
    return text;
}

double SolveResult::getLosingShare() const {
    return firstChoices > 0 ? static_cast<double>(losingFirstChoices) / firstChoices : 1.0;
}

// solveMap goes on past issues other than a bad size or an unknown type, so a map can be solvable
// and still not be sound.
bool SolveResult::isSound() const {
    return issues.empty() && complete && solvable && undefinedReaches.empty();
}

namespace {

// Half the maximum, so that adding 1 for a move cannot overflow. explore takes over only smaller
// counts, so a state without a win holds exactly this value and can be told by comparing with it.
constexpr int kNoWin = std::numeric_limits<int>::max() / 2;
constexpr size_t kKeyWords = 4; // two bits per place that can change: up to 128 of them

struct StateKey {
    std::array<uint64_t, kKeyWords> bits{};
    int current = -1;
    bool operator==(const StateKey& o) const { return bits == o.bits && current == o.current; }
};

struct StateKeyHash {
    size_t operator()(const StateKey& key) const {
        uint64_t h = 0x9e3779b97f4a7c15ull ^ static_cast<uint64_t>(key.current);
        for (uint64_t word : key.bits) {
            h ^= word + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        }
        return static_cast<size_t>(h);
    }
};

// What is known of a resting state once all its moves are searched.
struct StateValue {
    // The defaults describe a board that cannot win; evaluate returns them for lost, fallen and
    // undefined ones.
    double winChance = 0.0; // random play from here
    int movesToWin = kNoWin;
    int depth = 0;          // longest move sequence from here
};

class Search {
public:
    Search(const MazeMap& map, const SolveOptions& options, SolveResult& result)
        : m_options(options), m_result(result) {
        for (size_t i = 0; i < map.cells.size(); ++i) {
            if (isWalkType(map.cells[i].type)) {
                m_changing.push_back(static_cast<int>(i));
            }
        }
    }

    bool fitsKey() const { return m_changing.size() <= kKeyWords * 32; }
    bool isAborted() const { return m_aborted; }

    StateKey makeKey(const MazeBoard& board) const {
        StateKey key;
        key.current = board.getCurrentIndex();
        for (size_t i = 0; i < m_changing.size(); ++i) {
            const int type = board.getType(m_changing[i]);
            // Entry i of m_changing owns two bits: entry 33 is word 1, shift 2, so a floor there
            // adds 1 << 2 = 4. A double goes through 2, 1, 0 as it is used up; the remaining types
            // share code 3.
            const uint64_t code = type == kFlipped ? 0 : type == kFloor ? 1 : type == kDouble ? 2 : 3;
            key.bits[i / 32] |= code << (2 * (i % 32));
        }
        return key;
    }

    // The value of the board after a start or a move, whatever its status.
    StateValue evaluate(const MazeBoard& board) {
        switch (board.getStatus()) {
        case BoardStatus::kWon: return {1.0, 0, 0};
        case BoardStatus::kResting: return explore(board);
        case BoardStatus::kFell:
        case BoardStatus::kUndefined: noteUndefined(board); return {};
        default: return {};
        }
    }

    // Gathers every lost board reachable from `board`. Called only below a move that cannot win,
    // so every end down there is a dead end.
    void collectDeadEnds(const MazeBoard& board) {
        if (board.getStatus() == BoardStatus::kLost) {
            m_deadEnds.insert(makeKey(board));
            return;
        }
        // m_deadVisited spans all starts, so a losing resting board is expanded once for the whole
        // map. Boards that fell or are undefined end here uncounted; lost ones form a set, so one
        // reached by two orders of moves counts once.
        if (board.getStatus() != BoardStatus::kResting || !m_deadVisited.insert(makeKey(board)).second) {
            return;
        }
        for (Direction d : board.getPossibleMoves()) {
            MazeBoard next = board;
            next.move(d);
            collectDeadEnds(next);
        }
    }
    int getDeadEndCount() const { return static_cast<int>(m_deadEnds.size()); }

    const StateValue* find(const MazeBoard& board) const {
        auto it = m_values.find(makeKey(board));
        return it == m_values.end() ? nullptr : &it->second;
    }

    // The start step and the moves down to the board being evaluated, copied by noteUndefined.
    // solveMap resets it for each start, and explore pushes and pops around each child.
    std::vector<MazeStep> path;

private:
    StateValue explore(const MazeBoard& board) {
        const StateKey key = makeKey(board);
        auto it = m_values.find(key);
        if (it != m_values.end()) {
            return it->second;
        }
        // At the limit this returns a no-win value that proves nothing, and the states above build
        // on it, which is why solveMap gives no solution after an abort. Those states are still
        // stored as the recursion unwinds, so the count can pass maxStates.
        if (m_aborted || m_values.size() >= m_options.maxStates) {
            m_aborted = true;
            return {};
        }
        StateValue value;
        const std::vector<Direction> moves = board.getPossibleMoves();
        for (Direction d : moves) {
            MazeBoard next = board;
            next.move(d);
            path.push_back({board.getCurrentIndex(), d});
            const StateValue child = evaluate(next);
            path.pop_back();
            // Each move is taken as equally likely: of two moves, one winning at once and one with
            // chance 0.5, the state gets 0.5 + 0.25 = 0.75, with movesToWin 1.
            value.winChance += child.winChance / static_cast<double>(moves.size());
            if (child.movesToWin + 1 < value.movesToWin) {
                value.movesToWin = child.movesToWin + 1;
            }
            if (child.depth + 1 > value.depth) {
                value.depth = child.depth + 1;
            }
        }
        // Stored only after the children are known, so the recursion relies on moves not leading
        // back to a state still being searched.
        m_values.emplace(key, value);
        return value;
    }

    void noteUndefined(const MazeBoard& board) {
        for (const UndefinedReach& reach : m_result.undefinedReaches) {
            // One report per kind of case: the first path found is kept, which need not be the
            // shortest.
            if (reach.status == board.getStatus() && reach.undefinedCase == board.getUndefinedCase()) {
                return;
            }
        }
        m_result.undefinedReaches.push_back({board.getStatus(), board.getUndefinedCase(), path});
    }

    const SolveOptions& m_options;
    SolveResult& m_result;
    std::vector<int> m_changing; // places whose type can change, in index order
    std::unordered_map<StateKey, StateValue, StateKeyHash> m_values;
    std::unordered_set<StateKey, StateKeyHash> m_deadVisited;
    std::unordered_set<StateKey, StateKeyHash> m_deadEnds;
    bool m_aborted = false;

public:
    size_t getStateCount() const { return m_values.size(); }
};

// Follows shortest wins from a start: among equally short moves the lowest step code.
std::vector<MazeStep> buildSolution(Search& search, const MazeMap& map, int start) {
    MazeBoard board(map);
    board.placeStart(start);
    std::vector<MazeStep> steps{{start, kStartCode}};
    while (board.getStatus() == BoardStatus::kResting) {
        const StateValue* here = search.find(board);
        if (!here) {
            break;
        }
        for (Direction d : board.getPossibleMoves()) {
            MazeBoard next = board;
            next.move(d);
            const StateValue* there = next.getStatus() == BoardStatus::kResting ? search.find(next) : nullptr;
            const int toWin = next.getStatus() == BoardStatus::kWon ? 0 : there ? there->movesToWin : kNoWin;
            // The stored count was made from one of these moves, so one of them matches: with 5
            // left, the move taken leads to a board with 4, and so on down to the win.
            if (toWin + 1 == here->movesToWin) {
                steps.push_back({board.getCurrentIndex(), d});
                board = next;
                break;
            }
        }
    }
    return steps;
}

// Replays the record and measures how it plays: places turned per move, teleport trips, jumps.
void measureRecord(const MazeMap& map, SolveResult& result) {
    MazeBoard board(map);
    int turned = 0;
    int moves = 0;
    for (const MazeStep& step : result.solution) {
        const MazeBoard before = board;
        // applyStep stands first because the start step must still be applied to put the player on
        // the board, though it is not counted as a move.
        if (!board.applyStep(step.position, step.code) || step.code == kStartCode) {
            continue;
        }
        ++moves;
        for (int i = 0; i < board.getPlaceCount(); ++i) {
            turned += board.getType(i) != before.getType(i) ? 1 : 0;
        }
        // A move acts on the first special cell it lands on; what follows is where that sends it.
        for (int landing : board.getLastLandings()) {
            const int type = before.getType(landing);
            if (isSpecialType(type)) {
                result.teleportsUsed += type == kTeleport ? 1 : 0;
                result.jumpsUsed += type == kJumpPad ? 1 : 0;
                break;
            }
        }
    }
    result.turnsPerMove = moves > 0 ? static_cast<double>(turned) / moves : 0.0;
}

} // namespace

SolveResult solveMap(const MazeMap& map, const SolveOptions& options) {
    SolveResult result;
    result.issues = checkMap(map);
    for (const MapIssue& issue : result.issues) {
        if (issue.problem == MapProblem::kBadSize || issue.problem == MapProblem::kUnknownType) {
            return result; // no board can be built
        }
    }
    Search search(map, options, result);
    // More than 4 * 32 = 128 changeable places do not fit the key, so the result goes back without
    // a search.
    if (!search.fitsKey()) {
        return result;
    }
    int bestStart = -1;
    int bestMoves = kNoWin;
    double chanceSum = 0.0;
    for (int start = 0; start < static_cast<int>(map.cells.size()); ++start) {
        MazeBoard board(map);
        if (!board.placeStart(start)) {
            continue;
        }
        ++result.startCount;
        search.path.assign(1, {start, kStartCode});
        const StateValue value = search.evaluate(board);
        chanceSum += value.winChance;
        result.depth = std::max(result.depth, value.depth);
        if (value.movesToWin < kNoWin) {
            ++result.winningStarts;
            if (value.movesToWin < bestMoves) {
                bestMoves = value.movesToWin;
                bestStart = start;
            }
        }
        const std::vector<Direction> moves = board.getPossibleMoves();
        // A start with no move counts as one first choice of its own, won or lost, so it still
        // weighs in the losing share.
        if (moves.empty()) {
            ++result.firstChoices;
            result.losingFirstChoices += value.movesToWin < kNoWin ? 0 : 1;
            if (value.movesToWin >= kNoWin && options.measureVariety && !search.isAborted()) {
                search.collectDeadEnds(board); // a start with no move at all is a dead end itself
            }
        }
        for (Direction d : moves) {
            MazeBoard next = board;
            next.move(d);
            const StateValue* there = next.getStatus() == BoardStatus::kResting ? search.find(next) : nullptr;
            const bool wins = next.getStatus() == BoardStatus::kWon || (there && there->movesToWin < kNoWin);
            ++result.firstChoices;
            result.losingFirstChoices += wins ? 0 : 1;
            // After an abort a missing win may only mean that the search was cut short, so no dead
            // ends are collected from then on.
            if (!wins && options.measureVariety && !search.isAborted()) {
                search.collectDeadEnds(next);
            }
        }
    }
    result.deadEnds = search.getDeadEndCount();
    result.states = search.getStateCount();
    result.complete = !search.isAborted();
    if (!result.complete) {
        return result;
    }
    result.solvable = bestStart >= 0;
    if (result.startCount > 0) {
        result.randomWinChance = chanceSum / result.startCount;
    }
    if (result.solvable) {
        result.solution = buildSolution(search, map, bestStart);
        result.solutionMoves = static_cast<int>(result.solution.size()) - 1;
        // Four starts whose chances add up to 1 give 1 / 4 = 0.25, hence 2 bits. A solvable map
        // has a chance above 0, which the logarithm needs.
        result.difficulty = -std::log2(result.randomWinChance);
        if (options.measureVariety) {
            measureRecord(map, result);
        }
    }
    return result;
}

} // namespace maze
