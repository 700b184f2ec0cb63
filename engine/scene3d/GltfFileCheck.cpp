// Checks a glTF file must pass before tinygltf reads it: the nesting of its JSON, and where its
// uris may point.
#include "engine/scene3d/GltfFileCheck.h"

#include "engine/data/JsonDepth.h"

#include <cstdint>

namespace hop {
namespace {

// Builds a 32-bit number from four bytes, lowest first: the bytes 16, 1, 0, 0 give 16 + 256 = 272.
// The cast to unsigned char keeps bytes above 127 from turning negative and filling the upper
// bits. The caller must have checked that at + 4 bytes exist.
uint32_t readWord(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

}  // namespace

// On success `json` points into `bytes`, not into a copy, so the string must stay alive and
// unchanged while the text is read.
bool findGltfJson(const std::string& bytes, bool binary, const char*& json, size_t& size, std::string& reason) {
    if (!binary) {
        json = bytes.data();
        size = bytes.size();
        return true;
    }
    // 12-byte header ("glTF", version, length), then the JSON chunk: length, type, text.
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) {
        reason = "not a glTF binary";
        return false;
    }
    // Held in 64 bits so that 20 + length cannot wrap round and slip under the file size.
    const uint64_t length = readWord(bytes, 12);
    if (readWord(bytes, 16) != 0x4E4F534Au || 20 + length > bytes.size()) {
        reason = "its JSON chunk does not fit the file";
        return false;
    }
    json = bytes.data() + 20;
    size = size_t(length);
    return true;
}

// A depth equal to maxDepth passes; only a greater one fails.
bool checkJsonDepth(const char* json, size_t size, int maxDepth, std::string& reason) {
    if (measureJsonDepth(json, size, maxDepth) > maxDepth) {
        reason = "its JSON nests deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    return true;
}

bool isInsideModelFolder(const std::string& folder, const std::string& path, std::string& reason) {
    // The slash belongs to the prefix: without it "/models/birdcage/a.png" would count as inside
    // "/models/bird".
    const std::string prefix = folder + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) {
        reason = "[" + path + "] lies outside the model's folder";
        return false;
    }
    const std::string uri = path.substr(prefix.size());
    if (uri.empty() || uri[0] == '/') {
        reason = "the uri [" + uri + "] is absolute";
        return false;
    }
    size_t start = 0;
    bool first = true;
    // Goes through the uri step by step, so ".." is refused as a whole step anywhere ("a/../b")
    // while a name such as "..wing.png" passes.
    while (start <= uri.size()) {
        size_t slash = uri.find('/', start);
        const std::string step = uri.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (step == "..") {
            reason = "the uri [" + uri + "] climbs out of the model's folder";
            return false;
        }
        // A scheme's colon stands before any slash, so only the first step is searched;
        // "skins/a:b.png" passes.
        if (first && step.find(':') != std::string::npos) {
            reason = "the uri [" + uri + "] names a scheme (only data: is read)";
            return false;
        }
        first = false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace hop
