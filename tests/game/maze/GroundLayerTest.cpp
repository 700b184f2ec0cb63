// The maze board: construction from maps, lookups, arrows, the start step, pick-ups and the
// help replay, on a headless director.
#include "MazeFixture.h"

#include "core/GameConstants.h"
#include "maze/Player.h"
#include "maze/StepManager.h"

#include "engine/data/KeyValueStore.h"

#include <cmath>
#include <fstream>

namespace {

using Cell = GroundCell;

// Turns one direction into the four flags of checkSildeHandle, exactly one of them true. The flags
// are positional, in the order down, left, right, up, so swapping two would compile and quietly
// steer the wrong way.
void swipe(GroundLayer* board, Arrow::ArrowType direction) {
    board->checkSildeHandle(direction == Arrow::ARROW_DOWN, direction == Arrow::ARROW_LEFT,
                            direction == Arrow::ARROW_RIGHT, direction == Arrow::ARROW_UP);
}

class GroundLayerTest : public MazeFixture {};

TEST_F(GroundLayerTest, AllFloorMapRisesIntoAGridAroundItsCentre) {
    // Each string is one row and the first is row 0, the lowest one. A character's position in its
    // string is the column, and lookups take the column first: getNextCell(column, row).
    useLevel({"11111", "11111", "11111", "11111", "11111"});
    GroundLayer* board = buildBoard();
    ASSERT_NE(board, nullptr);
    // The cells need a moment to rise to their places; the heights near 0 and the ready flag are
    // checked after that.
    stepSeconds(0.2f);
    const float rho = board->getCellRadius();
    EXPECT_FLOAT_EQ(rho, 5.0f);
    ASSERT_EQ(board->getCells().size(), 25u);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            Cell* cell = board->getNextCell(c, r);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->isVisible());
            EXPECT_EQ(cell->getIndexX(), c);
            EXPECT_EQ(cell->getIndexY(), r);
            const hop::Vec3 p = cell->getPosition3D();
            // Rows run along x and columns along z, with neighbours two radii apart. The cell in
            // column 1, row 3 thus lies at x = 2·3·5 = 30 and z = 2·1·5 = 10.
            EXPECT_NEAR(p.x, 2 * r * rho, 1e-3);
            EXPECT_NEAR(p.y, 0.0f, 1e-3);
            EXPECT_NEAR(p.z, 2 * c * rho, 1e-3);
            EXPECT_NEAR(cell->getScaleX(), 0.9f, 1e-4);
        }
    }
    // The offset is the position of the middle cell (2,2), 2·2·5 = 20 on both axes. The ground
    // radius is half the board's width: five cells of 10 make 50, so 25.
    EXPECT_EQ(board->getOffset(), hop::Vec3(4 * rho, 0.0f, 4 * rho));
    EXPECT_FLOAT_EQ(board->getGroundRadius(), 25.0f);
    EXPECT_TRUE(board->isReady());
}

TEST_F(GroundLayerTest, PlacesKeepTheirIndexWhateverTheirType) {
    // 0 empty, 6 double, 4 (no model) and a non-number read as empty places.
    useLevel({"1061", "14N1"});
    GroundLayer* board = buildBoard();
    ASSERT_NE(board, nullptr);
    // All eight places have a cell, the empty and the unreadable ones too. That is what lets row ·
    // 4 + column find a cell; dropping a place would shift every one after it.
    ASSERT_EQ(board->getCells().size(), 8u);
    Cell* empty = board->getNextCell(1, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getType(), Cell::CELL_EMPTY);
    EXPECT_FALSE(empty->isVisible());
    Cell* special = board->getNextCell(1, 1);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->getType(), Cell::CELL_EMPTY);
    EXPECT_TRUE(m_log.contains("unplayable type 4"));
    EXPECT_EQ(typeAt(2, 1), Cell::CELL_EMPTY);
    EXPECT_TRUE(m_log.contains("has the type [N]"));
    EXPECT_EQ(typeAt(3, 1), Cell::CELL_FLOOR);  // the last place is still at its own index

    Cell* twice = board->getNextCell(2, 0);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->getType(), Cell::CELL_DOUBLE);
    EXPECT_EQ(twice->getModelFile(), "platform4.c3b");
    // The revive cell is a second, hidden floor cell in the same spot, to be shown once the double
    // has been passed.
    Cell* revive = twice->getReviveCell();
    ASSERT_NE(revive, nullptr);
    EXPECT_EQ(revive->getType(), Cell::CELL_FLOOR);
    EXPECT_FALSE(revive->isVisible());
    EXPECT_TRUE(twice->isVisible());
    EXPECT_EQ(revive->getParent(), board);
    EXPECT_NEAR(glm::distance(revive->getPosition3D(), twice->getPosition3D()), 0.0f, 1e-3);
    // The revive cell is a child of the board but must stay out of the cell list, where it would
    // upset the index of the places.
    for (const auto& cell : board->getCells()) EXPECT_NE(cell.get(), revive);
    // Two rows of four: rows run along x, so the centre is one radius along x and three along z.
    EXPECT_EQ(board->getOffset(), hop::Vec3(5.0f, 0.0f, 15.0f));
}

