// Fuzz entry for the TMX reader: any bytes, never a crash or a runaway allocation.
#include "engine/data/TileMap.h"

#include "FuzzEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hop::TileMap map;
    if (!map.loadBuffer(reinterpret_cast<const char*>(data), size, "fuzz")) return 0;
    // A map that was read holds exactly width * height tiles in every layer.
    for (const hop::TileMapLayer& layer : map.getLayers()) {
        if (layer.gids.size() != size_t(layer.width) * size_t(layer.height)) std::abort();
    }
    return 0;
}
