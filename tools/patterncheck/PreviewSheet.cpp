// Draws the top-down sheet of a catalogue with Cairo.
#include "tools/patterncheck/PreviewSheet.h"

#include "tools/patterncheck/TrackGeometry.h"

#include "engine/core/Log.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

namespace patterncheck {

namespace {

constexpr double kUnit = 4.0;                      // pixels per world unit
constexpr double kCell = kUnit * kGridStep;        // one grid step
constexpr int kTilesPerRow = 7;
// With columns -3 to 3 this is nine. It is a double so that half of it is 4.5, which puts column 0
// in the middle of the tile's grid.
constexpr double kGridColumns = kMaxColumn - kMinColumn + 3;  // one spare column either side
constexpr double kTileWidth = kGridColumns * kCell + 16;
// The text baselines lie 12 and 26 pixels below the tile's top. The route's last hop ends beyond
// the farthest row, so it is drawn in the space above the grid.
constexpr double kHeaderHeight = 34 + 0.75 * kCell;  // two text lines and room for the exit arrow
constexpr double kTileHeight = kRowsPerPattern * kCell + kHeaderHeight + 12;

struct Rgb {
    double r, g, b;
};

// The run's seven colours, chosen from PosX for cells that rise (red … purple).
const Rgb kRunColours[] = {{0.93, 0.26, 0.26}, {0.98, 0.58, 0.18}, {0.98, 0.86, 0.25}, {0.36, 0.80, 0.36},
                           {0.25, 0.82, 0.86}, {0.27, 0.49, 0.93}, {0.66, 0.38, 0.88}};

// The match is exact, and a PosX that is not among the keys takes the first colour, red.
int getColourIndex(float posX) {
    const float keys[] = {-21, -16, -8, 0, 8, 16, 21};
    for (int i = 0; i < 7; ++i) {
        if (posX == keys[i]) {
            return i;
        }
    }
    return 0;
}

// Draws one tile through a context it borrows and does not destroy. Line width, colour and dash
// stay set in that context between calls, so each method sets what it needs and switches dashes
// off when done.
class SheetPainter {
public:
    SheetPainter(cairo_t* cr, double left, double top, bool isStart)
        : m_cr(cr), m_left(left), m_top(top), m_rowZ0(getRowPosZ(isStart, 0)) {}

    // Screen place of a world x and a layer-space z.
    double getX(double x) const { return m_left + (x / kGridStep + kGridColumns / 2.0) * kCell; }
    // World z falls with distance while screen y grows downwards, so the farthest row comes out on
    // top: row 0 is centred 4.5 cells below m_top and row 4 only 0.5.
    double getY(double z) const { return m_top + (kRowsPerPattern - 0.5 - (m_rowZ0 - z) / kGridStep) * kCell; }

    void drawGrid() {
        cairo_set_line_width(m_cr, 1.0);
        for (int row = 0; row < kRowsPerPattern; ++row) {
            for (int column = kMinColumn; column <= kMaxColumn; ++column) {
                double x = getX(kGridStep * column - kCellBaseRadius);
                double y = getY(m_rowZ0 - kGridStep * row - kCellBaseRadius);
                // The half-pixel shift and the size one pixel short keep each outline inside its
                // own cell, so neighbouring outlines lie side by side instead of overlapping.
                cairo_rectangle(m_cr, x + 0.5, y + 0.5, kCell - 1, kCell - 1);
                cairo_set_source_rgb(m_cr, 0.86, 0.87, 0.90);
                cairo_stroke(m_cr);
            }
        }
    }

