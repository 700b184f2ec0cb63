// Paints the pictures of the sprite sheets from their descriptions.
#include "Widgets.h"

#include "Icons.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace uigen {

namespace {

// Turns one picture description into finished frames. paintPicture checks the description, looks
// its kind up in a table of painters and runs that painter once per language and button state,
// each time on a fresh surface described by a Job. Most painters build on drawBody for the raised
// shape and drawCaptionRow for text with icons, both coloured by a Scheme. Frames go to one list,
// and for localised pictures the key, language and file name go to another.
const Rgba kWhite{1, 1, 1, 1};

// Everything a painter needs for one picture in one language.
struct Job {
    // Both are references, so a Job must not outlive the paintPicture call that builds it.
    const UiSource& source;
    const Spec& spec;
    std::string lang;  // "" when the picture is the same in every language
    bool pressed = false;
    // The size in pixels to paint; for a caption fitted to its text the width differs from the one
    // in the description.
    int width = 0, height = 0;
};

// A rounded body: soft drop shadow, darker rim, a darker lip at the bottom (depth) and the
// two-tone face with a gloss on its upper half. Returns the face rectangle through face*.
struct Box {
    double x, y, w, h;
};

// Paints from back to front, each layer leaving an edge of the one before visible. With a height
// of 100, rim 4 and depth 6, the inner shape is 92 high and the face 86, so 6 pixels of lip stay
// below the face. Callers place their content in the returned face.
Box drawBody(cairo_t* cr, const Box& b, double radius, const Scheme& s, double rim, double depth,
             double shadow) {
    if (shadow > 0) {
        // Offset and blur stay inside the margin the caller left below the body, so the shadow
        // fades out before the picture's edge.
        paintShadow(cr, 0, shadow * 0.35, std::max(1, static_cast<int>(shadow * 0.5)), Rgba{0.05, 0.05, 0.15, 0.4},
                    [&](cairo_t* c) {
                        pathRoundedRect(c, b.x, b.y, b.w, b.h, radius);
                        cairo_fill(c);
                    });
    }
    pathRoundedRect(cr, b.x, b.y, b.w, b.h, radius);
    setSource(cr, s.rim);
    cairo_fill(cr);
    Box inner{b.x + rim, b.y + rim, b.w - 2 * rim, b.h - 2 * rim};
    // The radius drops by the rim to keep the corners concentric, but stays at 2 or more, so a
    // small radius with a wide rim still gives a valid shape.
    double r2 = std::max(2.0, radius - rim);
    pathRoundedRect(cr, inner.x, inner.y, inner.w, inner.h, r2);
    setSource(cr, mix(s.bottom, s.rim, 0.45));
    cairo_fill(cr);
    Box face{inner.x, inner.y, inner.w, inner.h - depth};
    pathRoundedRect(cr, face.x, face.y, face.w, face.h, r2);
    fillVertical(cr, face.y, face.y + face.h, s.top, s.bottom);
    // fillVertical keeps the path, so it has to be cleared or the gloss would be added to the
    // face's outline.
    cairo_new_path(cr);
    // Gloss: a white band fading out over the upper half.
    double gi = std::max(3.0, rim);
    Box gloss{face.x + gi, face.y + gi * 0.6, face.w - 2 * gi, face.h * 0.46};
    pathRoundedRect(cr, gloss.x, gloss.y, gloss.w, gloss.h, std::max(2.0, r2 - gi));
    fillVertical(cr, gloss.y, gloss.y + gloss.h, Rgba{1, 1, 1, 0.42}, Rgba{1, 1, 1, 0.04});
    cairo_new_path(cr);
    return face;
}

// The values follow the field order of Scheme: top, bottom, rim, text, stroke. The stroke is kept
// as it is, so the outline of captions stays as dark as in the normal state.
Scheme pressedScheme(const Scheme& s) {
    return {shade(s.top, 0.8), shade(s.bottom, 0.8), shade(s.rim, 0.85), shade(s.text, 0.92), s.stroke};
}

TextStyle captionStyle(const Scheme& s, double size) {
    TextStyle t;
    t.size = size;
    t.fill = s.text;
    t.fillBottom = mix(s.text, s.top, 0.18);
    t.stroke = s.stroke;
    // The outline is 11 % of the requested size, 4.4 for size 40, and at least 2 so that small
    // captions stay readable.
    t.strokeWidth = std::max(2.0, size * 0.11);
    return t;
}

// Scales the drawing around the picture centre for the pressed state (4 % smaller).
void applyPressed(cairo_t* cr, const Job& job) {
    // Has to run before anything is drawn, since the scaling only affects later drawing. The
    // transforms act on a point in reverse order: centre to the origin, scale, and back. In a 200
    // pixel wide picture x = 0 lands on 4.
    if (!job.pressed) return;
    cairo_translate(cr, job.width / 2.0, job.height / 2.0);
    cairo_scale(cr, 0.96, 0.96);
    cairo_translate(cr, -job.width / 2.0, -job.height / 2.0);
}

// Draws an icon of either family centred on (cx, cy).
bool drawAnyIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const Scheme& s) {
    // A name found in the colour family is drawn with its own colours and ignores the scheme;
    // glyphs are white with the scheme's stroke as the outline.
    if (isColorIcon(name)) return drawColorIcon(cr, name, cx, cy, size);
    return drawGlyph(cr, name, cx, cy, size, kWhite, s.stroke, std::max(2.0, size * 0.07));
}

