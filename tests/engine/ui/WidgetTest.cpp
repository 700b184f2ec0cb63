// Widgets without GL: claiming, clicks only inside, hit-test override, swallowing, pressed and disabled
// looks, pictures changed later, list views (tap versus drag, bounce, clipping), layouts.
#include "engine/ui/ImageButton.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/NineSliceImage.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/render/Image.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrame.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace hop;
// Drives the widgets through the real Director and EventDispatcher with hand-made touches, then
// checks clicks, events, shown pictures and positions. WidgetTest gives each test a fresh scene
// and a set of named sprite frames; ListViewTest builds on it with a list of six tiles and records
// what the list and the tiles report. A touch runs through down, move and up, and each down needs
// its up, which gives back the reference that down took. Frames pass when a test steps the
// Director, so glides and springs stand still until then.
constexpr float FRAME = 1.0f / 60.0f;

/// A button whose touch area grows to the right and upwards by an extra size (the HUD's plus buttons).
class WideButton : public ImageButton {
public:
    // The && stops at the first failing step, so pictures are loaded only into a widget whose init
    // succeeded.
    static WideButton* create(const std::string& normal, Size extra) {
        return createAutoreleased(new WideButton(extra), [&](WideButton* b) {
            return b->init() && b->initWithPictures(normal, "", "", TextureSource::SpriteFrame);
        });
    }
    // Works in the button's own space, where the lower-left corner is (0, 0), so the extra size
    // reaches right and up only. A 40 x 40 button with an extra of 150 x 40 takes 0..190 by 0..80.
    bool hitTest(const Vec2& worldPoint) const override {
        Vec2 p = convertToNodeSpace(worldPoint);
        Size s = getContentSize();
        return Rect(0, 0, s.width + m_extra.width, s.height + m_extra.height).contains(p);
    }

private:
    explicit WideButton(Size extra) : m_extra(extra) {}
    Size m_extra;
};

// Director, event dispatcher, frame cache and autorelease pool are shared by the whole process, so
// they are emptied around each test; otherwise a listener or picture from one test could answer in
// the next.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also clears what a test outside this fixture may have left behind.
        reset();
        scene = Scene::create();
        director()->runWithScene(scene);
        director()->step(FRAME);
        // The tests' arithmetic rests on these sizes: a btn_n of 40 x 40 centred at (100, 100)
        // covers 80..120 both ways.
        addFrame("btn_n.png", 40, 40, 200);
        addFrame("btn_p.png", 44, 44, 100);
        addFrame("btn_d.png", 40, 40, 50);
        addFrame("big.png", 80, 60, 255);
        addFrame("tile.png", 100, 100, 255);
    }
    void TearDown() override {
        SpriteFrameCache::getInstance().clear();
        reset();
    }
    static void reset() {
        director()->end();
        director()->getEventDispatcher()->removeAllEventListeners();
        // Drained last, so that anything the two calls above put in the pool is released too.
        AutoreleasePool::getInstance().drain();
    }
    static Director* director() { return Director::getInstance(); }
    static void addFrame(const std::string& name, int w, int h, uint8_t grey) {
        Image image;
        image.initFilled(w, h, grey, grey, grey, 255);
        Texture2D* texture = Texture2D::createWithImage(image);
        // The frame covers its whole texture, so the widget's size equals w x h.
        SpriteFrameCache::getInstance().addFrame(name, SpriteFrame::create(texture, Rect(0, 0, float(w), float(h))));
    }

    // Touch phases at design points (view coordinates are not used by widgets).
    Touch* down(Vec2 p, int id = 0) {
        Touch* t = Touch::create(id);
        // Keeps the touch alive across frames, whose end may drain the pool, until up() releases
        // it.
        t->retain();
        // The first point is the view's, with y running down from the top of a 1920-high screen
        // (design y 100 is view y 1820); the second is the design point.
        t->begin(Vec2(p.x, 1920 - p.y), p);
        director()->getEventDispatcher()->dispatchTouchesBegan({t});
        return t;
    }
    void move(Touch* t, Vec2 p) {
        // The position changes before dispatch, so listeners read the new point from the touch
        // itself.
        t->moveTo(Vec2(p.x, 1920 - p.y), p);
        director()->getEventDispatcher()->dispatchTouchesMoved({t});
    }
    void up(Touch* t) {
        // Takes no point: the touch ends where the last move, or the press, left it. The pointer
        // must not be used after this call.
        director()->getEventDispatcher()->dispatchTouchesEnded({t});
        t->release();
    }
    void tap(Vec2 p) { up(down(p)); }
    /// A drag from a to b in `steps` moves, then release.
    void drag(Vec2 a, Vec2 b, int steps = 10) {
        Touch* t = down(a);
        // Counting from 1 to `steps` makes the last move land on b itself; the cast keeps the
        // fraction from being an integer division.
        for (int i = 1; i <= steps; ++i) move(t, a + (b - a) * (float(i) / steps));
        up(t);
    }

    /// A 40 x 40 button centred at `centre`, counting its clicks.
    ImageButton* button(Vec2 centre, int* clicks) {
        ImageButton* b = ImageButton::create("btn_n.png", "btn_p.png", "btn_d.png", TextureSource::SpriteFrame);
        b->setPosition(centre);
        // The listener holds the bare pointer, so the counter must live as long as the button can
        // be tapped.
        b->addClickEventListener([clicks](Widget*) { ++*clicks; });
        scene->addChild(b);
        return b;
    }

    Scene* scene = nullptr;
};

