// Loads the built UI art through the engine's own readers (sprite-frame cache, BMFont reader), the
// way the game loads it, so a format the engine cannot read fails here and not on screen.
#include "engine/core/AutoreleasePool.h"
#include "engine/data/FileUtils.h"
#include "engine/data/PropertyList.h"
#include "engine/scene2d/BitmapFont.h"
#include "engine/scene2d/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSheets = {"common_ui", "main_ui", "game_ui", "ground_ui"};

class UiEngineLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
        hop::FileUtils::getInstance().setSearchPaths({"Particle3D", "maps", "lang", "fonts", "music", "sounds",
                                                      "shaders", "particles", "textures", "models"});
        hop::SpriteFrameCache::getInstance().clear();
    }
    void TearDown() override {
        hop::SpriteFrameCache::getInstance().clear();
        // The frames the sheets made are still in the pool (no frame ran): let them go.
        hop::AutoreleasePool::getInstance().drain();
    }
};

}  // namespace

// Every sheet loads with its texture, and every frame the named-asset list and both language
// tables name is then found by name.
TEST_F(UiEngineLoadTest, SheetsAndTablesResolveThroughTheFrameCache) {
    hop::SpriteFrameCache& cache = hop::SpriteFrameCache::getInstance();
    for (const std::string& sheet : kSheets) ASSERT_TRUE(cache.loadSheet(sheet + ".plist")) << sheet;
    std::ifstream in(std::string(HOP_SOURCE_DIR) + "/tests/tools/ui/named_assets.txt");
    std::string line;
    int frames = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, sheet, name;
        words >> kind >> sheet >> name;
        if (kind != "frame") continue;
        EXPECT_NE(cache.findFrame(name), nullptr) << name;
        ++frames;
    }
    EXPECT_GT(frames, 0);
    for (const char* table : {"english.plist", "chinese.plist"}) {
        hop::Value root = hop::readPropertyListFile(std::string(HOP_RESOURCE_DIR) + "/lang/" + table);
        for (const auto& entry : root.asValueMap()) {
            if (entry.first == "FONT_NUMBER" || entry.first.rfind("TEXT_", 0) == 0) continue;  // not frames
            EXPECT_NE(cache.findFrame(entry.second.asString()), nullptr) << table << ": " << entry.first;
        }
    }
}

// The number font of each table loads through the BMFont reader with every digit and sign.
TEST_F(UiEngineLoadTest, NumberFontsLoadThroughTheFontReader) {
    for (const char* table : {"english.plist", "chinese.plist"}) {
        hop::Value root = hop::readPropertyListFile(std::string(HOP_RESOURCE_DIR) + "/lang/" + table);
        std::string file = root.asValueMap().count("FONT_NUMBER") ? root.asValueMap().at("FONT_NUMBER").asString() : "";
        auto font = hop::BitmapFont::load(std::string(HOP_RESOURCE_DIR) + "/fonts/" + file);
        ASSERT_NE(font, nullptr) << table << ": " << file;
        for (char c : std::string("0123456789+-")) EXPECT_NE(font->findGlyph(static_cast<uint32_t>(c)), nullptr) << c;
    }
}
