// Software rendering of voxel meshes: orthographic fit, flat shading as the game lights models, dark outline.
#include "tools/assetgen/models/PreviewRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>  // montage labels
#pragma GCC diagnostic pop
#include <stb_image_write.h>  // PNG encoding (implementation in libstb)

namespace hop::assetgen {

namespace {

using Vec3 = std::array<float, 3>;

// Draws meshes on the CPU into RGBA pictures and encodes pictures as PNG. The parallel and the
// perspective renderer share one path: triangles are projected into an enlarged picture,
// fillTriangle keeps the nearest depth for each pixel, outline compares the finished depths, and
// downsample averages the result to the requested size. Outlining must wait until all triangles
// are filled and must precede the averaging, which smooths its lines. Scenes are first merged into
// one mesh by appendPlaced, while blendOver and drawText work on finished pictures.
Vec3 sub(const Vec3& a, const Vec3& b) { return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}
// A zero vector comes back unchanged instead of being divided by zero.
Vec3 normalize(const Vec3& v) {
    float len = std::sqrt(dot(v, v));
    return len > 0 ? Vec3{{v[0] / len, v[1] / len, v[2] / len}} : v;
}

// Each output pixel averages 3 × 3 = 9 drawn ones. The outline radii are derived from this value,
// so changing it keeps their width in output pixels only roughly the same.
constexpr int kSupersample = 3;
// Ambient and diffuse add up to 308/255, about 1.21, so a face turned to the light goes past full
// brightness. toByte clamps it: white already saturates at a cosine of about 0.66 (105/158).
constexpr float kAmbient = 150.0f / 255.0f;
constexpr float kDiffuse = 158.0f / 255.0f;
const std::array<uint8_t, 4> kOutline = {{77, 77, 77, 255}};  // the engine's outline colour (0.3, 0.3, 0.3)

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Averages blocks of factor × factor pixels with premultiplied alpha.
Image downsample(const Image& big, int factor) {
    // Integer division would drop leftover columns and rows; the renderers pass exact multiples of
    // the factor.
    Image small(big.width / factor, big.height / factor, {{0, 0, 0, 0}});
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    auto c = big.get(x * factor + i, y * factor + j);
                    // Weighting by alpha keeps transparent black from darkening the edges. One
                    // opaque red pixel among eight empty ones gives red 255 with alpha 1/9, stored
                    // as 28, not a dark red.
                    float a = c[3] / 255.0f;
                    acc[0] += c[0] * a;
                    acc[1] += c[1] * a;
                    acc[2] += c[2] * a;
                    acc[3] += a;
                }
            }
            float n = static_cast<float>(factor * factor);
            // A fully empty block stays transparent, and the division by the alpha sum below is
            // avoided.
            if (acc[3] <= 0.0f) {
                continue;
            }
            small.set(x, y,
                      {{static_cast<uint8_t>(std::lround(acc[0] / acc[3])),
                        static_cast<uint8_t>(std::lround(acc[1] / acc[3])),
                        static_cast<uint8_t>(std::lround(acc[2] / acc[3])), toByte(acc[3] / n)}});
        }
    }
    return small;
}

// One projected vertex: screen x, y and view depth.
struct ScreenVertex {
    // The scale of z is the renderer's choice: a distance along the view in renderMesh, 1 - 1/z in
    // renderPerspective. In both, smaller is nearer.
    float x, y, z;
};

