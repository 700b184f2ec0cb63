// The runner's pattern catalogue.
#include "runner/PatternsManager.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"

// Reads a property list into an array of patterns and answers questions about one pattern by index
// and key. init fills the array; the getters go through lookUp and turn its null answer into a
// default.
PatternsManager* PatternsManager::getInstance() {
    static PatternsManager* instance = new PatternsManager();
    return instance;
}

bool PatternsManager::init(const std::string& file) {
    // Cleared before reading, so a failed load leaves no patterns of an earlier file behind.
    m_patterns.clear();
    hop::Value root = hop::FileUtils::getInstance().readPropertyList(file);
    if (root.getType() == hop::Value::Type::Vector) {
        m_patterns = root.asValueVector();
    } else if (!root.isNull()) {
        hop::log("PatternsManager: [%s] does not hold an array of patterns", file.c_str());
    }
    return !m_patterns.empty();
}

const hop::Value* PatternsManager::lookUp(int patternIndex, const char* key) const {
    // The cast makes a negative index huge, so one comparison covers both ends: -1 becomes
    // 4294967295 and is refused like an index past the end.
    if (static_cast<size_t>(static_cast<unsigned>(patternIndex)) >= m_patterns.size()) {
        HOP_ASSERT(false, "patternIndex must be samller than pattern array size!");
        return nullptr;
    }
    const hop::ValueMap& pattern = m_patterns[static_cast<size_t>(patternIndex)].asValueMap();
    auto it = pattern.find(key);
    if (it == pattern.end()) {
        hop::logWarning("PatternsManager: pattern %d has no [%s]", patternIndex, key);
        return nullptr;
    }
    // Points into m_patterns, so it holds only until the next init.
    return &it->second;
}

hop::ValueVector PatternsManager::getPatternTerrainCells(int patternIndex) const {
    const hop::Value* cells = lookUp(patternIndex, "TerrainCells");
    return cells ? cells->asValueVector() : hop::ValueVector();
}

int PatternsManager::getPatternFadeInType(int patternIndex) const {
    const hop::Value* value = lookUp(patternIndex, "FadeInType");
    return value ? value->asInt() : 0;
}

int PatternsManager::getPatternType(int patternIndex) const {
    const hop::Value* value = lookUp(patternIndex, "PatternType");
    return value ? value->asInt() : 0;
}
