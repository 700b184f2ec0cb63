// The board rules as the player walks: slides, flips, doubles, teleports, jump pads and the
// judgement at rest, each on a small hand-made board.
#include "MazeFixture.h"

#include "core/GameConstants.h"
#include "maze/Player.h"

namespace {

// Plays short games on boards of one to three rows and checks where the player stops, which cells
// have flipped and which outcome event was sent. A test writes its map with useLevel, places the
// player with startOn, swipes with move and lets time pass with restAfterMove or a fixed number of
// seconds. Nothing advances unless frames are stepped, so every check depends on how much time was
// stepped before it. The outcome is sent only after the player has come to rest, which is why many
// tests step another 0.1 s before counting events.
class PlayerTest : public MazeFixture {
protected:
    /// Builds the board and puts the player on a place; false when it did not come to rest there.
    bool startOn(int column, int row) {
        if (!buildBoard()) return false;
        const int width = static_cast<int>(m_board->getMapSize().width);
        // Places are numbered row by row: on a board 4 wide, column 1 of row 2 is 2 * 4 + 1 = 9.
        if (!m_board->seleckStartRolePlace(row * width + column)) return false;
        stepSeconds(0.6f);
        return player() && player()->getPlayerState() == Player::Idle;
    }
    // Needs a board, and can give null until a start place has been chosen, hence the check in
    // startOn.
    Player* player() const { return m_board->getPlayer(); }
    bool move(Arrow::ArrowType d) {
        // The flags go in the order down, left, right, up, and exactly one is set. The result
        // tells whether the board accepted the swipe.
        return m_board->checkSildeHandle(d == Arrow::ARROW_DOWN, d == Arrow::ARROW_LEFT, d == Arrow::ARROW_RIGHT,
                                         d == Arrow::ARROW_UP);
    }
    /// Steps until the player rests (or the time runs out), then one more frame for the judgement.
    float restAfterMove(float maxSeconds = 10.0f) {
        // A frame is stepped before the state is first looked at, so the rest before the swipe is
        // not taken for the rest after it. The time limit ends the loop for a player that never
        // rests, and the returned time leaves out the extra judgement frame.
        float t = 0.0f;
        do {
            stepSeconds(kFrame);
            t += kFrame;
        } while (player()->getPlayerState() != Player::Idle && t < maxSeconds);
        stepSeconds(kFrame);
        return t;
    }
    // Zero means the level is still undecided.
    int outcomes() const { return countEvent(EVENT_VELLOX_WIN) + countEvent(EVENT_VELLOX_LOSE); }
};

TEST_F(PlayerTest, ARowOfFourIsWonByOneSlide) {
    useLevel({"0000", "1111", "0000"});
    ASSERT_TRUE(startOn(0, 1));
    ASSERT_TRUE(m_board->getArrow(Arrow::ARROW_RIGHT)->isVisible());
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    // Three hops of 0.5 s and a hop in place: at rest 2 s after the swipe.
    stepSeconds(1.9f);
    EXPECT_NE(player()->getPlayerState(), Player::Idle);
    // Together with the 1.9 s above this makes 2.05 s, so the two checks close in on the expected
    // 2 s from both sides.
    stepSeconds(0.15f);
    EXPECT_EQ(player()->getPlayerState(), Player::Idle);
    EXPECT_EQ(player()->getIndexX(), 3);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(typeAt(c, 1), GroundCell::CELL_FLIPPED) << c;
    // The height must match the cell's own, so the hops leave no drift behind.
    EXPECT_NEAR(player()->getPosition3D().z, m_board->getNextCell(3, 1)->getPosition3D().z, 1e-3);
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 1);
    EXPECT_EQ(countEvent(EVENT_VELLOX_LOSE), 0);
    EXPECT_TRUE(m_log.contains("gameWin"));
}

TEST_F(PlayerTest, AFloorLeftOutOfReachLosesTheLevel) {
    // The slide flips all of row 1 and ends at column 3, with empty places above and below. The
    // floor at column 1 of row 2 was passed by and can no longer be reached.
    useLevel({"0000", "1111", "0100"});
    ASSERT_TRUE(startOn(0, 1));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    EXPECT_EQ(player()->getIndexX(), 3);
    EXPECT_EQ(typeAt(1, 2), GroundCell::CELL_FLOOR);
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_LOSE), 1);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 0);
}

TEST_F(PlayerTest, ASolidCellStopsTheSlideAndIsNeverEntered) {
    // The 3 is a solid cell, so the slide ends at column 2 and the floor at column 4 stays cut off
    // behind it.
    useLevel({"11131"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    EXPECT_EQ(player()->getIndexX(), 2);
    EXPECT_EQ(typeAt(3, 0), GroundCell::CELL_SOLID);
    EXPECT_EQ(typeAt(4, 0), GroundCell::CELL_FLOOR);
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_LOSE), 1);
}

TEST_F(PlayerTest, ADoubleCellTakesTwoVisits) {
    // The 6 is a double cell. Its first visit hides it and shows its revive cell, after which it
    // reads as a walkable floor.
    useLevel({"1611"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    GroundCell* twice = m_board->getNextCell(1, 0);
    EXPECT_FALSE(twice->isVisible());
    EXPECT_TRUE(twice->getReviveCell()->isVisible());
    EXPECT_EQ(twice->getType(), GroundCell::CELL_FLOOR);
    EXPECT_TRUE(twice->isWalkCell());
    EXPECT_EQ(player()->getIndexX(), 3);
    // Stuck with the double's second visit left: lost, though every plain floor has flipped.
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_LOSE), 1);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 0);
}

