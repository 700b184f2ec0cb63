// Maze stars.
#include "maze/MazeStars.h"

#include "core/GameConstants.h"
#include "maze/StepManager.h"

#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdlib>
#include <string>

// Rates a maze win by its move count and keeps the best rating per level as JSON text. starsForWin
// counts the recorded moves and compares them with the level's prompt steps: with a best of 8, 8
// moves earn 3 stars, 10 earn 2 and 11 earn 1. storeBest reads the whole map, changes one entry
// and writes it all back; nothing is cached between calls.
int MazeStars::starsFor(int moves, int bestMoves) {
    if (bestMoves < 0) return 1;
    if (moves <= bestMoves) return 3;
    if (moves <= bestMoves + 2) return 2;
    return 1;
}

int MazeStars::getBestMoves(int level) {
    const hop::ValueVector steps = StepManager::getInstance()->getLevelPromptSteps(level);
    if (steps.empty()) return -1;
    // One entry is the start step, so a record of 9 entries means 8 moves.
    return static_cast<int>(steps.size()) - 1;
}

int MazeStars::starsForWin(int level) {
    const hop::ValueVector& recording = StepManager::getInstance()->getRecording();
    int moves = 0;
    for (const hop::Value& step : recording) {
        // A step is a vector with its type at index 1. Entries of another shape are not taken for
        // a start and count as moves.
        const bool start = step.getType() == hop::Value::Type::Vector && step.asValueVector().size() >= 2 &&
                           step.asValueVector()[1].asInt() == StepManager::STEP_START;
        if (!start) ++moves;
    }
    return starsFor(moves, getBestMoves(level));
}

std::map<int, int> MazeStars::readBest() {
    std::map<int, int> best;
    const std::string text = hop::KeyValueStore::getInstance().getString(KEY_USER_MAZE_STARS);
    if (text.empty()) return best;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        hop::log("MazeStars: the stored stars [%s] are not a JSON object; read as none", text.c_str());
        return best;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const char* name = it->name.GetString();
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // reject a good key.
        errno = 0;
        char* end = nullptr;
        const long level = std::strtol(name, &end, 10);
        // The whole key must be a number: "12" passes, while an empty key and "12a" are skipped.
        if (end == name || *end != '\0' || errno != 0 || level < 0 || level > 1000000 || !it->value.IsInt()) {
            hop::log("MazeStars: the stored entry [%s] is skipped", name);
            continue;
        }
        const int stars = it->value.GetInt();
        if (stars >= 1 && stars <= 3) best[static_cast<int>(level)] = stars;
    }
    return best;
}

int MazeStars::getBest(int level) {
    const std::map<int, int> best = readBest();
    auto it = best.find(level);
    return it == best.end() ? 0 : it->second;
}

bool MazeStars::storeBest(int level, int stars) {
    if (level < 0 || stars < 1 || stars > 3) return false;
    std::map<int, int> best = readBest();
    // A level without an entry gets 0 here, which any valid count beats. The map is a local copy,
    // so the early return below leaves the store untouched.
    int& kept = best[level];
    if (kept >= stars) return false;
    kept = stars;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [index, count] : best) {
        writer.Key(std::to_string(index).c_str());
        writer.Int(count);
    }
    writer.EndObject();
    hop::KeyValueStore::getInstance().setString(KEY_USER_MAZE_STARS, buffer.GetString());
    return true;
}
