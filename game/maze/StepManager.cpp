// The maze step recorder and the record files it reads and writes.
#include "maze/StepManager.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"

// Gathers the steps of one maze attempt in memory and exchanges them with record files keyed by
// the level number as text. A level's entry is a list of records [flag, steps], and a step is
// [position, direction]. Each lookup by file and each store refills m_records through loadRecords
// first, so that map reflects only the last file read. An attempt runs from a start step through
// further setStep calls to setLevelStep, which writes it out.
StepManager* StepManager::getInstance() {
    static StepManager* instance = new StepManager();
    return instance;
}

std::string StepManager::getStepsPath() { return hop::FileUtils::getInstance().getWritablePath() + "steps"; }

void StepManager::setStep(int position, int direction) {
    if (direction == STEP_START) m_recording.clear();
    m_recording.push_back(hop::Value(hop::ValueVector{hop::Value(position), hop::Value(direction)}));
}

hop::ValueVector StepManager::getLevelPromptSteps(int level) {
    // The shipped records hold a win for every level: a gap means the file is missing or damaged,
    // and the paid help has nothing to play.
    hop::ValueVector steps = getLevelWinSteps(level, "levelpromp");
    if (steps.empty()) {
        hop::log("StepManager: [levelpromp] holds no winning record of level %d; the help has nothing to play", level);
    }
    return steps;
}

hop::ValueVector StepManager::getLevelWinSteps(int level) { return getLevelWinSteps(level, getStepsPath()); }

void StepManager::loadRecords(const std::string& file) {
    m_records.clear();
    hop::FileUtils& files = hop::FileUtils::getInstance();
    // A file that does not exist is no error: the map stays empty and lookups return empty lists.
    if (!files.isFileExist(file)) return;
    hop::Value root = files.readPropertyList(file);
    if (root.getType() == hop::Value::Type::Map) {
        m_records = root.asValueMap();
    } else if (!root.isNull()) {
        hop::logWarning("StepManager: [%s] is not a dictionary of records", file.c_str());
    }
}

hop::ValueVector StepManager::getLevelWinSteps(int level, const std::string& file) {
    loadRecords(file);
    // The loop keeps the returned copy alive, so record and parts stay valid until the steps are
    // copied out.
    for (const hop::Value& record : atVectorValue(level)) {
        if (record.getType() != hop::Value::Type::Vector) continue;
        const hop::ValueVector& parts = record.asValueVector();
        // The size test comes first because it guards both indexes: [0, steps] is passed over, [1,
        // steps] is taken.
        if (parts.size() < 2 || !parts[0].isNumber() || parts[0].asInt() != 1) continue;
        if (parts[1].getType() != hop::Value::Type::Vector) {
            hop::logWarning("StepManager: the winning record of level %d in [%s] has no step list", level, file.c_str());
            return hop::ValueVector();
        }
        return parts[1].asValueVector();
    }
    return hop::ValueVector();
}

hop::ValueVector StepManager::atVectorValue(int level) const {
    auto it = m_records.find(std::to_string(level));
    if (it == m_records.end() || it->second.getType() != hop::Value::Type::Vector) return hop::ValueVector();
    return it->second.asValueVector();
}

void StepManager::setLevelStep(int level, int flag) {
    const std::string path = getStepsPath();
    // The write below replaces the whole file, so the other levels are read in first.
    loadRecords(path);
    hop::ValueVector list = atVectorValue(level);
    list.clear();  // earlier records of the level are dropped
    list.push_back(hop::Value(hop::ValueVector{hop::Value(flag), hop::Value(m_recording)}));
    const std::string key = std::to_string(level);
    // emplace does not overwrite an existing key, hence the erase.
    m_records.erase(key);
    m_records.emplace(key, hop::Value(list));
    if (!hop::FileUtils::getInstance().writePropertyList(hop::Value(m_records), path)) {
        // Kept, so a later store can still write what was played.
        hop::logWarning("StepManager: cannot store the record of level %d in [%s]", level, path.c_str());
        m_records.clear();
        return;
    }
    m_recording.clear();
    m_records.clear();
}