// An empty name counts as known because icons are optional.
bool knownIcon(const std::string& name) { return name.empty() || isColorIcon(name) || isGlyph(name); }

// A row of [icon] text [trail icon], centred in the box, shrunk to fit its width.
void drawCaptionRow(cairo_t* cr, const Box& box, const std::string& text, const std::string& icon,
                    const std::string& trailIcon, const Scheme& s, double textSize) {
    TextStyle style = captionStyle(s, textSize);
    // Taken from the requested text size, before fitting, so a long text shrinks while its icons
    // keep their size.
    double iconSize = std::min(box.h * 0.72, textSize * 1.2);
    double gap = textSize * 0.2;
    // The width each icon takes from the text, its gap included.
    double extra = (icon.empty() ? 0 : iconSize + gap) + (trailIcon.empty() ? 0 : iconSize + gap);
    if (!text.empty())
        style.size = fitTextSize(cr, text, style, box.w - extra - 8, box.h, 0);
    double tw = 0, th = 0;
    if (!text.empty()) measureText(cr, text, style, 0, &tw, &th);
    double total = tw + extra;
    // Centres icons and text as one block. With a box 200 wide, text 100 wide, size 40 and one
    // leading icon of 48, the gap is 8 and the total 156, so the row starts at 22, the text at 78,
    // and 22 pixels remain on the right.
    double x = box.x + (box.w - total) / 2;
    double cy = box.y + box.h / 2;
    if (!icon.empty()) {
        drawAnyIcon(cr, icon, x + iconSize / 2, cy, iconSize, s);
        x += iconSize + gap;
    }
    if (!text.empty()) {
        // drawText takes the centre of the text, hence half of its width is added to the left
        // edge.
        drawText(cr, text, style, x + tw / 2, cy);
        x += tw + gap;
    }
    if (!trailIcon.empty()) drawAnyIcon(cr, trailIcon, x + iconSize / 2, cy, iconSize, s);
}

// ---------------------------------------------------------------------------------------------
// Painters. Each draws one picture of job.width x job.height.

void paintButton(cairo_t* cr, const Job& job) {
    const Scheme base = job.source.scheme(job.spec.str("scheme", "blue"));
    const Scheme s = job.pressed ? pressedScheme(base) : base;
    applyPressed(cr, job);
    double m = std::max(4.0, std::min(job.width, job.height) * 0.07);
    // The body sits higher than centred: 0.6 m is left above and 1.4 m below, where the shadow
    // falls. For a 200 x 100 button m is 7, the body runs from 4.2 to 90.2 and 9.8 pixels remain.
    Box b{m, m * 0.6, job.width - 2 * m, job.height - 2 * m};
    bool round = job.spec.str("shape", "rect") == "round";
    // Half of the shorter side makes a circle of a square button and a pill of a wide one.
    double radius = round ? std::min(b.w, b.h) / 2 : std::min(b.w, b.h) * 0.3;
    double rim = std::max(2.5, std::min(b.w, b.h) * 0.045);
    // Halving the lip when pressed makes the face look pushed down, together with the darker
    // scheme and the smaller drawing.
    double depth = std::max(3.0, b.h * 0.07) * (job.pressed ? 0.5 : 1.0);
    Box face = drawBody(cr, b, radius, s, rim, depth, m);
    std::string text = job.spec.text("text", job.lang);
    std::string icon = job.spec.str("icon");
    std::string trail = job.spec.str("trailIcon");
    if (job.spec.flag("plate")) {
        // An inset plate on the right half for labels the game lays over the button.
        pathRoundedRect(cr, face.x + face.w * 0.5, face.y + face.h * 0.14, face.w * 0.5 - rim - 4, face.h * 0.72,
                        face.h * 0.2);
        setSource(cr, withAlpha(s.rim, 0.35));
        cairo_fill(cr);
    }
    // An icon without text is sized from the face and not from the text size, and may be moved
    // sideways with iconX. This path returns early, so a trailing icon is drawn only beside a text
    // or when there is no leading icon.
    if (text.empty() && !icon.empty()) {
        double size = std::min(face.w, face.h) * job.spec.num("iconScale", 0.62);
        drawAnyIcon(cr, icon, face.x + face.w * job.spec.num("iconX", 0.5), face.y + face.h / 2, size, s);
        return;
    }
    Box row{face.x + rim, face.y, face.w - 2 * rim, face.h};
    drawCaptionRow(cr, row, text, icon, trail, s, job.spec.num("textSize", face.h * 0.46));
}