// Fills a screen-space triangle into the picture with a depth test (smaller depth is nearer).
void fillTriangle(Image& image, std::vector<float>& depth, const ScreenVertex v[3], std::array<uint8_t, 4> color) {
    const int W = image.width, H = image.height;
    // Twice the signed area. Dividing the weights by it cancels the sign, so either winding order
    // fills.
    float area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (std::fabs(area) < 1e-6f) {
        return;
    }
    // The box is clipped to the picture because depth is indexed below without a bounds check.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Barycentric weights at the pixel's centre. For corners (0,0), (4,0), (0,4) the area
            // term is 16, and pixel (0,0), sampled at (0.5, 0.5), gets 0.75, 0.125 and 0.125.
            float w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) / area;
            float w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) / area;
            float w2 = 1.0f - w0 - w1;
            // The small tolerance stops rounding from leaving gaps along an edge shared by two
            // triangles. Both may claim such a pixel, and the depth test settles it.
            if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f) {
                continue;
            }
            float z = w0 * v[0].z + w1 * v[1].z + w2 * v[2].z;
            size_t i = static_cast<size_t>(y) * W + x;
            // On equal depth the triangle drawn first stays. The colour replaces the old one with
            // its alpha and is not blended.
            if (z < depth[i]) {
                depth[i] = z;
                image.set(x, y, color);
            }
        }
    }
}

// A pixel next to a clearly nearer pixel takes the outline colour, like the engine's outline shell.
// isEdge(here, there) says whether a neighbour at depth `there` stands clearly in front of `here`.
template <typename EdgeFn>
Image outline(const Image& image, const std::vector<float>& depth, int radius, EdgeFn isEdge) {
    const int W = image.width, H = image.height;
    Image result = image;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float here = depth[static_cast<size_t>(y) * W + x];
            bool edge = false;
            for (int j = -radius; j <= radius && !edge; ++j) {
                for (int i = -radius; i <= radius && !edge; ++i) {
                    int nx = x + i, ny = y + j;
                    // Keeps the search to a disc. With radius 3 the offset (2,2) counts, as 8 is
                    // within 9, but (3,1) does not, as 10 is beyond it.
                    if (nx < 0 || ny < 0 || nx >= W || ny >= H || i * i + j * j > radius * radius) {
                        continue;
                    }
                    float there = depth[static_cast<size_t>(ny) * W + nx];
                    // An empty neighbour still holds the maximum depth and can never be in front.
                    // An empty pixel beside the model can take the line, so the outline also grows
                    // outside the silhouette.
                    edge = there < std::numeric_limits<float>::max() && isEdge(here, there);
                }
            }
            if (edge) {
                result.set(x, y, kOutline);
            }
        }
    }
    return result;
}

// Light scales only the colour; alpha passes through unlit.
std::array<uint8_t, 4> litColor(const std::array<float, 4>& vc, const Vec3& normal, const Vec3& light) {
    float lit = kAmbient + kDiffuse * std::max(0.0f, dot(normal, light));
    return {{toByte(vc[0] * lit), toByte(vc[1] * lit), toByte(vc[2] * lit), toByte(vc[3])}};
}

// Callback for the PNG writer, with context pointing at the string being filled. Appending also
// works if the data comes in several pieces.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

// Four bytes per pixel, row by row from the top. Casting the width first makes the size
// computation run in size_t rather than int.
Image::Image(int w, int h, std::array<uint8_t, 4> fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
        std::copy(fill.begin(), fill.end(), pixels.begin() + i);
    }
}

// Has no bounds check, unlike set, so callers must stay inside the picture, as downsample and
// blendOver do.
std::array<uint8_t, 4> Image::get(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}};
}

// Writes outside the picture are ignored, which lets drawText run over the edge.
void Image::set(int x, int y, std::array<uint8_t, 4> c) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    std::copy(c.begin(), c.end(), pixels.begin() + i);
}

// Places src with its top left corner at (ox, oy), which may be negative; whatever falls outside
// is skipped.
void Image::blendOver(const Image& src, int ox, int oy) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            int tx = ox + x;
            int ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) {
                continue;
            }
            auto s = src.get(x, y);
            if (s[3] == 0) {
                continue;
            }
            auto d = get(tx, ty);
            float sa = s[3] / 255.0f;
            float da = d[3] / 255.0f;
            // Combined alpha of source over destination: two layers at 0.5 give 0.75.
            float oa = sa + da * (1.0f - sa);
            std::array<uint8_t, 4> o;
            for (int k = 0; k < 3; ++k) {
                // Pixels store colour not multiplied by alpha, hence the division. With both
                // alphas at 0.5, 255 over 0 gives 127.5 / 0.75 = 170.
                float v = (s[k] * sa + d[k] * da * (1.0f - sa)) / std::max(oa, 1e-6f);
                o[k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            }
            o[3] = toByte(oa);
            set(tx, ty, o);
        }
    }
}

