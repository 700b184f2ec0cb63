// Greedy voxel mesher: visible faces of one colour in one slice merge into rectangles.
#include "tools/assetgen/models/VoxelMesher.h"

#include <algorithm>

namespace hop::assetgen {

namespace {

// Brightness of a face by its direction; the engine lights the result again, so keep it gentle.
float faceBrightness(const FaceShading& s, int axis, int sign) {
  if (axis == 1) {
    return 1.0f + (sign > 0 ? s.top : s.bottom);
  }
  return 1.0f + s.side;
}

void addQuad(Mesh& mesh, const VoxelModel& model, const Palette& palette, int axis, int sign, int slice, int u0,
             int v0, int du, int dv, uint8_t colorIndex) {
  const auto& vs = model.getVoxelSize();
  const auto& org = model.getOrigin();
  int ua = (axis + 1) % 3;
  int va = (axis + 2) % 3;
  // Grid corners of the quad in order p0, p0+U, p0+U+V, p0+V (counter-clockwise around +axis).
  std::array<std::array<int, 3>, 4> grid;
  for (auto& g : grid) {
    g[axis] = slice;
  }
  grid[0][ua] = u0;
  grid[0][va] = v0;
  grid[1][ua] = u0 + du;
  grid[1][va] = v0;
  grid[2][ua] = u0 + du;
  grid[2][va] = v0 + dv;
  grid[3][ua] = u0;
  grid[3][va] = v0 + dv;
  static const int forward[4] = {0, 1, 2, 3};
  static const int backward[4] = {0, 3, 2, 1};
  const int* order = sign > 0 ? forward : backward;

  const PaletteColor& pc = palette.get(colorIndex);
  float b = faceBrightness(model.getShading(), axis, sign);
  std::array<float, 4> color{{std::min(1.0f, pc.rgb[0] / 255.0f * b), std::min(1.0f, pc.rgb[1] / 255.0f * b),
                              std::min(1.0f, pc.rgb[2] / 255.0f * b), model.getAlpha()}};
  std::array<float, 3> normal{{0, 0, 0}};
  normal[axis] = static_cast<float>(sign);

  // Extent of the model for the default planar texture coordinates.
  float extent[3];
  for (int k = 0; k < 3; ++k) {
    extent[k] = std::max(1, model.getSizeX() * (k == 0) + model.getSizeY() * (k == 1) + model.getSizeZ() * (k == 2)) *
                vs[k];
  }
  const TopUvMap& uv = model.getUvMap();
  uint32_t base = static_cast<uint32_t>(mesh.positions.size());
  for (int i = 0; i < 4; ++i) {
    const auto& g = grid[order[i]];
    std::array<float, 3> p{{(g[0] - org[0]) * vs[0], (g[1] - org[1]) * vs[1], (g[2] - org[2]) * vs[2]}};
    mesh.positions.push_back(p);
    mesh.normals.push_back(normal);
    mesh.colors.push_back(color);
    if (uv.enabled) {
      mesh.uvs.push_back({{(p[0] - uv.x0) / (uv.x1 - uv.x0), (p[2] - uv.z0) / (uv.z1 - uv.z0)}});
    } else {
      mesh.uvs.push_back({{(g[ua] - org[ua]) * vs[ua] / extent[ua] + 0.5f, (g[va] - org[va]) * vs[va] / extent[va] + 0.5f}});
    }
  }
  const uint32_t tri[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t t : tri) {
    mesh.indices.push_back(base + t);
  }
}

}  // namespace

Mesh buildVoxelMesh(const VoxelModel& model, const Palette& palette) {
  Mesh mesh;
  const int size[3] = {model.getSizeX(), model.getSizeY(), model.getSizeZ()};
  auto at = [&](const int p[3]) { return model.get(p[0], p[1], p[2]); };
  for (int axis = 0; axis < 3; ++axis) {
    int ua = (axis + 1) % 3;
    int va = (axis + 2) % 3;
    int nu = size[ua];
    int nv = size[va];
    std::vector<uint8_t> mask(static_cast<size_t>(nu) * nv);
    for (int sign = -1; sign <= 1; sign += 2) {
      for (int s = 0; s < size[axis]; ++s) {
        // Mask of faces on the side `sign` of slice s: the voxel's colour where the neighbour is empty.
        for (int v = 0; v < nv; ++v) {
          for (int u = 0; u < nu; ++u) {
            int p[3];
            p[axis] = s;
            p[ua] = u;
            p[va] = v;
            uint8_t c = at(p);
            p[axis] = s + sign;
            mask[static_cast<size_t>(v) * nu + u] = (c != 0 && at(p) == 0) ? c : 0;
          }
        }
        int plane = sign > 0 ? s + 1 : s;
        for (int v = 0; v < nv; ++v) {
          for (int u = 0; u < nu;) {
            uint8_t c = mask[static_cast<size_t>(v) * nu + u];
            if (c == 0) {
              ++u;
              continue;
            }
            int du = 1;
            while (u + du < nu && mask[static_cast<size_t>(v) * nu + u + du] == c) {
              ++du;
            }
            int dv = 1;
            for (; v + dv < nv; ++dv) {
              bool rowMatches = true;
              for (int k = 0; k < du; ++k) {
                if (mask[static_cast<size_t>(v + dv) * nu + u + k] != c) {
                  rowMatches = false;
                  break;
                }
              }
              if (!rowMatches) {
                break;
              }
            }
            for (int j = 0; j < dv; ++j) {
              std::fill_n(mask.begin() + static_cast<size_t>(v + j) * nu + u, du, 0);
            }
            addQuad(mesh, model, palette, axis, sign, plane, u, v, du, dv, c);
            u += du;
          }
        }
      }
    }
  }
  if (!mesh.positions.empty()) {
    mesh.boundsMin = mesh.boundsMax = mesh.positions[0];
    for (const auto& p : mesh.positions) {
      for (int k = 0; k < 3; ++k) {
        mesh.boundsMin[k] = std::min(mesh.boundsMin[k], p[k]);
        mesh.boundsMax[k] = std::max(mesh.boundsMax[k], p[k]);
      }
    }
  }
  return mesh;
}

}  // namespace hop::assetgen
