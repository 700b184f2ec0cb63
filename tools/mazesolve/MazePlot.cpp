// The difficulty plot of the shipped levels: difficulty in bits by level, drawn with Cairo.
#include "tools/mazesolve/MazePlot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace maze {

namespace {

// Paints the chart into an image in memory and writes it out as a PNG at the end. The list's
// length and largest value set the two scales, xOf and yOf, and the grid, labels, curve and dots
// are placed through them and the margins. Later drawing covers earlier drawing, so the grid has
// to come before the data.
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr double kLeft = 70, kRight = 20, kTop = 40, kBottom = 50; // room for the axis labels

void drawText(cairo_t* cr, double x, double y, const char* text, double alignX) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, x - alignX * extents.width, y + extents.height / 2);
    cairo_show_text(cr, text);
}

} // namespace

bool writeDifficultyPlot(const std::vector<double>& difficulty, const std::string& path) {
    if (difficulty.empty()) {
        std::fprintf(stderr, "mazesolve: no levels to plot into [%s]\n", path.c_str());
        return false;
    }
    // Rounded up to an even number so that the highest grid line is the plot's upper edge: a
    // maximum of 7.3 gives 2 * ceil(3.65) = 8. The minimum of 2 keeps yOf from dividing by zero
    // when no level is solved.
    const double top = std::max(2.0, 2.0 * std::ceil(*std::max_element(difficulty.begin(), difficulty.end()) / 2.0));
    const int levels = static_cast<int>(difficulty.size());
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    // A single level sits in the middle, since levels - 1 would be a zero divisor.
    auto xOf = [&](int level) { return kLeft + plotWidth * (levels > 1 ? double(level) / (levels - 1) : 0.5); };
    // Image rows count downwards, so 0 bits lies at 40 + 510 = 550 and top at 40.
    auto yOf = [&](double bits) { return kTop + plotHeight * (1.0 - bits / top); };

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);

    // Grid and labels: every two bits up the side, every ten levels along the bottom.
    cairo_set_line_width(cr, 1);
    char label[32];
    for (double bits = 0; bits <= top + 1e-9; bits += 2) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, kLeft, yOf(bits));
        cairo_line_to(cr, kWidth - kRight, yOf(bits));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof(label), "%.0f", bits);
        drawText(cr, kLeft - 8, yOf(bits), label, 1.0);
    }
    for (int level = 0; level < levels; level += 10) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, xOf(level), kTop);
        cairo_line_to(cr, xOf(level), kTop + plotHeight);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof(label), "%d", level);
        drawText(cr, xOf(level), kTop + plotHeight + 14, label, 0.5);
    }
    drawText(cr, kLeft + plotWidth / 2, kHeight - 12, "level", 0.5);
    drawText(cr, kLeft, kTop - 20, "difficulty (bits)", 0.5);

    // The curve, broken where a level has no difficulty, and a dot per level.
    cairo_set_source_rgb(cr, 0.16, 0.45, 0.75);
    cairo_set_line_width(cr, 2);
    bool drawing = false;
    // For 3, 0, 4, 5 the line runs only from level 2 to level 3; level 0 stands alone and shows
    // just its dot.
    for (int level = 0; level < levels; ++level) {
        if (difficulty[static_cast<size_t>(level)] <= 0) {
            drawing = false;
            continue;
        }
        const double x = xOf(level), y = yOf(difficulty[static_cast<size_t>(level)]);
        if (drawing) {
            cairo_line_to(cr, x, y);
        } else {
            cairo_move_to(cr, x, y);
        }
        drawing = true;
    }
    cairo_stroke(cr);
    for (int level = 0; level < levels; ++level) {
        if (difficulty[static_cast<size_t>(level)] > 0) {
            cairo_arc(cr, xOf(level), yOf(difficulty[static_cast<size_t>(level)]), 3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "mazesolve: cannot write the plot [%s]: %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

} // namespace maze
