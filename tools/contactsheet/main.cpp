// Puts screenshots side by side on one sheet, each scaled to a thumbnail with its name under it,
// so every screen of the game can be reviewed at a glance.
//   hopstone-contactsheet OUT.png COLUMNS THUMB_WIDTH LABEL=FILE.png ...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>  // labels
#pragma GCC diagnostic pop
#include <stb_image.h>        // reading the screenshots (implementation in libstb)
#include <stb_image_write.h>  // writing the sheet

namespace {

// The sheet in memory. rgb must already hold width * height * 3 bytes before set is called, since
// set checks the coordinates but not the buffer.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows from the top
    void set(int x, int y, const unsigned char* c) {
        // Pixels outside the picture are dropped, so text may run over the edge of the sheet.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        // In a picture 100 wide, pixel (2, 1) starts at byte (1 * 100 + 2) * 3 = 306. The cast
        // keeps the product from overflowing int on a large sheet.
        std::copy(c, c + 3, rgb.begin() + (static_cast<size_t>(y) * width + x) * 3);
    }
};

// Box-filtered downscale of an RGBA screenshot into the sheet at (x0, y0).
void pasteScaled(Picture& sheet, const unsigned char* src, int sw, int sh, int x0, int y0, int tw, int th) {
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            // The source columns from ax up to but not including bx make one target column. Going
            // from 100 to 40 wide, x = 0 takes 0 to 1 and x = 1 takes 2 to 4. The max keeps at
            // least one column when enlarging, so n below is never zero. Width and height scale
            // separately, so a picture of another shape is stretched.
            const int ax = x * sw / tw, bx = std::max(ax + 1, (x + 1) * sw / tw);
            const int ay = y * sh / th, by = std::max(ay + 1, (y + 1) * sh / th);
            unsigned long sum[3] = {0, 0, 0};
            unsigned long n = 0;
            for (int j = ay; j < by; ++j) {
                for (int i = ax; i < bx; ++i) {
                    const unsigned char* p = src + (static_cast<size_t>(j) * sw + i) * 4;
                    // Alpha, the fourth byte, is left out of the average.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++n;
                }
            }
            const unsigned char out[3] = {static_cast<unsigned char>(sum[0] / n), static_cast<unsigned char>(sum[1] / n),
                                          static_cast<unsigned char>(sum[2] / n)};
            sheet.set(x0 + x, y0 + y, out);
        }
    }
}

// Draws text with stb's easy font at twice its size.
void drawText(Picture& sheet, int x0, int y0, const std::string& text) {
    // Static because of its size; each call overwrites the quads of the one before.
    static char buffer[99999];
    const int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof buffer);
    const unsigned char ink[3] = {30, 34, 52};
    const float* v = reinterpret_cast<const float*>(buffer);
    for (int q = 0; q < quads; ++q) {
        const float* quad = v + q * 16;  // four vertices of x, y, z, colour
        // Each vertex takes 4 float slots, so slots 0 and 1 are the top left corner and 8 and 9
        // the opposite one. Doubling both corners gives the double size without gaps.
        const int qx0 = static_cast<int>(quad[0]) * 2, qy0 = static_cast<int>(quad[1]) * 2;
        const int qx1 = static_cast<int>(quad[8]) * 2, qy1 = static_cast<int>(quad[9]) * 2;
        for (int y = qy0; y < qy1; ++y) {
            for (int x = qx0; x < qx1; ++x) sheet.set(x0 + x, y0 + y, ink);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: hopstone-contactsheet OUT.png COLUMNS THUMB_WIDTH LABEL=FILE.png ...\n");
        return 2;
    }
    const std::string out = argv[1];
    // atoi gives 0 for text that is no number, so the limits also turn such input into 1 column or
    // a width of 16.
    const int columns = std::max(1, std::atoi(argv[2]));
    const int thumbWidth = std::max(16, std::atoi(argv[3]));
    const int thumbHeight = thumbWidth * 2;  // the game's screens are 1 : 2
    const int labelHeight = 28, margin = 12;
    // The program name and three fixed arguments come before the pictures; the check on argc
    // ensures at least one.
    const int count = argc - 4;
    // Rounds up, so 7 pictures in 3 columns take (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    Picture sheet;
    // One margin at the left and one after each column: 3 columns of 200 give 12 + 3 * 212 = 648.
    sheet.width = margin + columns * (thumbWidth + margin);
    sheet.height = margin + rows * (thumbHeight + labelHeight + margin);
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 236);
    int failed = 0;
    for (int k = 0; k < count; ++k) {
        const std::string arg = argv[4 + k];
        // Splits at the first '=', so the file name may contain one but the label may not. Without
        // '=' the whole argument serves as both.
        const size_t eq = arg.find('=');
        const std::string label = eq == std::string::npos ? arg : arg.substr(0, eq);
        const std::string file = eq == std::string::npos ? arg : arg.substr(eq + 1);
        // With 3 columns 200 wide, picture k = 4 goes to column 1, row 1, at x = 12 + 212 = 224
        // and y = 12 + 440 = 452.
        const int x0 = margin + (k % columns) * (thumbWidth + margin);
        const int y0 = margin + (k / columns) * (thumbHeight + labelHeight + margin);
        int w = 0, h = 0, n = 0;
        // Asks for 4 channels whatever the file holds, because pasteScaled steps through the
        // source 4 bytes a pixel.
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!pixels) {
            std::fprintf(stderr, "hopstone-contactsheet: cannot read [%s]: %s\n", file.c_str(), stbi_failure_reason());
            // An unreadable file keeps its cell and label, and the rest of the sheet is still
            // made; failed only changes the final message and the exit code.
            drawText(sheet, x0 + 4, y0 + thumbHeight / 2, "missing");
            ++failed;
        } else {
            pasteScaled(sheet, pixels, w, h, x0, y0, thumbWidth, thumbHeight);
            stbi_image_free(pixels);
        }
        drawText(sheet, x0, y0 + thumbHeight + 6, label);
    }
    // Rows are packed without padding, so the stride is width * 3.
    if (!stbi_write_png(out.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3)) {
        std::fprintf(stderr, "hopstone-contactsheet: cannot write [%s]\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d screens%s\n", out.c_str(), count, failed ? " (some missing)" : "");
    return failed ? 1 : 0;
}
