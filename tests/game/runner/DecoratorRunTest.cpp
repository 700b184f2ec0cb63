// The run's side of the decorators: the bird's flight, the contact of birds and planes with the
// runner, the checkpoint in rainbow mode.
#include "RunFixture.h"

#include "core/GameConstants.h"
#include "runner/RunDecorator.h"
#include "runner/Runner.h"
#include "runner/TerrainCell.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"

#include "engine/scene3d/ParticleSystem3D.h"

namespace {

// Looks only at the host's direct children, and takes a particle system of any kind as the
// explosion.
bool hasExplosion(const hop::Node* host) {
    for (const hop::Node* child : host->getChildren())
        if (dynamic_cast<const hop::ParticleSystem3D*>(child)) return true;
    return false;
}

}  // namespace

using DecoratorRunTest = RunFixture;

TEST_F(DecoratorRunTest, ABirdFliesTowardTheRunnerOnATwoSecondSwing) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    Decorator* bird = RunDecorator::create(Decorator::DECORATOR_BIRD, terrain()->getCellBaseRadius());
    ASSERT_NE(bird, nullptr);
    pattern(3)->getCells().front()->addChild(bird);
    EXPECT_FLOAT_EQ(bird->getPositionY(), 8.0f);
    // These updates must leave no trace: if they counted toward the swing, the heights checked
    // below would be reached at the wrong time.
    for (int i = 0; i < 30; ++i) bird->update(kFrame);
    EXPECT_FLOAT_EQ(bird->getPositionY(), 8.0f) << "resting until its layer sets it going";
    EXPECT_FLOAT_EQ(bird->getPositionZ(), 0.0f);
    bird->setNeedToUpdate(true);
    for (int i = 0; i < 30; ++i) bird->update(kFrame);
    // The bird swings 6 units either side of 8. Thirty updates make half a second, a quarter of
    // the swing, so it is at its top: 8 + 6 = 14. In the same time it covers 10 * 0.5 = 5 units.
    EXPECT_NEAR(bird->getPositionY(), 14.0f, 1e-3f);
    EXPECT_NEAR(bird->getPositionZ(), 5.0f, 1e-3f) << "10 units a second toward +z";
    for (int i = 0; i < 60; ++i) bird->update(kFrame);
    // Sixty more updates bring the time to 1.5 seconds, three quarters of the swing and its lowest
    // point: 8 - 6 = 2.
    EXPECT_NEAR(bird->getPositionY(), 2.0f, 1e-3f);
}

TEST_F(DecoratorRunTest, ABirdOrPlaneOfAnotherPatternKillsTheRunnerOrIsSmashedInRainbowMode) {
    for (bool spedUp : {false, true}) {
        SCOPED_TRACE(spedUp);
        std::vector<TestPattern> catalogue = pavedCatalogue(99);
        useCatalogue(catalogue);
        ASSERT_TRUE(startRun());
        TerrainPatternLayer* layer = TerrainPatternLayer::create(100, false);
        ASSERT_NE(layer, nullptr);
        terrain()->addChild(layer);
        layer->setPositionZ(-40.0f);
        layer->generatePlane();
        ASSERT_EQ(layer->getDecorators().size(), 1u);
        // The reference keeps the plane alive after the layer drops it, as the rainbow branch
        // still reads its parent then.
        hop::RefPtr<Decorator> plane = layer->getDecorators().front();
        // Its own actions could carry the plane away from the spot set on the next line.
        plane->stopAllActions();
        // The layer stands at z -40, so a local z of 40 puts the plane at 0 in the world.
        plane->setPosition3D(hop::Vec3(0.0f, 5.0f, 40.0f));  // at the runner's place
        runner()->setSpeedUp(spedUp);
        m_events.clear();
        layer->update(kFrame);
        // The contact disarms the plane whichever of the two is destroyed.
        EXPECT_FALSE(plane->getNeedToCollision());
        if (!spedUp) {
            EXPECT_EQ(runner()->getState(), Runner::Death);
            EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_LOST);
            EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 1);
            EXPECT_EQ(runner()->getOpacity(), 0) << "the runner explodes";
            EXPECT_EQ(layer->getDecorators().size(), 1u);
        } else {
            EXPECT_EQ(runner()->getState(), Runner::Idle);
            EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
            EXPECT_TRUE(layer->getDecorators().empty());
            EXPECT_EQ(plane->getParent(), nullptr);
        }
        EXPECT_TRUE(hasExplosion(controller()->getHostLayer()));
        endRun();
    }
}

