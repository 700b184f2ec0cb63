// The fonts of the game's free text (toasts, the characters' names): subsets of the faces the UI
// art is drawn in, shipped with the resources so every target (the browser too) has them.
#pragma once

#include "UiSource.h"

#include <string>

namespace uigen {

/// File names in Resources/fonts.
constexpr const char* kLatinTextFont = "text_latin.ttf";
constexpr const char* kChineseTextFont = "text_zh.otf";

/// Writes `<dir>/text_latin.ttf` (DejaVu Sans Bold: printable ASCII, Latin-1, general
/// punctuation) and `<dir>/text_zh.otf` (Noto Sans CJK SC Bold: the 3,755 common characters of
/// GB 2312's first level, CJK punctuation and full-width forms), each with every character of
/// texts.json its face has; false (logged) when a face cannot be read or a character of the texts
/// is in neither subset.
bool writeTextFonts(const UiSource& source, const std::string& dir);

}  // namespace uigen
