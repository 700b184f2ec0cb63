// The cost of the maze hint: BoardSolver's search for a shortest win from the start of a shipped
// level (the start is the widest search: every floor cell is a first step). One case per level;
// counters: resting states looked at, moves of the win found.
#include "maze/BoardSolver.h"
#include "tools/mazesolve/MazeMapFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

BoardSolver::Snapshot snapshotOf(const maze::MazeMap& map) {
    BoardSolver::Snapshot snapshot;
    snapshot.width = map.width;
    snapshot.height = map.height;
    for (const maze::MazeCell& cell : map.cells) {
        snapshot.types.push_back(cell.type);
        snapshot.carryProps.push_back(cell.carryProp);
    }
    return snapshot;
}

void solveFromStart(benchmark::State& state, const std::string& path) {
    maze::MazeMap map;
    if (!maze::loadMazeMapFile(path, map)) {
        state.SkipWithError("cannot read the map");
        return;
    }
    const BoardSolver::Snapshot snapshot = snapshotOf(map);
    BoardSolver::Result result;
    for (auto _ : state) {
        result = BoardSolver::solve(snapshot);
        benchmark::DoNotOptimize(result.states);
    }
    state.counters["states"] = result.states;
    state.counters["moves"] = result.getMoves();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path maps = std::filesystem::path(HOP_SOURCE_DIR) / "assets" / "maps";
    for (int level = 0;; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "maze%02d.tmx", level);
        const std::filesystem::path path = maps / name;
        if (!std::filesystem::exists(path)) break;
        benchmark::RegisterBenchmark(name, solveFromStart, path.string())->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
