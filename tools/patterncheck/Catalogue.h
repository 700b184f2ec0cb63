// The pattern catalogue as plain records, read from and written to the property-list values of
// "patterns.plist", with the format rules every record must keep.
#pragma once

#include "engine/data/Value.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace patterncheck {

/// Pattern types (the "PatternType" values).
enum PatternType {
    kStartType = 0,       ///< never collapses, closed on both sides
    kOrdinaryType = 1,    ///< closed on both sides
    kClosedLeftType = 2,  ///< closed on the left only
    kClosedRightType = 3, ///< closed on the right only
    kOpenType = 4,        ///< open on both sides
    kCheckpointType = 5,  ///< never collapses, closed on both sides
};

/// The catalogue indexes with fixed roles.
constexpr int kStartIndex = 0;
constexpr int kCheckpointIndex = 1;
constexpr int kFirstDrawnIndex = 2;
// The choosing rules draw indexes count-11 … count-2 at the top levels: with fewer than 13
// patterns that band would reach the start or the checkpoint pattern.
constexpr int kMinimumPatterns = 13;

/// The cell type that may carry a pick-up or a bird.
constexpr int kDecoratedCellType = 2;

/// One element of "TerrainCells".
struct CellRecord {
    std::string modelName;
    int cellType = 1;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // degrees
    glm::vec3 scale{1.0f};
};

/// One pattern. The name is not part of the file: it comes from the authored source, or is
/// "pattern N" for a catalogue read back from a property list.
struct PatternRecord {
    std::string name;
    int fadeInType = 1;
    int patternType = kOrdinaryType;
    std::vector<CellRecord> cells;

    bool isClosedLeft() const;
    bool isClosedRight() const;
    /// True for the types whose cells fall once the runner enters (1 … 4).
    bool collapses() const;
    /// True when the pattern layer places decorators on its type-2 cells (fade-in type 1, types 1 … 4).
    bool placesDecorators() const;
};

struct Catalogue {
    std::vector<PatternRecord> patterns;

    int getCount() const { return static_cast<int>(patterns.size()); }
    /// The last index the terrain layer can draw (the last pattern is a spare that is never drawn).
    int getLastDrawnIndex() const { return getCount() - 2; }
    int getSpareIndex() const { return getCount() - 1; }
};

/// A broken rule: which pattern (and cell, or -1) and what is wrong.
struct RuleBreak {
    int patternIndex = -1;
    int cellIndex = -1;
    std::string message;

    std::string describe() const;
};

/// Reads a catalogue from the root value of "patterns.plist". Every record is checked against the
/// format (all keys present, "PatternType" 0 … 5, integer types, numeric transforms, known models)
/// and the index roles (0 start, 1 checkpoint, at least 13 patterns, drawn patterns of types 1 … 4);
/// each break is appended to breaks. The catalogue holds what could be read.
Catalogue readCatalogue(const hop::Value& root, std::vector<RuleBreak>& breaks);

/// The property-list value of a catalogue, keys and types as the game reads them.
hop::Value writeCatalogue(const Catalogue& catalogue);

}  // namespace patterncheck