// ---- Buttons ----------------------------------------------------------------------------------------

TEST_F(WidgetTest, ClickOnlyWhenTheTouchBeganAndEndedInside) {
    struct Case {
        const char* name;
        Vec2 start, end;
        int clicks;
    };
    // The button covers (80..120, 80..120).
    const Case cases[] = {
        {"tap inside", {100, 100}, {100, 100}, 1},
        {"moved within", {85, 85}, {118, 118}, 1},
        {"edge counts", {80, 80}, {120, 120}, 1},
        {"slid out", {100, 100}, {130, 100}, 0},
        {"began outside, ended inside", {130, 100}, {100, 100}, 0},
    };
    // Each case has its own button, removed at the end so that it cannot take the next case's
    // touch.
    for (const Case& c : cases) {
        int clicks = 0;
        ImageButton* b = button({100, 100}, &clicks);
        Touch* t = down(c.start);
        // Sent even when start and end are the same point, so the plain tap also goes through a
        // move.
        move(t, c.end);
        up(t);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(b->isHighlighted()) << c.name;
        b->removeFromParent();
    }
}

TEST_F(WidgetTest, SlidingOutAndBackInKeepsTheClick) {
    int clicks = 0;
    ImageButton* b = button({100, 100}, &clicks);
    std::vector<Widget::TouchEventType> events;
    b->addTouchEventListener([&](Widget*, Widget::TouchEventType e) { events.push_back(e); });
    Touch* t = down({100, 100});
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_EQ(b->getShownRenderer(), b->getPressedRenderer());
    // Outside the button the normal picture returns while the touch stays claimed, which is why
    // the next move can press it again.
    move(t, {200, 100});
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(b->getShownRenderer(), b->getNormalRenderer());
    move(t, {105, 100});
    EXPECT_TRUE(b->isHighlighted());
    up(t);
    EXPECT_EQ(clicks, 1);
    using E = Widget::TouchEventType;
    // The move outside is reported like the one inside, and since the release is inside, the touch
    // finishes with Ended.
    EXPECT_EQ(events, (std::vector<E>{E::Began, E::Moved, E::Moved, E::Ended}));
}

TEST_F(WidgetTest, ASecondFingerOnAHeldButtonIsNotASecondPress) {
    int clicks = 0;
    ImageButton* b = button({100, 100}, &clicks);
    Touch* first = down({95, 100}, 0);
    Touch* second = down({105, 100}, 1);
    // The first finger still holds the button, so this release neither clicks nor ends the pressed
    // look.
    up(second);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(b->isHighlighted());
    up(first);
    EXPECT_EQ(clicks, 1);
    tap({100, 100});  // and it is free again
    EXPECT_EQ(clicks, 2);
    // Taken out of the scene while held, it comes back free (the end of that touch never came).
    Touch* held = down({100, 100}, 2);
    // Holds the button while it has no parent; it is released once the scene owns it again.
    b->retain();
    b->removeFromParent(false);
    EXPECT_FALSE(b->isHighlighted());
    scene->addChild(b);
    b->release();
    // Ends the touch from before the removal. The total of 3 after one more tap shows that this
    // end added no click.
    up(held);
    tap({100, 100});
    EXPECT_EQ(clicks, 3);
}

