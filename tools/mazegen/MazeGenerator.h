// Makes maze maps of a requested size and cell mix whose every reachable case is defined, that can
// be won, and whose difficulty lies in a requested band: a random slide walk, then hill climbing.
#pragma once

#include "tools/mazerules/MazeMap.h"
#include "tools/mazesolve/MazeSolver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace maze {

/// What one level should look like.
struct LevelPlan {
    int width = 4;
    int height = 4;
    int doubles = 0;       ///< double cells (type 6)
    int jumpPads = 0;      ///< jump pads (type 7)
    int teleportPairs = 0; ///< teleport pairs (type 5, one carry prop each)
    double minDifficulty = 0.0; ///< accepted band of SolveResult::difficulty
    double maxDifficulty = 1e9;
    /// Half of the solid blockers are written as type 8 (the same rules, the other solid code).
    bool altSolids = false;
    /// A set piece: a hand-drawn frame of `height` rows of `width` characters, '.' for a place the
    /// generator fills and '0', '3' or '8' for a blocker it keeps; empty for a free board.
    std::vector<std::string> frame;
    std::string pieceName; ///< what the set piece shows, for the table ("" when there is none)
};

/// The shipped level curve: 4 x 4 boards first, doubles from level 6, jump pads from 11,
/// teleports from 16, mixed later, up to 9 x 9 at level 33; then 9 x 9 and 10 x 10 boards with
/// set pieces among them, up to level 119, on a curve that keeps climbing ever more gently.
std::vector<LevelPlan> getShippedPlans();

/// The difficulty (bits) the curve aims at from level 34 on: it leaves level 33 at the slope the
/// first levels climbed with and flattens out exponentially.
double getCurveTarget(int level);

/// True when the frame fits the plan: right size, only '.', '0', '3', '8', and some room to fill.
bool isFrameValid(const LevelPlan& plan);

/// A small deterministic generator (the same seed gives the same numbers on every platform).
class PlanRandom {
public:
    explicit PlanRandom(uint64_t seed) : m_state(seed * 2862933555777941757ull + 3037000493ull) {}
    uint32_t next();
    /// Uniform in [0, n); 0 when n <= 0.
    int below(int n);
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t m_state;
};

/// A map that passed: sound, every special cell used by its solution, difficulty in the band.
struct GeneratedLevel {
    MazeMap map;
    SolveResult solve;
};

/// True when replaying the solution turns every teleport, double and jump pad of the map into a
/// flipped cell, so that none of them is mere decoration.
bool isEverySpecialUsed(const MazeMap& map, const std::vector<MazeStep>& solution);

struct GenerateOptions {
    int attempts = 40;         ///< fresh walks tried
    int walks = 300;           ///< random walks weighed per attempt (by the bits of their own records)
    size_t walksJudged = 8;    ///< of those, the best ones searched until one fits
    int climbSteps = 600;      ///< mutations tried per walk
    size_t maxStates = 400000; ///< maps whose search is larger are skipped
    int threads = 1;           ///< attempts climbed at once; the result does not depend on it
    double closeEnough = 0.25; ///< bits from the band's middle at which the search stops
};

/// What earlier levels already look like: their canonical maps (getCanonicalMap) and the
/// canonical move strings of their winning records (getCanonicalMoveString).
struct LookAlikes {
    std::vector<MazeMap> maps;
    std::vector<std::string> moveShapes;
    bool isTaken(const MazeMap& map, const std::vector<MazeStep>& record) const;
    void add(const MazeMap& map, const std::vector<MazeStep>& record);
};

/// Makes one map for the plan that is not alike (under the board symmetries) to any of `taken`,
/// given as canonical maps. False when no attempt reached the band.
bool generateLevel(const LevelPlan& plan, const std::vector<MazeMap>& taken, PlanRandom& random,
                   const GenerateOptions& options, GeneratedLevel& out);
/// The same, refusing also a map whose winning record has the shape of a taken one.
bool generateUnlikeLevel(const LevelPlan& plan, const LookAlikes& taken, PlanRandom& random,
                   const GenerateOptions& options, GeneratedLevel& out);

} // namespace maze
