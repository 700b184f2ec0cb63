// Every asset the game names exists in the built resources: names written in the game's sources,
// in the catalogues (levels, patterns, characters), in the language tables and in the fonts.
// A name is found as a file of a resource folder, or as a frame of a loaded sprite sheet; a model
// name "NAME.c3b" is found as "models/NAME.glb".
#include "engine/data/PropertyList.h"
#include "engine/data/Value.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gathers the asset names written in sources, catalogues, language tables and fonts, and checks
// that the resource folder holds them. The suite set-up indexes file names and sheet frames once
// into two shared sets; the tests only read these, so their order does not matter. The tests add
// an extension where the data leaves it out and hand the name to expectFound, which reports a miss
// together with the file that named it. Both root folders come from macros the build must define.
const fs::path kResources = HOP_RESOURCE_DIR;
const fs::path kSources = HOP_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error; the parse check for the
// characters and the page count for the fonts then fail.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AssetNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::is_directory(kResources)) << kResources;
        for (const auto& entry : fs::recursive_directory_iterator(kResources)) {
            if (!entry.is_regular_file()) continue;
            // Only the bare file name is kept, so an asset is found whatever folder holds it, and
            // two files of one name count as one.
            s_files.insert(entry.path().filename().string());
            if (entry.path().extension() != ".plist") continue;
            hop::Value sheet = hop::readPropertyListFile(entry.path().string());
            // Not every property list is a sheet: the level and pattern catalogues have an array
            // at the root and are passed over here.
            if (sheet.getType() != hop::Value::Type::Map) continue;
            const hop::ValueMap& root = sheet.asValueMap();
            auto frames = root.find("frames");
            if (frames == root.end() || frames->second.getType() != hop::Value::Type::Map) continue;
            for (const auto& frame : frames->second.asValueMap()) s_frames.insert(frame.first);
        }
    }

    // Where a name is missing, the test says which file asked for it.
    static void expectFound(const std::string& name, const std::string& namedBy) {
        if (name.empty()) {
            ADD_FAILURE() << namedBy << " names an empty asset";
            return;
        }
        // "heart.c3b" gives the stem "heart" and is looked for on disk as models/heart.glb,
        // without asking the two sets.
        std::string stem = name.substr(0, name.rfind('.'));
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".c3b") == 0) {
            EXPECT_TRUE(fs::exists(kResources / "models" / (stem + ".glb"))) << name << " (named by " << namedBy << ")";
            return;
        }
        // This lookup is exact in letter case, even on a file system that is not.
        EXPECT_TRUE(s_files.count(name) || s_frames.count(name))
            << name << " (named by " << namedBy << ") is neither a resource file nor a sheet frame";
    }

    static std::set<std::string> s_files;
    static std::set<std::string> s_frames;
};

std::set<std::string> AssetNames::s_files;
std::set<std::string> AssetNames::s_frames;

