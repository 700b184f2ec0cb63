// Makes maze maps of a requested size and cell mix whose every reachable case is defined, that can
// be won, and whose difficulty lies in a requested band: a random slide walk, then hill climbing.
#include "tools/mazegen/MazeGenerator.h"

#include "tools/mazerules/MazeBoard.h"

#include <algorithm>

namespace maze {

uint32_t PlanRandom::next() {
    // PCG-style step: 64-bit LCG with an xorshift-rotate output, identical everywhere.
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t xorshifted = static_cast<uint32_t>(((m_state >> 18u) ^ m_state) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(m_state >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int PlanRandom::below(int n) {
    return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n));
}

bool isEverySpecialUsed(const MazeMap& map, const std::vector<MazeStep>& solution) {
    const MazeBoard board = replaySteps(map, solution);
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const int type = map.cells[i].type;
        if ((type == kTeleport || type == kDouble || type == kJumpPad) &&
            board.getType(static_cast<int>(i)) != kFlipped) {
            return false;
        }
    }
    return true;
}

namespace {

constexpr int kUnknown = -1;

int pickBlocker(PlanRandom& random) { return random.chance(65) ? kEmpty : kSolid; }

// A random sequence of slides over unknown places; every slide stops at the edge, at a visited
// place or in front of a place made a blocker for it, so the walk is a winning record of the map.
MazeMap walkOnce(int width, int height, PlanRandom& random) {
    MazeMap map;
    map.width = width;
    map.height = height;
    std::vector<int> grid(static_cast<size_t>(width * height), kUnknown);
    int column = random.below(width);
    int row = random.below(height);
    grid[static_cast<size_t>(map.getIndex(column, row))] = kFloor;
    const int wanted = width * height * (55 + random.below(25)) / 100;
    int floors = 1;
    struct Slide { Direction d; int length; };
    while (floors < wanted) {
        std::vector<Slide> slides;
        for (Direction d : {kUp, kDown, kLeft, kRight}) {
            for (int length = 1;; ++length) {
                const int c = column + getColumnStep(d) * length;
                const int r = row + getRowStep(d) * length;
                if (!map.isInside(c, r) || grid[static_cast<size_t>(map.getIndex(c, r))] != kUnknown) {
                    break;
                }
                // Whatever lies beyond stops the slide: the edge, a visited (flipped) floor, a
                // blocker, or an unknown place that becomes a blocker when this slide is taken.
                slides.push_back({d, length});
            }
        }
        if (slides.empty()) {
            break;
        }
        const Slide slide = slides[static_cast<size_t>(random.below(static_cast<int>(slides.size())))];
        for (int step = 1; step <= slide.length; ++step) {
            column += getColumnStep(slide.d);
            row += getRowStep(slide.d);
            grid[static_cast<size_t>(map.getIndex(column, row))] = kFloor;
            ++floors;
        }
        const int nc = column + getColumnStep(slide.d);
        const int nr = row + getRowStep(slide.d);
        if (map.isInside(nc, nr) && grid[static_cast<size_t>(map.getIndex(nc, nr))] == kUnknown) {
            grid[static_cast<size_t>(map.getIndex(nc, nr))] = pickBlocker(random);
        }
    }
    map.cells.resize(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        map.cells[i].type = grid[i] == kUnknown ? pickBlocker(random) : grid[i];
    }
    return map;
}

// Most walks get stuck early; the longest of several makes a fuller board to climb from.
MazeMap walkMap(int width, int height, PlanRandom& random) {
    constexpr int kWalks = 12;
    MazeMap best;
    for (int walk = 0; walk < kWalks; ++walk) {
        MazeMap map = walkOnce(width, height, random);
        if (walk == 0 || map.countType(kFloor) > best.countType(kFloor)) {
            best = map;
        }
    }
    return best;
}

struct Evaluation {
    bool fits = false;     // sound, specials used, difficulty at most the band's top
    SolveResult solve;
};

Evaluation evaluate(const MazeMap& map, const LevelPlan& plan, size_t maxStates) {
    Evaluation e;
    SolveOptions options;
    options.maxStates = maxStates;
    e.solve = solveMap(map, options);
    e.fits = e.solve.isSound() && e.solve.difficulty <= plan.maxDifficulty &&
             isEverySpecialUsed(map, e.solve.solution);
    return e;
}

int countSpecial(const MazeMap& map, int type) { return map.countType(type); }

int nextCarryProp(const MazeMap& map) {
    int prop = 0;
    for (const MazeCell& cell : map.cells) {
        if (cell.type == kTeleport) {
            prop = std::max(prop, cell.carryProp + 1);
        }
    }
    return prop;
}

int randomPlaceOf(const MazeMap& map, PlanRandom& random, bool (*accept)(int type)) {
    std::vector<int> places;
    for (size_t i = 0; i < map.cells.size(); ++i) {
        if (accept(map.cells[i].type)) {
            places.push_back(static_cast<int>(i));
        }
    }
    return places.empty() ? -1 : places[static_cast<size_t>(random.below(static_cast<int>(places.size())))];
}

bool isPlain(int type) { return type == kFloor || type == kEmpty || type == kSolid; }
bool isBlocker(int type) { return type == kEmpty || type == kSolid; }
bool isSpecialCell(int type) { return type == kTeleport || type == kDouble || type == kJumpPad; }

// One random change that keeps the plan's count of special cells once it is reached.
MazeMap mutate(const MazeMap& map, const LevelPlan& plan, PlanRandom& random) {
    MazeMap out = map;
    auto set = [&out](int index, int type, int prop = -1) {
        if (index >= 0) {
            out.cells[static_cast<size_t>(index)].type = type;
            out.cells[static_cast<size_t>(index)].carryProp = prop;
        }
    };
    const int doublesMissing = plan.doubles - countSpecial(map, kDouble);
    const int padsMissing = plan.jumpPads - countSpecial(map, kJumpPad);
    const int pairsMissing = plan.teleportPairs - countSpecial(map, kTeleport) / 2;
    if (doublesMissing > 0) {
        set(randomPlaceOf(out, random, [](int t) { return t == kFloor; }), kDouble);
        return out;
    }
    if (padsMissing > 0) {
        set(randomPlaceOf(out, random, isPlain), kJumpPad);
        return out;
    }
    if (pairsMissing > 0) {
        const int prop = nextCarryProp(out);
        set(randomPlaceOf(out, random, isPlain), kTeleport, prop);
        set(randomPlaceOf(out, random, isPlain), kTeleport, prop);
        return out;
    }
    switch (random.below(6)) {
    case 0: // a floor becomes a blocker
        set(randomPlaceOf(out, random, [](int t) { return t == kFloor; }), pickBlocker(random));
        break;
    case 1: // a blocker becomes a floor
        set(randomPlaceOf(out, random, isBlocker), kFloor);
        break;
    case 2: { // an empty place becomes solid or back: it changes where jumps can land
        const int index = randomPlaceOf(out, random, isBlocker);
        if (index >= 0) {
            set(index, out.cells[static_cast<size_t>(index)].type == kEmpty ? kSolid : kEmpty);
        }
        break;
    }
    case 3: { // a special cell moves to a plain place (a teleport keeps its carry prop)
        const int from = randomPlaceOf(out, random, isSpecialCell);
        const int to = randomPlaceOf(out, random, isPlain);
        if (from >= 0 && to >= 0) {
            const MazeCell moved = out.cells[static_cast<size_t>(from)];
            set(from, random.chance(50) ? kFloor : pickBlocker(random));
            set(to, moved.type, moved.carryProp);
        }
        break;
    }
    default: { // two neighbouring plain places swap
        const int a = randomPlaceOf(out, random, isPlain);
        if (a >= 0) {
            const int column = a % out.width + (random.chance(50) ? 1 : 0);
            const int row = a / out.width + (column == a % out.width ? 1 : 0);
            if (out.isInside(column, row)) {
                std::swap(out.cells[static_cast<size_t>(a)], out.cells[static_cast<size_t>(out.getIndex(column, row))]);
            }
        }
        break;
    }
    }
    return out;
}

bool hasPlannedCells(const MazeMap& map, const LevelPlan& plan) {
    return countSpecial(map, kDouble) == plan.doubles && countSpecial(map, kJumpPad) == plan.jumpPads &&
           countSpecial(map, kTeleport) == 2 * plan.teleportPairs;
}

bool isTaken(const MazeMap& map, const std::vector<MazeMap>& taken) {
    const MazeMap canonical = getCanonicalMap(map);
    return std::find(taken.begin(), taken.end(), canonical) != taken.end();
}

} // namespace

bool generateLevel(const LevelPlan& plan, const std::vector<MazeMap>& taken, PlanRandom& random,
                   const GenerateOptions& options, GeneratedLevel& out) {
    bool found = false;
    double bestDistance = 1e18;
    const double target = (plan.minDifficulty + std::min(plan.maxDifficulty, plan.minDifficulty + 50.0)) / 2;
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        MazeMap current = walkMap(plan.width, plan.height, random);
        Evaluation here = evaluate(current, plan, options.maxStates);
        if (!here.fits) {
            continue; // the walk itself always wins; a too hard walk is dropped
        }
        for (int step = 0; step < options.climbSteps; ++step) {
            MazeMap candidate = mutate(current, plan, random);
            const bool planned = hasPlannedCells(candidate, plan);
            Evaluation there = evaluate(candidate, plan, options.maxStates);
            if (!there.fits) {
                continue;
            }
            // Special cells are placed first; after that the climb goes toward harder maps.
            const bool wasPlanned = hasPlannedCells(current, plan);
            if ((planned && !wasPlanned) || (planned == wasPlanned &&
                                             there.solve.difficulty >= here.solve.difficulty)) {
                current = candidate;
                here = there;
            }
            if (planned && here.solve.difficulty >= target) {
                break;
            }
        }
        if (!hasPlannedCells(current, plan) || here.solve.difficulty < plan.minDifficulty ||
            isTaken(current, taken)) {
            continue;
        }
        const double distance = std::abs(here.solve.difficulty - target);
        if (distance < bestDistance) {
            bestDistance = distance;
            out.map = current;
            out.solve = here.solve;
            found = true;
            if (distance < 0.25) {
                break;
            }
        }
    }
    return found;
}

