// Checks a glTF file must pass before tinygltf reads it: the nesting of its JSON, and where its
// uris may point.
#pragma once

#include <string>

namespace hop {

/// Deeper JSON than this is refused: tinygltf reads JSON and its extras recursively, so a file
/// nested tens of thousands deep would overflow the stack. Real models nest less than a dozen.
constexpr int kMaxGltfJsonDepth = 64;

/// The JSON text of a glTF file: the whole text of a .gltf, or the JSON chunk of a .glb (false
/// and a reason when the binary header or chunk does not fit the bytes).
bool findGltfJson(const std::string& bytes, bool binary, const char*& json, size_t& size, std::string& reason);

/// Fails, naming the limit, when arrays and objects nest deeper than maxDepth (measureJsonDepth).
/// Malformed JSON passes: tinygltf reports it.
bool checkJsonDepth(const char* json, size_t size, int maxDepth, std::string& reason);

/// Whether a path tinygltf built from the model's folder and a uri stays inside that folder:
/// the uri part must be relative, without a ".." step and without a scheme (only "data:" uris
/// are allowed, and tinygltf decodes those itself). `folder` is absolute, without a trailing '/'.
bool isInsideModelFolder(const std::string& folder, const std::string& path, std::string& reason);

}  // namespace hop
