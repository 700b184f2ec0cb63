// Timed actions: easings, timing of composites, jumps, rotations, tints, tags and lifetimes.
#include "CoreTestSupport.h"

#include "engine/core/ActionManager.h"
#include "engine/core/ActionsColor.h"
#include "engine/core/ActionsEase.h"
#include "engine/core/ActionsFlow.h"
#include "engine/core/ActionsTransform.h"

#include <cmath>
#include <functional>

namespace coretest {
namespace {

using namespace hop;

// Fixture for the tests below: each gets its own scene with one plain node in it. Time moves only
// through run(), which steps the director by the fixed FRAME, 60 of them to a second, so a 0.5 s
// action is expected to take 30 frames and results can be checked against exact frame numbers.
// Callbacks built by mark() and removeThenRead() leave their traces in the caller's vector, `log`
// and `seenAfterRemoval`, which the tests read once the frames have run.
class ActionTest : public CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    /// Steps until `frames` frames have passed, recording on which frame each mark was hit.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the step, so a callback that fires during the first step records
            // frame 1, not 0.
            ++frame;
            director()->step(FRAME);
        }
    }
    // The callback reads `frame` when it fires, not when it is built. It keeps the bare pointer,
    // so `hits` has to outlive every step of the action.
    CallFunction* mark(std::vector<int>* hits) {
        return CallFunction::create([this, hits] { hits->push_back(frame); });
    }
    /// A callback that removes the probe from its parent, then reads it and logs that it returns.
    CallFunction* removeThenRead(Probe* probe) {
        // The probe is held by a plain pointer on purpose: a reference of its own here would keep
        // the probe alive and hide whether the engine does.
        return CallFunction::create([this, probe] {
            probe->removeFromParent();
            seenAfterRemoval = probe->label;
            // Logged last, so that a probe destroyed during the callback would put its ":dead"
            // line ahead of this one.
            log.push_back("callback returns");
        });
    }
    /// The probe was still alive when removeThenRead's callback read it and died as it returned.
    void expectAliveUntilTheCallbackReturned(const std::string& label) {
        EXPECT_EQ(seenAfterRemoval, label);
        // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a
        // huge unsigned number.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "callback returns");
        EXPECT_EQ(log.back(), label + ":dead");
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
    // Frames run so far. A test that compares marks over several cases sets it back to 0 for each.
    int frame = 0;
    // A copy of the label taken after the removal. It stays empty if the callback never ran, so
    // the comparison with a real label then fails as well.
    std::string seenAfterRemoval;
};

// ---- Easings ---------------------------------------------------------------------------------

struct EaseCase {
    const char* name;
    float (*curve)(float);
    // The reference formula, worked in double so that its own rounding stays far below the
    // tolerance on the engine's float curve.
    std::function<double(double)> standard;
};