TEST_F(GroundLayerTest, BadMapsAreRefusedOrBuiltEmpty) {
    useLevel({"11"});
    // The map is cut off in the middle of its tag, so it cannot be parsed. The second file below
    // parses but has nowhere to read cells from. Both give no board at all.
    std::ofstream(m_dir / "level_test.tmx") << "<map width=\"2\"";
    EXPECT_EQ(GroundLayer::create(0, false), nullptr);
    std::ofstream(m_dir / "level_test.tmx")
        << "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"10\" "
           "tileheight=\"10\"></map>";
    EXPECT_EQ(GroundLayer::create(0, false), nullptr);
    EXPECT_TRUE(m_log.contains("has no object group"));

    // Three objects for two places: no cell, but a board with arrows that cannot be played.
    std::ofstream(m_dir / "level_test.tmx")
        << "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"10\" "
           "tileheight=\"10\"><objectgroup name=\"c\"><object id=\"1\" type=\"1\"/><object id=\"2\" type=\"1\"/>"
           "<object id=\"3\" type=\"1\"/></objectgroup></map>";
    // The count of objects has to match width × height, here 2 × 1, since otherwise no object
    // could be matched to its place. The board is still made, so callers must be ready for one
    // without cells.
    GroundLayer* board = buildBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->getCells().empty());
    EXPECT_EQ(board->getOffset(), hop::Vec3(0.0f));
    EXPECT_NE(board->getArrow(Arrow::ARROW_UP), nullptr);
    EXPECT_FALSE(board->seleckStartRolePlace(0));
}

TEST_F(GroundLayerTest, NeighboursAreWalkableOnesAndOnlyOnceThePlayerStands) {
    useLevel({"113", "161", "511"});
    GroundLayer* board = buildBoard();
    ASSERT_NE(board, nullptr);
    // Before a start is chosen even the centre, with floor on all sides, has no neighbours. A null
    // cell also gives an empty list.
    EXPECT_TRUE(board->getNeighborCells(board->getNextCell(1, 1)).empty());
    EXPECT_TRUE(board->getNeighborCells(nullptr).empty());
    ASSERT_TRUE(board->seleckStartRolePlace(0));
    // The second start is refused straight away, although the player of the first has not appeared
    // yet. The choice itself closes the matter, not the player's arrival.
    EXPECT_FALSE(board->seleckStartRolePlace(4));  // the start is chosen once
    stepSeconds(0.6f);
    ASSERT_NE(board->getPlayer(), nullptr);
    // Around the centre: below (1,0) floor, above (1,2) floor, left (0,1) floor, right (2,1) floor.
    std::vector<Cell*> around = board->getNeighborCells(board->getNextCell(1, 1));
    // The order of the list is part of the contract: below, above, left, right. Places that are
    // off the board or cannot be entered are left out, so a position in the list does not by
    // itself tell the direction.
    ASSERT_EQ(around.size(), 4u);
    EXPECT_EQ(around[0], board->getNextCell(1, 0));
    EXPECT_EQ(around[1], board->getNextCell(1, 2));
    EXPECT_EQ(around[2], board->getNextCell(0, 1));
    EXPECT_EQ(around[3], board->getNextCell(2, 1));
    // The top-right corner (2,2): (2,1) and (1,2). The start corner (0,0): above, then right.
    EXPECT_EQ(board->getNeighborCells(board->getNextCell(2, 2)).size(), 2u);
    std::vector<Cell*> corner = board->getNeighborCells(board->getNextCell(0, 0));
    ASSERT_EQ(corner.size(), 2u);
    EXPECT_EQ(corner[0], board->getNextCell(0, 1));
    EXPECT_EQ(corner[1], board->getNextCell(1, 0));
    // The solid corner (2,0): (2,1) above and (1,0) to its left.
    EXPECT_EQ(board->getNeighborCells(board->getNextCell(2, 0)).size(), 2u);
}

