// The authored source of the catalogue: letters become cells on the grid, and malformed text is
// reported by line.
#include "tools/patterncheck/PatternSource.h"

#include "tools/patterncheck/TrackGeometry.h"

#include <gtest/gtest.h>

namespace patterncheck {
namespace {

// Feeds authored pattern text to parsePatternSource and checks the cells it produces or the first
// error it reports. In this sample the rows of a pattern run from row 4 down to row 0, and the
// seven letters from column -3 to 3. A comment, a blank line and a remark after a row are included
// and must not count as rows. Parsed patterns and errors come back through two arguments, which
// each test creates afresh.
const char* kTwoPatterns =
    "# a comment\n"
    "pattern start type=0 fade=0\n"
    ". . . . . . .\n"
    ". . . . . . .\n"
    ". . . . . . .\n"
    ". . . . . . .\n"
    ". . . b . . .   # row 0: the runner starts in row 3, this is row 0\n"
    "\n"
    "pattern sample type=4 fade=1\n"
    "i . . . . . .\n"
    ". . . . . . .\n"
    ". . . h . . .\n"
    ". . . . . . .\n"
    ". . . . . V n\n";

TEST(PatternSourceTest, LettersBecomeCellsAtTheirGridPlaces) {
    Catalogue catalogue;
    std::vector<std::string> errors;
    ASSERT_TRUE(parsePatternSource(kTwoPatterns, catalogue, errors)) << errors[0];
    ASSERT_EQ(catalogue.getCount(), 2);
    const PatternRecord& start = catalogue.patterns[0];
    ASSERT_EQ(start.cells.size(), 1u);
    // The start lies 8 farther along z than other patterns: its row 0 is at 24, where the sample's
    // row 0 is at 16.
    EXPECT_EQ(start.cells[0].position, glm::vec3(0.0f, kCellPosY, 24.0f));  // the start's row 0
    const PatternRecord& sample = catalogue.patterns[1];
    EXPECT_EQ(sample.name, "sample");
    EXPECT_EQ(sample.patternType, 4);
    EXPECT_EQ(sample.fadeInType, 1);
    // Nearest row first, left to right.
    ASSERT_EQ(sample.cells.size(), 4u);
    EXPECT_EQ(sample.cells[0].modelName, "terrain2");
    EXPECT_EQ(sample.cells[0].cellType, kDecoratedCellType);
    // Both axes step by 8: column 2 gives x = 16 and row 0 gives z = 16. Each further row takes
    // off 8, so row 2 is at 0 and row 4 at -16.
    EXPECT_EQ(sample.cells[0].position, glm::vec3(16.0f, kCellPosY, 16.0f));
    EXPECT_EQ(sample.cells[1].modelName, "terrain3");
    EXPECT_EQ(sample.cells[1].cellType, 1);
    EXPECT_EQ(sample.cells[1].position.x, 24.0f);
    EXPECT_EQ(sample.cells[2].rotation.y, 90.0f);  // the crossbeam, row 2
    EXPECT_EQ(sample.cells[2].position.z, 0.0f);
    EXPECT_EQ(sample.cells[3].modelName, "terrain4");
    EXPECT_EQ(sample.cells[3].position, glm::vec3(-24.0f, kCellPosY, -16.0f));
    for (const CellRecord& cell : sample.cells) {
        // getCellLetter must undo the parser. The pointer difference is the cell's index, which
        // works because cell is a reference into the vector and not a copy.
        EXPECT_EQ(getCellLetter(cell), std::string("Vnhi").at(&cell - &sample.cells[0]));
    }
}

TEST(PatternSourceTest, MalformedTextIsReportedByLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"b b b b b b b\n", "line 1: cells before the first pattern line"},
        {"pattern x type=1\n", "line 1: a pattern line reads"},
        {"pattern x type=one fade=1\n", "line 1: a pattern line reads"},
        {"pattern x type=1 fade=1\n. . x . . . .\n", "line 2: unknown cell letter \"x\""},
        {"pattern x type=1 fade=1\n. . . . . .\n", "line 2: a row has 6 cells, not 7"},
        {"pattern x type=1 fade=1\n. . . . . . .\n. . . . . . .\n", "has 2 rows, not 5"},
        {"pattern x type=1 fade=1\n.......\n", "line 2: unknown cell letter \".......\""},
    };
    for (const Case& c : cases) {
        Catalogue catalogue;
        std::vector<std::string> errors;
        EXPECT_FALSE(parsePatternSource(c.text, catalogue, errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace patterncheck