TEST_F(DecoratorRunTest, ACheckpointTakesNoRunnerInRainbowModeAndStaysArmed) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    while (terrain()->getCurrentPatternNum() < 11) hopForward();
    // Has to be set before the last two hops, since without it the runner would be taken on
    // reaching the checkpoint.
    runner()->setSpeedUp(true);
    hopForward();
    hopForward();
    ASSERT_EQ(terrain()->getCurrentRow(), 57);
    stepFrames(5);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
    Decorator* checkpoint = nullptr;
    for (const auto& d : pattern(11)->getDecorators())
        if (d->getType() == Decorator::DECORATOR_CHECKPOINT) checkpoint = d.get();
    ASSERT_NE(checkpoint, nullptr);
    EXPECT_TRUE(checkpoint->getNeedToCollision());
    runner()->setSpeedUp(false);
    // The runner hops where it stands, so the same checkpoint that let it pass gets a second
    // contact, this time outside rainbow mode.
    terrain()->jumpLocal();
    ASSERT_TRUE(waitIdle());
    stepFrames(2);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_STOPPED) << "now the maze level starts";
}

TEST_F(DecoratorRunTest, ACheckpointDecoratorStandsHighAndTurned) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    Decorator* checkpoint = Decorator::create(Decorator::DECORATOR_CHECKPOINT);
    ASSERT_NE(checkpoint, nullptr);
    EXPECT_FLOAT_EQ(checkpoint->getPositionY(), 10.0f);
    EXPECT_EQ(checkpoint->getRotation3D(), hop::Vec3(0.0f, 45.0f, 55.0f));
    EXPECT_TRUE(checkpoint->getNeedToCollision());
    EXPECT_FALSE(checkpoint->getNeedToUpdate());
    EXPECT_EQ(checkpoint->getLightMask(), 1u);
}

namespace {

/// A plane standing still at a world point, on a pattern layer of its own that the test updates.
struct StillPlane {
    // Kept so that the test can call the layer's update, which is where contact with the runner is
    // checked.
    hop::RefPtr<TerrainPatternLayer> layer;
    hop::RefPtr<Decorator> plane;
};

// The plane is filled in last, so a failure on the way returns it null and callers need to check
// only that field.
StillPlane placePlane(TerrainLayer* terrain, const hop::Vec3& world) {
    StillPlane still;
    still.layer = hop::RefPtr<TerrainPatternLayer>(TerrainPatternLayer::create(100, false));
    if (!still.layer) return still;
    terrain->addChild(still.layer.get());
    still.layer->setPositionZ(-40.0f);
    still.layer->generatePlane();
    if (still.layer->getDecorators().empty()) return still;
    still.plane = still.layer->getDecorators().front();
    still.plane->stopAllActions();
    // Turns the world point into the layer's own space: a world z of -10 becomes 30, and the
    // layer's -40 brings it back to -10.
    still.plane->setPosition3D(world - hop::Vec3(0.0f, 0.0f, -40.0f));
    return still;
}

}  // namespace

