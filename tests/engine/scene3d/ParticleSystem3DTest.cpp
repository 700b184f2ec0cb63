// 3D particles without GL: the script reader (keys, errors, bounds), bursts and rates, gravity,
// colour and size over life, billboards facing the camera, and the one-shot life cycle (a
// finished explosion removes itself).
#include "engine/scene3d/ParticleSystem3D.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "tests/engine/scene3d/QueuedQuads.h"
#include "tests/support/ScratchFolder.h"

#include "bench/AllocationCounter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>

namespace hop {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

ParticleScript parse(const std::string& text) {
    ParticleScript s;
    std::string error;
    EXPECT_TRUE(parseParticleScript(text, s, error)) << error;
    return s;
}

const char* kBurst = R"(
system pop   # a comment
emitter sparks
    burst 20
    life 0.5 1.0
    speed 10 10
    gravity 0 -10 0
    palette 1 0 0
    colour 0 1 1 1 1
    colour 1 1 1 1 0
    size 0 2
    size 1 0.5
end
)";

class ParticleSystem3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->step(0);
    }
    void TearDown() override {
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->step(FRAME);
    }
    Scene* scene = nullptr;
};

TEST(ParticleScriptTest, ReadsEveryKey) {
    ParticleScript s = parse(R"(
system all
emitter a
    texture spark.png
    blend alpha
    quota 50
    burst 10
    rate 30
    duration 2.5
    delay 0.25
    shape sphere 3
    life 1 2
    velocity 1 2 3
    speed 4 5
    gravity 0 -9.8 0
    drag 0.5
    palette 1 0.5 0
    colour 1 0 0 1 0
    colour 0 1 1 1 1
    size 0.5 3
end
emitter b
    rate 5
    duration -1
end
)");
    ASSERT_EQ(s.emitters.size(), 2u);
    EXPECT_EQ(s.name, "all");
    const ParticleEmitterDesc& a = s.emitters[0];
    EXPECT_EQ(a.texture, "spark.png");
    EXPECT_EQ(a.blend, ParticleEmitterDesc::Blend::Alpha);
    EXPECT_EQ(a.quota, 50);
    EXPECT_EQ(a.burst, 10);
    EXPECT_FLOAT_EQ(a.rate, 30);
    EXPECT_FLOAT_EQ(a.duration, 2.5f);
    EXPECT_FLOAT_EQ(a.delay, 0.25f);
    EXPECT_EQ(a.shape, ParticleEmitterDesc::Shape::Sphere);
    EXPECT_FLOAT_EQ(a.radius, 3);
    EXPECT_FLOAT_EQ(a.lifeMax, 2);
    EXPECT_EQ(a.velocity, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(a.speedMin, 4);
    EXPECT_EQ(a.gravity, Vec3(0, -9.8f, 0));
    EXPECT_FLOAT_EQ(a.drag, 0.5f);
    ASSERT_EQ(a.palette.size(), 1u);
    // Keys are sorted by time and interpolated; before the first and after the last they hold.
    ASSERT_EQ(a.colours.size(), 2u);
    EXPECT_FLOAT_EQ(a.colours[0].time, 0.0f);
    EXPECT_FLOAT_EQ(a.colourAt(0.5f).g, 0.5f);
    EXPECT_FLOAT_EQ(a.colourAt(0.5f).a, 0.5f);
    EXPECT_FLOAT_EQ(a.sizeAt(0.0f), 3.0f);
    EXPECT_FLOAT_EQ(a.sizeAt(1.0f), 3.0f);
    EXPECT_TRUE(a.isFinite());
    EXPECT_FALSE(s.emitters[1].isFinite());
    EXPECT_FLOAT_EQ(s.emitters[1].colourAt(0.3f).r, 1.0f);  // no keys: white, size 1
    EXPECT_FLOAT_EQ(s.emitters[1].sizeAt(0.3f), 1.0f);
}

TEST(ParticleScriptTest, RefusesBrokenAndHostileScriptsWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "no emitter"},
        {"emitter a\nburst 3\n", "has no 'end'"},
        {"burst 3\n", "line 1: 'burst' outside an emitter"},
        {"emitter a\nwobble 3\nend\n", "line 2: unknown key 'wobble'"},
        {"emitter a\nburst 20000\nend\n", "count out of"},
        {"emitter a\nquota 2.5\nend\n", "count out of"},
        {"emitter a\nrate 1e9\nend\n", "bad number"},
        {"emitter a\nspeed 5 1\nend\n", "min <= max"},
        {"emitter a\nlife 0\nend\n", "life must be above 0"},
        {"emitter a\nvelocity 1 2\nend\n", "takes 3 numbers"},
        {"emitter a\ngravity 0 nan 0\nend\n", "bad number"},
        {"emitter a\ntexture ../../secret.png\nend\n", "climb"},
        {"emitter a\nblend glow\nend\n", "additive or alpha"},
        {"emitter a\nshape cube 3\nend\n", "shape is"},
        {"emitter a\nemitter b\nend\n", "inside an emitter"},
        {"end\n", "without an emitter"},
        {"emitter a\ncolour 2 1 1 1 1\nend\n", "colour time"},
    };
    for (const Case& c : cases) {
        ParticleScript s;
        std::string error;
        EXPECT_FALSE(parseParticleScript(c.text, s, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    // Too many emitters, too many keys.
    std::string many;
    for (int i = 0; i <= ParticleScript::kMaxEmitters; ++i) many += "emitter e\nend\n";
    ParticleScript s;
    std::string error;
    EXPECT_FALSE(parseParticleScript(many, s, error));
    std::string keys = "emitter e\n";
    for (int i = 0; i <= ParticleScript::kMaxKeys; ++i) keys += "size 0.5 1\n";
    EXPECT_FALSE(parseParticleScript(keys + "end\n", s, error));
    EXPECT_FALSE(parseParticleScript(std::string(2u << 20, '#'), s, error));
}

TEST_F(ParticleSystem3DTest, BurstFallsWithGravityAndFadesOverLife) {
    ParticleSystem3D* p = ParticleSystem3D::createWithScript(parse(kBurst), "");
    ASSERT_NE(p, nullptr);
    p->setPosition3D(Vec3(5, 10, -20));
    scene->addChild(p);
    EXPECT_EQ(p->getParticleCount(), 0u);  // created stopped
    steps(3);
    EXPECT_EQ(p->getParticleCount(), 0u);
    p->start();
    EXPECT_EQ(p->getParticleCount(), 20u);
    EXPECT_FALSE(p->isEmitting());  // a burst is all at once
    steps(21);
    Vec3 lo, hi;
    p->getParticleBounds(lo, hi);
    // Speed 10 for a third of a second: within ~3.4 of the origin, and pulled down on average.
    // Speed 10 for 0.35 s goes 3.5; gravity 10 takes 0.61 off the highest rise.
    EXPECT_LE(hi.y, 10.0f + 3.5f - 0.6f);
    EXPECT_LT(lo.y, 10.0f - 1.0f);
    EXPECT_LE(std::max(hi.x - 5.0f, 5.0f - lo.x), 3.51f);
    // Billboards face a camera looking down -z: corners differ in x and y only, sizes shrink.
    RenderQueue queue;
    queue.beginPass(Mat4(1.0f), Mat4(1.0f), 1);
    p->draw(queue, Mat4(1.0f), 0);
    ASSERT_EQ(queue.getCommandCount(), 1u);
    const QuadCommand& cmd = queue.getQuadCommand(0);
    EXPECT_GT(cmd.getGlobalZ(), 0.0f);  // after the opaque models of global z 0
    EXPECT_TRUE(cmd.getRenderState().depthTest);
    EXPECT_FALSE(cmd.getRenderState().depthWrite);
    const Quad q = test::queuedQuads(queue)[0];
    EXPECT_FLOAT_EQ(q.topRight.position.z, q.bottomLeft.position.z);
    float width = q.topRight.position.x - q.bottomLeft.position.x;
    EXPECT_LT(width, 2.0f);
    EXPECT_GT(width, 0.5f);
    // The palette tints red; additive particles carry alpha 0 so they add to what is behind.
    EXPECT_GT(q.topLeft.color.r, 0);
    EXPECT_EQ(q.topLeft.color.g, 0);
    EXPECT_EQ(q.topLeft.color.a, 0);
}

TEST_F(ParticleSystem3DTest, BillboardsTurnWithTheCamera) {
    ParticleSystem3D* p = ParticleSystem3D::createWithScript(parse("emitter a\nburst 1\nsize 0 2\nend\n"), "");
    scene->addChild(p);
    p->start();
    // A camera on +x looking at the origin: the billboard lies in the y-z plane.
    RenderQueue queue;
    queue.beginPass(glm::lookAt(Vec3(10, 0, 0), Vec3(0), Vec3(0, 1, 0)), Mat4(1.0f), 1);
    p->draw(queue, Mat4(1.0f), 0);
    const Quad q = test::queuedQuads(queue).at(0);
    // Queued quads are in view space: a camera-facing quad has one depth.
    EXPECT_NEAR(q.topLeft.position.z, q.bottomRight.position.z, 1e-4);
    EXPECT_NEAR(q.topRight.position.x - q.topLeft.position.x, 2.0f, 1e-4);
}

TEST_F(ParticleSystem3DTest, RateEmitsForItsDurationAndQuotaCaps) {
    ParticleSystem3D* p = ParticleSystem3D::createWithScript(
        parse("emitter a\nrate 60\nduration 1\nlife 10\nquota 45\nend\nemitter b\nrate 30\nduration 0.5\ndelay 0.5\nlife 10\nend\n"),
        "");
    scene->addChild(p);
    p->setAutoRemoveOnFinish(false);
    p->start();
    steps(30);
    EXPECT_EQ(p->getParticleCount(), 30u);  // a: 30 in half a second, b not begun
    steps(60);
    EXPECT_EQ(p->getParticleCount(), 45u + 15u);  // a capped by its quota, b: 30/s for 0.5 s
    EXPECT_FALSE(p->isEmitting());
}

// An explosion is made in the update of the frame it starts in; from then on it runs and is drawn
// in every frame without touching the heap, however many sparks it has alive.
TEST_F(ParticleSystem3DTest, AStartedSystemStepsAndDrawsWithoutAllocating) {
    ParticleSystem3D* p = ParticleSystem3D::createWithScript(
        parse("emitter a\nburst 10\nrate 90\nduration 1\nlife 2\nquota 120\nend\nemitter b\nburst 30\nlife 1\nend\n"), "");
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    p->start();
    RenderQueue queue;
    const auto allocations = [] {
        return hop::bench::heapAllocations() + ObjectPool::getInstance().getAllocationCount();
    };
    const unsigned long long before = allocations();
    size_t most = 0;
    for (int frame = 0; frame < 90; ++frame) {
        steps(1);
        queue.beginPass(Mat4(1.0f), Mat4(1.0f), 1);
        p->draw(queue, Mat4(1.0f), 0);
        most = std::max(most, p->getParticleCount());
    }
    EXPECT_GT(most, 100u);  // the rate filled the first emitter towards its quota
    EXPECT_EQ(allocations() - before, 0u);
}

TEST_F(ParticleSystem3DTest, OneShotExplosionRemovesItselfWhenItsLastParticleDies) {
    ParticleSystem3D* p = ParticleSystem3D::createWithScript(parse(kBurst), "");
    ASSERT_NE(p, nullptr);
    RefPtr<ParticleSystem3D> watch(p);  // to look at it after it left
    scene->addChild(p);
    p->start();
    steps(30);  // half a second: lives are 0.5 .. 1.0 s
    EXPECT_EQ(p->getParent(), scene);
    EXPECT_FALSE(p->isFinished());
    steps(40);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Kept alive by someone else it can run again.
    scene->addChild(p);
    p->start();
    EXPECT_EQ(p->getParticleCount(), 20u);
}

TEST_F(ParticleSystem3DTest, EndlessSystemRunsUntilStoppedThenRunsOut) {
    ParticleSystem3D* p =
        ParticleSystem3D::createWithScript(parse("emitter a\nrate 20\nduration -1\nlife 0.5\nend\n"), "");
    RefPtr<ParticleSystem3D> watch(p);
    scene->addChild(p);
    p->start();
    steps(600);
    EXPECT_EQ(p->getParent(), scene);
    EXPECT_TRUE(p->isEmitting());
    EXPECT_NEAR(double(p->getParticleCount()), 10.0, 1.0);
    p->stop();
    steps(40);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleSystem3DTest, ParticlesStayInTheWorldWhenTheNodeMoves) {
    ParticleSystem3D* p = ParticleSystem3D::createWithScript(parse("emitter a\nburst 5\nlife 2\nend\n"), "");
    scene->addChild(p);
    p->setPosition3D(Vec3(1, 2, 3));
    p->start();
    p->setPosition3D(Vec3(100, 0, 0));
    steps(5);
    Vec3 lo, hi;
    p->getParticleBounds(lo, hi);
    EXPECT_EQ(lo, Vec3(1, 2, 3));
    EXPECT_EQ(hi, Vec3(1, 2, 3));
}

TEST_F(ParticleSystem3DTest, ShippedExplosionLoadsThroughTheSearchPathsWithItsTextures) {
    FileUtils& files = FileUtils::getInstance();
    const std::string savedRoot = files.getResourceRoot();
    const std::vector<std::string> savedPaths = files.getSearchPaths();
    files.setResourceRoot(HOP_RESOURCE_DIR);
    files.setSearchPaths({"Particle3D", "textures"});
    ParticleSystem3D* p = ParticleSystem3D::create("explosionSystem.pu");
    ASSERT_NE(p, nullptr);
    RefPtr<ParticleSystem3D> watch(p);  // to look at it after it left
    EXPECT_GE(p->getScript().emitters.size(), 2u);
    scene->addChild(p);
    p->start();
    EXPECT_GT(p->getParticleCount(), 20u);
    steps(180);  // over within three seconds
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(ParticleSystem3D::create("no_such_system.pu"), nullptr);
    files.setSearchPaths(savedPaths);
    files.setResourceRoot(savedRoot);
}

TEST_F(ParticleSystem3DTest, ScriptsAreParsedOncePerFileAndAMissingOneIsLookedForAgain) {
    FileUtils& files = FileUtils::getInstance();
    const std::string savedRoot = files.getResourceRoot();
    const std::vector<std::string> savedPaths = files.getSearchPaths();
    test::ScratchFolder scratch;
    const std::filesystem::path dir = scratch.path();
    files.setResourceRoot(dir.string());
    files.setSearchPaths({""});
    auto write = [&](int burst) {
        std::ofstream(dir / "boom.pu") << "emitter e\n    burst " << burst << "\nend\n";
    };
    clearParticleScriptCache();
    EXPECT_EQ(ParticleSystem3D::create("boom.pu"), nullptr);  // not there yet
    write(5);
    ParticleSystem3D* first = ParticleSystem3D::create("boom.pu");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getScript().emitters.at(0).burst, 5);
    write(9);  // the file changes; the parsed script is kept
    ParticleSystem3D* second = ParticleSystem3D::create("boom.pu");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getScript().emitters.at(0).burst, 5);
    clearParticleScriptCache();
    ParticleSystem3D* third = ParticleSystem3D::create("boom.pu");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getScript().emitters.at(0).burst, 9);
    files.setSearchPaths(savedPaths);
    files.setResourceRoot(savedRoot);
    clearParticleScriptCache();
}

}  // namespace
}  // namespace hop
