// Screen mock-ups for review.
#include "Mockup.h"

#include "engine/core/Log.h"

namespace uigen {

namespace {

// Composes preview screens: for each language and each described screen, writeMockups paints a
// gradient and then the screen's elements in list order, later ones covering earlier ones.
// placementOf turns an element's description into a Placement, and drawImage and drawLabel flip it
// from the game's bottom-left origin to Cairo's top-left one. Names resolve through a key table
// rebuilt per language, then through a frame index. The first unresolved name or failed write ends
// the run and leaves the PNGs written so far on disk.
const double kW = 640, kH = 1280;

struct Placement {
    double x, y;    // anchor point in game coordinates (origin bottom-left)
    double ax, ay;  // anchor within the picture
    double scale;
};

// "at" holds a fraction of the screen plus a pixel offset for each axis, and its four entries must
// be numbers. For example [0.5, -20, 1, -100] gives x = 320 - 20 = 300 and y = 1280 - 100 = 1180.
// Without a four-entry array the point stays at (0, 0).
Placement placementOf(const Spec& e) {
    Placement p{0, 0, 0.5, 0.5, e.num("scale", 1)};
    if (e.has("at") && (*e.raw())["at"].IsArray() && (*e.raw())["at"].Size() == 4) {
        const auto& a = (*e.raw())["at"];
        p.x = a[0].GetDouble() * kW + a[1].GetDouble();
        p.y = a[2].GetDouble() * kH + a[3].GetDouble();
    }
    e.pair("anchor", &p.ax, &p.ay);
    return p;
}

void drawImage(cairo_t* cr, const Surface& img, const Placement& p) {
    double w = img.getWidth() * p.scale, h = img.getHeight() * p.scale;
    double left = p.x - p.ax * w;
    // The bottom edge in game coordinates is p.y - p.ay * h; adding h gives the top edge, and
    // subtracting from kH flips it. With y 1180, h 100 and ay 0.5 the top edge is 1230, so Cairo's
    // top is 50.
    double top = kH - (p.y - p.ay * h + h);
    cairo_save(cr);
    // Translating before scaling keeps left and top in screen pixels; the other way round they
    // would be scaled too.
    cairo_translate(cr, left, top);
    cairo_scale(cr, p.scale, p.scale);
    cairo_set_source_surface(cr, img.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// A number label in the style of the number font (the game draws it with the bitmap font).
void drawLabel(cairo_t* cr, const std::string& text, const Placement& p, const Spec& font) {
    TextStyle t;
    t.families = font.str("families", "DejaVu Sans");
    // The scale goes into the size and stroke, not into a Cairo transform, so the measured w and h
    // are already final pixels.
    t.size = font.num("size", 40) * p.scale;
    t.strokeWidth = font.num("strokeWidth", 4) * p.scale;
    t.fill = parseColor(font.str("fill", "#FFFFFF"));
    t.fillBottom = parseColor(font.str("fillBottom", "#FFD54A"));
    t.stroke = parseColor(font.str("stroke", "#3B2A12"));
    double w = 0, h = 0;
    measureText(cr, text, t, 0, &w, &h);
    double cx = p.x - p.ax * w + w / 2;
    double cy = kH - (p.y - p.ay * h + h / 2);
    drawText(cr, text, t, cx, cy);
}

}  // namespace

bool writeMockups(const Spec& mockups, const UiSource& source, const std::vector<Frame>& frames,
                  const std::vector<LocalEntry>& entries,
                  const std::map<std::string, const Surface*>& textures, const std::string& dir) {
    std::map<std::string, const Frame*> byName;
    // The index points into the caller's vector, and a repeated name keeps the last frame.
    for (const Frame& f : frames) byName[f.name] = &f;
    for (const Language& lang : languages()) {
        std::map<std::string, std::string> table;
        for (const LocalEntry& e : entries)
            if (e.lang == lang.code) table[e.key] = e.frame;
        Spec font = Spec(&source.fonts).child(lang.code.c_str());
        for (const Spec& screen : mockups.list("screens")) {
            Surface out(static_cast<int>(kW), static_cast<int>(kH));
            cairo_t* cr = out.createContext();
            cairo_rectangle(cr, 0, 0, kW, kH);
            fillVertical(cr, 0, kH, parseColor(screen.str("top", "#6FB8FF")), parseColor(screen.str("bottom", "#E8F4FF")));
            cairo_new_path(cr);
            for (const Spec& e : screen.list("elements")) {
                Placement p = placementOf(e);
                // The first matching key decides: overlay, label, texture, then frame. An overlay
                // ignores its placement and covers the screen with black; 153 gives an alpha of
                // 0.6.
                if (e.has("overlay")) {
                    cairo_rectangle(cr, 0, 0, kW, kH);
                    setSource(cr, Rgba{0, 0, 0, e.num("overlay") / 255.0});
                    cairo_fill(cr);
                } else if (e.has("label")) {
                    drawLabel(cr, e.str("label"), p, font);
                } else if (e.has("texture")) {
                    auto it = textures.find(e.str("texture"));
                    if (it == textures.end()) {
                        hop::log("assetgen_ui: mock-up [%s] names the unknown texture [%s]", screen.str("name").c_str(),
                                 e.str("texture").c_str());
                        // The context is a raw pointer, so each early return has to destroy it.
                        cairo_destroy(cr);
                        return false;
                    }
                    drawImage(cr, *it->second, p);
                } else {
                    std::string name = e.str("frame");
                    // A localisation key wins over a frame of the same name; a name that is no key
                    // is looked up as it stands.
                    if (table.count(name)) name = table[name];
                    auto it = byName.find(name);
                    if (it == byName.end()) {
                        hop::log("assetgen_ui: mock-up [%s] names the unknown frame or key [%s]",
                                 screen.str("name").c_str(), e.str("frame").c_str());
                        cairo_destroy(cr);
                        return false;
                    }
                    drawImage(cr, it->second->image, p);
                }
            }
            cairo_destroy(cr);
            if (!writePng(dir + "/screen_" + screen.str("name") + "_" + lang.code + ".png", out)) return false;
        }
    }
    return true;
}

}  // namespace uigen
