// Walks the 2D node tree of the running scene and reports what a player would see spill over: a
// label or picture crossing its panel's inner edge, a label running over another label or a
// picture it does not sit on, a popup's panel cutting a picture of the screen beneath it in half,
// and anything leaving the screen.
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace hop {
class Node;
}

namespace layoutcheck {

/// One thing drawn in 2D, with its box in design coordinates.
struct Item {
    hop::Node* node = nullptr;
    bool label = false;  ///< a bitmap or text label (otherwise a picture)
    hop::Rect box;
    int group = 0;       ///< 0 the screen and the info layer, k the k-th open popup from the bottom
    std::string name;    ///< what the report calls it: the picture's name or the label's text
    bool inList = false; ///< inside a scrolling list, which clips it to its window
};

/// The things the player sees now, grouped by screen and popup.
std::vector<Item> collect();

/// Every fault of the frame, one line each, prefixed with `where`; empty when all is well.
std::vector<std::string> check(const std::string& where);

/// The inner edge of a popup's panel picture: the painted frame and the banner's shadow inside
/// its box (in the picture's own pixels), scaled as the panel is shown.
hop::Rect panelInner(const hop::Rect& panel, float scale);

}  // namespace layoutcheck
