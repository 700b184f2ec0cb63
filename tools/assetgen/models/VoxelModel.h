// A voxel model read from our text format: a grid of palette indices with scale, origin and face shading.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hop::assetgen {

/// One colour of the shared palette: the character that names it in sources, its RGB and a name.
struct PaletteColor {
  char key = '?';
  std::array<uint8_t, 3> rgb{{0, 0, 0}};
  std::string name;
};

/// The palette every model uses; index 0 is always "empty".
class Palette {
public:
  /// Parses "C RRGGBB name" lines; returns false and fills error (with the line number) on bad input.
  bool parse(const std::string& text, std::string* error);
  /// Index of the colour named by key, or -1 when the palette has no such key.
  int indexOf(char key) const;
  const PaletteColor& get(int index) const { return m_colors[index]; }
  int size() const { return static_cast<int>(m_colors.size()); }

private:
  std::vector<PaletteColor> m_colors;  // [0] is the empty slot
};

/// Extra brightness per face direction, applied to vertex colours (0 = as the palette says).
struct FaceShading {
  float top = 0.0f;
  float bottom = 0.0f;
  float side = 0.0f;
};

/// Planar texture mapping over the model's x-z plane: u grows with x, v with z.
struct TopUvMap {
  bool enabled = false;
  float x0 = 0, z0 = 0, x1 = 1, z1 = 1;
};

class LineArgs;

class VoxelModel {
public:
  /// Parses a model source against the palette; returns false and fills error ("line N: ...") on bad input.
  bool parse(const std::string& text, const Palette& palette, std::string* error);

  int getSizeX() const { return m_size[0]; }
  int getSizeY() const { return m_size[1]; }
  int getSizeZ() const { return m_size[2]; }
  /// Palette index at a grid place; 0 (empty) outside the grid.
  uint8_t get(int x, int y, int z) const;
  void set(int x, int y, int z, uint8_t value);
  int countFilled() const;

  /// Model-space edge lengths of one voxel along x, y, z.
  const std::array<float, 3>& getVoxelSize() const { return m_voxel; }
  /// Grid point (in voxels) that becomes the model origin.
  const std::array<float, 3>& getOrigin() const { return m_origin; }
  const FaceShading& getShading() const { return m_shading; }
  const TopUvMap& getUvMap() const { return m_uv; }
  /// Vertex alpha of every face (1 = opaque); fakeshadow uses less.
  float getAlpha() const { return m_alpha; }

private:
  /// One command line (every line but the grid rows); returns false and fills error on bad input.
  bool applyLine(const std::vector<std::string>& words, const Palette& palette, std::string* error);
  bool applySize(const LineArgs& args);
  bool applyVoxel(const LineArgs& args);
  bool applyOrigin(const LineArgs& args);
  bool applyShade(const LineArgs& args);
  bool applyUv(const LineArgs& args);
  bool applyAlpha(const LineArgs& args);
  bool applyBox(const LineArgs& args);
  bool applyEllipsoid(const LineArgs& args);
  bool applyCylinder(const LineArgs& args);
  bool applySet(const LineArgs& args);
  bool applyRecolor(const LineArgs& args);
  bool applyMirror(const LineArgs& args);
  /// Paints colour c into every grid place where inside(x, y, z) holds.
  template <typename Inside>
  void fillWhere(uint8_t c, const Inside& inside);

  std::array<int, 3> m_size{{0, 0, 0}};
  std::array<float, 3> m_voxel{{1, 1, 1}};
  std::array<float, 3> m_origin{{0, 0, 0}};
  FaceShading m_shading;
  TopUvMap m_uv;
  float m_alpha = 1.0f;
  std::vector<uint8_t> m_cells;
};

}  // namespace hop::assetgen
