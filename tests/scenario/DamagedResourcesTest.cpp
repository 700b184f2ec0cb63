// Shipped files cut in half (a sound, the menu music, the number font, a shader, the maze's
// recorded wins): each is named in the log with what is done instead, and the game still reaches
// its menu.
#include "ScenarioHarness.h"

#include "app/GameApplication.h"
#include "maze/StepManager.h"
#include "ui/UIManager.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/scene2d/TextLabel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The built resources as links in `folder`, but for the listed files, which are copies cut to half.
std::string resourcesWithHalves(const hop::test::ScratchFolder& folder, const std::vector<std::string>& halved) {
    // Taken before the loop, whose variable hides the parameter of the same name.
    const fs::path root = folder.path();
    for (const auto& folder : fs::directory_iterator(HOP_RESOURCE_DIR)) {
        fs::create_directories(root / folder.path().filename());
        // Links are made for the entries one folder deep, which is why the halved names have the
        // form folder/file.
        for (const auto& file : fs::directory_iterator(folder.path()))
            fs::create_symlink(file.path(), root / folder.path().filename() / file.path().filename());
    }
    for (const std::string& name : halved) {
        std::ifstream in(fs::path(HOP_RESOURCE_DIR) / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The link has to go first: opening it for writing would follow it and cut the built
        // resource itself.
        fs::remove(root / name);
        // The temporary stream closes at the end of the statement, so the half is on disk before
        // anyone reads it. An odd size rounds down: 1001 bytes leave 500.
        std::ofstream(root / name, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    return root.string();
}

TEST(DamagedResources, EachFileCutShortIsNamedAndTheMenuStillComes) {
    hop::test::ScratchFolder resources("resources");
    const std::string root = resourcesWithHalves(resources,
        {"sounds/btnclick.wav", "music/menubg.mp3", "fonts/number_en.fnt", "shaders/outLine.frag", "maps/levelpromp"});
    GameApplication app;
    hop::ScenarioHarness harness(app, "damaged-resources");
    // The player is shared by the whole process; sounds cached by an earlier test would hide the
    // damaged files.
    hop::AudioPlayer::getInstance().uncacheAll();
    ASSERT_TRUE(harness.boot({"--resource-dir", root, "--lang", "en"}));
    harness.stepSeconds(5.0f);
    EXPECT_EQ(UIManager::getInstance()->getGameId(), UIManager::GAME_UI_MENU) << "the player has a menu";
    // The click sound and the maze's record are asked for explicitly, so that their messages are
    // in the log before it is searched.
    UIManager::getInstance()->playBtnSound();
    StepManager::getInstance()->getLevelPromptSteps(0);
    const struct {
        const char* file;
        const char* says;
    } lines[] = {
        {"sounds/btnclick.wav", "is cut short"},
        {"music/menubg.mp3", "is cut short"},
        {"fonts/number_en.fnt", "declares 18 glyphs but holds"},
        {"shaders/outLine.frag", "looks cut short or damaged"},
        {"maps/levelpromp", "cannot read"},
    };
    for (const auto& line : lines) {
        // The bracketed path and the phrase are two separate searches of the log, and both must
        // succeed.
        EXPECT_TRUE(harness.hasLogged("[" + root + "/" + line.file + "]") && harness.hasLogged(line.says))
            << line.file << ": " << line.says;
    }
    // Level 0 is the one asked for above.
    EXPECT_TRUE(harness.hasLogged("StepManager: [levelpromp] holds no winning record of level 0"));
    // Leaves no sound from the scratch folder cached for the tests that follow.
    hop::AudioPlayer::getInstance().uncacheAll();
}

TEST(DamagedResources, AFontFileCutShortIsSkippedForTheNextOne) {
    hop::test::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const std::string whole = hop::getDefaultTextFonts()[0];
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable font would give an empty string, and its half would then prove nothing.
    ASSERT_GT(bytes.size(), 1000u);
    const std::string half = (dir / "half.ttf").string();
    std::ofstream(half, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // Capturing starts before the label is created, since the damaged font is reported during
    // creation.
    hop::test::LogCapture log;
    // The order of the list matters: the damaged font stands first, so the whole one is reached
    // only by skipping it.
    hop::TextLabel* label = hop::TextLabel::createWithFonts("Hopstone", {half, whole}, 40.0f);
    const std::vector<std::string> lines = log.lines();
    ASSERT_NE(label, nullptr) << "drawn with the next font";
    bool named = false;
    // Comparing with 0 asks for the message at the very start of a line, not just somewhere in it.
    for (const std::string& line : lines) named = named || line.find("TextLabel: [" + half + "] is damaged") == 0;
    EXPECT_TRUE(named);
    hop::AutoreleasePool::getInstance().drain();
}

}  // namespace
