// The rainbow skill button: the charge it starts with, the thresholds of the move events, the
// stored value, and which touches it claims.
#include "runner/SkillButton.h"

#include "core/GameConstants.h"
#include "effects/HueSprite.h"
#include "tests/game/runner/HudTestSupport.h"

#include "engine/core/EventListener.h"
#include "engine/scene2d/ProgressTimer.h"

namespace {

// The tests drive the button through the store and the shared event dispatcher. Move events reach
// a button while it is in the scene, so a test that builds several takes each one out before
// building the next.
class SkillButtonTest : public hudtest::HudTest {
protected:
    /// A button built from the stored best level and charge, in the scene, its grow-in finished.
    SkillButton* build(const char* best, const char* charge) {
        // Both keys must be written before create, because the button takes its starting value
        // from them.
        store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, best);
        store().setString(KEY_RAINBOW_VALUE, charge);
        SkillButton* button = SkillButton::create("btn_skill_normal.png", "btn_skill_mask.png", "btn_skill_color.png");
        // create returns null when an image is missing, so the child is added only if there is one
        // and the caller checks the returned pointer.
        if (button) m_scene->addChild(button);
        stepSeconds(0.6f);
        return button;
    }
    // The two event helpers are static so that a case table can hold them as plain function
    // pointers.
    static void rowEvent() { dispatcher()->dispatchCustomEvent(EVENT_RAINBOW_ROW_VALUE_CHANGE); }
    static void columnEvent() { dispatcher()->dispatchCustomEvent(EVENT_RAINBOW_COLUMN_VALUE_CHANGE); }
    static int readySounds(const std::vector<std::string>& files) {
        return static_cast<int>(std::count(files.begin(), files.end(), "rainbowmodeok.wav"));
    }
};

// A stored charge too large for a float read as infinity and was written back as "inf", which
// reads as 0 next time: the charge is held finite and never above full.
TEST_F(SkillButtonTest, AHugeOrNonNumericStoredChargeIsStoredBackFiniteAndFull) {
    // The first two texts exceed the largest float, about 3.4e38, and the other two name values
    // that are not finite. The best level is 3 because at level 0 the stored charge would be
    // ignored.
    for (const char* charge : {"1e300", "99999999999999999999999999999999999999999999.0", "inf", "nan"}) {
        SkillButton* button = build("3", charge);
        ASSERT_NE(button, nullptr) << charge;
        button->saveRainbowValue();
        const std::string stored = store().getString(KEY_RAINBOW_VALUE);
        EXPECT_EQ(stored.find("inf"), std::string::npos) << charge << " -> " << stored;
        EXPECT_LE(store().getFloat(KEY_RAINBOW_VALUE), SkillButton::kFullValue) << charge;
        // Together with the upper bound this also rules out a value that reads as NaN, since NaN
        // fails both comparisons.
        EXPECT_GE(store().getFloat(KEY_RAINBOW_VALUE), 0.0f) << charge << " -> " << stored;
        button->removeFromParent();
    }
}

// With a best level of 0 or an empty one the button starts at 75 whatever charge is stored. Above
// 0 the stored charge counts, and an empty charge reads as 0. Even 74, already under the threshold
// of 75, leaves the button not ready, because readiness is decided when a move event arrives.
TEST_F(SkillButtonTest, StartsFromTheStoredChargeOnceTheBestLevelIsAboveZero) {
    struct Case {
        const char* best;
        const char* charge;
        float value;
    } cases[] = {{"0", "90.0000000", 75.0f}, {"", "90.0000000", 75.0f}, {"3", "82.5000000", 82.5f},
                 {"3", "", 0.0f},          {"1", "74.0000000", 74.0f}};
    for (const Case& c : cases) {
        SkillButton* button = build(c.best, c.charge);
        ASSERT_NE(button, nullptr);
        EXPECT_FLOAT_EQ(button->getValue(), c.value) << "best [" << c.best << "] charge [" << c.charge << "]";
        EXPECT_FALSE(button->isReady()) << "not ready before the first move, whatever the value";
        EXPECT_FLOAT_EQ(button->getProgressTimer()->getPercentage(), std::max(c.value, 0.0f));
        button->removeFromParent();
    }
}

