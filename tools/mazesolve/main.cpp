// mazesolve: solves maze maps by exhaustive search.
//   mazesolve --catalogue levels.plist --maps DIR --out levelpromp [--table FILE] [--plot PNG] [--jobs N]
//     solves every level of the catalogue (N at once; default: the processors it may run on),
//     prints the level table (to FILE when given), draws the difficulty by level (to PNG when given),
//     and writes the record file with one winning record per level; fails (and writes no record
//     file) when a level cannot be won, its map is broken, or a move can reach a case the game
//     leaves undefined.
//   mazesolve MAP.tmx ...
//     prints, for each map, the table row, its winning record and every undefined case reached.
#include "engine/data/PropertyList.h"
#include "tools/mazesolve/MazeMapFile.h"
#include "tools/mazesolve/MazePlot.h"
#include "tools/mazesolve/MazeRecords.h"
#include "tools/mazesolve/MazeReport.h"
#include "tools/mazesolve/MazeSolver.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>  // the processors this run may use (taskset), not all the machine has
#endif

namespace {

// Prints what keeps a map from shipping; true when nothing does.
bool reportProblems(const std::string& name, const maze::SolveResult& result) {
    for (const maze::MapIssue& issue : result.issues) {
        std::fprintf(stderr, "mazesolve: %s: %s (place %d)\n", name.c_str(), maze::getMapProblemName(issue.problem),
                     issue.index);
    }
    for (const maze::UndefinedReach& reach : result.undefinedReaches) {
        std::fprintf(stderr, "mazesolve: %s: reaches %s\n", name.c_str(), reach.describe().c_str());
    }
    if (!result.complete) {
        std::fprintf(stderr, "mazesolve: %s: search incomplete after %zu states\n", name.c_str(), result.states);
    } else if (!result.solvable) {
        std::fprintf(stderr, "mazesolve: %s: no start and moves win: the map is unsolvable\n", name.c_str());
    }
    return result.isSound();
}

std::string formatSteps(const std::vector<maze::MazeStep>& steps) {
    std::string text;
    for (const maze::MazeStep& step : steps) {
        text += "[" + std::to_string(step.position) + "," + std::to_string(step.code) + "]";
    }
    return text;
}

int getDefaultJobs() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Solves the maps on `jobs` workers; results keep the order of the maps.
std::vector<maze::SolveResult> solveAll(const std::vector<maze::MazeMap>& maps, int jobs) {
    std::vector<maze::SolveResult> results(maps.size());
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t i = next++; i < maps.size(); i = next++) {
            results[i] = maze::solveMap(maps[i]);
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < std::min<int>(jobs, static_cast<int>(maps.size())); ++w) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    return results;
}

int solveCatalogue(const std::string& cataloguePath, const std::string& mapsDir, const std::string& outPath,
                   const std::string& tablePath, const std::string& plotPath, int jobs) {
    const hop::Value catalogue = hop::readPropertyListFile(cataloguePath);
    const std::vector<maze::LevelEntry> entries = maze::readLevelCatalogue(catalogue);
    if (entries.empty()) {
        std::fprintf(stderr, "mazesolve: no levels in [%s]\n", cataloguePath.c_str());
        return 1;
    }
    bool sound = true;
    std::vector<maze::MazeMap> maps(entries.size());
    std::vector<bool> readable(entries.size(), false);
    for (size_t level = 0; level < entries.size(); ++level) {
        const maze::LevelEntry& entry = entries[level];
        readable[level] = !entry.levelName.empty() && maze::loadMazeMapFile(mapsDir + "/" + entry.levelName, maps[level]);
        if (!readable[level]) {
            std::fprintf(stderr, "mazesolve: level %zu: no readable map [%s]\n", level, entry.levelName.c_str());
            sound = false;
            maps[level] = maze::MazeMap(); // nothing to search
        }
    }
    const std::vector<maze::SolveResult> results = solveAll(maps, jobs);
    std::vector<std::vector<maze::MazeStep>> solutions;
    std::vector<double> difficulty;
    std::string table = maze::formatLevelTableHeader() + "\n";
    for (size_t level = 0; level < entries.size(); ++level) {
        solutions.push_back(results[level].solution);
        difficulty.push_back(results[level].difficulty);
        if (!readable[level]) {
            continue;
        }
        sound = reportProblems(entries[level].levelName, results[level]) && sound;
        table += maze::formatLevelTableRow(static_cast<int>(level), entries[level].levelName, maps[level],
                                           results[level]) + "\n";
    }
    if (!plotPath.empty() && !maze::writeDifficultyPlot(difficulty, plotPath)) {
        sound = false;
    }
    if (tablePath.empty()) {
        std::fputs(table.c_str(), stdout);
    } else {
        std::ofstream(tablePath, std::ios::trunc) << table; // the build keeps its log quiet
    }
    if (!sound) {
        std::fprintf(stderr, "mazesolve: not writing [%s]: some levels cannot ship\n", outPath.c_str());
        return 1;
    }
    return hop::writePropertyListFile(maze::makeRecordFile(solutions), outPath) ? 0 : 1;
}

int solveMaps(const std::vector<std::string>& paths) {
    int status = 0;
    std::printf("%s\n", maze::formatLevelTableHeader().c_str());
    for (size_t i = 0; i < paths.size(); ++i) {
        maze::MazeMap map;
        if (!maze::loadMazeMapFile(paths[i], map)) {
            status = 1;
            continue;
        }
        const maze::SolveResult result = maze::solveMap(map);
        std::printf("%s\n", maze::formatLevelTableRow(static_cast<int>(i), paths[i], map, result).c_str());
        if (result.solvable) {
            std::printf("  record: %s\n", formatSteps(result.solution).c_str());
        }
        if (!reportProblems(paths[i], result)) {
            status = 1;
        }
    }
    return status;
}

int usage() {
    std::fprintf(stderr, "usage: mazesolve --catalogue levels.plist --maps DIR --out FILE [--table FILE] [--plot PNG]"
                         " [--jobs N]\n"
                         "       mazesolve MAP.tmx ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string catalogue, mapsDir, outPath, tablePath, plotPath;
    int jobs = getDefaultJobs();
    std::vector<std::string> maps;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--catalogue") == 0 && hasValue) {
            catalogue = argv[++i];
        } else if (std::strcmp(argv[i], "--maps") == 0 && hasValue) {
            mapsDir = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            outPath = argv[++i];
        } else if (std::strcmp(argv[i], "--table") == 0 && hasValue) {
            tablePath = argv[++i];
        } else if (std::strcmp(argv[i], "--plot") == 0 && hasValue) {
            plotPath = argv[++i];
        } else if (std::strcmp(argv[i], "--jobs") == 0 && hasValue) {
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            maps.push_back(argv[i]);
        }
    }
    if (!catalogue.empty()) {
        if (mapsDir.empty() || outPath.empty() || !maps.empty()) {
            return usage();
        }
        return solveCatalogue(catalogue, mapsDir, outPath, tablePath, plotPath, jobs);
    }
    return maps.empty() ? usage() : solveMaps(maps);
}
