// Small software rasterizer for model previews and character list pictures (flat shading, z-buffer, outline).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/models/VoxelMesher.h"

namespace hop::assetgen {

/// RGBA8 picture, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h, std::array<uint8_t, 4> fill);
    std::array<uint8_t, 4> get(int x, int y) const;
    void set(int x, int y, std::array<uint8_t, 4> c);
    /// Draws src over this picture with its alpha, src's top-left at (x, y).
    void blendOver(const Image& src, int x, int y);
};

/// Where the preview camera looks from: the direction from the model towards the camera (model space).
struct ViewDirection {
    float x, y, z;
};

/// The menu stand shows characters turned (0, -90, 0) with the camera in front, to their right and above.
ViewDirection menuThreeQuarterView();

/// The game's directional light (towards (-3, -4, -2)) seen from a model turned -90 degrees about y, as on the stand.
ViewDirection menuLightDirection();

/// Renders the mesh orthographically, fitted into the picture with a margin, on a transparent background.
/// Lighting follows the game: ambient 150 plus a directional light (158) coming from `toLight` (model space).
Image renderMesh(const Mesh& mesh, ViewDirection view, int width, int height, float margin = 0.08f,
                 ViewDirection toLight = menuLightDirection());

/// Renders the mesh through a perspective camera at eye looking at target (vertical field of view in degrees),
/// clipping at a near plane of 1, as the game's cameras see it; lit from `toLight` (world space).
Image renderPerspective(const Mesh& mesh, std::array<float, 3> eye, std::array<float, 3> target, float fovYDegrees,
                        int width, int height, ViewDirection toLight);

/// Appends src to dst, scaled, then turned (degrees about z, then x, then y), then moved, its colours multiplied
/// by tint (as the game colours a node); bounds grow to match.
void appendPlaced(Mesh& dst, const Mesh& src, std::array<float, 3> position, std::array<float, 3> rotationDegrees,
                  std::array<float, 3> scale, std::array<float, 3> tint = {{1, 1, 1}});

/// Writes text with the built-in vector font (stb_easy_font), scaled by an integer factor.
void drawText(Image& image, int x, int y, const std::string& text, std::array<uint8_t, 4> color, int scale = 1);

/// Encodes the picture as PNG bytes (deterministic).
std::string encodePng(const Image& image);

/// The character list picture: the model from the menu's view on a soft rounded tile.
Image renderRolePicture(const Mesh& mesh, int size);

}  // namespace hop::assetgen
