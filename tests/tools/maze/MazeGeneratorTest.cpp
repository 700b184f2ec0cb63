// The maze generator: maps of the planned size and cell mix, sound, with every special cell used,
// in the difficulty band, reproducible from the seed and never alike a map already taken.
#include "tools/mazegen/MazeGenerator.h"

#include <gtest/gtest.h>

namespace maze {
namespace {

GenerateOptions quickOptions() {
    GenerateOptions options;
    options.attempts = 12;
    options.climbSteps = 150;
    return options;
}

TEST(MazeGeneratorTest, MakesSoundMapsOfThePlannedMix) {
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
        ASSERT_TRUE(generateLevel(plan, {}, random, quickOptions(), level)) << c.size;
        EXPECT_EQ(level.map.width, c.size);
        EXPECT_EQ(level.map.height, c.size);
        EXPECT_EQ(level.map.countType(kDouble), c.doubles);
        EXPECT_EQ(level.map.countType(kJumpPad), c.jumpPads);
        EXPECT_EQ(level.map.countType(kTeleport), 2 * c.teleportPairs);
        EXPECT_EQ(level.map.countType(kSpecialBare), 0);
        // Judged afresh, not trusted from the generator.
        const SolveResult result = solveMap(level.map);
        EXPECT_TRUE(result.isSound());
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
    PlanRandom a(11), b(11);
    ASSERT_TRUE(generateLevel(plan, {}, a, quickOptions(), first));
    ASSERT_TRUE(generateLevel(plan, {}, b, quickOptions(), again));
    EXPECT_EQ(first.map, again.map);
    PlanRandom c(11);
    ASSERT_TRUE(generateLevel(plan, {getCanonicalMap(first.map)}, c, quickOptions(), other));
    EXPECT_FALSE(getCanonicalMap(other.map) == getCanonicalMap(first.map));
}

TEST(MazeGeneratorTest, SpecialCellsMustBeUsedByTheRecord) {
    const MazeMap map = makeMap({"1116"});
    EXPECT_FALSE(isEverySpecialUsed(map, {{0, 4}, {0, kRight}})); // the double is crossed once
    EXPECT_TRUE(isEverySpecialUsed(makeMap({"1111"}), {{0, 4}, {0, kRight}}));
}

TEST(MazeGeneratorTest, ShippedPlansFollowTheCurve) {
    const std::vector<LevelPlan> plans = getShippedPlans();
    ASSERT_GE(plans.size(), 30u);
    EXPECT_EQ(plans.front().width, 4);
    EXPECT_GE(plans.back().width, 8);
    for (size_t level = 0; level < plans.size(); ++level) {
        const LevelPlan& plan = plans[level];
        EXPECT_TRUE(level >= 6 || plan.doubles == 0) << level;
        EXPECT_TRUE(level >= 11 || plan.jumpPads == 0) << level;
        EXPECT_TRUE(level >= 16 || plan.teleportPairs == 0) << level;
        if (level > 0) {
            EXPECT_GE(plan.width, plans[level - 1].width - 1) << level;
            EXPECT_GE(plan.minDifficulty, plans[level - 1].minDifficulty) << level;
        }
    }
}

} // namespace
} // namespace maze
