// The pattern catalogue: loading, replacing, lookups and their guards.
#include "RunFixture.h"

#include "runner/PatternsManager.h"

#include "engine/data/Value.h"

#include <fstream>

using PatternsManagerTest = RunFixture;

// Reloads the one shared catalogue again and again. The count going from 3 to 1 shows that a
// second load replaces the first instead of adding to it.
TEST_F(PatternsManagerTest, EachInitReplacesTheCatalogueAndAMissingFileEmptiesIt) {
    PatternsManager* patterns = PatternsManager::getInstance();
    useCatalogue({paved(0, 0), paved(5, 1), paved(1, 1)});
    EXPECT_EQ(patterns->getMaxPatterns(), 3u);
    useCatalogue({paved(0, 0)});
    EXPECT_EQ(patterns->getMaxPatterns(), 1u);

    // A failed load must not leave the previous catalogue in place: the one pattern loaded above
    // is gone and the count reads 0.
    EXPECT_FALSE(patterns->init("no_such_patterns.plist"));
    EXPECT_EQ(patterns->getMaxPatterns(), 0u);

    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before init() reads it. The text stops inside a key.
    std::ofstream(m_dir / "broken.plist") << "<plist><array><dict><key>PatternType";
    EXPECT_FALSE(patterns->init("broken.plist"));
    // Well-formed files fail too when they hold no patterns: here an empty array, below a root
    // that is a dictionary instead of an array.
    std::ofstream(m_dir / "empty.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>";
    EXPECT_FALSE(patterns->init("empty.plist"));
    std::ofstream(m_dir / "dict.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    EXPECT_FALSE(patterns->init("dict.plist"));
    EXPECT_EQ(patterns->getMaxPatterns(), 0u);
}

TEST_F(PatternsManagerTest, LookupsGiveTheFileValuesAndTheCellsInFileOrder) {
    useCatalogue({paved(0, 0), TestPattern{5, 1, {"...b...", ".......", ".......", ".......", "B.....v"}}});
    PatternsManager* patterns = PatternsManager::getInstance();
    EXPECT_EQ(patterns->getPatternFadeInType(1), 1);
    EXPECT_EQ(patterns->getPatternType(1), 5);
    EXPECT_EQ(patterns->getPatternType(0), 0);
    const hop::ValueVector cells = patterns->getPatternTerrainCells(1);
    ASSERT_EQ(cells.size(), 3u);
    // The fixture writes the drawing line by line: row 4 first, left to right.
    const hop::ValueMap& first = cells[0].asValueMap();
    EXPECT_EQ(first.at("ModelName").asString(), "terrain1");
    EXPECT_EQ(first.at("CellType").asInt(), 3);
    EXPECT_FLOAT_EQ(first.at("PosX").asFloat(), 0.0f);
    EXPECT_FLOAT_EQ(first.at("PosZ").asFloat(), -16.0f);
    EXPECT_EQ(cells[1].asValueMap().at("CellType").asInt(), 2);
    EXPECT_FLOAT_EQ(cells[1].asValueMap().at("PosX").asFloat(), -24.0f);
    EXPECT_EQ(cells[2].asValueMap().at("ModelName").asString(), "terrain2");
    EXPECT_FLOAT_EQ(cells[2].asValueMap().at("PosZ").asFloat(), 16.0f);
}

TEST_F(PatternsManagerTest, AnIndexOutsideTheCatalogueIsReportedAndReadsAsNothing) {
    useCatalogue({paved(0, 0), paved(5, 1), paved(3, 1)});
    PatternsManager* patterns = PatternsManager::getInstance();
    // With three patterns loaded, 3 is the first index past the end.
    for (int index : {3, -1, 1000}) {
        // Cleared for each index, so the message found below was logged by this index and not by
        // an earlier one.
        m_log.clear();
        EXPECT_TRUE(patterns->getPatternTerrainCells(index).empty()) << index;
        EXPECT_EQ(patterns->getPatternType(index), 1) << index << ": a plain collapsing pattern, never the start's 0";
        EXPECT_EQ(patterns->getPatternFadeInType(index), 0) << index;
        EXPECT_TRUE(m_log.contains("Assert failed: patternIndex must be samller than pattern array size!")) << index;
    }
}

// Unlike an index out of range, the entry exists here and only its keys are missing, so the type
// that is present is still read as 4.
TEST_F(PatternsManagerTest, APatternWithoutAKeyIsLoggedAndReadsAsZero) {
    std::ofstream(m_dir / "nokeys.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict>"
                                             "<key>PatternType</key><integer>4</integer></dict></array></plist>";
    PatternsManager* patterns = PatternsManager::getInstance();
    ASSERT_TRUE(patterns->init("nokeys.plist"));
    EXPECT_EQ(patterns->getPatternType(0), 4);
    EXPECT_EQ(patterns->getPatternFadeInType(0), 0);
    EXPECT_TRUE(m_log.contains("PatternsManager: pattern 0 has no [FadeInType]"));
    EXPECT_TRUE(patterns->getPatternTerrainCells(0).empty());
}

TEST_F(PatternsManagerTest, TheShippedCatalogueFollowsTheIndexRoles) {
    PatternsManager* patterns = PatternsManager::getInstance();
    ASSERT_TRUE(patterns->init("patterns.plist"));
    // One start, one pattern of type 5 and at least eleven more, the same shape as
    // pavedCatalogue(11).
    ASSERT_GE(patterns->getMaxPatterns(), 13u);
    EXPECT_EQ(patterns->getPatternType(0), 0);
    EXPECT_EQ(patterns->getPatternFadeInType(0), 0) << "the runner stands on the start from the first frame";
    EXPECT_EQ(patterns->getPatternType(1), 5);
    // From index 2 on, types 0 and 5 must not appear, as they belong to the first two entries.
    for (int i = 2; i < static_cast<int>(patterns->getMaxPatterns()); ++i) {
        EXPECT_GE(patterns->getPatternType(i), 1) << i;
        EXPECT_LE(patterns->getPatternType(i), 4) << i;
    }
}
