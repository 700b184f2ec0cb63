// Rasterises a number font into a BMFont text file and its page PNG.
#include "NumberFont.h"

#include "Canvas.h"

#include "engine/core/Log.h"

#include <stb_rect_pack.h>  // glyph packing

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace uigen {

namespace {

// Turns a font description into a glyph page and a matching BMFont table. writeNumberFont measures
// each character on a scratch surface, packs the padded boxes into the smallest square page that
// holds them, draws the glyphs at their places and then writes the files. Glyph carries the
// results from one stage to the next: the ink box and advance come from measuring, the place from
// packing, and both drawing and the table rely on them, so the stages must keep this order.
struct Glyph {
    uint32_t code;
    std::string utf8;
    int inkX, inkY, inkW, inkH;  // pixels, relative to the layout's top-left
    int advance;
    int pad;
    int x = 0, y = 0;  // place in the page
};

// Encodes codes up to 0xFFFF in one to three bytes. For example 0xE9 becomes 0xC3 (0xC0 | 3) and
// 0xA9 (0x80 | 0x29).
std::string utf8Of(uint32_t c) {
    std::string s;
    if (c < 0x80) s += static_cast<char>(c);
    else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

bool writeNumberFont(const Spec& font, const std::string& dir, Surface* pageOut) {
    std::string file = font.str("file");
    std::string chars = font.str("chars", "0123456789+-x/:., ");
    if (file.empty()) {
        hop::log("assetgen_ui: a number font needs a \"file\" name");
        return false;
    }
    TextStyle style;
    style.families = font.str("families", "DejaVu Sans");
    style.size = font.num("size", 40);
    style.strokeWidth = font.num("strokeWidth", 4);
    Rgba fill = parseColor(font.str("fill", "#FFFFFF"));
    Rgba fillBottom = parseColor(font.str("fillBottom", "#FFD54A"));
    Rgba stroke = parseColor(font.str("stroke", "#3B2A12"));
    // The outline reaches strokeWidth pixels beyond the glyph's contour, and 3 more pixels leave
    // room for the shadow. A stroke of 4 gives a pad of 7.
    int pad = static_cast<int>(std::ceil(style.strokeWidth)) + 3;

    // Measure every glyph on a scratch surface.
    Surface scratch(8, 8);
    cairo_t* mcr = scratch.createContext();
    std::vector<Glyph> glyphs;
    int lineHeight = 0, base = 0;
    double gradTop = 0, gradBottom = 1;
    {
        // The digits alone set the line height, baseline and gradient range, so these do not
        // depend on which characters the font lists.
        PangoLayout* layout = createTextLayout(mcr, "0123456789", style, 0);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        lineHeight = logical.height;
        // Pango reports the baseline in its own units, unlike the pixel extents above, hence the
        // division.
        base = pango_layout_get_baseline(layout) / PANGO_SCALE;
        gradTop = ink.y;
        gradBottom = ink.y + ink.height;
        g_object_unref(layout);
    }
    for (char c : chars) {
        Glyph g;
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a huge
        // code.
        g.code = static_cast<unsigned char>(c);
        g.utf8 = utf8Of(g.code);
        PangoLayout* layout = createTextLayout(mcr, g.utf8, style, 0);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        g_object_unref(layout);
        g.inkX = ink.x;
        g.inkY = ink.y;
        g.inkW = std::max(0, ink.width);
        g.inkH = std::max(0, ink.height);
        // The advance grows by 80% of the stroke to make room for the outline: a stroke of 4 adds
        // lround(3.2) = 3 pixels.
        g.advance = logical.width + static_cast<int>(std::lround(style.strokeWidth * 0.8));
        // A glyph without ink, such as the space, takes no padding and is not drawn, but it keeps
        // its advance.
        g.pad = g.inkW > 0 ? pad : 0;
        glyphs.push_back(g);
    }
    cairo_destroy(mcr);

    // Pack.
    int pageW = 256, pageH = 256;
    // The page doubles from 256 to 2048 on both sides; the continue below runs this step, and
    // reaching 4096 is the failure case.
    for (;; pageW *= 2, pageH *= 2) {
        if (pageW > 2048) {
            hop::log("assetgen_ui: number font [%s] does not fit a 2048 page", file.c_str());
            return false;
        }
        // One node per pixel column lets stb_rect_pack work with exact widths. Nodes and context
        // are rebuilt for each size because a failed attempt leaves them partly used.
        std::vector<stbrp_node> nodes(pageW);
        stbrp_context ctx;
        stbrp_init_target(&ctx, pageW, pageH, nodes.data(), pageW);
        std::vector<stbrp_rect> rects(glyphs.size());
        for (size_t i = 0; i < glyphs.size(); ++i) {
            rects[i].id = static_cast<int>(i);
            // The 2 extra pixels become a 1-pixel empty border on each side. Ink 20 wide with pad
            // 7 asks for 36 pixels, of which the glyph's cell uses 34.
            rects[i].w = glyphs[i].inkW + 2 * glyphs[i].pad + 2;
            rects[i].h = glyphs[i].inkH + 2 * glyphs[i].pad + 2;
        }
        if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) continue;
        for (const stbrp_rect& r : rects) {
            glyphs[r.id].x = r.x + 1;
            glyphs[r.id].y = r.y + 1;
        }
        break;
    }

    // Draw each glyph at its place: soft shadow, outline, then the gradient measured on the digits
    // so that every glyph shares one light-to-gold ramp.
    Surface page(pageW, pageH);
    cairo_t* cr = page.createContext();
    for (const Glyph& g : glyphs) {
        if (g.inkW == 0) continue;
        PangoLayout* layout = createTextLayout(cr, g.utf8, style, 0);
        // Shifts the layout's origin so that the ink starts pad pixels inside the cell: with g.x
        // 1, pad 7 and inkX 3, ox is 5 and the ink begins at 8.
        double ox = g.x + g.pad - g.inkX, oy = g.y + g.pad - g.inkY;
        cairo_save(cr);
        // The clip keeps shadow and outline inside this glyph's cell, so they cannot mark a
        // neighbour.
        cairo_rectangle(cr, g.x, g.y, g.inkW + 2 * g.pad, g.inkH + 2 * g.pad);
        cairo_clip(cr);
        paintShadow(cr, 0, 2, 1, Rgba{0, 0, 0, 0.5}, [&](cairo_t* c) {
            cairo_move_to(c, ox, oy);
            pango_cairo_layout_path(c, layout);
            cairo_set_line_width(c, style.strokeWidth * 2);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(c);
            cairo_fill(c);
        });
        cairo_move_to(cr, ox, oy);
        pango_cairo_layout_path(cr, layout);
        setSource(cr, stroke);
        // Cairo centres a stroke on the path, so the width is doubled to get strokeWidth pixels
        // outside; the fill then covers the inner half.
        cairo_set_line_width(cr, style.strokeWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        fillVertical(cr, oy + gradTop, oy + gradBottom, fill, fillBottom);
        cairo_new_path(cr);
        cairo_restore(cr);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    std::string png = file + ".png";
    if (!dir.empty() && !writePng(dir + "/" + png, page)) return false;
    // The page is moved out, so this must come after the PNG is written.
    if (pageOut) *pageOut = std::move(page);
    if (dir.empty()) return true;

    std::ostringstream fnt;
    fnt << "info face=\"" << style.families << "\" size=" << static_cast<int>(style.size)
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline="
        << static_cast<int>(style.strokeWidth) << "\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageW << " scaleH=" << pageH
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << png << "\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
        // Glyphs without ink get an empty rectangle at (0, 0) in the table and contribute just
        // their advance.
        int w = g.inkW ? g.inkW + 2 * g.pad : 0, h = g.inkH ? g.inkH + 2 * g.pad : 0;
        // The offsets step back by the pad because the cell starts that far before the ink: inkX 3
        // with pad 7 gives an xoffset of -4.
        fnt << "char id=" << g.code << " x=" << (w ? g.x : 0) << " y=" << (h ? g.y : 0) << " width=" << w
            << " height=" << h << " xoffset=" << (g.inkX - g.pad) << " yoffset=" << (g.inkY - g.pad)
            << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    fnt << "kernings count=0\n";
    std::ofstream out(dir + "/" + file + ".fnt", std::ios::binary);
    out << fnt.str();
    // A file that could not be opened is caught here too, since writing to such a stream fails.
    if (!out) {
        hop::log("assetgen_ui: cannot write [%s/%s.fnt]", dir.c_str(), file.c_str());
        return false;
    }
    return true;
}

}  // namespace uigen