std::vector<LevelPlan> getShippedPlans() {
    // size, doubles, jump pads, teleport pairs, difficulty band (bits)
    struct Row { int w, h, d, j, t; double lo, hi; };
    static const Row rows[] = {
        {4, 4, 0, 0, 0, 1.0, 2.0},  {4, 4, 0, 0, 0, 1.5, 2.5},  {4, 4, 0, 0, 0, 2.0, 3.0},
        {5, 5, 0, 0, 0, 2.5, 3.5},  {5, 5, 0, 0, 0, 3.0, 4.0},  {5, 5, 0, 0, 0, 3.5, 4.5},
        {5, 5, 1, 0, 0, 3.5, 4.5},  {5, 5, 1, 0, 0, 4.0, 5.0},  {6, 6, 1, 0, 0, 4.5, 5.5},
        {6, 6, 2, 0, 0, 5.0, 6.0},  {6, 6, 2, 0, 0, 5.5, 6.5},
        {6, 6, 0, 1, 0, 5.5, 6.5},  {6, 6, 0, 1, 0, 6.0, 7.0},  {6, 6, 1, 1, 0, 6.5, 7.5},
        {7, 7, 0, 2, 0, 7.0, 8.0},  {7, 7, 1, 2, 0, 7.5, 8.5},
        {6, 6, 0, 0, 1, 7.5, 8.5},  {7, 7, 0, 0, 1, 8.0, 9.0},  {7, 7, 1, 0, 1, 8.5, 9.5},
        {7, 7, 0, 1, 1, 9.0, 10.0}, {7, 7, 1, 1, 1, 9.5, 10.5},
        {7, 7, 2, 1, 1, 10.0, 11.0}, {7, 7, 1, 2, 1, 10.5, 11.5}, {7, 7, 1, 1, 2, 11.0, 12.0},
        {8, 8, 1, 1, 1, 11.5, 12.5}, {8, 8, 2, 1, 1, 12.0, 13.0}, {8, 8, 1, 2, 1, 12.5, 13.5},
        {8, 8, 2, 2, 1, 13.0, 14.0}, {8, 8, 1, 1, 2, 13.5, 14.5}, {8, 8, 2, 2, 2, 14.0, 15.0},
        {8, 8, 3, 2, 2, 14.5, 15.5}, {8, 8, 2, 3, 2, 15.0, 16.0},
        {9, 9, 2, 3, 2, 15.5, 16.5}, {9, 9, 3, 3, 3, 16.0, 17.0},
    };
    std::vector<LevelPlan> plans;
    for (const Row& row : rows) {
        LevelPlan plan;
        plan.width = row.w;
        plan.height = row.h;
        plan.doubles = row.d;
        plan.jumpPads = row.j;
        plan.teleportPairs = row.t;
        plan.minDifficulty = row.lo;
        plan.maxDifficulty = row.hi;
        plans.push_back(plan);
    }
    return plans;
}

} // namespace maze
