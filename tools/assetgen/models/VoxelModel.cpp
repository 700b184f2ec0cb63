// Reads the palette and voxel model text formats documented in assets/models/README.md.
#include "tools/assetgen/models/VoxelModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace hop::assetgen {

namespace {

constexpr int kMaxGridSize = 256;  // per axis: bounds the allocation a broken file can ask for

// A '#' starts a comment only at the beginning of a word: "box#1" stays one word, while "box #1"
// gives just "box". Blank and comment-only lines give an empty list, which both parsers skip.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word[0] == '#') {
      break;
    }
    words.push_back(word);
  }
  return words;
}

// The whole word must be a number: strtol leaves end at the start when it reads no digits and at
// the first leftover character otherwise, so "", "12x" and "1.5" all fail. The range keeps the
// cast to int lossless, and out is untouched on failure.
bool toInt(const std::string& s, int* out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0' || v < -100000 || v > 100000) {
    return false;
  }
  *out = static_cast<int>(v);
  return true;
}

bool toFloat(const std::string& s, float* out) {
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // strtof also reads "inf" and "nan" and overflows to infinity. NaN has to stop here, because
  // later checks such as radius <= 0 are false for it and would let it through.
  if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) {
    return false;
  }
  *out = v;
  return true;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    // Files with CRLF line ends would otherwise keep a '\r' that counts as one more cell in a
    // layer row. Empty lines stay in the list, so an index still matches its line in the file.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

std::string lineError(size_t lineIndex, const std::string& what) {
  return "line " + std::to_string(lineIndex + 1) + ": " + what;
}

}  // namespace

// Slot 0 is the empty entry and colours take indices from 1 in file order; these indices are what
// the voxel cells store. On failure the colours read so far remain, so use the palette only after
// a true result.
bool Palette::parse(const std::string& text, std::string* error) {
  m_colors.clear();
  PaletteColor empty;
  empty.key = '.';
  empty.name = "empty";
  m_colors.push_back(empty);
  std::vector<std::string> lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> words = splitWords(lines[i]);
    if (words.empty()) {
      continue;
    }
    if (words.size() < 2 || words[0].size() != 1 || words[1].size() != 6) {
      *error = lineError(i, "expected 'C RRGGBB name'");
      return false;
    }
    char key = words[0][0];
    // Layer rows use '.' to leave a cell alone and '_' to empty it, so neither can name a colour.
    // indexOf sees just the colours added so far, which is how a repeated key is found.
    if (key == '.' || key == '_' || indexOf(key) >= 0) {
      *error = lineError(i, std::string("colour key '") + key + "' is reserved or used twice");
      return false;
    }
    char* end = nullptr;
    unsigned long rgb = std::strtoul(words[1].c_str(), &end, 16);
    if (*end != '\0') {
      *error = lineError(i, "bad hex colour " + words[1]);
      return false;
    }
    PaletteColor c;
    c.key = key;
    // The narrowing casts drop the higher bits: for FF8000 the shifts give FF, FF80 and FF8000,
    // which are stored as FF, 80 and 00.
    c.rgb = {{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)}};
    c.name = words.size() > 2 ? words[2] : std::string();
    m_colors.push_back(c);
    // The size includes the empty entry, so 255 entries mean 254 colours with indices 1..254,
    // which fit the uint8_t of a cell.
    if (m_colors.size() > 255) {
      *error = lineError(i, "more than 254 colours");
      return false;
    }
  }
  if (m_colors.size() < 2) {
    *error = "palette holds no colour";
    return false;
  }
  return true;
}

