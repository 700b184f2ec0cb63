// Cairo drawing helpers shared by every UI picture.
#include "Canvas.h"

#include "engine/core/Log.h"

#include <stb_image_write.h>  // PNG output

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace uigen {

// ---------------------------------------------------------------------------------------------
// Colours

static int hexDigit(char c) {
    // Letters of either case count as digits, and -1 marks any other character, so parseColor can
    // reject the whole text.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ok is cleared first, so the early returns report failure without setting it again. The result is
// a usable colour even then, which matters for callers that pass no ok.
Rgba parseColor(const std::string& text, bool* ok) {
    if (ok) *ok = false;
    // The length test runs before text[0] is read, so an empty text is rejected without an access.
    // It also guarantees whole digit pairs after the '#', which keeps text[i + 2] below in range.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return {1, 0, 1, 1};
    // Alpha starts at 255, so the short form, which never reaches v[3], comes out opaque.
    int v[4] = {0, 0, 0, 255};
    // i is 0, 2, 4 and, for the long form, 6; the pair at i + 1 and i + 2 goes to v[i / 2]. In
    // "#A8620F" the first pair gives 10 * 16 + 8 = 168, and the loop stops after i = 4 because 6 +
    // 1 is not below 7.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]);
        int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return {1, 0, 1, 1};
        v[i / 2] = hi * 16 + lo;
    }
    if (ok) *ok = true;
    return {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
}

// t is not clamped, so a value outside 0..1 extrapolates and can leave the valid colour range.
// Alpha is mixed in the same way as the colour channels.
Rgba mix(const Rgba& a, const Rgba& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Each channel is clamped on its own, so a large f can change the hue as well as the brightness:
// with f = 1.5, 0.8 stops at 1 while 0.4 still grows to 0.6.
Rgba shade(const Rgba& c, double f) {
    auto clamp01 = [](double v) { return std::min(1.0, std::max(0.0, v)); };
    return {clamp01(c.r * f), clamp01(c.g * f), clamp01(c.b * f), c.a};
}

Rgba withAlpha(const Rgba& c, double a) { return {c.r, c.g, c.b, a}; }

void setSource(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// ---------------------------------------------------------------------------------------------
// Surfaces and PNG

Surface::Surface(int width, int height) : m_width(width), m_height(height) {
    // Cairo clears a new image surface, so a picture starts fully transparent.
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

Surface::~Surface() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

Surface::Surface(Surface&& other) noexcept
    : m_surface(other.m_surface), m_width(other.m_width), m_height(other.m_height) {
    // The null pointer keeps two destructors from releasing one surface. The moved-from object
    // still reports its old size but has no pixels, so it may only be destroyed or assigned to.
    other.m_surface = nullptr;
}

Surface& Surface::operator=(Surface&& other) noexcept {
    // Without this test a self-assignment would destroy the surface and then keep a pointer to it.
    if (this != &other) {
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = other.m_surface;
        m_width = other.m_width;
        m_height = other.m_height;
        other.m_surface = nullptr;
    }
    return *this;
}

cairo_t* Surface::createContext() const {
    // The context holds its own reference to the surface, so destroying it leaves the pixels in
    // place for toRgba.
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    return cr;
}

std::vector<uint8_t> Surface::toRgba() const {
    // Cairo may still hold pending drawing, so it must be flushed before the memory is read
    // directly.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    // Rows are stepped by Cairo's stride, whatever padding it has; the output rows are packed at
    // m_width * 4 bytes.
    int stride = cairo_image_surface_get_stride(m_surface);
    std::vector<uint8_t> out(static_cast<size_t>(m_width) * m_height * 4);
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < m_width; ++x) {
            // An ARGB32 pixel is one 32-bit word in the machine's byte order with alpha in the top
            // bits. Shifting the word therefore works on any byte order, while the output is
            // written byte by byte as R, G, B, A.
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            uint8_t* o = &out[(static_cast<size_t>(y) * m_width + x) * 4];
            // A transparent pixel has no colour to recover, and the division below would be by
            // zero.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // Undo the premultiplication with rounding, in integers so every run agrees.
            o[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (r * 255 + a / 2) / a));
            // For example, a stored 64 with a = 128 gives (16320 + 64) / 128 = 128. The minimum
            // keeps a channel larger than its alpha from wrapping around in the byte.
            o[1] = static_cast<uint8_t>(std::min<uint32_t>(255, (g * 255 + a / 2) / a));
            o[2] = static_cast<uint8_t>(std::min<uint32_t>(255, (b * 255 + a / 2) / a));
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

// Transparent pixels take the colour of their visible neighbours (alpha stays 0), a few pixels
// deep, so that filtering at a picture's edge blends towards its own colour and not towards black.
static void bleedIntoTransparent(std::vector<uint8_t>& rgba, int w, int h, int passes) {
    std::vector<uint8_t> known(static_cast<size_t>(w) * h);
    // Any alpha above 0 makes a pixel a colour source. Pixels filled below become sources too,
    // although their alpha stays 0.
    for (size_t i = 0; i < known.size(); ++i) known[i] = rgba[i * 4 + 3] > 0;
    for (int pass = 0; pass < passes; ++pass) {
        // New colours are collected and applied after the scan. Writing them at once would let a
        // filled pixel feed its neighbours in the same pass, so the result would depend on scan
        // order and a pass could spread further than one pixel.
        std::vector<std::pair<size_t, uint32_t>> fills;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = static_cast<size_t>(y) * w + x;
                if (known[i]) continue;
                unsigned r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        size_t j = static_cast<size_t>(ny) * w + nx;
                        if (!known[j]) continue;
                        r += rgba[j * 4];
                        g += rgba[j * 4 + 1];
                        b += rgba[j * 4 + 2];
                        ++n;
                    }
                // The rounded averages are packed as red, green and blue in one word; each is at
                // most 255, so they cannot overlap. Two neighbours with red 200 and 101 give (301
                // + 1) / 2 = 151.
                if (n) fills.emplace_back(i, (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n);
            }
        // Nothing left to fill means a fully opaque or fully transparent picture, or that earlier
        // passes have already reached all the pixels, so further passes would change nothing.
        if (fills.empty()) break;
        for (const auto& f : fills) {
            rgba[f.first * 4] = static_cast<uint8_t>(f.second >> 16);
            rgba[f.first * 4 + 1] = static_cast<uint8_t>(f.second >> 8);
            rgba[f.first * 4 + 2] = static_cast<uint8_t>(f.second);
            known[f.first] = 1;
        }
    }
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& input) {
    // The input must hold width * height * 4 bytes. The bleed changes colours in place, so it
    // works on a copy and leaves the caller's pixels alone.
    std::vector<uint8_t> rgba = input;
    bleedIntoTransparent(rgba, width, height, 3);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        hop::log("assetgen_ui: cannot write [%s]", path.c_str());
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const Surface& surface) {
    return writePng(path, surface.getWidth(), surface.getHeight(), surface.toRgba());
}

// ---------------------------------------------------------------------------------------------
// Shapes

void pathRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A larger radius would make neighbouring arcs overlap. In a 100 by 30 box a radius of 20
    // becomes 15, and the short sides turn into half circles.
    double r = std::min(radius, std::min(w, h) / 2);
    // Starting a sub-path drops the current point; otherwise the first arc would be joined by a
    // line to whatever shape is already in the path.
    cairo_new_sub_path(cr);
    // The corners run clockwise on screen from the top right, as y points down. cairo_arc joins
    // each arc to the end of the previous one, and those joins are the straight sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void pathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
    // Points are transformed as they are added and the path survives cairo_restore. The ellipse
    // therefore stays while the scale goes, and a later stroke has an even width.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // rx and ry must not be zero, because a scale of zero cannot be inverted and puts the context
    // into an error state.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Outside y0..y1 the end colours continue unchanged. As the path is kept, a caller has to clear it
// before it starts another shape.
void fillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// One box pass over the alpha channel along rows (horizontal) or columns.
static void boxPass(std::vector<int>& alpha, int w, int h, int radius, bool horizontal) {
    // line holds the original values of the current row or column. at(i) is overwritten with
    // averages while the sliding sum still has to subtract the old numbers.
    std::vector<int> line(horizontal ? w : h);
    int n = horizontal ? w : h;
    int lines = horizontal ? h : w;
    int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int& { return horizontal ? alpha[l * w + i] : alpha[i * w + l]; };
        for (int i = 0; i < n; ++i) line[i] = at(i);
        int sum = 0;
        // Positions outside the picture count as 0 but still belong to the divisor, so alpha fades
        // towards the picture's border.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? line[i] : 0;
        for (int i = 0; i < n; ++i) {
            // The sum is updated by one value leaving and one entering, so the cost per pixel does
            // not grow with the radius. With radius 2 the window is 5, and a lone 255 becomes (255
            // + 2) / 5 = 51 on five pixels.
            at(i) = (sum + window / 2) / window;
            int out = i - radius;
            int in = i + radius + 1;
            sum -= (out >= 0 && out < n) ? line[out] : 0;
            sum += (in >= 0 && in < n) ? line[in] : 0;
        }
    }
}

void blurSurface(cairo_surface_t* surface, int radius) {
    // With no radius the surface keeps its colours too; any other radius turns it black with the
    // blurred alpha.
    if (radius <= 0) return;
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<int> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[y * w + x] = reinterpret_cast<uint32_t*>(data + y * stride)[x] >> 24;
    // Repeated box passes in both directions come close to a Gaussian blur. Together they spread
    // alpha up to 3 * radius pixels, so radius 2 reaches 6 pixels.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, w, h, radius, true);
        boxPass(alpha, w, h, radius, false);
    }
    // Store as premultiplied black with the blurred alpha: the result is only used as a mask.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                static_cast<uint32_t>(std::min(255, alpha[y * w + x])) << 24;
    // The pixels were changed behind Cairo's back, so it must be told before the surface is used
    // as a mask.
    cairo_surface_mark_dirty(surface);
}

void paintShadow(cairo_t* cr, double dx, double dy, int radius, const Rgba& c,
                 const std::function<void(cairo_t*)>& shape) {
    // The target has to be an image surface, because its width and height set the size of the
    // scratch surface.
    cairo_surface_t* target = cairo_get_target(cr);
    int w = cairo_image_surface_get_width(target);
    int h = cairo_image_surface_get_height(target);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* s = cairo_create(scratch);
    cairo_matrix_t m;
    // With the same transform the shape lands on the same pixels of the scratch surface as it
    // would on the target, and its line widths scale alike.
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(s, &m);
    cairo_set_source_rgba(s, 0, 0, 0, 1);
    shape(s);
    cairo_destroy(s);
    blurSurface(scratch, radius);
    cairo_save(cr);
    // The scratch surface is already in pixels, so the mask must not be transformed again. This
    // also makes dx and dy pixels, even when the caller has scaled the context.
    cairo_identity_matrix(cr);
    setSource(cr, c);
    cairo_mask_surface(cr, scratch, dx, dy);
    cairo_restore(cr);
    cairo_surface_destroy(scratch);
}

// ---------------------------------------------------------------------------------------------
// Text

void applyFontOptions(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Without metric hinting, glyph advances are not rounded to whole pixels, so spacing stays in
    // proportion as the size changes.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

// The caller owns the returned layout and releases it with g_object_unref.
PangoLayout* createTextLayout(cairo_t* cr, const std::string& text, const TextStyle& style,
                              double wrapWidth) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    applyFontOptions(pango_layout_get_context(layout));
    // The options were set on a context the layout already uses, so the layout has to be told to
    // recompute.
    pango_layout_context_changed(layout);
    PangoFontDescription* desc = pango_font_description_from_string(style.families.c_str());
    pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    // An absolute size is in pixels rather than points, which keeps the screen resolution setting
    // out of the result.
    pango_font_description_set_absolute_size(desc, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
        // Lines break between words, and inside a word only when it is too long for a line of its
        // own.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, style.align < 0   ? PANGO_ALIGN_LEFT
                                       : style.align > 0 ? PANGO_ALIGN_RIGHT
                                                         : PANGO_ALIGN_CENTER);
    if (style.lineSpacing != 1.0) pango_layout_set_line_spacing(layout, static_cast<float>(style.lineSpacing));
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

void measureText(cairo_t* cr, const std::string& text, const TextStyle& style, double wrapWidth,
                 double* width, double* height) {
    PangoLayout* layout = createTextLayout(cr, text, style, wrapWidth);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    *width = logical.width;
    *height = logical.height;
    g_object_unref(layout);
}

double fitTextSize(cairo_t* cr, const std::string& text, TextStyle style, double maxWidth,
                   double maxHeight, double wrapWidth, double minSize) {
    // Sizes are tried downwards in steps of 1 on the local copy of the style. Once minSize is
    // reached the loop ends without measuring, so the text may still be larger than the box.
    while (style.size > minSize) {
        double w = 0, h = 0;
        measureText(cr, text, style, wrapWidth, &w, &h);
        // The measured size leaves out the stroke, which sticks out on both sides: with
        // strokeWidth 5, text 100 pixels wide needs 110.
        if (w + 2 * style.strokeWidth <= maxWidth && h + 2 * style.strokeWidth <= maxHeight) break;
        style.size -= 1;
    }
    return style.size;
}

void drawText(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy,
              double wrapWidth) {
    PangoLayout* layout = createTextLayout(cr, text, style, wrapWidth);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Centre the ink box: captions look centred by their letters, not by the font's line box.
    double x = cx - (ink.x + ink.width / 2.0);
    // ink is relative to the layout's origin, so the origin is moved until the middle of the ink
    // is at cy. With ink.y = 6, height 20 and cy = 50, y is 34 and the ink covers 40 to 60.
    double y = cy - (ink.y + ink.height / 2.0);

    auto textPath = [&](cairo_t* c) {
        cairo_move_to(c, x, y);
        pango_cairo_layout_path(c, layout);
    };
    if (style.shadow) {
        // The shape includes the stroke, so the shadow follows the outer edge of the outlined
        // text. At size 32 it falls 32 * 0.08 + 1 = 3.56 pixels lower.
        paintShadow(cr, 0, style.size * 0.08 + 1, 2, Rgba{0, 0, 0, 0.45}, [&](cairo_t* c) {
            textPath(c);
            cairo_set_line_width(c, style.strokeWidth * 2);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(c);
            cairo_fill(c);
        });
    }
    cairo_save(cr);
    cairo_new_path(cr);
    textPath(cr);
    if (style.strokeWidth > 0) {
        setSource(cr, style.stroke);
        // A stroke is centred on the glyph edge, so half of it lies inside. Doubling the width
        // leaves strokeWidth visible outside, and the fill painted afterwards covers the inner
        // half; the order matters.
        cairo_set_line_width(cr, style.strokeWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
    }
    // The gradient spans the ink box, so the letters show the full range from fill to fillBottom.
    fillVertical(cr, y + ink.y, y + ink.y + ink.height, style.fill, style.fillBottom);
    // fillVertical keeps the path and cairo_restore would not remove it, so it is cleared here for
    // the caller's next shape.
    cairo_new_path(cr);
    cairo_restore(cr);
    g_object_unref(layout);
}

static bool checkFamily(PangoContext* context, const char* request, const char* expected) {
    PangoFontDescription* desc = pango_font_description_from_string(request);
    PangoFont* font = pango_context_load_font(context, desc);
    pango_font_description_free(desc);
    if (!font) {
        hop::log("assetgen_ui: no font for [%s]", request);
        return false;
    }
    PangoFontDescription* got = pango_font_describe(font);
    // The family may be null, which a string cannot be built from. It is copied because got is
    // freed below.
    std::string family = pango_font_description_get_family(got) ? pango_font_description_get_family(got) : "";
    PangoWeight weight = pango_font_description_get_weight(got);
    pango_font_description_free(got);
    g_object_unref(font);
    // Pango substitutes another font when the requested one is absent, so getting a font proves
    // nothing; its real family and weight are compared. Weights heavier than bold pass.
    if (family != expected || weight < PANGO_WEIGHT_BOLD) {
        hop::log("assetgen_ui: font [%s] resolves to [%s] weight %d, expected [%s] bold", request,
                 family.c_str(), static_cast<int>(weight), expected);
        return false;
    }
    return true;
}

bool checkFonts() {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    // The second font is checked only when the first one passes, so a failed run logs one font at
    // a time.
    bool ok = checkFamily(context, "DejaVu Sans Bold 20", "DejaVu Sans") &&
              checkFamily(context, "Noto Sans CJK SC Bold 20", "Noto Sans CJK SC");
    g_object_unref(context);
    return ok;
}

}  // namespace uigen
