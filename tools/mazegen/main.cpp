// mazegen: generates the shipped maze levels (TMX maps and the level catalogue) along the level curve.
//   mazegen --out ASSETS_DIR [--seed N] [--levels N] [--keep N] [--threads N] [--reuse]
//           [--first-round N] [--only L,L,...]
// writes ASSETS_DIR/maps/mazeNN.tmx and ASSETS_DIR/levels.plist and prints the level table.
// The first --keep levels (default 34) are read from the maps already there and left as they are:
// stored progress and records point at them. The others are made on --threads workers at once,
// each level from numbers of its own, so the same seed gives the same maps whatever the workers;
// a level that comes out alike an earlier one or off the curve is made again with fresh numbers.
// --reuse takes the later levels' maps already there as made (a run that ended with levels
// missing is carried on by a second run with --reuse --first-round 6); --only makes just the
// levels listed, writes each map as soon as it is made and leaves the catalogue alone.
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
                         " [--first-round N] [--only L,L,...]\n");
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

// A level that found no map gets other chances in later rounds: from the second round a free
// 10 x 10 board shrinks to 9 x 9 (its searches are smaller), from the third its special cells
// change to the next level's mix, from the fourth the band's floor comes down half a bit (the
// check in order still holds it to the curve), from the fifth a set piece gives way to a free board.
maze::LevelPlan getRetryPlan(const std::vector<maze::LevelPlan>& plans, size_t level, int round) {
    maze::LevelPlan plan = plans[level];
    if (round >= 1 && plan.frame.empty()) {
        plan.width = std::min(plan.width, 9);
        plan.height = std::min(plan.height, 9);
    }
    if (round >= 2 && level + 1 < plans.size()) {
        plan.doubles = plans[level + 1].doubles;
        plan.jumpPads = plans[level + 1].jumpPads;
        plan.teleportPairs = plans[level + 1].teleportPairs;
    }
    if (round >= 3) {
        plan.minDifficulty -= 0.5;
    }
    if (round >= 4) {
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
                 int threads, std::vector<std::optional<maze::GeneratedLevel>>& levels,
                 const std::vector<size_t>& missing, const std::string& writeDir) {
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t k = next++; k < missing.size(); k = next++) {
            const size_t level = missing[k];
            maze::PlanRandom random(levelSeed(seed, level, round));
            maze::GenerateOptions options;
            options.maxStates = 150000; // the build proves every level on two cores: keep searches small
            options.attempts = 16;
            options.closeEnough = 0.45; // the bands are narrow: any map inside will do
            maze::GeneratedLevel generated;
            const auto begin = std::chrono::steady_clock::now();
            if (maze::generateUnlikeLevel(getRetryPlan(plans, level, round), kept, random, options, generated)) {
                levels[level] = generated;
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
        } else {
            return usage();
        }
    }
    if (outDir.empty()) {
        return usage();
    }
    std::vector<maze::LevelPlan> plans = maze::getShippedPlans();
    if (levelCount >= 0 && levelCount < static_cast<int>(plans.size())) {
        plans.resize(static_cast<size_t>(levelCount));
    }
    std::vector<std::optional<maze::GeneratedLevel>> levels(plans.size());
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
            makeMissing(plans, kept, seed, round, threads, levels, missing, outDir + "/maps");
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
        makeMissing(plans, kept, seed, round, threads, levels, missing, std::string());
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
    return hop::writePropertyListFile(maze::makeLevelCatalogue(entries), outDir + "/levels.plist") ? 0 : 1;
}