void paintPanel(cairo_t* cr, const Job& job) {
    const Scheme& body = job.source.scheme(job.spec.str("scheme", "panel"));
    const Scheme& banner = job.source.scheme(job.spec.str("bannerScheme", "blue"));
    double m = 12;
    Box b{m, m * 0.6, job.width - 2 * m, job.height - 2 * m};
    Box face = drawBody(cr, b, 36, body, 6, 9, m);
    // A faint inner frame marks the content area.
    pathRoundedRect(cr, face.x + 14, face.y + 14, face.w - 28, face.h - 28, 24);
    // The rim colour at low alpha fits the frame to whatever scheme the panel uses.
    setSource(cr, withAlpha(body.rim, 0.22));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Faint dots give the body a texture below the banner.
    cairo_save(cr);
    pathRoundedRect(cr, face.x + 14, face.y + 14, face.w - 28, face.h - 28, 24);
    cairo_clip(cr);
    // Rows begin 110 pixels below the face's top, clear of a banner of the default height, which
    // ends at 94.
    for (int row = 0; face.y + 110 + row * 34 < face.y + face.h; ++row)
        for (int col = 0; face.x + 20 + col * 34 < face.x + face.w; ++col) {
            cairo_new_sub_path(cr);
            // Odd rows move by 17, half the spacing of 34, for a staggered pattern. Dots crossing
            // the inner frame are cut by the clip.
            cairo_arc(cr, face.x + 20 + col * 34 + (row % 2) * 17, face.y + 110 + row * 34, 4, 0, 2 * M_PI);
        }
    // The dots are gathered in one path and filled together, after which the restore drops the
    // clip so that the banner is not cut.
    setSource(cr, withAlpha(body.rim, 0.07));
    cairo_fill(cr);
    cairo_restore(cr);
    // Title banner across the top.
    double bh = job.spec.num("bannerHeight", 78);
    Box bannerBox{face.x + 26, face.y + 16, face.w - 52, bh};
    Box bannerFace = drawBody(cr, bannerBox, bh * 0.42, banner, 4, 6, 4);
    for (int side = 0; side < 2; ++side) {
        double sx = side == 0 ? bannerFace.x + 24 : bannerFace.x + bannerFace.w - 24;
        pathStar(cr, sx, bannerFace.y + bannerFace.h / 2, 12, 5);
        setSource(cr, Rgba{1, 1, 1, 0.85});
        cairo_fill(cr);
    }
    std::string title = job.spec.text("title", job.lang);
    // The title starts 44 pixels in. A star is centred at 24 with radius 12, so it ends at 36 and
    // 8 pixels stay free.
    Box titleBox{bannerFace.x + 44, bannerFace.y, bannerFace.w - 88, bannerFace.h};
    drawCaptionRow(cr, titleBox, title, "", "", banner, job.spec.num("titleSize", 42));
    std::string text = job.spec.text("text", job.lang);
    if (!text.empty()) {
        TextStyle t;
        t.size = job.spec.num("textSize", 28);
        t.fill = body.text;
        t.fillBottom = body.text;
        t.strokeWidth = 0;
        t.shadow = false;
        double wrap = face.w - 90;
        // Shrinks the wrapped text until it fits 30 % of the face's height; the same wrap width
        // must go to drawText or the lines would break differently from those measured.
        t.size = fitTextSize(cr, text, t, wrap, face.h * 0.3, wrap);
        drawText(cr, text, t, job.width / 2.0, face.y + face.h * job.spec.num("textY", 0.32), wrap);
    }
    std::string icon = job.spec.str("bodyIcon");
    if (!icon.empty()) {
        double size = job.spec.num("bodyIconSize", 90);
        // Uses the banner's scheme, so a glyph here is outlined like the title.
        drawAnyIcon(cr, icon, job.width / 2.0, face.y + face.h * job.spec.num("bodyIconY", 0.5), size, banner);
    }
}

// Draws straight onto the transparent picture without a body. When the width is fitted to the
// text, paintPicture has already measured it with the same style, so the two must read the same
// scheme and textSize defaults.
void paintCaption(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "caption"));
    std::string text = job.spec.text("text", job.lang);
    Box box{0, 0, static_cast<double>(job.width), static_cast<double>(job.height)};
    drawCaptionRow(cr, box, text, job.spec.str("icon"), "", s, job.spec.num("textSize", 36));
}