TEST(Easing, CurvesMatchTheStandardFormulas) {
    // s2 comes to 2.5949095 and is used by the back in-out formula alone; back in and back out use
    // s.
    const double pi = 3.14159265358979323846, s = 1.70158, s2 = s * 1.525;
    const std::vector<EaseCase> cases = {
        {"sine in", easing::sineIn, [=](double t) { return 1 - std::cos(t * pi / 2); }},
        {"sine out", easing::sineOut, [=](double t) { return std::sin(t * pi / 2); }},
        {"sine in-out", easing::sineInOut, [=](double t) { return -0.5 * (std::cos(pi * t) - 1); }},
        {"exponential in", easing::exponentialIn, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
        {"exponential out", easing::exponentialOut, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {"exponential in-out", easing::exponentialInOut, [](double t) {
             // The ends are answered directly because the formula misses them: at t = 0 it gives
             // 0.5 * 2^-10, about 0.00049, far outside the 1e-5 tolerance.
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10);
         }},
        {"back in", easing::backIn, [=](double t) { return t * t * ((s + 1) * t - s); }},
        {"back out", easing::backOut, [=](double t) { t -= 1; return t * t * ((s + 1) * t + s) + 1; }},
        {"back in-out", easing::backInOut, [=](double t) {
             // Doubling t lets each half run over a unit range: 0 to 1 in the first, -1 to 0 in
             // the second once 2 is taken off. For t = 0.75, t becomes 1.5 and then -0.5, and the
             // result is about 1.0997, past the end value before settling on 1.
             t *= 2;
             if (t < 1) return 0.5 * (t * t * ((s2 + 1) * t - s2));
             t -= 2;
             return 0.5 * (t * t * ((s2 + 1) * t + s2) + 2);
         }},
    };
    for (const EaseCase& c : cases) {
        // These values are all exact in binary, so the cast to float below gives both sides the
        // same t.
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(t));
            EXPECT_NEAR(c.curve(static_cast<float>(t)), c.standard(t), 1e-5);
        }
        // The ends are held to a tighter tolerance than the points between, since an eased action
        // starts and finishes on them.
        EXPECT_NEAR(c.curve(0.0f), 0.0, 1e-6) << c.name;
        EXPECT_NEAR(c.curve(1.0f), 1.0, 1e-6) << c.name;
    }
    // Known values at the middle, so a formula and its copy cannot be wrong together.
    EXPECT_NEAR(easing::exponentialIn(0.5f), 0.03125, 1e-6);
    EXPECT_NEAR(easing::exponentialOut(0.5f), 0.96875, 1e-6);
    // By hand: 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975. Below zero, because this curve first
    // moves backwards; back out mirrors it above 1.
    EXPECT_NEAR(easing::backIn(0.5f), -0.0876975, 1e-6);
    EXPECT_NEAR(easing::backOut(0.5f), 1.0876975, 1e-6);
    EXPECT_NEAR(easing::backInOut(0.5f), 0.5, 1e-6);
    EXPECT_NEAR(easing::sineIn(0.5f), 0.2928932, 1e-6);
}

TEST_F(ActionTest, EaseActionAppliesItsCurveToTheInnerAction) {
    node->runAction(EaseBackOut::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f))));
    run(30);
    // Back out is at 1.0876975 here, so x is about 108.77, beyond the target of 100. A linear move
    // would be at 50.
    EXPECT_NEAR(node->getPositionX(), 100.0f * easing::backOut(0.5f), 1e-2f);
    run(30);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// ---- Timing of composites --------------------------------------------------------------------

struct TimingCase {
    const char* name;
    // A builder rather than a finished action, so each action is made inside its own round of the
    // loop, with that round's `hits`.
    std::function<Action*(ActionTest&, std::vector<int>*)> build;
    int frames;
    std::vector<int> expected;  // frames on which the marks are reached
};

