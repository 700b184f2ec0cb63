// The info layer: what it shows when built, how it answers its three events, and that it hears
// nothing once it has left the scene.
#include "ui/GameInfoUI.h"

#include "core/GameConstants.h"
#include "tests/game/core/GameTestSupport.h"

#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"

namespace {

// Writes values to the store, builds the layer and reads its labels, icons and sub-layers back.
// After the build, new values reach the layer in two steps: the store is written first, then an
// event is dispatched. The events are sent here without data, so the order matters: a dispatch
// before the write would show the old text. The layer hears them only while it is in the scene,
// which is why build() adds it there.
class GameInfoUITest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The icons take their pictures from this sheet. It is loaded again for each test, so a
        // test may empty the frame cache without harm to the next one. A failed load ends the test
        // before its body runs.
        ASSERT_TRUE(loadSheet("common_ui.plist"));
    }
    // Returns null when create() fails, so callers assert the result before they use it. The frame
    // stepped here lets the layer settle in the scene before anything is read.
    GameInfoUI* build() {
        GameInfoUI* info = GameInfoUI::create();
        if (info) m_scene->addChild(info);
        stepFrames(1);
        return info;
    }
};

TEST_F(GameInfoUITest, BuiltFromTheStoreWithEveryPartInPlace) {
    struct Case {
        const char* gold;
        // At build time the stored gold goes through a number: "12abc" keeps its leading digits
        // and shows 12, and "abc" has none and shows 0.
        const char* shown;
    } cases[] = {{"250", "250"}, {"12abc", "12"}, {"abc", "0"}, {"", "0"}};
    for (const Case& c : cases) {
        store().setString(KEY_USER_GOLD_NUM, c.gold);
        store().setString(KEY_USER_HEART_NUM, "4");
        GameInfoUI* info = build();
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->getGoldLabel(), nullptr);
        EXPECT_EQ(info->getGoldLabel()->getString(), c.shown) << "stored [" << c.gold << "]";
        EXPECT_EQ(info->getHeartLabel()->getString(), "4");
        // Takes this round's layer out, so the next round builds a fresh one from the new store
        // values.
        info->removeFromParent();
    }
    store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "7");
    store().setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "2");
    GameInfoUI* info = build();
    EXPECT_EQ(info->getBestLabel()->getString(), "7");
    EXPECT_EQ(info->getCurrentLabel()->getString(), "2");
    EXPECT_TRUE(info->getBestLayer()->isVisible());
    EXPECT_TRUE(info->getCurrentLayer()->isVisible());

    // Layout in the visible size (960 x 1920, s = 1.5).
    const float s = 1.5f;
    // With s = 1.5 this is (105, 1824).
    EXPECT_EQ(info->getGoldIcon()->getPosition(), hop::Vec2(70 * s, 0.95f * 1920));
    const float g = info->getGoldIcon()->getContentSize().height * s;
    // The heart hangs below the gold icon by that icon's scaled height and a gap of 5 * 1.5 = 7.5,
    // so its y is 1816.5 - g.
    EXPECT_NEAR(info->getHeartIcon()->getPositionY(), 0.95f * 1920 - g - 5 * s, 1e-3f);
    EXPECT_EQ(info->getGoldLabel()->getAnchorPoint(), hop::Vec2(0, 0.5f));
    EXPECT_EQ(info->getGoldLabel()->getPosition(), hop::Vec2(0.15f * 960, 0.95f * 1920 + 5 * s));
    // Anchored at its right edge, so a longer number grows to the left.
    EXPECT_EQ(info->getCurrentLabel()->getAnchorPoint(), hop::Vec2(1, 0.5f));
    EXPECT_FLOAT_EQ(info->getGoldIcon()->getScale(), s);

    // One flag switches both level layers, the best as well as the current.
    info->setCurrentLayerVisible(false);
    EXPECT_FALSE(info->getBestLayer()->isVisible());
    EXPECT_FALSE(info->getCurrentLayer()->isVisible());
}

