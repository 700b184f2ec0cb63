// TMX maps: every layer encoding, objects with typed properties, refusal of hostile files.
#include "engine/data/TileMap.h"

#include "engine/data/Base64.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace hop {
namespace {

std::string fixture(const std::string& name) { return std::string(HOP_SOURCE_DIR) + "/tests/engine/data/fixtures/" + name; }

// A one-layer map around the given <data> element.
std::string mapWithData(int width, int height, const std::string& data) {
    return "<map version=\"1.10\" orientation=\"orthogonal\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">"
           "<layer id=\"1\" name=\"ground\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\">" + data + "</layer></map>";
}

// Compresses at zlib's highest level, 9, and encodes the result, which gives the text a layer with
// encoding base64 and compression zlib carries. The refusal cases cut it short, oversize it or
// label it gzip to reach each inflate error.
std::string zlibBase64(const std::string& bytes) {
    // The size is both input and output of compress2: it goes in as the room available, which
    // compressBound makes large enough for the worst case, and comes back as the bytes really
    // written.
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
    // Without this cut the unused end of the buffer would be encoded too, as zero bytes after the
    // end of the zlib stream.
    out.resize(size);
    return encodeBase64(out);
}

// One expected list serves all four fixtures, so a decoder that gets byte order, row order or the
// length wrong fails under the name of its file.
TEST(TileMapTest, EveryLayerEncodingGivesTheSameTiles) {
    // Tiles run row by row, so a cell is at y * 4 + x: (3, 0) is index 3 and holds 3, while (3, 2)
    // is index 11 and holds 0x80000008.
    const std::vector<uint32_t> expected = {1, 2, 0, 3, 4, 0, 0, 5, 0, 6, 7, 0x80000008u};
    for (const char* name : {"layer-csv.tmx", "layer-base64.tmx", "layer-zlib.tmx", "layer-gzip.tmx"}) {
        TileMap map;
        // Stops the whole test on failure, since the lines below index into the layers and
        // tilesets; the encodings after the failing one are then not tried.
        ASSERT_TRUE(map.loadFile(fixture(name))) << name;
        EXPECT_EQ(map.getWidth(), 4) << name;
        EXPECT_EQ(map.getHeight(), 3) << name;
        EXPECT_EQ(map.getTileWidth(), 32) << name;
        EXPECT_EQ(map.getTileHeight(), 32) << name;
        EXPECT_EQ(map.getOrientation(), "orthogonal");
        ASSERT_EQ(map.getLayers().size(), 1u) << name;
        const TileMapLayer& layer = map.getLayers()[0];
        EXPECT_EQ(layer.name, "ground");
        EXPECT_EQ(layer.gids, expected) << name;
        EXPECT_EQ(layer.getGid(3, 0), 3u);
        // The stored id keeps its flip bit, so a caller has to mask it off before using it as a
        // tile number: 0x80000008 becomes 8.
        EXPECT_EQ(layer.getGid(3, 2) & kTileIdMask, 8u);  // a horizontally flipped tile 8
        // Columns need their own bounds check. With y * 4 + x alone, (4, 0) would be index 4,
        // inside the list, and give the 4 that starts the next row.
        EXPECT_EQ(layer.getGid(4, 0), 0u);
        // The same trap on the other side: (-1, 1) would be index 3 and give the last tile of the
        // row above, 3, instead of 0.
        EXPECT_EQ(layer.getGid(-1, 1), 0u);
        ASSERT_EQ(map.getTilesets().size(), 1u);
        EXPECT_EQ(map.getTilesets()[0].firstGid, 1);
        EXPECT_EQ(map.getTilesets()[0].source, "stones.tsx");  // recorded; the file need not exist
        ASSERT_NE(map.getObjectGroup("cells"), nullptr);
        EXPECT_EQ(map.getObjectGroup("cells")->objects[1].type, "4");
    }
}

// The expected values mirror maze-objects.tmx, so the fixture and this test have to change
// together.
TEST(TileMapTest, ObjectsKeepFileOrderAttributesAndTypedProperties) {
    TileMap map;
    ASSERT_TRUE(map.loadFile(fixture("maze-objects.tmx")));
    // Value equality does not convert between types, so this passes only if the property was
    // stored as an int and not as the text "9". The same holds for the property comparisons
    // further down.
    EXPECT_EQ(map.getProperties().at("par"), Value(9));
    EXPECT_EQ(map.getProperties().at("author"), Value("level design"));
    ASSERT_EQ(map.getTilesets().size(), 2u);
    EXPECT_EQ(map.getTilesets()[0].name, "cells");
    EXPECT_EQ(map.getTilesets()[1].firstGid, 5);
    // The path is kept as the map spells it, "../" included, and is not joined to the map's
    // folder.
    EXPECT_EQ(map.getTilesets()[1].source, "../shared/decor.tsx");
    ASSERT_NE(map.getLayer("floor"), nullptr);
    EXPECT_EQ(map.getLayer("floor")->gids, (std::vector<uint32_t>{1, 1, 0, 2, 3, 4}));  // <tile> elements
    // An unknown name gives null and not an empty layer, so callers must check before they
    // dereference.
    EXPECT_EQ(map.getLayer("missing"), nullptr);

    // Object groups in file order, the one inside the group layer included.
    ASSERT_EQ(map.getObjectGroups().size(), 2u);
    EXPECT_EQ(map.getObjectGroups()[0].name, "cells");
    EXPECT_EQ(map.getObjectGroups()[1].name, "decor");
    EXPECT_EQ(map.getObjectGroup("nope"), nullptr);
    const TileMapObjectGroup& cells = *map.getObjectGroup("cells");
    EXPECT_EQ(cells.properties.at("kind"), Value("board"));
    // Guards the fixed count in the loop below and the direct uses of objects 2, 4 and 5.
    ASSERT_EQ(cells.objects.size(), 6u);
    const char* types[] = {"1", "0", "5", "2", "3", "5"};  // "class" read like "type"; "type" wins
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cells.objects[i].type, types[i]) << i;
        // The ids run 1 to 6 in file order. They would reveal objects 2 and 5 changing places,
        // which the types cannot, as both are "5".
        EXPECT_EQ(cells.objects[i].id, int(i) + 1);
    }
    const TileMapObject& gate = cells.objects[2];
    EXPECT_EQ(gate.name, "gate");
    EXPECT_FLOAT_EQ(gate.x, 128.0f);
    EXPECT_FLOAT_EQ(gate.width, 64.0f);
    EXPECT_EQ(gate.properties.at("carryprop"), Value(4));
    EXPECT_EQ(gate.properties.at("active"), Value(true));
    // 1.25 has an exact binary form, so an exact comparison works here without a tolerance.
    EXPECT_EQ(gate.properties.at("speed"), Value(1.25f));
    EXPECT_EQ(gate.properties.at("tint"), Value("#ff00ff00"));
    EXPECT_EQ(gate.properties.at("label"), Value("to the far side"));
    EXPECT_EQ(gate.properties.at("target"), Value(6));
    EXPECT_FLOAT_EQ(cells.objects[5].x, 128.5f);
    // asInt converts, so unlike the comparison on the gate this checks the number alone and would
    // also accept the text "2".
    EXPECT_EQ(cells.objects[5].properties.at("carryprop").asInt(), 2);
    const ValueMap& fifth = cells.objects[4].properties;
    EXPECT_EQ(fifth.at("note"), Value("first line\nsecond line"));
    // A property with members becomes a nested map whose entries keep their own types. Comparing
    // the whole map also catches a missing or an extra member.
    EXPECT_EQ(fifth.at("spawn"), Value(ValueMap{{"count", Value(3)}, {"kind", Value("gold")}}));

    const TileMapObjectGroup& decor = *map.getObjectGroup("decor");
    // This is 0x80000005, tile 5 with the top bit set. It is past the range of a signed 32-bit
    // int, so the id has to be read as unsigned.
    EXPECT_EQ(decor.objects[0].gid, 2147483653u);
    EXPECT_EQ(decor.objects[1].name, "spot");
    EXPECT_FLOAT_EQ(decor.objects[1].width, 0.0f);
    EXPECT_EQ(decor.objects[1].type, "");
}

