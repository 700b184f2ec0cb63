// The longer climb played as a player meets it: from the menu at the stored progress, level after
// level won by touch with its shipped record and left by Next.
#include "MazeScenario.h"

namespace {

class MazeLevelsScenarioTest : public MazeScenario {};

TEST_F(MazeLevelsScenarioTest, FromTheMenuLevel33AndTheNextTwoAreWonByTheirRecords) {
    // Level 33 was the last before the climb went on: its Next must lead into the new levels.
    ASSERT_TRUE(bootMazeFromMenu({"--set", "UserMazeLevel=33"}));
    for (int level = 33; level <= 35; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(board()->getLevel(), level);
        EXPECT_TRUE(m_harness->hasLogged("LEVEL:33")) << "the menu's progress picks the first board";
        m_harness->clearEvents();
        ASSERT_TRUE(playRecordByTouch());
        EXPECT_EQ(m_harness->countEvent("VELLOX_WIN"), 1);
        EXPECT_EQ(m_harness->countEvent("VELLOX_LOSE"), 0);
        EXPECT_EQ(m_harness->readStore("UserMazeLevel"), std::to_string(level + 1));
        m_harness->stepSeconds(0.7f);
        ASSERT_NE(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
        hop::RefPtr<GroundLayer> won(board());
        tapPopUpButton(BasePopUpUI::POPUP_GROUND_WIN, 0);  // Next
        ASSERT_TRUE(waitForBoard(won.get()));
        EXPECT_EQ(popUp(BasePopUpUI::POPUP_GROUND_WIN), nullptr);
    }
    EXPECT_EQ(board()->getLevel(), 36);
    EXPECT_EQ(board()->getPlayer(), nullptr) << "a fresh board waits for its start";
}

}  // namespace
