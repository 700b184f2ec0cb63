// TMX tile maps as the Tiled editor writes them: sizes, tile layers, object groups, tilesets.
#include "engine/data/TileMap.h"

#include "engine/core/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/FileIo.h"
#include "engine/data/TextParse.h"

#include <pugixml.hpp>
#include <zlib.h>  // compressed layer data

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace hop {
namespace {

// Turns TMX text into a TileMap in one pass over the XML. loadFile and loadString both end in
// loadBuffer, which empties the map, lets pugixml parse the text and hands the root element to a
// TileMapReader. The reader writes straight into the map: map sizes first, since layers fall back
// on them, then the children in file order. The first failure stores a reason, and false travels
// up through every caller to loadBuffer, which logs the reason and empties the map again, so a
// half-read map never remains. The limits here bound the memory and recursion a file can ask for.
constexpr int64_t kMaxSide = 65536;
constexpr int64_t kMaxTotalCells = int64_t(1) << 24;  // 64 MiB of gids over all layers
// The refusal text in readChildren spells this number out, so the two change together. The map
// element itself is depth 0: 64 nested groups are read, the 65th is refused.
constexpr int kMaxGroupDepth = 64;
// Also spelled out in the refusal text of readProperties. It bounds the recursion through class
// properties, which nest independently of groups.
constexpr int kMaxPropertyDepth = 32;

}  // namespace

/// Reads one document into a TileMap; every failure sets the reason and returns false.
class TileMapReader {
public:
    // Keeps a reference, so the map must outlive the reader. The cell total and the reason are not
    // reset between reads: use a new reader for each document.
    explicit TileMapReader(TileMap& map) : m_map(map) {}

    // Checks run from the root inwards. On false the map may be partly filled, and the caller has
    // to discard it.
    bool read(const pugi::xml_node& root) {
        // A document without any element arrives here as a null node, whose name is the empty
        // string, so this test covers that case too.
        if (std::strcmp(root.name(), "map") != 0) return fail("no <map> element");
        int infinite = 0;
        if (!readInt(root, "infinite", 0, 0, 1, infinite)) return false;
        if (infinite) return fail("infinite maps (chunks) are not supported");
        // These must be read before the children, because readLayer takes the map's width and
        // height as defaults. An absent size becomes 0 and is accepted.
        if (!readInt(root, "width", 0, 0, kMaxSide, m_map.m_width) ||
            !readInt(root, "height", 0, 0, kMaxSide, m_map.m_height) ||
            !readInt(root, "tilewidth", 0, 0, kMaxSide, m_map.m_tileWidth) ||
            !readInt(root, "tileheight", 0, 0, kMaxSide, m_map.m_tileHeight)) {
            return false;
        }
        m_map.m_orientation = root.attribute("orientation").value();
        return readChildren(root, 0);
    }

    const std::string& reason() const { return m_reason; }

private:
    // Returns false so that a caller can store the reason and leave in one statement.
    bool fail(const std::string& reason) {
        m_reason = reason;
        return false;
    }

    // An integer attribute in [low, high]; absent: the fallback.
    bool readInt(const pugi::xml_node& node, const char* name, int fallback, int64_t low, int64_t high, int& out) {
        pugi::xml_attribute attribute = node.attribute(name);
        // Only a missing attribute takes the fallback. One that is present but empty goes on to
        // the parser and is refused.
        if (!attribute) {
            out = fallback;
            return true;
        }
        // Parsed in 64 bits so that a number too large for an int, such as 3000000000, is reported
        // as out of range with its value, not as text that is no integer.
        int64_t v = 0;
        std::string text = trimmed(attribute.value());
        if (!parseWholeNumber(text, v)) {
            // Quoting at most 40 characters keeps a huge attribute from flooding the log line.
            return fail(std::string("<") + node.name() + "> " + name + " [" + text.substr(0, 40) + "] is not an integer");
        }
        if (v < low || v > high) {
            return fail(std::string("<") + node.name() + "> " + name + " " + std::to_string(v) + " is out of range " +
                        std::to_string(low) + ".." + std::to_string(high));
        }
        // Callers pass bounds that lie within int, so after the range check the cast cannot change
        // the value.
        out = static_cast<int>(v);
        return true;
    }

    // Like readInt, but without a range and with 0 as the fixed fallback. The text is parsed as a
    // double and then narrowed.
    bool readFloat(const pugi::xml_node& node, const char* name, float& out) {
        pugi::xml_attribute attribute = node.attribute(name);
        out = 0.0f;
        if (!attribute) return true;
        std::string text = trimmed(attribute.value());
        double v = 0;
        if (!parseWholeNumber(text, v)) {
            return fail(std::string("<") + node.name() + "> " + name + " [" + text.substr(0, 40) + "] is not a number");
        }
        out = static_cast<float>(v);
        return true;
    }

    // Recurses into group elements and appends what it finds to the same flat lists of the map,
    // which keeps layers of nested groups in file order. Tilesets and properties count only at
    // depth 0, so the properties of a group element are skipped and not mixed into the map's.
    bool readChildren(const pugi::xml_node& parent, int depth) {
        if (depth > kMaxGroupDepth) return fail("groups nested deeper than 64 levels");
        for (pugi::xml_node child : parent.children()) {
            if (child.type() != pugi::node_element) continue;
            const char* name = child.name();
            bool ok = true;
            if (std::strcmp(name, "tileset") == 0 && depth == 0) {
                ok = readTileset(child);
            } else if (std::strcmp(name, "layer") == 0) {
                ok = readLayer(child);
            } else if (std::strcmp(name, "objectgroup") == 0) {
                ok = readObjectGroup(child);
            } else if (std::strcmp(name, "group") == 0) {
                ok = readChildren(child, depth + 1);
            } else if (std::strcmp(name, "properties") == 0 && depth == 0) {
                ok = readProperties(child, m_map.m_properties, 0);
            }
            // Image layers, editor settings and anything newer are not needed: skipped.
            if (!ok) return false;
        }
        return true;
    }

    // Records the reference without opening the external file. An absent firstgid becomes 1.
    // Attributes that are not there leave empty strings.
    bool readTileset(const pugi::xml_node& node) {
        TileMapTileset tileset;
        if (!readInt(node, "firstgid", 1, 0, std::numeric_limits<int>::max(), tileset.firstGid)) return false;
        tileset.source = node.attribute("source").value();
        tileset.name = node.attribute("name").value();
        m_map.m_tilesets.push_back(std::move(tileset));
        return true;
    }

    // Converts each property by its declared type and stores it under its name. A class property
    // calls this method again for its members, one level deeper. On failure the properties read so
    // far stay in out.
    bool readProperties(const pugi::xml_node& node, ValueMap& out, int depth) {
        if (depth > kMaxPropertyDepth) return fail("class properties nested deeper than 32 levels");
        for (pugi::xml_node property : node.children("property")) {
            std::string name = property.attribute("name").value();
            std::string type = property.attribute("type").value();
            pugi::xml_attribute valueAttribute = property.attribute("value");
            // Multi-line strings are written as the element's text instead of the attribute.
            std::string text = valueAttribute ? valueAttribute.value() : property.text().get();
            Value value;
            if (type == "int" || type == "object") {
                int64_t v = 0;
                // Parsing into 64 bits first lets the int range be checked before the cast. Object
                // references take the same path, since they are plain ids.
                if (!parseWholeNumber(trimmed(text.c_str()), v) || v < std::numeric_limits<int>::min() ||
                    v > std::numeric_limits<int>::max()) {
                    return fail("property [" + name + "] [" + text.substr(0, 40) + "] is not an int");
                }
                value = Value(static_cast<int>(v));
            } else if (type == "float") {
                double v = 0;
                if (!parseWholeNumber(trimmed(text.c_str()), v)) {
                    return fail("property [" + name + "] [" + text.substr(0, 40) + "] is not a float");
                }
                value = Value(static_cast<float>(v));
            } else if (type == "bool") {
                std::string t = trimmed(text.c_str());
                // Exactly these four spellings pass, after trimming. The comparison is
                // case-sensitive, so "True" is refused.
                if (t != "true" && t != "false" && t != "1" && t != "0") {
                    return fail("property [" + name + "] [" + t.substr(0, 40) + "] is not a bool");
                }
                value = Value(t == "true" || t == "1");
            } else if (type == "class") {
                ValueMap members;
                // A class property without nested properties still yields an empty map, not a None
                // value.
                if (pugi::xml_node nested = property.child("properties")) {
                    if (!readProperties(nested, members, depth + 1)) return false;
                }
                value = Value(std::move(members));
            } else {
                // Strings are stored untrimmed, so leading and trailing blanks survive, unlike in
                // the number and bool cases.
                value = Value(text);  // string, color, file, and untyped properties
            }
            // A repeated name replaces the earlier value.
            out[name] = std::move(value);
        }
        return true;
    }

    // Builds the group locally and moves it into the map only after all its objects have been
    // read.
    bool readObjectGroup(const pugi::xml_node& node) {
        TileMapObjectGroup group;
        group.name = node.attribute("name").value();
        if (pugi::xml_node properties = node.child("properties")) {
            if (!readProperties(properties, group.properties, 0)) return false;
        }
        for (pugi::xml_node element : node.children("object")) {
            TileMapObject object;
            object.name = element.attribute("name").value();
            pugi::xml_attribute type = element.attribute("type");
            // A type attribute wins whenever it is present, even when empty; class is consulted
            // only when type is missing.
            object.type = type ? type.value() : element.attribute("class").value();
            if (!readInt(element, "id", 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), object.id) ||
                !readFloat(element, "x", object.x) || !readFloat(element, "y", object.y) ||
                !readFloat(element, "width", object.width) || !readFloat(element, "height", object.height)) {
                return false;
            }
            if (pugi::xml_attribute gid = element.attribute("gid")) {
                // Not read through readInt, because flip flags use the top bits: 2147483650 is
                // 0x80000002, tile 2 with the highest flag set, and would not fit an int. Without
                // the attribute the gid keeps its default of 0.
                if (!parseWholeNumber(trimmed(gid.value()), object.gid)) {
                    return fail(std::string("object gid [") + gid.value() + "] is not a tile id");
                }
            }
            if (pugi::xml_node properties = element.child("properties")) {
                if (!readProperties(properties, object.properties, 0)) return false;
            }
            group.objects.push_back(std::move(object));
        }
        m_map.m_objectGroups.push_back(std::move(group));
        return true;
    }

    // Settles the size and the cell budget before touching the data, so that an oversized layer is
    // refused before memory is reserved for it.
    bool readLayer(const pugi::xml_node& node) {
        TileMapLayer layer;
        layer.name = node.attribute("name").value();
        if (!readInt(node, "width", m_map.m_width, 0, kMaxSide, layer.width) ||
            !readInt(node, "height", m_map.m_height, 0, kMaxSide, layer.height)) {
            return false;
        }
        // Widened before multiplying: 65536 * 65536 is 4294967296, which overflows an int.
        const int64_t cells = int64_t(layer.width) * layer.height;
        // The budget is shared by all layers. One layer of 4096 x 4096 uses it up exactly, and a
        // further layer with even one cell is refused.
        if (m_cellsRead + cells > kMaxTotalCells) {
            return fail("layer [" + layer.name + "] brings the map past 16777216 cells");
        }
        m_cellsRead += cells;
        if (pugi::xml_node properties = node.child("properties")) {
            if (!readProperties(properties, layer.properties, 0)) return false;
        }
        pugi::xml_node data = node.child("data");
        if (!data) return fail("layer [" + layer.name + "] has no <data>");
        if (data.child("chunk")) return fail("infinite maps (chunks) are not supported");
        if (!readLayerData(data, static_cast<size_t>(cells), layer)) return false;
        m_map.m_layers.push_back(std::move(layer));
        return true;
    }

    // Picks the decoder from encoding and compression: CSV, base64 with optional inflating, or
    // tile elements. Each branch succeeds only when it yields exactly the given number of cells,
    // so an accepted layer has one gid per cell.
    bool readLayerData(const pugi::xml_node& data, size_t cells, TileMapLayer& layer) {
        const std::string encoding = data.attribute("encoding").value();
        const std::string compression = data.attribute("compression").value();
        const std::string where = "layer [" + layer.name + "]";
        // Tested ahead of the general check so that zstd gets its own reason and not "unknown
        // compression".
        if (compression == "zstd") return fail(where + ": zstd compression is not supported");
        if (!compression.empty() && compression != "zlib" && compression != "gzip") {
            return fail(where + ": unknown compression [" + compression.substr(0, 40) + "]");
        }
        if (!compression.empty() && encoding != "base64") return fail(where + ": compressed data must be base64");
        if (encoding == "csv") return readCsv(data.text().get(), cells, where, layer.gids);
        if (encoding == "base64") {
            std::string bytes;
            if (!decodeBase64(data.text().get(), bytes)) return fail(where + ": data is not base64");
            if (!compression.empty() && !inflateData(bytes, compression == "gzip", cells * 4, where)) return false;
            // inflateData only enforces the upper limit. This test also catches data that is too
            // short, and it covers uncompressed base64, which had no limit so far.
            if (bytes.size() != cells * 4) {
                return fail(where + ": data holds " + std::to_string(bytes.size()) + " bytes, the layer needs " +
                            std::to_string(cells * 4));
            }
            layer.gids.resize(cells);
            const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
            for (size_t i = 0; i < cells; ++i, p += 4) {
                // Gids are stored lowest byte first, and shifting gives the same result on any
                // host byte order. Bytes 02 00 00 80 become 0x80000002. The casts come before the
                // shifts because a byte promoted to int could overflow when shifted by 24.
                layer.gids[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            }
            return true;
        }
        if (!encoding.empty()) return fail(where + ": unknown encoding [" + encoding.substr(0, 40) + "]");
        // The oldest form: one <tile gid="..."/> per cell.
        for (pugi::xml_node tile : data.children("tile")) {
            if (layer.gids.size() >= cells) return fail(where + ": more tiles than cells");
            // A tile element without a gid attribute stands for an empty cell.
            uint32_t gid = 0;
            pugi::xml_attribute attribute = tile.attribute("gid");
            if (attribute && !parseWholeNumber(trimmed(attribute.value()), gid)) {
                return fail(where + ": tile gid [" + std::string(attribute.value()).substr(0, 40) + "] is not a tile id");
            }
            layer.gids.push_back(gid);
        }
        if (layer.gids.size() != cells) return fail(where + ": fewer tiles than cells");
        return true;
    }

    // Scans the text once, with two flags as state: inside a number, and whether a number may
    // start. For "5, 12" the comma stores 5 and expects another number, the blank changes nothing,
    // and the terminating zero stores 12.
    bool readCsv(const char* text, size_t cells, const std::string& where, std::vector<uint32_t>& gids) {
        // A CSV cell takes at least two characters: reserve no more than the text can fill.
        gids.reserve(std::min(cells, std::strlen(text) / 2 + 1));
        uint64_t current = 0;
        bool inNumber = false;
        bool expectNumber = true;  // at the start and after each comma
        for (const char* p = text;; ++p) {
            char c = *p;
            if (c >= '0' && c <= '9') {
                // Blanks end a number but do not permit the next one, so "1 2" is refused and not
                // read as 12 or as two cells.
                if (!expectNumber && !inNumber) return fail(where + ": CSV numbers must be separated by commas");
                current = current * 10 + uint64_t(c - '0');
                // Checked after every digit, so current is at most 4294967295 before the next
                // multiplication and the 64-bit sum cannot overflow.
                if (current > 0xFFFFFFFFu) return fail(where + ": CSV tile id out of range");
                inNumber = true;
                continue;
            }
            // Any non-digit ends the number, the terminating zero included. This must run before
            // the break below, or the last cell would be lost.
            if (inNumber) {
                if (gids.size() >= cells) return fail(where + ": CSV holds more tiles than cells");
                gids.push_back(static_cast<uint32_t>(current));
                current = 0;
                inNumber = false;
                expectNumber = false;
            }
            if (c == '\0') break;
            if (c == ',') {
                if (expectNumber) return fail(where + ": CSV has an empty field");
                expectNumber = true;
            } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return fail(where + ": CSV holds [" + std::string(1, c) + "]");
            }
        }
        // Empty text also ends with a number expected, but falls through to the count check, so a
        // layer of zero cells may have empty data.
        if (expectNumber && !gids.empty()) return fail(where + ": CSV ends with a comma");
        if (gids.size() != cells) {
            return fail(where + ": CSV holds " + std::to_string(gids.size()) + " tiles, the layer needs " +
                        std::to_string(cells));
        }
        return true;
    }

    // Replaces bytes by their inflated form, never producing more than limit bytes.
    bool inflateData(std::string& bytes, bool gzip, size_t limit, const std::string& where) {
        // Zero-filled on purpose: null allocator fields make zlib use its default allocation.
        z_stream stream{};
        // 15 is zlib's largest window; adding 16 makes it expect a gzip wrapper in place of the
        // zlib one. Once this succeeds, each return below must be preceded by inflateEnd, which
        // frees zlib's state.
        if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) return fail(where + ": zlib cannot start");
        stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
        stream.avail_in = static_cast<uInt>(bytes.size());
        std::string out;
        char chunk[65536];
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof(chunk);
            rc = inflate(&stream, Z_NO_FLUSH);
            if (rc == Z_BUF_ERROR) {  // no progress possible: the input ended inside the stream
                inflateEnd(&stream);
                return fail(where + ": compressed data is truncated");
            }
            if (rc != Z_OK && rc != Z_STREAM_END) {
                inflateEnd(&stream);
                return fail(where + ": " + (gzip ? "gzip" : "zlib") + " data is broken (" +
                            (stream.msg ? stream.msg : "truncated") + ")");
            }
            size_t produced = sizeof(chunk) - stream.avail_out;
            // Tested before appending, so out never grows past the limit. A 10 x 10 layer allows
            // 400 bytes; a stream that yields more is refused within one chunk of crossing that
            // line.
            if (out.size() + produced > limit) {
                inflateEnd(&stream);
                return fail(where + ": compressed data inflates past the " + std::to_string(limit) +
                            " bytes the layer holds");
            }
            out.append(chunk, produced);
            if (rc == Z_OK && produced == 0 && stream.avail_in == 0) {
                inflateEnd(&stream);
                return fail(where + ": compressed data is truncated");
            }
        }
        inflateEnd(&stream);
        // The stream reads from bytes while inflating, so the result is collected separately and
        // swapped in only at the end.
        bytes.swap(out);
        return true;
    }

    TileMap& m_map;
    std::string m_reason;
    // Cells claimed by the layers so far, those in groups included; readLayer checks it against
    // kMaxTotalCells.
    int64_t m_cellsRead = 0;
};