// Points from the model towards the camera. Its length is not exactly 1, and renderMesh normalises
// it.
ViewDirection menuThreeQuarterView() {
    // Stand camera offset (20, 13.3, 10) seen in the space of a model turned -90 degrees about y.
    return {0.40f, 0.52f, -0.76f};
}

// The turn takes (x, y, z) to (z, y, -x), so (3, 4, 2) becomes (2, 4, -3). Only the direction
// counts, as the renderers normalise it.
ViewDirection menuLightDirection() {
    // World (3, 4, 2) towards the light, turned +90 degrees about y into the model's space.
    return {2.0f, 4.0f, -3.0f};
}

Image renderMesh(const Mesh& mesh, ViewDirection view, int width, int height, float margin, ViewDirection toLight) {
    const int W = width * kSupersample;
    const int H = height * kSupersample;
    Image big(W, H, {{0, 0, 0, 0}});
    // With no vertices there is nothing to fit, so the result is a transparent picture of the
    // requested size.
    if (mesh.positions.empty()) {
        return downsample(big, kSupersample);
    }
    Vec3 toCamera = normalize({{view.x, view.y, view.z}});
    Vec3 forward = {{-toCamera[0], -toCamera[1], -toCamera[2]}};
    // Looking almost straight up or down, the y axis is nearly parallel to the view and the cross
    // product below would collapse. The z axis then decides which way is up.
    Vec3 worldUp = std::fabs(toCamera[1]) > 0.99f ? Vec3{{0, 0, -1}} : Vec3{{0, 1, 0}};
    Vec3 right = normalize(cross(forward, worldUp));
    Vec3 up = cross(right, forward);
    Vec3 centre = {{(mesh.boundsMin[0] + mesh.boundsMax[0]) * 0.5f, (mesh.boundsMin[1] + mesh.boundsMax[1]) * 0.5f,
                    (mesh.boundsMin[2] + mesh.boundsMax[2]) * 0.5f}};

    // Fit the projected bounding box corners into the picture.
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    // Each bit of i picks the minimum or maximum on one axis: 5 is binary 101 and takes maximum x,
    // minimum y and maximum z.
    for (int i = 0; i < 8; ++i) {
        Vec3 c = {{(i & 1) ? mesh.boundsMax[0] : mesh.boundsMin[0], (i & 2) ? mesh.boundsMax[1] : mesh.boundsMin[1],
                   (i & 4) ? mesh.boundsMax[2] : mesh.boundsMin[2]}};
        Vec3 d = sub(c, centre);
        minX = std::min(minX, dot(d, right));
        maxX = std::max(maxX, dot(d, right));
        minY = std::min(minY, dot(d, up));
        maxY = std::max(maxY, dot(d, up));
    }
    // The margin is a fraction taken off both sides: 0.1 on a drawing width of 900 leaves 720.
    float usableW = W * (1.0f - 2.0f * margin);
    float usableH = H * (1.0f - 2.0f * margin);
    // The smaller ratio fits both directions without distortion. The floor of 1e-3 avoids dividing
    // by zero for a box with no extent on the screen.
    float scale = std::min(usableW / std::max(maxX - minX, 1e-3f), usableH / std::max(maxY - minY, 1e-3f));
    // These offsets put the middle of the projected box at the middle of the picture. The sign for
    // y is reversed because rows count downwards.
    float offX = W * 0.5f - (minX + maxX) * 0.5f * scale;
    float offY = H * 0.5f + (minY + maxY) * 0.5f * scale;

    std::vector<float> depth(static_cast<size_t>(W) * H, std::numeric_limits<float>::max());
    Vec3 light = normalize({{toLight.x, toLight.y, toLight.z}});
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        // The first corner's normal and colour stand for the whole triangle, which gives flat
        // shading.
        const Vec3& n = mesh.normals[mesh.indices[t]];
        // In a parallel projection all view rays share one direction, so comparing the normal with
        // forward is enough.
        if (dot(n, forward) >= 0.0f) {
            continue;  // back face
        }
        ScreenVertex v[3];
        for (int k = 0; k < 3; ++k) {
            Vec3 d = sub(mesh.positions[mesh.indices[t + k]], centre);
            v[k] = {offX + dot(d, right) * scale, offY - dot(d, up) * scale, dot(d, forward)};
        }
        fillTriangle(big, depth, v, litColor(mesh.colors[mesh.indices[t]], n, light));
    }
    // The depth step that earns a line, in model units: 4% of the projected height but at least
    // 0.6. A height of 50 needs a step of 2, and anything up to 15 uses the minimum.
    const float gap = std::max(0.6f, (maxY - minY) * 0.04f);
    Image outlined = outline(big, depth, kSupersample, [gap](float here, float there) { return there < here - gap; });
    return downsample(outlined, kSupersample);
}