TEST_F(WidgetTest, DisabledInvisibleOrUntouchableButtonsClaimNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(ImageButton*, Node* parent);
    };
    const Case cases[] = {
        {"disabled", [](ImageButton* b, Node*) { b->setEnabled(false); }},
        {"touch off", [](ImageButton* b, Node*) { b->setTouchEnabled(false); }},
        {"hidden", [](ImageButton* b, Node*) { b->setVisible(false); }},
        {"parent hidden", [](ImageButton*, Node* parent) { parent->setVisible(false); }},
    };
    for (const Case& c : cases) {
        // The button hangs under its own node so that the last case can hide an ancestor instead
        // of the button.
        Node* parent = Node::create();
        scene->addChild(parent);
        int clicks = 0;
        ImageButton* b = ImageButton::create("btn_n.png", "btn_p.png", "", TextureSource::SpriteFrame);
        b->setPosition(100, 100);
        b->addClickEventListener([&](Widget*) { ++clicks; });
        parent->addChild(b);
        c.change(b, parent);
        // A listener under the button hears the touch the button did not claim.
        bool below = false;
        auto* l = EventListenerTouchOneByOne::create();
        // The value of the assignment is also the return value, so the listener records the touch
        // and claims it in one expression.
        l->onTouchBegan = [&](Touch*, Event*) { return below = true; };
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 10);
        tap({100, 100});
        EXPECT_EQ(clicks, 0) << c.name;
        EXPECT_TRUE(below) << c.name;
        // A fixed-priority listener belongs to no node, so removing the parent would leave it
        // behind, holding a reference to this round's `below`.
        director()->getEventDispatcher()->removeEventListener(l);
        parent->removeFromParent();
    }
}

TEST_F(WidgetTest, DisabledButtonShowsItsDisabledPictureOrGreysTheNormalOne) {
    int clicks = 0;
    ImageButton* b = button({100, 100}, &clicks);
    b->setEnabled(false);
    EXPECT_EQ(b->getShownRenderer(), b->getDisabledRenderer());
    EXPECT_FALSE(b->getNormalRenderer()->isVisible());
    // Dropping the picture while the button is disabled must change the look at once: the normal
    // picture takes over, greyed to 128.
    b->loadTextureDisabled("");
    EXPECT_EQ(b->getShownRenderer(), b->getNormalRenderer());
    EXPECT_EQ(b->getNormalRenderer()->getColor(), Color3B(128, 128, 128));
    b->setEnabled(true);
    EXPECT_EQ(b->getNormalRenderer()->getColor(), Color3B::WHITE);
}

TEST_F(WidgetTest, WithoutPressedPictureTheNormalOneGrowsWhilePressed) {
    ImageButton* b = ImageButton::create("btn_n.png", "", "", TextureSource::SpriteFrame);
    b->setPosition(100, 100);
    scene->addChild(b);
    Touch* t = down({100, 100});
    EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScale(), 1.1f);
    // The pressed renderer exists even without a picture, and stays hidden.
    EXPECT_FALSE(b->getPressedRenderer()->isVisible());
    up(t);
    EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScale(), 1.0f);
}

TEST_F(WidgetTest, PicturesChangeLaterAndTheContentSizeFollowsTheNormalOne) {
    int clicks = 0;
    ImageButton* b = button({100, 100}, &clicks);
    EXPECT_EQ(b->getContentSize(), Size(40, 40));
    EXPECT_TRUE(b->loadTextureNormal("big.png", TextureSource::SpriteFrame));
    // Still centred at (100, 100), the button now covers 60..140 by 70..130.
    EXPECT_EQ(b->getContentSize(), Size(80, 60));
    // The renderer moves to the middle of the new size: 80 / 2 and 60 / 2.
    EXPECT_EQ(b->getNormalRenderer()->getPosition(), Vec2(40, 30));
    // The bigger picture takes touches the old one did not.
    tap({135, 125});
    EXPECT_EQ(clicks, 1);
    // A missing picture is refused and changes nothing.
    EXPECT_FALSE(b->loadTextureNormal("missing.png", TextureSource::SpriteFrame));
    EXPECT_EQ(b->getContentSize(), Size(80, 60));
    // Without its normal picture no button is made at all, while a failed change later leaves the
    // old one in place.
    EXPECT_EQ(ImageButton::create("missing.png", "", "", TextureSource::SpriteFrame), nullptr);
}

TEST_F(WidgetTest, PicturesFromFiles) {
    Image image;
    image.initFilled(30, 20, 10, 200, 10, 255);
    // Declared in the test's own scope so that the folder lasts through both loads below.
    hop::test::ScratchFolder scratch;
    const std::string path = scratch.file("picture.png");
    ASSERT_TRUE(image.saveToFile(path));
    ImageView* view = ImageView::create(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), Size(30, 20));
    ImageButton* b = ImageButton::create(path);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), Size(30, 20));
    EXPECT_EQ(ImageView::create("no/such/file.png"), nullptr);
}

