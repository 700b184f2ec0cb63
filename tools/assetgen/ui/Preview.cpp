// Contact sheets for review.
#include "Preview.h"

#include <algorithm>

namespace uigen {

namespace {

// Lays out named images in rows on a sheet of fixed width and writes it as a PNG.
// writeContactSheet and writeImageStrip choose the images, title and path; writeCells does the
// rest in two passes. The first pass places the cells and so finds the sheet's height, which must
// be known before the surface is created, and the second draws them. Images are held by pointer
// throughout, so the caller's surfaces must outlive the call.
const int kSheetWidth = 1600;
const int kGap = 16;
const int kLabel = 22;

struct Cell {
    std::string label;
    const Surface* image;
    int x, y;
    int width;  // the cell: the wider of the image and its label
};

bool writeCells(const std::string& title, const std::vector<std::pair<std::string, const Surface*>>& images,
                const std::string& path) {
    // Flow the images into rows.
    std::vector<Cell> cells;
    // Rows start at 60 to leave room for the title, which is centred at height 30.
    int x = kGap, y = 60, rowH = 0;
    // Measuring text needs a context, and the real sheet cannot exist until the labels are
    // measured.
    Surface probe(8, 8);
    cairo_t* pcr = probe.createContext();
    TextStyle label;
    label.size = 13;
    label.strokeWidth = 0;
    label.shadow = false;
    label.fill = label.fillBottom = parseColor("#E8EEFF");
    for (const auto& item : images) {
        int h = item.second->getHeight();
        double lw = 0, lh = 0;
        measureText(pcr, item.first, label, 0, &lw, &lh);
        int w = std::max(item.second->getWidth(), static_cast<int>(lw) + 4);
        // The second condition keeps an image too wide for the sheet on the row it opens; without
        // it such an image would first start another, empty row.
        if (x + w + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += rowH + kLabel + kGap;
            rowH = 0;
        }
        cells.push_back(Cell{item.first, item.second, x, y, w});
        x += w + kGap;
        rowH = std::max(rowH, h);
    }
    cairo_destroy(pcr);
    // With no images this is 60 + 0 + 22 + 16 = 98, so a sheet with just its title is still
    // written.
    int height = y + rowH + kLabel + kGap;
    Surface out(kSheetWidth, height);
    cairo_t* cr = out.createContext();
    // A dusk-blue backdrop with a faint checker, like the game's darkened screens.
    cairo_rectangle(cr, 0, 0, kSheetWidth, height);
    fillVertical(cr, 0, height, parseColor("#5C6FA8"), parseColor("#2E3A66"));
    cairo_new_path(cr);
    // Odd rows start 32 pixels further right, which makes the checker; the squares gather in one
    // path and are filled together.
    for (int cy = 0; cy < height; cy += 32)
        for (int cx = (cy / 32) % 2 * 32; cx < kSheetWidth; cx += 64) cairo_rectangle(cr, cx, cy, 32, 32);
    setSource(cr, Rgba{1, 1, 1, 0.04});
    cairo_fill(cr);
    TextStyle head;
    head.size = 30;
    head.strokeWidth = 3;
    drawText(cr, title, head, kSheetWidth / 2.0, 30);
    for (const Cell& c : cells) {
        int w = c.image->getWidth(), h = c.image->getHeight();
        int ix = c.x + (c.width - w) / 2;
        // The half-pixel shift puts the 1-pixel line exactly on the pixels around the image
        // instead of blurring it over two.
        cairo_rectangle(cr, ix - 0.5, c.y - 0.5, w + 1, h + 1);
        setSource(cr, Rgba{1, 1, 1, 0.18});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_set_source_surface(cr, c.image->get(), ix, c.y);
        cairo_paint(cr);
        drawText(cr, c.label, label, c.x + c.width / 2.0, c.y + h + kLabel / 2.0 + 2);
    }
    cairo_destroy(cr);
    return writePng(path, out);
}

}  // namespace

bool writeContactSheet(const std::string& sheet, const std::string& lang, const std::vector<const Frame*>& frames,
                       const std::string& dir) {
    std::vector<std::pair<std::string, const Surface*>> images;
    // A frame with an empty lang is shared by the languages, so it appears on each sheet beside
    // the frames of lang.
    for (const Frame* f : frames)
        if (f->lang.empty() || f->lang == lang) images.emplace_back(f->name, &f->image);
    return writeCells(sheet + " (" + lang + ")", images, dir + "/" + sheet + "_" + lang + ".png");
}

bool writeImageStrip(const std::string& name, const std::vector<std::pair<std::string, const Surface*>>& images,
                     const std::string& dir) {
    return writeCells(name, images, dir + "/" + name + ".png");
}

}  // namespace uigen