    void drawSides(const PatternRecord& pattern) {
        double top = getY(m_rowZ0 - kGridStep * (kRowsPerPattern - 1) - kCellBaseRadius);
        double height = kRowsPerPattern * kCell;
        const double sideX[] = {getX(-kClosedSideColumn * kGridStep - kCellBaseRadius),
                                getX(kClosedSideColumn * kGridStep + kCellBaseRadius)};
        // The order, left then right, must match sideX, as both are read with the same index. A
        // closed side becomes a thick solid red line, an open one a thin dashed green line.
        const bool closed[] = {pattern.isClosedLeft(), pattern.isClosedRight()};
        for (int side = 0; side < 2; ++side) {
            cairo_set_line_width(m_cr, closed[side] ? 3.0 : 1.5);
            if (closed[side]) {
                cairo_set_source_rgb(m_cr, 0.55, 0.10, 0.10);
                cairo_set_dash(m_cr, nullptr, 0, 0);
            } else {
                const double dash[] = {4.0, 4.0};
                cairo_set_source_rgb(m_cr, 0.10, 0.55, 0.20);
                cairo_set_dash(m_cr, dash, 2, 0);
            }
            cairo_move_to(m_cr, sideX[side], top);
            cairo_line_to(m_cr, sideX[side], top + height);
            cairo_stroke(m_cr);
        }
        // Without this reset the dashes of an open right side would carry over into whatever is
        // stroked next.
        cairo_set_dash(m_cr, nullptr, 0, 0);
    }

    void drawCells(const PatternRecord& pattern) {
        for (const CellRecord& cell : pattern.cells) {
            Box box = getPlacedCellBox(cell, pattern.fadeInType);
            double x0 = getX(box.min.x), x1 = getX(box.max.x);
            double y0 = getY(box.max.z), y1 = getY(box.min.z);
            // The seven colours apply only to fade type 1; cells of other fade types are drawn
            // grey.
            Rgb colour = pattern.fadeInType == 1 ? kRunColours[getColourIndex(cell.position.x)] : Rgb{0.70, 0.70, 0.72};
            cairo_rectangle(m_cr, x0, y0, x1 - x0, y1 - y0);
            cairo_set_source_rgb(m_cr, colour.r, colour.g, colour.b);
            cairo_fill_preserve(m_cr);
            cairo_set_source_rgb(m_cr, 0.3, 0.3, 0.3);
            cairo_set_line_width(m_cr, 1.0);
            cairo_stroke(m_cr);
            if (cell.modelName == "terrain2") {
                double inset = kUnit * 1.5;
                cairo_rectangle(m_cr, x0 + inset, y0 + inset, x1 - x0 - 2 * inset, y1 - y0 - 2 * inset);
                cairo_set_source_rgba(m_cr, 1, 1, 1, 0.45);
                cairo_fill(m_cr);
            }
            if (cell.cellType == kDecoratedCellType) {
                // Marks a type-2 cell with a gold disc at the middle of its box. Filling with the
                // path preserved lets the same circle be outlined afterwards.
                cairo_arc(m_cr, (x0 + x1) / 2, (y0 + y1) / 2, kUnit * 1.2, 0, 6.2832);
                cairo_set_source_rgb(m_cr, 1.0, 0.84, 0.0);
                cairo_fill_preserve(m_cr);
                cairo_set_source_rgb(m_cr, 0.45, 0.35, 0.0);
                cairo_stroke(m_cr);
            }
        }
    }

