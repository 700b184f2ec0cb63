// Icons drawn with Cairo paths.
#include "Icons.h"

#include <cmath>
#include <functional>
#include <map>

namespace uigen {

namespace {

// A glyph is drawn twice by the same function: first every part in the outline colour, widened by
// the outline, then every part in the face colour. Coordinates are in a unit box (-0.5 .. 0.5).
struct Pen {
    // The context already carries the unit box transform set by drawGlyph, so all lengths here,
    // line widths included, are fractions of the glyph size.
    cairo_t* cr;
    bool outlinePass;
    double outline;  // in unit coordinates
    // light is the face colour; dark serves the outline pass and the details.
    Rgba light, dark;

    // Paints the current path as a solid part and consumes it, so the next part starts with an
    // empty path. In the outline pass a stroke of twice the outline, centred on the edge, grows
    // the part by one outline on each side.
    void fill() {
        setSource(cr, outlinePass ? dark : light);
        if (outlinePass) {
            cairo_set_line_width(cr, outline * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    // Paints the current path as a line and consumes it. The outline pass adds one outline to both
    // sides: width 0.08 with outline 0.05 becomes 0.18, which leaves a 0.05 border around the face
    // line.
    void stroke(double width) {
        setSource(cr, outlinePass ? dark : light);
        cairo_set_line_width(cr, width + (outlinePass ? outline * 2 : 0));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // Marks drawn on top of the face in the outline colour (a keyhole, for example).
    void detail() {
        // The face pass would cover a mark drawn now, so it waits for that pass. The path must
        // still be dropped, or it would become part of the next shape.
        if (outlinePass) {
            cairo_new_path(cr);
            return;
        }
        setSource(cr, dark);
        cairo_fill(cr);
    }
};

// The first point starts a new sub-path and the last is joined back to it, so the first corner
// gets a proper line join in the outline pass.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& p : points) {
        if (first) cairo_move_to(cr, p.first, p.second);
        else cairo_line_to(cr, p.first, p.second);
        first = false;
    }
    cairo_close_path(cr);
}

// The body ends at x = 0 and leaves the right half of the box for the waves or the cross.
void speaker(Pen& p) {
    polygon(p.cr, {{-0.42, -0.13}, {-0.24, -0.13}, {0.0, -0.35}, {0.0, 0.35}, {-0.24, 0.13}, {-0.42, 0.13}});
    p.fill();
}

using GlyphFn = std::function<void(Pen&)>;

// The table is built on the first call and then shared, and it decides which names isGlyph and
// drawGlyph accept. Entries run several times for one glyph with different pens, so they must take
// colours and pass from the pen and keep no state.
const std::map<std::string, GlyphFn>& glyphs() {
    static const std::map<std::string, GlyphFn> table = {
        {"pause", [](Pen& p) {
             // Each bar is a sub-path of its own, so one fill paints both without a line between
             // them. They leave a gap of 0.2 in the middle.
             pathRoundedRect(p.cr, -0.3, -0.34, 0.2, 0.68, 0.06);
             pathRoundedRect(p.cr, 0.1, -0.34, 0.2, 0.68, 0.06);
             p.fill();
         }},
        {"play", [](Pen& p) {
             polygon(p.cr, {{-0.22, -0.34}, {0.36, 0.0}, {-0.22, 0.34}});
             cairo_set_line_width(p.cr, 0.1);
             cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
             setSource(p.cr, p.outlinePass ? p.dark : p.light);
             // The face itself is stroked here to round the triangle's corners, which Pen::fill
             // does not do. The 0.1 line adds 0.05 on each side, and the outline pass widens it as
             // usual: outline 0.05 gives 0.2.
             cairo_set_line_width(p.cr, 0.1 + (p.outlinePass ? p.outline * 2 : 0));
             cairo_stroke_preserve(p.cr);
             cairo_fill(p.cr);
         }},
        {"home", [](Pen& p) {
             polygon(p.cr, {{-0.44, -0.02}, {0.0, -0.4}, {0.44, -0.02}});
             p.fill();
             // The walls start at -0.08, above the roof's lower edge at -0.02. The two light faces
             // overlap, so no outline shows between roof and walls.
             cairo_rectangle(p.cr, -0.3, -0.08, 0.6, 0.46);
             p.fill();
             pathRoundedRect(p.cr, -0.09, 0.12, 0.18, 0.26, 0.05);
             p.detail();
         }},
        {"shop", [](Pen& p) {
             cairo_move_to(p.cr, -0.46, -0.34);
             cairo_line_to(p.cr, -0.34, -0.34);
             cairo_line_to(p.cr, -0.2, 0.14);
             cairo_line_to(p.cr, 0.3, 0.14);
             // The path is left open, so the stroke draws the cart's handle and frame as one bent
             // line; the basket then goes over it.
             p.stroke(0.08);
             polygon(p.cr, {{-0.3, -0.22}, {0.44, -0.22}, {0.34, 0.08}, {-0.21, 0.08}});
             p.fill();
             cairo_arc(p.cr, -0.14, 0.3, 0.085, 0, 2 * M_PI);
             p.fill();
             cairo_arc(p.cr, 0.26, 0.3, 0.085, 0, 2 * M_PI);
             p.fill();
         }},
        {"sound_on", [](Pen& p) {
             speaker(p);
             // The body's fill has emptied the path. With a current point left over, cairo_arc
             // would first draw a line to the start of the wave. Both waves share a centre and
             // reach 0.85 radians above and below the horizontal.
             cairo_arc(p.cr, 0.02, 0, 0.2, -0.85, 0.85);
             p.stroke(0.08);
             cairo_arc(p.cr, 0.02, 0, 0.36, -0.85, 0.85);
             p.stroke(0.08);
         }},
        {"sound_off", [](Pen& p) {
             speaker(p);
             cairo_move_to(p.cr, 0.14, -0.15);
             cairo_line_to(p.cr, 0.42, 0.15);
             p.stroke(0.09);
             cairo_move_to(p.cr, 0.14, 0.15);
             cairo_line_to(p.cr, 0.42, -0.15);
             p.stroke(0.09);
         }},
        {"character", [](Pen& p) {
             cairo_arc(p.cr, 0, -0.17, 0.19, 0, 2 * M_PI);
             p.fill();
             // This is the point where the arc starts, and closing the path gives the half disc of
             // the shoulders a flat lower edge.
             cairo_move_to(p.cr, -0.36, 0.42);
             cairo_arc(p.cr, 0, 0.42, 0.36, M_PI, 2 * M_PI);
             cairo_close_path(p.cr);
             p.fill();
         }},
        {"plus", [](Pen& p) {
             cairo_move_to(p.cr, -0.3, 0);
             cairo_line_to(p.cr, 0.3, 0);
             // A second move starts a separate line in the same path, so both bars are painted by
             // one stroke.
             cairo_move_to(p.cr, 0, -0.3);
             cairo_line_to(p.cr, 0, 0.3);
             p.stroke(0.17);
         }},
        {"back", [](Pen& p) {
             cairo_move_to(p.cr, 0.02, -0.3);
             cairo_line_to(p.cr, -0.28, 0);
             cairo_line_to(p.cr, 0.02, 0.3);
             // The shaft starts just inside the tip of the head, so the round caps and joins merge
             // into one arrow.
             cairo_move_to(p.cr, -0.26, 0);
             cairo_line_to(p.cr, 0.32, 0);
             p.stroke(0.15);
         }},
        {"again", [](Pen& p) {
             // The arc starts 0.55 radians after the top and ends 0.3 before it, a full turn
             // later. This leaves a gap of 0.85 radians, about 49 degrees, for the arrow head.
             // Adding 2 * M_PI keeps a1 above a0.
             double r = 0.28, a0 = -M_PI / 2 + 0.55, a1 = -M_PI / 2 - 0.3 + 2 * M_PI;
             cairo_arc(p.cr, 0, 0.03, r, a0, a1);
             p.stroke(0.12);
             // Arrow head at the end of the arc, pointing along the direction of travel.
             double ex = r * std::cos(a1), ey = 0.03 + r * std::sin(a1);
             // t is the unit direction of travel at the end of the arc and n points outwards from
             // the centre. The tip lies 0.17 ahead along t, and the base corners lie 0.15 to
             // either side along n, slightly behind the end so that they overlap the arc.
             double tx = -std::sin(a1), ty = std::cos(a1);
             double nx = std::cos(a1), ny = std::sin(a1);
             polygon(p.cr, {{ex + tx * 0.17, ey + ty * 0.17},
                            {ex + nx * 0.15 - tx * 0.02, ey + ny * 0.15 - ty * 0.02},
                            {ex - nx * 0.15 - tx * 0.02, ey - ny * 0.15 - ty * 0.02}});
             p.fill();
         }},
        {"trophy", [](Pen& p) {
             cairo_arc(p.cr, -0.3, -0.2, 0.12, M_PI / 2, 3 * M_PI / 2);
             p.stroke(0.06);
             // The right handle mirrors the left one. It runs from the bottom to the top through
             // the right side, which means decreasing angles and so the negative arc.
             cairo_arc_negative(p.cr, 0.3, -0.2, 0.12, M_PI / 2, -M_PI / 2);
             p.stroke(0.06);
             cairo_move_to(p.cr, -0.3, -0.38);
             cairo_line_to(p.cr, 0.3, -0.38);
             // The two curves mirror each other and meet at the bottom of the cup at (0, 0.1). The
             // stem starts at 0.06 and reaches past the top of the foot at 0.25, so the three
             // faces join without a seam.
             cairo_curve_to(p.cr, 0.3, -0.05, 0.16, 0.08, 0.0, 0.1);
             cairo_curve_to(p.cr, -0.16, 0.08, -0.3, -0.05, -0.3, -0.38);
             cairo_close_path(p.cr);
             p.fill();
             cairo_rectangle(p.cr, -0.06, 0.06, 0.12, 0.2);
             p.fill();
             pathRoundedRect(p.cr, -0.22, 0.25, 0.44, 0.13, 0.04);
             p.fill();
         }},
        {"star", [](Pen& p) {
             pathStar(p.cr, 0, 0.03, 0.44, 0.2);
             p.fill();
         }},
        {"lock", [](Pen& p) {
             cairo_move_to(p.cr, -0.17, -0.02);
             cairo_line_to(p.cr, -0.17, -0.14);
             cairo_arc(p.cr, 0, -0.14, 0.17, M_PI, 2 * M_PI);
             cairo_line_to(p.cr, 0.17, -0.02);
             p.stroke(0.09);
             // The body is painted after the shackle and starts at -0.04, so it covers the
             // shackle's ends at -0.02.
             pathRoundedRect(p.cr, -0.3, -0.04, 0.6, 0.44, 0.08);
             p.fill();
             cairo_arc(p.cr, 0, 0.12, 0.065, 0, 2 * M_PI);
             // Circle and slot overlap in one path. Both run clockwise, so the default winding
             // rule fills their union as a single keyhole.
             cairo_rectangle(p.cr, -0.03, 0.12, 0.06, 0.14);
             p.detail();
         }},
        {"heart", [](Pen& p) {
             pathHeart(p.cr, 0, 0.02, 0.92);
             p.fill();
         }},
        {"tap", [](Pen& p) {
             cairo_arc(p.cr, 0, 0, 0.14, 0, 2 * M_PI);
             p.fill();
             cairo_arc(p.cr, 0, 0, 0.3, 0, 2 * M_PI);
             p.stroke(0.06);
             cairo_arc(p.cr, 0, 0, 0.44, -0.6, 0.6);
             p.stroke(0.05);
             // The left arc is the right one turned by half a circle, so the two stay symmetric if
             // both angles change together.
             cairo_arc(p.cr, 0, 0, 0.44, M_PI - 0.6, M_PI + 0.6);
             p.stroke(0.05);
         }},
        {"swipe_side", [](Pen& p) {
             cairo_move_to(p.cr, -0.36, 0);
             cairo_line_to(p.cr, 0.36, 0);
             p.stroke(0.11);
             // The line ends at 0.36 on either side, inside the heads that reach from 0.26 to
             // 0.48, so the heads are painted over its ends.
             polygon(p.cr, {{-0.48, 0}, {-0.26, -0.18}, {-0.26, 0.18}});
             p.fill();
             polygon(p.cr, {{0.48, 0}, {0.26, -0.18}, {0.26, 0.18}});
             p.fill();
         }},
        {"swipe_up", [](Pen& p) {
             cairo_move_to(p.cr, 0, 0.42);
             cairo_line_to(p.cr, 0, -0.22);
             p.stroke(0.11);
             polygon(p.cr, {{0, -0.46}, {-0.2, -0.2}, {0.2, -0.2}});
             p.fill();
         }},
        {"swipe", [](Pen& p) {
             cairo_move_to(p.cr, -0.4, 0.28);
             cairo_curve_to(p.cr, -0.2, -0.05, 0.05, -0.15, 0.26, -0.16);
             p.stroke(0.1);
             polygon(p.cr, {{0.46, -0.18}, {0.22, -0.34}, {0.24, 0.0}});
             p.fill();
         }},
        {"flip", [](Pen& p) {
             // A stone tile with a turning arrow over it.
             pathRoundedRect(p.cr, -0.3, -0.12, 0.44, 0.44, 0.08);
             p.fill();
             // A smaller square in the outline colour marks the tile's inner face. It comes before
             // the arrow, which may then cross it.
             pathRoundedRect(p.cr, -0.22, -0.04, 0.28, 0.28, 0.05);
             p.detail();
             // The arc passes over the top from about -171 to -27 degrees.
             cairo_arc(p.cr, 0.06, -0.02, 0.3, -M_PI * 0.95, -M_PI * 0.15);
             p.stroke(0.09);
             // (ex, ey) repeats the end of the arc, about (0.33, -0.16), so the angle must match
             // the arc's last one. The head's first point lies below it, so the arrow points down.
             double a = -M_PI * 0.15, ex = 0.06 + 0.3 * std::cos(a), ey = -0.02 + 0.3 * std::sin(a);
             polygon(p.cr, {{ex + 0.02, ey + 0.18}, {ex - 0.14, ey - 0.02}, {ex + 0.14, ey - 0.06}});
             p.fill();
         }},
        {"rainbow", [](Pen& p) {
             // The radii differ by 0.12 and the bands are 0.08 wide, so the faces leave gaps of
             // 0.04. An outline of 0.02 or more fills these gaps with the dark colour.
             for (double r : {0.38, 0.26, 0.14}) {
                 cairo_arc(p.cr, 0, 0.22, r, M_PI, 2 * M_PI);
                 p.stroke(0.08);
             }
         }},
        {"question", [](Pen& p) {
             cairo_arc(p.cr, 0, -0.14, 0.18, M_PI * 1.05, M_PI * 2.3);
             // The line continues from the arc's end at the lower right to the middle, so hook and
             // stem are one stroke. The dot is a separate part below it.
             cairo_line_to(p.cr, 0, 0.1);
             p.stroke(0.13);
             cairo_arc(p.cr, 0, 0.32, 0.08, 0, 2 * M_PI);
             p.fill();
         }},
    };
    return table;
}

}  // namespace

// Corners alternate between the outer and inner radius, starting with an outer one at the top.
// With points = 5 there are 10 corners, 36 degrees apart.
void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    for (int i = 0; i < points * 2; ++i) {
        double a = -M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void pathHeart(cairo_t* cr, double cx, double cy, double size) {
    // P turns coordinates of a unit heart into the caller's, so the numbers below are fractions of
    // size. At size 100 the heart is 98 wide and 84 high.
    auto P = [&](double x, double y) { return std::make_pair(cx + x * size, cy + y * size); };
    auto m = P(0, 0.40);
    cairo_move_to(cr, m.first, m.second);
    auto c = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        auto a = P(x1, y1), b = P(x2, y2), d = P(x3, y3);
        cairo_curve_to(cr, a.first, a.second, b.first, b.second, d.first, d.second);
    };
    // The outline climbs the left side from the bottom tip to the notch at (0, -0.27), then
    // returns down the right side with the same numbers mirrored in x. A change to one half has to
    // be repeated in the other.
    c(-0.12, 0.30, -0.49, 0.08, -0.49, -0.14);
    c(-0.49, -0.34, -0.35, -0.44, -0.23, -0.44);
    c(-0.11, -0.44, -0.03, -0.37, 0, -0.27);
    c(0.03, -0.37, 0.11, -0.44, 0.23, -0.44);
    c(0.35, -0.44, 0.49, -0.34, 0.49, -0.14);
    c(0.49, 0.08, 0.12, 0.30, 0, 0.40);
    cairo_close_path(cr);
}

// Some names, such as "heart", are both a glyph and a colour icon, while "star_gold" is a colour
// icon only.
bool isGlyph(const std::string& name) { return glyphs().count(name) != 0; }

bool drawGlyph(cairo_t* cr, const std::string& name, double cx, double cy, double size,
               const Rgba& light, const Rgba& dark, double outline) {
    auto it = glyphs().find(name);
    // An unknown name is reported before anything is drawn or changed on the context.
    if (it == glyphs().end()) return false;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, size, size);
    // A path left by the caller would be painted together with the glyph's first part.
    cairo_new_path(cr);
    // The outline arrives in the caller's units and is divided by size because the context is
    // scaled: 4 at size 80 becomes 0.05. size must not be zero.
    Pen pen{cr, true, outline / size, light, dark};
    // A soft shadow under the outline lifts the glyph off the button face.
    paintShadow(cr, 0, 2, 2, Rgba{0, 0, 0, 0.35}, [&](cairo_t* c) {
        // The outline pass alone gives the widest silhouette, so the shadow matches the outlined
        // glyph. Black is used for both colours because the blur keeps nothing but alpha.
        Pen shadowPen{c, true, outline / size, Rgba{0, 0, 0, 1}, Rgba{0, 0, 0, 1}};
        it->second(shadowPen);
    });
    // The dark pass must finish for all parts before the light one starts; otherwise the outline
    // of a later part would cut across the face of an earlier one.
    it->second(pen);
    pen.outlinePass = false;
    it->second(pen);
    cairo_restore(cr);
    return true;
}

bool isColorIcon(const std::string& name) {
    // These names have to match the branches of drawColorIcon, which tests them separately.
    return name == "coin" || name == "heart" || name == "question" || name == "star_gold" || name == "star_empty";
}

// The drop shadow under a colour icon; `outline` adds the icon's outer path.
static void iconShadow(cairo_t* cr, double size, const std::function<void(cairo_t*)>& outline) {
    // The offset grows with the icon, so size 50 gives 2 pixels, while the blur stays at 1.
    paintShadow(cr, 0, size * 0.04, 1, Rgba{0, 0, 0, 0.4}, [&](cairo_t* c) {
        outline(c);
        cairo_fill(c);
    });
}

// A disc in the rim colour over its drop shadow: the base of the round colour icons.
static void shadowedDisc(cairo_t* cr, double cx, double cy, double r, double size, const Rgba& rim) {
    iconShadow(cr, size, [&](cairo_t* c) { cairo_arc(c, cx, cy, r, 0, 2 * M_PI); });
    // The shadow drew its circle on a scratch context, so the path has to be built again here.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setSource(cr, rim);
    cairo_fill(cr);
}

static void drawCoin(cairo_t* cr, double cx, double cy, double size) {
    // The radius leaves 4 percent of the size free on each side, equal to the shadow's offset.
    double r = size * 0.46;
    // Rim, then the face with a diagonal gradient, then an inner ring and an embossed star.
    shadowedDisc(cr, cx, cy, r, size, parseColor("#A8620F"));
    // The face stops at 0.88 of the radius, so the rim colour stays visible as a ring around it.
    cairo_arc(cr, cx, cy, r * 0.88, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.93, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 0.55, 1.0, 0.76, 0.16);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.93, 0.55, 0.08);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the gradient, so this one can be released.
    cairo_pattern_destroy(g);
    cairo_arc(cr, cx, cy, r * 0.66, 0, 2 * M_PI);
    setSource(cr, Rgba{0.78, 0.45, 0.05, 0.55});
    cairo_set_line_width(cr, size * 0.035);
    cairo_stroke(cr);
    // A dark star lies slightly below the bright one painted next, and the strip left showing
    // makes it look raised: at size 100 the shift is 3 pixels.
    pathStar(cr, cx, cy + size * 0.02 + 1, r * 0.46, r * 0.2);
    setSource(cr, Rgba{0.7, 0.38, 0.02, 0.8});
    cairo_fill(cr);
    pathStar(cr, cx, cy + size * 0.0, r * 0.46, r * 0.2);
    setSource(cr, parseColor("#FFF3B0"));
    cairo_fill(cr);
    // Shine on the upper left.
    pathEllipse(cr, cx - r * 0.42, cy - r * 0.45, r * 0.28, r * 0.12, -0.7);
    setSource(cr, Rgba{1, 1, 1, 0.75});
    cairo_fill(cr);
}

static void drawHeartIcon(cairo_t* cr, double cx, double cy, double size) {
    iconShadow(cr, size, [&](cairo_t* c) { pathHeart(c, cx, cy, size); });
    pathHeart(cr, cx, cy, size);
    setSource(cr, parseColor("#9E1530"));
    cairo_fill(cr);
    // The smaller heart leaves the dark one visible as a rim, about 8 pixels wide at the sides for
    // size 100.
    pathHeart(cr, cx, cy - size * 0.005, size * 0.84);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx, cy - size * 0.4, cx, cy + size * 0.4);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.47, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.88, 0.13, 0.27);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    pathEllipse(cr, cx - size * 0.2, cy - size * 0.2, size * 0.12, size * 0.07, -0.6);
    setSource(cr, Rgba{1, 1, 1, 0.8});
    cairo_fill(cr);
}