TEST_F(ActionTest, CompositesReachTheirMarksOnTheExpectedFrames) {
    using T = ActionTest;
    const std::vector<TimingCase> cases = {
        {"a 0.5 s hop ends at the 30th frame",
         [](T& t, std::vector<int>* h) {
             // Most cases run some frames past their last expected mark, so a mark that fired a
             // second time would show up in `hits`.
             return Sequence::create({JumpBy::create(0.5f, Vec3(8, 0, 0), 3.0f, 1), t.mark(h)});
         }, 40, {30}},
        {"sequence of two halves",
         [](T& t, std::vector<int>* h) {
             return Sequence::create({Delay::create(0.5f), t.mark(h), Delay::create(0.5f), t.mark(h)});
         }, 70, {30, 60}},
        {"spawn lasts as long as its longest part",
         [](T& t, std::vector<int>* h) {
             return Sequence::create({Spawn::create({Delay::create(0.25f), Delay::create(0.5f)}), t.mark(h)});
         }, 40, {30}},
        {"speed 2 halves the time",
         [](T& t, std::vector<int>* h) {
             return Speed::create(Sequence::create({Delay::create(1.0f), t.mark(h)}), 2.0f);
         }, 40, {30}},
        {"speed wraps a spawn of sequences",
         [](T& t, std::vector<int>* h) {
             // At double speed the 0.5 s and 1.0 s delays take 0.25 s and 0.5 s, hence frames 15
             // and 30.
             return Speed::create(Spawn::create({Sequence::create({Delay::create(0.5f), t.mark(h)}),
                                                 Sequence::create({Delay::create(1.0f), t.mark(h)})}),
                                  2.0f);
         }, 40, {15, 30}},
        {"repeat runs its rounds back to back",
         [](T& t, std::vector<int>* h) {
             // Each round is 15 frames. The run goes on to frame 60, exactly where a wrongly
             // started fourth round would leave its mark.
             return Repeat::create(Sequence::create({Delay::create(0.25f), t.mark(h)}), 3);
         }, 60, {15, 30, 45}},
        {"repeat forever stays in step with the clock",
         [](T& t, std::vector<int>* h) {
             // If each round lost a little time at its end, the marks would slip later and later;
             // five rounds give such a drift room to show.
             return RepeatForever::create(Sequence::create({Delay::create(0.5f), t.mark(h)}));
         }, 150, {30, 60, 90, 120, 150}},
        {"an eased sequence still ends on time",
         [](T& t, std::vector<int>* h) {
             return EaseSineInOut::create(Sequence::create({Delay::create(0.5f), t.mark(h)}));
         }, 40, {30}},
        {"an instant callback runs on the first frame",
         [](T& t, std::vector<int>* h) { return t.mark(h); }, 5, {1}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The repeat-forever case is still running when its round ends, and its marks point to
        // that round's `hits`, which is gone by now. It has to be stopped before another frame is
        // stepped.
        node->stopAllActions();
        frame = 0;
        std::vector<int> hits;
        node->runAction(c.build(*this, &hits));
        run(c.frames);
        EXPECT_EQ(hits, c.expected);
    }
}

TEST_F(ActionTest, HopEndsExactlyOnItsTargetAtFrame30) {
    int done = 0;
    node->setPosition3D(Vec3(1, 2, 3));
    node->runAction(Sequence::create({JumpTo::create(0.5f, Vec3(9, 2, -5), 4.0f, 1),
                                      CallFunction::create([&] { ++done; })}));
    run(29);
    EXPECT_EQ(done, 0);
    // The target has the same y as the start, so any height comes from the arc alone: at 29/30 of
    // the way, 4 * 4 * (29/30) * (1/30) is about 0.52.
    EXPECT_GT(node->getPositionY(), 2.0f);  // still in the air
    run(1);
    EXPECT_EQ(done, 1);
    // Compared exactly: the last step has to land on the target itself, not on a sum of rounded
    // steps.
    EXPECT_EQ(node->getPosition3D(), Vec3(9, 2, -5));
    run(30);
    EXPECT_EQ(done, 1);  // a finished action's callback runs once
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

struct JumpCase {
    int jumps;
    int frame;   // of 60 for the whole jump
    // Height above the starting y, which is 5 in every case.
    float height;
};

TEST_F(ActionTest, JumpArcRisesToItsHeight) {
    const std::vector<JumpCase> cases = {
        {1, 30, 10.0f},  // the top of a single hop, half way
        {1, 15, 7.5f},   // 4 h t (1 - t) at a quarter
        {2, 15, 10.0f},  // the top of the first of two hops
        {2, 30, 0.0f},   // landing between two hops
        {1, 60, 0.0f},   // landed
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE("jumps " + std::to_string(c.jumps) + " frame " + std::to_string(c.frame));
        node->stopAllActions();
        node->setPosition3D(Vec3(0, 5, 0));
        // 60 units over 60 frames, so the expected x is simply the frame number, however many hops
        // there are.
        node->runAction(JumpBy::create(1.0f, Vec3(60, 0, 0), 10.0f, c.jumps));
        run(c.frame);
        EXPECT_NEAR(node->getPositionY(), 5.0f + c.height, 1e-3f);
        EXPECT_NEAR(node->getPositionX(), static_cast<float>(c.frame), 1e-3f);
    }
}

TEST_F(ActionTest, CircleAroundGoesRoundAndRepeats) {
    struct CircleCase {
        int frame;  // of 60 for one turn
        float x, z;
    };
    const std::vector<CircleCase> cases = {
        {15, 10.0f, 24.0f},  // a quarter turn: towards +z
        {30, 6.0f, 20.0f},   // half way: opposite the start
        {60, 14.0f, 20.0f},  // back at the start
        {75, 10.0f, 24.0f},  // repeated: the next turn's quarter
    };
    node->setPosition3D(Vec3(0, 7, 0));
    // The centre's y of 99 is there to be ignored: the node has to keep its own height of 7. The
    // start is at centre x plus the radius, 14, whatever x and z the node had before.
    node->runAction(RepeatForever::create(CircleAround::create(1.0f, Vec3(10, 99, 20), 4.0f)));
    int done = 0;
    for (const CircleCase& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        // All the cases look at one running action, so only the frames since the last case are
        // run; the cases must therefore stay in rising frame order.
        run(c.frame - done);
        done = c.frame;
        EXPECT_NEAR(node->getPositionX(), c.x, 1e-3f);
        EXPECT_NEAR(node->getPositionZ(), c.z, 1e-3f);
        EXPECT_FLOAT_EQ(node->getPositionY(), 7.0f);
    }
}

TEST_F(ActionTest, MoveByAddsUpWithOtherMoves) {
    // Both moves write the same position each frame. Each has to add its own share, since a move
    // that set start plus offset would wipe out what the other did on its axis.
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    node->runAction(MoveBy::create(1.0f, Vec2(0, 30)));
    run(60);
    EXPECT_NEAR(node->getPositionX(), 60.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 30.0f, 1e-3f);
}

struct RotateCase {
    Vec3 start, end;
    Vec3 halfway;
};

// The difference on each axis is brought within half a turn. From 350 to 10 the way is +20, so
// halfway is 360; from 200 to -120 it is +40 instead of -320, so halfway is 220; from 720 to 0
// there is nothing to turn and halfway is still 720. An exact half turn, 0 to 180, goes upwards.
TEST_F(ActionTest, RotateToTakesTheShorterWayOnEachAxis) {
    const std::vector<RotateCase> cases = {
        {{0, 350, 10}, {0, 10, 350}, {0, 360, 0}},
        {{0, 0, 0}, {90, -90, 180}, {45, -45, 90}},
        {{-170, 0, 720}, {170, 0, 0}, {-180, 0, 720}},
        {{10, 200, 0}, {10, -120, 0}, {10, 220, 0}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start.y << " to " << c.end.y);
        node->stopAllActions();
        node->setRotation3D(c.start);
        node->runAction(RotateTo::create(1.0f, c.end));
        run(30);
        Vec3 r = node->getRotation3D();
        EXPECT_NEAR(r.x, c.halfway.x, 1e-2f);
        EXPECT_NEAR(r.y, c.halfway.y, 1e-2f);
        EXPECT_NEAR(r.z, c.halfway.z, 1e-2f);
        run(30);
        // The end is the angle that was asked for, exactly: 350 turned by +20 finishes as 10, not
        // 370.
        EXPECT_EQ(node->getRotation3D(), c.end);
    }
}

TEST_F(ActionTest, RotateByAndScaleActionsReachTheirEnds) {
    node->setScale(2.0f);
    // The parts overlap on purpose: ScaleBy takes the scale from 2 to 2 * 1.5 = 3 in the first
    // half second, while the sequence waits to run its ScaleTo in the second half.
    node->runAction(Spawn::create({RotateBy::create(0.5f, Vec3(0, 90, 45)), ScaleBy::create(0.5f, 1.5f),
                                   Sequence::create({Delay::create(0.5f), ScaleTo::create(0.5f, 1, 2, 3)})}));
    run(30);
    EXPECT_EQ(node->getRotation3D(), Vec3(0, 90, 45));
    EXPECT_NEAR(node->getScaleX(), 3.0f, 1e-4f);
    run(30);
    EXPECT_EQ(node->getScale3D(), Vec3(1, 2, 3));
}

struct TintCase {
    Color3B start;
    // Changes are plain ints because they may be negative or larger than a colour channel can
    // hold.
    int dr, dg, db;
    Color3B half, end;
};

TEST_F(ActionTest, TintByClampsEveryChannel) {
    const std::vector<TintCase> cases = {
        {{250, 10, 100}, 20, -30, 0, {255, 0, 100}, {255, 0, 100}},
        {{100, 100, 100}, 100, -100, 300, {150, 50, 250}, {200, 0, 255}},
        {{0, 255, 128}, -1, 1, 0, {0, 255, 128}, {0, 255, 128}},
    };
    for (const TintCase& c : cases) {
        node->stopAllActions();
        node->setColor(c.start);
        // The clamp applies to the result, not to the change: 100 + 300 shows 250 at half time and
        // 255 at the end. Without it, 250 + 10 would wrap round to 4 in a byte.
        node->runAction(TintBy::create(1.0f, c.dr, c.dg, c.db));
        run(30);
        EXPECT_EQ(node->getColor(), c.half);
        run(30);
        EXPECT_EQ(node->getColor(), c.end);
    }
}

TEST_F(ActionTest, FadesAndTintToWorkOnAnyNode) {
    node->runAction(Sequence::create({FadeOut::create(0.5f), FadeTo::create(0.5f, 128)}));
    // Runs alongside the fades above, so opacity and colour must be changed independently of each
    // other.
    node->runAction(TintTo::create(1.0f, Color3B(0, 100, 200)));
    run(30);
    EXPECT_EQ(node->getOpacity(), 0);
    run(30);
    EXPECT_EQ(node->getOpacity(), 128);
    EXPECT_EQ(node->getColor(), Color3B(0, 100, 200));
    // Starts from the 128 left by the fade before and has to reach 255 in 15 frames.
    node->runAction(FadeIn::create(0.25f));
    run(15);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionTest, StopByTagStopsOnlyThatTag) {
    Action* a = MoveBy::create(1.0f, Vec2(60, 0));
    Action* b = MoveBy::create(1.0f, Vec2(0, 60));
    a->setTag(1);
    b->setTag(2);
    node->runAction(a);
    node->runAction(b);
    EXPECT_EQ(node->getActionByTag(1), a);
    run(30);
    // Stopping leaves the node where the action had brought it: x stays at 30 while the other move
    // goes on to 60.
    node->stopActionByTag(1);
    run(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 60.0f, 1e-3f);
    EXPECT_EQ(node->getActionByTag(1), nullptr);

    // Several actions may share a tag; stopAllActionsByTag has to end all three and spare the
    // untagged one.
    for (int i = 0; i < 3; ++i) {
        Action* r = RepeatForever::create(RotateBy::create(1.0f, 360.0f));
        r->setTag(7);
        node->runAction(r);
    }
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 10.0f)));
    node->stopAllActionsByTag(7);
    // A count of 1 also shows that the tag 2 move left the list when it finished.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StoppingItselfInsideItsCallbackEndsTheSequence) {
    int after = 0;
    // The sequence is in the middle of its own step when its node's actions are stopped, and must
    // not go on to its next part.
    node->runAction(Sequence::create({CallFunction::create([this] { node->stopAllActions(); }),
                                      CallFunction::create([&] { ++after; })}));
    run(5);
    EXPECT_EQ(after, 0);
}

