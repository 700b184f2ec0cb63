// Labels without GL: bitmap-font layout (lines, alignment, kerning, missing glyphs) and TrueType
// text in Latin and Chinese with wrapping.
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/TextLabel.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/ObjectPool.h"
#include "engine/render/Image.h"
#include "engine/render/RenderQueue.h"

#include "bench/AllocationCounter.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        hop::Image page;
        page.initFilled(64, 16, 255, 255, 255, 255);
        page.saveToFile(m_dir + "digits.png");
        std::ofstream fnt(m_dir + "digits.fnt");
        // "1" is 6 wide with an advance of 8, "2" 8 wide with an advance of 10; "12" kerns by -2.
        fnt << "common lineHeight=20 base=16\n"
               "page id=0 file=\"digits.png\"\n"
               "char id=49 x=0 y=0 width=6 height=14 xoffset=1 yoffset=2 xadvance=8 page=0\n"
               "char id=50 x=8 y=0 width=8 height=14 xoffset=0 yoffset=2 xadvance=10 page=0\n"
               "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n"
               "kerning first=49 second=50 amount=-2\n";
    }
    void TearDown() override { hop::AutoreleasePool::getInstance().drain(); }
    hop::test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
};

TEST_F(LabelTest, BitmapLabelLaysOutLinesWithKerningAndAlignment) {
    hop::BitmapLabel* label = hop::BitmapLabel::create(m_dir + "digits.fnt", "12");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), hop::Size(16, 20)) << "8 + 10 - 2 of kerning";
    ASSERT_EQ(label->getQuads().size(), 2u);
    const hop::Quad& one = label->getQuads()[0];
    EXPECT_EQ(one.bottomLeft.position, glm::vec3(1, 4, 0)) << "x offset 1; 20 - 2 - 14 from the bottom";
    EXPECT_EQ(one.topRight.position, glm::vec3(7, 18, 0));
    EXPECT_FLOAT_EQ(one.topRight.texCoord.x, 6.0f / 64.0f);
    EXPECT_FLOAT_EQ(label->getQuads()[1].bottomLeft.position.x, 6.0f) << "pen 8, kerned back by 2";

    // Two lines, right-aligned: the short line moves right by the difference.
    label->setString("1\n12");
    label->setAlignment(hop::TextAlignment::Right);
    EXPECT_EQ(label->getContentSize(), hop::Size(16, 40));
    ASSERT_EQ(label->getQuads().size(), 3u);
    EXPECT_FLOAT_EQ(label->getQuads()[0].bottomLeft.position.x, 8.0f + 1.0f);
    EXPECT_FLOAT_EQ(label->getQuads()[0].bottomLeft.position.y, 24.0f) << "the first line is on top";

    // Characters the font lacks are skipped; a space advances without a quad.
    label->setString("1x 2");
    label->setAlignment(hop::TextAlignment::Left);
    EXPECT_EQ(label->getQuads().size(), 2u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 8.0f + 5.0f + 10.0f);
    label->setString("");
    EXPECT_TRUE(label->getQuads().empty());
    EXPECT_EQ(hop::BitmapLabel::create(m_dir + "absent.fnt", "1"), nullptr);
}

int inkColumns(const hop::Image& image) {
    int columns = 0;
    for (int x = 0; x < image.getWidth(); ++x) {
        for (int y = 0; y < image.getHeight(); ++y) {
            if (image.getPixel(x, y)[3] > 128) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}


// A score that gains a digit is laid out when it is set; drawing it, then and in every frame
// after, allocates nothing.
TEST_F(LabelTest, BitmapLabelIsDrawnWithoutAllocatingWhateverItsText) {
    hop::RefPtr<hop::BitmapLabel> label(hop::BitmapLabel::create(m_dir + "digits.fnt", "1"));
    ASSERT_TRUE(label);
    hop::RenderQueue queue;
    const auto allocations = [] {
        return hop::bench::heapAllocations() + hop::ObjectPool::getInstance().getAllocationCount();
    };
    for (const char* text : {"12", "1212121212", "12 12\n1212 1212 1212"}) {
        SCOPED_TRACE(text);
        label->setString(text);
        const unsigned long long before = allocations();
        for (int frame = 0; frame < 3; ++frame) {
            queue.beginPass(glm::mat4(1.0f), glm::mat4(1.0f), 1);
            label->draw(queue, glm::mat4(1.0f), 0);
        }
        EXPECT_GT(queue.getCommandCount(), 0u);
        EXPECT_EQ(allocations() - before, 0u);
    }
}
TEST_F(LabelTest, TextLabelDrawsLatinAndChineseAndWraps) {
    hop::TextLabel* latin = hop::TextLabel::create("Hopstone", 32.0f);
    hop::TextLabel* chinese = hop::TextLabel::create("金币不足", 32.0f);
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(chinese, nullptr);
    EXPECT_GT(inkColumns(latin->getImage()), 60);
    EXPECT_GT(inkColumns(chinese->getImage()), 4 * 15);
    // The Latin font has no such characters: every one of them comes from the CJK font, exactly as
    // a label in that font alone draws them (the Latin font's missing-glyph boxes would differ).
    const std::string cjk = hop::getDefaultTextFonts()[1];
    hop::TextLabel* cjkOnly = hop::TextLabel::createWithFonts("金币不足", {cjk}, 32.0f);
    hop::TextLabel* latinOnly = hop::TextLabel::createWithFonts("金币不足", {hop::getDefaultTextFonts()[0]}, 32.0f);
    ASSERT_NE(cjkOnly, nullptr);
    ASSERT_NE(latinOnly, nullptr);
    EXPECT_EQ(chinese->getImage().getPixels(), cjkOnly->getImage().getPixels());
    EXPECT_NE(chinese->getImage().getPixels(), latinOnly->getImage().getPixels());

    hop::TextLabel* wrapped = hop::TextLabel::create("one two three four five", 32.0f, 120.0f);
    EXPECT_LE(wrapped->getContentSize().width, 122.0f + 2.0f);
    EXPECT_GE(wrapped->getContentSize().height, 3 * 32.0f) << "wrapped onto several lines";
    hop::TextLabel* wrappedChinese = hop::TextLabel::create("金币不足金币不足金币不足", 32.0f, 100.0f);
    EXPECT_LE(wrappedChinese->getContentSize().width, 102.0f + 2.0f) << "Chinese breaks between characters";

    EXPECT_EQ(hop::TextLabel::createWithFonts("x", {"/no/such/font.ttf"}, 20.0f), nullptr);
}

}  // namespace
