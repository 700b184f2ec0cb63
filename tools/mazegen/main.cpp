// mazegen: generates the shipped maze levels (TMX maps and the level catalogue) along the level curve.
//   mazegen --out ASSETS_DIR [--seed N] [--levels N] [--keep N] [--threads N] [--reuse]
//           [--first-round N] [--only L,L,...] [--record FILE]
//   mazegen --out ASSETS_DIR --replay FILE [--only L,L,...] [--check] [--threads N]
// writes ASSETS_DIR/maps/mazeNN.tmx and ASSETS_DIR/levels.plist and prints the level table.
// The first --keep levels (default 34) are read from the maps already there and left as they are:
// stored progress and records point at them. The others are made on --threads workers at once,
// each level from numbers of its own, so the same seed gives the same maps whatever the workers;
// a level that comes out alike an earlier one or off the curve is made again with fresh numbers.
// --reuse takes the later levels' maps already there as made (a run that ended with levels
// missing is carried on by a second run with --reuse --first-round 6); --only makes just the
// levels listed, writes each map as soon as it is made and leaves the catalogue alone.
// --record writes, after a complete run, the seed and the round that made each level; --replay
// makes the levels of such a file again from them, byte for byte (--check compares them with the
// maps there and writes nothing).
#include "engine/data/PropertyList.h"
#include "tools/mazegen/MazeGenerator.h"
#include "tools/mazegen/MazeMapWriter.h"
#include "tools/mazesolve/MazeMapFile.h"
#include "tools/mazesolve/MazeRecords.h"
#include "tools/mazesolve/MazeReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

int usage() {
    std::fprintf(stderr, "usage: mazegen --out ASSETS_DIR [--seed N] [--levels N] [--keep N] [--threads N] [--reuse]"
                         " [--first-round N] [--only L,L,...] [--record FILE]\n"
                         "       mazegen --out ASSETS_DIR --replay FILE [--only L,L,...] [--check] [--threads N]\n");
    return 2;
}

// The level curve's rule: never a drop of more than a tenth (a quarter bit on the easiest
// levels), never a rise of more than 1.2 bits.
bool fitsCurve(double previous, double difficulty) {
    return difficulty >= std::min(previous * 0.9, previous - 0.25) && difficulty <= previous + 1.2;
}

// Numbers of their own for each level and round, so levels can be made in any order.
uint64_t levelSeed(uint64_t seed, size_t level, int round) {
    return seed * 1000003ull + level * 7919ull + static_cast<uint64_t>(round) * 104729ull;
}

// A level that found no map gets other chances in later rounds: from the third its special
// cells change to the next level's mix, from the fourth the band's floor comes down a third of a
// bit (the check in order still holds it to the curve), in the sixth a set piece gives way to
// a free board. The board keeps its size: the late levels need the room of 10 x 10 boards.
// A second run from the seventh round (--first-round 6) gives set pieces their frames back, with
// three times the attempts: a level that ended as a free board can be drawn as planned after all.
constexpr int kSetPieceRound = 6;
// And a third run from the tenth round (--first-round 9) lowers the band's floor another half bit
// for a level that is still missing: the check in order and the shipped-level test still hold it
// to the curve.
constexpr int kLowRound = 9;

maze::LevelPlan getRetryPlan(const std::vector<maze::LevelPlan>& plans, size_t level, int round) {
    maze::LevelPlan plan = plans[level];
    if (round >= 2 && level + 1 < plans.size()) {
        plan.doubles = plans[level + 1].doubles;
        plan.jumpPads = plans[level + 1].jumpPads;
        plan.teleportPairs = plans[level + 1].teleportPairs;
    }
    if (round >= 3) {
        plan.minDifficulty -= 0.33;
    }
    if (round >= kLowRound) {
        plan.minDifficulty -= 0.5;
    }
    if (round == kSetPieceRound - 1) {
        plan.frame.clear();
        plan.pieceName.clear();
    }
    return plan;
}

// True when the map keeps every blocker its plan's set piece draws.
bool isDrawnAsPlanned(const maze::LevelPlan& plan, const maze::MazeMap& map) {
    if (map.width != plan.width || map.height != plan.height) {
        return false;
    }
    for (int row = 0; row < plan.height; ++row) {
        for (int column = 0; column < plan.width; ++column) {
            const char drawn = plan.frame[static_cast<size_t>(row)][static_cast<size_t>(column)];
            if (drawn != '.' && map.cells[static_cast<size_t>(map.getIndex(column, row))].type != drawn - '0') {
                return false;
            }
        }
    }
    return true;
}