Image renderPerspective(const Mesh& mesh, std::array<float, 3> eye, std::array<float, 3> target, float fovYDegrees,
                        int width, int height, ViewDirection toLight) {
    const int W = width * kSupersample;
    const int H = height * kSupersample;
    Image big(W, H, {{0, 0, 0, 0}});
    Vec3 forward = normalize(sub(target, eye));
    // The view must not be vertical, nor eye equal target: right comes from a cross product with
    // the y axis and has no replacement axis here.
    Vec3 right = normalize(cross(forward, {{0, 1, 0}}));
    Vec3 up = cross(right, forward);
    // Distance to the image plane in drawn pixels; dividing by 360 converts degrees to radians and
    // halves the angle at once. For 90 degrees and a requested height of 100, H is 300 and focal
    // is 150.
    const float focal = H * 0.5f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
    // Clipping here keeps z at 1 or more, so project never divides by zero and its depth starts at
    // 0.
    const float nearPlane = 1.0f;
    std::vector<float> depth(static_cast<size_t>(W) * H, std::numeric_limits<float>::max());
    Vec3 light = normalize({{toLight.x, toLight.y, toLight.z}});
    auto project = [&](const Vec3& c) {
        // Depth 1 - 1/z is linear in screen space (so interpolation is exact) and grows with distance.
        return ScreenVertex{W * 0.5f + c[0] / c[2] * focal, H * 0.5f - c[1] / c[2] * focal, 1.0f - 1.0f / c[2]};
    };
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& n = mesh.normals[mesh.indices[t]];
        Vec3 cam[3];
        for (int k = 0; k < 3; ++k) {
            Vec3 d = sub(mesh.positions[mesh.indices[t + k]], eye);
            cam[k] = {{dot(d, right), dot(d, up), dot(d, forward)}};
        }
        // Rays spread out from the eye, so the test uses the direction to the triangle itself, not
        // the common forward axis.
        if (dot(n, sub(mesh.positions[mesh.indices[t]], eye)) >= 0.0f) {
            continue;  // back face
        }
        // Clip the triangle against the near plane (Sutherland-Hodgman), then fan it.
        std::vector<Vec3> poly;
        for (int k = 0; k < 3; ++k) {
            const Vec3& a = cam[k];
            const Vec3& b = cam[(k + 1) % 3];
            bool aIn = a[2] >= nearPlane, bIn = b[2] >= nearPlane;
            if (aIn) {
                poly.push_back(a);
            }
            if (aIn != bIn) {
                // The edge has one end on each side, so the divisor is not zero. From z = 3 to z =
                // 0, f is (1 - 3) / (0 - 3) = 2/3, which lands on z = 1.
                float f = (nearPlane - a[2]) / (b[2] - a[2]);
                // Depth is set to the plane exactly rather than interpolated, so rounding cannot
                // put it in front of the plane.
                poly.push_back({{a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, nearPlane}});
            }
        }
        auto color = litColor(mesh.colors[mesh.indices[t]], n, light);
        // One corner cut off leaves four points, drawn as 0-1-2 and 0-2-3. A triangle wholly
        // before the plane leaves none and the loop does not run.
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            ScreenVertex v[3] = {project(poly[0]), project(poly[k]), project(poly[k + 1])};
            fillTriangle(big, depth, v, color);
        }
    }
    // Turns the stored depth back into view distance: 0.75 gives 4. The floor guards the empty
    // background, whose depth is far above 1.
    auto distance = [](float d) { return 1.0f / std::max(1e-6f, 1.0f - d); };
    // The radius is 2 drawn pixels, less than one output pixel. The required step grows with
    // distance, from 1.0 at z = 20 to 2.6 at z = 100.
    Image outlined = outline(big, depth, kSupersample - 1, [&](float here, float there) {
        float zThere = distance(there);
        // The engine's outline is a thin shell: far away it vanishes, so only near edges get a line here.
        return zThere < 250.0f && (here >= 1.0f || distance(here) - zThere > 0.6f + zThere * 0.02f);
    });
    return downsample(outlined, kSupersample);
}

