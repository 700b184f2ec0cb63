// Custom events, touches (claiming, swallowing, drawing-order priority), keys, listener lifetimes.
#include "CoreTestSupport.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"

#include <functional>

namespace coretest {
namespace {

using namespace hop;
using Calls = std::vector<std::string>;

// Sends custom events, touches and keys through the dispatcher and checks which listeners hear
// them and in what order. SetUp starts a plain scene; tests hang nodes and listeners on it, and
// the handlers append strings to one shared list that is compared with the expected sequence.
// Dispatching is synchronous, so the list can be checked right after the call without stepping a
// frame. Where a test does step, it is to drain the autorelease pool, so that the scene becomes
// the sole owner of a node. The lifetime tests rely on this to see exactly when a node dies.
class EventDispatcherTest : public CoreTest {
protected:
    void SetUp() override {
        // The base must go first: its reset ends the director and would throw away a scene started
        // before it.
        CoreTest::SetUp();
        scene = runScene();
    }

    /// A one-by-one listener on `node` that records "<name>:<phase>" and claims when `claims`.
    EventListenerTouchOneByOne* touchListener(Node* node, const std::string& name, bool claims, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The return value decides whether this listener gets the rest of the touch: after false,
        // neither "moved" nor "ended" is recorded for it.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            calls.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        // With a null node the listener is returned unregistered, and the caller adds it with a
        // fixed priority instead.
        if (node) {
            dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        }
        return l;
    }