TEST_F(GroundLayerTest, ArrowsMarkExactlyTheWalkableNeighboursTwoAboveThem) {
    useLevel({"1110", "1131", "1101"});
    GroundLayer* board = buildBoard();
    ASSERT_NE(board, nullptr);
    for (int type = 0; type < 4; ++type) EXPECT_FALSE(board->getArrow(static_cast<Arrow::ArrowType>(type))->isVisible());
    // Start beside the top-right corner at (3, 2): only the cell below, (3, 1), can be entered.
    ASSERT_TRUE(board->seleckStartRolePlace(2 * 4 + 3));
    stepSeconds(0.6f);
    ASSERT_NE(board->getPlayer(), nullptr);
    EXPECT_EQ(board->getPlayer()->getPlayerState(), Player::Idle);
    Arrow* down = board->getArrow(Arrow::ARROW_DOWN);
    EXPECT_TRUE(down->isVisible());
    // An arrow carries the index of the cell it leads to, (3,1), and not that of the player's cell
    // at (3,2).
    EXPECT_EQ(down->getIndexX(), 3);
    EXPECT_EQ(down->getIndexY(), 1);
    EXPECT_EQ(down->getPosition3D(), board->getNextCell(3, 1)->getPosition3D() + hop::Vec3(0.0f, 2.0f, 0.0f));
    EXPECT_FALSE(board->getArrow(Arrow::ARROW_UP)->isVisible());
    EXPECT_FALSE(board->getArrow(Arrow::ARROW_LEFT)->isVisible());
    EXPECT_FALSE(board->getArrow(Arrow::ARROW_RIGHT)->isVisible());
    // A hidden arrow's direction starts nothing and records nothing.
    EXPECT_FALSE(board->checkSildeHandle(false, true, true, true));
    // The one entry is the start step, so the refused swipe has added nothing to the recording.
    EXPECT_EQ(StepManager::getInstance()->getRecording().size(), 1u);
    EXPECT_TRUE(m_log.contains("isTouchDown:0 , isToucLeft:1, isToucRight:1 , isToucUp:1"));
    EXPECT_TRUE(m_log.contains("m_pArrowDown isVisible:1 "));
    EXPECT_TRUE(board->checkSildeHandle(true, false, false, false));
    // Once a move begins all the arrows are hidden, which also blocks further swipes until they
    // are shown again.
    for (int type = 0; type < 4; ++type) EXPECT_FALSE(board->getArrow(static_cast<Arrow::ArrowType>(type))->isVisible());
    EXPECT_EQ(board->getPlayer()->getPlayerState(), Player::MoveDown);
    // A recorded step is a pair: the index of the cell the player left, 11, and the code of the
    // direction, 1 for down.
    EXPECT_EQ(StepManager::getInstance()->getRecording().back(),
              hop::Value(hop::ValueVector{hop::Value(11), hop::Value(1)}));
}

