// Every quoted #include of game/, engine/ and tools/ against the game's layers: a game file
// includes only its own layer and those below it (runner and maze, side by side, not each other),
// and engine/ and tools/ include no game at all. A failure names the file, the line and the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game's layers, bottom up; layers of the same rank may not include each other. The same
// order links the libraries in game/CMakeLists.txt.
const std::map<std::string, int>& layerRanks() {
    // A function-local static is built on the first call and shared by all later ones. The key
    // main.cpp is a file name, since firstPart gives back the whole name for a file lying directly
    // in game/.
    static const std::map<std::string, int> ranks = {
        {"core", 0}, {"effects", 1}, {"ui", 2}, {"world", 3}, {"maze", 4},
        {"runner", 4}, {"menu", 5}, {"app", 6}, {"main.cpp", 7},
    };
    return ranks;
}

// An unknown name gets -1, below every real rank, so callers must test for a negative rank before
// comparing two of them.
int rankOf(const std::string& layer) {
    auto it = layerRanks().find(layer);
    return it == layerRanks().end() ? -1 : it->second;
}

// Without a slash, find returns npos and substr keeps the whole string; whyNot relies on that to
// recognise a bare file name.
std::string firstPart(const std::string& path) { return path.substr(0, path.find('/')); }

/// Why the file (a path from the top of the tree) may not include the quoted path; empty when
/// it may.
std::string whyNot(const std::string& file, const std::string& included) {
    // The checks below run from the general to the particular, and the first that applies decides.
    const std::string tree = firstPart(file);
    const std::string target = firstPart(included);
    if (target == included) return "";  // a file beside it
    // A game header is usually quoted from its layer, as in core/GameConstants.h, so a target that
    // is a layer name counts as the game too. A target of engine has rank -1 and does not.
    const bool intoGame = target == "game" || target == "tests" || rankOf(target) >= 0;
    if (tree == "engine" || tree == "tools") {
        return intoGame ? tree + "/ includes no game" : "";
    }
    if (tree != "game") return "";
    // Needs a path that goes on after the tree name, as those built by checkTree do; a bare "game"
    // would make substr throw.
    const std::string rest = file.substr(tree.size() + 1);
    const std::string layer = firstPart(rest);
    if (target == "tests" || target == "game") return "the game includes no " + target + "/ path";
    // A target that is no layer, such as engine, is open to every game file. Returning here for
    // the same layer also means that equal ranks further down belong to two different layers.
    if (rankOf(target) < 0 || target == layer) return "";
    // Must come before the comparison: game/hud/Old.cpp including core/GameConstants.h would
    // otherwise compare 0 with -1 and report hud as below core.
    if (rankOf(layer) < 0) return "game/" + layer + " is no layer of the game";
    // For example, ui (2) including runner/GameUI.h (4) is refused, while runner (4) including
    // world/Decorator.h (3) falls through to the empty answer.
    if (rankOf(target) > rankOf(layer)) return layer + " is below " + target;
    if (rankOf(target) == rankOf(layer)) return layer + " and " + target + " stand side by side";
    return "";
}

struct Violation {
    std::string file;
    int line;
    std::string text;
    std::string why;
};

std::vector<Violation> checkTree(const fs::path& top, const std::vector<std::string>& trees) {
    // The pattern is anchored to the start of the line, so an include behind // does not match,
    // nor does one in angle brackets. Group 1 is the path between the quotes.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Violation> found;
    for (const std::string& tree : trees) {
        // The recursive iterator throws on a folder that does not exist, so an absent tree is
        // passed over.
        if (!fs::is_directory(top / tree)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / tree)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".cc")) continue;
            // The path is made relative to the top and given forward slashes, because whyNot
            // splits on '/' and expects the tree name first.
            const std::string file = fs::relative(entry.path(), top).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            // Counting in the loop header keeps the number right, from 1, when a line is skipped
            // with continue.
            for (int number = 1; std::getline(in, text); ++number) {
                std::smatch match;
                if (!std::regex_search(text, match, include)) continue;
                const std::string why = whyNot(file, match[1].str());
                if (!why.empty()) found.push_back({file, number, text, why});
            }
        }
    }
    // Directory iteration has no specified order; sorting by file and line makes the report the
    // same on every run.
    std::sort(found.begin(), found.end(),
              [](const Violation& a, const Violation& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
    return found;
}

}  // namespace

TEST(IncludeLayersTest, TheRulesTellALayerFromTheOnesAboveAndBeside) {
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    } cases[] = {
        {"game/runner/Runner.cpp", "runner/Runner.h", true},
        {"game/runner/Runner.cpp", "world/Decorator.h", true},
        {"game/runner/Runner.cpp", "core/GameConstants.h", true},
        {"game/runner/Runner.cpp", "engine/core/Log.h", true},
        {"game/runner/Runner.cpp", "Helper.h", true},
        {"game/app/GameScenes.cpp", "maze/GameScene.h", true},
        {"game/main.cpp", "app/GameApplication.h", true},
        {"game/ui/UIManager.cpp", "runner/GameUI.h", false},
        {"game/core/SceneRegistry.cpp", "app/LogoScene.h", false},
        {"game/world/Decorator.cpp", "runner/Runner.h", false},
        {"game/runner/RunController.cpp", "maze/GameScene.h", false},
        {"game/maze/GroundLayer.cpp", "runner/Runner.h", false},
        {"game/effects/HueSprite.cpp", "ui/UIManager.h", false},
        {"game/menu/MainUI.cpp", "tests/game/core/GameTestSupport.h", false},
        {"game/hud/Old.cpp", "core/GameConstants.h", false},
        {"engine/core/Node.cpp", "engine/core/Log.h", true},
        {"engine/core/Node.cpp", "core/GameConstants.h", false},
        {"engine/ui/Widget.cpp", "ui/UIManager.h", false},
        {"engine/core/Node.cpp", "game/core/GameConstants.h", false},
        {"tools/patterncheck/Main.cpp", "runner/TerrainLayer.h", false},
        {"tools/assetgen/ui/Widgets.h", "Canvas.h", true},
        {"tools/assetgen/Main.cpp", "tools/assetgen/ui/Widgets.h", true},
    };
    for (const Case& c : cases) {
        // An empty reason means allowed, so only the verdict is compared here, not the wording of
        // the reason.
        EXPECT_EQ(whyNot(c.file, c.included).empty(), c.allowed) << c.file << " -> " << c.included;
    }
}

TEST(IncludeLayersTest, EveryFolderOfTheGameIsALayer) {
    for (const auto& entry : fs::directory_iterator(fs::path(HOP_SOURCE_DIR) / "game")) {
        const std::string name = entry.path().filename().string();
        // Plain files beside the layers, such as CMakeLists.txt, need no rank. A new folder fails
        // here even if none of its files includes another layer, a case whyNot would let pass.
        if (entry.is_directory()) {
            EXPECT_GE(rankOf(name), 0) << "game/" << name << " is in no layer of this test";
        }
    }
}

TEST(IncludeLayersTest, NoIncludeGoesUpALayerOrIntoTheGame) {
    const std::vector<Violation> found = checkTree(HOP_SOURCE_DIR, {"game", "engine", "tools"});
    // All violations are gathered into one message, so a single run lists every include to mend.
    std::ostringstream report;
    for (const Violation& v : found) report << v.file << ":" << v.line << ": " << v.text << "  (" << v.why << ")\n";
    EXPECT_TRUE(found.empty()) << found.size() << " include(s) against the layers:\n" << report.str();
}
