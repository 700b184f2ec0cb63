// Every number the pattern checker assumes about the grid, the runner, the cell models and the
// clock of the track, in one place.
#pragma once

#include <glm/vec3.hpp>

#include <cmath>
#include <string>

namespace patterncheck {

// Grid. Column c stands at x = 2R·c; pattern number n covers rows 5n … 5n+4 and its layer stands
// at z = 0 (n = 0, the start pattern) or z = 2R − 10R·n; the runner's row r is at z = 6R − 2R·r.
constexpr float kCellBaseRadius = 4.0f;                 // R
constexpr float kGridStep = 2.0f * kCellBaseRadius;     // 8: between columns and between rows
constexpr int kRowsPerPattern = 5;
constexpr int kHalfRowsPerPattern = 2 * kRowsPerPattern;
constexpr int kMinColumn = -3;                          // the catalogue's columns: -3 … 3
constexpr int kMaxColumn = 3;
constexpr int kClosedSideColumn = 2;                    // a closed side turns a hop past ±2 into a hop in place
constexpr int kStartRow = 3;                            // the runner starts at row 3 of the start pattern, z = 0

/// The z of the layer of pattern number n.
inline float getLayerZ(int patternNumber) {
    return patternNumber == 0 ? 0.0f : 2.0f * kCellBaseRadius - 10.0f * kCellBaseRadius * patternNumber;
}
/// PosZ of a cell in row k (0 … 4) of a pattern: the start pattern's rows lie at 24 … -8, the others' at 16 … -16.
inline float getRowPosZ(bool startPattern, int row) {
    return (startPattern ? 3.0f * kGridStep : 2.0f * kGridStep) - kGridStep * row;
}

// The runner. It stands at y = 4.8 with scale 0.375. Every character model of the roster
// (assets/models/role_*.vxt: 12 x 16 x 11 voxels of 1, origin 6 6 5.5) puts its lowest point at
// model y = -6, so the feet are at 4.8 - 0.375 * 6 = 2.55; the modified box reaches 1 further down.
// Its box is 4.5 wide and 3.4 ... 4.1 deep; turned sideways after a side hop, width and depth swap.
// The checker takes the narrowest extent of any character in any facing on both axes, and the
// lowest head: a smaller box meets fewer cells, so a route proven for it holds for every character.
constexpr float kRunnerStandY = 4.8f;
constexpr float kRunnerHalfWidth = 0.375f * 4.5f;       // 1.6875, half extent along x and z
constexpr float kRunnerFeetY = kRunnerStandY - 0.375f * 6.0f;   // 2.55
constexpr float kRunnerHeadY = kRunnerStandY + 0.375f * 7.0f;   // 7.425 (the penguin's head)
constexpr float kModifiedBoxDrop = 1.0f;

// Hops. A hop (left, right, forward) moves 2R in 0.25 s; the super jump moves 5R (two and a half
// rows) in 0.35 s (0.05 delay, 0.15 up, 0.15 down). Between landing and the next take-off the
// checker allows the player a reaction time: a route that needs frame-perfect taps is not fair.
constexpr float kHopSeconds = 0.25f;
constexpr float kSuperJumpSeconds = 0.35f;
constexpr int kSuperJumpHalfRows = 5;
constexpr float kReactionSeconds = 0.1f;
/// Besides the reaction time per move, every way across must leave the player this much time to
/// spare: the runner could stand this long at its entry place and still get across.
constexpr float kMinimumSpareSeconds = 0.25f;

// Collapse. Once the runner enters a pattern of type 1 … 4, the cell at PosZ z starts falling
// 0.25·trunc(-z/R + 2) + 2.5 s later (rows 0 … 4: 2.0, 2.5, 3.0, 3.5, 4.0 s); a falling cell gives
// no ground from the moment its fall begins.
inline float getFallStartSeconds(float posZ) {
    return 0.25f * std::trunc(-posZ / kCellBaseRadius + 2.0f) + 2.5f;
}

// Cells. Fade-in type 1 cells end at uniform scale 0.985 whatever the file says; type 0 cells use
// the file's transform. Every cell stands at PosY 0: the models put their tops at model y = 2.5,
// so a top is at 2.5 (2.4625 once scaled to 0.985), just under the runner's feet at 2.55 and well
// inside its modified box.
constexpr float kFadeInScale = 0.985f;
constexpr float kCellPosY = 0.0f;
/// Boxes meet only when they overlap by more than this on every axis: a route never rests on a
/// touch that rounding or a strict comparison in the engine could lose.
constexpr float kContactEpsilon = 0.01f;

// Pick-ups (gold, hearts) stand at y = 5 in their cell's space and are taken when their box meets
// the runner's modified box; the smallest (gold: 8 x 8 x 2 model units at scale 0.4) is at least
// this big on every axis.
constexpr float kPickupLocalY = 5.0f;
constexpr float kPickupHalfSize = 0.4f;

/// One terrain cell model: its name in "ModelName" and its box in model units (y up).
struct CellModel {
    const char* name;
    glm::vec3 min;
    glm::vec3 max;
    const char* description;
};

/// The terrain cell models the catalogue may name, with the boxes their voxel sources give
/// (assets/models/terrain1 … terrain4.vxt: voxels of 0.5, the terrain frame x and z in -4 … 4, top
/// at y = 2.5).
inline const CellModel kCellModels[] = {
    {"terrain1", {-4.0f, -5.5f, -4.0f}, {4.0f, 2.5f, 4.0f}, "plain block"},
    {"terrain2", {-4.0f, -5.5f, -4.0f}, {4.0f, 2.5f, 4.0f}, "block with a bevelled top"},
    {"terrain3", {-2.0f, 1.0f, -4.0f}, {2.0f, 2.5f, 4.0f}, "narrow bridge plank"},
    {"terrain4", {-3.75f, -2.5f, -3.75f}, {3.75f, 2.5f, 3.75f}, "small island slab"},
};

/// The model of that name, or null when the catalogue names a model there is none of.
inline const CellModel* findCellModel(const std::string& name) {
    for (const CellModel& m : kCellModels) {
        if (name == m.name) {
            return &m;
        }
    }
    return nullptr;
}

}  // namespace patterncheck
