// Board rules of the maze on small hand-made boards: starts, slides, flips, doubles, teleports,
// jump pads and the judgement at rest, including the cases the game leaves undefined.
#include "tools/mazerules/MazeBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace maze {
namespace {

// Rows are given from row 0 upward: "up" (row + 1) goes to the next string, "right" (column + 1)
// to the next character. Letters are teleports: 'a' has carry prop 0, 'b' carry prop 1.
struct RuleCase {
    // Printed through PrintTo when a case fails, since the generated test names hold only a
    // number.
    const char* name;
    std::vector<std::string> rows;
    // Each step is a place and a code: 4 puts the player on the start, and the other codes used
    // here are directions. The place has to be where the player stands at that moment.
    std::vector<MazeStep> steps; // every step must be accepted
    // The judgement comes when no move is left: kLost if plain floor remains, otherwise kWon.
    // Untouched teleports and doubles do not prevent a win, as "110a0a6" shows, while a double
    // visited once has become floor and does.
    BoardStatus status;          // after the last step
    // Places count along the rows: row * width + column. In {"1a0", "00a"} the second teleport is
    // at 1 * 3 + 2 = 5.
    int current;                 // where the player rests
    // Landings of the last step only, in order, and a place may occur twice. In "1171" the player
    // lands on 1 and on the pad at 2; two places on would be 4, off the board, so the jump ends on
    // 2 again and the list is 1, 2, 2.
    std::vector<int> lastLandings;
    // Lists just the places a case is about; a place left out is not checked.
    std::vector<std::pair<int, int>> types; // (place, type) after the last step
    // Has a default so that only the cases ending in kUndefined need to name one.
    UndefinedCase undefinedCase = UndefinedCase::kNone;
};

// In the rows, 0 is empty, 1 floor, 3 solid, 6 a double and 7 a jump pad. Two traces: in "1173100"
// the player slides over 1 to the pad at 2 and jumps across the solid cell to 4, where no walkable
// neighbour is left. In "1171a1a" the jump lands on the teleport at 4 and flips it without
// carrying; the next move slides over 5 to the teleport at 6, whose partner is now gone.
const RuleCase kRuleCases[] = {
    {"three floors to the right, then the edge: three landings, rest on the third, won",
     {"1111"}, {{0, 4}, {0, kRight}}, BoardStatus::kWon, 3, {1, 2, 3},
     {{0, kFlipped}, {1, kFlipped}, {2, kFlipped}, {3, kFlipped}}},
    {"a floor row ending at a solid cell stops before it; the solid is never entered",
     {"11113"}, {{0, 4}, {0, kRight}}, BoardStatus::kWon, 3, {1, 2, 3}, {{4, kSolid}}},
    {"one row of four among empty places, swiped along: won",
     {"0000", "1111", "0000"}, {{4, 4}, {4, kRight}}, BoardStatus::kWon, 7, {5, 6, 7}, {}},
    {"the same row with one floor beside its second cell: stuck with a floor left, lost",
     {"0000", "1111", "0100"}, {{4, 4}, {4, kRight}}, BoardStatus::kLost, 7, {5, 6, 7}, {{9, kFloor}}},
    {"up is row + 1",
     {"1", "1"}, {{0, 4}, {0, kUp}}, BoardStatus::kWon, 1, {1}, {}},
    {"a double crossed once turns into floor: the player rests beyond it, the level is lost",
     {"1611"}, {{0, 4}, {0, kRight}}, BoardStatus::kLost, 3, {1, 2, 3}, {{1, kFloor}}},
    {"a double visited twice is flipped: won",
     {"161"}, {{0, 4}, {0, kRight}, {2, kLeft}}, BoardStatus::kWon, 1, {1}, {{1, kFlipped}}},
    {"resting on a double visited once: it still counts as floor, lost",
     {"16"}, {{0, 4}, {0, kRight}}, BoardStatus::kLost, 1, {1}, {{1, kFloor}}},
    {"a teleport carries the player to its partner; both flip and the move ends there",
     {"1a0", "00a"}, {{0, 4}, {0, kRight}}, BoardStatus::kWon, 5, {1, 5}, {{1, kFlipped}, {5, kFlipped}}},
    {"a teleport ends the slide even with floor beyond the partner",
     {"11a0a1"}, {{0, 4}, {0, kRight}}, BoardStatus::kResting, 4, {1, 2, 4},
     {{2, kFlipped}, {4, kFlipped}, {5, kFloor}}},
    {"a jump pad one place before the edge brings the player back onto the flipped pad",
     {"1171"}, {{0, 4}, {0, kRight}}, BoardStatus::kResting, 2, {1, 2, 2}, {{2, kFlipped}, {3, kFloor}}},
    {"a jump pad launches two places on, over whatever lies between",
     {"1173100"}, {{0, 4}, {0, kRight}}, BoardStatus::kWon, 4, {1, 2, 4}, {{2, kFlipped}, {3, kSolid}}},
    {"a jump landing on a double flips it in one step",
     {"1706"}, {{0, 4}, {0, kRight}}, BoardStatus::kWon, 3, {1, 3}, {{3, kFlipped}}},
    {"a jump landing on a solid cell rests there and moves on from it",
     {"170311"}, {{0, 4}, {0, kRight}, {3, kRight}}, BoardStatus::kWon, 5, {4, 5}, {{3, kSolid}}},
    {"a jump landing on a teleport flips it without carrying the player",
     {"170a0a"}, {{0, 4}, {0, kRight}}, BoardStatus::kWon, 3, {1, 3}, {{3, kFlipped}, {5, kTeleport}}},
    {"stuck with only teleports and doubles unvisited: won",
     {"110a0a6"}, {{0, 4}, {0, kRight}}, BoardStatus::kWon, 1, {1}, {{3, kTeleport}, {6, kDouble}}},
    {"a start with no walkable neighbour is judged at once",
     {"101"}, {{0, 4}}, BoardStatus::kLost, 0, {0}, {{2, kFloor}}},
    {"a jump landing on an empty place: the player falls, reported as a win with floor left",
     {"117100"}, {{0, 4}, {0, kRight}}, BoardStatus::kFell, 2, {1, 2, 4}, {{2, kJumpPad}, {3, kFloor}}},
    {"a jump pad whose next place is off the board leaves the player on it with nothing to do",
     {"117"}, {{0, 4}, {0, kRight}}, BoardStatus::kUndefined, 2, {1, 2}, {{2, kJumpPad}},
     UndefinedCase::kJumpPadNextOffBoard},
    {"a teleport whose partner was flipped by a jump has no partner left",
     {"1171a1a"}, {{0, 4}, {0, kRight}, {4, kRight}}, BoardStatus::kUndefined, 6, {5, 6}, {{6, kTeleport}},
     UndefinedCase::kTeleportWithoutPartner},
    {"a carry prop on three teleports answers with two partners",
     {"1aaa"}, {{0, 4}, {0, kRight}}, BoardStatus::kUndefined, 1, {1}, {}, UndefinedCase::kTeleportManyPartners},
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleCaseTest : public ::testing::TestWithParam<RuleCase> {};

// Plays one table row through applyStep, the entry point that takes recorded steps, and compares
// everything the board reports only after the last step.
TEST_P(RuleCaseTest, StepsEndAsTheRulesSay) {
    const RuleCase& c = GetParam();
    const MazeMap map = makeMap(c.rows);
    // A map of width 0 has no places to play on, so the case ends here instead of failing at its
    // first step.
    ASSERT_GT(map.width, 0);
    MazeBoard board(map);
    for (const MazeStep& step : c.steps) {
        // Each step starts from where the one before it ended, so a refused step makes the rest of
        // the case meaningless.
        ASSERT_TRUE(board.applyStep(step.position, step.code)) << "step [" << step.position << "," << step.code << "]";
    }
    EXPECT_EQ(board.getStatus(), c.status) << getBoardStatusName(board.getStatus());
    EXPECT_EQ(board.getUndefinedCase(), c.undefinedCase);
    EXPECT_EQ(board.getCurrentIndex(), c.current);
    EXPECT_EQ(board.getLastLandings(), c.lastLandings);
    for (const auto& [place, type] : c.types) {
        EXPECT_EQ(board.getType(place), type) << "place " << place;
    }
    EXPECT_EQ(board.isReportedWin(), c.status == BoardStatus::kWon);
}

INSTANTIATE_TEST_SUITE_P(BoardRules, RuleCaseTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the sentences in the table can't be used. The index
                             // follows the table order: a row inserted in the middle renumbers the
                             // cases after it.
                             return "case" + std::to_string(info.index);
                         });

// The row holds, from place 0, an empty place, a floor, a double, a solid cell, a teleport, a
// floor, a teleport and a jump pad.
TEST(MazeBoardTest, StartOnlyOnceAndOnlyOnFloor) {
    MazeBoard board(makeMap({"0163a1a7"}));
    EXPECT_FALSE(board.move(kRight)) << "no move before the start";
    // Tries each kind of cell that is not plain floor, and the places just before and just after
    // the board.
    for (int place : {-1, 0, 2, 3, 4, 7, 8}) {
        EXPECT_FALSE(board.placeStart(place)) << "place " << place;
    }
    // Refused attempts must leave no trace, so that the valid start below still works.
    EXPECT_EQ(board.getStatus(), BoardStatus::kUnplaced);
    EXPECT_TRUE(board.placeStart(1));
    // Placing the player already flips the starting floor, so that place counts as visited before
    // the first move.
    EXPECT_EQ(board.getType(1), kFlipped);
    // Place 5 is floor and would have been a valid start, so only the earlier placement can be the
    // reason for the refusal.
    EXPECT_FALSE(board.placeStart(5)) << "the start is chosen once";
}

TEST(MazeBoardTest, MovesOnlyTowardWalkableNeighbours) {
    // Place 4 (column 1, row 1) has a floor above, a double to the left, a teleport to the right
    // and a flipped floor below: every kind of neighbour but a jump pad.
    MazeBoard board(makeMap({"0200", "61a0", "010a"}));
    // The rows are four wide, so column 1 of row 1 is place 1 * 4 + 1 = 5.
    ASSERT_TRUE(board.placeStart(5));
    // Compared as a vector, so the order of the directions is part of what is checked.
    EXPECT_EQ(board.getPossibleMoves(), (std::vector<Direction>{kUp, kLeft, kRight}));
    // The flipped floor below is not walkable. A refused move also leaves the player in place, as
    // the next line checks.
    EXPECT_FALSE(board.move(kDown));
    EXPECT_EQ(board.getCurrentIndex(), 5);
    // The position is right and only the code is unknown, so the code alone causes the refusal.
    EXPECT_FALSE(board.applyStep(5, 9)) << "unknown step code";
}

// replaySteps returns the board as it was when the replay ended and writes the index of the
// refused step, or -1 if every step was accepted.
TEST(MazeBoardTest, ReplayChecksWhereEachMoveStarts) {
    const MazeMap map = makeMap({"1111"});
    // Starts at 0 so that the -1 expected below can only have been written by the call.
    int failed = 0;
    EXPECT_EQ(replaySteps(map, {{0, 4}, {0, kRight}}, &failed).getStatus(), BoardStatus::kWon);
    EXPECT_EQ(failed, -1);
    // The player stands on 0 but the step claims to start from 2. Step 1 is refused, and the board
    // stays as the start left it.
    EXPECT_EQ(replaySteps(map, {{0, 4}, {2, kRight}}, &failed).getStatus(), BoardStatus::kResting);
    EXPECT_EQ(failed, 1);
    // Here the position is right, but nothing lies to the left of place 0, so the refusal comes
    // from the move itself.
    EXPECT_EQ(replaySteps(map, {{0, 4}, {0, kLeft}}, &failed).getStatus(), BoardStatus::kResting);
    EXPECT_EQ(failed, 1);
}

// One map has fewer cells than its size calls for, the other a type the board does not know. In
// both, place 0 is plain floor, so the refusal has to come from the map as a whole and not from
// the chosen place.
TEST(MazeBoardTest, BrokenMapsCannotBeStarted) {
    MazeMap wrongCount = makeMap({"11"});
    wrongCount.cells.pop_back();
    MazeMap unknownType = makeMap({"11"});
    unknownType.cells[1].type = 9;
    for (const MazeMap& map : {wrongCount, unknownType}) {
        MazeBoard board(map);
        EXPECT_FALSE(board.placeStart(0));
        EXPECT_EQ(board.getStatus(), BoardStatus::kUnplaced);
    }
}

// The problems must match exactly and in order; an empty list means that the map has to pass the
// check.
struct MapCheckCase {
    std::vector<std::string> rows;
    std::vector<MapProblem> problems;
};

TEST(MazeMapTest, CheckFindsStaticProblems) {
    // The first map passes because its two teleports share one carry prop. A single teleport has
    // no partner, and three with the same carry prop leave the partner ambiguous.
    const MapCheckCase cases[] = {
        {{"11", "a1", "a0"}, {}},
        {{"0330"}, {MapProblem::kNoFloor}},
        {{"1a1"}, {MapProblem::kLoneTeleport}},
        {{"1aaa"}, {MapProblem::kCrowdedCarryProp}},
        {{"14"}, {MapProblem::kBareSpecial}},
    };
    for (const MapCheckCase& c : cases) {
        std::vector<MapProblem> found;
        for (const MapIssue& issue : checkMap(makeMap(c.rows))) {
            found.push_back(issue.problem);
        }
        EXPECT_EQ(found, c.problems) << c.rows[0];
    }
    MazeMap wrongCount = makeMap({"11"});
    wrongCount.cells.pop_back();
    // Exactly one issue is expected, so a wrong cell count must not be followed by further reports
    // about the same map.
    ASSERT_EQ(checkMap(wrongCount).size(), 1u);
    EXPECT_EQ(checkMap(wrongCount)[0].problem, MapProblem::kBadSize);
}

TEST(MazeMapTest, SymmetricMapsShareOneCanonicalForm) {
    const MazeMap map = makeMap({"1a0", "13a"});
    const MazeMap mirrored = makeMap({"0b1", "b31"});  // columns reversed, other carry prop
    const MazeMap flipped = makeMap({"13a", "1a0"});   // rows reversed
    const MazeMap other = makeMap({"1a0", "1a3"});
    // The mirrored map uses the other letter for its teleports, so the canonical form can't depend
    // on which number a carry prop has, only on which teleports belong together.
    EXPECT_EQ(getCanonicalMap(map), getCanonicalMap(mirrored));
    EXPECT_EQ(getCanonicalMap(map), getCanonicalMap(flipped));
    // Both maps hold the same cells, but the teleports lie diagonally in one and one above the
    // other in the second. No mirroring or turning changes that, so the forms must differ.
    EXPECT_FALSE(getCanonicalMap(map) == getCanonicalMap(other));
    const MazeMap square = makeMap({"10", "13"});
    const MazeMap turned = makeMap({"31", "01"});
    // The second map is the first after a half turn, which equals reversing both rows and columns.
    EXPECT_EQ(getCanonicalMap(square), getCanonicalMap(turned));
    // describeMap gives back the rows that makeMap was given, with the two carry props kept apart
    // as 'a' and 'b'.
    EXPECT_EQ(describeMap(makeMap({"1a0", "13b"})), (std::vector<std::string>{"1a0", "13b"}));
}

} // namespace
} // namespace maze
