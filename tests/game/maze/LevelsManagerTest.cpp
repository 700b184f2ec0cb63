// The level catalogue: lookups with their fallback to the first level, and bad catalogues.
#include "maze/LevelsManager.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds small plist catalogues as text, writes them into a scratch folder and checks what the
// level manager answers after loading them. The two text helpers nest: one makes a level's
// dictionary, the other wraps a body in the plist document, so a test can also pass a body that is
// no proper list of levels. The manager and the file utilities are shared instances that outlive a
// test, so each test sets the paths it needs and calls init again before any lookup. The last test
// stands outside the fixture and loads the real resources instead, checking that every file a
// level names is there.
std::string entry(const std::string& name, const std::string& sky, const std::string& model) {
    return "<dict><key>LevelName</key><string>" + name + "</string><key>SkyTex</key><string>" + sky +
           "</string><key>PlatformModel</key><string>" + model + "</string></dict>";
}

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

class LevelsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped-levels test sets its own root and search paths on this same instance, so
        // both are replaced here; with no search paths left, "levels.plist" can only mean the
        // scratch copy.
        hop::FileUtils::getInstance().setResourceRoot(m_dir.string());
        hop::FileUtils::getInstance().setSearchPaths({});
    }
    void write(const std::string& name, const std::string& text) { m_scratch.write(name, text); }

    hop::test::ScratchFolder m_scratch;
    // Must stay below m_scratch: members are built in the order they are declared, and this one
    // reads the other's path.
    const fs::path m_dir{m_scratch.path()};  // the scratch folder, the resource root
};

TEST_F(LevelsManagerTest, LookupsFallBackToTheFirstLevel) {
    write("levels.plist", plist("<array>" + entry("a.tmx", "sky1", "stone1") + entry("b.tmx", "sky2", "stone2") +
                                entry("c.tmx", "sky3", "stone3") + "</array>"));
    LevelsManager* levels = LevelsManager::getInstance();
    ASSERT_TRUE(levels->init("levels.plist"));
    EXPECT_EQ(levels->getMaxLevels(), 3);
    EXPECT_EQ(levels->getLevelName(1), "b.tmx");
    EXPECT_EQ(levels->getLevelSkyTextureName(2), "sky3");
    EXPECT_EQ(levels->getLevelPlatformModelName(1), "stone2");
    // With levels 0 to 2 these are one below, one past the end, far past it, and the lowest int.
    // That last one is written as a subtraction because 2147483648 does not fit an int before the
    // minus is applied.
    for (int outside : {-1, 3, 1000, -2147483647 - 1}) {
        EXPECT_EQ(levels->getLevelName(outside), "a.tmx") << outside;
        EXPECT_EQ(levels->getLevelSkyTextureName(outside), "sky1") << outside;
        EXPECT_EQ(levels->getLevelPlatformModelName(outside), "stone1") << outside;
    }

    levels->setCurrentLevel(2);
    EXPECT_EQ(levels->getCurrentLevelName(), "c.tmx");
    // Both calls are out of range, 3 and then -1, and must be ignored: the current level stays 2,
    // where a lookup would have fallen back to level 0.
    levels->setCurrentLevel(levels->getMaxLevels());
    levels->setCurrentLevel(-1);
    EXPECT_EQ(levels->getCurrentLevel(), 2);
    EXPECT_EQ(levels->getCurrentLevelSkyTextureName(), "sky3");
    EXPECT_EQ(levels->getCurrentLevelPlatformModelName(), "stone3");
    // The current level lives in the shared instance and would otherwise carry over into later
    // tests.
    levels->setCurrentLevel(0);
}

TEST_F(LevelsManagerTest, BadCataloguesLeaveItEmpty) {
    hop::test::LogCapture log;
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"missing", ""},
        {"broken", "<plist><array><dict>"},
        {"a dictionary", plist("<dict><key>LevelName</key><string>a.tmx</string></dict>")},
        {"an empty array", plist("<array/>")},
    };
    LevelsManager* levels = LevelsManager::getInstance();
    for (const Case& c : cases) {
        // Clears the file of the case before, so that "missing", whose text is empty, has no file
        // at all. Removing a file that is not there is no error.
        fs::remove(m_dir / "levels.plist");
        if (!c.text.empty()) write("levels.plist", c.text);
        EXPECT_FALSE(levels->init("levels.plist")) << c.what;
        EXPECT_EQ(levels->getMaxLevels(), 0) << c.what;
        // Index 0 is the fallback itself, so an empty catalogue has nothing to fall back to and
        // must give empty text.
        EXPECT_EQ(levels->getLevelName(0), "") << c.what;
    }
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(LevelsManagerTest, AnEntryWithoutAKeyGivesEmptyTextAndALogLine) {
    // Level 0 has a name but neither a sky nor a model, and level 1 is a plain string. Neither
    // makes init fail.
    write("levels.plist", plist("<array><dict><key>LevelName</key><string>a.tmx</string></dict><string>x</string></array>"));
    hop::test::LogCapture log;
    LevelsManager* levels = LevelsManager::getInstance();
    ASSERT_TRUE(levels->init("levels.plist"));
    EXPECT_EQ(levels->getLevelName(0), "a.tmx");
    EXPECT_EQ(levels->getLevelSkyTextureName(0), "");
    EXPECT_EQ(levels->getLevelName(1), "");
    const std::vector<std::string>& logged = log.lines();
    // The model is missing from level 0 too, but it is not looked up here and so must add no third
    // line.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("has no \"SkyTex\""), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("level 1 is not a dictionary"), std::string::npos) << logged[1];
}

TEST(ShippedLevels, EveryLevelNamesAMapASkyAndAModelThatExist) {
    hop::FileUtils& files = hop::FileUtils::getInstance();
    files.setResourceRoot(HOP_RESOURCE_DIR);
    files.setSearchPaths({"maps", "textures", "models"});
    LevelsManager* levels = LevelsManager::getInstance();
    ASSERT_TRUE(levels->init("levels.plist"));
    // Keeps the loop below from passing on a catalogue that is empty or cut short.
    ASSERT_GE(levels->getMaxLevels(), 25);
    for (int level = 0; level < levels->getMaxLevels(); ++level) {
        EXPECT_TRUE(files.isFileExist(levels->getLevelName(level))) << level;
        // Map names are stored with their extension, sky and model names without, so only these
        // two get one added.
        EXPECT_TRUE(files.isFileExist(levels->getLevelSkyTextureName(level) + ".png")) << level;
        EXPECT_TRUE(files.isFileExist(levels->getLevelPlatformModelName(level) + ".glb")) << level;
    }
}

}  // namespace