TEST_F(WidgetTest, HitTestOverrideWidensTheTouchAreaRightAndUp) {
    // `local` is measured from the lower-left corner. The wide button ends at (190, 80), which
    // still counts as inside, while x = 191 is just past it.
    struct Case {
        Vec2 local;
        bool wide, plain;
    };
    // 40 x 40 button with its lower-left corner at (100, 100); the wide one adds 150 x 40.
    const Case cases[] = {
        {{180, 70}, true, false}, {{-1, 10}, false, false}, {{191, 10}, false, false},
        {{20, 20}, true, true},   {{190, 80}, true, false}, {{20, -1}, false, false},
    };
    int wideClicks = 0, plainClicks = 0;
    WideButton* wide = WideButton::create("btn_n.png", Size(150, 40));
    ASSERT_NE(wide, nullptr);
    // With the anchor in the corner, the position is that corner and `local` can be added to it
    // directly.
    wide->setAnchorPoint(Vec2(0, 0));
    wide->setPosition(100, 100);
    wide->addClickEventListener([&](Widget*) { ++wideClicks; });
    scene->addChild(wide);
    WideButton* plain = WideButton::create("btn_n.png", Size(0, 0));
    plain->setAnchorPoint(Vec2(0, 0));
    // Well above the wide button, whose area ends at y = 180, so one tap cannot reach both.
    plain->setPosition(100, 600);
    plain->addClickEventListener([&](Widget*) { ++plainClicks; });
    scene->addChild(plain);
    for (const Case& c : cases) {
        // The counters run through all cases, so each case compares against the values from before
        // its taps.
        int before = wideClicks, plainBefore = plainClicks;
        tap(Vec2(100, 100) + c.local);
        tap(Vec2(100, 600) + c.local);
        EXPECT_EQ(wideClicks - before, c.wide ? 1 : 0) << c.local.x << "," << c.local.y;
        EXPECT_EQ(plainClicks - plainBefore, c.plain ? 1 : 0) << c.local.x << "," << c.local.y;
        // A zero extra size behaves exactly like the base hit test.
        EXPECT_EQ(plain->hitTest(Vec2(100, 600) + c.local),
                  plain->ImageButton::hitTest(Vec2(100, 600) + c.local));
    }
}

TEST_F(WidgetTest, SwallowingDecidesWhetherListenersBehindHearTheTouch) {
    for (bool swallow : {true, false}) {
        int clicks = 0;
        ImageButton* b = button({100, 100}, &clicks);
        b->setSwallowTouches(swallow);
        // A node drawn behind the button, with its own listener.
        Node* behind = Node::create();
        // Order -1 draws the node below the button, which was added with the default order.
        scene->addChild(behind, -1);
        int heard = 0;
        auto* l = EventListenerTouchOneByOne::create();
        // Does no bounds check of its own, so it hears touches anywhere, including the one at
        // (300, 300).
        l->onTouchBegan = [&](Touch*, Event*) {
            ++heard;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, behind);
        tap({100, 100});
        EXPECT_EQ(clicks, 1) << swallow;
        EXPECT_EQ(heard, swallow ? 0 : 1) << swallow;
        tap({300, 300});  // outside the button: always heard behind
        // The second tap adds one in both rounds: 0 + 1 when swallowing, 1 + 1 when not.
        EXPECT_EQ(heard, swallow ? 1 : 2) << swallow;
        b->removeFromParent();
        behind->removeFromParent();
    }
}

TEST_F(WidgetTest, FrontWidgetTakesTheTouchFromTheOneBehind) {
    int backClicks = 0, frontClicks = 0;
    ImageButton* back = button({100, 100}, &backClicks);
    // Covers 90..130 while the first covers 80..120, so x = 105 lies on both. They share the same
    // order, and the one added later is in front.
    ImageButton* front = button({110, 100}, &frontClicks);
    (void)back;
    (void)front;
    tap({105, 100});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
}

