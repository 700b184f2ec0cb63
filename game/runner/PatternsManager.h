// The runner's pattern catalogue: the terrain patterns of "patterns.plist", looked up by index.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/data/Value.h"

#include <string>

/// Index 0 is the start pattern, 1 the checkpoint, the rest are drawn by difficulty (see
/// TerrainLayer::generatePattern). Loaded once at preload; replaced wholesale by every init.
class PatternsManager : public hop::RefCounted {
public:
    /// The catalogue, created on first use and never destroyed.
    static PatternsManager* getInstance();

    /// Reads the file's root array and makes it the catalogue; false (catalogue empty) when the
    /// file is missing, unreadable, not an array or empty.
    bool init(const std::string& file);

    /// The number of patterns.
    size_t getMaxPatterns() const { return m_patterns.size(); }

    // Lookups by pattern index. An index not below getMaxPatterns() (a negative one included)
    // is reported through the assertion and gives the neutral value: no cells, fade-in type 0,
    // pattern type 1 (a plain pattern that collapses). A pattern without a key logs the key and
    // reads it as that neutral value.
    static constexpr int kFallbackPatternType = 1;
    /// A copy of the pattern's "TerrainCells" (dictionaries, in file order).
    hop::ValueVector getPatternTerrainCells(int patternIndex) const;
    /// The pattern's "FadeInType": 0 placed at once, 1 rising and coloured by column.
    int getPatternFadeInType(int patternIndex) const;
    /// The pattern's "PatternType", 0 ... 5.
    int getPatternType(int patternIndex) const;

private:
    PatternsManager() = default;
    /// The pattern's entry for a key, or null (logged) when the index or key is missing.
    const hop::Value* lookUp(int patternIndex, const char* key) const;

    hop::ValueVector m_patterns;
};
