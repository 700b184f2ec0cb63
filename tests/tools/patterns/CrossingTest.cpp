// The crossing proofs on small hand-made patterns: each unfair layout is rejected for the reason
// it is unfair, and the same layout with that one fault mended passes.
#include "tools/patterncheck/CatalogueChecker.h"
#include "tools/patterncheck/CrossingSearch.h"

#include "PatternFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace patterncheck {
namespace {

constexpr int kTested = 2;

std::string describeBreaks(const CheckReport& report) {
    std::string text;
    for (const RuleBreak& b : report.breaks) {
        text += b.describe() + "\n";
    }
    return text;
}

bool hasCrossingBreak(const CheckReport& report, int index, const std::string& entry) {
    for (const RuleBreak& b : report.breaks) {
        if (b.patternIndex == index && b.message.find("entered at " + entry) == 0 &&
            b.message.find("no way across in time") != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct LayoutCase {
    const char* name;
    int patternType;
    std::vector<std::string> rows;  // row 4 first
    bool fair;
    const char* failingEntry;       // an entry the proof must name when it is not fair
    std::vector<std::string> filler = {".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb."};
};

// Plain patterns that can be entered only in column -2: a way across the tested pattern must end
// there, so that a super jump to the next pattern cannot cut the tested pattern short.
const std::vector<std::string> kLeftEntryFiller = {".bbbbb.", ".bbbbb.", ".bbbbb.", ".b.....", ".b....."};

class CrossingLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CrossingLayoutTest, IsRejectedExactlyWhenUnfair) {
    const LayoutCase& c = GetParam();
    CheckReport report = checkCatalogue(
        makeCatalogueAround(makePattern(c.patternType, c.rows), makePattern(kOrdinaryType, c.filler)),
        CheckOptions{false});
    if (c.fair) {
        EXPECT_TRUE(report.isFair()) << describeBreaks(report);
    } else {
        EXPECT_TRUE(hasCrossingBreak(report, kTested, c.failingEntry)) << describeBreaks(report);
        for (const RuleBreak& b : report.breaks) {
            EXPECT_EQ(b.patternIndex, kTested) << "only the tested pattern is at fault: " << b.describe();
        }
    }
}

// Rows 1 and 2 are empty. A super jump (2.5 rows) from row 0 lands half-way into row 3, which
// holds only columns the runner cannot jump from; mended, row 3 has a cell in a jumping column.
// A super jump from row 0 between a crossbeam (too narrow along the track) and an empty row meets
// no cell box; mended with blocks, the same jump lands on the block's far half.
// A serpentine of crossbeams (no super jump lands on them) needing four sideways hops in row 1 and
// four more in row 3 reaches column -2 of row 3 after it has begun to fall (3.5 s after entering);
// two hops in each row are in time.
// The only way round leads through column -3: on a pattern closed on the left the hop from -2
// turns into a hop in place.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CrossingLayoutTest,
    ::testing::Values(
        LayoutCase{"two_row_gap_without_landing", kOrdinaryType,
                   {".bbbbb.", ".b...b.", ".......", ".......", "..bbb.."}, false, "column -1 row 0"},
        LayoutCase{"two_row_gap_with_landing", kOrdinaryType,
                   {".bbbbb.", ".b.b.b.", ".......", ".......", "..bbb.."}, true, ""},
        LayoutCase{"super_jump_between_rows_meets_no_box", kOrdinaryType,
                   {".bbbbb.", ".......", ".hhhhh.", ".......", ".bbbbb."}, false, "column 0 row 0"},
        LayoutCase{"super_jump_between_rows_meets_a_block", kOrdinaryType,
                   {".bbbbb.", ".......", ".bbbbb.", ".......", ".bbbbb."}, true, ""},
        LayoutCase{"serpentine_slower_than_the_collapse", kOrdinaryType,
                   {".h.....", ".hhhhh.", ".....h.", ".hhhhh.", ".b....."}, false, "column -2 row 0",
                   kLeftEntryFiller},
        LayoutCase{"serpentine_in_time", kOrdinaryType,
                   {".h.....", ".hhh...", "...h...", ".hhh...", ".b....."}, true, "", kLeftEntryFiller},
        LayoutCase{"needed_left_side_closed_type1", kOrdinaryType,
                   {"hh.....", "n......", "n......", "bb.....", ".bbbbb."}, false, "column 0 row 0"},
        LayoutCase{"needed_left_side_closed_type2", kClosedLeftType,
                   {"hh.....", "n......", "n......", "bb.....", ".bbbbb."}, false, "column 0 row 0"},
        LayoutCase{"needed_left_side_open_type3", kClosedRightType,
                   {"hh.....", "n......", "n......", "bb.....", ".bbbbb."}, true, ""},
        LayoutCase{"needed_left_side_open_type4", kOpenType,
                   {"hh.....", "n......", "n......", "bb.....", ".bbbbb."}, true, ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The serpentine fails for want of time alone: the same cells on a pattern that never falls cross.
TEST(CrossingTest, SerpentineFailsOnlyBecauseItsRowsFall) {
    PatternRecord serpentine =
        makePattern(kOrdinaryType, {".h.....", ".hhhhh.", ".....h.", ".hhhhh.", ".b....."});
    PatternRecord next = makePattern(kOrdinaryType, kLeftEntryFiller);
    Place entry{-2, 0};
    EXPECT_TRUE(searchCrossing(TrackSection(serpentine, false, &next), entry).exits.empty());
    serpentine.patternType = kCheckpointType;
    EXPECT_FALSE(searchCrossing(TrackSection(serpentine, false, &next), entry).exits.empty());
}

// A way across the pattern must also land in the pattern after it. Every way across the corridor
// ends in column -2; half-way between its row 4 and the next pattern the runner stands on the next
// pattern's cells and may hop sideways along them, but a next pattern without columns -2 and -1
// leaves it nowhere to land.
TEST(CrossingTest, ExitsMustLandOnTheNextPattern) {
    PatternRecord corridor = makePattern(kOrdinaryType, {".b.....", ".b.....", ".b.....", ".b.....", ".bbbbb."});
    PatternRecord rightOnly = makePattern(kOrdinaryType, {"...bbb.", "...bbb.", "...bbb.", "...bbb.", "...bbb."});
    PatternRecord full = makeFullPattern(kOrdinaryType);
    EXPECT_TRUE(searchCrossing(TrackSection(corridor, false, &rightOnly), {0, 0}).exits.empty());
    CrossingResult crossing = searchCrossing(TrackSection(corridor, false, &full), {0, 0});
    auto exitsAt = [&](Place p) {
        return std::find(crossing.exits.begin(), crossing.exits.end(), p) != crossing.exits.end();
    };
    EXPECT_TRUE(exitsAt({-2, 0}));  // a forward hop from row 4
    EXPECT_TRUE(exitsAt({2, 1}));   // sideways along the next pattern's row 0, then forward
    // In a catalogue the corridor and the right-hand pattern cannot follow each other.
    Catalogue catalogue = makeCatalogueAround(corridor);
    catalogue.patterns[3] = rightOnly;
    CheckReport report = checkCatalogue(catalogue, CheckOptions{false});
    EXPECT_FALSE(report.isFair());
    bool named = false;
    for (const RuleBreak& b : report.breaks) {
        named = named || (b.patternIndex == 2 && b.message.find("into pattern 3") != std::string::npos);
    }
    EXPECT_TRUE(named) << describeBreaks(report);
}

// A pattern no way across any other pattern can reach is reported as never entered.
TEST(CrossingTest, PatternThatCanNeverBeEnteredIsRejected) {
    PatternRecord farAway = makePattern(kOrdinaryType, {".bbbbb.", ".bbbbb.", ".......", ".......", "......."});
    CheckReport report = checkCatalogue(makeCatalogueAround(farAway), CheckOptions{false});
    bool named = false;
    for (const RuleBreak& b : report.breaks) {
        named = named || (b.patternIndex == kTested && b.message.find("never enter") != std::string::npos);
    }
    EXPECT_TRUE(named) << describeBreaks(report);
}

// Pick-up cells must be takeable: one out of every runner's reach is rejected.
TEST(CrossingTest, DecoratedCellOutOfReachIsRejected) {
    PatternRecord reachable = makePattern(kOrdinaryType, {".bbbbb.", ".bbbbb.", ".bbBbb.", ".bbbbb.", ".bbbbb."});
    EXPECT_TRUE(checkCatalogue(makeCatalogueAround(reachable), CheckOptions{false}).isFair());
    // Column -3 of a closed pattern cannot be reached from column -2.
    PatternRecord stranded = makePattern(kOrdinaryType, {".bbbbb.", ".bbbbb.", "Bbbbbb.", ".bbbbb.", ".bbbbb."});
    CheckReport report = checkCatalogue(makeCatalogueAround(stranded), CheckOptions{false});
    ASSERT_EQ(report.breaks.size(), 1u) << describeBreaks(report);
    EXPECT_NE(report.breaks[0].message.find("never take a pick-up"), std::string::npos);
    // A pattern placed at once places no decorators, so a type-2 cell there is a mistake.
    PatternRecord placedAtOnce = reachable;
    placedAtOnce.fadeInType = 0;
    report = checkCatalogue(makeCatalogueAround(placedAtOnce), CheckOptions{false});
    ASSERT_EQ(report.breaks.size(), 1u) << describeBreaks(report);
    EXPECT_NE(report.breaks[0].message.find("places no decorators"), std::string::npos);
}

// The bands must not get easier: a catalogue whose hard patterns come first is rejected.
TEST(CrossingTest, FallingDifficultyAcrossBandsIsRejected) {
    Catalogue catalogue = makeCatalogueAround(makeFullPattern(kOrdinaryType));
    PatternRecord hard = makePattern(kOrdinaryType, {"...b...", "...n...", "...n...", "...n...", ".bbbbb."});
    for (int i = 0; i < 12; ++i) {
        catalogue.patterns.push_back(makeFullPattern(kOrdinaryType));
    }
    EXPECT_TRUE(checkCatalogue(catalogue).isFair());
    for (int i = 2; i < 6; ++i) {
        catalogue.patterns[i] = hard;
    }
    CheckReport report = checkCatalogue(catalogue);
    bool named = false;
    for (const RuleBreak& b : report.breaks) {
        named = named || b.message.find("draws easier patterns") != std::string::npos;
    }
    EXPECT_TRUE(named) << describeBreaks(report);
}

// The weights of the choosing rules: each level's weights sum to one; the top band draws the ten
// patterns before the spare evenly and never the spare.
TEST(CrossingTest, DrawWeightsFollowTheChoosingRules) {
    for (int level = 0; level < 25; ++level) {
        double sum = 0.0;
        for (auto [index, weight] : getDrawWeights(level, 30)) {
            EXPECT_GE(index, kFirstDrawnIndex);
            EXPECT_LE(index, 28);
            sum += weight;
        }
        EXPECT_NEAR(sum, 1.0, 1e-9) << "level " << level;
    }
    auto top = getDrawWeights(19, 30);  // d + 10 = count - 1
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top.front().first, 19);
    EXPECT_EQ(top.back().first, 28);
    auto level3 = getDrawWeights(3, 30);  // indexes 4 … 13, the third the most likely
    EXPECT_EQ(level3.front().first, 4);
    EXPECT_EQ(level3[2].second, 0.30);
    EXPECT_EQ(getDrawWeights(0, 30).front(), (std::pair<int, double>{2, 0.28}));
}

}  // namespace
}  // namespace patterncheck