TEST_F(WidgetTest, ButtonRemovedInItsOwnClickIsSafe) {
    int clicks = 0;
    ImageButton* b = button({100, 100}, &clicks);
    // Replaces the listener that button() set; if both ran, a single tap would count 2.
    b->addClickEventListener([&](Widget* sender) {
        ++clicks;
        // The widget leaves the scene while its own touch handling is still on the call stack, so
        // the code after the callback must cope with that.
        sender->removeFromParent();
    });
    tap({100, 100});
    director()->step(FRAME);
    tap({100, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, WidgetAddedAgainAfterCleanupStillTakesTouches) {
    int clicks = 0;
    ImageButton* b = button({100, 100}, &clicks);
    b->retain();
    // Removes with cleanup, unlike the held-button test, which passes false; touch handling has to
    // come back when the node is added again.
    b->removeFromParent(true);
    scene->addChild(b);
    b->release();
    tap({100, 100});
    EXPECT_EQ(clicks, 1);
}

// ---- List views --------------------------------------------------------------------------------------

class ListViewTest : public WidgetTest {
protected:
    void SetUp() override {
        // Comes first because it creates the scene that the list is added to.
        WidgetTest::SetUp();
        list = ListView::create();
        list->setContentSize(Size(300, 200));
        list->setPosition(250, 500);  // covers (100..400, 400..600)
        list->setItemsMargin(10);
        list->addEventListener([this](ListView* l, ListView::EventType e) {
            // The selection changes at SelectionEnded, so for a press that has just begun the
            // touched index is the one to record.
            events.push_back({e, e == ListView::EventType::SelectionEnded ? l->getCurSelectedIndex() : l->getTouchedIndex()});
        });
        for (int i = 0; i < 6; ++i) {
            // 100 x 100 tiles (the fourth one 100 x 50), touch enabled like the character tiles.
            Layout* item = Layout::create();
            // With the margin of 10, item i starts at 110 * i, and the content is 6 * 100 + 5 * 10
            // = 650 wide in a window of 300.
            item->setContentSize(Size(100, i == 3 ? 50 : 100));
            item->setTouchEnabled(true);
            // Records the tile's own click, separate from the list's selection events, so tests
            // can check that both agree. `i` is captured by value and keeps the tile's original
            // number after removals.
            item->addClickEventListener([this, i](Widget*) { itemClicks.push_back(i); });
            list->pushBackCustomItem(item);
        }
        scene->addChild(list);
    }

    struct Fired {
        ListView::EventType type;
        int index;
        // Lets whole vectors of events be compared with EXPECT_EQ.
        bool operator==(const Fired& o) const { return type == o.type && index == o.index; }
    };
    /// The design point of the centre of item i at the current scroll.
    Vec2 itemCentre(int i) { return list->getItem(size_t(i))->convertToWorldSpace(Vec2(50, 25)); }
    void settle() {
        // 240 frames are four seconds, which gives a glide or spring time to come to rest.
        for (int i = 0; i < 240; ++i) director()->step(FRAME);
    }

    ListView* list = nullptr;
    std::vector<Fired> events;
    std::vector<int> itemClicks;
};

TEST_F(ListViewTest, ItemsAreLaidOutWithMarginsAndCentredVertically) {
    EXPECT_EQ(list->getGravity(), ListView::Gravity::CenterVertical);
    for (int i = 0; i < 6; ++i) {
        Widget* item = list->getItem(size_t(i));
        // Positions are tile centres: 50 for the first, then one tile and one margin further each
        // time.
        EXPECT_FLOAT_EQ(item->getPositionX(), 50.0f + 110.0f * i) << i;
        EXPECT_FLOAT_EQ(item->getPositionY(), 100.0f) << i;  // anchor 0.5, list height 200
    }
    // 300 - 650 = -350: offsets run negative as the content moves left, and this one brings the
    // last tile to the right edge.
    EXPECT_FLOAT_EQ(list->getMinScrollOffset(), 300.0f - (6 * 100 + 5 * 10));
    list->setGravity(ListView::Gravity::Bottom);
    // Item 3 is 50 high, so its centre sits 25 above the bottom, and for Top at 200 - 25 = 175.
    EXPECT_FLOAT_EQ(list->getItem(3)->getPositionY(), 25.0f);
    list->setGravity(ListView::Gravity::Top);
    EXPECT_FLOAT_EQ(list->getItem(3)->getPositionY(), 175.0f);
}

TEST_F(ListViewTest, TapSelectsTheItemAndDragScrollsWithoutSelecting) {
    // The list's left edge is at x = 100 and tile 1 spans 110..210 inside it, so the tap lands at
    // x = 260.
    tap(itemCentre(1));
    using E = ListView::EventType;
    EXPECT_EQ(events, (std::vector<Fired>{{E::SelectionBegan, 1}, {E::SelectionEnded, 1}}));
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(itemClicks, std::vector<int>{1});

    // A small wobble under the threshold is still a tap.
    events.clear();
    Touch* t = down(itemCentre(2));
    // About 7.8 points from the press.
    move(t, itemCentre(2) + Vec2(6, 5));
    up(t);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_EQ(itemClicks, (std::vector<int>{1, 2}));

    // A drag that begins on item 0 scrolls: no selection, no click, the item is not left pressed.
    events.clear();
    // Kept as a fixed point, because itemCentre() follows the scroll and would shift under the
    // finger.
    Vec2 start = itemCentre(0);
    t = down(start);
    move(t, start + Vec2(-30, 0));
    EXPECT_TRUE(list->isScrolling());
    EXPECT_FALSE(list->getItem(0)->isHighlighted());
    // Goes on in steps of 30 to a total of -150.
    for (int i = 2; i <= 5; ++i) move(t, start + Vec2(-30.0f * i, 0));
    up(t);
    // The press had already reported SelectionBegan; taking over as a drag means no SelectionEnded
    // follows, so the selected index stays at 2.
    EXPECT_EQ(events, (std::vector<Fired>{{E::SelectionBegan, 0}}));
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_EQ(itemClicks, (std::vector<int>{1, 2}));
    // The finger went 150 points, so at most 10 may be lost before the scroll begins.
    EXPECT_LT(list->getScrollOffset(), -140.0f);  // followed the finger past the threshold

    // The list let go of the drag: the next tap selects again.
    settle();
    events.clear();
    // The centre is asked for after settling, since the glide has moved the tiles.
    tap(itemCentre(3));
    EXPECT_EQ(list->getCurSelectedIndex(), 3);
    EXPECT_EQ(itemClicks, (std::vector<int>{1, 2, 3}));
}

TEST_F(ListViewTest, DragOnTheEmptyBackgroundScrollsToo) {
    // Removed from the end backwards, so the first removal does not shift the index of the second.
    list->removeItem(5);
    list->removeItem(4);
    list->setItemsMargin(0);
    list->setContentSize(Size(300, 300));
    list->setPosition(250, 500);  // (100..400, 350..650); items are 100 high, centred
    // 400 points of items in 300: drag from the empty strip above the items.
    drag({350, 640}, {250, 640});
    // No frame has run since the release, so the offset comes from the drag alone; the tolerance
    // leaves room for what the threshold takes.
    EXPECT_NEAR(list->getScrollOffset(), -100.0f, 20.0f);
    EXPECT_TRUE(events.empty());
}

TEST_F(ListViewTest, BounceLetsTheListOverscrollAndSpringBack) {
    struct Case {
        bool bounce;
        float dx;  // drag distance (positive: towards the start, past the first item)
    };
    for (const Case c : {Case{true, 200}, Case{false, 200}, Case{true, -900}, Case{false, -900}}) {
        // Puts the list back at its start, because all four cases share it.
        list->setScrollOffset(0);
        list->setBounceEnabled(c.bounce);
        // Inside the list but below the tiles, which span y 450..550, so the drag begins on the
        // background.
        Vec2 start(250, 420);
        Touch* t = down(start);
        for (int i = 1; i <= 20; ++i) move(t, start + Vec2(c.dx * i / 20.0f, 0));
        // Dragging right runs past the first item and left past the last. The range is 350, so a
        // drag of -900 goes well beyond it.
        const float end = c.dx > 0 ? list->getMaxScrollOffset() : list->getMinScrollOffset();
        float during = list->getScrollOffset();
        if (c.bounce) {
            EXPECT_GT(std::fabs(during - end), 20.0f) << c.bounce << " " << c.dx;  // past the end
            EXPECT_LT(std::fabs(during - end), std::fabs(c.dx));                   // at reduced speed
        } else {
            // Without bounce the offset is already held at the end during the drag, not pulled
            // back after it.
            EXPECT_FLOAT_EQ(during, end) << c.dx;
        }
        up(t);
        settle();
        // An exact comparison: the spring has to finish on the limit itself, not merely near it.
        EXPECT_FLOAT_EQ(list->getScrollOffset(), end) << c.bounce << " " << c.dx;
        EXPECT_FALSE(list->isSettling());
    }
}

TEST_F(ListViewTest, ReleaseGlidesOnAndStopsAtTheEnd) {
    list->setBounceEnabled(true);
    Vec2 start(350, 420);
    Touch* t = down(start);
    // Five moves of 20 points give the list a speed to carry on with after the release.
    for (int i = 1; i <= 5; ++i) move(t, start + Vec2(-20.0f * i, 0));
    up(t);
    float released = list->getScrollOffset();
    director()->step(FRAME);
    EXPECT_LT(list->getScrollOffset(), released);  // still moving the way it was dragged
    settle();
    // The glide has to stay within the scroll range, from -350 to 0.
    EXPECT_GE(list->getScrollOffset(), list->getMinScrollOffset());
    EXPECT_LE(list->getScrollOffset(), 0.0f);
    EXPECT_FALSE(list->isSettling());
}

TEST_F(ListViewTest, ItemsScrolledOutOfTheListTakeNoTouch) {
    // Item 4 starts at x = 440 + 100 = 540 in design space, outside the list (100..400).
    Vec2 hidden = itemCentre(4);
    // Its centre is at 540 + 50 = 590; if the layout changed and brought it into view, the checks
    // below would prove nothing.
    ASSERT_GT(hidden.x, 400.0f);
    tap(hidden);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(itemClicks.empty());
    list->setScrollOffset(list->getMinScrollOffset());
    // At offset -350 tile 4 spans 90..190 inside the list, so its centre is now at x = 240.
    tap(itemCentre(4));
    EXPECT_EQ(list->getCurSelectedIndex(), 4);
}

TEST_F(ListViewTest, RemovingItemsKeepsIndicesAndLayoutRight) {
    tap(itemCentre(2));
    ASSERT_EQ(list->getCurSelectedIndex(), 2);
    list->removeItem(0);
    // The selection follows the tile, not the number: old tile 2 is now tile 1.
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_FLOAT_EQ(list->getItem(0)->getPositionX(), 50.0f);
    Widget* removed = list->getItem(1);
    list->removeItem(1);
    // Removing the selected tile itself clears the selection instead of passing it to the
    // neighbour.
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getIndex(removed), -1);
    list->removeAllItems();
    EXPECT_EQ(list->getItems().size(), 0u);
    // The formula would give 300 - 0, a positive offset, so an empty list has its minimum held at
    // 0.
    EXPECT_FLOAT_EQ(list->getMinScrollOffset(), 0.0f);
    EXPECT_EQ(list->getItem(0), nullptr);
}

TEST_F(ListViewTest, ItemRemovedWhileTouchedLetsTheListGo) {
    Touch* t = down(itemCentre(1));
    list->removeItem(1);  // the tile dies with its listener; the touch ends nowhere
    move(t, itemCentre(0) + Vec2(-40, 0));
    up(t);
    // Index 2 now means the tile that was number 3, since the ones after the removed tile moved
    // up.
    tap(itemCentre(2));
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    // A drag on the list itself survives the removal of an item it is not on.
    Vec2 start(350, 420);
    t = down(start);
    move(t, start + Vec2(-30, 0));
    // Five tiles remain, so index 4 is the last. The relayout it causes must not end the drag.
    list->removeItem(4);
    move(t, start + Vec2(-60, 0));
    EXPECT_TRUE(list->isScrolling());
    up(t);
}

TEST_F(ListViewTest, ScaledListKeepsTheThresholdInScreenPoints) {
    list->setScale(1.5f);  // the game scales its lists by the layout unit
    list->setBounceEnabled(true);
    Vec2 c = itemCentre(0);
    Touch* t = down(c);
    // 8 screen points are only about 5.3 units inside a list scaled by 1.5.
    move(t, c + Vec2(8, 0));
    EXPECT_FALSE(list->isScrolling());
    // Measured from the press, not from the previous move: 30 screen points, or 20 list units.
    move(t, c + Vec2(-30, 0));
    EXPECT_TRUE(list->isScrolling());
    up(t);
    EXPECT_TRUE(itemClicks.empty());
}

TEST_F(ListViewTest, NineSliceBackgroundKeepsCornersAndStretchesTheMiddle) {
    ASSERT_TRUE(list->setBackGroundImage("tile.png", TextureSource::SpriteFrame));
    list->setBackGroundImageScale9Enabled(true);
    NineSliceImage* bg = list->getBackGroundImage();
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->getQuads().size(), 9u);
    // Corners keep a third of the 100-pixel picture; the centre takes the rest of 300 x 200.
    const Quad& bottomLeft = bg->getQuads()[6];
    EXPECT_NEAR(bottomLeft.topRight.position.x - bottomLeft.bottomLeft.position.x, 100.0f / 3, 1e-3);
    const Quad& centre = bg->getQuads()[4];
    // 300 less two corners of 33.3 leaves about 233.3 points.
    EXPECT_NEAR(centre.topRight.position.x - centre.bottomLeft.position.x, 300.0f - 200.0f / 3, 1e-3);
    // The centre still samples the middle third of the picture, which is what stretches it.
    EXPECT_NEAR(centre.topRight.texCoord.x - centre.topLeft.texCoord.x, 1.0f / 3, 1e-5);
    list->setBackGroundImageScale9Enabled(false);
    EXPECT_EQ(bg->getQuads().size(), 1u);
    EXPECT_FALSE(list->setBackGroundImage("missing.png", TextureSource::SpriteFrame));
}

