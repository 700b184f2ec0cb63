// Sprite sheets: frames read from a property-list atlas, bad entries skipped, unloading by sheet.
#include "engine/scene2d/SpriteFrameCache.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/PropertyList.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using hop::Value;
using hop::ValueMap;

// Writes small atlases to a scratch folder and checks how the shared frame cache loads, replaces
// and drops their frames. Two sheets use the same picture and both define "plain.png", which lets
// the tests see who owns a name after a second load and after an unload. Frames are looked up by
// name as raw pointers, so a test that needs one beyond an unload holds its own reference. The
// text parsers for pairs and rectangles are tested alone at the end.
ValueMap frameEntry(const std::string& frame, bool rotated, const std::string& offset = "{0,0}",
                    const std::string& sourceSize = "") {
    ValueMap entry;
    entry["frame"] = Value(frame);
    entry["rotated"] = Value(rotated);
    entry["offset"] = Value(offset);
    // The key is left out altogether when no size is given, so that the loader's fallback for a
    // missing source size is exercised.
    if (!sourceSize.empty()) entry["sourceSize"] = Value(sourceSize);
    return entry;
}

// Gives each test two sheets on disk and an empty cache. The cache is one instance for the whole
// process, so it is cleared on both sides of a test; otherwise frames from one test could be found
// by the next.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        hop::Image image;
        image.initFilled(64, 32, 255, 0, 0, 255);
        ASSERT_TRUE(image.saveToFile(m_dir + "sheet_a.png"));
        ValueMap frames;
        frames["plain.png"] = Value(frameEntry("{{0,0},{16,8}}", false));
        // A turned frame lists its upright size: 20 by 10 here takes up 10 by 20 in the atlas,
        // from x 16 to 26 and y 0 to 20, well inside 64 by 32.
        frames["turned.png"] = Value(frameEntry("{{16,0},{20,10}}", true, "{1,-2}", "{24,14}"));
        // 60 + 16 = 76 passes the sheet's width of 64, so this entry must be skipped while its
        // neighbours load.
        frames["outside.png"] = Value(frameEntry("{{60,0},{16,8}}", false));
        frames["garbled.png"] = Value(frameEntry("{{a,b},{c,d}}", false));
        ValueMap metadata;
        metadata["format"] = Value(2);
        metadata["textureFileName"] = Value("sheet_a.png");
        metadata["size"] = Value("{64,32}");
        ValueMap root;
        root["frames"] = Value(frames);
        root["metadata"] = Value(metadata);
        ASSERT_TRUE(hop::writePropertyListFile(Value(root), m_dir + "sheet_a.plist"));

        // A second sheet that also names "plain.png", on the same picture.
        ValueMap framesB;
        framesB["plain.png"] = Value(frameEntry("{{0,8},{8,8}}", false));
        framesB["only_b.png"] = Value(frameEntry("{{0,16},{8,8}}", false));
        ValueMap rootB;
        // This sheet has no metadata and so names no picture; whoever loads it must pass the
        // texture path as well.
        rootB["frames"] = Value(framesB);
        ASSERT_TRUE(hop::writePropertyListFile(Value(rootB), m_dir + "sheet_b.plist"));

        cache().clear();
    }

    void TearDown() override {
        // The cache lets go of its frames first, then the pool drops what was still waiting for
        // release.
        cache().clear();
        hop::AutoreleasePool::getInstance().drain();
    }

    static hop::SpriteFrameCache& cache() { return hop::SpriteFrameCache::getInstance(); }
    // Must stay above m_dir: members are initialised in the order they are declared, and m_dir is
    // built from this folder's path.
    hop::test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
};