TEST(TileMapTest, HostileOrUnsupportedFilesFailWithAReason) {
    // Four 32-bit ids take 16 bytes, exactly what a 2 x 2 layer needs, so the cases built on this
    // fail for their compression and not for their length.
    const std::string fourCells = std::string(16, '\0');
    // 64 MiB of zeros behind a few KiB: a bomb for a small layer, exact for a 4096 x 4096 one.
    const std::string zeros64MiB = zlibBase64(std::string(64 << 20, '\0'));
    struct Case { std::string xml; const char* reason; };
    // Some cases depend on exact sizes. 65536 is allowed for one side, but 65536 x 65536 is
    // 4294967296 cells, which wraps to 0 in 32 bits, so the count needs a wider type. 4096 x 4096
    // is exactly the limit of 16777216, so one more cell in layer [b] exceeds it. The truncated
    // stream is cut at 12 characters, a multiple of 4, so it is still valid base64 and the error
    // comes from inflating.
    const Case cases[] = {
        {"<map width=\"2\"", "TileMap: cannot read [<string>]: "},
        {"<plist/>", "no <map> element"},
        {"<map infinite=\"1\" width=\"2\" height=\"2\"/>", "infinite maps (chunks) are not supported"},
        {mapWithData(2, 2, "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">1,1,1,1</chunk></data>"),
         "infinite maps"},
        {mapWithData(2, 2, "<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"), "zstd compression is not supported"},
        {mapWithData(2, 2, "<data encoding=\"base64\" compression=\"lzma\">AAAA</data>"), "unknown compression [lzma]"},
        {mapWithData(2, 2, "<data encoding=\"xml\"/>"), "unknown encoding [xml]"},
        {mapWithData(2, 2, "<data encoding=\"csv\" compression=\"zlib\">1,1,1,1</data>"), "compressed data must be base64"},
        {"<map width=\"70000\" height=\"1\"/>", "width 70000 is out of range 0..65536"},
        {"<map width=\"-1\" height=\"1\"/>", "width -1 is out of range"},
        {"<map width=\"ten\" height=\"1\"/>", "width [ten] is not an integer"},
        {"<map width=\"99999999999999999999\"/>", "is not an integer"},
        {mapWithData(65536, 65536, "<data encoding=\"csv\">1</data>"), "brings the map past 16777216 cells"},
        {"<map width=\"4096\" height=\"4096\"><layer name=\"a\"><data encoding=\"base64\" compression=\"zlib\">" +
             zeros64MiB + "</data></layer>"
         "<layer name=\"b\" width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer></map>",
         "layer [b] brings the map past"},  // the first layer's size counts against the second
        {mapWithData(2, 2, ""), "layer [ground] has no <data>"},
        {mapWithData(2, 2, "<data encoding=\"csv\">1,2,3</data>"), "CSV holds 3 tiles, the layer needs 4"},
        {mapWithData(2, 2, "<data encoding=\"csv\">1,2,3,4,5</data>"), "CSV holds more tiles than cells"},
        {mapWithData(2, 2, "<data encoding=\"csv\">1,,3,4</data>"), "CSV has an empty field"},
        {mapWithData(2, 2, "<data encoding=\"csv\">1,2,3,x</data>"), "CSV holds [x]"},
        {mapWithData(2, 2, "<data encoding=\"csv\">1,2,3,4294967296</data>"), "CSV tile id out of range"},
        {mapWithData(2, 2, "<data encoding=\"csv\">1 2,3,4</data>"), "separated by commas"},
        {mapWithData(2, 2, "<data encoding=\"base64\">" + encodeBase64(std::string(12, '\0')) + "</data>"),
         "data holds 12 bytes, the layer needs 16"},
        {mapWithData(2, 2, "<data encoding=\"base64\">A*==</data>"), "data is not base64"},
        {mapWithData(2, 2, "<data encoding=\"base64\" compression=\"zlib\">" + zeros64MiB + "</data>"),
         "inflates past the 16 bytes the layer holds"},
        {mapWithData(2, 2, "<data encoding=\"base64\" compression=\"zlib\">" +
                               zlibBase64(fourCells).substr(0, 12) + "</data>"),
         "compressed data is truncated"},
        {mapWithData(2, 2, "<data encoding=\"base64\" compression=\"gzip\">" + zlibBase64(fourCells) + "</data>"),
         "gzip data is broken"},
        {mapWithData(2, 2, "<data><tile gid=\"1\"/><tile gid=\"1\"/></data>"), "fewer tiles than cells"},
        {mapWithData(1, 1, "<data><tile gid=\"1\"/><tile gid=\"1\"/></data>"), "more tiles than cells"},
        {"<map><objectgroup><object x=\"1e\"/></objectgroup></map>", "<object> x [1e] is not a number"},
        {"<map><objectgroup><object><properties><property name=\"n\" type=\"int\" value=\"4.5\"/>"
         "</properties></object></objectgroup></map>",
         "property [n] [4.5] is not an int"},
        {"<map><objectgroup><object><properties><property name=\"b\" type=\"bool\" value=\"yes\"/>"
         "</properties></object></objectgroup></map>",
         "property [b] [yes] is not a bool"},
    };
    for (const Case& c : cases) {
        // Must exist before the load to see its message. A new one for each case keeps the line
        // count below to that case alone.
        test::LogCapture capture;
        TileMap map;
        EXPECT_FALSE(map.loadString(c.xml)) << c.reason;
        // The reason is matched as a part of the message, so it must be specific enough that
        // another error could not satisfy it.
        EXPECT_TRUE(capture.contains(c.reason)) << c.reason << "\n" << capture.joined();
        // A refusal is reported once, not again by each caller on the way out.
        EXPECT_EQ(capture.lines().size(), 1u) << capture.joined();
        // This matters most for the case with two layers, where [a] fits the limit and only [b] is
        // refused: no part of the map may remain.
        EXPECT_TRUE(map.getLayers().empty());
        EXPECT_EQ(map.getWidth(), 0);
    }
}

TEST(TileMapTest, DeepGroupsAreRefusedAndAFailedReadLeavesAnEmptyMap) {
    std::string deep = "<map width=\"1\" height=\"1\">";
    // The groups are opened and closed in equal number, so the text is well-formed XML and only
    // the nesting limit of 64 can refuse it.
    for (int i = 0; i < 100; ++i) deep += "<group>";
    for (int i = 0; i < 100; ++i) deep += "</group>";
    deep += "</map>";
    test::LogCapture capture;
    TileMap map;
    // Fills the map with a layer, an object group and a tileset first. The empty checks below then
    // prove that a failed load drops the old content, which a new map could not show.
    ASSERT_TRUE(map.loadFile(fixture("layer-csv.tmx")));
    EXPECT_FALSE(map.loadString(deep));
    EXPECT_TRUE(capture.contains("groups nested deeper than 64 levels")) << capture.joined();
    EXPECT_TRUE(map.getLayers().empty());
    EXPECT_TRUE(map.getObjectGroups().empty());
    EXPECT_TRUE(map.getTilesets().empty());

    EXPECT_FALSE(map.loadFile(fixture("no-such-map.tmx")));
    // The message names the path for a file, where text loaded from memory is named [<string>].
    EXPECT_TRUE(capture.contains("TileMap: cannot read [" + fixture("no-such-map.tmx") + "]")) << capture.joined();

    // An empty layer of a zero-sized map is fine.
    EXPECT_TRUE(map.loadString(mapWithData(0, 0, "<data encoding=\"csv\"></data>")));
    // The layer itself is kept; it just has 0 x 0 cells, which the empty CSV text matches with
    // zero tiles.
    ASSERT_EQ(map.getLayers().size(), 1u);
    EXPECT_TRUE(map.getLayers()[0].gids.empty());
}

}  // namespace
}  // namespace hop