// The search starts at 1, so the empty entry is never found and '.' gives -1. Callers that accept
// '_' turn it into 0 themselves before asking.
int Palette::indexOf(char key) const {
  for (size_t i = 1; i < m_colors.size(); ++i) {
    if (m_colors[i].key == key) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Outside the grid everything reads as empty. The mesher relies on this when it asks for the
// neighbour of a border voxel, at -1 or at the grid size, and so gets a face there.
uint8_t VoxelModel::get(int x, int y, int z) const {
  if (x < 0 || y < 0 || z < 0 || x >= m_size[0] || y >= m_size[1] || z >= m_size[2]) {
    return 0;
  }
  // x runs fastest, then z, then y. In a grid of 4 x 3 x 5 the cell (1, 2, 3) has index (2 * 5 +
  // 3) * 4 + 1 = 53 of 60. set must use the same formula.
  return m_cells[(static_cast<size_t>(y) * m_size[2] + z) * m_size[0] + x];
}

// Writes outside the grid are dropped, so boxes and single voxels may reach over its edge and are
// simply cut off.
void VoxelModel::set(int x, int y, int z, uint8_t value) {
  if (x < 0 || y < 0 || z < 0 || x >= m_size[0] || y >= m_size[1] || z >= m_size[2]) {
    return;
  }
  m_cells[(static_cast<size_t>(y) * m_size[2] + z) * m_size[0] + x] = value;
}

int VoxelModel::countFilled() const {
  int n = 0;
  for (uint8_t c : m_cells) {
    n += c != 0 ? 1 : 0;
  }
  return n;
}

// Lines take effect in file order, so a later shape paints over an earlier one. Layers are read
// here because they consume the lines that follow; every other command goes through applyLine.
// After a failure the grid keeps what was painted up to that line.
bool VoxelModel::parse(const std::string& text, const Palette& palette, std::string* error) {
  m_size = {{0, 0, 0}};
  m_cells.clear();
  std::vector<std::string> lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> words = splitWords(lines[i]);
    if (words.empty()) {
      continue;
    }
    if (words[0] == "layer") {
      // A y slice: the next size-z lines hold one row each, x from left to right, z growing downwards.
      int y = 0;
      // Cells exist only once 'size' has succeeded, so an empty vector means there is no grid yet.
      // The word count is tested before words[1] is read.
      if (m_cells.empty() || words.size() != 2 || !toInt(words[1], &y) || y < 0 || y >= m_size[1]) {
        *error = lineError(i, "expected 'layer Y' with Y inside the grid (after 'size')");
        return false;
      }
      for (int z = 0; z < m_size[2]; ++z) {
        // This moves the outer loop's own index, so the rows are not read again as commands. They
        // bypass splitWords as well: a blank line inside a layer is a row of 0 cells and fails,
        // and '#' starts no comment.
        ++i;
        if (i >= lines.size()) {
          *error = lineError(i - 1, "layer " + std::to_string(y) + " ends early");
          return false;
        }
        const std::string& row = lines[i];
        // Trailing spaces and tabs are ignored but leading ones count as cells: "ab. " has 3
        // cells, " ab." has 4.
        size_t len = row.find_last_not_of(" \t");
        len = len == std::string::npos ? 0 : len + 1;
        if (len != static_cast<size_t>(m_size[0])) {
          *error = lineError(i, "row has " + std::to_string(len) + " cells, the grid is " +
                                    std::to_string(m_size[0]) + " wide");
          return false;
        }
        for (int x = 0; x < m_size[0]; ++x) {
          char key = row[x];
          // '.' keeps what earlier lines painted, so a layer can be laid over shapes; '_' is the
          // key that erases.
          if (key == '.') {
            continue;
          }
          int index = key == '_' ? 0 : palette.indexOf(key);
          if (index < 0) {
            *error = lineError(i, std::string("unknown colour '") + key + "'");
            return false;
          }
          set(x, y, z, static_cast<uint8_t>(index));
        }
      }
      continue;
    }
    // The command leaves a bare message in error, and the line number is put in front of it here.
    if (!applyLine(words, palette, error)) {
      *error = lineError(i, *error);
      return false;
    }
  }
  if (m_cells.empty()) {
    *error = "no 'size' line";
    return false;
  }
  // Reached when nothing was painted, or when later lines erased everything again.
  if (countFilled() == 0) {
    *error = "the model holds no voxel";
    return false;
  }
  return true;
}

// The words of one command line, with the readers its commands share; a reader that fails says why
// in error (colour does; the callers of ints and floats give the line's expected form).
class LineArgs {
public:
  LineArgs(const std::vector<std::string>& words, const Palette& palette, std::string* error)
      : m_words(words), m_palette(palette), m_error(error) {}

  size_t size() const { return m_words.size(); }
  const std::string& operator[](size_t at) const { return m_words[at]; }
  const Palette& palette() const { return m_palette; }
  /// Sets error to message; returns false, for `return args.fail(...)`.
  bool fail(const std::string& message) const {
    *m_error = message;
    return false;
  }

  /// The count integers after the command.
  bool ints(size_t count, int* out) const {
    // Words beyond the count are no error, because box and set carry a colour key behind their
    // integers. Commands without a colour check size() themselves.
    if (m_words.size() < count + 1) {
      return false;
    }
    for (size_t k = 0; k < count; ++k) {
      if (!toInt(m_words[k + 1], &out[k])) {
        return false;
      }
    }
    return true;
  }
  /// The count numbers from word first on.
  bool floats(size_t first, size_t count, float* out) const {
    if (m_words.size() < first + count) {
      return false;
    }
    for (size_t k = 0; k < count; ++k) {
      if (!toFloat(m_words[first + k], &out[k])) {
        return false;
      }
    }
    return true;
  }
  /// The colour key that must be the last word, at index at ('_' is empty).
  bool colour(size_t at, uint8_t* out) const {
    // The exact word count also rejects surplus words, so the shape commands need no check of
    // their own: a box has its key at index 7 and therefore exactly 8 words.
    if (m_words.size() != at + 1 || m_words[at].size() != 1) {
      return fail("expected one colour key at the end");
    }
    // Since '_' gives 0, every shape that takes its colour here can also carve voxels away.
    int index = m_words[at][0] == '_' ? 0 : m_palette.indexOf(m_words[at][0]);
    if (index < 0) {
      return fail("unknown colour '" + m_words[at] + "'");
    }
    *out = static_cast<uint8_t>(index);
    return true;
  }

private:
  // Words and palette are held by reference, so an instance must not outlive them; applyLine
  // builds one as a temporary for a single command.
  const std::vector<std::string>& m_words;
  const Palette& m_palette;
  std::string* m_error;
};

// Looks the first word up in the table and calls the matching member function. words must not be
// empty, which parse ensures by skipping blank lines.
bool VoxelModel::applyLine(const std::vector<std::string>& words, const Palette& palette, std::string* error) {
  struct Command {
    const char* name;
    bool needsGrid;  // only size and the settings may come before the grid exists
    bool (VoxelModel::*apply)(const LineArgs&);
  };
  static const Command kCommands[] = {
      {"size", false, &VoxelModel::applySize},         {"voxel", false, &VoxelModel::applyVoxel},
      {"origin", false, &VoxelModel::applyOrigin},     {"shade", false, &VoxelModel::applyShade},
      {"uv", false, &VoxelModel::applyUv},             {"alpha", false, &VoxelModel::applyAlpha},
      {"box", true, &VoxelModel::applyBox},            {"ellipsoid", true, &VoxelModel::applyEllipsoid},
      {"cylinder", true, &VoxelModel::applyCylinder},  {"set", true, &VoxelModel::applySet},
      {"recolor", true, &VoxelModel::applyRecolor},    {"mirror", true, &VoxelModel::applyMirror},
  };
  const std::string& cmd = words[0];
  const Command* found = nullptr;
  for (const Command& command : kCommands) {
    if (cmd == command.name) {
      found = &command;
    }
  }
  // An unknown word before the grid exists also gets the 'before size' message; "unknown command"
  // appears only after 'size'.
  if ((!found || found->needsGrid) && m_cells.empty()) {
    *error = "'" + cmd + "' before 'size'";
    return false;
  }
  if (!found) {
    *error = "unknown command '" + cmd + "'";
    return false;
  }
  return (this->*(found->apply))(LineArgs(words, palette, error));
}

template <typename Inside>
void VoxelModel::fillWhere(uint8_t c, const Inside& inside) {
  // Every cell of the grid is tested, so a shape is clipped to the grid by itself and the cost
  // depends on the grid's size, not the shape's.
  for (int y = 0; y < m_size[1]; ++y) {
    for (int z = 0; z < m_size[2]; ++z) {
      for (int x = 0; x < m_size[0]; ++x) {
        if (inside(x, y, z)) {
          set(x, y, z, c);
        }
      }
    }
  }
}

// ---- Settings: the grid, the voxel size, origin, shading, texture mapping, alpha --------------------

bool VoxelModel::applySize(const LineArgs& args) {
  int s[3];
  // Existing cells mean that a 'size' line came before; a second one is refused rather than wiping
  // what is painted.
  if (!m_cells.empty() || args.size() != 4 || !args.ints(3, s)) {
    return args.fail("expected one 'size X Y Z'");
  }
  for (int k = 0; k < 3; ++k) {
    // The lower limit of 1 guarantees at least one cell, which the other commands need because
    // they take an empty vector as 'no size yet'.
    if (s[k] < 1 || s[k] > kMaxGridSize) {
      return args.fail("grid sizes must lie in 1.." + std::to_string(kMaxGridSize));
    }
    m_size[k] = s[k];
  }
  m_cells.assign(static_cast<size_t>(s[0]) * s[1] * s[2], 0);
  return true;
}

bool VoxelModel::applyVoxel(const LineArgs& args) {
  float v[3];
  // A single number makes cubic voxels. If it is not a number, the next condition fails on the
  // word count and reports the error.
  if (args.size() == 2 && args.floats(1, 1, v)) {
    v[1] = v[2] = v[0];
  } else if (args.size() != 4 || !args.floats(1, 3, v)) {
    return args.fail("expected 'voxel S' or 'voxel SX SY SZ'");
  }
  for (int k = 0; k < 3; ++k) {
    if (v[k] <= 0.0f) {
      return args.fail("voxel sizes must be positive");
    }
    m_voxel[k] = v[k];
  }
  return true;
}

bool VoxelModel::applyOrigin(const LineArgs& args) {
  // The mesher subtracts the origin before scaling: with origin x 8 and voxel size 0.5, grid x 10
  // lands at (10 - 8) * 0.5 = 1 in model units. Fractions are allowed.
  if (args.size() != 4 || !args.floats(1, 3, m_origin.data())) {
    return args.fail("expected 'origin X Y Z' (grid units)");
  }
  return true;
}

bool VoxelModel::applyShade(const LineArgs& args) {
  float f = 0;
  // The mesher multiplies a face's colour by 1 + F, so 0 changes nothing, -1 gives black, and
  // results above full brightness are capped at 1.
  if (args.size() != 3 || !args.floats(2, 1, &f) || f < -1.0f || f > 1.0f) {
    return args.fail("expected 'shade top|bottom|side F' with F in -1..1");
  }
  if (args[1] == "top") {
    m_shading.top = f;
  } else if (args[1] == "bottom") {
    m_shading.bottom = f;
  } else if (args[1] == "side") {
    m_shading.side = f;
  } else {
    return args.fail("shade direction must be top, bottom or side");
  }
  return true;
}

bool VoxelModel::applyUv(const LineArgs& args) {
  float r[4];
  // The mesher divides by X1 - X0 and Z1 - Z0, so equal values must be refused. Reversed ones are
  // fine and flip the texture. With X0 = -4 and X1 = 4, model x 2 gets u = 6 / 8 = 0.75.
  if (args.size() != 6 || args[1] != "top" || !args.floats(2, 4, r) || r[0] == r[2] || r[1] == r[3]) {
    return args.fail("expected 'uv top X0 Z0 X1 Z1' (model units, non-empty)");
  }
  m_uv = {true, r[0], r[1], r[2], r[3]};
  return true;
}

bool VoxelModel::applyAlpha(const LineArgs& args) {
  if (args.size() != 2 || !args.floats(1, 1, &m_alpha) || m_alpha <= 0.0f || m_alpha > 1.0f) {
    return args.fail("expected 'alpha A' with A in (0, 1]");
  }
  return true;
}

// ---- Shapes painted into the grid -------------------------------------------------------------------

bool VoxelModel::applyBox(const LineArgs& args) {
  int b[6];
  uint8_t c = 0;
  if (!args.ints(6, b)) {
    return args.fail("expected 'box X0 Y0 Z0 X1 Y1 Z1 C'");
  }
  if (!args.colour(7, &c)) {
    return false;
  }
  // The corners may come in either order and both belong to the box: x from 4 to 2 fills 2, 3 and
  // 4.
  for (int y = std::min(b[1], b[4]); y <= std::max(b[1], b[4]); ++y) {
    for (int z = std::min(b[2], b[5]); z <= std::max(b[2], b[5]); ++z) {
      for (int x = std::min(b[0], b[3]); x <= std::max(b[0], b[3]); ++x) {
        set(x, y, z, c);
      }
    }
  }
  return true;
}

bool VoxelModel::applyEllipsoid(const LineArgs& args) {
  float e[6];
  uint8_t c = 0;
  if (!args.floats(1, 6, e) || e[3] <= 0 || e[4] <= 0 || e[5] <= 0) {
    return args.fail("expected 'ellipsoid CX CY CZ RX RY RZ C' (voxel centres, positive radii)");
  }
  if (!args.colour(7, &c)) {
    return false;
  }
  fillWhere(c, [&](int x, int y, int z) {
    // A voxel counts when its centre, half a unit past its index, lies inside. With centre 4 and
    // radius 2 along x, voxel 2 gives -0.75 and voxel 5 gives 0.75, both inside, while voxel 6
    // gives 1.25 and stays out.
    float dx = (x + 0.5f - e[0]) / e[3];
    float dy = (y + 0.5f - e[1]) / e[4];
    float dz = (z + 0.5f - e[2]) / e[5];
    return dx * dx + dy * dy + dz * dz <= 1.0f;
  });
  return true;
}

bool VoxelModel::applyCylinder(const LineArgs& args) {
  // Upright (along y) elliptic cylinder: centre x z, radii, y range.
  float e[4];
  int ys[2];
  uint8_t c = 0;
  // The size test stands before the toInt calls so that words 5 and 6 exist when they are read.
  if (!args.floats(1, 4, e) || e[2] <= 0 || e[3] <= 0 || args.size() < 8 || !toInt(args[5], &ys[0]) ||
      !toInt(args[6], &ys[1])) {
    return args.fail("expected 'cylinder CX CZ RX RZ Y0 Y1 C'");
  }
  if (!args.colour(7, &c)) {
    return false;
  }
  fillWhere(c, [&](int x, int y, int z) {
    float dx = (x + 0.5f - e[0]) / e[2];
    float dz = (z + 0.5f - e[1]) / e[3];
    // Both ends of the y range are included, in either order; unlike the radii, they are whole
    // voxel layers.
    return y >= std::min(ys[0], ys[1]) && y <= std::max(ys[0], ys[1]) && dx * dx + dz * dz <= 1.0f;
  });
  return true;
}

bool VoxelModel::applySet(const LineArgs& args) {
  int p[3];
  uint8_t c = 0;
  if (!args.ints(3, p)) {
    return args.fail("expected 'set X Y Z C'");
  }
  if (!args.colour(4, &c)) {
    return false;
  }
  set(p[0], p[1], p[2], c);
  return true;
}

// ---- Edits of what is painted -----------------------------------------------------------------------

bool VoxelModel::applyRecolor(const LineArgs& args) {
  // recolor A B: every voxel of colour A becomes B (after mirroring, for one-sided details use set).
  if (args.size() != 3 || args[1].size() != 1 || args[2].size() != 1) {
    return args.fail("expected 'recolor A B'");
  }
  // The palette refuses '.' and '_' as keys, so A can never mean empty cells, while B may be '_'
  // to delete a colour.
  int a = args.palette().indexOf(args[1][0]);
  int b = args[2][0] == '_' ? 0 : args.palette().indexOf(args[2][0]);
  if (a < 0 || b < 0) {
    return args.fail("unknown colour in recolor");
  }
  for (uint8_t& cell : m_cells) {
    if (cell == a) {
      cell = static_cast<uint8_t>(b);
    }
  }
  return true;
}

bool VoxelModel::applyMirror(const LineArgs& args) {
  // Copies the half with the lower coordinate onto the other half, so symmetric models are drawn once.
  if (args.size() != 2 || (args[1] != "x" && args[1] != "z")) {
    return args.fail("expected 'mirror x' or 'mirror z'");
  }
  bool alongX = args[1] == "x";
  int n = alongX ? m_size[0] : m_size[2];
  for (int y = 0; y < m_size[1]; ++y) {
    for (int z = 0; z < m_size[2]; ++z) {
      for (int x = 0; x < m_size[0]; ++x) {
        int a = alongX ? x : z;
        // Integer division leaves the middle slice of an odd size alone: for n = 5, 0 goes to 4
        // and 1 to 3, and 2 stays. Empty cells are copied too, so anything painted earlier in the
        // upper half is replaced; one-sided details must follow the mirror line.
        if (a >= n / 2) {
          continue;
        }
        if (alongX) {
          set(n - 1 - x, y, z, get(x, y, z));
        } else {
          set(x, y, n - 1 - z, get(x, y, z));
        }
      }
    }
  }
  return true;
}

}  // namespace hop::assetgen
