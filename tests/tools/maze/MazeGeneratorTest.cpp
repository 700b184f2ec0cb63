// The maze generator: maps of the planned size and cell mix, sound, with every special cell used,
// in the difficulty band, reproducible from the seed and never alike a map already taken.
#include "tools/mazegen/MazeGenerator.h"

#include "tools/mazerules/MazeRecordShape.h"

#include <gtest/gtest.h>

namespace maze {
namespace {

// The search budget the tests in this file start from. Runs that are compared with each other get
// the same numbers, and a test that needs another setting changes its own copy, as the thread and
// no-climb tests do.
GenerateOptions quickOptions() {
    GenerateOptions options;
    options.attempts = 12;
    options.climbSteps = 150;
    return options;
}

TEST(MazeGeneratorTest, MakesSoundMapsOfThePlannedMix) {
    // One plan per row: a square board's side, the special cells wanted on it, and the difficulty
    // band the map must land in.
    struct PlanCase { int size, doubles, jumpPads, teleportPairs; double lo, hi; };
    const PlanCase cases[] = {
        {4, 0, 0, 0, 1.0, 3.0},
        {5, 1, 0, 0, 2.0, 5.0},
        {5, 0, 1, 0, 2.0, 6.0},
        {5, 0, 0, 1, 2.0, 6.0},
        {6, 1, 1, 1, 3.0, 9.0},
    };
    PlanRandom random(7);
    for (const PlanCase& c : cases) {
        LevelPlan plan;
        plan.width = plan.height = c.size;
        plan.doubles = c.doubles;
        plan.jumpPads = c.jumpPads;
        plan.teleportPairs = c.teleportPairs;
        plan.minDifficulty = c.lo;
        plan.maxDifficulty = c.hi;
        GeneratedLevel level;
        // An assert, because the checks below would otherwise read a level that was never filled
        // in.
        ASSERT_TRUE(generateLevel(plan, {}, random, quickOptions(), level)) << c.size;
        EXPECT_EQ(level.map.width, c.size);
        EXPECT_EQ(level.map.height, c.size);
        EXPECT_EQ(level.map.countType(kDouble), c.doubles);
        EXPECT_EQ(level.map.countType(kJumpPad), c.jumpPads);
        // The plan counts pairs while the map counts cells, so one planned pair must show up as
        // two teleport cells.
        EXPECT_EQ(level.map.countType(kTeleport), 2 * c.teleportPairs);
        EXPECT_EQ(level.map.countType(kSpecialBare), 0);
        // Judged afresh, not trusted from the generator.
        const SolveResult result = solveMap(level.map);
        EXPECT_TRUE(result.isSound());
        // Both ends belong to the band: in the first case a difficulty of exactly 1.0 or 3.0 still
        // passes.
        EXPECT_GE(result.difficulty, c.lo);
        EXPECT_LE(result.difficulty, c.hi);
        EXPECT_TRUE(isEverySpecialUsed(level.map, result.solution));
    }
}

TEST(MazeGeneratorTest, SameSeedSameMapAndTakenMapsAreAvoided) {
    LevelPlan plan;
    plan.width = plan.height = 4;
    plan.minDifficulty = 1.0;
    plan.maxDifficulty = 3.0;
    GeneratedLevel first, again, other;
    // Two generators with one seed, not one generator used twice: each run has to begin from the
    // same state for the maps to be comparable.
    PlanRandom a(11), b(11);
    ASSERT_TRUE(generateLevel(plan, {}, a, quickOptions(), first));
    ASSERT_TRUE(generateLevel(plan, {}, b, quickOptions(), again));
    EXPECT_EQ(first.map, again.map);
    // Seed 11 led to the first map both times above, so with a fresh generator at that seed only
    // the taken list can turn the search to another map.
    PlanRandom c(11);
    // The taken map is handed over in canonical form and the check below compares canonical forms
    // too, so a map that differs only in what that form evens out still counts as the same one.
    ASSERT_TRUE(generateLevel(plan, {getCanonicalMap(first.map)}, c, quickOptions(), other));
    EXPECT_FALSE(getCanonicalMap(other.map) == getCanonicalMap(first.map));
}

TEST(MazeGeneratorTest, TakenRecordShapesAreAvoidedAndThreadsDoNotChangeTheMap) {
    LevelPlan plan;
    plan.width = plan.height = 5;
    plan.minDifficulty = 2.0;
    plan.maxDifficulty = 5.0;
    GeneratedLevel first, threaded, other;
    // All three start from seed 3, so each run differs from the first in one thing only: b in its
    // thread count, c in the shapes already taken.
    PlanRandom a(3), b(3), c(3);
    ASSERT_TRUE(generateUnlikeLevel(plan, LookAlikes{}, a, quickOptions(), first));
    GenerateOptions parallel = quickOptions();
    parallel.threads = 3;
    ASSERT_TRUE(generateUnlikeLevel(plan, LookAlikes{}, b, parallel, threaded));
    EXPECT_EQ(threaded.map, first.map);
    // Only the record's shape is taken: the same numbers must now give a map that plays otherwise.
    LookAlikes taken;
    // The list holds canonical move strings, which are equal for a record and its turns and mirror
    // images. If the record were UURDL, then DDRUL and RRDLU would be taken with it.
    taken.moveShapes.push_back(getCanonicalMoveString(first.solve.solution));
    // Checks the setup before relying on it: only moveShapes was filled, so the match must come
    // from the record's shape and not from the map.
    EXPECT_TRUE(taken.isTaken(first.map, first.solve.solution));
    ASSERT_TRUE(generateUnlikeLevel(plan, taken, c, quickOptions(), other));
    EXPECT_NE(getCanonicalMoveString(other.solve.solution), taken.moveShapes[0]);
    // The record returned with the level must have the shape a fresh solve finds. Otherwise the
    // look-alike check would have judged a record other than the one a later solve gives.
    EXPECT_EQ(getCanonicalMoveString(other.solve.solution), getCanonicalMoveString(solveMap(other.map).solution));
}

TEST(MazeGeneratorTest, SetPiecesKeepTheirDrawnBlockers) {
    LevelPlan plan;
    plan.width = plan.height = 6;
    plan.doubles = 1;
    plan.minDifficulty = 2.0;
    plan.maxDifficulty = 9.0;
    plan.altSolids = true;
    // A dot leaves the place to the generator and a digit fixes the type of the cell there.
    plan.frame = {"......", ".3..8.", "......", "..00..", "......", "......"};
    // Checked first, so that a failure further down cannot be put down to a frame that does not
    // fit its plan.
    ASSERT_TRUE(isFrameValid(plan));
    PlanRandom random(21);
    GeneratedLevel level;
    ASSERT_TRUE(generateLevel(plan, {}, random, quickOptions(), level));
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            // The frame is indexed by row and then column, while getIndex takes the column first.
            // Mixing up the two orders would compare a place with the one mirrored across the
            // diagonal.
            const char drawn = plan.frame[static_cast<size_t>(row)][static_cast<size_t>(column)];
            if (drawn != '.') {
                // Taking away '0' turns the drawn digit into its type number, so '8' must be
                // matched by a cell of type 8.
                EXPECT_EQ(level.map.cells[static_cast<size_t>(level.map.getIndex(column, row))].type, drawn - '0')
                    << column << "," << row;
            }
        }
    }
    // The frame draws no double, so this one has to come from the plan, on a place the frame left
    // open.
    EXPECT_EQ(level.map.countType(kDouble), 1);
    EXPECT_TRUE(solveMap(level.map).isSound());
}

