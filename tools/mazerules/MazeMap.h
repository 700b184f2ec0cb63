// The maze map as the rules see it: a grid of cell types with teleport pairing numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace maze {

/// Cell types as stored in a map's "type" attribute.
enum CellType : int {
    kEmpty = 0,       ///< empty place: not walkable; a jump that lands on it makes the player fall
    kFloor = 1,       ///< floor: flips to kFlipped when stepped on; the level is won when none is left
    kFlipped = 2,     ///< a visited floor: not walkable
    kSolid = 3,       ///< visible, not walkable
    kSpecialBare = 4, ///< walkable special without model: the game cannot build it, maps must not use it
    kTeleport = 5,    ///< carries the player to the other teleport of the same carry prop
    kDouble = 6,      ///< first visit turns it into floor, second visit flips it
    kJumpPad = 7,     ///< launches the player two places further on
    kSolidAlt = 8,    ///< as kSolid
};

/// Board directions, with the step codes of the records: up is row + 1, down row - 1,
/// left column - 1, right column + 1.
enum Direction : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };
/// The step code of the start step (the player is put on the board).
constexpr int kStartCode = 4;

/// Column and row change of a direction.
int getColumnStep(Direction d);
int getRowStep(Direction d);
/// "up", "down", "left", "right".
const char* getDirectionName(Direction d);

// Walkability as the board rules define it (types 1, 4, 5, 6, 7).
bool isWalkType(int type);
// Teleport, jump pad and the model-less special: handled on landing instead of flipped.
bool isSpecialType(int type);

/// One place of a map.
struct MazeCell {
    int type = kEmpty;
    int carryProp = -1; ///< teleport pairing number; -1 for every other type
};

/// A maze map: width columns, height rows, cells in row-major order (index = row * width + column).
struct MazeMap {
    int width = 0;
    int height = 0;
    std::vector<MazeCell> cells;

    int getIndex(int column, int row) const { return row * width + column; }
    bool isInside(int column, int row) const {
        return column >= 0 && column < width && row >= 0 && row < height;
    }
    int countType(int type) const;
    bool operator==(const MazeMap& other) const;
};

/// Builds a map from rows of type digits, first string = row 0 ("1101", ...); teleports are
/// given with letters: 'a' is a teleport of carry prop 0, 'b' of carry prop 1, and so on.
/// Returns an empty map (width 0) when the rows are not all of one length or hold another character.
MazeMap makeMap(const std::vector<std::string>& rows);
/// The inverse of makeMap, for logs and tests.
std::vector<std::string> describeMap(const MazeMap& map);

/// What keeps a map from being played in a well-defined way without moving at all.
enum class MapProblem {
    kNone,
    kBadSize,               ///< width or height below 1, or a cell count other than width x height
    kUnknownType,           ///< a type outside 0..8
    kBareSpecial,           ///< a type 4 cell: the game cannot create it
    kNoFloor,               ///< no floor cell to start on
    kLoneTeleport,          ///< a teleport whose carry prop no other teleport shares
    kCrowdedCarryProp,      ///< a carry prop on more than two teleports
};
const char* getMapProblemName(MapProblem problem);

struct MapIssue {
    MapProblem problem = MapProblem::kNone;
    int index = -1; ///< the first place concerned, -1 for the whole map
};

/// Checks the static properties of a map; an empty list means the map can be played.
std::vector<MapIssue> checkMap(const MazeMap& map);

/// The eight symmetries of a square board (four for other boards) map the rules onto themselves;
/// this gives the smallest of the transformed maps, so that alike levels compare equal.
MazeMap getCanonicalMap(const MazeMap& map);

} // namespace maze