uint32_t TileMapLayer::getGid(int x, int y) const {
    // Both coordinates are checked before the index is formed. Otherwise x equal to width would
    // quietly return the first cell of the next row. With width 10, cell (3, 2) is index 23.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    size_t index = size_t(y) * size_t(width) + size_t(x);
    // The fields are public, so gids may hold fewer entries than width * height; missing cells
    // read as empty. Flip flags stay in the result.
    return index < gids.size() ? gids[index] : 0;
}

bool TileMap::loadBuffer(const char* data, size_t size, const std::string& sourceName) {
    *this = TileMap();
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        logWarning("TileMap: cannot read [%s]: %s at offset %lld", sourceName.c_str(), parsed.description(),
            static_cast<long long>(parsed.offset));
        return false;
    }
    TileMapReader reader(*this);
    // The reason lives in the reader, not in the map, so it can still be logged whatever state the
    // map is in.
    if (!reader.read(doc.document_element())) {
        logWarning("TileMap: cannot read [%s]: %s", sourceName.c_str(), reader.reason().c_str());
        *this = TileMap();
        return false;
    }
    return true;
}

bool TileMap::loadString(const std::string& xml) { return loadBuffer(xml.data(), xml.size(), "<string>"); }

bool TileMap::loadFile(const std::string& path) {
    std::string bytes;
    std::string reason;
    // On failure loadBuffer is not reached, so the old contents are dropped here to keep the same
    // result: an empty map after every failed load.
    if (!readWholeFile(path, bytes, reason)) {
        *this = TileMap();
        logWarning("TileMap: cannot read [%s]: %s", path.c_str(), reason.c_str());
        return false;
    }
    return loadBuffer(bytes.data(), bytes.size(), path);
}

// Compares names exactly, in file order. The pointer refers into the map's own list and dangles
// once the map is loaded again, assigned to or destroyed.
const TileMapObjectGroup* TileMap::getObjectGroup(const std::string& name) const {
    for (const TileMapObjectGroup& group : m_objectGroups) {
        if (group.name == name) return &group;
    }
    return nullptr;
}

// Layers of all groups share one list, so when two groups hold layers of the same name, the one
// earlier in the file is returned. The pointer lives as long as the one from getObjectGroup.
const TileMapLayer* TileMap::getLayer(const std::string& name) const {
    for (const TileMapLayer& layer : m_layers) {
        if (layer.name == name) return &layer;
    }
    return nullptr;
}

}  // namespace hop
