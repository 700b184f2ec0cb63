// Free text in the game's own fonts: the bold faces its pictures and captions are drawn in.
#pragma once

#include <string>
#include <vector>

namespace hop {
class TextLabel;
}

class GameText {
public:
    /// The font files in fallback order: the shipped subsets of DejaVu Sans Bold and Noto Sans CJK
    /// SC Bold ("text_latin.ttf", "text_zh.otf" in the resources' fonts folder), the whole faces
    /// of the system, then the engine's regular faces.
    static const std::vector<std::string>& fonts();
    /// A label of `text` at `fontSize` (design units) in those fonts, wrapped at maxWidth when it
    /// is above 0; null (logged) when no font can be read.
    static hop::TextLabel* create(const std::string& text, float fontSize, float maxWidth = 0.0f);
};