// Adds a transformed copy of src to dst and widens the bounds of dst. The two must be different
// meshes, because src is read while dst grows.
void appendPlaced(Mesh& dst, const Mesh& src, std::array<float, 3> position, std::array<float, 3> rotationDegrees,
                  std::array<float, 3> scale, std::array<float, 3> tint) {
    const float k = 3.14159265f / 180.0f;
    float cx = std::cos(rotationDegrees[0] * k), sx = std::sin(rotationDegrees[0] * k);
    float cy = std::cos(rotationDegrees[1] * k), sy = std::sin(rotationDegrees[1] * k);
    float cz = std::cos(rotationDegrees[2] * k), sz = std::sin(rotationDegrees[2] * k);
    // Turns about z first, then x, then y; another order gives another pose. Points are scaled
    // before this and moved after it.
    auto turn = [&](Vec3 p) {
        p = {{p[0] * cz - p[1] * sz, p[0] * sz + p[1] * cz, p[2]}};
        p = {{p[0], p[1] * cx - p[2] * sx, p[1] * sx + p[2] * cx}};
        return Vec3{{p[0] * cy + p[2] * sy, p[1], -p[0] * sy + p[2] * cy}};
    };
    bool first = dst.positions.empty();
    // Taken before any vertex is added, as the copied indices are shifted by it: with 24 vertices
    // present, index 3 becomes 27.
    uint32_t base = static_cast<uint32_t>(dst.positions.size());
    for (size_t i = 0; i < src.positions.size(); ++i) {
        const Vec3& p = src.positions[i];
        Vec3 q = turn({{p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]}});
        q = {{q[0] + position[0], q[1] + position[1], q[2] + position[2]}};
        dst.positions.push_back(q);
        // Normals are turned but not scaled. A normal along an axis keeps its direction under any
        // positive scale, even an uneven one.
        dst.normals.push_back(normalize(turn(src.normals[i])));
        dst.uvs.push_back(src.uvs[i]);
        const auto& c = src.colors[i];
        dst.colors.push_back({{c[0] * tint[0], c[1] * tint[1], c[2] * tint[2], c[3]}});
        // An empty dst takes its first bounds from a real vertex; otherwise its previous bounds
        // would be mixed in.
        if (first && i == 0) {
            dst.boundsMin = dst.boundsMax = q;
        }
        for (int a = 0; a < 3; ++a) {
            dst.boundsMin[a] = std::min(dst.boundsMin[a], q[a]);
            dst.boundsMax[a] = std::max(dst.boundsMax[a], q[a]);
        }
    }
    for (uint32_t index : src.indices) {
        dst.indices.push_back(base + index);
    }
}