// The pointer of a tip: a thick arrow from the card towards the thing it explains.
void drawPointer(cairo_t* cr, double x0, double y0, double x1, double y1, const Scheme& s) {
    double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    // Protects the division by the length below; a pointer shorter than a pixel is not drawn.
    if (len < 1) return;
    // (ux, uy) points along the arrow and (nx, ny) across it, which lets the head be built the
    // same way for any direction.
    double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // At most half of the length, so a short pointer keeps some shaft: 40 pixels give a head of 20
    // with a half width of 14.
    double head = std::min(26.0, len * 0.5);
    double hx = x1 - ux * head, hy = y1 - uy * head;
    auto path = [&](cairo_t* c) {
        cairo_move_to(c, x0, y0);
        cairo_line_to(c, hx, hy);
    };
    auto headPath = [&](cairo_t* c) {
        cairo_move_to(c, x1, y1);
        cairo_line_to(c, hx + nx * head * 0.7, hy + ny * head * 0.7);
        cairo_line_to(c, hx - nx * head * 0.7, hy - ny * head * 0.7);
        cairo_close_path(c);
    };
    // The first pass draws the whole arrow wider in the stroke colour, the second the white arrow
    // on top. The shaft is 18 and then 10 wide, leaving 4 pixels of outline on each side.
    // Finishing the outline of both parts first keeps it from cutting across the white where shaft
    // and head meet.
    for (int pass = 0; pass < 2; ++pass) {
        Rgba c = pass == 0 ? s.stroke : kWhite;
        double extra = pass == 0 ? 8 : 0;
        setSource(cr, c);
        path(cr);
        cairo_set_line_width(cr, 10 + extra);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        headPath(cr);
        cairo_set_line_width(cr, extra + 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Keeps the path so the head can be filled as well; the rounded stroke softens its
        // corners.
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
}

void paintTip(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "tip"));
    std::string arrow = job.spec.str("arrow");
    double pad = arrow.empty() ? 0 : job.spec.num("arrowLength", 56);
    // The directions are searched as parts of the name, so one that contains both "up" and "left"
    // gives a diagonal pointer.
    bool up = arrow.find("up") != std::string::npos, down = arrow.find("down") != std::string::npos;
    bool left = arrow.find("left") != std::string::npos, right = arrow.find("right") != std::string::npos;
    bool vertical = up || down;
    double m = 8;
    // The card leaves room for the pointer on its side (above or below it for diagonal pointers).
    Box card{m + (!vertical && left ? pad : 0), m * 0.6 + (up ? pad : 0),
             job.width - 2 * m - (!vertical && (left || right) ? pad : 0), job.height - 2 * m - (vertical ? pad : 0)};
    Box face = drawBody(cr, card, 26, s, 4, 6, m);
    if (!arrow.empty()) {
        double cx = card.x + card.w / 2, cy = card.y + card.h / 2;
        // A diagonal pointer leaves the card at 30 or 70 % of its width, a straight vertical one
        // at the middle.
        double sx = left ? card.x + card.w * 0.3 : right ? card.x + card.w * 0.7 : cx;
        // Starting 6 pixels inside the card avoids a gap between card and shaft.
        double sy = up ? card.y + 6 : down ? card.y + card.h - 6 : cy;
        // A sideways pointer starts at the card's side edge instead, again 6 pixels inside.
        if (!vertical) sx = left ? card.x + 6 : card.x + card.w - 6;
        double ex = left ? 12 : right ? job.width - 12 : cx;
        // The tip stops short of the picture's edge to leave room for its outline.
        double ey = up ? 10 : down ? job.height - 10 : cy;
        drawPointer(cr, sx, sy, ex, ey, s);
    }
    TextStyle t;
    t.fill = s.text;
    t.fillBottom = s.text;
    t.strokeWidth = 0;
    t.shadow = false;
    t.size = job.spec.num("textSize", 28);
    std::vector<Spec> rows = job.spec.list("rows");
    // Without rows the tip is one wrapped text centred on the face, and the row layout is skipped.
    if (rows.empty()) {
        std::string text = job.spec.text("text", job.lang);
        double wrap = face.w - 40;
        t.size = fitTextSize(cr, text, t, wrap, face.h - 24, wrap);
        drawText(cr, text, t, face.x + face.w / 2, face.y + face.h / 2, wrap);
        return;
    }
    // Rows: an icon in a coloured disc, then the text, left-aligned.
    const Scheme& disc = job.source.scheme(job.spec.str("iconScheme", "blue"));
    // Shares the height equally after 10 pixels of space at the top and the bottom.
    double rowH = (face.h - 20) / rows.size();
    double iconSize = std::min(rowH * 0.78, 62.0);
    t.align = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        double cy = face.y + 10 + rowH * (i + 0.5);
        double ix = face.x + 20 + iconSize / 2;
        cairo_arc(cr, ix, cy, iconSize / 2, 0, 2 * M_PI);
        setSource(cr, disc.rim);
        cairo_fill(cr);
        // Three pixels smaller than the disc beneath, which leaves a ring in the rim colour.
        cairo_arc(cr, ix, cy, iconSize / 2 - 3, 0, 2 * M_PI);
        fillVertical(cr, cy - iconSize / 2, cy + iconSize / 2, disc.top, disc.bottom);
        cairo_new_path(cr);
        drawGlyph(cr, rows[i].str("icon"), ix, cy, iconSize * 0.66, kWhite, disc.stroke, 2.5);
        std::string text = rows[i].text("text", job.lang);
        // The 56 pixels are the space before the disc (20), between disc and text (16) and after
        // the text (20).
        double wrap = face.w - iconSize - 56;
        // A copy for each row, so a long text shrinks only its own row and the next one starts
        // from the requested size.
        TextStyle rt = t;
        rt.size = fitTextSize(cr, text, t, wrap, rowH - 6, wrap);
        double tw = 0, th = 0;
        measureText(cr, text, rt, wrap, &tw, &th);
        double tx = ix + iconSize / 2 + 16;
        // Adding half of the measured width to tx turns the left edge into the centre drawText
        // expects, so rows of different lengths line up on the left.
        drawText(cr, text, rt, tx + tw / 2, cy, wrap);
    }
}

