// What the start, pause and death popups share: content built each time the popup becomes active,
// laid out in fractions of the visible screen and scaled by s = W / 640.
#pragma once

#include "ui/BasePopUpUI.h"

#include <array>
#include <functional>
#include <string>

namespace hop {
class BitmapLabel;
class ImageButton;
class Sprite;
}  // namespace hop

class RunnerPopUpUI : public BasePopUpUI {
public:
    void onEnter() override;

    /// The stored hearts as an integer.
    static int getStoredHearts();
    /// Opens the shop on its heart page over this popup, at once (the run may be frozen).
    static void openHeartShop();
    /// Opens the shop on the page it starts with, at once.
    static void openShop();

protected:
    RunnerPopUpUI() = default;
    /// Fills the content root; called each time the popup becomes active, on an empty root.
    virtual void buildContent() = 0;

    /// The layout scale s = W / 640.
    static float getScale();
    /// The localised panel picture of a key at the screen centre; it becomes the content panel.
    hop::Sprite* addPanel(const char* key);
    /// A sprite frame at a fraction of the screen, with an anchor.
    hop::Sprite* addPicture(const std::string& frame, const hop::Vec2& anchor, float fx, float fy);
    /// A button of a normal and a pressed frame (pressed may be empty), centred at a point; its
    /// handler does nothing once the popup has begun to close.
    hop::ImageButton* addButton(const std::string& normal, const std::string& pressed, const hop::Vec2& position,
                                std::function<void()> handler);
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
};
