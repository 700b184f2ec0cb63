// The difficulty plot: a PNG with the curve where the levels' difficulties put it, and a clear
// refusal when there is nothing to draw or nowhere to write.
#include "tools/mazesolve/MazePlot.h"
#include "tests/support/ScratchFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace maze {
namespace {

// True when the pixel is the curve's blue (not the white ground, the grey grid or the labels).
bool isCurveBlue(cairo_surface_t* image, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
    const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return b > 150 && r < 100 && g < 150;
}

TEST(MazePlotTest, DrawsTheCurveWhereTheDifficultiesLie) {
    hop::test::ScratchFolder scratch;
    const std::string path = scratch.file("plot.png");
    // A climb to 10 bits over 11 levels; the grid then runs to 10 bits, the last level at the top right.
    std::vector<double> difficulty;
    for (int level = 0; level <= 10; ++level) difficulty.push_back(level);
    ASSERT_TRUE(writeDifficultyPlot(difficulty, path));
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    EXPECT_GT(width, height);
    // Plot area: 70 px left, 20 right, 40 top, 50 bottom (MazePlot.cpp).
    const int right = width - 20, top = 40, left = 70, bottom = height - 50;
    EXPECT_TRUE(isCurveBlue(image, right - 1, top + 1)) << "the last level at the top";
    EXPECT_TRUE(isCurveBlue(image, (left + right) / 2, (top + bottom) / 2)) << "half way along, half way up";
    EXPECT_FALSE(isCurveBlue(image, right - 10, bottom - 10)) << "nothing below the curve";
    cairo_surface_destroy(image);
}

TEST(MazePlotTest, RefusesNothingToDrawAndAnUnwritablePath) {
    hop::test::ScratchFolder scratch;
    EXPECT_FALSE(writeDifficultyPlot({}, scratch.file("empty.png")));
    EXPECT_FALSE(writeDifficultyPlot({1.0, 2.0}, "/nonexistent-folder/plot.png"));
}

} // namespace
} // namespace maze
