// Writes a mesh as a glTF 2.0 binary through tinygltf, byte for byte the same on every run.
#pragma once

#include <string>

#include "tools/assetgen/models/VoxelMesher.h"

namespace hop::assetgen {

/// Encodes the mesh as one .glb (one node, one mesh, one material named after the model).
/// Returns the file bytes, or an empty string when tinygltf cannot serialise it.
std::string encodeGlb(const Mesh& mesh, const std::string& name);

}  // namespace hop::assetgen
