// 2D particles without GL: emission rate and cap, gravity, lifetimes, duration, radius mode,
// the shipped starfield and broken files.
#include "engine/scene2d/ParticleSystem.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using hop::Value;
using hop::ValueMap;

// Drives particle systems by hand with fixed time steps and checks particle counts, queued quads
// and loading. A shared value map describes a gravity emitter, and tests change single keys of a
// copy to get a timed or a radius one. Each system is created from values or a file, stepped by
// run(), then either counted or drawn into a render queue whose batches a visitor walks to find
// where the particles are. Drawing needs beginPass first, and the queue is read only after draw.
ValueMap gravitySystem() {
    ValueMap v;
    v["maxParticles"] = Value(50);
    v["particleLifespan"] = Value(2.0);
    v["duration"] = Value(-1.0);
    v["angle"] = Value(90.0);
    v["speed"] = Value(100.0);
    v["gravityx"] = Value(-40.0);
    v["gravityy"] = Value(0.0);
    v["startParticleSize"] = Value(10.0);
    v["finishParticleSize"] = Value(30.0);
    v["blendFuncSource"] = Value(770);
    v["blendFuncDestination"] = Value(1);
    v["textureFileName"] = Value("no_such_particle.png");
    return v;
}

void run(hop::ParticleSystem* system, float seconds) {
    for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) system->update(1.0f / 60.0f);
}

