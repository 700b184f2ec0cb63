// The shape of a record: its move letters, and the same drawing seen after any turn or mirror
// image of the board giving one text, while other drawings stay apart.
#include "tools/mazerules/MazeRecordShape.h"

#include <gtest/gtest.h>

namespace maze {
namespace {

std::vector<MazeStep> record(int start, const std::string& letters) {
    std::vector<MazeStep> steps{{start, kStartCode}};
    for (char letter : letters) {
        const int code = letter == 'U' ? kUp : letter == 'D' ? kDown : letter == 'L' ? kLeft : kRight;
        steps.push_back({0, code});
    }
    return steps;
}

TEST(MazeRecordShapeTest, MoveStringLeavesOutTheStartAndNamesUnknownCodes) {
    EXPECT_EQ(getMoveString({{5, kStartCode}, {5, kUp}, {9, kLeft}, {3, kDown}, {3, kRight}}), "ULDR");
    EXPECT_EQ(getMoveString({{5, kStartCode}}), "");
    EXPECT_EQ(getMoveString({{5, kStartCode}, {5, 9}}), "?");
}

TEST(MazeRecordShapeTest, TurnsAndMirrorImagesOfOneDrawingCompareEqual) {
    struct Pair {
        const char* a;
        const char* b;
        bool alike;
    } pairs[] = {
        {"UURDL", "UURDL", true},
        {"UURDL", "DDRUL", true},  // mirrored across the rows
        {"UURDL", "UULDR", true},  // mirrored across the columns
        {"UURDL", "RRDLU", true},  // turned a quarter
        {"UURDL", "LLURD", true},  // turned a quarter the other way
        {"UURDL", "DDLUR", true},  // turned a half
        {"UURDL", "UURDR", false}, // one move differs
        {"UURDL", "UURD", false},  // one move fewer
        {"UDUD", "LRLR", true},
        {"UDUD", "UUDD", false},
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(getCanonicalMoveString(record(0, pair.a)) == getCanonicalMoveString(record(7, pair.b)), pair.alike)
            << pair.a << " / " << pair.b;
    }
    // The canonical text is one of the eight drawings, so it keeps the record's length.
    EXPECT_EQ(getCanonicalMoveString(record(0, "UURDL")).size(), 5u);
}

} // namespace
} // namespace maze