TEST(MazeGeneratorTest, TheWalkAloneMeetsEveryPlannedSpecialCell) {
    // No climb at all: the doubles, the pad and the teleports come from the walk's own moves, and
    // its map must still be sound with every one of them on the winning record.
    GenerateOptions walkOnly = quickOptions();
    walkOnly.climbSteps = 0;
    // With no climb to improve a map, each attempt stands on its walk alone, so this test allows
    // 30 of them instead of 12.
    walkOnly.attempts = 30;
    LevelPlan plan;
    plan.width = plan.height = 7;
    plan.doubles = 2;
    plan.jumpPads = 1;
    plan.teleportPairs = 1;
    // A ceiling far above the other bands here, which end at 9 or lower, leaves the cell mix as
    // the thing under test.
    plan.maxDifficulty = 100.0;
    PlanRandom random(17);
    GeneratedLevel level;
    ASSERT_TRUE(generateLevel(plan, {}, random, walkOnly, level));
    EXPECT_EQ(level.map.countType(kDouble), 2);
    EXPECT_EQ(level.map.countType(kJumpPad), 1);
    EXPECT_EQ(level.map.countType(kTeleport), 2);
    EXPECT_TRUE(level.solve.isSound());
    EXPECT_TRUE(isEverySpecialUsed(level.map, level.solve.solution));
}

