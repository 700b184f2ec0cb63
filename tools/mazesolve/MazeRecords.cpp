// The maze data files as values: step records ("levelpromp", "steps") and the level catalogue
// ("levels.plist"), read and written through the engine's property lists.
#include "tools/mazesolve/MazeRecords.h"

#include <cstdio>

namespace maze {

// Converts between plain structs and property-list values, with each writer and its reader
// agreeing on one nesting. A solved level goes out as a list of one record: steps (5,4), (5,0) of
// level 0 become "0": [[1, [[5,4],[5,0]]]]. On the way in, malformed steps and records are passed
// over without a report, so a level with no usable record reads as an empty list. The
// shipped-level helpers supply the names that go into the catalogue.
hop::Value makeRecordFile(const std::vector<std::vector<MazeStep>>& solutions) {
    hop::ValueMap levels;
    for (size_t level = 0; level < solutions.size(); ++level) {
        hop::ValueVector steps;
        for (const MazeStep& step : solutions[level]) {
            steps.push_back(hop::ValueVector{hop::Value(step.position), hop::Value(step.code)});
        }
        hop::ValueVector record{hop::Value(1), hop::Value(std::move(steps))};
        levels[std::to_string(level)] = hop::ValueVector{hop::Value(std::move(record))};
    }
    return hop::Value(std::move(levels));
}

std::vector<MazeStep> getWinningSteps(const hop::Value& recordFile, int level) {
    const hop::ValueMap& levels = recordFile.asValueMap();
    auto it = levels.find(std::to_string(level));
    if (it == levels.end()) {
        return {};
    }
    for (const hop::Value& record : it->second.asValueVector()) {
        const hop::ValueVector& parts = record.asValueVector();
        // The size test comes first so that parts[0] exists. The first record that passes is
        // final: its steps are returned even if none of them could be read, and later winning
        // records are not looked at.
        if (parts.size() != 2 || parts[0].asInt() != 1) {
            continue;
        }
        std::vector<MazeStep> steps;
        for (const hop::Value& step : parts[1].asValueVector()) {
            const hop::ValueVector& pair = step.asValueVector();
            if (pair.size() == 2 && pair[0].isNumber() && pair[1].isNumber()) {
                steps.push_back({pair[0].asInt(), pair[1].asInt()});
            }
        }
        return steps;
    }
    return {};
}

hop::Value makeLevelCatalogue(const std::vector<LevelEntry>& entries) {
    hop::ValueVector levels;
    for (const LevelEntry& entry : entries) {
        hop::ValueMap dict;
        dict["LevelName"] = entry.levelName;
        dict["SkyTex"] = entry.skyTex;
        dict["PlatformModel"] = entry.platformModel;
        levels.push_back(hop::Value(std::move(dict)));
    }
    return hop::Value(std::move(levels));
}

std::vector<LevelEntry> readLevelCatalogue(const hop::Value& catalogue) {
    std::vector<LevelEntry> entries;
    for (const hop::Value& level : catalogue.asValueVector()) {
        const hop::ValueMap& dict = level.asValueMap();
        auto text = [&dict](const char* key) {
            auto it = dict.find(key);
            return it == dict.end() ? std::string() : it->second.asString();
        };
        entries.push_back({text("LevelName"), text("SkyTex"), text("PlatformModel")});
    }
    return entries;
}

const char* const kSkyTextures[4] = {"sky1", "sky2", "sky3", "sky6"};
const char* const kPlatformModels[4] = {"stone1", "stone2", "stone3", "stone4"};

// level must not be negative, as it picks array elements. Level 13 gets 13 / 4 = 3, sky6, and 13 /
// 3 = 4, which wraps to 0, stone1; the pairs repeat after 48 levels.
LevelEntry makeShippedEntry(int level, const std::string& mapName) {
    return {mapName, kSkyTextures[(level / 4) % 4], kPlatformModels[(level / 3) % 4]};
}

std::string getShippedMapName(int level) {
    char name[32];
    // Two digits are a minimum: 7 gives maze07.tmx, 123 gives maze123.tmx.
    std::snprintf(name, sizeof(name), "maze%02d.tmx", level);
    return name;
}

} // namespace maze