TEST_F(ActionTest, NodeRemovedInItsOwnActionCallbackLivesUntilItReturns) {
    Probe* probe = Probe::create("p", &log);
    scene->addChild(probe);
    probe->runAction(Sequence::create({Delay::create(0.1f), removeThenRead(probe)}));
    run(10);
    EXPECT_EQ(seenAfterRemoval, "p");
    // The leaving, exit and cleanup lines come from inside removeFromParent, so they precede the
    // callback's return. Only the destruction has to wait.
    EXPECT_EQ(log, (std::vector<std::string>{"p:enter", "p:entered", "p:leaving", "p:exit", "p:cleanup",
                                             "callback returns", "p:dead"}));
}

TEST_F(ActionTest, ParentRemovedByItsChildsActionCallbackLivesUntilItReturns) {
    Probe* popup = Probe::create("popup", &log);
    Node* content = Node::create();
    scene->addChild(popup);
    popup->addChild(content);
    // The slide-out of a popup's content ends by removing the popup itself.
    content->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(0, 100)), removeThenRead(popup)}));
    run(10);
    expectAliveUntilTheCallbackReturned("popup");
}

// Siblings stepped one after another share the hold on their ancestors; when a callback moves the
// shared parent under another node, the next sibling's step holds the new ancestors too.
TEST_F(ActionTest, AnAncestorRemovedByTheNextSiblingsCallbackLivesUntilItReturnsAfterAMove) {
    Node* popup = Node::create();
    // Hides the fixture's frame counter within this test; here `frame` is a node.
    Probe* frame = Probe::create("frame", &log);
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(popup);
    scene->addChild(frame);
    popup->addChild(first);
    popup->addChild(second);
    // Both delays end on the same frame. This callback moves `popup` from the scene to `frame`,
    // which becomes an ancestor of `second` just before `second` is stepped and removes it.
    first->runAction(Sequence::create({Delay::create(0.05f), CallFunction::create([popup, frame] {
                                           // Holds the popup while it has no parent, between
                                           // leaving the scene and joining `frame`.
                                           hop::RefPtr<Node> keep(popup);
                                           // Removed without cleanup, because cleanup would stop
                                           // the children's actions and `second` would never reach
                                           // its callback.
                                           popup->removeFromParent(false);
                                           frame->addChild(popup);
                                       })}));
    second->runAction(Sequence::create({Delay::create(0.05f), removeThenRead(frame)}));
    run(10);
    expectAliveUntilTheCallbackReturned("frame");
}