TEST_F(AssetNames, NamesInTheGameSourcesExist) {
    // The delimiter re is needed because the pattern itself contains a parenthesis followed by a
    // quote, which would end a plain raw string. A slash does not match, so only bare names are
    // taken, and quoted names in comments are checked like those in code.
    std::regex literal(R"re("([A-Za-z0-9_%]+\.(png|jpg|c3b|wav|mp3|plist|pu|fnt|json|tmx|vert|frag))")re");
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSources / "game")) {
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = readText(entry.path());
        // The iterator points into text, which therefore has to be a named variable that outlives
        // the loop.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
            std::string name = (*it)[1].str();
            std::string where = fs::relative(entry.path(), kSources).string();
            size_t format = name.find("%d");
            // In "num%d.png" format is 3, and the names checked are num1.png, num2.png and
            // num3.png; the + 2 skips the characters of "%d". A name with another form, such as
            // "%02d", is not looked up but still counts in checked.
            if (format != std::string::npos) {
                // Numbered pictures (the count-down) are named with a format: check 1 to 3.
                for (int n = 1; n <= 3; ++n) {
                    expectFound(name.substr(0, format) + std::to_string(n) + name.substr(format + 2), where);
                }
            } else if (name.find('%') == std::string::npos) {
                expectFound(name, where);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "no asset name found in game/: the scan is broken";
}

TEST_F(AssetNames, LevelCatalogueNamesItsMapsSkiesAndStones) {
    hop::Value levels = hop::readPropertyListFile((kResources / "maps" / "levels.plist").string());
    ASSERT_EQ(levels.getType(), hop::Value::Type::Vector);
    ASSERT_FALSE(levels.asValueVector().empty());
    for (const hop::Value& level : levels.asValueVector()) {
        const hop::ValueMap& entry = level.asValueMap();
        // LevelName carries its extension, while the sky and the platform are stored without one.
        // A missing key makes at() throw, which fails the test instead of skipping the entry.
        expectFound(entry.at("LevelName").asString(), "levels.plist");
        expectFound(entry.at("SkyTex").asString() + ".png", "levels.plist");
        expectFound(entry.at("PlatformModel").asString() + ".c3b", "levels.plist");
    }
}

TEST_F(AssetNames, PatternCatalogueNamesItsCellModels) {
    hop::Value patterns = hop::readPropertyListFile((kResources / "maps" / "patterns.plist").string());
    ASSERT_EQ(patterns.getType(), hop::Value::Type::Vector);
    // Cells may share a model; the set has each one looked up, and reported if missing, once.
    std::set<std::string> models;
    for (const hop::Value& pattern : patterns.asValueVector()) {
        for (const hop::Value& cell : pattern.asValueMap().at("TerrainCells").asValueVector()) {
            models.insert(cell.asValueMap().at("ModelName").asString());
        }
    }
    ASSERT_FALSE(models.empty());
    for (const std::string& model : models) expectFound(model + ".c3b", "patterns.plist");
}

TEST_F(AssetNames, CharacterCatalogueNamesItsModelsSoundsAndPictures) {
    fs::path path;
    // The file is found by name, so it may lie in any resource folder.
    for (const auto& entry : fs::recursive_directory_iterator(kResources)) {
        if (entry.path().filename() == "roles.json") path = entry.path();
    }
    ASSERT_FALSE(path.empty()) << "roles.json is not in the resources";
    rapidjson::Document doc;
    std::string text = readText(path);
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc["roles"].IsArray());
    for (const auto& role : doc["roles"].GetArray()) {
        for (const char* key : {"RoleModel", "RoleSound", "RoleImg"}) {
            // These values are used as written, extension included; the key in the second argument
            // tells which field of the role was wrong.
            expectFound(role[key].GetString(), std::string("roles.json ") + key);
        }
    }
}

TEST_F(AssetNames, LanguageTablesNameFramesAndTheNumberFont) {
    for (const char* table : {"english.plist", "chinese.plist"}) {
        hop::Value entries = hop::readPropertyListFile((kResources / "lang" / table).string());
        ASSERT_EQ(entries.getType(), hop::Value::Type::Map) << table;
        for (const auto& [key, value] : entries.asValueMap()) {
            // Searching backwards from position 0 can match only at the front, so a key with
            // "TEXT_" further in still counts as a picture's name.
            if (key.rfind("TEXT_", 0) == 0) {  // a text shown as text, not a picture's name
                EXPECT_FALSE(value.asString().empty()) << table << " " << key;
                continue;
            }
            expectFound(value.asString(), std::string(table) + " " + key);
        }
    }
}

TEST_F(AssetNames, FontsAndParticleSystemsNameTheirPictures) {
    // A line with page id=0 file="digits.png" yields digits.png. A font may have several pages,
    // and each picture is checked.
    std::regex page(R"re(page id=\d+ file="([^"]+)")re");
    for (const auto& entry : fs::directory_iterator(kResources / "fonts")) {
        if (entry.path().extension() != ".fnt") continue;
        std::string text = readText(entry.path());
        int pages = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), page); it != std::sregex_iterator(); ++it, ++pages) {
            expectFound((*it)[1].str(), entry.path().filename().string());
        }
        // Without this count, a font whose text the pattern does not match would pass with nothing
        // checked.
        EXPECT_GT(pages, 0) << entry.path();
    }
    for (const auto& entry : fs::directory_iterator(kResources / "particles")) {
        if (entry.path().extension() != ".plist") continue;
        hop::Value system = hop::readPropertyListFile(entry.path().string());
        ASSERT_EQ(system.getType(), hop::Value::Type::Map) << entry.path();
        const hop::ValueMap& keys = system.asValueMap();
        // A system with its picture embedded needs no file; any other must name one, or at()
        // throws.
        if (keys.count("textureImageData") == 0) {
            expectFound(keys.at("textureFileName").asString(), entry.path().filename().string());
        }
    }
}

}  // namespace
