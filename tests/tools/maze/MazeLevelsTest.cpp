// The shipped maze levels as the game finds them in the built resources: the catalogue, every
// map, and the record file the solver made at build time; the curve they climb, and that no two
// look or play alike.
#include "engine/data/PropertyList.h"
#include "engine/data/TileMap.h"
#include "tools/mazesolve/MazeMapFile.h"
#include "tools/mazesolve/MazeRecords.h"
#include "tools/mazesolve/MazeSolver.h"
#include "tools/mazerules/MazeRecordShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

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

// Every shipped level's map and the shipped records, read once for the tests below.
class MazeLevelSetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<LevelEntry> entries = readShippedCatalogue();
        s_maps.assign(entries.size(), MazeMap());
        for (size_t level = 0; level < entries.size(); ++level) {
            if (!loadMazeMapFile(kMapsDir + entries[level].levelName, s_maps[level])) {
                s_maps[level] = MazeMap();
            }
        }
        s_records = hop::readPropertyListFile(kMapsDir + "levelpromp");
    }
    /// Every level solved afresh, on two workers (CTest runs each test in a process of its own,
    /// so only the one test that needs the searches makes them).
    static std::vector<SolveResult> solveAll() {
        std::vector<SolveResult> results(s_maps.size());
        std::atomic<size_t> next{0};
        auto work = [&]() {
            for (size_t i = next++; i < s_maps.size(); i = next++) {
                results[i] = solveMap(s_maps[i]);
            }
        };
        std::thread helper(work);
        work();
        helper.join();
        return results;
    }
    static std::vector<MazeMap> s_maps;
    static hop::Value s_records;
};
std::vector<MazeMap> MazeLevelSetTest::s_maps;
hop::Value MazeLevelSetTest::s_records;

TEST_F(MazeLevelSetTest, LevelsAreSoundDistinctAndClimbTheCurve) {
    ASSERT_EQ(s_maps.size(), 120u);
    const std::vector<SolveResult> results = solveAll();
    std::vector<MazeMap> canonical;
    double previous = 0.0;
    for (size_t level = 0; level < s_maps.size(); ++level) {
        const SolveResult& result = results[level];
        ASSERT_GT(s_maps[level].width, 0) << "level " << level << " has no readable map";
        EXPECT_TRUE(result.isSound()) << "level " << level;
        for (const UndefinedReach& reach : result.undefinedReaches) {
            ADD_FAILURE() << "level " << level << " reaches " << reach.describe();
        }
        // A drop of up to a tenth (or a quarter bit on the easiest levels) is allowed.
        EXPECT_GE(result.difficulty, std::min(previous * 0.9, previous - 0.25)) << "level " << level;
        previous = result.difficulty;
        const MazeMap shape = getCanonicalMap(s_maps[level]);
        EXPECT_EQ(std::count(canonical.begin(), canonical.end(), shape), 0) << "level " << level << " repeats";
        canonical.push_back(shape);
    }
    // Small boards first, up to 10 x 10; doubles, jump pads and teleports arrive in that order.
    EXPECT_LE(s_maps.front().width * s_maps.front().height, 16);
    EXPECT_GE(s_maps.back().width * s_maps.back().height, 64);

    // No jumps: a rise of at most 1.2 bits from one level to the next.
    for (size_t level = 1; level < results.size(); ++level) {
        EXPECT_LE(results[level].difficulty, results[level - 1].difficulty + 1.2) << "level " << level;
    }
    // By twenties of levels (the late levels lie within a bit of each other, so tens would
    // measure their spread rather than the curve): every twenty harder on average than the twenty
    // before, and from levels 40-59 on the rise never grows by more than a quarter bit: the curve
    // flattens instead of jumping.
    constexpr size_t kBlock = 20;
    std::vector<double> means;
    for (size_t first = 0; first + kBlock <= results.size(); first += kBlock) {
        double sum = 0.0;
        for (size_t level = first; level < first + kBlock; ++level) {
            sum += results[level].difficulty;
        }
        means.push_back(sum / kBlock);
    }
    for (size_t block = 1; block < means.size(); ++block) {
        EXPECT_GT(means[block], means[block - 1]) << "levels from " << kBlock * block;
        if (block >= 2) {
            EXPECT_LE(means[block] - means[block - 1], means[block - 1] - means[block - 2] + 0.25)
                << "levels from " << kBlock * block;
        }
    }
    // By tens, the curve keeps climbing to the last level instead of levelling off: every ten
    // harder on average than the ten two before it by a quarter bit at least (next-door tens may
    // lie within their spread of each other where the curve is flattest), and the last ten more
    // than a bit and a half above level 40.
    constexpr size_t kTen = 10;
    constexpr double kRiseOverTwenty = 0.25;
    std::vector<double> tens;
    for (size_t first = 0; first + kTen <= results.size(); first += kTen) {
        double sum = 0.0;
        for (size_t level = first; level < first + kTen; ++level) {
            sum += results[level].difficulty;
        }
        tens.push_back(sum / kTen);
    }
    for (size_t ten = 2; ten < tens.size(); ++ten) {
        EXPECT_GE(tens[ten], tens[ten - 2] + kRiseOverTwenty) << "levels from " << kTen * ten;
    }
    EXPECT_GT(tens.back(), results[40].difficulty + 1.5) << "the last ten levels against level 40";
}

