// What the start, pause and death popups share: the wallet and the shop they open, and rows of
// round buttons, on top of the popups' shared layout.
#pragma once

#include "ui/LayoutPopUpUI.h"

#include <array>
#include <functional>
#include <string>

namespace hop {
class BitmapLabel;
class ImageButton;
class Sprite;
}  // namespace hop

class RunnerPopUpUI : public LayoutPopUpUI {
public:

    /// The stored hearts as an integer.
    static int getStoredHearts();
    /// Opens the shop on its heart page over this popup, at once (the run may be frozen).
    static void openHeartShop();
    /// Opens the shop on the page it starts with, at once.
    static void openShop();

protected:
    RunnerPopUpUI() : LayoutPopUpUI("RunnerPopUpUI") {}

    /// The layout scale s = W / 640.
    static float getScale();
    /// One of the round buttons of a row.
    struct RowButton {
        const char* normal;
        const char* pressed;
        std::function<void()> handler;
    };
    /// Three round buttons in a row at height fy: the first at x = fx W, the second at
    /// x + h + 35 s, the third at x + 2 p + 70 s (h, p: the first and second buttons' widths × s).
    /// Returns them (null where a picture is missing).
    std::array<hop::ImageButton*, 3> addButtonRow(float fx, float fy, const RowButton (&buttons)[3]);
    /// A number in the number font, anchored at its middle-left, at a fraction of the screen.
    hop::BitmapLabel* addNumber(int value, float fx, float fy);
    using LayoutPopUpUI::addNumber;
};
