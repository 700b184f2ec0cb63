// The shipped maze levels as the game finds them in the built resources: the catalogue, every
// map, and the record file the solver made at build time.
#include "engine/data/PropertyList.h"
#include "engine/data/TileMap.h"
#include "tools/mazesolve/MazeMapFile.h"
#include "tools/mazesolve/MazeRecords.h"
#include "tools/mazesolve/MazeSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace maze {
namespace {

const std::string kMapsDir = std::string(HOP_RESOURCE_DIR) + "/maps/";

std::vector<LevelEntry> readShippedCatalogue() {
    return readLevelCatalogue(hop::readPropertyListFile(kMapsDir + "levels.plist"));
}

TEST(MazeLevelsTest, CatalogueNamesMapsSkiesAndStones) {
    const std::vector<LevelEntry> entries = readShippedCatalogue();
    ASSERT_GE(entries.size(), 30u);
    const std::set<std::string> skies(std::begin(kSkyTextures), std::end(kSkyTextures));
    const std::set<std::string> stones(std::begin(kPlatformModels), std::end(kPlatformModels));
    std::set<std::string> skiesUsed, stonesUsed;
    for (size_t level = 0; level < entries.size(); ++level) {
        EXPECT_FALSE(entries[level].levelName.empty()) << level;
        EXPECT_EQ(skies.count(entries[level].skyTex), 1u) << level;
        EXPECT_EQ(stones.count(entries[level].platformModel), 1u) << level;
        skiesUsed.insert(entries[level].skyTex);
        stonesUsed.insert(entries[level].platformModel);
        if (level >= 5) { // the look changes every few levels
            bool changed = false;
            for (size_t back = level - 4; back < level; ++back) {
                changed = changed || entries[back].skyTex != entries[level].skyTex ||
                          entries[back].platformModel != entries[level].platformModel;
            }
            EXPECT_TRUE(changed) << level;
        }
    }
    EXPECT_EQ(skiesUsed, skies);
    EXPECT_EQ(stonesUsed, stones);
}

TEST(MazeLevelsTest, EveryMapHasOneObjectPerPlaceInRowMajorOrder) {
    for (const LevelEntry& entry : readShippedCatalogue()) {
        hop::TileMap tileMap;
        ASSERT_TRUE(tileMap.loadFile(kMapsDir + entry.levelName)) << entry.levelName;
        EXPECT_EQ(tileMap.getOrientation(), "orthogonal");
        ASSERT_EQ(tileMap.getObjectGroups().size(), 1u) << entry.levelName;
        const auto& objects = tileMap.getObjectGroups()[0].objects;
        ASSERT_EQ(objects.size(), static_cast<size_t>(tileMap.getWidth() * tileMap.getHeight())) << entry.levelName;
        for (size_t k = 0; k < objects.size(); ++k) {
            const hop::TileMapObject& object = objects[k];
            EXPECT_FALSE(object.type.empty()) << entry.levelName << " object " << k;
            EXPECT_EQ(object.type, std::to_string(hop::parseLeadingInt(object.type))) << entry.levelName;
            // Positions are unused by the board, but they show the row-major order in Tiled.
            EXPECT_EQ(static_cast<int>(object.x) / tileMap.getTileWidth(), static_cast<int>(k) % tileMap.getWidth());
            EXPECT_EQ(static_cast<int>(object.y) / tileMap.getTileHeight(), static_cast<int>(k) / tileMap.getWidth());
            EXPECT_EQ(object.type == "5", object.properties.count("carryprop") == 1) << entry.levelName << " " << k;
        }
        MazeMap map;
        ASSERT_TRUE(loadMazeMapFile(kMapsDir + entry.levelName, map));
        EXPECT_TRUE(checkMap(map).empty()) << entry.levelName;
        EXPECT_EQ(map.countType(kSpecialBare), 0);
    }
}

TEST(MazeLevelsTest, RecordFileHasOneWinningRecordPerLevel) {
    const std::vector<LevelEntry> entries = readShippedCatalogue();
    const hop::Value records = hop::readPropertyListFile(kMapsDir + "levelpromp");
    ASSERT_EQ(records.getType(), hop::Value::Type::Map);
    std::set<std::string> keys;
    for (const auto& [key, value] : records.asValueMap()) {
        keys.insert(key);
    }
    std::set<std::string> expected;
    for (size_t level = 0; level < entries.size(); ++level) {
        expected.insert(std::to_string(level));
    }
    EXPECT_EQ(keys, expected);
    for (size_t level = 0; level < entries.size(); ++level) {
        MazeMap map;
        ASSERT_TRUE(loadMazeMapFile(kMapsDir + entries[level].levelName, map));
        const std::vector<MazeStep> steps = getWinningSteps(records, static_cast<int>(level));
        ASSERT_FALSE(steps.empty()) << level;
        EXPECT_EQ(steps.front().code, kStartCode) << level;
        int failed = 0;
        const MazeBoard board = replaySteps(map, steps, &failed);
        EXPECT_EQ(failed, -1) << "level " << level;
        EXPECT_EQ(board.getStatus(), BoardStatus::kWon) << "level " << level;
    }
}

TEST(MazeLevelsTest, LevelsAreSoundDistinctAndDoNotGetMuchEasier) {
    const std::vector<LevelEntry> entries = readShippedCatalogue();
    std::vector<MazeMap> canonical;
    double previous = 0.0;
    for (size_t level = 0; level < entries.size(); ++level) {
        MazeMap map;
        ASSERT_TRUE(loadMazeMapFile(kMapsDir + entries[level].levelName, map));
        const SolveResult result = solveMap(map);
        EXPECT_TRUE(result.isSound()) << "level " << level;
        for (const UndefinedReach& reach : result.undefinedReaches) {
            ADD_FAILURE() << "level " << level << " reaches " << reach.describe();
        }
        // A drop of up to a tenth (or a quarter bit on the easiest levels) is allowed.
        EXPECT_GE(result.difficulty, std::min(previous * 0.9, previous - 0.25)) << "level " << level;
        previous = result.difficulty;
        const MazeMap shape = getCanonicalMap(map);
        EXPECT_EQ(std::count(canonical.begin(), canonical.end(), shape), 0) << "level " << level << " repeats";
        canonical.push_back(shape);
    }
    // Small boards first, up to 8 x 8; doubles, jump pads and teleports arrive in that order.
    MazeMap first, last;
    ASSERT_TRUE(loadMazeMapFile(kMapsDir + entries.front().levelName, first));
    ASSERT_TRUE(loadMazeMapFile(kMapsDir + entries.back().levelName, last));
    EXPECT_LE(first.width * first.height, 16);
    EXPECT_GE(last.width * last.height, 64);
}

} // namespace
} // namespace maze