// Makes the levels marked missing, `threads` of them at once.
void makeMissing(const std::vector<maze::LevelPlan>& plans, const maze::LookAlikes& kept, uint64_t seed, int round,
                 int threads, std::vector<std::optional<maze::GeneratedLevel>>& levels, std::vector<int>& madeIn,
                 const std::vector<size_t>& missing, const std::string& writeDir) {
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t k = next++; k < missing.size(); k = next++) {
            const size_t level = missing[k];
            maze::PlanRandom random(levelSeed(seed, level, round));
            maze::GenerateOptions options;
            options.maxStates = 150000; // the build proves every level on two cores: keep searches small
            options.attempts = 8;
            options.climbSteps = 400;
            options.walks = 1000;
            options.closeEnough = 0.35; // the bands are narrow: any map inside will do
            // Workers left over climb a level's attempts at once (the map does not depend on it).
            options.threads = std::max(1, threads / static_cast<int>(missing.size()));
            const maze::LevelPlan plan = getRetryPlan(plans, level, round);
            if (round >= kSetPieceRound && !plan.frame.empty()) {
                options.attempts *= 3;
            }
            maze::GeneratedLevel generated;
            const auto begin = std::chrono::steady_clock::now();
            if (maze::generateUnlikeLevel(plan, kept, random, options, generated)) {
                levels[level] = generated;
                madeIn[level] = round;
                if (!writeDir.empty()) {
                    writeText(writeDir + "/" + maze::getShippedMapName(static_cast<int>(level)),
                              maze::writeMazeTmx(generated.map));
                }
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            std::fprintf(stderr, "mazegen: level %zu round %d: %s (%.0f s)\n", level, round,
                         levels[level] ? "made" : "no map in the band", seconds);
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < threads; ++w) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

// What makes the generated levels again: the seed, and for each level the round that made it.
struct LevelRecord {
    uint64_t seed = 0;
    std::vector<std::pair<size_t, int>> rounds; // (level, round), in level order
};

std::string formatLevelRecord(const LevelRecord& record) {
    std::string text = "# The generated maze levels: `mazegen --out assets --replay tools/mazegen/levels.txt` makes\n"
                       "# them again byte for byte, each level from the seed, its number and the round that made it.\n";
    text += "seed " + std::to_string(record.seed) + "\n";
    for (const auto& [level, round] : record.rounds) {
        text += "level " + std::to_string(level) + " round " + std::to_string(round) + "\n";
    }
    return text;
}

// Reads a file formatLevelRecord wrote; false (with the line named) when a line is not one of its.
bool readLevelRecord(const std::string& path, LevelRecord& record) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "mazegen: cannot read [%s]\n", path.c_str());
        return false;
    }
    std::string line;
    bool seeded = false;
    for (int number = 1; std::getline(in, line); ++number) {
        unsigned long long seed = 0;
        long level = -1;
        int round = -1;
        char extra = 0;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (std::sscanf(line.c_str(), "seed %llu %c", &seed, &extra) == 1) {
            record.seed = seed;
            seeded = true;
        } else if (std::sscanf(line.c_str(), "level %ld round %d %c", &level, &round, &extra) == 2 && level >= 0 &&
                   round >= 0 && (record.rounds.empty() || static_cast<size_t>(level) > record.rounds.back().first)) {
            record.rounds.emplace_back(static_cast<size_t>(level), round);
        } else {
            std::fprintf(stderr, "mazegen: [%s] line %d is not a seed or a level in order: %s\n", path.c_str(), number,
                         line.c_str());
            return false;
        }
    }
    if (!seeded) {
        std::fprintf(stderr, "mazegen: [%s] names no seed\n", path.c_str());
    }
    return seeded;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Goes through the levels in order and drops every made level that is alike an earlier one or
