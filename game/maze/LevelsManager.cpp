// The maze level catalogue read from "levels.plist".
#include "maze/LevelsManager.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"

// Loads the level list from a property list and answers text lookups by level index. init has to
// run first; until then the list is empty and lookups give empty text. The named getters all go
// through lookUp, which chooses the entry and checks its shape.
LevelsManager* LevelsManager::getInstance() {
    static LevelsManager* instance = new LevelsManager();
    return instance;
}

bool LevelsManager::init(const std::string& path) {
    hop::Value root = hop::FileUtils::getInstance().readPropertyList(path);
    if (root.getType() == hop::Value::Type::Vector) {
        m_levels = root.asValueVector();
    } else {
        if (!root.isNull()) hop::logWarning("LevelsManager: [%s] is not an array of levels", path.c_str());
        // A failed reload drops the earlier levels too; a null root does so without the warning.
        m_levels.clear();
    }
    return !m_levels.empty();
}

std::string LevelsManager::lookUp(int level, const char* key) const {
    // Without this return the fallback to index 0 would read past an empty list.
    if (m_levels.empty()) return std::string();
    // Compared unsigned, so a negative index falls back to the first level like one past the end.
    size_t index = static_cast<size_t>(static_cast<unsigned int>(level));
    if (index >= m_levels.size()) index = 0;
    const hop::Value& entry = m_levels[index];
    if (entry.getType() != hop::Value::Type::Map) {
        // The index after the fallback is logged: with 10 levels, a request for 12 is reported as
        // level 0.
        hop::logWarning("LevelsManager: level %d is not a dictionary", static_cast<int>(index));
        return std::string();
    }
    const hop::ValueMap& map = entry.asValueMap();
    auto it = map.find(key);
    if (it == map.end()) {
        hop::logWarning("LevelsManager: level %d has no \"%s\"", static_cast<int>(index), key);
        return std::string();
    }
    return it->second.asString();
}

std::string LevelsManager::getLevelName(int level) const { return lookUp(level, "LevelName"); }

std::string LevelsManager::getLevelSkyTextureName(int level) const { return lookUp(level, "SkyTex"); }

std::string LevelsManager::getLevelPlatformModelName(int level) const { return lookUp(level, "PlatformModel"); }

void LevelsManager::setCurrentLevel(int level) {
    // The unsigned comparison also turns away negative values; an invalid level leaves the current
    // one unchanged.
    if (static_cast<unsigned int>(level) < m_levels.size()) m_currentLevel = level;
}