    Node* addNode(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    // Sends a whole touch, from began through moved to ended, with no frame in between. Changes
    // made to the node tree just before a tap must therefore already count in the listener order.
    void tap(int id = 0) {
        Touch* t = Touch::create(id);
        // The first point is in view coordinates and the second in design coordinates, whose y
        // axis runs the other way: 1920 - 10 = 1910.
        t->begin(Vec2(10, 10), Vec2(10, 1910));
        std::vector<Touch*> touches{t};
        dispatcher()->dispatchTouchesBegan(touches);
        t->moveTo(Vec2(12, 10), Vec2(12, 1910));
        dispatcher()->dispatchTouchesMoved(touches);
        dispatcher()->dispatchTouchesEnded(touches);
    }

    Scene* scene = nullptr;
    Calls calls;
};

// ---- Custom events ---------------------------------------------------------------------------

struct RemovalCase {
    const char* name;
    // What listener "a" does while it runs; listeners a, b, c are registered in that order.
    std::function<void(EventDispatcher*, EventListener* a, EventListener* b)> duringA;
    // The first list covers the dispatch during which "a" makes its change, the second a later
    // dispatch that sees the result.
    Calls firstDispatch, secondDispatch;
};

TEST_F(EventDispatcherTest, CustomListenersRunInOrderAndMayChangeTheListDuringDispatch) {
    const std::vector<RemovalCase> cases = {
        {"nothing changes", [](EventDispatcher*, EventListener*, EventListener*) {},
         {"a", "b", "c"}, {"a", "b", "c"}},
        {"a removes b", [](EventDispatcher* d, EventListener*, EventListener* b) { d->removeEventListener(b); },
         {"a", "c"}, {"a", "c"}},
        {"a removes itself", [](EventDispatcher* d, EventListener* a, EventListener*) { d->removeEventListener(a); },
         {"a", "b", "c"}, {"b", "c"}},
        {"a removes the whole name",
         [](EventDispatcher* d, EventListener*, EventListener*) { d->removeCustomEventListeners("E"); },
         {"a"}, {}},
        {"a adds a listener: it hears the next dispatch",
         [this](EventDispatcher* d, EventListener*, EventListener*) {
             // The listener is added while "E" is being dispatched, so it is left out of that
             // round and comes last in the next one.
             d->addCustomEventListener("E", [this](EventCustom*) { calls.push_back("new"); });
         },
         {"a", "b", "c"}, {"a", "b", "c", "new"}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The listeners of the previous case refer to locals of its loop pass, so they must be
        // gone before "E" is dispatched again.
        dispatcher()->removeAllEventListeners();
        // Declared ahead of the listeners because a's handler captures both by reference. They are
        // filled in by the registrations below and read only when the event is dispatched.
        EventListener* b = nullptr;
        EventListener* a = nullptr;
        bool first = true;  // the change happens during the first dispatch only
        a = dispatcher()->addCustomEventListener("E", [&](EventCustom* e) {
            EXPECT_EQ(e->getEventName(), "E");
            EXPECT_EQ(e->getUserData(), nullptr);
            calls.push_back("a");
            // Acting once keeps the second dispatch a plain look at the result; otherwise the
            // adding case would grow the list again and the removing cases would remove a second
            // time.
            if (first) c.duringA(dispatcher(), a, b);
        });
        b = dispatcher()->addCustomEventListener("E", [&](EventCustom*) { calls.push_back("b"); });
        dispatcher()->addCustomEventListener("E", [&](EventCustom*) { calls.push_back("c"); });
        // Listens to a different name, so an "other" in the results would mean that dispatching
        // does not separate the names.
        dispatcher()->addCustomEventListener("OTHER", [&](EventCustom*) { calls.push_back("other"); });
        calls.clear();
        dispatcher()->dispatchCustomEvent("E");
        EXPECT_EQ(calls, c.firstDispatch);
        calls.clear();
        first = false;
        dispatcher()->dispatchCustomEvent("E");
        EXPECT_EQ(calls, c.secondDispatch);
        calls.clear();
    }
}

TEST_F(EventDispatcherTest, UnknownEventDoesNothingAndNestedDispatchWorks) {
    dispatcher()->dispatchCustomEvent("NOBODY");
    dispatcher()->addCustomEventListener("OUTER", [this](EventCustom*) {
        calls.push_back("outer");
        dispatcher()->dispatchCustomEvent("INNER");
        calls.push_back("outer done");
    });
    // Registered after the outer listener, yet it is found, because the name is looked up when the
    // inner dispatch happens. That dispatch finishes before the outer handler goes on.
    dispatcher()->addCustomEventListener("INNER", [this](EventCustom*) { calls.push_back("inner"); });
    dispatcher()->dispatchCustomEvent("OUTER");
    EXPECT_EQ(calls, (Calls{"outer", "inner", "outer done"}));
}

TEST_F(EventDispatcherTest, ObserverSeesEveryCustomEventBeforeItsListeners) {
    dispatcher()->addCustomEventListener("HEARD", [this](EventCustom*) { calls.push_back("listener"); });
    dispatcher()->setCustomEventObserver([this](const std::string& name) { calls.push_back("saw " + name); });
    dispatcher()->dispatchCustomEvent("HEARD");
    // An event without listeners still reaches the observer.
    dispatcher()->dispatchCustomEvent("UNHEARD");
    dispatcher()->setCustomEventObserver(nullptr);
    dispatcher()->dispatchCustomEvent("HEARD");
    EXPECT_EQ(calls, (Calls{"saw HEARD", "listener", "saw UNHEARD", "listener"}));
}

// ---- Touches ---------------------------------------------------------------------------------

TEST_F(EventDispatcherTest, NodeDrawnInFrontIsAskedFirst) {
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    Node* frontChild = addNode(front, 0);   // drawn after its parent: in front of it
    Node* behindParent = addNode(front, -1);  // drawn before its parent
    Node* sameZLater = addNode(scene, 0);   // same z as back, added later: in front of back
    // The listeners are registered in a different order from the one expected, so the result can
    // come only from the drawing order. None of them claims, so the touch is offered to each one
    // in turn and the list shows the full order.
    touchListener(back, "back", false, false);
    touchListener(behindParent, "behindParent", false, false);
    touchListener(front, "front", false, false);
    touchListener(sameZLater, "sameZLater", false, false);
    touchListener(frontChild, "frontChild", false, false);
    auto* early = touchListener(nullptr, "fixed-1", false, false);
    // Negative fixed priorities are asked before all listeners tied to nodes, and positive ones
    // after them.
    dispatcher()->addEventListenerWithFixedPriority(early, -1);
    auto* late = touchListener(nullptr, "fixed+1", false, false);
    dispatcher()->addEventListenerWithFixedPriority(late, 1);
    tap();
    EXPECT_EQ(calls, (Calls{"fixed-1:began", "frontChild:began", "front:began", "behindParent:began",
                            "sameZLater:began", "back:began", "fixed+1:began"}));

    calls.clear();
    back->setGlobalZOrder(5.0f);  // a higher global z-order draws over everything else
    // The whole subtree moves with its parent: frontChild and behindParent now come after
    // sameZLater but keep their order around front.
    front->setLocalZOrder(-5);
    tap();
    EXPECT_EQ(calls, (Calls{"fixed-1:began", "back:began", "sameZLater:began", "frontChild:began",
                            "front:began", "behindParent:began", "fixed+1:began"}));
}

struct SwallowCase {
    const char* name;
    bool frontClaims, frontSwallows, backClaims;
    Calls expected;
    bool allAtOnceHears;
};

TEST_F(EventDispatcherTest, ClaimedTouchesFollowTheirListenerAndSwallowingStopsThem) {
    const std::vector<SwallowCase> cases = {
        {"front claims and swallows", true, true, true, {"front:began", "front:moved", "front:ended"}, false},
        {"front claims, does not swallow", true, false, true,
         {"front:began", "back:began", "front:moved", "back:moved", "front:ended", "back:ended"}, true},
        {"front declines", false, true, true, {"front:began", "back:began", "back:moved", "back:ended"}, true},
        {"nobody claims", false, false, false, {"front:began", "back:began"}, true},
    };
    for (const SwallowCase& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher()->removeAllEventListeners();
        // Drops the nodes of the previous case, so the tree holds just one front and one back
        // node.
        scene->removeAllChildren();
        Node* back = addNode(scene, 0);
        Node* front = addNode(scene, 1);
        touchListener(front, "front", c.frontClaims, c.frontSwallows);
        // Swallowing is on for the back listener in all cases, but it matters only where that
        // listener claims. In the same way, a front listener that declines lets the touch pass
        // even with swallowing switched on.
        touchListener(back, "back", c.backClaims, true);
        int allAtOnce = 0;
        auto* all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { allAtOnce += static_cast<int>(t.size()); };
        dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);
        calls.clear();
        tap();
        EXPECT_EQ(calls, c.expected);
        // The back listener always swallows what it claims: all-at-once hears only the unclaimed.
        const bool reachesAll = !(c.frontClaims && c.frontSwallows) && !c.backClaims;
        // When front claims without swallowing, back still claims and swallows, so the count is 0.
        // Only the case where nobody claims gives 1, as a tap carries a single touch.
        EXPECT_EQ(allAtOnce, reachesAll ? 1 : 0);
    }
}

TEST_F(EventDispatcherTest, MultipleTouchesAreClaimedOneByOne) {
    Node* pad = addNode(scene, 0);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    // Claims just the touch with id 1 out of the three sent together, which splits the batch: the
    // claimed touch stays with this listener and the others go on.
    l->onTouchBegan = [](Touch* t, Event*) { return t->getId() == 1; };
    std::vector<int> ended;
    l->onTouchEnded = [&](Touch* t, Event*) { ended.push_back(t->getId()); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, pad);
    std::vector<int> restEnded;
    auto* all = EventListenerTouchAllAtOnce::create();
    // The listener has no began handler, yet it gets the ended touches. It receives 0 and 2 in one
    // call, while 1 stays swallowed up to its end.
    all->onTouchesEnded = [&](const std::vector<Touch*>& ts, Event*) {
        for (Touch* t : ts) restEnded.push_back(t->getId());
    };
    dispatcher()->addEventListenerWithFixedPriority(all, 1);
    std::vector<Touch*> touches{Touch::create(0), Touch::create(1), Touch::create(2)};
    dispatcher()->dispatchTouchesBegan(touches);
    dispatcher()->dispatchTouchesEnded(touches);
    EXPECT_EQ(ended, (std::vector<int>{1}));
    EXPECT_EQ(restEnded, (std::vector<int>{0, 2}));
    // The claim is forgotten once the touch has ended, so a later touch with the same id has to be
    // claimed afresh.
    EXPECT_FALSE(l->hasClaimed(1));
}

TEST_F(EventDispatcherTest, TouchLocationsKeepStartAndPrevious) {
    Touch* t = Touch::create(3);
    t->begin(Vec2(5, 20), Vec2(5, 1900));
    t->moveTo(Vec2(8, 24), Vec2(8, 1896));
    // The second move shifts the previous location on to (8, 1896), while the start location stays
    // where begin() put it.
    t->moveTo(Vec2(9, 30), Vec2(9, 1890));
    EXPECT_EQ(t->getId(), 3);
    EXPECT_EQ(t->getStartLocation(), Vec2(5, 1900));
    EXPECT_EQ(t->getPreviousLocation(), Vec2(8, 1896));
    EXPECT_EQ(t->getLocation(), Vec2(9, 1890));
    EXPECT_EQ(t->getLocationInView(), Vec2(9, 30));
    EXPECT_EQ(t->getStartLocationInView(), Vec2(5, 20));
    // The delta is measured in design coordinates from the previous location: (9 - 8, 1890 - 1896)
    // = (1, -6). In view coordinates y would have the opposite sign.
    EXPECT_EQ(t->getDelta(), Vec2(1, -6));
}

// ---- Keys ------------------------------------------------------------------------------------

TEST_F(EventDispatcherTest, KeyboardListenerHearsPressAndReleaseOfTheBackKey) {
    Node* layer = addNode(scene, 0);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode k, Event*) { calls.push_back(k == KeyCode::Back ? "back down" : "other down"); };
    keys->onKeyReleased = [this](KeyCode k, Event*) { calls.push_back(k == KeyCode::Back ? "back up" : "other up"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
    dispatcher()->dispatchKey(KeyCode::Back, true);
    dispatcher()->dispatchKey(KeyCode::Back, false);
    // Listeners are not bound to a key; they hear each one and have to test the code themselves.
    dispatcher()->dispatchKey(KeyCode::Enter, false);
    EXPECT_EQ(calls, (Calls{"back down", "back up", "other up"}));
}

// ---- Lifetimes -------------------------------------------------------------------------------

TEST_F(EventDispatcherTest, ListenersOfANodePauseWithItAndDieWithIt) {
    Node* node = addNode(scene, 0);
    touchListener(node, "n", true, true);
    director()->step(FRAME);  // drains the pool: the scene is the node's only owner
    node->pause();
    tap();
    EXPECT_TRUE(calls.empty());
    node->resume();
    tap();
    EXPECT_EQ(calls, (Calls{"n:began", "n:moved", "n:ended"}));

    calls.clear();
    hop::RefPtr<Node> kept(node);
    // Without cleanup the listener stays registered but silent, and adding the node back to the
    // running scene wakes it.
    node->removeFromParent(false);  // out of the scene: paused
    tap();
    EXPECT_TRUE(calls.empty());
    scene->addChild(node);
    tap();
    EXPECT_EQ(calls.size(), 3u);

    calls.clear();
    // Cleanup removes the listener for good, although the node itself lives on through the extra
    // reference. Adding it back brings nothing to life, and the listener count is 0.
    node->removeFromParent(true);  // cleaned up: gone for good
    scene->addChild(node);
    tap();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);

    touchListener(node, "again", true, true);
    // The extra reference has to go before the removal, so that the scene is the sole owner and
    // removing the node destroys it. Since that removal skips the cleanup, the listener must
    // vanish through the node's death. The raw pointer must not be used afterwards.
    kept = nullptr;
    node->removeFromParent(false);  // the last reference: the node dies, and so does its listener
    tap();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventDispatcherTest, NodeRemovedInItsOwnTouchHandlerLivesUntilItReturns) {
    Probe* button = Probe::create("button", &log);
    scene->addChild(button);
    std::string seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&, button](Touch*, Event* e) {
        EXPECT_EQ(e->getCurrentTarget(), button);
        // Drops the scene's reference, the only lasting one, in the middle of the handler. Reading
        // the label next works only because the dispatcher keeps the node alive until the handler
        // returns.
        button->removeFromParent();
        seen = button->label;
        log.push_back("handler returns");
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    director()->step(FRAME);  // drains the pool: the scene is the button's only owner
    tap();
    EXPECT_EQ(seen, "button");
    // "button:dead" after "handler returns" is the point of the test: exit and cleanup run at once
    // inside the handler, while destruction waits.
    EXPECT_EQ(log, (Calls{"button:enter", "button:entered", "button:leaving", "button:exit", "button:cleanup",
                          "handler returns", "button:dead"}));
}

TEST_F(EventDispatcherTest, PopupRemovedByItsButtonsHandlerLivesUntilItReturns) {
    Probe* popup = Probe::create("popup", &log);
    Probe* button = Probe::create("button", &log);
    scene->addChild(popup);
    popup->addChild(button);
    auto* l = EventListenerTouchOneByOne::create();
    std::string seen;
    l->onTouchBegan = [&, popup](Touch*, Event*) {
        // The listener belongs to the button, but the object in danger is its parent. Holding on
        // to the target node alone would not be enough; the popup above it must survive the
        // handler too.
        popup->removeFromParent();  // the popup closes itself from its button's handler
        seen = popup->label;        // and goes on with its own members
        log.push_back("handler returns");
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    director()->step(FRAME);
    // Removes the enter entries, so the log starts with the closing of the popup.
    log.clear();
    tap();
    EXPECT_EQ(seen, "popup");
    // The popup dies first and the button after it, both once the handler is done.
    EXPECT_EQ(log, (Calls{"button:leaving", "popup:leaving", "button:exit", "popup:exit", "popup:cleanup",
                          "button:cleanup", "handler returns", "popup:dead", "button:dead"}));
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoOneAfter) {
    Node* front = addNode(scene, 1);
    Node* back = addNode(scene, 0);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event* e) {
        calls.push_back("front");
        e->stopPropagation();
        // Declining the touch would normally pass it on to the back listener, so only
        // stopPropagation() can explain its silence.
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
    touchListener(back, "back", true, false);
    tap();
    EXPECT_EQ(calls, (Calls{"front"}));
}

}  // namespace
}  // namespace coretest
