// The maze level catalogue: for each level index, its map file, sky texture and cell model.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/data/Value.h"

#include <string>

class LevelsManager : public hop::RefCounted {
public:
    /// The one catalogue, created on first use and never destroyed.
    static LevelsManager* getInstance();

    /// Reads a property-list array of level entries, replacing the catalogue; false when the
    /// file is missing, unreadable or holds no entry (the catalogue is then empty).
    bool init(const std::string& path);

    // Lookups by level index: a negative index or one past the end reads level 0; a level
    // without the key (or an empty catalogue) gives empty text.
    std::string getLevelName(int level) const;
    std::string getLevelSkyTextureName(int level) const;
    std::string getLevelPlatformModelName(int level) const;
    /// The number of levels.
    int getMaxLevels() const { return static_cast<int>(m_levels.size()); }

    // The current level (no game flow reads it; kept for the catalogue's users).
    /// Stores the level only when it is a valid index.
    void setCurrentLevel(int level);
    int getCurrentLevel() const { return m_currentLevel; }
    std::string getCurrentLevelName() const { return getLevelName(m_currentLevel); }
    std::string getCurrentLevelSkyTextureName() const { return getLevelSkyTextureName(m_currentLevel); }
    std::string getCurrentLevelPlatformModelName() const { return getLevelPlatformModelName(m_currentLevel); }

private:
    LevelsManager() = default;
    std::string lookUp(int level, const char* key) const;

    hop::ValueVector m_levels;
    int m_currentLevel = 0;
};
