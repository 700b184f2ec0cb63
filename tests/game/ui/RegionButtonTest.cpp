// The region button's hit test: the area grows right and up from the lower-left corner, edges
// included; with no extra size it is the image button's; real taps in the extra area click it.
#include "ui/RegionButton.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/render/Image.h"

namespace {

// Draws a white 40 x 40 picture, builds buttons from it and probes their touch area in three ways:
// with single points, by comparison with a plain image button over a grid, and with real taps.
// place() puts each button where its lower-left corner is (300, 300), so the tests can write
// points as that corner plus a local offset.
class RegionButtonTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        hop::Image square;
        square.initFilled(40, 40, 255, 255, 255, 255);
        m_picture = (m_dir / "square40.png").string();
        ASSERT_TRUE(square.saveToFile(m_picture));
    }
    // A button whose lower-left corner sits at (300, 300) in the world.
    template <typename Button>
    Button* place(Button* button) {
        // Half of the 40 x 40 picture is 20, so the corner lies at 320 - 20 = 300. The sum holds
        // for this picture size only.
        button->setPosition(hop::Vec2(320, 320));  // anchor in the middle
        m_scene->addChild(button);
        return button;
    }
    std::string m_picture;
};

TEST_F(RegionButtonTest, AreaGrowsToTheRightAndUpwardsEdgesIncluded) {
    RegionButton* button = place(RegionButton::create(m_picture, "", ""));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), hop::Size(40, 40));
    EXPECT_EQ(button->getTouchRegionSize(), hop::Size(0, 0));
    // The extra size is added to the picture's own: 40 + 150 = 190 wide and 40 + 40 = 80 high.
    button->setTouchRegionSize(hop::Size(150, 40));
    const hop::Vec2 corner(300, 300);
    struct Case {
        hop::Vec2 local;
        // The far corner (190, 80) still hits, while one unit further, at 191 or 81, misses.
        // Nothing is added on the left or below, so -1 misses on either axis.
        bool hit;
    } cases[] = {{{180, 70}, true},  {{-1, 10}, false}, {{191, 10}, false}, {{0, 0}, true},
                 {{190, 80}, true},  {{190, 81}, false}, {{20, -1}, false},  {{100, 20}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(button->hitTest(corner + c.local), c.hit) << "local (" << c.local.x << ", " << c.local.y << ")";
}

TEST_F(RegionButtonTest, WithoutExtraSizeItHitsExactlyLikeTheImageButton) {
    RegionButton* region = place(RegionButton::create(m_picture, "", ""));
    hop::ImageButton* plain = place(hop::ImageButton::create(m_picture));
    ASSERT_TRUE(region && plain);
    // The grid starts 10 units outside the picture on every side. Steps of 2.5 land exactly on the
    // edges at 300 and 340, where the two tests would be likeliest to differ.
    for (float x = 290; x <= 350; x += 2.5f)
        for (float y = 290; y <= 350; y += 2.5f)
            EXPECT_EQ(region->hitTest(hop::Vec2(x, y)), plain->hitTest(hop::Vec2(x, y))) << x << "," << y;
}

TEST_F(RegionButtonTest, TapInTheExtraAreaClicksTheButton) {
    RegionButton* button = place(RegionButton::create(m_picture, "", ""));
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->addClickEventListener([&](hop::Widget*) { ++clicks; });
    // Local (180, 30) is outside the 40 x 40 picture but inside the 190 x 80 area set afterwards.
    tap(hop::Vec2(300 + 180, 300 + 30));
    EXPECT_EQ(clicks, 0) << "not before the region is set";
    button->setTouchRegionSize(hop::Size(150, 40));
    tap(hop::Vec2(300 + 180, 300 + 30));
    EXPECT_EQ(clicks, 1);
    tap(hop::Vec2(299, 310));
    EXPECT_EQ(clicks, 1) << "left of the picture is outside";
    EXPECT_EQ(RegionButton::create("no_such_picture.png", "", ""), nullptr);
}

}  // namespace
