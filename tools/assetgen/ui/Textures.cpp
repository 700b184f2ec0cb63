// Paints the plain texture files.
#include "Textures.h"

#include "Icons.h"
#include "Widgets.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace uigen {

namespace {

// A small deterministic generator (the same numbers on every platform and library).
class Dice {
public:
    // Multiplying the seed spreads neighbouring seeds far apart. The added constant gives seed 0
    // the state 12345 and not 0, a state the shifts and xors in next() could not leave.
    explicit Dice(uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}
    // One xorshift step over 32 bits. Each call moves the state on, so a picture depends on the
    // order and number of draws: an extra call shifts each value drawn after it.
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Keeps the low 24 bits and divides by 2^24, so the result runs from 0 up to just below 1
        // and fits a double exactly.
        return (m_state & 0xFFFFFF) / double(0x1000000);
    }
    double range(double a, double b) { return a + (b - a) * next(); }

private:
    uint32_t m_state;
};

// Clamps t to 0..1, then eases it with zero slope at both ends: 0.25 gives 0.0625 * 2.5 = 0.156,
// and 0.5 stays 0.5. Callers rely on the clamp and pass values outside the range.
double smooth(double t) {
    t = std::min(1.0, std::max(0.0, t));
    return t * t * (3 - 2 * t);
}

// Reads through raw() because Spec has no accessor for an array of strings. Entries that are not
// strings are skipped, and a missing or non-array member gives an empty list, which
// drawRainbowWord replaces with one default colour.
std::vector<Rgba> colorList(const Spec& spec, const char* key) {
    std::vector<Rgba> out;
    if (spec.has(key) && (*spec.raw())[key].IsArray())
        for (const auto& v : (*spec.raw())[key].GetArray())
            if (v.IsString()) out.push_back(parseColor(v.GetString()));
    return out;
}

// Built once, on the first call. The order matters: hueColor and paintRibbon blend neighbours, and
// paintLogo draws the first colour as the outermost band.
const std::vector<Rgba>& rainbow() {
    static const std::vector<Rgba> colours = {parseColor("#FF4D4D"), parseColor("#FF9F1C"), parseColor("#FFE14D"),
                                              parseColor("#4DD96A"), parseColor("#3FC8F0"), parseColor("#4D7CFF"),
                                              parseColor("#B25DFF")};
    return colours;
}

// Maps a turn of 0..1 onto the seven colours as a closed loop. For t = 0.5, f is 3.5, so the
// fourth and fifth colours mix half and half; for t = 0.95, f is 6.65 and the last colour blends
// back into the first.
Rgba hueColor(double t) {
    const auto& c = rainbow();
    double f = t * c.size();
    int i = static_cast<int>(std::floor(f)) % static_cast<int>(c.size());
    int j = (i + 1) % static_cast<int>(c.size());
    return mix(c[i], c[j], f - std::floor(f));
}

// A puffy cloud: a flat-bottomed cluster of circles, white on top, tinted underneath.
void drawCloud(cairo_t* cr, double cx, double cy, double w, const Rgba& tint, Dice& dice) {
    struct Puff {
        double x, y, r;
    };
    std::vector<Puff> puffs;
    // The draw is below 1, so the cast gives 0, 1 or 2 and the cloud has 4 to 6 puffs.
    int n = 4 + static_cast<int>(dice.next() * 3);
    for (int i = 0; i < n; ++i) {
        double t = (i + 0.5) / n;
        // The sine makes the middle puffs largest: about 0.26 w at the centre, falling towards
        // 0.14 w at the ends, before the random 15 % either way.
        double r = w * (0.14 + 0.12 * std::sin(t * M_PI)) * dice.range(0.85, 1.15);
        // The centre is raised by 0.45 r, so a larger puff stands higher: its top lies 1.45 r
        // above cy.
        puffs.push_back({cx - w / 2 + t * w, cy - r * 0.45, r});
    }
    // The shape sets no colour of its own, which lets the two paintShadow calls below reuse it
    // with different colours.
    auto shape = [&](cairo_t* c) {
        for (const Puff& p : puffs) {
            // Without a new sub-path cairo would join the end of the previous circle to the start
            // of this one with a line.
            cairo_new_sub_path(c);
            cairo_arc(c, p.x, p.y, p.r, 0, 2 * M_PI);
        }
        pathRoundedRect(c, cx - w / 2 - w * 0.06, cy - w * 0.12, w * 1.12, w * 0.2, w * 0.1);
        // Under the winding rule the overlapping circles fill as one body; the even-odd rule would
        // cut holes where two of them overlap.
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
        cairo_fill(c);
    };
    // The tinted copy goes first and a little lower, then the white one covers it, so the tint is
    // left showing along the underside. Swapping the two calls would lay the tint over the white.
    paintShadow(cr, 0, w * 0.04, static_cast<int>(w * 0.04) + 1, withAlpha(tint, 0.55), shape);
    paintShadow(cr, 0, 0, 2, Rgba{1, 1, 1, 0.95}, shape);
}

