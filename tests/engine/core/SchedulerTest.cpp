// Per-frame updates, keyed timers, pausing one target or all of them.
#include "CoreTestSupport.h"

#include "engine/core/ActionsTransform.h"
#include "engine/core/Scheduler.h"

namespace coretest {
namespace {

using hop::Scheduler;

// Steps timers and per-frame updates one fixed frame at a time and compares which callbacks ran,
// and when, with what is expected. The earlier tests call update on the fixture's own scheduler
// and use the addresses of three ints as targets. The later ones run a scene and step frames, so
// that nodes and actions take part through the director's scheduler. Callbacks write to locals of
// their test by reference, so a timer must not fire once those locals are out of scope.
class SchedulerTest : public CoreTest {
protected:
    Scheduler scheduler;  // a private one: these tests drive it directly
    int targetA = 0, targetB = 0, targetC = 0;  // addresses used as targets
};

struct TimerCase {
    const char* name;
    float interval;
    // Runs after the first one: 2 fires three times and 0 fires once.
    unsigned repeat;
    // Seconds before the first run, taking the place of the first interval: an interval of 2
    // frames with a delay of 5 fires on frames 5 and 7, not 7 and 9.
    float delay;
    int frames;
    std::vector<int> expectedFrames;  // frames (1-based) on which the timer fires
};

TEST_F(SchedulerTest, TimersFireOnTheExpectedFrames) {
    // The one-second row wants frames 60 and 120 exactly. A sixtieth of a second has no exact
    // binary form, so a running sum that ends just short of a second would fire a frame late.
    const std::vector<TimerCase> cases = {
        {"every frame", 0.0f, hop::REPEAT_FOREVER, 0.0f, 4, {1, 2, 3, 4}},
        {"every 1/20 s", 3 * FRAME, hop::REPEAT_FOREVER, 0.0f, 10, {3, 6, 9}},
        {"one second, exactly at 60 frames", 1.0f, hop::REPEAT_FOREVER, 0.0f, 121, {60, 120}},
        {"repeat 2 runs three times", 2 * FRAME, 2, 0.0f, 20, {2, 4, 6}},
        {"delay then interval", 2 * FRAME, 1, 5 * FRAME, 20, {5, 7}},
        {"one-shot after delay", 0.0f, 0, 10 * FRAME, 30, {10}},
        {"one-shot next frame", 0.0f, 0, 0.0f, 5, {1}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> fired;
        int frame = 0;
        // The callback sees frame by reference and so records the number of the update now
        // running.
        scheduler.schedule([&](float) { fired.push_back(frame); }, &targetA, "t", c.interval, c.repeat,
                           c.delay, false);
        for (frame = 1; frame <= c.frames; ++frame) scheduler.update(FRAME);
        EXPECT_EQ(fired, c.expectedFrames);
        // The callback refers to this case's fired and frame, so its timer has to go before they
        // do; the next case also uses the same key and target.
        scheduler.unscheduleAllForTarget(&targetA);
    }
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderScheduled) {
    std::vector<char> order;
    scheduler.scheduleUpdate(&targetA, 5, false, [&](float) { order.push_back('a'); });
    scheduler.scheduleUpdate(&targetB, -3, false, [&](float) { order.push_back('b'); });
    scheduler.scheduleUpdate(&targetC, 5, false, [&](float) { order.push_back('c'); });
    scheduler.schedule([&](float) { order.push_back('t'); }, &targetA, "timer", 0.0f, hop::REPEAT_FOREVER,
                       0.0f, false);
    scheduler.update(FRAME);
    // The lowest priority number goes first: b at -3, then a and c, which share 5, in the order
    // they were scheduled. The timer follows the updates.
    EXPECT_EQ(order, (std::vector<char>{'b', 'a', 'c', 't'}));
}

TEST_F(SchedulerTest, SchedulingTheSameKeyReplacesTheTimer) {
    int first = 0, second = 0;
    scheduler.schedule([&](float) { ++first; }, &targetA, "k", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    scheduler.schedule([&](float) { ++second; }, &targetA, "k", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    scheduler.update(FRAME);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(scheduler.isScheduled("k", &targetA));
    scheduler.unschedule("k", &targetA);
    EXPECT_FALSE(scheduler.isScheduled("k", &targetA));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndScheduleDuringATick) {
    int a = 0, b = 0, added = 0;
    scheduler.schedule([&](float) {
        ++a;
        // The rest of the callback still uses its captures after this, so the running function has
        // to outlive the removal of its own timer.
        scheduler.unschedule("a", &targetA);  // itself
        scheduler.unschedule("b", &targetB);  // a timer later in this tick
        scheduler.schedule([&](float) { ++added; }, &targetC, "new", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    }, &targetA, "a", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    scheduler.schedule([&](float) { ++b; }, &targetB, "b", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    scheduler.update(FRAME);
    EXPECT_EQ(a, 1);
    // b was due in this same tick, but a ran first and its unschedule takes effect at once.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(added, 0);  // scheduled during the tick: starts with the next one
    scheduler.update(FRAME);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(added, 1);
}

TEST_F(SchedulerTest, PausedTargetKeepsNewTimersPausedUntilResumed) {
    int ticks = 0;
    // The target has no timer yet, so the pause must be remembered for the target itself and
    // passed on to timers added later.
    scheduler.pauseTarget(&targetA);
    scheduler.schedule([&](float) { ++ticks; }, &targetA, "t", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    scheduler.update(FRAME);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(scheduler.isTargetPaused(&targetA));
    scheduler.resumeTarget(&targetA);
    scheduler.update(FRAME);
    // One tick, not two: the frame missed during the pause is not made up.
    EXPECT_EQ(ticks, 1);
}

TEST_F(SchedulerTest, TimerScheduledAfterPauseAllRuns) {
    int oldTimer = 0, oldUpdate = 0, newOnOldTarget = 0, newOnNewTarget = 0;
    scheduler.schedule([&](float) { ++oldTimer; }, &targetA, "old", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    scheduler.scheduleUpdate(&targetB, 0, false, [&](float) { ++oldUpdate; });
    std::set<void*> paused = scheduler.pauseAllTargets();
    EXPECT_EQ(paused, (std::set<void*>{&targetA, &targetB}));

    // The count-down that ends a pause is scheduled after it and must run.
    scheduler.schedule([&](float) { ++newOnNewTarget; }, &targetC, "countdown", 1.0f, hop::REPEAT_FOREVER,
                       0.0f, false);
    scheduler.schedule([&](float) { ++newOnOldTarget; }, &targetA, "second", 0.0f, hop::REPEAT_FOREVER, 0.0f,
                       false);
    // 180 frames are three seconds, so the one-second timer fires 3 times and the every-frame one
    // 180 times. targetA's old timer stays still beside its running new one: unlike pauseTarget,
    // pausing all does not hold back timers added afterwards.
    for (int i = 0; i < 180; ++i) scheduler.update(FRAME);
    EXPECT_EQ(oldTimer, 0);
    EXPECT_EQ(oldUpdate, 0);
    EXPECT_EQ(newOnNewTarget, 3);
    EXPECT_EQ(newOnOldTarget, 180);

    scheduler.resumeTargets(paused);
    scheduler.update(FRAME);
    EXPECT_EQ(oldTimer, 1);
    EXPECT_EQ(oldUpdate, 1);
}

TEST_F(SchedulerTest, TargetThatIgnoresPauseAllKeepsRunning) {
    int toast = 0, other = 0;
    scheduler.setIgnoresPauseAll(&targetA, true);
    scheduler.scheduleOnce([&](float) { ++toast; }, &targetA, "toast", 1.0f, false);
    scheduler.schedule([&](float) { ++other; }, &targetB, "other", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    std::set<void*> paused = scheduler.pauseAllTargets();
    EXPECT_EQ(paused, (std::set<void*>{&targetB}));
    // One frame more than the 60 of the toast's one-second delay, so the one-shot is past due.
    for (int i = 0; i < 61; ++i) scheduler.update(FRAME);
    EXPECT_EQ(toast, 1);
    EXPECT_EQ(other, 0);
    scheduler.resumeTargets(paused);

    // Cleared, the target is paused like every other one.
    scheduler.setIgnoresPauseAll(&targetA, false);
    scheduler.schedule([&](float) { ++toast; }, &targetA, "again", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    paused = scheduler.pauseAllTargets();
    EXPECT_EQ(paused.count(&targetA), 1u);
    scheduler.update(FRAME);
    // Still the 1 from the one-shot: the new timer was paused before its first frame.
    EXPECT_EQ(toast, 1);
    scheduler.resumeTargets(paused);

    // A target that goes away takes the exemption with it: its address may come back as another.
    scheduler.setIgnoresPauseAll(&targetA, true);
    scheduler.unscheduleAllForTarget(&targetA);
    scheduler.schedule([&](float) { ++toast; }, &targetA, "reborn", 0.0f, hop::REPEAT_FOREVER, 0.0f, false);
    EXPECT_EQ(scheduler.pauseAllTargets().count(&targetA), 1u);
}

TEST_F(SchedulerTest, PauseAllStopsEveryActionAndResumeBringsThemBack) {
    hop::Scene* scene = runScene();
    hop::Node* node = hop::Node::create();
    scene->addChild(node);
    node->runAction(hop::MoveBy::create(1.0f, hop::Vec2(60.0f, 0.0f)));
    int countdown = 0;
    hop::Scheduler* shared = director()->getScheduler();
    std::set<void*> paused = shared->pauseAllTargets();
    // The action manager is itself a target of this scheduler. Pausing it holds actions as a
    // whole, which is why a move started later waits while a timer scheduled later runs.
    EXPECT_EQ(paused.count(director()->getActionManager()), 1u);
    node->schedule([&](float) { ++countdown; }, "countdown", 1.0f);
    node->runAction(hop::MoveBy::create(1.0f, hop::Vec2(0.0f, 60.0f)));  // waits like the others
    stepFrames(60);
    EXPECT_EQ(node->getPosition(), hop::Vec2(0.0f, 0.0f));
    EXPECT_EQ(countdown, 1);
    shared->resumeTargets(paused);
    // Each move covers 60 units in one second, so 30 frames bring both to 30, one on each axis.
    // The 60 paused frames must have added nothing to either.
    stepFrames(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 30.0f, 1e-3f);
}

TEST_F(SchedulerTest, NodeRemovedInItsOwnTimerLivesUntilTheCallbackReturns) {
    hop::Scene* scene = runScene();
    Probe* node = Probe::create("n", &log);
    scene->addChild(node);
    std::string seenAfterRemoval;
    int runs = 0;
    node->schedule([&, node](float) {
        ++runs;
        node->removeFromParent();
        seenAfterRemoval = node->label;  // still alive here
        log.push_back("callback returns");
    }, "suicide");
    // Three frames but one run: the removal takes the node's timer with it.
    stepFrames(3);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenAfterRemoval, "n");
    // Exit and cleanup happen inside the removal, while the death has to come after the callback's
    // last line.
    EXPECT_EQ(log, (std::vector<std::string>{"n:enter", "n:entered", "n:leaving", "n:exit", "n:cleanup",
                                             "callback returns", "n:dead"}));
}

TEST_F(SchedulerTest, TimersOfANodeThatWentAwayNeverFire) {
    hop::Scene* scene = runScene();
    int fired = 0;
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "removed with cleanup" : "removed without cleanup, then died");
        hop::Node* node = hop::Node::create();
        scene->addChild(node);
        // Both delays, 5 frames here and 3 below, reach past the single frame stepped before the
        // removal, so nothing has fired by then.
        node->schedule([&](float) { ++fired; }, "later", 0.0f, hop::REPEAT_FOREVER, 5 * FRAME);
        node->scheduleOnce([&](float) { ++fired; }, 3 * FRAME, "once");
        node->scheduleUpdate();
        stepFrames(1);  // the node is no longer autoreleased: the parent is its only owner
        node->removeFromParent(cleanup);
        // Long enough to pass both due frames.
        stepFrames(20);
        EXPECT_EQ(fired, 0);
    }
}

TEST_F(SchedulerTest, NodeOutsideTheSceneIsPausedAndRunsWhenAdded) {
    hop::Scene* scene = runScene();
    hop::RefPtr<hop::Node> node(hop::Node::create());
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "t");
    stepFrames(3);
    EXPECT_EQ(ticks, 0);
    scene->addChild(node.get());
    stepFrames(3);
    EXPECT_EQ(ticks, 3);
    node->removeFromParent(false);  // kept alive by the RefPtr, paused
    stepFrames(3);
    EXPECT_EQ(ticks, 3);
    scene->addChild(node.get());
    // Removal without cleanup kept the timer, so it goes on with the node's return, and the frames
    // spent outside are not made up.
    stepFrames(1);
    EXPECT_EQ(ticks, 4);
}

}  // namespace
}  // namespace coretest