// breaks the curve after the level before it; true when every level stands.
bool checkInOrder(size_t keep, std::vector<std::optional<maze::GeneratedLevel>>& levels) {
    maze::LookAlikes seen;
    std::optional<double> previous;
    bool complete = true;
    for (size_t level = 0; level < levels.size(); ++level) {
        if (!levels[level]) {
            previous.reset();
            complete = false;
            continue;
        }
        const maze::GeneratedLevel& made = *levels[level];
        const double difficulty = made.solve.difficulty;
        if (level >= keep && (seen.isTaken(made.map, made.solve.solution) ||
                              (previous && !fitsCurve(*previous, difficulty)))) {
            std::fprintf(stderr, "mazegen: level %zu (%.2f bits) is alike an earlier level or off the curve\n",
                         level, difficulty);
            levels[level].reset();
            previous.reset();
            complete = false;
            continue;
        }
        seen.add(made.map, made.solve.solution);
        previous = difficulty;
    }
    return complete;
}

} // namespace

int main(int argc, char** argv) {
    std::string outDir;
    uint64_t seed = 2026;
    int levelCount = -1;
    size_t keep = 34;
    int threads = 1;
    bool reuse = false;
    int firstRound = 0;
    std::vector<size_t> only;
    std::string recordPath;
    std::string replayPath;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outDir = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            levelCount = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = static_cast<size_t>(std::max(0, std::atoi(argv[++i])));
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--reuse") == 0) {
            reuse = true;
        } else if (std::strcmp(argv[i], "--first-round") == 0 && i + 1 < argc) {
            firstRound = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            for (char* item = std::strtok(argv[++i], ","); item; item = std::strtok(nullptr, ",")) {
                only.push_back(static_cast<size_t>(std::atoi(item)));
            }
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            recordPath = argv[++i];
        } else if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
            replayPath = argv[++i];
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else {
            return usage();
        }
    }
    if (outDir.empty() || (check && replayPath.empty())) {
        return usage();
    }
    LevelRecord replay;
    if (!replayPath.empty() && !readLevelRecord(replayPath, replay)) {
        return 1;
    }
    if (!replayPath.empty()) {
        seed = replay.seed;
    }
    std::vector<maze::LevelPlan> plans = maze::getShippedPlans();
    if (levelCount >= 0 && levelCount < static_cast<int>(plans.size())) {
        plans.resize(static_cast<size_t>(levelCount));
    }
    std::vector<std::optional<maze::GeneratedLevel>> levels(plans.size());
    std::vector<int> madeIn(plans.size(), -1);
    maze::LookAlikes kept;
    for (size_t level = 0; level < keep && level < plans.size(); ++level) {
        const std::string path = outDir + "/maps/" + maze::getShippedMapName(static_cast<int>(level));
        maze::GeneratedLevel old;
        if (!maze::loadMazeMapFile(path, old.map)) {
            std::fprintf(stderr, "mazegen: level %zu is to be kept but [%s] cannot be read\n", level, path.c_str());
            return 1;
        }
        old.solve = maze::solveMap(old.map);
        if (!old.solve.isSound()) {
            std::fprintf(stderr, "mazegen: kept level %zu [%s] cannot ship\n", level, path.c_str());
            return 1;
        }
        kept.add(old.map, old.solve.solution);
        levels[level] = old;
    }
    if (!replayPath.empty()) {
        // Each level again in the round that made it; the rounds are made in turn, their levels at once.
        std::vector<size_t> listed;
        for (const auto& [level, round] : replay.rounds) {
            if (level < keep || level >= plans.size()) {
                std::fprintf(stderr, "mazegen: [%s] lists level %zu, which is kept or past the last\n",
                             replayPath.c_str(), level);
                return 1;
            }
            if (only.empty() || std::find(only.begin(), only.end(), level) != only.end()) {
                listed.push_back(level);
            }
        }
        if (listed.empty()) {
            std::fprintf(stderr, "mazegen: [%s] lists none of the levels asked for\n", replayPath.c_str());
            return 1;
        }
        int lastRound = 0;
        for (const auto& entry : replay.rounds) {
            lastRound = std::max(lastRound, entry.second);
        }
        for (int round = 0; round <= lastRound; ++round) {
            std::vector<size_t> missing;
            for (const auto& [level, made] : replay.rounds) {
                if (made == round && std::find(listed.begin(), listed.end(), level) != listed.end()) {
                    missing.push_back(level);
                }
            }
            makeMissing(plans, kept, seed, round, threads, levels, madeIn, missing,
                        check ? std::string() : outDir + "/maps");
        }
        bool same = true;
        for (size_t level : listed) {
            const std::string path = outDir + "/maps/" + maze::getShippedMapName(static_cast<int>(level));
            std::string shipped;
            if (!levels[level]) {
                std::fprintf(stderr, "mazegen: level %zu: no map made again\n", level);
                same = false;
            } else if (check && (!readText(path, shipped) || shipped != maze::writeMazeTmx(levels[level]->map))) {
                std::fprintf(stderr, "mazegen: level %zu: made again, it differs from [%s]\n", level, path.c_str());
                same = false;
            } else if (check) {
                std::fprintf(stderr, "mazegen: level %zu: made again byte for byte\n", level);
            }
        }
        return same ? 0 : 1;
    }
    for (size_t level = keep; reuse && level < plans.size(); ++level) {
        maze::GeneratedLevel old;
        if (maze::loadMazeMapFile(outDir + "/maps/" + maze::getShippedMapName(static_cast<int>(level)), old.map)) {
            old.solve = maze::solveMap(old.map);
            if (old.solve.isSound()) {
                levels[level] = old;
            }
        }
    }
    constexpr int kRounds = 6;
    if (!only.empty()) {
        for (int round = firstRound; round < firstRound + kRounds; ++round) {
            std::vector<size_t> missing;
            for (size_t level : only) {
                if (level >= keep && level < levels.size() && !levels[level]) {
                    missing.push_back(level);
                }
            }
            makeMissing(plans, kept, seed, round, threads, levels, madeIn, missing, outDir + "/maps");
        }
        for (size_t level : only) {
            if (level < madeIn.size() && madeIn[level] >= 0) {
                std::fprintf(stderr, "mazegen: level %zu round %d\n", level, madeIn[level]);
            }
        }
        return 0;
    }
    bool complete = checkInOrder(keep, levels);
    for (int round = firstRound; round < firstRound + kRounds && !complete; ++round) {
        std::vector<size_t> missing;
        for (size_t level = keep; level < levels.size(); ++level) {
            if (!levels[level]) {
                missing.push_back(level);
            }
        }
        makeMissing(plans, kept, seed, round, threads, levels, madeIn, missing, std::string());
        complete = checkInOrder(keep, levels);
    }
    std::printf("%s\n", maze::formatLevelTableHeader().c_str());
    std::vector<maze::LevelEntry> entries;
    for (size_t level = 0; level < levels.size(); ++level) {
        const std::string name = maze::getShippedMapName(static_cast<int>(level));
        if (!levels[level]) {
            std::fprintf(stderr, "mazegen: no map for level %zu (%dx%d)\n", level, plans[level].width,
                         plans[level].height);
            continue;
        }
        if (level >= keep && !writeText(outDir + "/maps/" + name, maze::writeMazeTmx(levels[level]->map))) {
            std::fprintf(stderr, "mazegen: cannot write %s/maps/%s\n", outDir.c_str(), name.c_str());
            return 1;
        }
        entries.push_back(maze::makeShippedEntry(static_cast<int>(level), name));
        std::string row = maze::formatLevelTableRow(static_cast<int>(level), name, levels[level]->map,
                                                    levels[level]->solve);
        if (!plans[level].pieceName.empty() && !levels[level]->map.cells.empty() &&
            isDrawnAsPlanned(plans[level], levels[level]->map)) {
            row += " set piece: " + plans[level].pieceName;
        }
        std::printf("%s\n", row.c_str());
    }
    if (!complete) {
        return 1; // the catalogue is left as it was
    }
    if (!recordPath.empty()) {
        LevelRecord record;
        record.seed = seed;
        for (size_t level = keep; level < levels.size(); ++level) {
            if (madeIn[level] < 0) {
                std::fprintf(stderr, "mazegen: level %zu was reused, not made: its round is unknown\n", level);
                return 1;
            }
            record.rounds.emplace_back(level, madeIn[level]);
        }
        if (!writeText(recordPath, formatLevelRecord(record))) {
            std::fprintf(stderr, "mazegen: cannot write [%s]\n", recordPath.c_str());
            return 1;
        }
    }
    return hop::writePropertyListFile(maze::makeLevelCatalogue(entries), outDir + "/levels.plist") ? 0 : 1;
}
