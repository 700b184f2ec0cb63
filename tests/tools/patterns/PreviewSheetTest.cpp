// The preview sheet: one tile per pattern, cells drawn where they stand on the grid.
#include "tools/patterncheck/PreviewSheet.h"

#include "PatternFixtures.h"
#include "tests/support/ScratchFolder.h"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace patterncheck {
namespace {

TEST(PreviewSheetTest, DrawsCellsWhereTheyStandAndLeavesEmptyPlacesWhite) {
    Catalogue catalogue = makeCatalogueAround(makeFullPattern(kOrdinaryType));
    // Pattern 0 has a cell only in column -1 of row 0.
    catalogue.patterns[0] = makeStartPattern({".......", ".......", ".......", ".......", "..b...."});
    CheckReport report = checkCatalogue(catalogue, CheckOptions{false});
    hop::test::ScratchFolder scratch;
    const std::string path = scratch.file("preview_sheet.png");
    ASSERT_TRUE(writePreviewSheet(catalogue, report, path));
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 7 * (9 * 32 + 16));
    EXPECT_EQ(height, 2 * (5 * 32 + 34 + 24 + 12));
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + 3 * (y * width + x);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // Tile 0: grid from x = 8, y = 8 + 58; column c's centre at 8 + (c + 4.5) * 32, row 0 at 58 + 8 + 4.5 * 32.
    int rowY = 8 + 58 + 144;
    EXPECT_EQ(at(8 + 112, rowY), 0xb3b3b8) << "the placed-at-once grey of the cell in column -1";
    EXPECT_EQ(at(8 + 208, rowY), 0xffffff) << "column 2 holds no cell";
    stbi_image_free(pixels);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace patterncheck