TEST_F(GroundLayerTest, TheStartCellFlipsAndCarriesThePlayer) {
    useLevel({"111", "111"});
    GroundLayer* board = buildBoard();
    ASSERT_NE(board, nullptr);
    // An index off the board is refused without using up the one start, so the valid call that
    // follows still works.
    EXPECT_FALSE(board->seleckStartRolePlace(99));
    ASSERT_TRUE(board->seleckStartRolePlace(4));
    // The current cell is set at once, while the player is still missing. Code that runs during
    // the turn must therefore allow for a current cell without a player.
    EXPECT_EQ(board->getCurrentCell(), board->getNextCell(1, 1));
    EXPECT_EQ(board->getPlayer(), nullptr);
    stepSeconds(0.45f);
    EXPECT_EQ(board->getPlayer(), nullptr);  // the player comes with the end of the 0.5 s turn
    stepSeconds(0.1f);
    Player* player = board->getPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(typeAt(1, 1), Cell::CELL_FLIPPED);
    EXPECT_EQ(player->getIndexX(), 1);
    EXPECT_EQ(player->getIndexY(), 1);
    EXPECT_EQ(player->getCameraMask(), 2);
    EXPECT_NEAR(player->getScaleX(), 0.375f, 1e-5);
    const hop::Vec3 cell = board->getNextCell(1, 1)->getPosition3D();
    // The player takes x and z from its cell but stands at a fixed height of 4.8, turned half
    // round about the vertical axis.
    EXPECT_EQ(player->getPosition3D(), hop::Vec3(cell.x, 4.8f, cell.z));
    EXPECT_EQ(player->getRotation3D(), hop::Vec3(0.0f, 180.0f, 0.0f));
    // The two fours differ in meaning: the first is the cell's index, 1·3 + 1, and the second is
    // the code for a start step. The refused index 99 has left no entry.
    EXPECT_EQ(StepManager::getInstance()->getRecording(),
              (hop::ValueVector{hop::Value(hop::ValueVector{hop::Value(4), hop::Value(4)})}));
}

