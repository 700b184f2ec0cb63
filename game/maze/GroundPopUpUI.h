// What the four maze popups share: where their buttons lead (the next board, the run, the menu),
// and the layout of localised pictures on top of the popups' shared layout.
#pragma once

#include "ui/LayoutPopUpUI.h"

#include <functional>
#include <string>

namespace hop {
class BitmapLabel;
class ImageButton;
class Sprite;
}  // namespace hop

class GroundPopUpUI : public LayoutPopUpUI {
public:

    /// The level the popups rebuild: the stored progress, kept within the catalogue so that
    /// finishing the last level never rebuilds the first one.
    static int getRebuildLevel();
    /// Whether the maze was started from a run (mode 0) rather than from the menu.
    static bool isFromRun();
    /// Leaves the maze: back to the run, or to the menu.
    static void leaveMaze();
    /// Back to the run, or (menu) the stored level again, for real.
    static void retryLevelOrReturn();

protected:
    GroundPopUpUI() : LayoutPopUpUI("GroundPopUpUI") {}

    /// A button showing the localised picture of a key, at a fraction of the screen.
    hop::ImageButton* addButton(const char* key, float fx, float fy, std::function<void()> handler);
    /// A sprite frame of the loaded sheets centred at a fraction of the screen.
    hop::Sprite* addPicture(const std::string& frame, float fx, float fy);
    using LayoutPopUpUI::addPicture;
    /// A number in the number font whose right end is at a fraction of the screen.
    hop::BitmapLabel* addNumber(int value, float fx, float fy);
    /// Places a node at a fraction of the visible screen.
    void placeAt(hop::Node* node, float fx, float fy) const;
    /// Slides the popup out, then runs the callback (the popup is gone right after).
    void close(std::function<void()> callback);
};