// The game title: each letter in its own rainbow colour, tilted in turn, with a thick outline.
void paintTitle(cairo_t* cr, const Job& job) {
    std::vector<Rgba> colours;
    if (job.spec.has("colors")) {
        for (const auto& v : (*job.spec.raw())["colors"].GetArray())
            if (v.IsString()) colours.push_back(parseColor(v.GetString()));
    }
    // The picture's whole width is the limit, and drawRainbowWord shrinks longer words to it.
    // Without colours in the description it falls back to a single one.
    drawRainbowWord(cr, job.spec.text("text", job.lang), colours, parseColor(job.spec.str("stroke", "#2B2350")),
                    job.spec.num("textSize", 150), job.width / 2.0, job.height * job.spec.num("baseline", 0.5),
                    job.width);
    // A few sparkles around the word.
    const double sparkles[][3] = {{0.05, 0.2, 16}, {0.95, 0.18, 20}, {0.92, 0.86, 12}, {0.08, 0.84, 10}};
    for (const auto& sp : sparkles) {
        pathStar(cr, job.width * sp[0], job.height * sp[1], sp[2], sp[2] * 0.32, 4);
        setSource(cr, Rgba{1, 1, 0.85, 0.95});
        cairo_fill(cr);
    }
    std::string subtitle = job.spec.text("subtitle", job.lang);
    if (!subtitle.empty()) {
        const Scheme& s = job.source.scheme(job.spec.str("scheme", "caption"));
        // The subtitle gets the band from 76 to 98 % of the height and shrinks to fit in it.
        drawCaptionRow(cr, Box{0, job.height * 0.76, static_cast<double>(job.width), job.height * 0.22}, subtitle,
                       "", "", s, job.spec.num("subtitleSize", 34));
    }
}

void paintCountdown(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "gold"));
    double cx = job.width / 2.0, cy = job.height / 2.0, r = std::min(job.width, job.height) * 0.44;
    // A glowing disc behind the digit.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    TextStyle t = captionStyle(s, job.spec.num("textSize", job.height * 0.8));
    // Replaces the caption colours with the scheme's two body tones, so the digit itself carries
    // the gradient.
    t.fill = s.top;
    t.fillBottom = s.bottom;
    t.strokeWidth = t.size * 0.07;
    // Reads a plain string, not a text per language, since the digit is the same in each.
    drawText(cr, job.spec.str("text"), t, cx, cy);
}

void paintIcon(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "blue"));
    // The share of the shorter side leaves a margin for the glyph's outline.
    double size = std::min(job.width, job.height) * job.spec.num("iconScale", 0.84);
    drawAnyIcon(cr, job.spec.str("icon"), job.width / 2.0, job.height / 2.0, size, s);
}

// The rainbow skill face and its cover: a quarter disc whose centre is the picture's lower-left
// corner (the button sits in the lower-left corner of the screen, its ring centred on that corner).
void quarterDisc(cairo_t* cr, double r, double h) {
    cairo_move_to(cr, 0, h);
    // The arc runs from straight up to straight right. Cairo draws the line from the corner to its
    // start, and closing the path adds the other straight side.
    cairo_arc(cr, 0, h, r, -M_PI / 2, 0);
    cairo_close_path(cr);
}