TEST_F(SpriteFrameCacheTest, ReadsFramesAndSkipsBadOnesWithALogLine) {
    hop::test::LogCapture log;
    ASSERT_TRUE(cache().loadSheet(m_dir + "sheet_a.plist"));
    const std::vector<std::string> lines = log.lines();

    hop::SpriteFrame* plain = cache().findFrame("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getRect(), hop::Rect(0, 0, 16, 8));
    EXPECT_FALSE(plain->isRotated());
    // With no source size in the entry, the original size is the frame's own size.
    EXPECT_EQ(plain->getOriginalSize(), hop::Size(16, 8));
    EXPECT_EQ(plain->getTexture()->getWidth(), 64);

    hop::SpriteFrame* turned = cache().findFrame("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    EXPECT_EQ(turned->getRect(), hop::Rect(16, 0, 20, 10)) << "the frame's own size, not its atlas extent";
    EXPECT_EQ(turned->getOffset(), hop::Vec2(1, -2));
    EXPECT_EQ(turned->getOriginalSize(), hop::Size(24, 14));

    EXPECT_EQ(cache().findFrame("outside.png"), nullptr);
    EXPECT_EQ(cache().findFrame("garbled.png"), nullptr);
    // Counts only lines that name a bad frame, so other messages from the load do not disturb the
    // check.
    int named = 0;
    for (const auto& line : lines) {
        if (line.find("outside.png") != std::string::npos || line.find("garbled.png") != std::string::npos) ++named;
    }
    EXPECT_EQ(named, 2) << "one line per bad frame";
}

TEST_F(SpriteFrameCacheTest, UnloadingASheetKeepsFramesInUseAliveAndOtherSheetsFrames) {
    ASSERT_TRUE(cache().loadSheet(m_dir + "sheet_a.plist"));
    // A counted reference, taken before the unload, is what keeps this frame alive once the cache
    // drops it.
    hop::RefPtr<hop::SpriteFrame> held = cache().findFrame("turned.png");
    ASSERT_TRUE(cache().loadSheet(m_dir + "sheet_b.plist", m_dir + "sheet_a.png"));
    EXPECT_EQ(cache().findFrame("plain.png")->getRect(), hop::Rect(0, 8, 8, 8)) << "the later sheet wins";

    cache().unloadSheet(m_dir + "sheet_a.plist");
    EXPECT_FALSE(cache().isSheetLoaded(m_dir + "sheet_a.plist"));
    EXPECT_EQ(cache().findFrame("turned.png"), nullptr);
    // Both sheets defined this name and sheet b took it over, so unloading sheet a must go by
    // current owner and not by the names listed in its file.
    ASSERT_NE(cache().findFrame("plain.png"), nullptr) << "sheet b's frame of the same name stays";
    EXPECT_NE(cache().findFrame("only_b.png"), nullptr);

    // The held frame still has its texture even after every cache lets go of it.
    hop::TextureCache::getInstance().removeAll();
    // The texture cache, the frame cache and the pool are all emptied, which leaves the held frame
    // as the one thing keeping the texture and its pixels alive.
    cache().clear();
    hop::AutoreleasePool::getInstance().drain();
    ASSERT_NE(held->getTexture(), nullptr);
    EXPECT_EQ(held->getTexture()->getWidth(), 64);
    EXPECT_FALSE(held->getTexture()->getImage().isEmpty());
}

TEST_F(SpriteFrameCacheTest, MissingOrBrokenSheetsFailCleanly) {
    std::string broken = m_dir + "broken.plist";
    ASSERT_TRUE(hop::FileUtils::getInstance().writeText(broken, "<plist><dict><key>frames</key>"));
    std::string noTexture = m_dir + "no_texture.plist";
    ValueMap root;
    // Well formed, but with neither metadata nor a texture argument there is no picture to cut
    // frames from, so the load must fail.
    root["frames"] = Value(ValueMap{});
    ASSERT_TRUE(hop::writePropertyListFile(Value(root), noTexture));
    for (const std::string& sheet : {m_dir + "absent.plist", broken, noTexture}) {
        EXPECT_FALSE(cache().loadSheet(sheet)) << sheet;
        EXPECT_FALSE(cache().isSheetLoaded(sheet));
    }
    // A failed load must leave nothing behind, neither a sheet marked as loaded nor single frames.
    EXPECT_EQ(cache().getFrameCount(), 0u);
}

TEST(SheetText, PairsAndRectangles) {
    float a = 0, b = 0;
    EXPECT_TRUE(hop::parseSheetPair("{3,-4.5}", a, b));
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_FLOAT_EQ(b, -4.5f);
    hop::Rect rect;
    EXPECT_TRUE(hop::parseSheetRect("{{1,2},{30,40}}", rect));
    EXPECT_EQ(rect, hop::Rect(1, 2, 30, 40));
    // Covers too few and too many numbers, a half-complete rectangle, letters, and text after the
    // closing brace; a plain pair is no rectangle either.
    for (const char* bad : {"", "{1}", "{1,2,3}", "{{1,2},{3}}", "{x,y}", "{1,2}junk"}) {
        EXPECT_FALSE(hop::parseSheetRect(bad, rect)) << bad;
    }
    for (const char* bad : {"", "{1}", "{1,2,3}", "{x,y}", "{1,2}junk"}) {
        EXPECT_FALSE(hop::parseSheetPair(bad, a, b)) << bad;
    }
}

}  // namespace
