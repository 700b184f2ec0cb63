// The maze data files: TMX maps written by the generator read back through the engine's tile-map
// reader as the board reads them, and record files and catalogues through its property lists.
#include "engine/data/PropertyList.h"
#include "engine/data/TileMap.h"
#include "tools/mazegen/MazeMapWriter.h"
#include "tools/mazesolve/MazeMapFile.h"
#include "tools/mazesolve/MazeRecords.h"

#include <gtest/gtest.h>

namespace maze {
namespace {

// Writes the map as TMX text, loads it with the engine's reader and converts it back. The checks
// in between look at the loaded objects themselves, so a mistake shared by writer and converter
// would still show.
TEST(MazeFilesTest, WrittenMapReadsBackThroughTheTileMapReader) {
    const MazeMap map = makeMap({"1a03", "61b7", "8b2a"});
    hop::TileMap tileMap;
    ASSERT_TRUE(tileMap.loadString(writeMazeTmx(map)));
    EXPECT_EQ(tileMap.getOrientation(), "orthogonal");
    ASSERT_EQ(tileMap.getObjectGroups().size(), 1u);
    const auto& objects = tileMap.getObjectGroups()[0].objects;
    // Four columns by three rows: one object for each place, empty places included. Fatal because
    // the objects are indexed below.
    ASSERT_EQ(objects.size(), 12u);
    // Objects follow the place order, so index 1 is the 'a' in the first row, and a teleport is
    // written as type "5".
    EXPECT_EQ(objects[1].type, "5");
    // The property has to be typed as an integer in the file; one without a type would not arrive
    // as Int.
    EXPECT_EQ(objects[1].properties.at("carryprop").getType(), hop::Value::Type::Int);
    EXPECT_TRUE(objects[0].properties.empty()) << "only teleports carry a property";
    // Compares whole maps, so the size, each cell type and each carry prop must survive the round
    // trip.
    EXPECT_EQ(makeMazeMap(tileMap), map);
}

TEST(MazeFilesTest, MapReadingFollowsTheBoard) {
    // Missing or non-numeric types read as empty places, a teleport without "carryprop" gets 0,
    // newer Tiled's "class" is read as the type, later object groups are ignored, and a wrong
    // object count is kept so that the map check reports it.
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="3" height="1" tilewidth="32" tileheight="32">
 <objectgroup id="1" name="cells">
  <object id="1" class="1" x="0" y="0" width="32" height="32"/>
  <object id="2" type="stone" x="32" y="0" width="32" height="32"/>
  <object id="3" type="5" x="64" y="0" width="32" height="32"/>
  <object id="4" x="96" y="0" width="32" height="32"/>
 </objectgroup>
 <objectgroup id="2" name="notes">
  <object id="5" type="1" x="0" y="0"/>
 </objectgroup>
</map>)";
    hop::TileMap tileMap;
    ASSERT_TRUE(tileMap.loadString(xml));
    const MazeMap map = makeMazeMap(tileMap);
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.height, 1);
    // The map element calls for 3 × 1 = 3 cells, but the first group has four objects and all four
    // are kept. Five would mean that the "notes" group had been read too.
    ASSERT_EQ(map.cells.size(), 4u);
    EXPECT_EQ(map.cells[0].type, kFloor);
    // "stone" is not a number, so the cell is read as empty and the load does not fail.
    EXPECT_EQ(map.cells[1].type, kEmpty);
    EXPECT_EQ(map.cells[2].type, kTeleport);
    EXPECT_EQ(map.cells[2].carryProp, 0);
    EXPECT_EQ(map.cells[3].type, kEmpty);
    // Fatal, because the next line reads the first issue.
    ASSERT_FALSE(checkMap(map).empty());
    EXPECT_EQ(checkMap(map)[0].problem, MapProblem::kBadSize);
}

TEST(MazeFilesTest, UnreadableMapFileIsRefused) {
    MazeMap map;
    EXPECT_FALSE(loadMazeMapFile("/nonexistent/maze.tmx", map));
    // After a refused load the map still has width 0, so a caller that looks only at the map finds
    // no board in it.
    EXPECT_EQ(map.width, 0);
}

