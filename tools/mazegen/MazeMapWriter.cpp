// Writes a maze map as TMX text the way the Tiled editor writes it, so shipped maps open in Tiled.
#include "tools/mazegen/MazeMapWriter.h"

#include <cstdio>

namespace maze {

namespace {
constexpr int kTileSize = 32;
}

std::string writeMazeTmx(const MazeMap& map) {
    const int count = map.width * map.height;
    char line[512];
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Tiled 1.8 is the last version that names the object type "type"; newer ones read it too.
    std::snprintf(line, sizeof(line),
                  "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\""
                  " width=\"%d\" height=\"%d\" tilewidth=\"%d\" tileheight=\"%d\" infinite=\"0\""
                  " nextlayerid=\"2\" nextobjectid=\"%d\">\n",
                  map.width, map.height, kTileSize, kTileSize, count + 1);
    xml += line;
    xml += " <objectgroup id=\"1\" name=\"cells\">\n";
    for (int index = 0; index < count && index < static_cast<int>(map.cells.size()); ++index) {
        const MazeCell& cell = map.cells[static_cast<size_t>(index)];
        std::snprintf(line, sizeof(line),
                      "  <object id=\"%d\" type=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"",
                      index + 1, cell.type, (index % map.width) * kTileSize, (index / map.width) * kTileSize,
                      kTileSize, kTileSize);
        xml += line;
        if (cell.type == kTeleport) {
            std::snprintf(line, sizeof(line),
                          ">\n   <properties>\n    <property name=\"carryprop\" type=\"int\" value=\"%d\"/>\n"
                          "   </properties>\n  </object>\n",
                          cell.carryProp);
            xml += line;
        } else {
            xml += "/>\n";
        }
    }
    xml += " </objectgroup>\n</map>\n";
    return xml;
}

} // namespace maze