TEST_F(GroundLayerTest, PickUpsPayOncePerCellHowEverTheCellFlips) {
    // Start on (0,1); right through the double (1,1) to (2,1); back left over the double's second
    // visit; up to (1,2). A teleport pair on row 0 pays through carryCell.
    useLevel({"a0a", "161", "010"});
    GroundLayer* board = buildBoard();
    ASSERT_NE(board, nullptr);
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    store.setString(KEY_USER_GOLD_NUM, "10");
    store.setString(KEY_USER_HEART_NUM, "2");
    // The board may have dealt pick-ups of its own, which would spoil the sums below. They are
    // removed by index, row · 3 + column, before the three known ones are put down.
    for (const auto& cell : board->getCells()) {
        if (cell) board->eraseDecorator(cell->getIndexY() * 3 + cell->getIndexX());
    }
    ASSERT_NE(board->putDecorator(board->getNextCell(0, 1), Decorator::DECORATOR_HEART), nullptr);
    ASSERT_NE(board->putDecorator(board->getNextCell(1, 1), Decorator::DECORATOR_GOLD), nullptr);
    ASSERT_NE(board->putDecorator(board->getNextCell(1, 2), Decorator::DECORATOR_BIG_GOLD), nullptr);
    Decorator* heart = board->getDecorator(3);
    // The pick-up is a child of its cell, hung 4 units below it and upside down, so it turns over
    // together with the cell.
    EXPECT_EQ(heart->getPosition3D(), hop::Vec3(0.0f, -4.0f, 0.0f));
    EXPECT_EQ(heart->getRotation3D().x, 180.0f);
    EXPECT_EQ(heart->getParent(), board->getNextCell(0, 1));
    EXPECT_EQ(board->getNextCell(1, 1)->getDetype(), Decorator::DECORATOR_GOLD);

    ASSERT_TRUE(board->seleckStartRolePlace(3));  // the start cell pays its heart
    stepSeconds(0.6f);
    // The heart goes from 2 to 3 and is already off the board's list, although its node remains a
    // child of the cell until it has flown away.
    EXPECT_EQ(store.getString(KEY_USER_HEART_NUM), "3");
    EXPECT_EQ(countEvent(EVENT_HEART_CHANGE), 1);
    EXPECT_EQ(board->getDecorator(3), nullptr);
    stepSeconds(0.8f);
    EXPECT_TRUE(board->getNextCell(0, 1)->getChildren().empty());  // flown away and removed

    swipe(board, Arrow::ARROW_RIGHT);
    // One swipe carries the player two cells, over the double to (2,1), so this wait is longer
    // than the one for a single cell. The gold on the way adds 1, from 10 to 11.
    stepSeconds(1.6f);
    EXPECT_EQ(store.getString(KEY_USER_GOLD_NUM), "11");
    ASSERT_EQ(board->getPlayer()->getPlayerState(), Player::Idle);
    // The place now counts as floor because the revive cell stands in for the double. The object
    // at this index is still the double, only hidden.
    EXPECT_EQ(typeAt(1, 1), Cell::CELL_FLOOR);  // the double shows its revive cell
    EXPECT_FALSE(board->getNextCell(1, 1)->isVisible());
    EXPECT_TRUE(board->getNextCell(1, 1)->getReviveCell()->isVisible());
    swipe(board, Arrow::ARROW_LEFT);
    stepSeconds(1.1f);
    // The second visit uses up the revive cell too. The player stops here because (0,1) was
    // flipped at the start, which leaves only the way up.
    EXPECT_EQ(typeAt(1, 1), Cell::CELL_FLIPPED);
    EXPECT_EQ(store.getString(KEY_USER_GOLD_NUM), "11");  // the second visit pays nothing
    EXPECT_EQ(board->getNextCell(1, 1)->getDetype(), Decorator::DECORATOR_GOLD);  // the mark stays
    swipe(board, Arrow::ARROW_UP);
    stepSeconds(1.1f);
    // The big gold is worth 5, from 11 to 16. The gold event has come twice, once for each pick-up
    // collected and not for the second visit.
    EXPECT_EQ(store.getString(KEY_USER_GOLD_NUM), "16");
    EXPECT_EQ(countEvent(EVENT_GOLD_CHANGE), 2);

    // Flipping by carryCell pays too: a teleport with gold.
    ASSERT_NE(board->putDecorator(board->getNextCell(0, 0), Decorator::DECORATOR_GOLD), nullptr);
    board->carryCell(0, 0);
    EXPECT_EQ(typeAt(0, 0), Cell::CELL_FLIPPED);
    stepSeconds(0.6f);
    EXPECT_EQ(store.getString(KEY_USER_GOLD_NUM), "17");
    // The teleport is already flipped, so carrying it again must not pay a second time and the
    // total stays at 17.
    board->carryCell(0, 0);
    board->carryCell(7, 7);  // off the board: nothing
    stepSeconds(0.6f);
    EXPECT_EQ(store.getString(KEY_USER_GOLD_NUM), "17");
}