// The index in this list is the level number, so the three solutions are stored under the keys
// "0", "1" and "2".
TEST(MazeFilesTest, RecordFileRoundTripsWithDecimalKeys) {
    const std::vector<std::vector<MazeStep>> solutions = {
        {{3, 4}, {3, 3}},
        {{0, 4}, {0, 0}, {4, 2}, {8, 1}},
        {{12, 4}},
    };
    const hop::Value file = makeRecordFile(solutions);
    const hop::Value read = hop::readPropertyListString(hop::writePropertyListString(file));
    ASSERT_EQ(read.getType(), hop::Value::Type::Map);
    // Values are compared with their types, so integers that came back as strings would fail here.
    EXPECT_EQ(read, file);
    EXPECT_EQ(read.asValueMap().size(), solutions.size());
    for (size_t level = 0; level < solutions.size(); ++level) {
        // Keys are plain decimal text without leading zeros; a lookup has to build them the same
        // way.
        ASSERT_EQ(read.asValueMap().count(std::to_string(level)), 1u) << level;
        EXPECT_EQ(getWinningSteps(read, static_cast<int>(level)), solutions[level]);
    }
    // One record per level, flag 1, steps as two-integer arrays.
    const hop::ValueVector& records = read.asValueMap().at("0").asValueVector();
    ASSERT_EQ(records.size(), 1u);
    // A record is a pair: the flag first, then the list of steps. Level 0 was given {3, 4} and {3,
    // 3}, so the step at index 1 is 3, 3.
    EXPECT_EQ(records[0].asValueVector()[0], hop::Value(1));
    EXPECT_EQ(records[0].asValueVector()[1].asValueVector()[1],
              hop::Value(hop::ValueVector{hop::Value(3), hop::Value(3)}));
}

// Level 17 has two records, the first with flag 0 and the second with flag 1, and the wanted steps
// are in the second.
TEST(MazeFilesTest, WinningStepsComeFromTheFirstWinningRecord) {
    const hop::Value file = hop::readPropertyListString(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>17</key><array>
  <array><integer>0</integer><array><array><integer>1</integer><integer>4</integer></array></array></array>
  <array><integer>1</integer><array>
    <array><integer>3</integer><integer>4</integer></array>
    <array><integer>3</integer><integer>3</integer></array></array></array>
</array></dict></plist>)");
    EXPECT_EQ(getWinningSteps(file, 17), (std::vector<MazeStep>{{3, 4}, {3, 3}}));
    // A level without records and a value that is not a map both give an empty list, so callers
    // need no check of their own before asking.
    EXPECT_TRUE(getWinningSteps(file, 5).empty());
    EXPECT_TRUE(getWinningSteps(hop::Value(), 17).empty());
}

// The test does not fix the names of skies or stones. It requires only that they survive the round
// trip and that they change between the levels compared at the end.
TEST(MazeFilesTest, CatalogueRoundTripsAndTakesTurnsWithSkiesAndStones) {
    std::vector<LevelEntry> entries;
    for (int level = 0; level < 12; ++level) {
        entries.push_back(makeShippedEntry(level, getShippedMapName(level)));
    }
    // The level number is padded to two digits, so level 3 is "maze03.tmx".
    EXPECT_EQ(entries[3].levelName, "maze03.tmx");
    const hop::Value read = hop::readPropertyListString(hop::writePropertyListString(makeLevelCatalogue(entries)));
    const std::vector<LevelEntry> back = readLevelCatalogue(read);
    // Fatal because the loop indexes both lists by the size of the first.
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(back[i].levelName, entries[i].levelName);
        EXPECT_EQ(back[i].skyTex, entries[i].skyTex);
        EXPECT_EQ(back[i].platformModel, entries[i].platformModel);
    }
    // Levels 0 and 4 must differ in sky and levels 0 and 3 in stone, so neither may stay the same
    // for the whole catalogue.
    EXPECT_NE(entries[0].skyTex, entries[4].skyTex);
    EXPECT_NE(entries[0].platformModel, entries[3].platformModel);
}

} // namespace
} // namespace maze
