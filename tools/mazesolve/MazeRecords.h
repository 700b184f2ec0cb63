// The maze data files as values: step records ("levelpromp", "steps") and the level catalogue
// ("levels.plist"), read and written through the engine's property lists.
#pragma once

#include "engine/data/Value.h"
#include "tools/mazerules/MazeBoard.h"

#include <string>
#include <vector>

namespace maze {

// Step records: a dictionary from the level index in decimal text to a list of records, each
// record [flag, [[position, code], ...]] with flag 1 for a winning record.

/// The record file holding one winning record per level, keyed "0" .. "N-1".
hop::Value makeRecordFile(const std::vector<std::vector<MazeStep>>& solutions);
/// The steps of the first winning record of a level in a record file; empty when the level has no
/// list or no winning record. Steps that are not two-integer lists are skipped.
std::vector<MazeStep> getWinningSteps(const hop::Value& recordFile, int level);

/// One entry of the level catalogue.
struct LevelEntry {
    std::string levelName;     ///< "LevelName": the map file name, found through the search paths
    std::string skyTex;        ///< "SkyTex": base name of the sky texture
    std::string platformModel; ///< "PlatformModel": base name of the ordinary cell model
};

/// The catalogue as a property-list array of dictionaries.
hop::Value makeLevelCatalogue(const std::vector<LevelEntry>& entries);
/// Reads the catalogue value; entries missing a key keep that field empty. Empty when the value
/// is not an array.
std::vector<LevelEntry> readLevelCatalogue(const hop::Value& catalogue);

/// The skies and stone styles the shipped levels take turns with.
extern const char* const kSkyTextures[4];
extern const char* const kPlatformModels[4];
/// The catalogue entry of shipped level `level` with the map file name `mapName`: the sky changes
/// every four levels and the stone style every three, so neighbouring levels rarely share both.
LevelEntry makeShippedEntry(int level, const std::string& mapName);
/// The map file name of a shipped level: "maze00.tmx", "maze01.tmx", ...
std::string getShippedMapName(int level);

} // namespace maze
