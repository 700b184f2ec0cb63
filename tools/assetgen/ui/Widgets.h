// Paints the pictures of the sprite sheets from their descriptions: buttons, panels, captions,
// tips, the title, count-down digits, icons and the skill button parts.
#pragma once

#include "Canvas.h"
#include "UiSource.h"

#include <string>
#include <vector>

namespace uigen {

/// One painted frame of a sprite sheet.
struct Frame {
    std::string name;   // the frame name the game asks for, "btn_pause_normal.png"
    std::string sheet;  // "common_ui", "main_ui", "game_ui", "ground_ui"
    std::string lang;   // "" for a picture shared by all languages, else the language code
    Surface image;
};

/// A localisation entry: the key maps to the frame in the table of the language.
struct LocalEntry {
    std::string key;
    std::string lang;
    std::string frame;
};

/// Draws a word letter by letter, each letter in the next colour of `colours`, tilted in turn,
/// with a thick outline; centred on (cx, cy) and shrunk to fit maxWidth.
void drawRainbowWord(cairo_t* cr, const std::string& text, std::vector<Rgba> colours, const Rgba& stroke,
                     double size, double cx, double cy, double maxWidth);

/// Paints every frame the description asks for (both states of a button, every language of a
/// localised picture) and appends the localisation entries. Returns false and logs on an unknown
/// kind, scheme or icon or a missing size.
bool paintPicture(const UiSource& source, const Spec& spec, std::vector<Frame>& frames,
                  std::vector<LocalEntry>& entries);

}  // namespace uigen