TEST_F(SkillButtonTest, BuiltAsTheHudShowsIt) {
    SkillButton* button = build("2", "100.0000000");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(dynamic_cast<HueSprite*>(button->getFace()), nullptr);
    const auto& children = button->getContainer()->getChildren();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], button->getFace()) << "drawn first: face, ring, progress, cover";
    EXPECT_EQ(children[1], button->getRing());
    EXPECT_EQ(children[2], button->getProgressTimer());
    EXPECT_EQ(children[3], button->getCover());
    // Face and cover centred in the ring, which is a tenth wider than the face.
    EXPECT_EQ(button->getFace()->getAnchorPoint(), hop::Vec2(0.5f, 0.5f));
    EXPECT_EQ(button->getCover()->getAnchorPoint(), hop::Vec2(0.5f, 0.5f));
    // The content size does not include the node's own scale, so the ring's width has to be
    // multiplied by it before it is compared with the face.
    EXPECT_NEAR(button->getRing()->getContentSize().width * button->getRing()->getScale(),
                1.1f * button->getFace()->getContentSize().width, 0.01f);
    EXPECT_EQ(button->getRing()->getOpacity(), 200);
    EXPECT_TRUE(button->getProgressTimer()->isReverseDirection());
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), SkillButton::kRestScale) << "grown from 0.3 to 0.7";
    const float angle = button->getRing()->getRotation();
    stepSeconds(0.5f);
    EXPECT_NEAR(button->getRing()->getRotation() - angle, 90.0f, 2.0f) << "180 degrees a second";

    // One missing image, whether the first or the third, makes the whole creation fail instead of
    // giving a button without that part.
    EXPECT_EQ(SkillButton::create("no_such_frame.png", "btn_skill_mask.png", "btn_skill_color.png"), nullptr);
    EXPECT_EQ(SkillButton::create("btn_skill_normal.png", "btn_skill_mask.png", "no_such_ring.png"), nullptr);
}

// A row event takes 0.2 off the charge and a column event 0.5, and the button becomes ready at 75
// or below. From 75.3 the first row event gives 75.1, not ready, and the second 74.9, ready. A
// column and a row event then take off 0.7 more, leaving 74.2.
TEST_F(SkillButtonTest, ReadyAtSeventyFiveWithTheSoundOnce) {
    SkillButton* button = build("1", "75.3000000");
    ASSERT_NE(button, nullptr);
    // The mark is taken after the button is built, so only sounds from the moves below are
    // counted.
    const int mark = markSounds();
    rowEvent();
    EXPECT_NEAR(button->getValue(), 75.1f, 1e-4f);
    EXPECT_FALSE(button->isReady());
    EXPECT_NEAR(button->getProgressTimer()->getPercentage(), 75.1f, 1e-4f);
    rowEvent();
    EXPECT_NEAR(button->getValue(), 74.9f, 1e-4f);
    EXPECT_TRUE(button->isReady());
    columnEvent();
    rowEvent();
    EXPECT_NEAR(button->getValue(), 74.2f, 1e-4f) << "no lower bound: it keeps falling";
    EXPECT_EQ(readySounds(soundsSince(mark)), 1) << "the ready sound plays once";

    // Readiness is set at once by the event, but the growth and the fade of the cover take time,
    // so they are checked after this wait.
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), SkillButton::kReadyScale);
    EXPECT_EQ(button->getCover()->getOpacity(), 0) << "the cover has faded out";
}

