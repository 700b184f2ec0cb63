// The scene stack: callback order, covering and uncovering, changes at the frame boundary.
#include "CoreTestSupport.h"

#include "engine/core/ActionsFlow.h"
#include "engine/core/ActionsTransform.h"
#include "engine/core/ActionsColor.h"
#include "engine/core/ActionsEase.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"

#include <functional>

namespace coretest {
namespace {

using hop::Director;
using Log = std::vector<std::string>;

// Drives the director with scenes and nodes that write their callbacks to a shared log, then
// compares that log with the exact sequence expected. Scene changes are only requested by the
// calls; they show after the next step(), so a test asks, steps one frame and then looks. Other
// tests count timer ticks, updates, key events and draws to show what runs while a scene is
// covered or the animation is stopped. The last tests run a seeded random world twice for equality
// and check the visible size. The director is one shared instance, so the fixture resets it around
// each test and runs inside a test reset it again.
class DirectorTest : public CoreTest {};

struct StackCase {
    const char* name;
    // Runs against scenes A, B, C (A runs already, with child "a1"); returns nothing.
    std::function<void(Director*, ProbeScene*, ProbeScene*, ProbeScene*)> change;
    // Holds what is logged after the change is requested; the entries from A's own start are
    // checked and cleared before that.
    Log expected;
};

// Each case starts from a fresh director with A running, applies its change and steps one frame,
// so the log shows a single frame boundary, except in the pop case, which steps once itself.
TEST_F(DirectorTest, SceneStackCallbacksRunInOrder) {
    const std::vector<StackCase> cases = {
        {"push covers without cleanup",
         [](Director* d, ProbeScene*, ProbeScene* b, ProbeScene*) { d->pushScene(b); },
         {"a1:leaving", "A:leaving", "a1:exit", "A:exit", "B:enter", "B:entered"}},
        {"replace cleans up the old scene",
         [](Director* d, ProbeScene*, ProbeScene* b, ProbeScene*) { d->replaceScene(b); },
         // the replaced scene dies once the new one has entered
         {"a1:leaving", "A:leaving", "a1:exit", "A:exit", "A:cleanup", "a1:cleanup", "B:enter",
          "B:entered", "A:dead", "a1:dead"}},
        {"pop uncovers the scene below",
         [](Director* d, ProbeScene*, ProbeScene* b, ProbeScene*) {
             // The step in between commits the push, so the pop finds B really covering A. Without
             // it the two calls would cancel out, as in the last case.
             d->pushScene(b);
             d->step(FRAME);
             d->popScene();
         },
         {"a1:leaving", "A:leaving", "a1:exit", "A:exit", "B:enter", "B:entered",  // the push
          "B:leaving", "B:exit", "B:cleanup", "A:enter", "a1:enter", "A:entered", "a1:entered"}},
        {"only the last of several changes in one frame takes effect",
         [](Director* d, ProbeScene*, ProbeScene* b, ProbeScene* c) {
             // B is replaced before it was ever shown, so it logs nothing. The replace acts on B's
             // place at the top and not on A, which is why A exits without "A:cleanup".
             d->pushScene(b);
             d->replaceScene(c);
         },
         {"a1:leaving", "A:leaving", "a1:exit", "A:exit", "C:enter", "C:entered"}},
        {"push then pop in one frame changes nothing",
         [](Director* d, ProbeScene*, ProbeScene* b, ProbeScene*) {
             // A is on top again by the time the frame boundary comes, so it gets no exit and no
             // second enter.
             d->pushScene(b);
             d->popScene();
         },
         {}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        log.clear();
        ProbeScene* a = ProbeScene::create("A", &log);
        ProbeScene* b = ProbeScene::create("B", &log);
        ProbeScene* sc = ProbeScene::create("C", &log);
        // The pool drains at the end of the first step, before the change uses B and C. Without
        // these references both would be dead by then; A needs none because the director runs it.
        hop::RefPtr<ProbeScene> holdB(b), holdC(sc);  // keep unused scenes alive for the check
        a->addChild(Probe::create("a1", &log));
        director()->runWithScene(a);
        director()->step(FRAME);
        EXPECT_EQ(log, (Log{"A:enter", "a1:enter", "A:entered", "a1:entered"}));
        log.clear();
        c.change(director(), a, b, sc);
        director()->step(FRAME);
        EXPECT_EQ(log, c.expected);
        // The director lets go of its scenes first and the two references follow, so B and C die
        // here. Their "dead" entries are wiped by the log.clear() at the start of the next case.
        reset();
        holdB = nullptr;
        holdC = nullptr;
        hop::AutoreleasePool::getInstance().drain();
    }
}

TEST_F(DirectorTest, ChangesWaitForTheFrameBoundary) {
    ProbeScene* a = ProbeScene::create("A", &log);
    ProbeScene* b = ProbeScene::create("B", &log);
    // Asked for while A becomes active: B must not enter inside A's callbacks.
    a->onEnterHook = [b] { Director::getInstance()->replaceScene(b); };
    director()->runWithScene(a);
    // runWithScene() only queues the scene, so nothing is running until the first step.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    director()->step(FRAME);
    // "A:entered" still arrives although the hook asked for the replacement during "A:enter": a
    // scene finishes becoming active before the next change is taken up.
    EXPECT_EQ(log, (Log{"A:enter", "A:entered"}));
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(director()->hasPendingScene());
    log.clear();
    director()->step(FRAME);
    // A is destroyed only after B has entered, so the old scene is still valid during the whole
    // switch.
    EXPECT_EQ(log, (Log{"A:leaving", "A:exit", "A:cleanup", "B:enter", "B:entered", "A:dead"}));
    EXPECT_EQ(director()->getRunningScene(), b);
}

TEST_F(DirectorTest, PushAskedInsideAnActionCallbackTakesEffectNextFrame) {
    ProbeScene* a = ProbeScene::create("A", &log);
    ProbeScene* b = ProbeScene::create("B", &log);
    // B is used two frames later, after the pool has drained, so the test has to own it until the
    // push.
    hop::RefPtr<ProbeScene> holdB(b);
    director()->runWithScene(a);
    director()->step(FRAME);
    log.clear();
    int framesAfterCall = 0;
    a->runAction(hop::Sequence::create({hop::Delay::create(2 * FRAME), hop::CallFunction::create([&] {
                                            log.push_back("push asked");
                                            Director::getInstance()->pushScene(b);
                                        })}));
    // Counts ticks that find the log already filled. In frame 1 it is empty; in frame 2 the delay
    // of two frames ends, the action logs "push asked", and the timer running after it raises the
    // count to 1.
    a->schedule([&](float) { if (!log.empty()) ++framesAfterCall; }, "count");
    stepFrames(2);
    EXPECT_EQ(log, (Log{"push asked"}));
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(framesAfterCall, 1);  // A's timers still ran in the frame of the request
    director()->step(FRAME);
    EXPECT_EQ(log, (Log{"push asked", "A:leaving", "A:exit", "B:enter", "B:entered"}));
    EXPECT_EQ(director()->getRunningScene(), b);
}

TEST_F(DirectorTest, CoveredSceneIsPausedUntilUncovered) {
    hop::Scene* a = hop::Scene::create();
    director()->runWithScene(a);
    director()->step(FRAME);
    hop::Node* mover = hop::Node::create();
    a->addChild(mover);
    // 60 units per second at 1/60 s a frame is 1 unit a frame, so the x position equals the number
    // of frames the action has run: 3 before the cover, 5 at the end.
    mover->runAction(hop::RepeatForever::create(hop::MoveBy::create(1.0f, hop::Vec2(60.0f, 0.0f))));
    int ticks = 0, updates = 0, keys = 0;
    mover->schedule([&](float) { ++ticks; }, "tick");
    struct Updating : hop::Node {
        int* count;
        void update(float) override { ++*count; }
    };
    auto* updating = new Updating();
    // The counter pointer has no initial value, so it must be set before scheduleUpdate() lets
    // update() write through it.
    updating->count = &updates;
    updating->autorelease();
    a->addChild(updating);
    updating->scheduleUpdate();
    auto* keyListener = hop::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [&](hop::KeyCode, hop::Event*) { ++keys; };
    // Tying the key listener to a node of the scene is what makes it fall silent with that scene;
    // a key sent while A is covered must leave the count at 1.
    dispatcher()->addEventListenerWithSceneGraphPriority(keyListener, mover);

    stepFrames(3);
    dispatcher()->dispatchKey(hop::KeyCode::Back, false);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(keys, 1);
    EXPECT_NEAR(mover->getPositionX(), 3.0f, 1e-3f);

    director()->pushScene(hop::Scene::create());
    // The first of these steps puts the new scene on top before A's timers could run, so none of
    // the ten frames counts.
    stepFrames(10);
    dispatcher()->dispatchKey(hop::KeyCode::Back, false);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(keys, 1);
    EXPECT_NEAR(mover->getPositionX(), 3.0f, 1e-3f);
    // A pause of all targets while covered must not hand back the covered scene's targets.
    std::set<void*> frozen = director()->getScheduler()->pauseAllTargets();
    EXPECT_EQ(frozen.count(mover), 0u);
    director()->getScheduler()->resumeTargets(frozen);

    director()->popScene();
    stepFrames(2);
    dispatcher()->dispatchKey(hop::KeyCode::Back, false);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(keys, 2);
    // The uncovering takes effect at the start of the frame, so both frames count.
    EXPECT_NEAR(mover->getPositionX(), 5.0f, 1e-3f);
}

TEST_F(DirectorTest, StoppedAnimationStepsNothing) {
    hop::Scene* scene = runScene();
    int draws = 0, ticks = 0;
    // The drawer is installed after runScene() has already stepped once, so that frame is not in
    // the count. It refers to locals of this test, and the reset in TearDown removes it.
    director()->setFrameDrawer([&](hop::Scene& s) {
        EXPECT_EQ(&s, scene);
        ++draws;
    });
    scene->schedule([&](float) { ++ticks; }, "tick");
    director()->stopAnimation();
    stepFrames(5);
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(ticks, 0);
    director()->startAnimation();
    // The five steps made while stopped are not caught up: two steps after the restart give
    // exactly two draws and two ticks.
    stepFrames(2);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, PopWithOneSceneIsIgnored) {
    hop::Scene* scene = runScene();
    director()->popScene();
    // A pop would show only at the frame boundary, so the step is needed to prove that it was
    // dropped and not just delayed.
    director()->step(FRAME);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
}

TEST_F(DirectorTest, AutoreleasedObjectsDieAtTheEndOfTheFrame) {
    runScene();
    // The probe is never added to a scene, so the pool is its only owner and its death is the
    // single entry it logs.
    Probe::create("loose", &log);
    EXPECT_TRUE(log.empty());
    director()->step(FRAME);
    EXPECT_EQ(log, (Log{"loose:dead"}));
}

// Builds a seeded little world of nodes whose actions and timers add, remove and restart one
// another, runs it for five seconds and returns a fingerprint of where everything ended.
std::vector<float> runSeededWorld(uint32_t seed) {
    using namespace hop;
    // Must come before the first random draw. All later values come from the same generator, so a
    // change in the order in which actions or timers run shifts the draws and shows in the
    // fingerprint.
    seedRandom(seed);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->step(FRAME);
    // Keeps the nodes alive through the pool drains and the reparenting, so their final state can
    // be read at the end.
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < 40; ++i) {
        Node* n = Node::create();
        nodes.emplace_back(n);
        scene->addChild(n, randomInt(-2, 2));
        const float d = randomRange(0.1f, 0.6f);
        n->runAction(RepeatForever::create(Sequence::create({
            EaseSineInOut::create(JumpBy::create(d, Vec3(randomRange(-5, 5), 0, randomRange(-5, 5)), 2.0f, 1)),
            Spawn::create({RotateBy::create(d, Vec3(0, randomRange(-90, 90), 0)), FadeTo::create(d, 100)}),
            CallFunction::create([n] {
                // Now and then a node hops to another parent, or leaves and comes back.
                if (randomInt(0, 9) == 0) {
                    // Removing the node drops its parent's reference, so this one bridges the gap
                    // until it is added again. Passing false skips the cleanup, which would
                    // otherwise end the very action that is running here.
                    RefPtr<Node> keep(n);
                    Node* parent = n->getParent();
                    n->removeFromParent(false);
                    if (parent) parent->addChild(n, randomInt(-1, 1));
                }
            }),
        })));
        n->schedule([n](float) { n->setScale(randomRange(0.5f, 1.5f)); }, "rescale", randomRange(0.2f, 1.0f));
    }
    for (int i = 0; i < 300; ++i) Director::getInstance()->step(FRAME);
    std::vector<float> fingerprint;
    for (auto& n : nodes) {
        fingerprint.push_back(n->getPositionX());
        fingerprint.push_back(n->getPositionZ());
        fingerprint.push_back(n->getRotation3D().y);
        fingerprint.push_back(n->getScale());
        fingerprint.push_back(n->getOpacity());
    }
    Director::getInstance()->end();
    return fingerprint;
}

TEST_F(DirectorTest, SameSeedSameWorld) {
    // The floats are compared exactly, which works because equal seeds must give the same
    // operations in the same order. The run with seed 8 shows that the fingerprint does react to
    // the random values.
    const std::vector<float> first = runSeededWorld(7);
    reset();
    EXPECT_EQ(runSeededWorld(7), first);
    reset();
    EXPECT_NE(runSeededWorld(8), first);
}

TEST_F(DirectorTest, VisibleSizeDefaultsToDesignSize) {
    director()->setDesignSize(hop::Size(960, 1920));
    EXPECT_EQ(director()->getVisibleSize(), hop::Size(960, 1920));
    director()->setVisibleRect(hop::Rect(0, 120, 960, 1680));
    EXPECT_EQ(director()->getVisibleSize(), hop::Size(960, 1680));
    EXPECT_EQ(director()->getVisibleOrigin(), hop::Vec2(0, 120));
    EXPECT_EQ(director()->getWinSize(), hop::Size(960, 1920));
    // Gives the shared director a full-size visible rect again, so the cropped one does not carry
    // over into later tests.
    director()->setVisibleRect(hop::Rect(0, 0, 960, 1920));
}

}  // namespace
}  // namespace coretest
