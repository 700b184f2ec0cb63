// The catalogue's format rules: every break of a record is reported with its pattern and cell,
// and a catalogue written and read back through property lists is unchanged.
#include "tools/patterncheck/Catalogue.h"

#include "engine/data/PropertyList.h"

#include "PatternFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace patterncheck {
namespace {

// Checks the catalogue reader by breaking one thing at a time in a catalogue that is otherwise
// valid. A Catalogue is written to a tree of hop::Value, a case spoils one entry of that tree, and
// readCatalogue must report exactly one RuleBreak with the right pattern, cell and message.
// Further tests go through property list text instead, to cover the round trip, a number written
// with the wrong tag, and text that cannot be read. The rule breaks arrive in a vector that the
// caller passes in, so each test starts with an empty one.
Catalogue makeValidCatalogue() {
    return makeCatalogueAround(makeFullPattern(kOrdinaryType));
}

// Returns a reference into the tree, so a case that erases or assigns through it changes the root
// that is read afterwards. The root must still be an array and the index must exist, as nothing is
// checked here.
hop::ValueMap& patternAt(hop::Value& root, int index) {
    return root.asValueVector()[index].asValueMap();
}

// Reaches the cell through patternAt, so it needs a pattern that still has its TerrainCells. In
// the full patterns used here, five rows of five blocks give cells 0 to 24.
hop::ValueMap& cellAt(hop::Value& root, int index, int cell) {
    return patternAt(root, index)["TerrainCells"].asValueVector()[cell].asValueMap();
}

// One way to spoil a valid catalogue, together with the place and text of the single break it must
// cause.
struct BreakCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Edits the written tree in place; it may even replace the root itself.
    std::function<void(hop::Value&)> spoil;
    // -1 when the break concerns the catalogue as a whole and not one pattern.
    int patternIndex;
    // -1 when the break belongs to the pattern itself and not to one of its cells.
    int cellIndex;
    // A part of the expected message, not the whole of it.
    const char* message;
};

class CatalogueRuleTest : public ::testing::TestWithParam<BreakCase> {};

// Only the reported breaks matter here, so the catalogue that readCatalogue returns is dropped.
TEST_P(CatalogueRuleTest, BreakIsReportedWhereItIs) {
    const BreakCase& c = GetParam();
    hop::Value root = writeCatalogue(makeValidCatalogue());
    c.spoil(root);
    std::vector<RuleBreak> breaks;
    readCatalogue(root, breaks);
    // Exactly one break: a single fault must not set off follow-up messages, such as a type of 6
    // being reported both as out of range and as wrong for its place. The message text is built
    // only on failure and looks at breaks[0] only if there is one.
    ASSERT_EQ(breaks.size(), 1u) << (breaks.empty() ? "no break" : breaks[0].describe() + " ...");
    EXPECT_EQ(breaks[0].patternIndex, c.patternIndex);
    EXPECT_EQ(breaks[0].cellIndex, c.cellIndex);
    EXPECT_NE(breaks[0].message.find(c.message), std::string::npos) << breaks[0].describe();
}

