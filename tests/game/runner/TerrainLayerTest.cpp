// The terrain layer: gestures into jump requests, closed and open sides, the first landing, and
// the choice of patterns by difficulty.
#include "RunFixture.h"

#include "runner/PatternsManager.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"

#include <map>

using TerrainLayerTest = RunFixture;

TEST_F(TerrainLayerTest, GesturesBecomeJumpRequestsByDirectionAndLength) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    // Offsets in design points (up the screen is +y); the order keeps the runner on paved ground.
    struct Case {
        float dx, dy;
        const char* request;
    };
    const Case cases[] = {
        {20.0f, 0.0f, "jumpForward"},    // exactly 20 is not a swipe
        {-21.0f, 0.0f, "jumpLeft"},
        {30.0f, 30.0f, "jumpRight"},     // ties go sideways
        {0.0f, 25.0f, "JumpSuper"},      // up the screen
        {0.0f, -25.0f, "jumpForward"},   // down the screen
        {0.0f, 0.0f, "jumpForward"},     // a tap
        {5.0f, 19.0f, "jumpForward"},
    };
    const std::vector<std::string> requests = {"jumpForward", "jumpLeft", "jumpRight", "JumpSuper", "jumpLocal"};
    for (const Case& c : cases) {
        m_log.clear();
        const hop::Vec2 from(480.0f, 700.0f);
        swipe(from, from + hop::Vec2(c.dx, c.dy));
        for (const std::string& request : requests)
            EXPECT_EQ(m_log.countEqual(request), request == c.request ? 1 : 0) << c.dx << "," << c.dy << " " << request;
        EXPECT_NE(runner()->getState(), Runner::Idle) << "the runner took the request";
        ASSERT_TRUE(waitIdle());
    }
}

TEST_F(TerrainLayerTest, ARequestWhileTheRunnerMovesIsDroppedAndNoneIsTakenWhileStopped) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(controller()->init(m_host));
    tap();
    EXPECT_EQ(runner()->getState(), Runner::Idle) << "stopped while the runner fades in: touches are not taken";
    EXPECT_FALSE(m_log.contains("jumpForward"));
    controller()->destroy();

    ASSERT_TRUE(startRun());
    tap();
    ASSERT_EQ(runner()->getState(), Runner::MoveForward);
    tap();
    ASSERT_TRUE(waitIdle());
    stepFrames(20);
    EXPECT_EQ(terrain()->getCurrentRow(), 4) << "one hop, not two";
    EXPECT_EQ(m_log.countEqual("jumpForward"), 2) << "both requests are logged";
}

TEST_F(TerrainLayerTest, AHopOutwardFromColumnTwoStaysInPlaceOnAClosedSide) {
    struct Case {
        int type;
        bool left;
        float endX;
    };
    const Case cases[] = {
        {1, true, -16.0f}, {1, false, 16.0f},   // closed on both sides
        {2, true, -16.0f}, {2, false, 24.0f},   // closed on the left only
        {3, true, -24.0f}, {3, false, 16.0f},   // closed on the right only
        {4, true, -24.0f}, {4, false, 24.0f},   // open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.left ? " left" : " right"));
        std::vector<TestPattern> catalogue = pavedCatalogue(0);
        for (int i = 0; i < 11; ++i) catalogue.push_back(TestPattern{c.type, 0, std::vector<std::string>(5, "bbbbbbb")});
        useCatalogue(catalogue);
        ASSERT_TRUE(startRun());
        for (int i = 0; i < 7; ++i) hopForward();  // row 10: pattern number 2
        ASSERT_EQ(terrain()->getCurrentPatternNum(), 2);
        const hop::Vec2 from(480.0f, 700.0f);
        const hop::Vec2 side(c.left ? -100.0f : 100.0f, 0.0f);
        for (int i = 0; i < 3; ++i) {
            swipe(from, from + side);
            ASSERT_TRUE(waitIdle());
        }
        EXPECT_FLOAT_EQ(runner()->getPositionX(), c.endX);
        EXPECT_EQ(terrain()->getCurrentColumn(), static_cast<int>(c.endX / 8.0f));
        endRun();
    }
}

TEST_F(TerrainLayerTest, TheFirstLandingLaysThreePatternsAndLandingsInTheStartLayNoMore) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    ASSERT_EQ(terrain()->getPatternLayerCount(), 4u);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(pattern(n), nullptr);
        EXPECT_FLOAT_EQ(pattern(n)->getPositionZ(), 8.0f - 40.0f * static_cast<float>(n));
    }
    EXPECT_EQ(pattern(1)->getPatternIndex(), 1);
    swipe(hop::Vec2(480, 700), hop::Vec2(380, 700));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(terrain()->getPatternLayerCount(), 4u);
    hopForward();
    hopForward();  // row 5: pattern number 1 lays number 4
    EXPECT_EQ(terrain()->getPatternLayerCount(), 5u);
}

