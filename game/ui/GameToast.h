// The game's toast: a short message in the game's font on a rounded card, over every screen.
#pragma once

#include <string>

namespace hop {
class Node;
}

/// The host bridge shows and times the toast (two seconds, over the HUD and every popup, through
/// a paused run); this is what it looks like on every host, once install() has run.
class GameToast {
public:
    /// Frame of the card, in the shared sheet "common_ui".
    static constexpr const char* kPanelFrame = "toast_panel.png";

    /// The node of a toast: the card ("toast_panel.png" in nine parts) around the text in the
    /// game's font, wrapped within 80 % of the screen's width. Null (logged) when the card's frame
    /// or every font is missing: the host's plain panel shows instead.
    static hop::Node* create(const std::string& text);
    /// Makes the host bridge draw every toast with create().
    static void install();
};
