// Every shipped level on the real board: its record from "levelpromp", played step by step from
// its start, wins; and random play agrees with the rule model after every move.
#include "MazeFixture.h"

#include "core/GameConstants.h"
#include "maze/LevelsManager.h"
#include "maze/Player.h"
#include "maze/StepManager.h"

#include "engine/core/Random.h"
#include "tools/mazerules/MazeBoard.h"

#include <random>

namespace {

// Plays the shipped levels on the real board in two ways. The first replays the recorded steps of
// each level and expects exactly one win. The second makes random moves on the board and on the
// separate rule model side by side, comparing arrows before each move and cells and player place
// after it. Both build a level with buildLevel, send moves through playStep and wait for the
// player to rest before going on, since the board refuses input during a move.
class ShippedLevelsTest : public MazeFixture {
protected:
    void SetUp() override {
        MazeFixture::SetUp();
        // The manager is shared, so a test that ran earlier may have left its own one-level
        // catalogue in it.
        ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
    }
    GroundLayer* buildLevel(int level) {
        if (m_board) m_board->removeFromParent();
        m_board = GroundLayer::create(level, false);
        if (!m_board) return nullptr;
        m_parent->addChild(m_board);
        stepSeconds(2.5f);
        return m_board;
    }
    /// Steps until the player is at rest (or the level's outcome has come), then one more frame.
    void waitForRest() {
        // At most 1800 frames, which is 30 s at 60 frames a second. A player that falls may never
        // be idle again, so the limit is what ends the wait then.
        for (int frame = 0; frame < 60 * 30; ++frame) {
            stepSeconds(kFrame);
            Player* player = m_board->getPlayer();
            if (player && player->getPlayerState() == Player::Idle) break;
        }
        stepSeconds(kFrame);
    }
    bool playStep(int position, int code) {
        // Code 4 chooses the start place, and 0 to 3 swipe up, down, left and right. The position
        // matters for code 4 alone, which is why random play passes 0 with its moves.
        switch (code) {
        case 4: return m_board->seleckStartRolePlace(position);
        case 0: return m_board->checkSildeHandle(false, false, false, true);
        case 1: return m_board->checkSildeHandle(true, false, false, false);
        case 2: return m_board->checkSildeHandle(false, true, false, false);
        case 3: return m_board->checkSildeHandle(false, false, true, false);
        default: return false;
        }
    }
    /// The rules' view of the board as it was built.
    maze::MazeMap ruleMap() const {
        // Copies the types as they are now, so it has to be called before the first move. Later
        // the flipped cells would be taken for part of the level.
        maze::MazeMap map;
        map.width = static_cast<int>(m_board->getMapSize().width);
        map.height = static_cast<int>(m_board->getMapSize().height);
        for (const auto& cell : m_board->getCells()) {
            maze::MazeCell place;
            if (cell) {
                place.type = cell->getType();
                if (place.type == maze::kTeleport) place.carryProp = cell->getCarryProp();
            }
            // Places without a cell are added too, with the default type, so that an index means
            // the same place in the model and on the board.
            map.cells.push_back(place);
        }
        return map;
    }
    // Returns empty text when all places agree, otherwise the first difference in words, so a
    // failed comparison with "" prints the place and both types. A place without a cell counts as
    // type 0.
    std::string compareCells(const maze::MazeBoard& rules) const {
        for (int i = 0; i < rules.getPlaceCount(); ++i) {
            GroundCell* cell = m_board->getCellAt(i);
            const int type = cell ? cell->getType() : 0;
            if (type != rules.getType(i)) {
                return "place " + std::to_string(i) + ": board " + std::to_string(type) + ", rules " +
                       std::to_string(rules.getType(i));
            }
        }
        return std::string();
    }
};

TEST_F(ShippedLevelsTest, EveryRecordWinsOnTheRealBoard) {
    const int levels = LevelsManager::getInstance()->getMaxLevels();
    ASSERT_GE(levels, 25);
    for (int level = 0; level < levels; ++level) {
        // Events add up across levels in this one test, so without this the count of wins would
        // grow with each level.
        m_events.clear();
        ASSERT_NE(buildLevel(level), nullptr) << level;
        hop::ValueVector steps = StepManager::getInstance()->getLevelPromptSteps(level);
        ASSERT_FALSE(steps.empty()) << level;
        for (size_t i = 0; i < steps.size(); ++i) {
            // A step is a pair: the place the player stands on, then the code for playStep.
            const hop::ValueVector& step = steps[i].asValueVector();
            ASSERT_TRUE(playStep(step[0].asInt(), step[1].asInt())) << "level " << level << " step " << i;
            if (step[1].asInt() == 4) {
                stepSeconds(0.6f);
            } else {
                // No frame has been stepped since the swipe, so the current cell is still the one
                // the move started from, and it must be the place the record names.
                EXPECT_EQ(m_board->getCurrentCell()->getIndexY() * m_board->getMapSize().width +
                              m_board->getCurrentCell()->getIndexX(),
                          step[0].asInt())
                    << "level " << level << " step " << i;
                waitForRest();
            }
            // Stops at the step that lost the level, rather than only finding the win missing at
            // the end.
            ASSERT_EQ(countEvent(EVENT_VELLOX_LOSE), 0) << "level " << level << " step " << i;
        }
        stepSeconds(0.1f);
        EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 1) << level;
    }
}

