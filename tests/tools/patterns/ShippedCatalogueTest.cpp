// The shipped "patterns.plist", as the build wrote it into the resources: it keeps every format
// rule, passes the crossing proof, and holds the mix of patterns the runner needs.
#include "tools/patterncheck/CatalogueChecker.h"
#include "tools/patterncheck/TrackGeometry.h"

#include "engine/data/PropertyList.h"

#include <gtest/gtest.h>

#include <set>

namespace patterncheck {
namespace {

class ShippedCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue = readCatalogue(hop::readPropertyListFile(HOP_RESOURCE_DIR "/maps/patterns.plist"), breaks);
    }
    std::vector<RuleBreak> breaks;
    Catalogue catalogue;
};

TEST_F(ShippedCatalogueTest, KeepsTheFormatAndTheIndexRoles) {
    for (const RuleBreak& b : breaks) {
        ADD_FAILURE() << b.describe();
    }
    ASSERT_GE(catalogue.getCount(), 2 + 38 + 1);  // start, checkpoint, 38 drawn, the spare
    EXPECT_EQ(catalogue.patterns[kStartIndex].patternType, kStartType);
    EXPECT_EQ(catalogue.patterns[kCheckpointIndex].patternType, kCheckpointType);
    // The runner starts at row 3 of the start pattern (PosZ 0) in column 0; the start does not
    // rise from below, or the runner would drop before its cells arrive.
    const PatternRecord& start = catalogue.patterns[kStartIndex];
    EXPECT_EQ(start.fadeInType, 0);
    bool standing = false;
    for (const CellRecord& cell : start.cells) {
        standing = standing || (cell.position.x == 0.0f && cell.position.z == 0.0f);
    }
    EXPECT_TRUE(standing);
}

TEST_F(ShippedCatalogueTest, EveryPairCanBeCrossed) {
    ASSERT_TRUE(breaks.empty());
    CheckReport report = checkCatalogue(catalogue);
    for (const RuleBreak& b : report.breaks) {
        ADD_FAILURE() << b.describe();
    }
    // Level 0 draws the easiest patterns, the top band the hardest.
    ASSERT_GE(report.levelDifficulty.size(), 2u);
    EXPECT_LT(report.levelDifficulty.front(), report.levelDifficulty.back());
}

TEST_F(ShippedCatalogueTest, HoldsTheVarietyTheRunNeeds) {
    ASSERT_TRUE(breaks.empty());
    CheckReport report = checkCatalogue(catalogue);
    std::set<int> types;
    std::set<std::string> models;
    int placedAtOnce = 0, rising = 0, superJumps = 0, sideJumps = 0, openSides = 0;
    for (int i = kFirstDrawnIndex; i <= catalogue.getLastDrawnIndex(); ++i) {
        const PatternRecord& p = catalogue.patterns[i];
        types.insert(p.patternType);
        (p.fadeInType == 0 ? placedAtOnce : rising)++;
        for (const CellRecord& cell : p.cells) {
            models.insert(cell.modelName);
        }
        superJumps += report.stats[i].superNeeded;
        sideJumps += report.stats[i].sideNeeded;
        openSides += report.stats[i].usesOpenSide;
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(models.size(), std::size(kCellModels));
    EXPECT_GT(rising, 3 * placedAtOnce);
    EXPECT_GE(placedAtOnce, 2);
    EXPECT_GE(superJumps, 5);
    EXPECT_GE(sideJumps, 10);
    EXPECT_GE(openSides, 5);
}

}  // namespace
}  // namespace patterncheck
