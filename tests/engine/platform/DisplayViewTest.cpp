// Show-all letterboxing and the window, design and view coordinate spaces.
#include "engine/platform/DisplayView.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayView, ShowAllKeepsTheWholeDesignAreaWithBorders) {
    struct Case {
        hop::Size frame;
        float scale;
        hop::Rect viewport;
    };
    const Case cases[] = {
        {{540, 1080}, 0.5625f, {0, 0, 540, 1080}},   // the same 1:2 aspect: no border
        {{1080, 1080}, 0.5625f, {270, 0, 540, 1080}},  // wider: bars left and right
        {{480, 1920}, 0.5f, {0, 480, 480, 960}},     // taller: bars top and bottom
    };
    for (const Case& c : cases) {
        hop::DisplayView view("test", c.frame, hop::Size(960, 1920));
        EXPECT_FLOAT_EQ(view.getScale(), c.scale);
        EXPECT_EQ(view.getViewport(), c.viewport) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(view.getVisibleRect(), hop::Rect(0, 0, 960, 1920));
    }
}

TEST(DisplayView, WindowPointsBecomeDesignPointsWithTheOriginBottomLeft) {
    hop::DisplayView view("test", hop::Size(1080, 1080), hop::Size(960, 1920));  // bars of 270 px each side
    struct Case {
        hop::Vec2 window;
        hop::Vec2 design;
    };
    const Case cases[] = {
        {{270, 0}, {0, 1920}},      // top-left of the design area
        {{810, 1080}, {960, 0}},    // bottom-right
        {{540, 540}, {480, 960}},   // centre
        {{0, 540}, {-480, 960}},    // in the left border: outside the design area
    };
    for (const Case& c : cases) {
        hop::Vec2 design = view.windowToDesign(c.window);
        EXPECT_NEAR(design.x, c.design.x, 1e-3f);
        EXPECT_NEAR(design.y, c.design.y, 1e-3f);
        hop::Vec2 back = view.designToWindow(design);
        EXPECT_NEAR(back.x, c.window.x, 1e-3f);
        EXPECT_NEAR(back.y, c.window.y, 1e-3f);
    }
    EXPECT_EQ(view.designToView(hop::Vec2(100, 1900)), hop::Vec2(100, 20)) << "view space is top-left";
}

TEST(DisplayView, ResizingMovesTheViewportAndTellsTheListener) {
    hop::DisplayView view("test", hop::Size(540, 1080), hop::Size(960, 1920));
    int changes = 0;
    view.setChangeListener([&] { ++changes; });
    view.setFrameSize(hop::Size(1080, 1080));
    EXPECT_EQ(view.getViewport(), hop::Rect(270, 0, 540, 1080));
    view.setDesignResolution(hop::Size(480, 960), hop::DisplayView::Policy::ShowAll);
    EXPECT_FLOAT_EQ(view.getScale(), 1.125f);
    EXPECT_EQ(changes, 2);
    view.setFrameSize(hop::Size(0, 0));  // minimised: no division by zero
    EXPECT_FLOAT_EQ(view.getScale(), 1.0f);
}

}  // namespace
