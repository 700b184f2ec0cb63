// The runner-on-the-track model: cell boxes as placed, the runner's modified box, hops, side
// rules, the collapse clock and the current-then-next ground test.
#include "tools/patterncheck/TrackGeometry.h"
#include "tools/patterncheck/TrackSection.h"

#include "PatternFixtures.h"

#include <gtest/gtest.h>

namespace patterncheck {
namespace {

TEST(TrackSectionTest, CellsRiseToScale0985AndPlacedOnesKeepTheirScale) {
    CellRecord cell;
    cell.modelName = "terrain1";
    cell.position = {8.0f, 0.0f, -8.0f};
    cell.scale = {1.0f, 2.0f, 1.0f};  // not used by cells that rise
    Box risen = getPlacedCellBox(cell, 1);
    EXPECT_FLOAT_EQ(risen.min.x, 8.0f - 4.0f * 0.985f);
    EXPECT_FLOAT_EQ(risen.max.z, -8.0f + 4.0f * 0.985f);
    EXPECT_FLOAT_EQ(risen.max.y, 2.5f * 0.985f);
    Box placed = getPlacedCellBox(cell, 0);
    EXPECT_FLOAT_EQ(placed.max.x, 12.0f);
    EXPECT_FLOAT_EQ(placed.max.y, 5.0f);
    // A plank turned a quarter about y is long across the track and narrow along it.
    cell.modelName = "terrain3";
    cell.rotation.y = 90.0f;
    Box beam = getPlacedCellBox(cell, 0);
    EXPECT_FLOAT_EQ(beam.max.x - beam.min.x, 8.0f);
    EXPECT_FLOAT_EQ(beam.max.z - beam.min.z, 4.0f);
}

TEST(TrackSectionTest, RunnerStandsOnEveryModelAtTheColumnCentre) {
    for (const CellModel& model : kCellModels) {
        for (int fade : {0, 1}) {
            CellRecord cell;
            cell.modelName = model.name;
            cell.position = {8.0f, 0.0f, 0.0f};
            PatternRecord pattern;
            pattern.fadeInType = fade;
            pattern.cells.push_back(cell);
            TrackSection section(pattern, false, nullptr);
            // Row 2 of a pattern at number 1 has PosZ 0.
            EXPECT_TRUE(section.hasGround({1, 4}, 0.0f)) << model.name << " fade " << fade;
            EXPECT_FALSE(section.hasGround({0, 4}, 0.0f)) << model.name << " must not reach the next column";
            EXPECT_FALSE(section.hasGround({1, 2}, 0.0f)) << model.name << " must not reach the next row";
        }
    }
}

TEST(TrackSectionTest, ModifiedBoxReachesOneUnitBelowTheFeet) {
    PatternRecord pattern = makeFullPattern(kOrdinaryType);
    TrackSection start(pattern, true, nullptr);
    Box box = start.getRunnerBox({0, 2 * kStartRow});
    EXPECT_FLOAT_EQ(box.min.y, kRunnerFeetY - 1.0f);
    EXPECT_FLOAT_EQ((box.min.z + box.max.z) / 2, 0.0f);  // the runner starts at z = 0, row 3
}

TEST(TrackSectionTest, HopsLandOneCellAwayAndTheSuperJumpHalfWayBetweenRows) {
    PatternRecord pattern = makeFullPattern(kOrdinaryType);
    TrackSection start(pattern, true, nullptr);
    // A forward hop from z = 0 lands at z = -8, row 4.
    Hop forward = start.getHop({0, 6}, Move::kForward);
    EXPECT_EQ(forward.to.halfRow, 8);
    EXPECT_FLOAT_EQ((start.getRunnerBox(forward.to).min.z + start.getRunnerBox(forward.to).max.z) / 2, -8.0f);
    EXPECT_FLOAT_EQ(forward.seconds, 0.25f);
    // A super jump from z = -16 (row 5, row 0 of pattern number 1) lands at z = -36, reported row 7.
    TrackSection first(pattern, false, nullptr);
    Hop super = first.getHop({0, 0}, Move::kSuper);
    EXPECT_EQ(super.to.halfRow, 5);
    Box landed = first.getRunnerBox(super.to);
    float z = (landed.min.z + landed.max.z) / 2;
    EXPECT_FLOAT_EQ(z, -36.0f);
    EXPECT_EQ(static_cast<int>((6 * kCellBaseRadius - z) / (2 * kCellBaseRadius)), 7);
    EXPECT_FLOAT_EQ(super.seconds, 0.35f);
}

TEST(TrackSectionTest, ClosedSidesTurnOutwardHopsIntoHopsInPlace) {
    struct Case {
        int type;
        bool leftInPlace;
        bool rightInPlace;
    };
    const Case cases[] = {{kStartType, true, true},       {kOrdinaryType, true, true},  {kClosedLeftType, true, false},
                          {kClosedRightType, false, true}, {kOpenType, false, false},     {kCheckpointType, true, true}};
    for (const Case& c : cases) {
        PatternRecord pattern = makeFullPattern(c.type);
        TrackSection section(pattern, false, nullptr);
        Hop left = section.getHop({-2, 0}, Move::kLeft);
        Hop right = section.getHop({2, 0}, Move::kRight);
        EXPECT_EQ(left.inPlace, c.leftInPlace) << "type " << c.type;
        EXPECT_EQ(left.to.column, c.leftInPlace ? -2 : -3) << "type " << c.type;
        EXPECT_EQ(right.inPlace, c.rightInPlace) << "type " << c.type;
        // Inner columns and the way back from an open side are never blocked.
        EXPECT_FALSE(section.getHop({-1, 0}, Move::kLeft).inPlace);
        EXPECT_EQ(section.getHop({3, 0}, Move::kLeft).to.column, 2);
    }
}

TEST(TrackSectionTest, RowsFallTwoToFourSecondsAfterEntering) {
    const float expected[] = {2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    for (int row = 0; row < kRowsPerPattern; ++row) {
        EXPECT_FLOAT_EQ(getFallStartSeconds(getRowPosZ(false, row)), expected[row]);
    }
    PatternRecord pattern = makeFullPattern(kOrdinaryType);
    TrackSection section(pattern, false, nullptr);
    EXPECT_TRUE(section.hasGround({0, 4}, 2.99f));
    EXPECT_FALSE(section.hasGround({0, 4}, 3.0f));  // no ground once the fall has begun
    // Half-way between rows 2 and 3 the later row still holds the runner.
    EXPECT_TRUE(section.hasGround({0, 5}, 3.2f));
    pattern.patternType = kCheckpointType;
    EXPECT_TRUE(TrackSection(pattern, false, nullptr).hasGround({0, 0}, 100.0f));
}

TEST(TrackSectionTest, GroundBetweenTwoPatternsComesFromTheNextWhenTheCurrentHasNone) {
    PatternRecord current = makePattern(kOrdinaryType, {".......", ".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb."});
    PatternRecord next = makeFullPattern(kOrdinaryType);
    PatternRecord emptyFront = makePattern(kOrdinaryType, {".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb.", "......."});
    // Half-way between row 4 (empty) and the next pattern's row 0, reported in the current one.
    EXPECT_TRUE(TrackSection(current, false, &next).hasGround({0, 9}, 0.0f));
    EXPECT_FALSE(TrackSection(current, false, &emptyFront).hasGround({0, 9}, 0.0f));
    EXPECT_FALSE(TrackSection(current, false, nullptr).hasGround({0, 9}, 0.0f));
    // The next pattern has not been entered: its cells hold long after the current ones fall.
    PatternRecord full = makeFullPattern(kOrdinaryType);
    TrackSection section(full, false, &next);
    EXPECT_FALSE(section.hasGround({0, 8}, 4.0f));
    EXPECT_TRUE(section.hasGround({0, 9}, 10.0f));
    EXPECT_TRUE(section.hasGroundInNext({0, 0}));
}

}  // namespace
}  // namespace patterncheck
