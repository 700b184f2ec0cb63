// Greedy voxel mesher: visible faces of one colour in one slice merge into rectangles, without T-junctions.
#include "tools/assetgen/models/VoxelMesher.h"

#include <algorithm>
#include <unordered_set>

namespace hop::assetgen {

namespace {

// Brightness of a face by its direction; the engine lights the result again, so keep it gentle.
float faceBrightness(const FaceShading& s, int axis, int sign) {
    if (axis == 1) {
        return 1.0f + (sign > 0 ? s.top : s.bottom);
    }
    return 1.0f + s.side;
}

// One merged rectangle of faces: on the plane `plane` of axis `axis`, facing `sign`, spanning
// [u0, u0 + du] x [v0, v0 + dv] on the two other axes (grid units).
struct Quad {
    int axis, sign, plane, u0, v0, du, dv;
    uint8_t color;
};

using GridPoint = std::array<int, 3>;

// Corners of every quad, so that an edge can pick up the corners of neighbours lying on it.
struct CornerSet {
    std::unordered_set<uint64_t> points;
    static uint64_t key(const GridPoint& g) {
        return (static_cast<uint64_t>(g[0] + 1024) << 42) | (static_cast<uint64_t>(g[1] + 1024) << 21) |
               static_cast<uint64_t>(g[2] + 1024);
    }
    void add(const GridPoint& g) { points.insert(key(g)); }
    bool has(const GridPoint& g) const { return points.count(key(g)) != 0; }
};

// The quad's corners in order p0, p0+U, p0+U+V, p0+V (counter-clockwise around +axis), reversed when
// it faces the negative direction so that triangles always wind counter-clockwise seen from outside.
std::array<GridPoint, 4> quadCorners(const Quad& q) {
    int ua = (q.axis + 1) % 3;
    int va = (q.axis + 2) % 3;
    std::array<GridPoint, 4> g;
    for (auto& p : g) {
        p[q.axis] = q.plane;
    }
    g[0][ua] = q.u0;
    g[0][va] = q.v0;
    g[1][ua] = q.u0 + q.du;
    g[1][va] = q.v0;
    g[2][ua] = q.u0 + q.du;
    g[2][va] = q.v0 + q.dv;
    g[3][ua] = q.u0;
    g[3][va] = q.v0 + q.dv;
    if (q.sign < 0) {
        std::swap(g[1], g[3]);
    }
    return g;
}

class QuadEmitter {
public:
    QuadEmitter(Mesh& mesh, const VoxelModel& model, const Palette& palette) : m_mesh(mesh), m_model(model) {
        const auto& vs = model.getVoxelSize();
        const int size[3] = {model.getSizeX(), model.getSizeY(), model.getSizeZ()};
        for (int k = 0; k < 3; ++k) {
            m_extent[k] = std::max(1, size[k]) * vs[k];
        }
        m_palette = &palette;
    }

    // Emits the quad; corners of neighbouring quads that lie on its edges become vertices too (the quad is
    // then a fan around its centre), so that no edge has a T-junction that could open a pixel crack.
    void emit(const Quad& q, const CornerSet& corners) {
        std::array<GridPoint, 4> c = quadCorners(q);
        std::vector<std::array<float, 3>> boundary;
        for (int e = 0; e < 4; ++e) {
            const GridPoint& a = c[e];
            const GridPoint& b = c[(e + 1) % 4];
            boundary.push_back(toFloat(a));
            int axis = a[0] != b[0] ? 0 : a[1] != b[1] ? 1 : 2;
            int step = b[axis] > a[axis] ? 1 : -1;
            for (GridPoint p = a; (p[axis] += step) != b[axis];) {
                if (corners.has(p)) {
                    boundary.push_back(toFloat(p));
                }
            }
        }
        const PaletteColor& pc = m_palette->get(q.color);
        float bright = faceBrightness(m_model.getShading(), q.axis, q.sign);
        std::array<float, 4> color{{std::min(1.0f, pc.rgb[0] / 255.0f * bright),
                                    std::min(1.0f, pc.rgb[1] / 255.0f * bright),
                                    std::min(1.0f, pc.rgb[2] / 255.0f * bright), m_model.getAlpha()}};
        std::array<float, 3> normal{{0, 0, 0}};
        normal[q.axis] = static_cast<float>(q.sign);
        uint32_t base = static_cast<uint32_t>(m_mesh.positions.size());
        auto push = [&](const std::array<float, 3>& grid) {
            m_mesh.positions.push_back(toModel(grid));
            m_mesh.normals.push_back(normal);
            m_mesh.colors.push_back(color);
            m_mesh.uvs.push_back(uvOf(grid, q.axis));
        };
        for (const auto& g : boundary) {
            push(g);
        }
        if (boundary.size() == 4) {
            for (uint32_t t : {0u, 1u, 2u, 0u, 2u, 3u}) {
                m_mesh.indices.push_back(base + t);
            }
            return;
        }
        std::array<float, 3> centre{{0, 0, 0}};
        for (int k = 0; k < 3; ++k) {
            centre[k] = (c[0][k] + c[2][k]) * 0.5f;
        }
        push(centre);
        uint32_t n = static_cast<uint32_t>(boundary.size());
        for (uint32_t i = 0; i < n; ++i) {
            m_mesh.indices.push_back(base + n);
            m_mesh.indices.push_back(base + i);
            m_mesh.indices.push_back(base + (i + 1) % n);
        }
    }

private:
    static std::array<float, 3> toFloat(const GridPoint& g) {
        return {{static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2])}};
    }
    std::array<float, 3> toModel(const std::array<float, 3>& g) const {
        const auto& vs = m_model.getVoxelSize();
        const auto& org = m_model.getOrigin();
        return {{(g[0] - org[0]) * vs[0], (g[1] - org[1]) * vs[1], (g[2] - org[2]) * vs[2]}};
    }
    std::array<float, 2> uvOf(const std::array<float, 3>& g, int axis) const {
        std::array<float, 3> p = toModel(g);
        const TopUvMap& uv = m_model.getUvMap();
        if (uv.enabled) {
            return {{(p[0] - uv.x0) / (uv.x1 - uv.x0), (p[2] - uv.z0) / (uv.z1 - uv.z0)}};
        }
        // Without a mapping: the face's plane projected over the model's extent.
        int ua = (axis + 1) % 3;
        int va = (axis + 2) % 3;
        return {{p[ua] / m_extent[ua] + 0.5f, p[va] / m_extent[va] + 0.5f}};
    }

    Mesh& m_mesh;
    const VoxelModel& m_model;
    const Palette* m_palette = nullptr;
    float m_extent[3];
};

}  // namespace

Mesh buildVoxelMesh(const VoxelModel& model, const Palette& palette) {
    Mesh mesh;
    std::vector<Quad> quads;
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
                        quads.push_back({axis, sign, plane, u, v, du, dv, c});
                        u += du;
                    }
                }
            }
        }
    }
    CornerSet corners;
    for (const Quad& q : quads) {
        for (const GridPoint& g : quadCorners(q)) {
            corners.add(g);
        }
    }
    QuadEmitter emitter(mesh, model, palette);
    for (const Quad& q : quads) {
        emitter.emit(q, corners);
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