TEST_F(GameInfoUITest, WalletEventsShowTheStoredTextEvenWhileHidden) {
    store().setString(KEY_USER_GOLD_NUM, "10");
    store().setString(KEY_USER_HEART_NUM, "1");
    GameInfoUI* info = build();
    ASSERT_NE(info, nullptr);
    info->setVisible(false);
    info->getHeartIcon()->setVisible(false);

    // Unlike the build, the event does not parse the text: "35x" stays "35x", where building from
    // "12abc" gave "12".
    store().setString(KEY_USER_GOLD_NUM, "35x");
    dispatcher()->dispatchCustomEvent(EVENT_GOLD_CHANGE);
    EXPECT_EQ(info->getGoldLabel()->getString(), "35x") << "the stored text unchanged";
    EXPECT_EQ(info->getGoldIcon()->getNumberOfRunningActions(), 1u) << "the gold icon hops";
    // A quarter of a second is enough for the hop to end. It must bring the icon back to exactly x
    // = 70 * 1.5 = 105, or repeated events would make it drift.
    stepSeconds(0.25f);
    EXPECT_EQ(info->getGoldIcon()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(info->getGoldIcon()->getPosition(), hop::Vec2(105, 0.95f * 1920)) << "back where it was";

    store().setString(KEY_USER_HEART_NUM, "3");
    dispatcher()->dispatchCustomEvent(EVENT_HEART_CHANGE);
    EXPECT_EQ(info->getHeartLabel()->getString(), "3");
    // The heart event also turns its icon visible again, after the test hid it above.
    EXPECT_TRUE(info->getHeartIcon()->isVisible());
    EXPECT_EQ(info->getHeartIcon()->getNumberOfRunningActions(), 1u);
}

TEST_F(GameInfoUITest, BestLevelFollowsOnlyWhenTheCurrentReachesIt) {
    GameInfoUI* info = build();
    ASSERT_NE(info, nullptr);
    struct Case {
        const char* current;
        const char* best;
        const char* currentShown;
        const char* bestShown;
    } cases[] = {{"3", "5", "3", "before"}, {"6", "6", "6", "6"}, {"9", "8", "9", "8"}};
    for (const Case& c : cases) {
        // A marker no level can produce, so an untouched label is told apart from one rewritten
        // with the same number.
        info->getBestLabel()->setString("before");
        store().setString(KEY_LAST_REACH_DIFFICULT_LEVEL, c.current);
        store().setString(KEY_MAX_REACH_DIFFICULT_LEVEL, c.best);
        dispatcher()->dispatchCustomEvent(EVENT_MAX_DISTANCE_CHANGE);
        EXPECT_EQ(info->getCurrentLabel()->getString(), c.currentShown) << c.current << "/" << c.best;
        EXPECT_EQ(info->getBestLabel()->getString(), c.bestShown) << c.current << "/" << c.best;
    }
}

TEST_F(GameInfoUITest, ListensOnlyWhileInTheScene) {
    // This reference keeps the layer alive after removeFromParent(), so its label can still be
    // read at the end.
    hop::RefPtr<GameInfoUI> info(GameInfoUI::create());
    ASSERT_TRUE(info);
    EXPECT_FALSE(dispatcher()->hasCustomEventListeners(EVENT_GOLD_CHANGE)) << "not before it enters";
    m_scene->addChild(info.get());
    for (const char* name : {EVENT_MAX_DISTANCE_CHANGE, EVENT_GOLD_CHANGE, EVENT_HEART_CHANGE})
        EXPECT_TRUE(dispatcher()->hasCustomEventListeners(name)) << name;
    info->removeFromParent();
    for (const char* name : {EVENT_MAX_DISTANCE_CHANGE, EVENT_GOLD_CHANGE, EVENT_HEART_CHANGE})
        EXPECT_FALSE(dispatcher()->hasCustomEventListeners(name)) << name;
    store().setString(KEY_USER_GOLD_NUM, "999");
    dispatcher()->dispatchCustomEvent(EVENT_GOLD_CHANGE);
    EXPECT_NE(info->getGoldLabel()->getString(), "999");
}

TEST_F(GameInfoUITest, MissingPicturesAreLeftOutNotFatal) {
    hop::SpriteFrameCache::getInstance().clear();
    GameInfoUI* info = build();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getGoldIcon(), nullptr);
    EXPECT_TRUE(m_log.contains("GameInfoUI: no picture [ui_gold.png]; left out"));
    // Both handlers must cope with icons that were never made; the labels do not depend on the
    // pictures.
    dispatcher()->dispatchCustomEvent(EVENT_GOLD_CHANGE);
    dispatcher()->dispatchCustomEvent(EVENT_HEART_CHANGE);
    EXPECT_NE(info->getGoldLabel(), nullptr);
}

}  // namespace