void paintSkillFace(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "purple"));
    // Four pixels stay free on the right for the antialiased edge. paintSkillMask computes the
    // same radius, and the two must agree for the cover to match the face.
    double h = job.height, r = job.width - 4;
    quarterDisc(cr, r, h);
    setSource(cr, s.rim);
    cairo_fill(cr);
    // Painted 5 pixels smaller over the rim-coloured disc, which leaves the rim along the curve.
    quarterDisc(cr, r - 5, h);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, h, r * 0.1, 0, h, r);
    cairo_pattern_add_color_stop_rgba(g, 0, s.top.r, s.top.g, s.top.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, s.bottom.r, s.bottom.g, s.bottom.b, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Rainbow bands inside, then a star.
    const char* bands[] = {"#FF4D4D", "#FF9F1C", "#FFE14D", "#4DD96A", "#3FC8F0", "#4D7CFF", "#B25DFF"};
    // The centre lines step inwards from 0.86 r to 0.56 r for the seven bands. Each stroke covers
    // 90 % of its step, so a thin line of the face shows between them.
    double r0 = r * 0.86, step = r * 0.05;
    for (int i = 0; i < 7; ++i) {
        cairo_arc(cr, 0, h, r0 - i * step, -M_PI / 2, 0);
        setSource(cr, withAlpha(parseColor(bands[i]), 0.9));
        cairo_set_line_width(cr, step * 0.9);
        cairo_stroke(cr);
    }
    double sx = r * 0.3, sy = h - r * 0.3;
    drawGlyph(cr, "star", sx, sy, r * 0.42, kWhite, s.stroke, 3);
}

void paintSkillMask(cairo_t* cr, const Job& job) {
    double h = job.height, r = job.width - 4;
    quarterDisc(cr, r, h);
    // Partly transparent, so the face stays visible, darkened, under the cover.
    setSource(cr, Rgba{0.12, 0.12, 0.18, 0.62});
    cairo_fill(cr);
    quarterDisc(cr, r - 3, h);
    setSource(cr, Rgba{1, 1, 1, 0.25});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void paintLockMask(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "dark"));
    pathRoundedRect(cr, 3, 3, job.width - 6, job.height - 6, job.width * 0.16);
    setSource(cr, Rgba{0.08, 0.08, 0.14, 0.55});
    cairo_fill(cr);
    double size = std::min(job.width, job.height) * 0.5;
    // The lock is a fixed pale gold and takes only its outline from the scheme.
    drawGlyph(cr, "lock", job.width / 2.0, job.height / 2.0, size, parseColor("#FFE27A"), s.stroke, 3);
}

void paintStrip(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "panel"));
    double m = 10;
    Box face = drawBody(cr, Box{m, m * 0.6, job.width - 2 * m, job.height - 2 * m}, 30, s, 5, 7, m);
    // An inset area slightly darker than the face marks where content goes; the strip itself has
    // no text or icon.
    pathRoundedRect(cr, face.x + 12, face.y + 12, face.w - 24, face.h - 24, 20);
    setSource(cr, withAlpha(s.rim, 0.18));
    cairo_fill(cr);
}

// The mark of the previewed character: a rounded ring along the list picture's edge, in the
// scheme's light tone with its rim as the outline, hollow so the picture shows through.
void paintFrame(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "gold"));
    // The outline stroke is 4 pixels wider than the tone drawn over it, so 2 pixels of rim colour
    // show on both sides.
    const double line = job.spec.num("lineWidth", 8), outline = line + 4;
    // Places the centre line so that the outline's outer edge is 3 pixels from the picture's edge:
    // a line of 8 gives an outline of 12 and an inset of 9, and 9 - 6 = 3.
    const double at = 3 + outline / 2;
    // Keeps the ring concentric with the corner paintLockMask uses on a square picture. At 100
    // pixels that corner has radius 16 at inset 3, so the centre line at inset 9 gets 16 - 9 + 3 =
    // 10.
    const double radius = std::max(4.0, std::min(job.width, job.height) * 0.16 - at + 3);
    pathRoundedRect(cr, at, at, job.width - 2 * at, job.height - 2 * at, radius);
    setSource(cr, s.rim);
    cairo_set_line_width(cr, outline);
    // The same path is stroked a second time with the gradient, so it must survive this one.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* tone = cairo_pattern_create_linear(0, at, 0, job.height - at);
    cairo_pattern_add_color_stop_rgba(tone, 0, s.top.r, s.top.g, s.top.b, s.top.a);
    cairo_pattern_add_color_stop_rgba(tone, 1, s.bottom.r, s.bottom.g, s.bottom.b, s.bottom.a);
    cairo_set_source(cr, tone);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    cairo_pattern_destroy(tone);
}

// A card without text or icon (the toast's panel): the body of the other pictures, stretched
// to any size in nine parts by the game.
void paintCard(cairo_t* cr, const Job& job) {
    const Scheme& s = job.source.scheme(job.spec.str("scheme", "dark"));
    const double m = 8;
    drawBody(cr, Box{m, m * 0.6, job.width - 2 * m, job.height - 2 * m}, job.spec.num("radius", 24), s, 4, 5, m);
}

