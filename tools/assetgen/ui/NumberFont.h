// Rasterises the number font of one language (digits and a few signs, white-to-gold with a dark
// outline) into a BMFont text file (.fnt) and its page PNG.
#pragma once

#include "Canvas.h"
#include "UiSource.h"

#include <string>

namespace uigen {

/// Writes `<dir>/<file>.fnt` and `<dir>/<file>.png` from the font description (nothing is written
/// when dir is empty) and hands the page to `page` when given; returns false and logs on failure.
/// The .fnt names the PNG by its bare file name (both live in the same folder).
bool writeNumberFont(const Spec& font, const std::string& dir, Surface* page = nullptr);

}  // namespace uigen