void drawSparkle(cairo_t* cr, double x, double y, double r, const Rgba& c) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, r * 2.2);
    cairo_pattern_add_color_stop_rgba(glow, 0, c.r, c.g, c.b, 0.55 * c.a);
    // The glow reaches alpha 0 at 2.2 r, the radius of the arc filled below, so the disc shows no
    // edge.
    cairo_pattern_add_color_stop_rgba(glow, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, x, y, r * 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
    // cairo_set_source took its own reference, so this only gives up the one from the creation.
    cairo_pattern_destroy(glow);
    pathStar(cr, x, y, r, r * 0.28, 4);
    setSource(cr, c);
    cairo_fill(cr);
}

// ---------------------------------------------------------------------------------------------

bool paintSky(const Spec& spec, Surface& out) {
    int size = out.getWidth();
    Rgba top = parseColor(spec.str("top", "#6EC6FF"));
    Rgba bottom = parseColor(spec.str("bottom", "#E6F6FF"));
    Rgba edge = mix(top, bottom, 0.5);
    // Width in pixels of the zone that eases into the edge tone: 153.6 for a 512 pixel face with
    // the default 0.3.
    double band = size * spec.num("edgeBand", 0.3);
    // Cairo wants pending drawing flushed before the pixels are touched directly, and
    // cairo_surface_mark_dirty afterwards, before it draws on them again.
    cairo_surface_flush(out.get());
    unsigned char* data = cairo_image_surface_get_data(out.get());
    int stride = cairo_image_surface_get_stride(out.get());
    // The gradient runs top to bottom; towards every border it eases into the middle tone, so the
    // same picture on the six faces of a sky box meets itself without a hard seam.
    for (int y = 0; y < size; ++y) {
        double t = smooth(y / double(size - 1));
        Rgba g = mix(top, bottom, t);
        for (int x = 0; x < size; ++x) {
            // A smooth product (not the distance to the nearest border) leaves no diagonal creases.
            double wx = smooth(x / band) * smooth((size - 1 - x) / band);
            // Each weight is 0 on the outermost pixels and 1 once a pixel is a full band away from
            // both borders of its axis. If either weight is 0 the product is too, so border pixels
            // take the edge tone.
            double wy = smooth(y / band) * smooth((size - 1 - y) / band);
            Rgba c = mix(edge, g, wx * wy);
            // The noise comes from a hash of the pixel position, not from Dice, so it repeats
            // exactly and does not disturb the sequence that places the stars and clouds.
            uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            // Up to half a colour level either way, which breaks up the bands 8-bit rounding would
            // leave in the slow gradient. A value of 100.3 becomes 100 in most pixels and 101 in
            // roughly three of ten.
            double noise = ((h >> 8) & 0xFF) / 255.0 - 0.5;
            auto ch = [&](double v) {
                // The clamp is needed because the noise can lift a full channel to 256, which
                // would spill into the neighbouring channel when packed below.
                return static_cast<uint32_t>(std::min(255.0, std::max(0.0, std::floor(v * 255 + 0.5 + noise))));
            };
            // One native-endian word per pixel with alpha at 255. Opaque pixels need no
            // premultiplying, and rows are found by stride because a row may be padded.
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
        }
    }
    cairo_surface_mark_dirty(out.get());
    cairo_t* cr = out.createContext();
    // Stars and clouds draw from this one sequence, stars first, so changing the star count also
    // moves and reshapes the clouds.
    Dice dice(static_cast<uint32_t>(spec.num("seed", 1)));
    int stars = static_cast<int>(spec.num("stars", 0));
    Rgba starColor = parseColor(spec.str("starColor", "#FFFBE0"));
    for (int i = 0; i < stars; ++i) {
        double x = dice.range(0.1, 0.9) * size, y = dice.range(0.1, 0.75) * size;
        // Radii are given for a 512 pixel picture and scaled with it: 2.5 to 7.5 there, 5 to 15 at
        // 1024.
        double r = dice.range(2.5, 7.5) * size / 512.0;
        // Somewhat under half of the stars become plain dots, the others glowing sparkles.
        if (dice.next() < 0.45) {
            cairo_arc(cr, x, y, r * 0.35, 0, 2 * M_PI);
            setSource(cr, withAlpha(starColor, 0.8));
            cairo_fill(cr);
        } else {
            drawSparkle(cr, x, y, r, withAlpha(starColor, 0.95));
        }
    }
    int clouds = static_cast<int>(spec.num("clouds", 0));
    Rgba tint = parseColor(spec.str("cloudTint", "#B8C8E8"));
    for (int i = 0; i < clouds; ++i) {
        // Spread the clouds over bands so they do not pile up.
        double y = size * (0.22 + 0.5 * (i + dice.range(0.2, 0.8)) / clouds);
        double w = size * dice.range(0.18, 0.28);
        // Even clouds go to the left part and odd ones to the right, so neighbouring bands do not
        // stack.
        double side = (i % 2 == 0) ? dice.range(0.0, 0.35) : dice.range(0.65, 1.0);
        // Keeps the nominal width within the middle 60 % of the picture. With size 512 and w =
        // 100, side 0 gives x = 152.4 and side 1 gives 359.6, whose right edge is 409.6, or 0.8 of
        // the size.
        double x = 0.2 * size + w / 2 + side * (0.6 * size - w);
        drawCloud(cr, x, y, w, tint, dice);
    }
    cairo_destroy(cr);
    return true;
}