TEST_F(TerrainLayerTest, PatternsAreDrawnFromTheBandOfTheDifficulty) {
    struct Case {
        int drawn;       // drawn patterns after the start and the checkpoint
        int difficulty;
        int first, last, likeliest;
    };
    const Case cases[] = {
        {11, 0, 2, 10, 2},
        {28, 5, 6, 15, 8},
        {28, 19, 19, 28, -1},  // d + 10 = count - 1: the top band, equal weights; the last is never drawn
        {28, 40, 19, 28, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        useCatalogue(pavedCatalogue(c.drawn));
        m_log.clear();
        std::map<int, int> counts;
        for (int i = 0; i < 4000; ++i) ++counts[TerrainLayer::choosePatternIndex(2 + i % 8, c.difficulty)];
        EXPECT_EQ(counts.begin()->first, c.first);
        EXPECT_EQ(counts.rbegin()->first, c.last);
        EXPECT_EQ(static_cast<int>(counts.size()), c.last - c.first + 1);
        if (c.likeliest >= 0) {
            int best = -1;
            for (const auto& [index, n] : counts)
                if (best < 0 || n > counts[best]) best = index;
            EXPECT_EQ(best, c.likeliest);
        }
        EXPECT_FALSE(m_log.contains("pattern index must between")) << "no index outside the band";
    }
    for (int n : {1, 11, 21, 101}) EXPECT_EQ(TerrainLayer::choosePatternIndex(n, 3), 1) << n;
}

TEST_F(TerrainLayerTest, APatternThatCannotBeLaidIsStoodInForSoNumbersKeepTheirPlaces) {
    std::vector<TestPattern> catalogue = pavedCatalogue(0);
    for (int i = 0; i < 9; ++i) catalogue.push_back(TestPattern{1, 1, {".bbbbb.", ".bbbbb.", ".bxbbb.", ".bbbbb.", ".bbbbb."}});
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    ASSERT_EQ(terrain()->getPatternLayerCount(), 4u);
    EXPECT_TRUE(m_log.contains("the checkpoint layout stands in"));
    for (int n : {2, 3}) {
        ASSERT_NE(pattern(n), nullptr) << n;
        EXPECT_EQ(pattern(n)->getPatternIndex(), 1);
        EXPECT_FLOAT_EQ(pattern(n)->getPositionZ(), 8.0f - 40.0f * static_cast<float>(n));
        EXPECT_EQ(pattern(n)->getCells().size(), 25u);
    }
}

namespace {

/// The pattern layers that hang in the scene under the terrain layer.
size_t patternLayersInScene(const TerrainLayer* terrain) {
    size_t count = 0;
    for (const hop::Node* child : terrain->getChildren())
        if (dynamic_cast<const TerrainPatternLayer*>(child)) ++count;
    return count;
}

}  // namespace

TEST_F(TerrainLayerTest, LayersThePlayerHasPassedAreReleasedSoTheWorldStaysSmall) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    size_t most = 0;
    // Past the checkpoint at pattern number 11 (its holder spins for ever) and on to 26, a column
    // to the right of it so that it leads into no maze.
    swipe(hop::Vec2(480, 700), hop::Vec2(580, 700));
    ASSERT_TRUE(waitIdle());
    for (int hops = 0; hops < 140 && terrain()->getCurrentPatternNum() < 26 &&
                       controller()->getGameState() == RunController::GAME_STATE_RUNNING;
         ++hops) {
        hopForward();
        const int current = terrain()->getCurrentPatternNum();
        ASSERT_LE(terrain()->getLivePatternLayerCount(), 7u) << "at pattern number " << current;
        ASSERT_GE(terrain()->getFirstLivePatternNum(), current - TerrainLayer::kReleaseBehind + 1);
        EXPECT_EQ(terrain()->getPatternLayerCount(), static_cast<size_t>(current + 4)) << "numbers keep their places";
        ASSERT_EQ(patternLayersInScene(terrain()), terrain()->getLivePatternLayerCount()) << "released ones left the scene";
        most = std::max(most, terrain()->getLivePatternLayerCount());
    }
    ASSERT_EQ(terrain()->getCurrentPatternNum(), 26) << "the run was lost on the way";
    EXPECT_GE(most, 4u);

    // The checkpoint's layer went with its holder; a lookup of a released number says so once.
    m_log.clear();
    EXPECT_EQ(pattern(11), nullptr);
    EXPECT_EQ(pattern(3), nullptr);
    EXPECT_EQ(m_log.countEqual("TerrainLayer: pattern number 11 was released (the first live one is " +
                          std::to_string(terrain()->getFirstLivePatternNum()) + ")"),
              1);
    EXPECT_FALSE(m_log.contains("pattern number 3 was released"));
    EXPECT_NE(pattern(27), nullptr);
    terrain()->reset();  // reaches only the live layers
}

TEST_F(TerrainLayerTest, AGestureInTheLastMomentsOfAHopIsCarriedOutOnLanding) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    struct Case {
        const char* what;
        int framesBeforeSecond;  // after the first tap's touch ended; a hop lasts 15 frames
        hop::Vec2 to;            // the second gesture's end (from 480, 700)
        int rows, column;        // where the runner stands after both
    };
    const Case cases[] = {
        {"a tap 0.1 s before landing", 8, hop::Vec2(480, 700), 2, 0},
        {"a swipe right 0.05 s before landing", 11, hop::Vec2(580, 700), 1, 1},
        {"a super jump 0.05 s before landing", 11, hop::Vec2(480, 800), 3, 0},
        {"a tap 0.2 s before landing", 1, hop::Vec2(480, 700), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitIdle());
        const int row = terrain()->getCurrentRow();
        const int column = terrain()->getCurrentColumn();
        tap();
        ASSERT_TRUE(runner()->isHopping());
        stepFrames(c.framesBeforeSecond);
        swipe(hop::Vec2(480, 700), c.to);
        EXPECT_TRUE(runner()->isHopping()) << "the second gesture comes during the first hop";
        stepSeconds(0.7f);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(terrain()->getCurrentRow() - row, c.rows);
        EXPECT_EQ(terrain()->getCurrentColumn() - column, c.column);
        EXPECT_FALSE(terrain()->hasBufferedJump());
    }
}