// The way from 100 down to 75 is 25 units: 25 / 0.2 = 125 row events or 25 / 0.5 = 50 column
// events. Rounding that builds up over the many small steps must not put readiness off by a hop.
TEST_F(SkillButtonTest, FromFullOneHundredTwentyFiveForwardOrFiftySideHopsMakeItReady) {
    struct Case {
        void (*event)();
        int hops;
    } cases[] = {{&SkillButtonTest::rowEvent, 125}, {&SkillButtonTest::columnEvent, 50}};
    for (const Case& c : cases) {
        SkillButton* button = build("4", "100.0000000");
        ASSERT_NE(button, nullptr);
        // The count starts at 1 to stop one event short, so that the next single event has to be
        // the one that crosses the threshold.
        for (int i = 1; i < c.hops; ++i) c.event();
        EXPECT_FALSE(button->isReady()) << c.hops - 1 << " hops";
        c.event();
        EXPECT_TRUE(button->isReady()) << c.hops << " hops";
        EXPECT_FLOAT_EQ(button->getValue(), 75.0f);
        button->removeFromParent();
    }
}

// Three column events take 1.5 off 80. The text is compared exactly, so the seven decimals are
// part of the stored format, and the second button must read that same text back as 78.5.
TEST_F(SkillButtonTest, TheChargeIsStoredAsFloatTextAndReadBack) {
    SkillButton* button = build("2", "80.0000000");
    ASSERT_NE(button, nullptr);
    for (int i = 0; i < 3; ++i) columnEvent();
    button->saveRainbowValue();
    EXPECT_EQ(store().getString(KEY_RAINBOW_VALUE), "78.5000000");
    button->removeFromParent();
    SkillButton* next = build("2", store().getString(KEY_RAINBOW_VALUE).c_str());
    EXPECT_FLOAT_EQ(next->getValue(), 78.5f) << "the next run starts where this one was lost";
}

TEST_F(SkillButtonTest, ATouchOnTheReadyFaceSpendsTheChargeAndOthersReachTheTrack) {
    SkillButton* button = build("0", "");
    ASSERT_NE(button, nullptr);
    int below = 0;
    // This listener takes the place of the terrain layer and counts the touches that the button
    // lets through.
    auto* track = hop::EventListenerTouchOneByOne::create();
    track->onTouchBegan = [&below](hop::Touch*, hop::Event*) {
        ++below;
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(track, 10);
    const hop::Vec2 onFace(20, 20);
    const hop::Vec2 offFace(400, 400);

    tap(onFace);
    EXPECT_EQ(below, 0) << "a touch on the face is claimed even when not ready";
    EXPECT_FLOAT_EQ(button->getValue(), 75.0f) << "and changes nothing";

    // The button starts at exactly 75 and still needs one move event before it is ready. This one
    // brings it to 74.5.
    columnEvent();
    ASSERT_TRUE(button->isReady());
    tap(offFace);
    EXPECT_EQ(below, 1) << "a touch off the face goes on to the terrain layer";
    EXPECT_TRUE(button->isReady());

    // No run is built here: the rainbow request does nothing, the charge is spent all the same.
    tap(onFace);
    EXPECT_EQ(below, 1);
    EXPECT_FALSE(button->isReady());
    EXPECT_FLOAT_EQ(button->getValue(), 100.0f);
    EXPECT_FLOAT_EQ(button->getProgressTimer()->getPercentage(), 100.0f);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), SkillButton::kRestScale);
    EXPECT_EQ(button->getCover()->getOpacity(), 255) << "the cover is back";
}

TEST_F(SkillButtonTest, HearsNoMovesOnceItHasLeftTheScene) {
    SkillButton* button = build("2", "90.0000000");
    ASSERT_NE(button, nullptr);
    // The reference keeps the button alive after it leaves its parent, so its value can still be
    // read below.
    hop::RefPtr<SkillButton> keep(button);
    button->removeFromParent();
    rowEvent();
    columnEvent();
    EXPECT_FLOAT_EQ(button->getValue(), 90.0f);
    // An unchanged value alone could mean that the events were heard and ignored. These checks
    // show that the listeners themselves are gone.
    EXPECT_FALSE(dispatcher()->hasCustomEventListeners(EVENT_RAINBOW_ROW_VALUE_CHANGE));
    EXPECT_FALSE(dispatcher()->hasCustomEventListeners(EVENT_RAINBOW_COLUMN_VALUE_CHANGE));
}

}  // namespace