    // Replays the stored moves from the stored entry, asking the section for each hop again, since
    // the statistics keep moves and not landing places. The section must therefore describe the
    // same pattern the example was found on.
    void drawRoute(const TrackSection& section, const PatternStats& stats) {
        if (stats.example.empty()) {
            return;
        }
        Place p = stats.exampleEntry;
        // Half rows are kCellBaseRadius apart and may run past the pattern's end: half row 10, the
        // first of the next pattern, lands above the grid without special handling.
        auto halfRowZ = [&](int halfRow) { return m_rowZ0 - kCellBaseRadius * halfRow; };
        cairo_set_line_width(m_cr, 2.0);
        cairo_set_source_rgb(m_cr, 0.05, 0.05, 0.05);
        cairo_arc(m_cr, getX(kGridStep * p.column), getY(halfRowZ(p.halfRow)), 3.5, 0, 6.2832);
        cairo_fill(m_cr);
        for (Move move : stats.example) {
            Hop hop = section.getHop(p, move);
            const double dash[] = {3.0, 3.0};
            // A dash count of zero means a solid line, so only super jumps are dashed. It is set
            // for each hop because the previous one may have been of the other kind.
            cairo_set_dash(m_cr, dash, move == Move::kSuper ? 2 : 0, 0);
            cairo_move_to(m_cr, getX(kGridStep * p.column), getY(halfRowZ(p.halfRow)));
            cairo_line_to(m_cr, getX(kGridStep * hop.to.column), getY(halfRowZ(hop.to.halfRow)));
            cairo_stroke(m_cr);
            p = hop.to;
        }
        cairo_set_dash(m_cr, nullptr, 0, 0);
        // Draws an arrowhead at the last landing, its tip 2 pixels above the point and its arms 4
        // below. It points up whatever the last move was, as the next pattern lies that way.
        cairo_move_to(m_cr, getX(kGridStep * p.column) - 4, getY(halfRowZ(p.halfRow)) + 4);
        cairo_line_to(m_cr, getX(kGridStep * p.column), getY(halfRowZ(p.halfRow)) - 2);
        cairo_line_to(m_cr, getX(kGridStep * p.column) + 4, getY(halfRowZ(p.halfRow)) + 4);
        cairo_stroke(m_cr);
    }

private:
    cairo_t* m_cr;
    double m_left;
    double m_top;
    double m_rowZ0;
};

}  // namespace

bool writePreviewSheet(const Catalogue& catalogue, const CheckReport& report, const std::string& path) {
    int count = catalogue.getCount();
    // Rounds up to whole rows of tiles: 15 patterns give (15 + 6) / 7 = 3. An empty catalogue
    // still gets one row, so the image has a height.
    int tileRows = std::max(1, (count + kTilesPerRow - 1) / kTilesPerRow);
    int width = static_cast<int>(kTilesPerRow * kTileWidth);
    int height = static_cast<int>(tileRows * kTileHeight);
    // Cairo reports a failed creation through the status of the object it returns, not through a
    // null pointer. A surface in error therefore shows up in the status of the PNG write at the
    // end.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    // A new image surface starts out black in this format, so the sheet is painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (int i = 0; i < count; ++i) {
        const PatternRecord& pattern = catalogue.patterns[i];
        double left = (i % kTilesPerRow) * kTileWidth + 8;
        double top = (i / kTilesPerRow) * kTileHeight + 8;
        char title[96];
        // snprintf cuts a long name to fit the buffer and still terminates it.
        std::snprintf(title, sizeof title, "%d  %s", i, pattern.name.c_str());
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, left, top + 12);
        cairo_show_text(cr, title);
        if (i < static_cast<int>(report.stats.size())) {
            const PatternStats& s = report.stats[i];
            std::snprintf(title, sizeof title, "type %d  fade %d  moves %d  routes %ld  diff %.2f", s.patternType,
                          s.fadeInType, s.movesNeeded, s.routes, s.difficulty);
        }
        cairo_set_font_size(cr, 10);
        cairo_move_to(cr, left, top + 26);
        cairo_show_text(cr, title);
        SheetPainter painter(cr, left, top + kHeaderHeight, i == kStartIndex);
        // Later layers cover earlier ones, so the grid comes first, then the cells, the side lines
        // and finally the route.
        painter.drawGrid();
        painter.drawCells(pattern);
        painter.drawSides(pattern);
        if (i < static_cast<int>(report.stats.size())) {
            // The following pattern can be null here because drawRoute only asks for hops and
            // never for ground in the next pattern. Statistics are matched to patterns by
            // position, so the report must come from this same catalogue.
            TrackSection section(pattern, i == kStartIndex, nullptr);
            painter.drawRoute(section, report.stats[i]);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The status is kept in a variable so that the surface can be released before the result is
    // examined, on success and failure alike.
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        hop::log("patterncheck: cannot write the preview [%s]: %s", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace patterncheck