// The unlock button: an inset slot at the top for the price label, the caption below.
void paintUnlock(cairo_t* cr, const Job& job) {
    const Scheme base = job.source.scheme(job.spec.str("scheme", "green"));
    const Scheme s = job.pressed ? pressedScheme(base) : base;
    applyPressed(cr, job);
    double m = 6;
    Box b{m, m * 0.6, job.width - 2 * m, job.height - 2 * m};
    // The lip halves from 6 to 3 when pressed, as in paintButton.
    Box face = drawBody(cr, b, 24, s, 4, job.pressed ? 3 : 6, m);
    // Both are measured in picture pixels and slotTop counts from the picture's top, not the
    // face's, so the game can place the price label by the same numbers.
    double slotTop = job.spec.num("slotTop", 22), slotH = job.spec.num("slotHeight", 52);
    pathRoundedRect(cr, face.x + 8, slotTop, face.w - 16, slotH, 14);
    setSource(cr, Rgba{0.05, 0.15, 0.05, 0.35});
    cairo_fill(cr);
    // Fills what the slot leaves free, with 2 pixels of space above and 2 below.
    Box row{face.x + 4, slotTop + slotH + 2, face.w - 8, face.y + face.h - slotTop - slotH - 4};
    drawCaptionRow(cr, row, job.spec.text("text", job.lang), job.spec.str("icon"), "", s,
                   job.spec.num("textSize", 30));
}

using Painter = void (*)(cairo_t*, const Job&);

struct Kind {
    const char* name;
    Painter painter;
    bool hasPressed;  // draws a pressed state as well
};

// Maps the "kind" of a description to its painter. "button" and "face" share a painter and differ
// only in that a face has no pressed picture. A new kind needs an entry here before paintPicture
// accepts it.
const Kind kKinds[] = {
    {"button", paintButton, true},       {"face", paintButton, false},
    {"panel", paintPanel, false},        {"caption", paintCaption, false},
    {"tip", paintTip, false},            {"title", paintTitle, false},
    {"countdown", paintCountdown, false}, {"icon", paintIcon, false},
    {"skill_face", paintSkillFace, false}, {"skill_mask", paintSkillMask, false},
    {"lock_mask", paintLockMask, false}, {"strip", paintStrip, false},
    {"unlock", paintUnlock, true},       {"frame", paintFrame, false},
    {"card", paintCard, false},
};

// The comparison is exact, case included. Null means an unknown kind, which paintPicture reports.
const Kind* findKind(const std::string& name) {
    for (const Kind& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

Surface paintOne(const Kind& kind, const Job& job) {
    Surface surface(job.width, job.height);
    cairo_t* cr = surface.createContext();
    kind.painter(cr, job);
    // The context is released before the surface is handed on; the painted pixels belong to the
    // surface.
    cairo_destroy(cr);
    return surface;
}

std::string stripPng(const std::string& name) {
    // Requires more than four characters, so a name that is just ".png" is kept and does not
    // become empty.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) return name.substr(0, name.size() - 4);
    return name;
}

}  // namespace

void drawRainbowWord(cairo_t* cr, const std::string& text, std::vector<Rgba> colours, const Rgba& stroke,
                     double size, double cx, double cy, double maxWidth) {
    // Splits the UTF-8 text into characters so each can be coloured and tilted alone. The first
    // byte tells the length: below 0xC0 one byte, from 0xC0 two, from 0xE0 three (as for Chinese
    // characters) and from 0xF0 four.
    std::vector<std::string> letters;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        letters.push_back(text.substr(i, n));
        i += n;
    }
    // At least one colour is needed, because the letters pick theirs modulo the list's size.
    if (colours.empty()) colours.push_back(parseColor("#FF5A5A"));
    TextStyle style;
    style.size = size;
    style.strokeWidth = style.size * 0.09;
    style.stroke = stroke;
    // Shrink until the whole word fits the width.
    double gap = 0, total = 0;
    std::vector<double> widths;
    // Measures the word, then takes 2 off the size until it fits. The widths, gap and outline are
    // computed afresh on each round because they follow the size. Below 20 it stops shrinking, so
    // a very long word may stay wider than maxWidth.
    for (;;) {
        widths.clear();
        gap = style.size * 0.02;
        total = 0;
        for (const auto& l : letters) {
            double w = 0, h = 0;
            measureText(cr, l, style, 0, &w, &h);
            widths.push_back(w);
            total += w + gap;
        }
        // The loop added a gap after the last letter too, which would push the word off centre.
        total -= gap;
        // Four outline widths are kept as spare room for the outline and the tilt at both ends.
        if (total + style.strokeWidth * 4 <= maxWidth || style.size < 20) break;
        style.size -= 2;
        style.strokeWidth = style.size * 0.09;
    }
    double x = cx - total / 2;
    for (size_t i = 0; i < letters.size(); ++i) {
        Rgba c = colours[i % colours.size()];
        TextStyle ls = style;
        ls.fill = mix(c, Rgba{1, 1, 1, 1}, 0.5);
        ls.fillBottom = c;
        // Even letters rise and odd ones drop by 5 % of the size, and the turn below alternates in
        // step.
        double bounce = (i % 2 == 0 ? -1 : 1) * style.size * 0.05;
        cairo_save(cr);
        // Moves the origin to the letter's centre before rotating, so the letter turns in place.
        // The save and restore around it keep the turns from adding up along the word.
        cairo_translate(cr, x + widths[i] / 2, cy + bounce);
        cairo_rotate(cr, (i % 2 == 0 ? -1 : 1) * 0.06);
        drawText(cr, letters[i], ls, 0, 0);
        cairo_restore(cr);
        x += widths[i] + gap;
    }
}