TEST_F(PlayerTest, UnvisitedTeleportsAndDoublesDoNotKeepALevelFromBeingWon) {
    // Flipping the two floors of row 0 is enough, although the teleport and the double in row 1
    // were never touched. In the test above the double had been visited once and so counted as a
    // floor still to flip.
    useLevel({"110", "T06"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    EXPECT_EQ(player()->getIndexX(), 1);
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 1);
}

TEST_F(PlayerTest, ATeleportCarriesThePlayerToItsPartner) {
    // The two b cells, columns 1 and 4 of row 0, are partners; the a cells below them carry
    // another prop and must stay as they are.
    useLevel({"1b00b1", "0a00a0"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    const float seconds = restAfterMove();
    // A hop, then a jump and a shrink on the teleport, then a grow and a jump on the partner.
    EXPECT_NEAR(seconds, 0.5f + 1.0f + 1.0f, 0.1f);
    EXPECT_EQ(player()->getIndexX(), 4);
    EXPECT_EQ(player()->getIndexY(), 0);
    EXPECT_EQ(typeAt(1, 0), GroundCell::CELL_FLIPPED);
    EXPECT_EQ(typeAt(4, 0), GroundCell::CELL_FLIPPED);
    EXPECT_EQ(typeAt(1, 1), GroundCell::CELL_TELEPORT);  // another carry prop is not a partner
    // The grow on the partner must undo the whole shrink and bring the scale back to 0.375.
    EXPECT_NEAR(player()->getScaleX(), 0.375f, 1e-4);
    const hop::Vec3 partner = m_board->getNextCell(4, 0)->getPosition3D();
    EXPECT_NEAR(player()->getPosition3D().z, partner.z, 1e-3);
    // The next swipe starts from the current cell, so it has to follow the player to the partner.
    // From there the floor at column 5 is one hop away and wins the level.
    EXPECT_EQ(m_board->getCurrentCell(), m_board->getNextCell(4, 0));
    EXPECT_TRUE(m_board->getArrow(Arrow::ARROW_RIGHT)->isVisible());
    EXPECT_EQ(outcomes(), 0);
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 1);
}

TEST_F(PlayerTest, ATeleportWhosePartnerIsUsedComesToRest) {
    useLevel({"1a1", "0a0", "010"});
    // The partner (1,1) is flipped first by carryCell, as if used earlier.
    ASSERT_TRUE(startOn(0, 0));
    m_board->carryCell(1, 1);
    stepSeconds(0.6f);
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    // Without a free partner the teleport ends the slide at column 1, even though the floor at
    // column 2 is open and needs another swipe.
    EXPECT_EQ(player()->getIndexX(), 1);
    EXPECT_EQ(typeAt(1, 0), GroundCell::CELL_FLIPPED);
    EXPECT_TRUE(m_board->getArrow(Arrow::ARROW_RIGHT)->isVisible());
}

TEST_F(PlayerTest, AJumpPadLaunchesThePlayerTwoPlacesOn) {
    // The pad is at column 2, so the jump passes over the empty column 3 and lands on column 4.
    useLevel({"11701"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    EXPECT_EQ(player()->getIndexX(), 4);
    EXPECT_EQ(typeAt(2, 0), GroundCell::CELL_FLIPPED);
    EXPECT_EQ(typeAt(4, 0), GroundCell::CELL_FLIPPED);
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 1);
}

TEST_F(PlayerTest, AJumpPadBeforeTheEdgeLandsBackOnThePad) {
    // Two places on from the pad at column 3 would be column 5, past the last column, 4. The
    // player comes down on the pad again, and a second swipe is needed for the floor beside it.
    useLevel({"11171"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    EXPECT_EQ(player()->getIndexX(), 3);
    EXPECT_EQ(typeAt(3, 0), GroundCell::CELL_FLIPPED);
    EXPECT_TRUE(m_board->getArrow(Arrow::ARROW_RIGHT)->isVisible());
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 1);
}

TEST_F(PlayerTest, AJumpPadAtTheEdgeComesToRestOnThePad) {
    // Here the pad is the last column, with no place beyond it. It flips like a floor, which
    // completes the row.
    useLevel({"1117"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    EXPECT_EQ(player()->getIndexX(), 3);
    EXPECT_EQ(typeAt(3, 0), GroundCell::CELL_FLIPPED);
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 1);
}

TEST_F(PlayerTest, AJumpIntoAnEmptyPlaceFallsAndLoses) {
    // The jump from the pad at column 2 aims at column 4, which is empty. Column 3 is only flown
    // over, so its floor keeps its type.
    useLevel({"117101"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    // Two hops of 0.5 s reach the pad, and the remaining 1.2 s cover the jump and the fall.
    stepSeconds(1.0f + 1.2f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 0);
    EXPECT_EQ(countEvent(EVENT_VELLOX_LOSE), 1);
    EXPECT_EQ(typeAt(3, 0), GroundCell::CELL_FLOOR);
    EXPECT_EQ(typeAt(2, 0), GroundCell::CELL_JUMP);  // the pad is not flipped
    EXPECT_NEAR(player()->getScaleX(), 0.0f, 1e-4);
    EXPECT_EQ(player()->getDisplayedOpacity(), 0);
}

TEST_F(PlayerTest, InputDuringAMoveHasNoEffect) {
    useLevel({"1111", "1111"});
    ASSERT_TRUE(startOn(0, 0));
    ASSERT_TRUE(move(Arrow::ARROW_RIGHT));
    // Still inside the first hop of 0.5 s, so both swipes must be refused, including the one in
    // the direction already being travelled.
    stepSeconds(0.2f);
    EXPECT_FALSE(move(Arrow::ARROW_UP));
    EXPECT_FALSE(move(Arrow::ARROW_RIGHT));
    restAfterMove();
    EXPECT_EQ(player()->getIndexX(), 3);
    EXPECT_EQ(player()->getIndexY(), 0);
}

}  // namespace
