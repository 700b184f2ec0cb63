// Turns a voxel model into a flat-shaded triangle mesh with merged faces and vertex colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/assetgen/models/VoxelModel.h"

namespace hop::assetgen {

/// CPU-side mesh as the glTF writer and the preview renderer take it (model units, y up).
struct Mesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<float, 4>> colors;  // linear 0..1 RGBA
    std::vector<uint32_t> indices;             // triangles, counter-clockwise seen from outside
    std::array<float, 3> boundsMin{{0, 0, 0}};
    std::array<float, 3> boundsMax{{0, 0, 0}};
};

/// Builds one quad per maximal rectangle of same-coloured visible voxel faces (greedy merge per slice).
/// Where a neighbouring quad's corner lies on an edge, the quad takes it as a vertex (fanned around its
/// centre), so the surface is closed: every edge is shared, none ends in a T-junction.
Mesh buildVoxelMesh(const VoxelModel& model, const Palette& palette);

}  // namespace hop::assetgen