class ParticleSystemTest : public ::testing::Test {
protected:
    // The tests use the systems through raw pointers without taking a reference, so the pool is
    // drained only after the test body has ended.
    void TearDown() override { hop::AutoreleasePool::getInstance().drain(); }
};

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToTheCapAndFallsWithGravity) {
    hop::test::LogCapture log;
    hop::ParticleSystem* system = hop::ParticleSystem::createWithValues(gravitySystem(), "");
    const std::vector<std::string> lines = log.lines();
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(lines.empty()) << "the missing texture is logged (and dots are drawn)";
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 25.0f) << "50 particles over a 2 s life";
    run(system, 1.0f);
    // No particle has reached its 2 s life after one second, so the count is simply rate times
    // time: 25 x 1.
    EXPECT_NEAR(double(system->getParticleCount()), 25.0, 1.0);
    // Four seconds in all, twice the lifetime, so the count has settled where deaths balance
    // births, at or just under the cap of 50.
    run(system, 3.0f);
    EXPECT_LE(system->getParticleCount(), 50u);
    EXPECT_GE(system->getParticleCount(), 48u) << "old ones die as new ones come";

    // The queued quads: one per particle, drifting left under gravity x = -40 while rising.
    hop::RenderQueue queue;
    queue.beginPass(hop::Mat4(1.0f), hop::Mat4(1.0f), 1);
    system->draw(queue, hop::Mat4(1.0f), 0);
    ASSERT_EQ(queue.getCommandCount(), 1u);
    EXPECT_EQ(queue.getQuadCommand(0).getQuadCount(), system->getParticleCount());
    // The settings ask for source factor 770, yet the command must carry One: the colours already
    // hold their alpha, and applying it again would darken them.
    EXPECT_EQ(queue.getQuadCommand(0).getRenderState().blendFunc, (hop::BlendFunc{hop::blend::One, hop::blend::One}))
        << "additive over premultiplied textures";
    double meanX = 0, meanY = 0;
    hop::RenderQueue::Visitor visitor;
    visitor.quads = [&](const hop::RenderQueue::QuadBatch& batch) {
        for (size_t run = 0; run < batch.runs.size(); ++run) {
            for (size_t k = 0; k < batch.runLengths[run]; ++k) {
                glm::vec3 centre = (batch.runs[run][k].bottomLeft.position + batch.runs[run][k].topRight.position) * 0.5f;
                // Each centre is divided by the batch's quad count, so the sums are true means
                // only because everything was queued as one command.
                meanX += centre.x / double(batch.quadCount);
                meanY += centre.y / double(batch.quadCount);
            }
        }
    };
    queue.visit(visitor);
    // With ages spread evenly over 0 to 2 s, x = -20t² averages about -27 and y = 100t about 100,
    // so both bounds leave wide room for step size and timing.
    EXPECT_LT(meanX, -5.0) << "gravity pulls them left";
    EXPECT_GT(meanY, 20.0) << "while they rise at speed 100";

    system->stop();
    // Slightly longer than the 2 s lifetime, so even a particle born just before stop() has died.
    run(system, 2.1f);
    EXPECT_EQ(system->getParticleCount(), 0u) << "stopped: the last ones live out their 2 s";
    system->start();
    run(system, 0.5f);
    EXPECT_GT(system->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, DurationEndsEmissionAndRadiusModeCircles) {
    ValueMap v = gravitySystem();
    v["duration"] = Value(0.5);
    hop::ParticleSystem* timed = hop::ParticleSystem::createWithValues(v, "");
    run(timed, 0.6f);
    EXPECT_FALSE(timed->isActive());
    size_t emitted = timed->getParticleCount();
    // 25 a second for 0.5 s is 12.5; the tolerance allows for whole particles and for the step in
    // which the duration runs out.
    EXPECT_NEAR(double(emitted), 12.5, 1.5);
    // At 1.1 s in all nobody has reached the 2 s lifetime, so an unchanged count means no births,
    // not births hidden by deaths.
    run(timed, 0.5f);
    EXPECT_EQ(timed->getParticleCount(), emitted) << "no more after the duration";

    ValueMap r = gravitySystem();
    r["emitterType"] = Value(1);
    // Equal start and end radii keep the distance constant while the angle turns, so every centre
    // can be checked against 100 whatever its age.
    r["maxRadius"] = Value(100.0);
    r["minRadius"] = Value(100.0);
    r["rotatePerSecond"] = Value(90.0);
    hop::ParticleSystem* ring = hop::ParticleSystem::createWithValues(r, "");
    EXPECT_EQ(ring->getMode(), hop::ParticleSystem::Mode::Radius);
    run(ring, 1.0f);
    hop::RenderQueue queue;
    queue.beginPass(hop::Mat4(1.0f), hop::Mat4(1.0f), 1);
    ring->draw(queue, hop::Mat4(1.0f), 0);
    ASSERT_EQ(queue.getCommandCount(), 1u);
    // Every particle sits on the circle of radius 100 (its quad centred there).
    hop::RenderQueue::Visitor visitor;
    int checked = 0;
    visitor.quads = [&](const hop::RenderQueue::QuadBatch& batch) {
        for (size_t run = 0; run < batch.runs.size(); ++run) {
            for (size_t k = 0; k < batch.runLengths[run]; ++k) {
                const hop::Quad& q = batch.runs[run][k];
                glm::vec3 centre = (q.bottomLeft.position + q.topRight.position) * 0.5f;
                EXPECT_NEAR(std::hypot(centre.x, centre.y), 100.0, 0.1);
                ++checked;
            }
        }
    };
    queue.visit(visitor);
    // Guards against an empty visit, in which the radius check would never run and the test would
    // pass for nothing; about 25 particles are expected.
    EXPECT_GT(checked, 10);
}

TEST_F(ParticleSystemTest, TheShippedStarfieldLoadsAndBrokenFilesDoNot) {
    // FileUtils is shared by the whole process, so the root and search paths set here are put back
    // to empty at the end.
    hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
    hop::FileUtils::getInstance().setSearchPaths({"particles", "textures"});
    hop::ParticleSystem* stars = hop::ParticleSystem::create("starfield.plist");
    ASSERT_NE(stars, nullptr);
    stars->setStartSize(5);
    stars->setStartSizeVar(3);
    stars->setGravity(hop::Vec2(-40, 0));
    run(stars, 2.0f);
    EXPECT_GT(stars->getParticleCount(), 0u);
    EXPECT_EQ(hop::ParticleSystem::create("no_such_system.plist"), nullptr);
    hop::test::ScratchFolder scratch;
    const std::string broken = scratch.file("broken_particles.plist");
    // The property list breaks off inside a key, so the file exists and can be read but cannot be
    // parsed.
    ASSERT_TRUE(hop::FileUtils::getInstance().writeText(broken, "<plist><dict><key>maxParticles"));
    EXPECT_EQ(hop::ParticleSystem::create(broken), nullptr);
    hop::FileUtils::getInstance().setSearchPaths({});
    hop::FileUtils::getInstance().setResourceRoot("");
}

}  // namespace
