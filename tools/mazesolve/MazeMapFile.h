// Reads a maze map from a TMX file through the engine's tile-map reader, as the board reads it.
#pragma once

#include "tools/mazerules/MazeMap.h"

#include <string>

namespace hop {
class TileMap;
}

namespace maze {

/// The maze map of a tile map: its size, and of the first object group, in file order, each
/// object's "type" as a decimal integer (missing or not a number: 0) and, for teleports, the
/// property "carryprop" (missing: 0). The cell list keeps the group's object count even when it
/// is not width x height, so that checkMap reports it.
MazeMap makeMazeMap(const hop::TileMap& tileMap);
/// Reads the TMX file at path; false (with a log line) when it cannot be read or has no object group.
bool loadMazeMapFile(const std::string& path, MazeMap& out);

} // namespace maze