TEST_F(DecoratorRunTest, ARunnerKilledInMidHopNeverLandsAndARevivePutsItWhereTheHopWasToLand) {
    useCatalogue(pavedCatalogue(99));
    ASSERT_TRUE(startRun());
    // High over the middle of a super jump's arc, clear of the runner at rest.
    StillPlane still = placePlane(terrain(), hop::Vec3(0.0f, 17.0f, -10.0f));
    ASSERT_TRUE(still.plane);
    // Without this the runner might die standing, and the test would say nothing about a hop.
    ASSERT_FALSE(still.plane->getWorldBoundingBox().intersects(runner()->getModifyAABB()));
    swipe(hop::Vec2(480, 700), hop::Vec2(480, 800));  // up the screen: a super jump
    // Ends at the death, or after thirty frames if the plane is never met, so a miss fails the
    // check below instead of looping on. The layer is updated by hand in each frame, before the
    // runner moves on.
    for (int i = 0; i < 30 && runner()->getState() != Runner::Death; ++i) {
        still.layer->update(kFrame);
        stepFrames(1);
    }
    ASSERT_EQ(runner()->getState(), Runner::Death) << "the plane meets the arc";
    const hop::Vec3 diedAt = runner()->getPosition3D();
    // The hop runs from z 0 to -20, so a z strictly between the two means the runner died in the
    // air.
    EXPECT_LT(diedAt.z, 0.0f);
    EXPECT_GT(diedAt.z, -20.0f) << "in mid-hop";
    EXPECT_TRUE(hasExplosion(controller()->getHostLayer()));
    // What the log gained up to the death does not matter; from here a jumpForward line could only
    // come from a late landing.
    m_log.clear();
    stepSeconds(1.5f);
    EXPECT_EQ(runner()->getState(), Runner::Death) << "a dead runner does not land, drop or idle";
    EXPECT_EQ(runner()->getPosition3D(), diedAt) << "nor move on";
    EXPECT_EQ(terrain()->getCurrentPatternNum(), 0) << "no landing was reported";
    EXPECT_FALSE(runner()->getFakeShadow()->isVisible());
    EXPECT_FALSE(m_log.contains("jumpForward"));

    controller()->revive();
    EXPECT_EQ(runner()->getPosition3D(), hop::Vec3(0.0f, Runner::kStandY, -20.0f)) << "where the super jump lands";
    EXPECT_FLOAT_EQ(runner()->getScaleY(), Runner::kScale);
    EXPECT_EQ(runner()->getRotation3D(), hop::Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(runner()->getFacing(), 0);
    EXPECT_EQ(runner()->getState(), Runner::Idle);
    EXPECT_EQ(terrain()->getCurrentPatternNum(), 1);
    stepSeconds(1.6f);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
    EXPECT_EQ(runner()->getPosition3D(), hop::Vec3(0.0f, Runner::kStandY, -20.0f));
}

TEST_F(DecoratorRunTest, PlanesAndBirdsKillOnlyWhileTheRunIsRunning) {
    useCatalogue(pavedCatalogue(99));
    ASSERT_TRUE(startRun());
    StillPlane still = placePlane(terrain(), hop::Vec3(0.0f, 5.0f, 0.0f));  // at the runner's place
    ASSERT_TRUE(still.plane);
    m_events.clear();
    // Stopped, as from the checkpoint's touch until the maze level: the plane passes harmlessly.
    runner()->fadeOut();
    still.layer->update(kFrame);
    EXPECT_EQ(runner()->getState(), Runner::Idle);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 0);
    EXPECT_TRUE(still.plane->getNeedToCollision()) << "still armed for when the run runs";

    // Fading back in: stopped until the fade ends, then the same plane kills.
    runner()->fadeIn();
    still.layer->update(kFrame);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 0);
    // The length of the fade is not assumed: the loop waits for the running state, for at most 120
    // frames.
    for (int i = 0; i < 120 && controller()->getGameState() != RunController::GAME_STATE_RUNNING; ++i) stepFrames(1);
    still.layer->update(kFrame);
    EXPECT_EQ(runner()->getState(), Runner::Death);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 1);

    // Dead or dropping: a second plane does not kill again.
    runner()->setSpeedUp(false);
    // Placed right on the runner, so the two overlap; the plane staying armed shows that the
    // contact was not acted on.
    StillPlane second = placePlane(terrain(), runner()->getPosition3D());
    ASSERT_TRUE(second.plane);
    second.layer->update(kFrame);
    EXPECT_TRUE(second.plane->getNeedToCollision());
}