// The manager's own reference keeps a stepping action alive, whatever its callback does to it:
// each way of ending it from inside leaves it alive until the step returns, held by no one after
// (or, started again, by the manager alone), and the node's other actions as they should be.
TEST_F(ActionTest, AnActionEndedInsideItsOwnStepIsReleasedOnceAfterIt) {
    struct Case {
        const char* name;
        std::function<void(Node*, Action*)> fromInside;
        // The other action is the endless rotation, so 1 means only that one is left and 2 means
        // both run.
        size_t runningAfter;  // of the two actions
        // The test's own `self` accounts for one reference; a second belongs to the manager while
        // the action is running.
        uint32_t referencesAfter;  // of the action, held by the test besides
    };
    const std::vector<Case> cases = {
        {"stops itself", [](Node* n, Action* a) { n->stopAction(a); }, 1, 1},
        {"stops every action of its node", [](Node* n, Action*) { n->stopAllActions(); }, 0, 1},
        {"stops itself and runs again", [](Node* n, Action* a) { n->stopAction(a); n->runAction(a); }, 2, 2},
        {"removes its node with cleanup", [](Node* n, Action*) { n->removeFromParent(); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One case takes the node out of the scene, yet its action count is read afterwards, so
        // the test holds a reference to it.
        RefPtr<Node> target(Node::create());
        scene->addChild(target.get());
        target->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
        RefPtr<Action> self;
        int steps = 0;
        // Captures `self` by reference because it is assigned only after the callback has been
        // built.
        self = RefPtr<Action>(CallFunction::create([&] {
            ++steps;
            c.fromInside(target.get(), self.get());
            // Still alive, whatever was done to it: its own state is read here.
            EXPECT_GE(self->getReferenceCount(), 1u);
        }));
        target->runAction(self.get());
        run(1);
        // Still one step for the case that starts itself again: the restarted action must wait for
        // the next frame.
        EXPECT_EQ(steps, 1);
        run(1);
        EXPECT_EQ(target->getNumberOfRunningActions(), c.runningAfter);
        EXPECT_EQ(self->getReferenceCount(), c.referencesAfter);
        // The case that restarts itself would go on for good, and its callback refers to locals
        // that end with this round.
        target->stopAllActions();
        target->removeFromParent();
    }
}

// Most nodes run one or two actions at a time, kept in the node's own entry; more spill into a
// block of their own. Either way they step in the order started, and stopping some in the middle
// leaves the rest running in that order.
TEST_F(ActionTest, ManyActionsOfOneNodeKeepTheirOrderWhenSomeStop) {
    for (int count : {1, 2, 3, 7}) {
        SCOPED_TRACE(count);
        RefPtr<Node> target(Node::create());
        scene->addChild(target.get());
        std::vector<int> order;
        std::vector<Action*> actions;
        for (int i = 0; i < count; ++i) {
            // Each action appends its own number once per frame, so `order` after one frame is the
            // stepping order.
            auto* forever = RepeatForever::create(Sequence::create({Delay::create(FRAME), CallFunction::create([&order, i] {
                order.push_back(i);
            })}));
            forever->setTag(i);
            actions.push_back(target->runAction(forever));
        }
        run(1);
        std::vector<int> all(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) all[static_cast<size_t>(i)] = i;
        EXPECT_EQ(order, all);
        // Stop the odd ones.
        std::vector<int> even;
        for (int i = 0; i < count; ++i) {
            // With 7 actions this stops 1, 3 and 5 and leaves 0, 2, 4, 6; with one action nothing
            // is stopped.
            if (i % 2) target->stopActionByTag(i);
            else even.push_back(i);
        }
        order.clear();
        run(1);
        EXPECT_EQ(order, even);
        EXPECT_EQ(target->getNumberOfRunningActions(), even.size());
        // Looking them up by tag shows that the survivors are still the same objects after the
        // gaps were closed.
        for (int i : even) EXPECT_EQ(target->getActionByTag(i), actions[static_cast<size_t>(i)]);
        // The endless actions write to this round's `order`, so they must end with the node before
        // the next round steps.
        target->removeFromParent();
    }
}

TEST_F(ActionTest, ActionsOfANodeThatWentAwayNeverRun) {
    int fired = 0;
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "removed with cleanup" : "removed without cleanup, then died");
        Node* doomed = Node::create();
        scene->addChild(doomed);
        doomed->runAction(Sequence::create({Delay::create(0.2f), CallFunction::create([&] { ++fired; })}));
        run(1);
        // The node goes after one frame, well before its callback is due at 0.2 s, or 12 frames.
        // Without cleanup nothing stops the action explicitly; it has to end with the node's
        // death.
        doomed->removeFromParent(cleanup);
        run(30);
        EXPECT_EQ(fired, 0);
    }
}

TEST_F(ActionTest, ActionStartedInACallbackTakesItsFirstStepNextFrame) {
    node->runAction(Sequence::create({Delay::create(0.5f), CallFunction::create([this] {
                                          node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
                                      })}));
    run(30);
    // The move covers one unit per frame, so a first step taken in the frame that started it would
    // show as 1 here and as 16 after the next 15 frames.
    EXPECT_EQ(node->getPositionX(), 0.0f);
    run(15);
    EXPECT_NEAR(node->getPositionX(), 15.0f, 1e-3f);
    run(15);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
}

TEST_F(ActionTest, CloneRunsTheSameDescriptionOnAnotherNode) {
    Node* other = Node::create();
    scene->addChild(other);
    auto* hop = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(0.5f, 2.0f)});
    node->runAction(hop);
    // A running action keeps its own progress and target, so the second node needs a copy. It is
    // taken after the original was started and must still run from the beginning.
    other->runAction(hop->clone());
    run(60);
    // Exact equality is fair here: both nodes go through the same steps with the same numbers.
    EXPECT_EQ(node->getPosition(), other->getPosition());
    EXPECT_EQ(other->getScale(), 2.0f);
}

}  // namespace
}  // namespace coretest
