// Cairo drawing helpers shared by every UI picture: surfaces, colours, rounded shapes, gradients,
// soft shadows, stroked text through Pango, and deterministic PNG output.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace uigen {

/// A colour with straight (not premultiplied) components in 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

/// Parses "#RRGGBB" or "#RRGGBBAA"; returns opaque magenta and sets ok=false on bad text.
Rgba parseColor(const std::string& text, bool* ok = nullptr);
/// Mixes two colours: t = 0 gives a, t = 1 gives b.
Rgba mix(const Rgba& a, const Rgba& b, double t);
/// Multiplies the colour channels (not alpha) by f, clamped to 0..1.
Rgba shade(const Rgba& c, double f);
/// The same colour with alpha replaced.
Rgba withAlpha(const Rgba& c, double a);

void setSource(cairo_t* cr, const Rgba& c);

/// An ARGB32 image surface owned by the object.
class Surface {
public:
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    cairo_surface_t* get() const { return m_surface; }
    /// A new drawing context on the surface (caller destroys it).
    cairo_t* createContext() const;
    /// Straight-alpha RGBA rows, top row first.
    std::vector<uint8_t> toRgba() const;

private:
    cairo_surface_t* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};

/// Writes straight-alpha RGBA pixels as PNG, giving fully transparent pixels near a picture the
/// picture's edge colour (for clean filtering); returns false and logs when it cannot write.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
/// Writes the surface as PNG (see writePng).
bool writePng(const std::string& path, const Surface& surface);

// Shapes
/// Adds a rounded rectangle path (radius clamped to half the smaller side).
void pathRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

/// Adds an ellipse path centred on (cx, cy) with radii rx, ry, turned by angle (radians).
void pathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0);

/// Fills the current path with a vertical two-tone gradient from top colour to bottom colour
/// between y0 and y1 (the path is kept).
void fillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);

/// Blurs the alpha-bearing surface in place with three box passes of the given radius.
void blurSurface(cairo_surface_t* surface, int radius);

/// Paints a soft shadow of the shape drawn by `shape` (called with a context on a scratch surface
/// the size of the target, with the same transform), offset by (dx, dy) pixels, blurred by
/// radius, in colour c.
void paintShadow(cairo_t* cr, double dx, double dy, int radius, const Rgba& c,
                 const std::function<void(cairo_t*)>& shape);

// Text
/// A text style: font families, weight, size in pixels, fill, stroke.
struct TextStyle {
    std::string families = "DejaVu Sans, Noto Sans CJK SC";
    double size = 32;
    Rgba fill{1, 1, 1, 1};
    Rgba fillBottom{1, 1, 1, 1};  // the fill is a vertical gradient from fill to fillBottom
    Rgba stroke{0.1, 0.1, 0.15, 1};
    double strokeWidth = 5;  // the visible stroke outside the glyphs
    bool shadow = true;
    int align = 0;           // -1 left, 0 centre, 1 right (for wrapped text)
    double lineSpacing = 1.0;
};

/// A Pango layout configured with the style; wrapWidth <= 0 means one line.
PangoLayout* createTextLayout(cairo_t* cr, const std::string& text, const TextStyle& style,
                              double wrapWidth);
/// The logical size of the text in pixels.
void measureText(cairo_t* cr, const std::string& text, const TextStyle& style, double wrapWidth,
                 double* width, double* height);
/// Returns the largest size not above style.size that fits the box (at least minSize).
double fitTextSize(cairo_t* cr, const std::string& text, TextStyle style, double maxWidth,
                   double maxHeight, double wrapWidth, double minSize = 10);
/// Draws the text centred on (cx, cy): soft shadow, dark stroke, gradient fill.
void drawText(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy,
              double wrapWidth = 0);

/// Checks that Pango resolves the pinned fonts (DejaVu Sans Bold for Latin, Noto Sans CJK SC Bold
/// for Chinese); logs and returns false when one is missing.
bool checkFonts();

/// Sets the font options used by every text drawing (grey antialiasing, no hinting) for output
/// that does not depend on the desktop settings.
void applyFontOptions(PangoContext* context);

}  // namespace uigen
