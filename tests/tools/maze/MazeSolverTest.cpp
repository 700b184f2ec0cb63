// The maze solver: shortest winning records that replay to a win, proof of unsolvable maps, the
// difficulty measure on boards small enough to count by hand, and the undefined cases it flags.
#include "tools/mazesolve/MazeSolver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace maze {
namespace {

TEST(MazeSolverTest, ShortestRecordReplaysToAWin) {
    const std::vector<std::vector<std::string>> maps = {
        {"1111"},
        {"161"},
        {"1a0", "00a"},
        {"1171"},
        {"0110", "1111", "1101", "0111"},
        {"0a303", "01110", "0a361", "01001", "01171"},
    };
    for (const auto& rows : maps) {
        const MazeMap map = makeMap(rows);
        const SolveResult result = solveMap(map);
        ASSERT_TRUE(result.solvable) << rows[0];
        EXPECT_TRUE(result.complete);
        ASSERT_FALSE(result.solution.empty());
        EXPECT_EQ(result.solution.front().code, kStartCode);
        EXPECT_EQ(result.solutionMoves, static_cast<int>(result.solution.size()) - 1);
        int failed = 0;
        EXPECT_EQ(replaySteps(map, result.solution, &failed).getStatus(), BoardStatus::kWon) << rows[0];
        EXPECT_EQ(failed, -1);
    }
}

TEST(MazeSolverTest, FindsTheShortestOfSeveralWins) {
    // Every start wins by three one-cell moves round the square; the record starts at place 0.
    const SolveResult result = solveMap(makeMap({"11", "11"}));
    ASSERT_TRUE(result.solvable);
    EXPECT_EQ(result.solutionMoves, 3);
    EXPECT_EQ(result.startCount, 4);
    EXPECT_EQ(result.winningStarts, 4);
    EXPECT_EQ(result.solution.front(), (MazeStep{0, kStartCode}));
}

TEST(MazeSolverTest, ProvesUnsolvableMaps) {
    const std::vector<std::vector<std::string>> maps = {
        {"101"},                 // two floors no move joins
        {"010", "111", "010"},   // the cross: any first move leaves two arms behind
        {"61"},                  // the double can be entered once only
    };
    for (const auto& rows : maps) {
        const SolveResult result = solveMap(makeMap(rows));
        EXPECT_TRUE(result.complete) << rows[0];
        EXPECT_FALSE(result.solvable) << rows[0];
        EXPECT_TRUE(result.solution.empty());
        EXPECT_EQ(result.winningStarts, 0);
        EXPECT_EQ(result.losingFirstChoices, result.firstChoices);
        EXPECT_FALSE(result.isSound());
    }
}

TEST(MazeSolverTest, DifficultyCountsRandomPlay) {
    // Three in a row: the ends win with their one move; the middle loses both ways.
    const SolveResult row = solveMap(makeMap({"111"}));
    EXPECT_EQ(row.startCount, 3);
    EXPECT_EQ(row.winningStarts, 2);
    EXPECT_EQ(row.firstChoices, 4);
    EXPECT_EQ(row.losingFirstChoices, 2);
    EXPECT_DOUBLE_EQ(row.getLosingShare(), 0.5);
    EXPECT_NEAR(row.randomWinChance, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(row.difficulty, std::log2(1.5), 1e-12);
    EXPECT_EQ(row.depth, 1);
    // Two cells: every start and move wins.
    const SolveResult pair = solveMap(makeMap({"11"}));
    EXPECT_DOUBLE_EQ(pair.randomWinChance, 1.0);
    EXPECT_DOUBLE_EQ(pair.difficulty, 0.0);
    EXPECT_EQ(pair.losingFirstChoices, 0);
}

TEST(MazeSolverTest, VarietyMeasuresTheRecordAndTheDeadEnds) {
    struct Case {
        std::vector<std::string> rows;
        double turnsPerMove;
        int teleports, jumps;
        int deadEnds; // -1: not counted by hand
    } cases[] = {
        // One slide turns all three; from either middle cell both moves lose, four lost boards.
        {{"1111"}, 3.0, 0, 0, 4},
        // Start 0: right turns 1, the pad and 4 (the jump), left turns 3.
        {{"11711"}, 2.0, 0, 1, -1},
        // The one move lands on the teleport: it and its partner turn.
        {{"1a0", "00a"}, 2.0, 1, 0, 0},
        // A start with no move at all is a dead end by itself; the same lost board counts once.
        {{"101"}, 0.0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0]);
        const SolveResult result = solveMap(makeMap(c.rows));
        EXPECT_DOUBLE_EQ(result.turnsPerMove, c.turnsPerMove);
        EXPECT_EQ(result.teleportsUsed, c.teleports);
        EXPECT_EQ(result.jumpsUsed, c.jumps);
        if (c.deadEnds >= 0) {
            EXPECT_EQ(result.deadEnds, c.deadEnds);
        }
    }
    // A search that leaves variety out gives the same record and difficulty, and no measures.
    SolveOptions quick;
    quick.measureVariety = false;
    const SolveResult full = solveMap(makeMap({"11711"}));
    const SolveResult bare = solveMap(makeMap({"11711"}), quick);
    EXPECT_EQ(bare.solution, full.solution);
    EXPECT_DOUBLE_EQ(bare.difficulty, full.difficulty);
    EXPECT_EQ(bare.jumpsUsed, 0);
    EXPECT_EQ(bare.deadEnds, 0);
    EXPECT_GT(full.deadEnds, 0);
}

TEST(MazeSolverTest, FlagsMovesThatReachUndefinedCases) {
    struct FlagCase {
        std::vector<std::string> rows;
        BoardStatus status;
        UndefinedCase undefinedCase;
    };
    const FlagCase cases[] = {
        {{"117"}, BoardStatus::kUndefined, UndefinedCase::kJumpPadNextOffBoard},
        {{"1171a1a"}, BoardStatus::kUndefined, UndefinedCase::kTeleportWithoutPartner},
        {{"1a1"}, BoardStatus::kUndefined, UndefinedCase::kTeleportWithoutPartner},
        {{"1aaa"}, BoardStatus::kUndefined, UndefinedCase::kTeleportManyPartners},
        {{"117100"}, BoardStatus::kFell, UndefinedCase::kNone},
        {{"114"}, BoardStatus::kUndefined, UndefinedCase::kBareSpecial},
    };
    for (const FlagCase& c : cases) {
        const MazeMap map = makeMap(c.rows);
        const SolveResult result = solveMap(map);
        EXPECT_FALSE(result.isSound()) << c.rows[0];
        bool seen = false;
        for (const UndefinedReach& reach : result.undefinedReaches) {
            if (reach.status == c.status && reach.undefinedCase == c.undefinedCase) {
                seen = true;
                // The recorded way there must lead there.
                const MazeBoard board = replaySteps(map, reach.steps);
                EXPECT_EQ(board.getStatus(), c.status) << reach.describe();
                EXPECT_EQ(board.getUndefinedCase(), c.undefinedCase) << reach.describe();
            }
        }
        EXPECT_TRUE(seen) << c.rows[0];
    }
    // A fall is no way to win for the solver: here it is the only way the game reports a win.
    const SolveResult fall = solveMap(makeMap({"117001"}));
    EXPECT_FALSE(fall.solvable);
}

TEST(MazeSolverTest, SoundMapHasNoFlags) {
    const SolveResult result = solveMap(makeMap({"0a303", "01110", "0a361", "01001", "01171"}));
    EXPECT_TRUE(result.undefinedReaches.empty());
    EXPECT_TRUE(result.issues.empty());
    EXPECT_TRUE(result.isSound());
}

TEST(MazeSolverTest, GivesUpPastTheStateLimit) {
    SolveOptions options;
    options.maxStates = 3;
    const SolveResult result = solveMap(makeMap({"1111", "1111", "1111", "1111"}), options);
    EXPECT_FALSE(result.complete);
    EXPECT_FALSE(result.solvable);
    EXPECT_FALSE(result.isSound());
}

} // namespace
} // namespace maze