static void drawQuestionBadge(cairo_t* cr, double cx, double cy, double size) {
    double r = size * 0.46;
    shadowedDisc(cr, cx, cy, r, size, parseColor("#1D4F91"));
    cairo_arc(cr, cx, cy, r * 0.86, 0, 2 * M_PI);
    fillVertical(cr, cy - r, cy + r, parseColor("#6FC3FF"), parseColor("#2A7BD8"));
    // fillVertical keeps the disc in the path, so it is cleared before the glyph is drawn.
    cairo_new_path(cr);
    // The outline is given in the badge's units: at size 100 the glyph is 62 with an outline of 5,
    // about 0.08 of its own box.
    drawGlyph(cr, "question", cx, cy, size * 0.62, Rgba{1, 1, 1, 1}, parseColor("#1D4F91"), size * 0.05);
}

// The star branches reuse the "star" glyph with its outline and shadow. drawGlyph divides the
// outline by size, so size * 0.07 stays 0.07 of the box at any size. An unknown name returns false
// with nothing drawn.
bool drawColorIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size) {
    if (name == "coin") drawCoin(cr, cx, cy, size);
    else if (name == "heart") drawHeartIcon(cr, cx, cy, size);
    else if (name == "question") drawQuestionBadge(cr, cx, cy, size);
    // The maze's stars: earned in gold, the missing ones in a quiet grey.
    else if (name == "star_gold") drawGlyph(cr, "star", cx, cy, size, parseColor("#FFD23F"), parseColor("#B3530E"), size * 0.07);
    else if (name == "star_empty") drawGlyph(cr, "star", cx, cy, size, parseColor("#B8C2CC"), parseColor("#5A6573"), size * 0.07);
    else return false;
    return true;
}

}  // namespace uigen