TEST(NineSliceImageTest, RotatedFrameAndTinySizes) {
    Image image;
    image.initFilled(64, 64, 255, 255, 255, 255);
    Texture2D* texture = Texture2D::createWithImage(image);
    // A 30 x 20 picture turned clockwise in the atlas at (10, 10): it covers 20 x 30 texels.
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(10, 10, 30, 20), true, Vec2(0, 0), Size(30, 20));
    NineSliceImage* n = NineSliceImage::create();
    n->setPicture(frame);
    // The size is that of the upright picture, not of the 20 x 30 area it takes in the atlas.
    EXPECT_EQ(n->getContentSize(), Size(30, 20));
    n->setSlicingEnabled(false);
    const Quad& q = n->getQuads()[0];
    // The picture's top-left is the region's top-right, its bottom-left the region's top-left.
    EXPECT_NEAR(q.topLeft.texCoord.x, 30.0f / 64, 1e-5);
    // The area spans x 10..30 and y 10..40, so the picture's top-left reads texel (30, 10), its
    // bottom-left (10, 10) and its bottom-right (10, 40).
    EXPECT_NEAR(q.topLeft.texCoord.y, 10.0f / 64, 1e-5);
    EXPECT_NEAR(q.bottomLeft.texCoord.x, 10.0f / 64, 1e-5);
    EXPECT_NEAR(q.bottomRight.texCoord.y, 40.0f / 64, 1e-5);
    // Smaller than its corners: they shrink to fit, nothing turns inside out.
    n->setSlicingEnabled(true);
    // Corners of a third of 30 x 20 would need 20 x 13.3 for two side by side, far more than 6 x
    // 4.
    n->setContentSize(Size(6, 4));
    for (const Quad& s : n->getQuads()) {
        EXPECT_GE(s.topRight.position.x, s.bottomLeft.position.x);
        EXPECT_GE(s.topRight.position.y, s.bottomLeft.position.y);
        EXPECT_LE(s.topRight.position.x, 6.0f);
    }
    // This test has no fixture to clean up after it, so it empties the pool itself.
    AutoreleasePool::getInstance().drain();
}