// The logo: a rainbow arch behind the rainbow word, and the hopping stone mascot.
void drawMascot(cairo_t* cr, double cx, double cy, double r) {
    paintShadow(cr, 0, r * 0.08, static_cast<int>(r * 0.1), Rgba{0, 0, 0, 0.35}, [&](cairo_t* c) {
        pathRoundedRect(c, cx - r, cy - r * 0.82, 2 * r, 1.64 * r, r * 0.7);
        cairo_fill(c);
    });
    // The full body in the dark colour; the stone painted next is inset by k, and what stays
    // uncovered is the outline.
    pathRoundedRect(cr, cx - r, cy - r * 0.82, 2 * r, 1.64 * r, r * 0.7);
    setSource(cr, parseColor("#2B2350"));
    cairo_fill(cr);
    double k = r * 0.08;
    // The corner radius shrinks by the same 0.08 r as the inset, which keeps the outline equally
    // wide around the corners.
    pathRoundedRect(cr, cx - r + k, cy - r * 0.82 + k, 2 * r - 2 * k, 1.64 * r - 2 * k, r * 0.62);
    fillVertical(cr, cy - r, cy + r, parseColor("#C9D6E8"), parseColor("#7D8FB0"));
    // fillVertical leaves the path in place, as paintArrow relies on, so it is cleared before the
    // next shape is begun.
    cairo_new_path(cr);
    // Moss cap and a highlight.
    cairo_save(cr);
    pathRoundedRect(cr, cx - r + k, cy - r * 0.82 + k, 2 * r - 2 * k, 1.64 * r - 2 * k, r * 0.62);
    cairo_clip(cr);
    // A circle centred above the stone whose lowest point is cy - 0.3 r, where the green gradient
    // ends too. The clip keeps the part outside the stone from showing.
    cairo_arc(cr, cx, cy - r * 1.25, r * 0.95, 0, 2 * M_PI);
    fillVertical(cr, cy - r, cy - r * 0.3, parseColor("#9BE36B"), parseColor("#4FB548"));
    cairo_new_path(cr);
    cairo_restore(cr);
    for (int side = -1; side <= 1; side += 2) {
        double ex = cx + side * r * 0.36, ey = cy + r * 0.02;
        pathEllipse(cr, ex, ey, r * 0.13, r * 0.18);
        setSource(cr, parseColor("#1E1A33"));
        cairo_fill(cr);
        // The offset is not multiplied by side: both eyes catch the light at the same upper right
        // spot.
        cairo_arc(cr, ex + r * 0.04, ey - r * 0.07, r * 0.05, 0, 2 * M_PI);
        setSource(cr, Rgba{1, 1, 1, 1});
        cairo_fill(cr);
        pathEllipse(cr, cx + side * r * 0.62, cy + r * 0.3, r * 0.15, r * 0.08);
        setSource(cr, Rgba{1, 0.45, 0.55, 0.55});
        cairo_fill(cr);
    }
    // Cairo's angles grow clockwise on screen, so 0.15 to 0.85 pi is the lower part of the circle,
    // a smile.
    cairo_arc(cr, cx, cy + r * 0.22, r * 0.16, 0.15 * M_PI, 0.85 * M_PI);
    setSource(cr, parseColor("#1E1A33"));
    cairo_set_line_width(cr, r * 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

bool paintLogo(const Spec& spec, Surface& out) {
    int w = out.getWidth(), h = out.getHeight();
    cairo_t* cr = out.createContext();
    double acx = w * 0.5, acy = h * 0.86;
    for (size_t i = 0; i < rainbow().size(); ++i) {
        // The seven bands step inwards from 0.72 h to 0.45 h. The stroke of 0.046 h is slightly
        // wider than the step of 0.045 h, so no gap opens between them.
        double r = h * 0.72 - i * h * 0.045;
        cairo_arc(cr, acx, acy, r, M_PI, 2 * M_PI);
        setSource(cr, withAlpha(rainbow()[i], 0.9));
        cairo_set_line_width(cr, h * 0.046);
        cairo_stroke(cr);
    }
    // Clouds at the feet of the arch.
    Dice dice(7);
    // Both clouds use the same Dice in turn, so the second differs from the first.
    drawCloud(cr, w * 0.2, h * 0.86, w * 0.22, parseColor("#B8C8E8"), dice);
    drawCloud(cr, w * 0.8, h * 0.86, w * 0.22, parseColor("#B8C8E8"), dice);
    std::vector<Rgba> colours = colorList(spec, "colors");
    drawRainbowWord(cr, spec.str("text", "Hopstone"), colours, parseColor("#2B2350"), h * 0.4, w * 0.5, h * 0.5,
                    w * 0.94);
    double mr = h * 0.13;
    drawMascot(cr, w * 0.5, h * 0.16 + mr * 0.2, mr);
    // Motion marks under the hopping stone.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, w * 0.5 + side * mr * 1.3, h * 0.16 + mr * 0.9);
        cairo_line_to(cr, w * 0.5 + side * mr * 1.7, h * 0.16 + mr * 1.2);
        setSource(cr, Rgba{1, 1, 1, 0.9});
        cairo_set_line_width(cr, mr * 0.12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return true;
}

// The rainbow band of the ribbon trail: the colours run across the texture's height (v), the
// same along its width (u), with soft transparent edges for the additive blend.
bool paintRibbon(const Spec& spec, Surface& out) {
    int w = out.getWidth(), h = out.getHeight();
    double edge = spec.num("edge", 0.12);
    cairo_surface_flush(out.get());
    unsigned char* data = cairo_image_surface_get_data(out.get());
    int stride = cairo_image_surface_get_stride(out.get());
    const auto& c = rainbow();
    for (int y = 0; y < h; ++y) {
        double v = (y + 0.5) / h;
        // Stretches the part between the two transparent edges to 0..1. Within the edges it falls
        // outside that range and the clamp below holds the first or last colour.
        double inner = (v - edge) / (1 - 2 * edge);
        // The limit of 0.9999 keeps the index inside the list: 0.9999 * 7 is 6.9993, so i is at
        // most 6.
        double f = std::min(std::max(inner, 0.0), 0.9999) * c.size();
        int i = static_cast<int>(f);
        // The first 70 % of a band is pure colour. At 0.85 of the band the blend is (0.85 - 0.7) /
        // 0.3 = 0.5, halfway to the next colour.
        double blend = smooth((f - i - 0.7) / 0.3);  // bands with short soft steps between them
        Rgba col = mix(c[i], c[std::min<size_t>(i + 1, c.size() - 1)], blend);
        double a = smooth(std::min(v, 1 - v) / edge);
        for (int x = 0; x < w; ++x) {
            // Cairo stores colour multiplied by alpha, so each channel is scaled by a before
            // rounding.
            auto ch = [&](double cv) { return static_cast<uint32_t>(std::floor(cv * a * 255 + 0.5)); };
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                static_cast<uint32_t>(std::floor(a * 255 + 0.5)) << 24 | ch(col.r) << 16 | ch(col.g) << 8 | ch(col.b);
        }
    }
    cairo_surface_mark_dirty(out.get());
    return true;
}

// The skill ring: a rainbow annulus whose hue turns with the angle, so its rotation shows.
bool paintRing(const Spec& spec, Surface& out) {
    int w = out.getWidth();
    double cx = w / 2.0, cy = out.getHeight() / 2.0;
    // Both radii are in pixels. The defaults follow the texture's width, but values from the spec
    // do not, so they must be changed together with the size.
    double ri = spec.num("inner", w * 0.4), ro = spec.num("outer", w * 0.49);
    cairo_t* cr = out.createContext();
    paintShadow(cr, 0, 0, 6, Rgba{1, 1, 1, 0.7}, [&](cairo_t* c) {
        cairo_arc(c, cx, cy, ro, 0, 2 * M_PI);
        // The inner circle runs the opposite way, so the winding rule leaves the middle open.
        cairo_arc_negative(c, cx, cy, ri, 2 * M_PI, 0);
        cairo_fill(c);
    });
    const int steps = 720;
    for (int i = 0; i < steps; ++i) {
        // Each wedge spans one and a half steps, 0.75 degrees instead of 0.5, so the next one
        // overlaps it and no antialiased seams show. The quarter turn subtracted puts the first
        // colour at the top.
        double a0 = 2 * M_PI * i / steps - M_PI / 2, a1 = 2 * M_PI * (i + 1.5) / steps - M_PI / 2;
        cairo_arc(cr, cx, cy, ro, a0, a1);
        cairo_arc_negative(cr, cx, cy, ri, a1, a0);
        cairo_close_path(cr);
        setSource(cr, hueColor(double(i) / steps));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, ro - 3, 0, 2 * M_PI);
    setSource(cr, Rgba{1, 1, 1, 0.55});
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Starting a sub-path for each circle keeps the outline from gaining a line between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, ro, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, ri, 0, 2 * M_PI);
    setSource(cr, parseColor("#2B2350"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return true;
}

// The maze arrow's texture: a rounded arrow pointing right (+u) over the arrow model's silhouette
// in texture space (shaft u 0.0625 .. 0.5625, v 0.375 .. 0.625; head from u 0.5, v 0.125 .. 0.875
// to its tip at u 0.875, v 0.5), grown by a margin, on a transparent background.
void pathArrowShape(cairo_t* cr, double w, double h) {
    // Corners in fractions of the texture, walked around the outline from the upper tail corner;
    // the order must stay a walk around the edge.
    const double pts[][2] = {{0.0625, 0.375}, {0.5, 0.375}, {0.5, 0.125}, {0.875, 0.5},
                             {0.5, 0.875}, {0.5, 0.625}, {0.0625, 0.625}};
    for (size_t i = 0; i < sizeof(pts) / sizeof(pts[0]); ++i) {
        if (i == 0) cairo_move_to(cr, pts[i][0] * w, pts[i][1] * h);
        else cairo_line_to(cr, pts[i][0] * w, pts[i][1] * h);
    }
    cairo_close_path(cr);
}

bool paintArrow(const Spec& spec, Surface& out) {
    int w = out.getWidth(), h = out.getHeight();
    double margin = spec.num("margin", 0.03) * w;
    cairo_t* cr = out.createContext();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The margin is the rim: the silhouette stroked wide in the rim colour.
    pathArrowShape(cr, w, h);
    setSource(cr, parseColor(spec.str("rim", "#C2570A")));
    // Half of a stroke lies outside its path, so twice the margin grows the arrow by one margin:
    // 7.68 pixels at width 256.
    cairo_set_line_width(cr, margin * 2);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    pathArrowShape(cr, w, h);
    cairo_set_line_width(cr, margin * 0.6);
    // The gradient covers the head's full height. The path survives this fill, and the stroke
    // below uses it to round off the yellow arrow's edge.
    fillVertical(cr, h * 0.125, h * 0.875, parseColor(spec.str("top", "#FFE66B")), parseColor(spec.str("bottom", "#FF9A1F")));
    setSource(cr, parseColor(spec.str("bottom", "#FF9A1F")));
    cairo_stroke(cr);
    // A soft shine along the upper edge.
    cairo_save(cr);
    pathArrowShape(cr, w, h);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, w, h * 0.5);
    // The shine is transparent by h * 0.5, where the rectangle ends, so it leaves no line across
    // the arrow.
    fillVertical(cr, h * 0.2, h * 0.5, Rgba{1, 1, 1, 0.55}, Rgba{1, 1, 1, 0.0});
    cairo_new_path(cr);
    cairo_restore(cr);
    cairo_destroy(cr);
    return true;
}

// Particles: a soft round spark (white core, glow falling off) and a four-pointed star.
bool paintSpark(const Spec& spec, Surface& out) {
    int w = out.getWidth();
    double c = w / 2.0;
    cairo_t* cr = out.createContext();
    Rgba tint = parseColor(spec.str("color", "#FFFFFF"));
    // The outer circle touches the picture's sides with alpha 0, and a cairo gradient carries its
    // last stop on beyond its end, so the corners stay transparent although the whole surface is
    // painted.
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.25, tint.r, tint.g, tint.b, 0.85);
    cairo_pattern_add_color_stop_rgba(g, 0.6, tint.r, tint.g, tint.b, 0.25);
    cairo_pattern_add_color_stop_rgba(g, 1, tint.r, tint.g, tint.b, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return true;
}

bool paintStarSprite(const Spec& spec, Surface& out) {
    int w = out.getWidth();
    double c = w / 2.0;
    cairo_t* cr = out.createContext();
    drawSparkle(cr, c, c, w * 0.46, parseColor(spec.str("color", "#FFFFFF")));
    cairo_destroy(cr);
    return true;
}

}  // namespace

// Checks the size, gives `out` a fresh surface and hands it to the painter for the kind. On an
// unknown kind `out` has already been replaced by a blank surface when false is returned.
bool paintTexture(const Spec& spec, Surface& out) {
    std::string kind = spec.str("kind");
    double w = 0, h = 0;
    if (!spec.pair("size", &w, &h) || w < 1 || h < 1) {
        hop::log("assetgen_ui: texture [%s] needs a size", spec.str("file").c_str());
        return false;
    }
    // Fractions are cut off, and the check above guarantees at least one pixel each way.
    out = Surface(static_cast<int>(w), static_cast<int>(h));
    if (kind == "sky") return paintSky(spec, out);
    if (kind == "logo") return paintLogo(spec, out);
    if (kind == "ribbon") return paintRibbon(spec, out);
    if (kind == "ring") return paintRing(spec, out);
    if (kind == "arrow") return paintArrow(spec, out);
    if (kind == "spark") return paintSpark(spec, out);
    if (kind == "star") return paintStarSprite(spec, out);
    hop::log("assetgen_ui: texture [%s] has the unknown kind [%s]", spec.str("file").c_str(), kind.c_str());
    return false;
}

}  // namespace uigen