TEST_F(GroundLayerTest, PickUpChancesGrowWithTheDifficulty) {
    // The weights grow in step with the difficulty d: 0.008·d, 0.001·d and, at 20 and above in
    // this table but not at 11, 0.002·d. The last weight is what remains up to one: for 20, 1 −
    // 0.16 − 0.02 − 0.04 = 0.78. A difficulty of 0 counts as 1.
    struct Case {
        int difficulty;
        std::vector<double> weights;
    } cases[] = {
        {0, {0.008, 0.001, 0.991}},
        {1, {0.008, 0.001, 0.991}},
        {11, {0.088, 0.011, 0.901}},
        {20, {0.16, 0.02, 0.04, 0.78}},
        {90, {0.72, 0.09, 0.18, 0.01}},
        {200, {0.72, 0.09, 0.18, 0.01}},  // capped at 90, where the weights still add up to one
    };
    for (const Case& c : cases) {
        std::vector<float> weights = GroundLayer::getDecoratorWeights(c.difficulty);
        // The size must be right before the values are compared, since the loop indexes the
        // expected list by the length of the returned one.
        ASSERT_EQ(weights.size(), c.weights.size()) << c.difficulty;
        for (size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(weights[i], c.weights[i], 1e-6) << c.difficulty;
    }
}

TEST_F(GroundLayerTest, AReplayBoardPlaysTheRecordAndIgnoresTouchesAndPickUps) {
    useLevel({"11111", "11111", "11111", "11111", "11111"});
    // The first step starts at index 12, the centre (2·5 + 2), and the second goes right from
    // there. The record has to be on disk before the replay board is built.
    writePrompt({{12, 4}, {12, 3}});
    GroundLayer* board = buildBoard(true);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->getPlaying());
    for (int i = 0; i < 25; ++i) EXPECT_EQ(board->getDecorator(i), nullptr);
    // The start step is played without any touch. Its log line comes early, but the player still
    // needs the 0.5 s turn before the next step can follow.
    stepSeconds(0.1f);
    EXPECT_TRUE(m_log.contains("step 位置:12,方向:4"));
    stepSeconds(0.5f);
    ASSERT_NE(board->getPlayer(), nullptr);
    EXPECT_TRUE(m_log.contains("step 位置:12,方向:3"));
    EXPECT_EQ(board->getPlayer()->getPlayerState(), Player::MoveRight);
    stepSeconds(1.6f);
    // From column 2 the move to the right runs on to the edge at column 4 and stays in row 2.
    EXPECT_EQ(board->getPlayer()->getIndexX(), 4);
    EXPECT_EQ(board->getPlayer()->getIndexY(), 2);
    // The record is over with moves left: the replay ends with its event, once.
    stepSeconds(0.1f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_RECORD_END), 1);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN) + countEvent(EVENT_VELLOX_LOSE), 0);
}

TEST_F(GroundLayerTest, AStuckPlayerEndsTheReplayInsteadOfWinning) {
    useLevel({"1111"});
    // The player starts at index 0 and, once the unknown code is passed over, runs right to x = 3.
    // No cell is left to enter there, which would otherwise decide the game.
    writePrompt({{0, 4}, {0, 9}, {0, 3}});  // an unknown code is skipped
    GroundLayer* board = buildBoard(true);
    ASSERT_NE(board, nullptr);
    stepSeconds(3.0f);
    EXPECT_TRUE(m_log.contains("a step with the direction 9 is skipped"));
    EXPECT_EQ(board->getPlayer()->getIndexX(), 3);
    EXPECT_EQ(countEvent(EVENT_VELLOX_RECORD_END), 1);
    EXPECT_EQ(countEvent(EVENT_VELLOX_WIN), 0);
    // Another second goes by to show that the end is announced once and not again on later frames.
    stepSeconds(1.0f);
    EXPECT_EQ(countEvent(EVENT_VELLOX_RECORD_END), 1);
}

TEST_F(GroundLayerTest, AReplayThatCannotGoOnEndsAtOnce) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> steps;
        bool placed;
    } cases[] = {
        {"empty record", {}, false},
        {"start on no cell", {{40, 4}}, false},
        {"a move toward a hidden arrow", {{0, 4}, {0, 0}}, true},
    };
    for (const Case& c : cases) {
        // All the cases share one fixture, so the events of the case before must be cleared or the
        // count of one would fail.
        m_events.clear();
        useLevel({"1111"});
        if (c.steps.empty()) {
            // An empty record is a readable file without any steps, so it is written by hand here
            // in place of whatever the previous case or the fixture left.
            std::filesystem::remove(m_dir / "levelpromp");
            std::ofstream(m_dir / "levelpromp") << "<plist><dict/></plist>";
        } else {
            writePrompt(c.steps);
        }
        GroundLayer* board = buildBoard(true);
        ASSERT_NE(board, nullptr) << c.what;
        stepSeconds(1.0f);
        // The second is longer than the 0.5 s turn, so in the last case the player has appeared by
        // now: its start step was sound and only the move failed. In the other two the replay ends
        // without a player.
        EXPECT_EQ(board->getPlayer() != nullptr, c.placed) << c.what;
        EXPECT_EQ(countEvent(EVENT_VELLOX_RECORD_END), 1) << c.what;
    }
}

}  // namespace
