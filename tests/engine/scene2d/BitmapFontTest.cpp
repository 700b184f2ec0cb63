// BMFont text files: glyphs, kerning and pages read; broken files refused with a log line; UTF-8.
#include "engine/scene2d/BitmapFont.h"

#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses BMFont text held in memory and checks the glyphs, kerning, pages and log lines that come
// back. One well-formed font proves that each number lands in the right field, then a list of
// damaged texts proves that the parser returns null and logs one line naming the file. The UTF-8
// cases stand apart and check how text becomes the code points that glyphs are looked up by.
const char* kFont =
    "info face=\"Numbers\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1\n"
    "common lineHeight=40 base=32 scaleW=128 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"numbers.png\"\n"
    "chars count=2\n"
    "char id=48   x=0     y=0     width=20    height=30    xoffset=1     yoffset=2     xadvance=22    page=0  chnl=15\n"
    "char id=49   x=20    y=0     width=12    height=30    xoffset=-1    yoffset=2     xadvance=14    page=0  chnl=15\n"
    "kernings count=1\n"
    "kerning first=48 second=49 amount=-3\n";

TEST(BitmapFont, ReadsGlyphsKerningAndPages) {
    auto font = hop::BitmapFont::parse(kFont, "/fonts", "numbers.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getLineHeight(), 40);
    EXPECT_EQ(font->getBase(), 32);
    ASSERT_EQ(font->getPages().size(), 1u);
    // The folder passed to parse is joined with the file name in the page line, so "/fonts" and
    // "numbers.png" give this path.
    EXPECT_EQ(font->getPages()[0], "/fonts/numbers.png");
    EXPECT_EQ(font->getGlyphCount(), 2u);
    const hop::BitmapGlyph* one = font->findGlyph('1');
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->x, 20);
    EXPECT_EQ(one->width, 12);
    EXPECT_EQ(one->xOffset, -1);
    EXPECT_EQ(one->xAdvance, 14);
    EXPECT_EQ(font->findGlyph('2'), nullptr);
    // Kerning belongs to an ordered pair: the font lists 48 then 49, so '0' before '1' gives -3
    // and the reverse falls back to 0.
    EXPECT_EQ(font->getKerning('0', '1'), -3);
    EXPECT_EQ(font->getKerning('1', '0'), 0);
}

TEST(BitmapFont, BrokenFilesAreRefusedWithTheirNameLogged) {
    const char* broken[] = {
        "",                                                                  // nothing
        "not a font at all\n",                                               // no common line
        "common lineHeight=40 base=32\nchar id=48 x=0 y=0 width=1 height=1\n",  // no page
        "common lineHeight=40\npage id=0 file=\"a.png\"\n",                  // no glyph
        "common lineHeight=40\npage id=0 file=\"a.png\"\nchar id=48 x=-5 y=0 width=1 height=1\n",
        "common lineHeight=40\npage id=0 file=\"a.png\"\nchar id=48 x=0 y=0 width=1 height=1 page=3\n",
        "common lineHeight=40\npage id=999 file=\"a.png\"\n",
    };
    for (const char* text : broken) {
        // A fresh capture for each text keeps the count below at the lines of that one parse.
        hop::test::LogCapture log;
        EXPECT_EQ(hop::BitmapFont::parse(text, "", "bad.fnt"), nullptr) << text;
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_NE(lines[0].find("bad.fnt"), std::string::npos);
    }
    EXPECT_EQ(hop::BitmapFont::load("/no/such/font.fnt"), nullptr);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(hop::decodeUtf8("a1"), (std::vector<uint32_t>{'a', '1'}));
    EXPECT_EQ(hop::decodeUtf8("金币不足!"), (std::vector<uint32_t>{0x91D1, 0x5E01, 0x4E0D, 0x8DB3, '!'}));
    EXPECT_EQ(hop::decodeUtf8("\xF0\x9F\x98\x80"), (std::vector<uint32_t>{0x1F600}));
    // 0xE9 opens a three-byte sequence, but 'b' cannot continue it, so only the lead byte is
    // replaced and 'b' survives. The literal is split because "\xE9b" would be read as one longer
    // hex escape.
    EXPECT_EQ(hop::decodeUtf8("a\xE9" "b"), (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
    // A sequence cut off by the end of the text gives one replacement per byte, two here, and not
    // one for the whole.
    EXPECT_EQ(hop::decodeUtf8("\xE9\x87"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
    EXPECT_EQ(hop::decodeUtf8("\xFF"), (std::vector<uint32_t>{0xFFFD}));
}

}  // namespace