TEST_F(ShippedLevelsTest, RandomPlayAgreesWithTheRuleModel) {
    // The seed is fixed and the numbers are reduced with a plain remainder, so the same games are
    // played on each run and a failing trail can be repeated.
    std::mt19937 pick(2024);
    const int levels = LevelsManager::getInstance()->getMaxLevels();
    for (int level = 0; level < levels; ++level) {
        for (int game = 0; game < 2; ++game) {
            m_events.clear();
            ASSERT_NE(buildLevel(level), nullptr) << level;
            maze::MazeBoard rules(ruleMap());
            std::vector<int> floors;
            for (int i = 0; i < rules.getPlaceCount(); ++i) {
                if (rules.getType(i) == maze::kFloor) floors.push_back(i);
            }
            // The start is picked from the plain floors only, so each level needs at least one.
            const int start = floors[pick() % floors.size()];
            ASSERT_TRUE(rules.placeStart(start));
            ASSERT_TRUE(m_board->seleckStartRolePlace(start));
            stepSeconds(0.6f);
            std::string trail = "level " + std::to_string(level) + " start " + std::to_string(start);
            while (rules.getStatus() == maze::BoardStatus::kResting) {
                const std::vector<maze::Direction> moves = rules.getPossibleMoves();
                for (int d = 0; d < 4; ++d) {
                    // The same number d serves as arrow type, model direction and playStep code,
                    // so the three numberings have to stay in step.
                    const bool shown = m_board->getArrow(static_cast<Arrow::ArrowType>(d))->isVisible();
                    const bool possible = std::find(moves.begin(), moves.end(), d) != moves.end();
                    ASSERT_EQ(shown, possible) << trail << " arrow " << d;
                }
                const maze::Direction d = moves[pick() % moves.size()];
                trail += " " + std::string(maze::getDirectionName(d));
                // The model moves at once, while the board needs its frames. Only after the wait
                // can the two be compared.
                ASSERT_TRUE(rules.move(d)) << trail;
                ASSERT_TRUE(playStep(0, d)) << trail;
                waitForRest();
                ASSERT_EQ(compareCells(rules), "") << trail;
                ASSERT_EQ(m_board->getPlayer()->getIndexX() + m_board->getPlayer()->getIndexY() *
                                                                  static_cast<int>(m_board->getMapSize().width),
                          rules.getCurrentIndex())
                    << trail;
            }
            stepSeconds(0.1f);
            // Comparing exact counts also catches an outcome sent twice, or a win and a loss sent
            // for the same game.
            EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), rules.isReportedWin() ? 1 : 0) << trail;
            EXPECT_EQ(countEvent(EVENT_VELLOX_LOSE), rules.getStatus() == maze::BoardStatus::kLost ? 1 : 0) << trail;
        }
    }
}

}  // namespace