// Several cases differ only in which rule must catch them. Type 6 falls outside the range, while
// type 5 at index 9 is within it and is refused because only index 1 may be a checkpoint. A type
// of 1.0 has a whole value but is still refused for being a double. The fixture has the smallest
// allowed size, so removing one pattern is enough to make the catalogue too short, and that break
// has neither pattern nor cell.
INSTANTIATE_TEST_SUITE_P(
    Breaks, CatalogueRuleTest,
    ::testing::Values(
        BreakCase{"missing_pattern_type", [](hop::Value& r) { patternAt(r, 3).erase("PatternType"); }, 3, -1,
                  "missing key \"PatternType\""},
        BreakCase{"missing_fade_in_type", [](hop::Value& r) { patternAt(r, 4).erase("FadeInType"); }, 4, -1,
                  "missing key \"FadeInType\""},
        BreakCase{"missing_cells", [](hop::Value& r) { patternAt(r, 5).erase("TerrainCells"); }, 5, -1,
                  "missing key \"TerrainCells\""},
        BreakCase{"missing_model_name", [](hop::Value& r) { cellAt(r, 2, 7).erase("ModelName"); }, 2, 7,
                  "missing key \"ModelName\""},
        BreakCase{"missing_cell_type", [](hop::Value& r) { cellAt(r, 2, 0).erase("CellType"); }, 2, 0,
                  "missing key \"CellType\""},
        BreakCase{"missing_pos_z", [](hop::Value& r) { cellAt(r, 6, 3).erase("PosZ"); }, 6, 3, "missing key \"PosZ\""},
        BreakCase{"missing_scale_y", [](hop::Value& r) { cellAt(r, 6, 3).erase("ScaleY"); }, 6, 3,
                  "missing key \"ScaleY\""},
        BreakCase{"pattern_type_six", [](hop::Value& r) { patternAt(r, 3)["PatternType"] = hop::Value(6); }, 3, -1,
                  "outside 0 ... 5"},
        BreakCase{"pattern_type_negative", [](hop::Value& r) { patternAt(r, 3)["PatternType"] = hop::Value(-1); }, 3,
                  -1, "outside 0 ... 5"},
        BreakCase{"pattern_type_real", [](hop::Value& r) { patternAt(r, 3)["PatternType"] = hop::Value(1.0); }, 3, -1,
                  "\"PatternType\" is a double, not an integer"},
        BreakCase{"cell_type_real", [](hop::Value& r) { cellAt(r, 2, 1)["CellType"] = hop::Value(2.5); }, 2, 1,
                  "\"CellType\" is a double, not an integer"},
        BreakCase{"cell_type_string", [](hop::Value& r) { cellAt(r, 2, 1)["CellType"] = hop::Value("2"); }, 2, 1,
                  "\"CellType\" is a string, not an integer"},
        BreakCase{"fade_in_type_two", [](hop::Value& r) { patternAt(r, 7)["FadeInType"] = hop::Value(2); }, 7, -1,
                  "neither 0 nor 1"},
        BreakCase{"position_not_a_number", [](hop::Value& r) { cellAt(r, 2, 1)["PosX"] = hop::Value("left"); }, 2, 1,
                  "\"PosX\" is not a finite number"},
        BreakCase{"unknown_model", [](hop::Value& r) { cellAt(r, 2, 1)["ModelName"] = hop::Value("stone1"); }, 2, 1,
                  "names no terrain model"},
        BreakCase{"tilted_cell", [](hop::Value& r) { cellAt(r, 2, 1)["RotX"] = hop::Value(15.0f); }, 2, 1,
                  "multiples of 90"},
        BreakCase{"cell_not_a_dictionary", [](hop::Value& r) { patternAt(r, 2)["TerrainCells"].asValueVector()[4] = hop::Value(3); },
                  2, 4, "cell is not a dictionary"},
        BreakCase{"start_not_type_zero", [](hop::Value& r) { patternAt(r, 0)["PatternType"] = hop::Value(1); }, 0, -1,
                  "start pattern"},
        BreakCase{"checkpoint_not_type_five", [](hop::Value& r) { patternAt(r, 1)["PatternType"] = hop::Value(4); }, 1,
                  -1, "checkpoint pattern"},
        BreakCase{"second_checkpoint_drawn", [](hop::Value& r) { patternAt(r, 9)["PatternType"] = hop::Value(5); }, 9,
                  -1, "drawn pattern"},
        BreakCase{"too_few_patterns", [](hop::Value& r) { r.asValueVector().pop_back(); }, -1, -1, "fewer than 13"},
        BreakCase{"root_not_an_array", [](hop::Value& r) { r = hop::Value(hop::ValueMap{}); }, -1, -1,
                  "root is not an array"}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST(CatalogueReaderTest, ValidCatalogueRoundTripsThroughPropertyListText) {
    Catalogue catalogue = makeValidCatalogue();
    // A decorated cell and a quarter turn, so that the round trip also carries values other than
    // those of plain blocks.
    catalogue.patterns[2].cells[3].cellType = kDecoratedCellType;
    catalogue.patterns[2].cells[3].rotation.y = 90.0f;
    std::string xml = hop::writePropertyListString(writeCatalogue(catalogue));
    std::vector<RuleBreak> breaks;
    Catalogue back = readCatalogue(hop::readPropertyListString(xml), breaks);
    // The streamed text is evaluated only when the check fails, and then breaks[0] exists.
    EXPECT_TRUE(breaks.empty()) << breaks[0].describe();
    // An ASSERT, because the loop indexes both catalogues with the same i; the cell counts below
    // are guarded for the same reason.
    ASSERT_EQ(back.getCount(), catalogue.getCount());
    for (int i = 0; i < back.getCount(); ++i) {
        const PatternRecord& a = catalogue.patterns[i];
        const PatternRecord& b = back.patterns[i];
        EXPECT_EQ(a.patternType, b.patternType);
        EXPECT_EQ(a.fadeInType, b.fadeInType);
        ASSERT_EQ(a.cells.size(), b.cells.size());
        for (size_t c = 0; c < a.cells.size(); ++c) {
            EXPECT_EQ(a.cells[c].modelName, b.cells[c].modelName);
            EXPECT_EQ(a.cells[c].cellType, b.cells[c].cellType);
            // Exact comparison, so the property list text must keep each coordinate without
            // rounding loss.
            EXPECT_EQ(a.cells[c].position, b.cells[c].position);
            EXPECT_EQ(a.cells[c].rotation, b.cells[c].rotation);
            EXPECT_EQ(a.cells[c].scale, b.cells[c].scale);
        }
    }
    // The same text written twice is the same bytes: the build output is deterministic.
    EXPECT_EQ(xml, hop::writePropertyListString(writeCatalogue(catalogue)));
}

// Here the wrong kind of number comes from the text and not from an edited tree, which shows that
// the property list reader keeps integer and real tags apart.
TEST(CatalogueReaderTest, CellTypeWrittenAsRealInTheFileIsRejected) {
    std::string xml = hop::writePropertyListString(writeCatalogue(makeValidCatalogue()));
    // Must match the writer's output to the character, including the line break and the four tabs;
    // a change of indentation there makes the search below fail.
    std::string integer = "<key>CellType</key>\n\t\t\t\t<integer>1</integer>";
    // The first match lies in pattern 0, cell 0, since the start pattern comes first and its cells
    // are plain blocks of type 1. That is the place named in the expected text at the end.
    size_t at = xml.find(integer);
    // Stops here when nothing was found, because replace at npos would throw std::out_of_range.
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, integer.size(), "<key>CellType</key>\n\t\t\t\t<real>1.5</real>");
    std::vector<RuleBreak> breaks;
    readCatalogue(hop::readPropertyListString(xml), breaks);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].describe(), "pattern 0 cell 0: \"CellType\" is a double, not an integer");
}

// The tags are never closed, so the text yields no array. The reader must stop at that: the result
// has 0 patterns, yet no second break about too few patterns may follow.
TEST(CatalogueReaderTest, UnreadableFileGivesOneBreakAndNoPatterns) {
    std::vector<RuleBreak> breaks;
    Catalogue catalogue = readCatalogue(hop::readPropertyListString("<plist><array><dict>"), breaks);
    EXPECT_EQ(catalogue.getCount(), 0);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_NE(breaks[0].message.find("root is not an array"), std::string::npos);
}

}  // namespace
}  // namespace patterncheck