TEST_F(MazeLevelSetTest, NoTwoShippedRecordsShareTheirShape) {
    std::map<std::string, size_t> shapes;
    for (size_t level = 0; level < s_maps.size(); ++level) {
        const std::vector<MazeStep> steps = getWinningSteps(s_records, static_cast<int>(level));
        ASSERT_FALSE(steps.empty()) << level;
        const auto [it, fresh] = shapes.emplace(getCanonicalMoveString(steps), level);
        EXPECT_TRUE(fresh) << "level " << level << " plays as level " << it->second << ": " << getMoveString(steps);
    }
}

TEST_F(MazeLevelSetTest, NoFiveInARowShareTheirSizeAndCellKinds) {
    auto kinds = [](const MazeMap& map) {
        return std::vector<int>{map.width, map.height, map.countType(kDouble), map.countType(kJumpPad),
                                map.countType(kTeleport)};
    };
    int run = 1;
    for (size_t level = 1; level < s_maps.size(); ++level) {
        run = kinds(s_maps[level]) == kinds(s_maps[level - 1]) ? run + 1 : 1;
        EXPECT_LT(run, 5) << "levels " << level - run + 1 << "-" << level;
    }
}

TEST_F(MazeLevelSetTest, EveryCellKindIsInPlayAndEverySpecialCellIsUsed) {
    std::set<int> kinds;
    for (size_t level = 0; level < s_maps.size(); ++level) {
        const MazeMap& map = s_maps[level];
        EXPECT_LE(map.width, 10) << level;
        EXPECT_LE(map.height, 10) << level;
        for (const MazeCell& cell : map.cells) {
            kinds.insert(cell.type);
        }
        // The record turns every teleport, double and jump pad over: none is there for show.
        const MazeBoard board = replaySteps(map, getWinningSteps(s_records, static_cast<int>(level)));
        ASSERT_EQ(board.getStatus(), BoardStatus::kWon) << level;
        for (int i = 0; i < board.getPlaceCount(); ++i) {
            const int type = map.cells[static_cast<size_t>(i)].type;
            if (type == kTeleport || type == kDouble || type == kJumpPad) {
                EXPECT_EQ(board.getType(i), kFlipped) << "level " << level << " place " << i;
            }
        }
    }
    // Every kind a map may hold (a visited floor is what play makes, type 4 cannot be built).
    EXPECT_EQ(kinds, (std::set<int>{kEmpty, kFloor, kSolid, kTeleport, kDouble, kJumpPad, kSolidAlt}));
}

} // namespace
} // namespace maze
