// Reads a maze map from a TMX file through the engine's tile-map reader, as the board reads it.
#include "tools/mazesolve/MazeMapFile.h"

#include "engine/core/Log.h"
#include "engine/data/TileMap.h"
#include "engine/data/Value.h"

namespace maze {

// Turns the objects of a tile map's first group into cells one for one, so a cell's index is its
// object's place in that group. loadMazeMapFile turns away maps without a group before it
// converts; makeMazeMap alone gives such a map its size and no cells.
MazeMap makeMazeMap(const hop::TileMap& tileMap) {
    MazeMap map;
    map.width = tileMap.getWidth();
    map.height = tileMap.getHeight();
    if (tileMap.getObjectGroups().empty()) {
        return map;
    }
    for (const hop::TileMapObject& object : tileMap.getObjectGroups().front().objects) {
        MazeCell cell;
        cell.type = hop::parseLeadingInt(object.type);
        if (cell.type == kTeleport) {
            auto it = object.properties.find("carryprop");
            cell.carryProp = it == object.properties.end() ? 0 : it->second.asInt();
        }
        map.cells.push_back(cell);
    }
    return map;
}

bool loadMazeMapFile(const std::string& path, MazeMap& out) {
    hop::TileMap tileMap;
    if (!tileMap.loadFile(path)) {
        hop::log("mazesolve: cannot read the map [%s]", path.c_str());
        return false;
    }
    if (tileMap.getObjectGroups().empty()) {
        hop::log("mazesolve: the map [%s] has no object group", path.c_str());
        return false;
    }
    // Written only after both checks have passed, so a failed load leaves the caller's map as it
    // was.
    out = makeMazeMap(tileMap);
    return true;
}

} // namespace maze
