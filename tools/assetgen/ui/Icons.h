// Icons drawn with Cairo paths: glyphs (white with a dark outline, for button faces) and the
// full-colour pictures (gold coin, heart, question badge).
#pragma once

#include "Canvas.h"

#include <string>

namespace uigen {

/// True when `name` is a glyph drawGlyph knows.
bool isGlyph(const std::string& name);
/// Draws the glyph centred on (cx, cy) inside a square of `size` pixels: an outline of
/// `outline` pixels in `dark`, filled with `light`. Unknown names draw nothing and return false.
bool drawGlyph(cairo_t* cr, const std::string& name, double cx, double cy, double size,
               const Rgba& light, const Rgba& dark, double outline);

/// True when `name` is a full-colour icon drawColorIcon knows ("coin", "heart", "question").
bool isColorIcon(const std::string& name);
/// Draws a full-colour icon centred on (cx, cy) in a square of `size` pixels.
bool drawColorIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size);

/// Adds a five-pointed star path centred on (cx, cy).
void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5);
/// Adds the heart path in a square of `size` centred on (cx, cy).
void pathHeart(cairo_t* cr, double cx, double cy, double size);

}  // namespace uigen