// The checks come before the first push_back, so a rejected description adds nothing to either
// list. A picture with a "key" is painted for each language and listed in entries; without one it
// is painted once with no language and no entry.
bool paintPicture(const UiSource& source, const Spec& spec, std::vector<Frame>& frames,
                  std::vector<LocalEntry>& entries) {
    std::string name = spec.str("name");
    std::string sheet = spec.str("sheet");
    const Kind* kind = findKind(spec.str("kind"));
    double w = 0, h = 0;
    // A caption of width 0 is as wide as its text in each language (plus the outline).
    bool fitWidth = kind && std::string(kind->name) == "caption" && spec.pair("size", &w, &h) && w == 0;
    if (fitWidth) w = 1;
    // A width below 1 is accepted only for a caption that takes its width from its text.
    if (name.empty() || sheet.empty() || !kind || !spec.pair("size", &w, &h) || (w < 1 && !fitWidth) || h < 1) {
        hop::log("assetgen_ui: picture [%s] needs a name, a sheet, a known kind (got [%s]) and a size",
                 name.c_str(), spec.str("kind").c_str());
        return false;
    }
    // Unknown names are refused here because the painters ignore the result of drawAnyIcon, and
    // the picture would just come out without its icon.
    for (const char* iconKey : {"icon", "trailIcon", "bodyIcon"}) {
        if (!knownIcon(spec.str(iconKey))) {
            hop::log("assetgen_ui: picture [%s] names the unknown icon [%s]", name.c_str(), spec.str(iconKey).c_str());
            return false;
        }
    }
    for (const char* schemeKey : {"scheme", "bannerScheme", "iconScheme"}) {
        // Only a scheme the description names is checked; an absent one leaves the choice to the
        // painter's default.
        if (spec.has(schemeKey) && !source.schemes.count(spec.str(schemeKey))) {
            hop::log("assetgen_ui: picture [%s] names the unknown scheme [%s]", name.c_str(),
                     spec.str(schemeKey).c_str());
            return false;
        }
    }
    std::string key = spec.str("key");
    std::string pressedKey = spec.str("pressedKey");
    std::string base = stripPng(name);
    // For "play.png", the pressed Chinese picture becomes "play_pressed_zh.png" and the normal one
    // without a language "play_normal.png".
    auto frameName = [&](bool pressed, const std::string& lang) {
        std::string n = base + (pressed ? "_pressed" : "_normal");
        if (!lang.empty()) n += "_" + lang;
        return n + ".png";
    };
    std::vector<std::string> langs;
    if (key.empty()) langs.push_back("");
    else
        for (const Language& l : languages()) langs.push_back(l.code);
    for (const std::string& lang : langs) {
        // A localised button has a pressed picture only when a key asks for it.
        bool drawPressed = kind->hasPressed && (lang.empty() || !pressedKey.empty());
        for (int p = 0; p < (drawPressed ? 2 : 1); ++p) {
            int width = static_cast<int>(w);
            if (fitWidth) {
                // Measuring needs a cairo context but no room to draw, so a tiny surface is
                // enough.
                Surface probe(8, 8);
                cairo_t* pcr = probe.createContext();
                TextStyle t = captionStyle(source.scheme(spec.str("scheme", "caption")), spec.num("textSize", 36));
                double tw = 0, th = 0;
                measureText(pcr, spec.text("text", lang), t, 0, &tw, &th);
                cairo_destroy(pcr);
                // Room for the outline on both sides and 14 pixels more, of which drawCaptionRow
                // reserves 8, so the text is not shrunk. A text of 120.4 at size 36 has an outline
                // of 3.96 and gives 142.32, rounded up to 143.
                width = static_cast<int>(std::ceil(tw + 2 * t.strokeWidth + 14));
            }
            Job job{source, spec, lang, p == 1, width, static_cast<int>(h)};
            // The state suffix appears only when a pressed picture is drawn as well. Otherwise a
            // localised "title.png" becomes "title_zh.png" and an unlocalised picture keeps its
            // name unchanged.
            std::string fname = drawPressed ? frameName(p == 1, lang) : (lang.empty() ? name : base + "_" + lang + ".png");
            frames.push_back(Frame{fname, sheet, lang, paintOne(*kind, job)});
            // Links the text key to the file for this language; the pressed picture goes under its
            // own key.
            if (!lang.empty()) entries.push_back(LocalEntry{p == 1 ? pressedKey : key, lang, fname});
        }
    }
    return true;
}

}  // namespace uigen