TEST_F(WidgetTest, LayoutLinesChildrenUpAndShowsItsColour) {
    Layout* row = Layout::create();
    row->setContentSize(Size(300, 100));
    row->setLayoutType(Layout::Type::Horizontal);
    row->setSpacing(10);
    ImageView* a = ImageView::create("btn_n.png", TextureSource::SpriteFrame);
    ImageView* b = ImageView::create("big.png", TextureSource::SpriteFrame);
    row->addChild(a);
    row->addChild(b);
    row->doLayout();
    // The first child takes x 0..40, so its centre is at 20; y is half the row's height of 100.
    EXPECT_EQ(a->getPosition(), Vec2(20, 50));
    // Starts after the first child and the gap, at 50, and adds half of its own width of 80.
    EXPECT_EQ(b->getPosition(), Vec2(40 + 10 + 40, 50));
    row->setBackGroundColor(Color3B(10, 20, 30), 128);
    ASSERT_NE(row->getBackGroundLayer(), nullptr);
    EXPECT_EQ(row->getBackGroundLayer()->getContentSize(), Size(300, 100));
    row->doLayout();  // the background stays put
    EXPECT_EQ(a->getPosition(), Vec2(20, 50));
    row->setBackGroundColor(Color3B(0, 0, 0), 0);
    // An opacity of 0 takes the layer away instead of keeping an invisible one.
    EXPECT_EQ(row->getBackGroundLayer(), nullptr);
    // A layout takes no touches by default, which is why the list tiles switch them on explicitly.
    EXPECT_FALSE(row->isTouchEnabled());
    AutoreleasePool::getInstance().drain();
}

TEST_F(WidgetTest, OpacityCascadesFromAPanelToTheButtonPictures) {
    Node* panel = Node::create();
    // Switched on for the panel alone; the button has to hand the opacity on to its renderer by
    // itself.
    panel->setCascadeOpacityEnabled(true);
    scene->addChild(panel);
    ImageButton* b = ImageButton::create("btn_n.png", "", "", TextureSource::SpriteFrame);
    panel->addChild(b);
    panel->setOpacity(0);
    EXPECT_EQ(b->getNormalRenderer()->getDisplayedOpacity(), 0);
    panel->setOpacity(255);
    EXPECT_EQ(b->getNormalRenderer()->getDisplayedOpacity(), 255);
}

}  // namespace