void drawText(Image& image, int x, int y, const std::string& text, std::array<uint8_t, 4> color, int scale) {
    // Shared by all calls, so drawText must not run on two threads at once. At 64 bytes a quad it
    // holds 1562 quads, and longer text is cut there.
    static char buffer[99999];
    // The font function takes a non-const pointer, so it gets its own copy.
    std::string copy = text;
    int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof(buffer));
    for (int q = 0; q < quads; ++q) {
        // A quad is 4 vertices of 4 floats each, so floats 0 and 1 are the first corner and floats
        // 8 and 9 the opposite one.
        const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
        // Each vertex: x, y, z and four colour bytes (16 bytes); the quad is axis aligned.
        float qx0 = v[0], qy0 = v[1], qx1 = v[8], qy1 = v[9];
        // Scaling before truncation makes neighbouring quads meet without overlap: one from 1 to 2
        // at scale 3 covers pixels 3 to 5.
        for (int py = static_cast<int>(qy0 * scale); py < static_cast<int>(qy1 * scale); ++py) {
            for (int px = static_cast<int>(qx0 * scale); px < static_cast<int>(qx1 * scale); ++px) {
                image.set(x + px, y + py, color);
            }
        }
    }
}

// Rows are passed with a stride of width * 4, as Image stores them without padding. The string
// stays empty if the encoder delivers nothing.
std::string encodePng(const Image& image) {
    std::string bytes;
    stbi_write_png_to_func(appendBytes, &bytes, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return bytes;
}

Image renderRolePicture(const Mesh& mesh, int size) {
    // Soft tile: rounded square, warm cream at the top to sky blue at the bottom, with a faint ground shadow.
    Image tile(size, size, {{0, 0, 0, 0}});
    const float r = size * 0.16f;
    const int s = 4;  // supersampled coverage for the rounded corners
    for (int y = 0; y < size; ++y) {
        // Runs from 0 in the first row to exactly 1 in the last, so size must be at least 2.
        float t = static_cast<float>(y) / (size - 1);
        std::array<float, 3> top = {{255, 247, 222}}, bottom = {{178, 222, 255}};
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int j = 0; j < s; ++j) {
                for (int i = 0; i < s; ++i) {
                    float px = x + (i + 0.5f) / s, py = y + (j + 0.5f) / s;
                    // The nearest point of the square inset by r; a sample within r of it is
                    // inside the tile. At size 100, r is 16: (2, 50) is 14 away and inside, while
                    // (2, 2) is about 19.8 away and outside.
                    float cx = std::clamp(px, r, size - r), cy = std::clamp(py, r, size - r);
                    float dx = px - cx, dy = py - cy;
                    inside += dx * dx + dy * dy <= r * r ? 1 : 0;
                }
            }
            if (inside == 0) {
                continue;
            }
            std::array<uint8_t, 4> c;
            for (int k = 0; k < 3; ++k) {
                c[k] = static_cast<uint8_t>(std::lround(top[k] + (bottom[k] - top[k]) * t));
            }
            // Coverage becomes alpha, so the corners are smooth: 8 of 16 samples give 128.
            c[3] = static_cast<uint8_t>(std::lround(255.0f * inside / (s * s)));
            tile.set(x, y, c);
        }
    }
    Image shadow(size, size, {{0, 0, 0, 0}});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Together with dy this measures an ellipse whose rim is at 1. At size 200 it is
            // centred at row 172, reaching 60 pixels sideways and 15 up and down.
            float dx = (x + 0.5f - size * 0.5f) / (size * 0.30f);
            float dy = (y + 0.5f - size * 0.86f) / (size * 0.075f);
            float d = dx * dx + dy * dy;
            if (d < 1.0f) {
                // Alpha falls from 70 at the centre to 0 at the rim, so the shadow has no hard
                // edge.
                shadow.set(x, y, {{60, 80, 120, static_cast<uint8_t>(std::lround(70.0f * (1.0f - d)))}});
            }
        }
    }
    // The shadow has to go on before the model, which then covers it.
    tile.blendOver(shadow, 0, 0);
    Image model = renderMesh(mesh, menuThreeQuarterView(), size, size, 0.10f);
    // Lifts the model a little, by 5 pixels at size 200; below size 40 the integer division gives
    // no lift.
    tile.blendOver(model, 0, -size / 40);
    return tile;
}

}  // namespace hop::assetgen
