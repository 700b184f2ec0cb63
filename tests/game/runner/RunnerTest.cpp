// The runner: where hops land and how long they take, the super jump, speed-up, the modified box.
#include "RunFixture.h"

#include "core/GameConstants.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"

#include "engine/core/Director.h"

namespace {

/// Frames from a request until the runner is idle again.
int framesUntilIdle(Runner* runner) {
    // The cap of 120 frames is two seconds of stepped time, so a runner that never comes to rest
    // gives a count that fails the caller's comparison instead of hanging the test.
    int frames = 0;
    while (runner->getState() != Runner::Idle && frames < 120) {
        hop::Director::getInstance()->step(1.0f / 60.0f);
        ++frames;
    }
    return frames;
}

}  // namespace

using RunnerTest = RunFixture;

// A row is 8 units deep and forward is negative z, so one hop from row 3 at z 0 ends at -8 in row
// 4. At 60 frames a second a quarter second is 15 frames. Sped up it is 7.5 frames, which is why 8
// is expected with one frame of slack.
TEST_F(RunnerTest, AForwardHopLandsOneRowAheadInAQuarterSecond) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    EXPECT_EQ(runner()->getPosition3D(), hop::Vec3(0.0f, 4.8f, 0.0f));
    terrain()->jumpForward();
    EXPECT_NEAR(framesUntilIdle(runner()), 15, 1);
    EXPECT_FLOAT_EQ(runner()->getPositionZ(), -8.0f);
    EXPECT_FLOAT_EQ(runner()->getPositionY(), 4.8f);
    EXPECT_EQ(terrain()->getCurrentRow(), 4);
    EXPECT_FLOAT_EQ(runner()->getScaleY(), 0.375f);

    runner()->setSpeedUp(true);
    terrain()->jumpForward();
    EXPECT_NEAR(framesUntilIdle(runner()), 8, 1) << "twice as fast";
    EXPECT_FLOAT_EQ(runner()->getPositionZ(), -16.0f);
}

// The upward swipe of 60 points asks for the super jump. It covers 2.5 * 8 = 20 units, from -16 to
// -36. That is 4.5 rows past row 3, and the half row is dropped, so row 7 is reported.
TEST_F(RunnerTest, ASuperJumpCoversTwoAndAHalfRows) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    hopForward();
    hopForward();
    ASSERT_FLOAT_EQ(runner()->getPositionZ(), -16.0f);
    swipe(hop::Vec2(480, 700), hop::Vec2(480, 760));
    ASSERT_TRUE(waitIdle());
    EXPECT_FLOAT_EQ(runner()->getPositionZ(), -36.0f);
    EXPECT_EQ(terrain()->getCurrentRow(), 7);
    EXPECT_EQ(runner()->getFacing(), 0);
    EXPECT_EQ(runner()->getState(), Runner::Idle) << "it lands on the paved checkpoint";
}

// Facing is 0 for forward, 1 for left and 2 for right, with a yaw of 90 degrees for left and -90
// for right. The hop in place comes after the left hop so that a reset to 0 would show.
TEST_F(RunnerTest, SideHopsTurnTheRunnerAndAHopInPlaceKeepsItsFacing) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    terrain()->jumpLeft();
    ASSERT_TRUE(waitIdle());
    EXPECT_FLOAT_EQ(runner()->getPositionX(), -8.0f);
    EXPECT_EQ(runner()->getFacing(), 1);
    EXPECT_FLOAT_EQ(runner()->getRotation3D().y, 90.0f);
    terrain()->jumpLocal();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(runner()->getFacing(), 1);
    EXPECT_FLOAT_EQ(runner()->getPositionX(), -8.0f);
    terrain()->jumpRight();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(runner()->getFacing(), 2);
    EXPECT_FLOAT_EQ(runner()->getRotation3D().y, -90.0f);
}

TEST_F(RunnerTest, ASpedUpRunnerOverNothingStaysUpUntilTheSpeedUpEnds) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    runner()->setSpeedUp(true);
    for (int i = 0; i < 3; ++i) {
        terrain()->jumpLeft();
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_FLOAT_EQ(runner()->getPositionX(), -16.0f) << "the start is closed: the third hop stays in place";
    // Five columns to the left there is no cell. The position is set directly because hops cannot
    // pass the closed side.
    runner()->setPositionX(-40.0f);
    stepFrames(10);
    EXPECT_EQ(runner()->getState(), Runner::Idle);
    EXPECT_FLOAT_EQ(runner()->getPositionY(), 4.8f);
    runner()->setSpeedUp(false);
    stepFrames(1);
    EXPECT_EQ(runner()->getState(), Runner::MoveDrop);
    stepSeconds(1.1f);
    EXPECT_FLOAT_EQ(runner()->getPositionY(), -50.0f);
    EXPECT_EQ(runner()->getOpacity(), 0);
    EXPECT_FALSE(runner()->getFakeShadow()->isVisible());
}

// The box is stretched, not shifted: its lower edge drops by one unit while its top and its left
// side stay with the world box.
TEST_F(RunnerTest, TheModifiedBoxReachesOneUnitBelowTheRunner) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    const hop::AABB world = runner()->getWorldBoundingBox();
    const hop::AABB& modified = runner()->getModifyAABB();
    EXPECT_FLOAT_EQ(modified.getMin().y, world.getMin().y - 1.0f);
    EXPECT_FLOAT_EQ(modified.getMax().y, world.getMax().y);
    EXPECT_FLOAT_EQ(modified.getMin().x, world.getMin().x);
    EXPECT_LT(modified.getMin().y, 2.4625f) << "it meets the top of a rising cell";
}

TEST_F(RunnerTest, EnteringTheCurrentStateDoesNothing) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    m_events.clear();
    // Had fadeIn reported the position, the row would now read 4, since z -8 is one row past row
    // 3.
    runner()->setPositionZ(-8.0f);  // a place the runner has not reported
    runner()->fadeIn();
    EXPECT_EQ(terrain()->getCurrentRow(), 3) << "already idle: no report";
    EXPECT_TRUE(m_events.empty());
}