TEST(MazeGeneratorTest, FramesMustFitThePlan) {
    struct FrameCase {
        std::vector<std::string> rows;
        bool valid;
    } cases[] = {
        {{}, true},                              // no set piece
        {{"....", ".3..", "..0.", "...8"}, true},
        {{"....", "....", "...."}, false},       // a row short
        {{"....", "....", "....", "....."}, false}, // a row too long
        {{"....", ".1..", "....", "...."}, false},  // floors are the generator's to place
        {{"3333", "3333", "3.33", "33.."}, false},  // too little room left to fill
    };
    for (const FrameCase& c : cases) {
        LevelPlan plan;
        // Each frame is judged against the same 4 by 4 plan. The last one has the right outline
        // but leaves only 3 of its 16 places open, where the second leaves 13.
        plan.width = plan.height = 4;
        plan.frame = c.rows;
        // The frame without rows has no first row to print, so it needs a label of its own.
        EXPECT_EQ(isFrameValid(plan), c.valid) << (c.rows.empty() ? "none" : c.rows[0]);
    }
}

TEST(MazeGeneratorTest, SpecialCellsMustBeUsedByTheRecord) {
    const MazeMap map = makeMap({"1116"});
    EXPECT_FALSE(isEverySpecialUsed(map, {{0, 4}, {0, kRight}})); // the double is crossed once
    // With no special cells there is nothing left unused, so the same record passes. This keeps an
    // answer of false for every map from slipping through.
    EXPECT_TRUE(isEverySpecialUsed(makeMap({"1111"}), {{0, 4}, {0, kRight}}));
}

TEST(MazeGeneratorTest, ShippedPlansFollowTheCurve) {
    const std::vector<LevelPlan> plans = getShippedPlans();
    ASSERT_EQ(plans.size(), 120u);
    EXPECT_EQ(plans.front().width, 4);
    EXPECT_GE(plans.back().width, 8);
    for (size_t level = 0; level < plans.size(); ++level) {
        const LevelPlan& plan = plans[level];
        // Each of these three lines reads as "before this level, none": level 5 must plan no
        // doubles, while from level 6 on the left side is true and the count is free.
        EXPECT_TRUE(level >= 6 || plan.doubles == 0) << level;
        EXPECT_TRUE(level >= 11 || plan.jumpPads == 0) << level;
        EXPECT_TRUE(level >= 16 || plan.teleportPairs == 0) << level;
        if (level > 0) {
            // The width may step back by one but no further: after a board 7 wide, 6 passes and 5
            // fails. The lower end of the band may stay level but not fall.
            EXPECT_GE(plan.width, plans[level - 1].width - 1) << level;
            EXPECT_GE(plan.minDifficulty, plans[level - 1].minDifficulty) << level;
        }
        EXPECT_LE(plan.width, 10) << level;
        EXPECT_LE(plan.height, 10) << level;
        EXPECT_TRUE(isFrameValid(plan)) << level;
    }
}

TEST(MazeGeneratorTest, ShippedPlansVaryAndTheCurveFlattens) {
    const std::vector<LevelPlan> plans = getShippedPlans();
    // No five levels in a row of one size and one mix of special cells.
    int run = 1;
    for (size_t level = 1; level < plans.size(); ++level) {
        const LevelPlan& a = plans[level - 1];
        const LevelPlan& b = plans[level];
        const bool same = a.width == b.width && a.height == b.height && a.doubles == b.doubles &&
                          a.jumpPads == b.jumpPads && a.teleportPairs == b.teleportPairs;
        // The run counts the current level too, so four alike in a row give 4 and pass, and the
        // fifth gives 5 and fails.
        run = same ? run + 1 : 1;
        EXPECT_LT(run, 5) << "level " << level;
    }
    int pieces = 0;
    bool altSolids = false;
    for (const LevelPlan& plan : plans) {
        // An empty frame means the plan has no set piece.
        pieces += plan.frame.empty() ? 0 : 1;
        altSolids = altSolids || plan.altSolids;
    }
    EXPECT_GE(pieces, 6);
    EXPECT_TRUE(altSolids);
    // From level 34 the aim keeps rising, each step no bigger than the one before, and each band
    // holds its aim.
    double lastStep = 1.0;
    for (int level = 34; level < 120; ++level) {
        // The first step measured is the one from level 33 to 34, and the starting value of
        // lastStep caps it at one.
        const double step = getCurveTarget(level) - getCurveTarget(level - 1);
        EXPECT_GT(step, 0.0) << level;
        // The tiny allowance is for rounding: two steps that are equal on paper can differ in
        // their last bits after the subtraction.
        EXPECT_LE(step, lastStep + 1e-12) << level;
        lastStep = step;
        // Both comparisons are strict, so an aim lying right on the edge of its band fails.
        EXPECT_LT(plans[static_cast<size_t>(level)].minDifficulty, getCurveTarget(level));
        EXPECT_GT(plans[static_cast<size_t>(level)].maxDifficulty, getCurveTarget(level));
    }
}

} // namespace
} // namespace maze
