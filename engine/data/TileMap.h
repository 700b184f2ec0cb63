// TMX tile maps as the Tiled editor writes them: sizes, tile layers, object groups, tilesets.
#pragma once

#include "engine/data/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hop {

/// One object of an object group. The type is the object's "type" attribute, or its "class"
/// attribute as newer Tiled versions write it. Properties keep the type the file gives them:
/// int -> Int, float -> Float, bool -> Bool, object -> Int (an object id), class -> Map,
/// string, color, file and untyped ones -> String.
struct TileMapObject {
    std::string name, type;
    float x = 0, y = 0, width = 0, height = 0;
    ValueMap properties;
    int id = 0;        // the object id Tiled gave it (0 when absent)
    uint32_t gid = 0;  // the tile of a tile object, flip bits included (0 for shapes)
};

/// A named object group with its objects in file order.
struct TileMapObjectGroup {
    std::string name;
    std::vector<TileMapObject> objects;
    ValueMap properties;
};

/// A tile layer: width * height global tile ids in row-major order from the top-left; 0 is an
/// empty cell; the top four bits are Tiled's flip flags (mask them with kTileIdMask).
struct TileMapLayer {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> gids;
    ValueMap properties;

    /// The gid at a cell, 0 outside the layer.
    uint32_t getGid(int x, int y) const;
};

/// A tileset reference: the first gid it covers, the external .tsx file when it lives in one
/// (not read; only recorded) and its name when embedded.
struct TileMapTileset {
    int firstGid = 0;
    std::string source, name;
};

/// The tile id of a gid without Tiled's flip flags.
constexpr uint32_t kTileIdMask = 0x0FFFFFFFu;

/// A TMX map read into plain data (a value type: copy it freely).
/// Tile layers may be CSV, base64, or base64 of zlib or gzip data, or XML <tile> elements.
/// Refused, with a log line "TileMap: cannot read [<file>]: <reason>" and a false result:
/// bad XML; infinite maps (chunks); zstd; a side over 65,536 cells or more than 16,777,216 cells
/// in all layers together; layer data of the wrong size (compressed data is never inflated past
/// the size of its layer); numbers that are not numbers; groups nested deeper than 64.
class TileMap {
public:
    /// Reads a map file (a path, not a resource name); false and a log line when it cannot.
    bool loadFile(const std::string& path);
    /// Reads a map from XML text; the log line names the source as "<string>".
    bool loadString(const std::string& xml);
    /// Reads a map from a buffer, naming it sourceName in log lines.
    bool loadBuffer(const char* data, size_t size, const std::string& sourceName);

    // Map attributes (in tiles and pixels)
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getTileWidth() const { return m_tileWidth; }
    int getTileHeight() const { return m_tileHeight; }
    /// "orthogonal", "isometric", "staggered" or "hexagonal", as written.
    const std::string& getOrientation() const { return m_orientation; }
    /// The map's own custom properties.
    const ValueMap& getProperties() const { return m_properties; }

    // Contents, each in file order (layers inside group layers included, in place)
    const std::vector<TileMapLayer>& getLayers() const { return m_layers; }
    const std::vector<TileMapObjectGroup>& getObjectGroups() const { return m_objectGroups; }
    /// The first object group of that name; null when there is none.
    const TileMapObjectGroup* getObjectGroup(const std::string& name) const;
    /// The first tile layer of that name; null when there is none.
    const TileMapLayer* getLayer(const std::string& name) const;
    const std::vector<TileMapTileset>& getTilesets() const { return m_tilesets; }

private:
    friend class TileMapReader;

    int m_width = 0, m_height = 0, m_tileWidth = 0, m_tileHeight = 0;
    std::string m_orientation;
    ValueMap m_properties;
    std::vector<TileMapLayer> m_layers;
    std::vector<TileMapObjectGroup> m_objectGroups;
    std::vector<TileMapTileset> m_tilesets;
};

}  // namespace hop
