// mazegen: generates the shipped maze levels (TMX maps and the level catalogue) along the level curve.
//   mazegen --out ASSETS_DIR [--seed N] [--levels N]
// writes ASSETS_DIR/maps/mazeNN.tmx and ASSETS_DIR/levels.plist and prints the level table.
#include "engine/data/PropertyList.h"
#include "tools/mazegen/MazeGenerator.h"
#include "tools/mazegen/MazeMapWriter.h"
#include "tools/mazesolve/MazeRecords.h"
#include "tools/mazesolve/MazeReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

int usage() {
    std::fprintf(stderr, "usage: mazegen --out ASSETS_DIR [--seed N] [--levels N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string outDir;
    uint64_t seed = 2026;
    int levelCount = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outDir = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            levelCount = std::atoi(argv[++i]);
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
    maze::PlanRandom random(seed);
    std::vector<maze::MazeMap> taken;
    std::vector<maze::LevelEntry> entries;
    double previous = 0.0;
    std::printf("%s\n", maze::formatLevelTableHeader().c_str());
    for (size_t level = 0; level < plans.size(); ++level) {
        maze::LevelPlan plan = plans[level];
        maze::GeneratedLevel generated;
        // Keep the curve from falling back when the band allows it; else take the band as it is.
        maze::LevelPlan rising = plan;
        rising.minDifficulty = std::max(plan.minDifficulty, std::min(previous, plan.maxDifficulty - 0.1));
        if (!maze::generateLevel(rising, taken, random, maze::GenerateOptions(), generated) &&
            !maze::generateLevel(plan, taken, random, maze::GenerateOptions(), generated)) {
            std::fprintf(stderr, "mazegen: no map found for level %zu (%dx%d)\n", level, plan.width, plan.height);
            return 1;
        }
        previous = generated.solve.difficulty;
        taken.push_back(maze::getCanonicalMap(generated.map));
        const std::string name = maze::getShippedMapName(static_cast<int>(level));
        if (!writeText(outDir + "/maps/" + name, maze::writeMazeTmx(generated.map))) {
            std::fprintf(stderr, "mazegen: cannot write %s/maps/%s\n", outDir.c_str(), name.c_str());
            return 1;
        }
        entries.push_back(maze::makeShippedEntry(static_cast<int>(level), name));
        std::printf("%s\n", maze::formatLevelTableRow(static_cast<int>(level), name, generated.map,
                                                      generated.solve).c_str());
        std::fflush(stdout);
    }
    if (!hop::writePropertyListFile(maze::makeLevelCatalogue(entries), outDir + "/levels.plist")) {
        return 1;
    }
    return 0;
}
