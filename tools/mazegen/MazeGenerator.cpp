// Makes maze maps of a requested size and cell mix whose every reachable case is defined, that can
// be won, and whose difficulty lies in a requested band: a random slide walk, then hill climbing.
#include "tools/mazegen/MazeGenerator.h"

#include "tools/mazerules/MazeBoard.h"
#include "tools/mazerules/MazeRecordShape.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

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

bool LookAlikes::isTaken(const MazeMap& map, const std::vector<MazeStep>& record) const {
    const MazeMap canonical = getCanonicalMap(map);
    if (std::find(maps.begin(), maps.end(), canonical) != maps.end()) {
        return true;
    }
    const std::string shape = getCanonicalMoveString(record);
    return std::find(moveShapes.begin(), moveShapes.end(), shape) != moveShapes.end();
}

void LookAlikes::add(const MazeMap& map, const std::vector<MazeStep>& record) {
    maps.push_back(getCanonicalMap(map));
    moveShapes.push_back(getCanonicalMoveString(record));
}

bool isFrameValid(const LevelPlan& plan) {
    if (plan.frame.empty()) {
        return true;
    }
    if (static_cast<int>(plan.frame.size()) != plan.height) {
        return false;
    }
    int free = 0;
    for (const std::string& row : plan.frame) {
        if (static_cast<int>(row.size()) != plan.width) {
            return false;
        }
        for (char ch : row) {
            if (ch == '.') {
                ++free;
            } else if (ch != '0' && ch != '3' && ch != '8') {
                return false;
            }
        }
    }
    return free >= plan.width * plan.height / 3;
}

namespace {

constexpr int kUnknown = -1;

// What one attempt works with: the plan, which places the set piece fixes, its own numbers.
struct Attempt {
    const LevelPlan& plan;
    const std::vector<int>& fixed; // per place: the kept blocker type, or kUnknown when free
    PlanRandom random;

    bool isFixed(int index) const { return fixed[static_cast<size_t>(index)] != kUnknown; }

    int pickBlocker() {
        if (random.chance(65)) {
            return kEmpty;
        }
        return plan.altSolids && random.chance(50) ? kSolidAlt : kSolid;
    }
};

std::vector<int> getFixedPlaces(const LevelPlan& plan) {
    std::vector<int> fixed(static_cast<size_t>(plan.width * plan.height), kUnknown);
    if (plan.frame.empty()) {
        return fixed;
    }
    for (int row = 0; row < plan.height; ++row) {
        for (int column = 0; column < plan.width; ++column) {
            const char ch = plan.frame[static_cast<size_t>(row)][static_cast<size_t>(column)];
            if (ch != '.') {
                fixed[static_cast<size_t>(row * plan.width + column)] = ch - '0';
            }
        }
    }
    return fixed;
}

// A random sequence of slides over unknown places; every slide stops at the edge, at a visited
// place or in front of a place made a blocker for it, so the walk is a winning record of the map.
// The blockers of a set piece stand from the start and stop slides like any other.
MazeMap walkOnce(Attempt& attempt) {
    const int width = attempt.plan.width;
    const int height = attempt.plan.height;
    MazeMap map;
    map.width = width;
    map.height = height;
    std::vector<int> grid = attempt.fixed;
    std::vector<int> freePlaces;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i] == kUnknown) {
            freePlaces.push_back(static_cast<int>(i));
        }
    }
    const int first = freePlaces[static_cast<size_t>(attempt.random.below(static_cast<int>(freePlaces.size())))];
    int column = first % width;
    int row = first / width;
    grid[static_cast<size_t>(first)] = kFloor;
    const int wanted = static_cast<int>(freePlaces.size()) * (55 + attempt.random.below(25)) / 100;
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
        const Slide slide = slides[static_cast<size_t>(attempt.random.below(static_cast<int>(slides.size())))];
        for (int step = 1; step <= slide.length; ++step) {
            column += getColumnStep(slide.d);
            row += getRowStep(slide.d);
            grid[static_cast<size_t>(map.getIndex(column, row))] = kFloor;
            ++floors;
        }
        const int nc = column + getColumnStep(slide.d);
        const int nr = row + getRowStep(slide.d);
        if (map.isInside(nc, nr) && grid[static_cast<size_t>(map.getIndex(nc, nr))] == kUnknown) {
            grid[static_cast<size_t>(map.getIndex(nc, nr))] = attempt.pickBlocker();
        }
    }
    map.cells.resize(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        map.cells[i].type = grid[i] == kUnknown ? attempt.pickBlocker() : grid[i];
    }
    return map;
}

// Most walks get stuck early; the longest of several makes a fuller board to climb from.
MazeMap walkMap(Attempt& attempt) {
    constexpr int kWalks = 12;
    MazeMap best;
    for (int walk = 0; walk < kWalks; ++walk) {
        MazeMap map = walkOnce(attempt);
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
    options.measureVariety = false; // measured once, on the map that is kept
    e.solve = solveMap(map, options);
    e.fits = e.solve.isSound() && e.solve.difficulty <= plan.maxDifficulty &&
             isEverySpecialUsed(map, e.solve.solution);
    return e;
}

int nextCarryProp(const MazeMap& map) {
    int prop = 0;
    for (const MazeCell& cell : map.cells) {
        if (cell.type == kTeleport) {
            prop = std::max(prop, cell.carryProp + 1);
        }
    }
    return prop;
}

bool isPlain(int type) { return type == kFloor || type == kEmpty || type == kSolid || type == kSolidAlt; }
bool isBlocker(int type) { return type == kEmpty || type == kSolid || type == kSolidAlt; }
bool isSpecialCell(int type) { return type == kTeleport || type == kDouble || type == kJumpPad; }

// A random free place (not fixed by the set piece) whose type `accept` takes; -1 when none.
int randomPlaceOf(const MazeMap& map, Attempt& attempt, bool (*accept)(int type)) {
    std::vector<int> places;
    for (size_t i = 0; i < map.cells.size(); ++i) {
        if (!attempt.isFixed(static_cast<int>(i)) && accept(map.cells[i].type)) {
            places.push_back(static_cast<int>(i));
        }
    }
    return places.empty() ? -1
                          : places[static_cast<size_t>(attempt.random.below(static_cast<int>(places.size())))];
}

// One random change that keeps the plan's count of special cells once it is reached.
MazeMap mutate(const MazeMap& map, Attempt& attempt) {
    const LevelPlan& plan = attempt.plan;
    MazeMap out = map;
    auto set = [&out](int index, int type, int prop = -1) {
        if (index >= 0) {
            out.cells[static_cast<size_t>(index)].type = type;
            out.cells[static_cast<size_t>(index)].carryProp = prop;
        }
    };
    const int doublesMissing = plan.doubles - map.countType(kDouble);
    const int padsMissing = plan.jumpPads - map.countType(kJumpPad);
    const int pairsMissing = plan.teleportPairs - map.countType(kTeleport) / 2;
    if (doublesMissing > 0) {
        set(randomPlaceOf(out, attempt, [](int t) { return t == kFloor; }), kDouble);
        return out;
    }
    if (padsMissing > 0) {
        set(randomPlaceOf(out, attempt, isPlain), kJumpPad);
        return out;
    }
    if (pairsMissing > 0) {
        const int prop = nextCarryProp(out);
        set(randomPlaceOf(out, attempt, isPlain), kTeleport, prop);
        set(randomPlaceOf(out, attempt, isPlain), kTeleport, prop);
        return out;
    }
    switch (attempt.random.below(6)) {
    case 0: // a floor becomes a blocker
        set(randomPlaceOf(out, attempt, [](int t) { return t == kFloor; }), attempt.pickBlocker());
        break;
    case 1: // a blocker becomes a floor
        set(randomPlaceOf(out, attempt, isBlocker), kFloor);
        break;
    case 2: { // an empty place becomes solid or back: it changes where jumps can land
        const int index = randomPlaceOf(out, attempt, isBlocker);
        if (index >= 0) {
            const int solid = plan.altSolids && attempt.random.chance(50) ? kSolidAlt : kSolid;
            set(index, out.cells[static_cast<size_t>(index)].type == kEmpty ? solid : kEmpty);
        }
        break;
    }
    case 3: { // a special cell moves to a plain place (a teleport keeps its carry prop)
        const int from = randomPlaceOf(out, attempt, isSpecialCell);
        const int to = randomPlaceOf(out, attempt, isPlain);
        if (from >= 0 && to >= 0) {
            const MazeCell moved = out.cells[static_cast<size_t>(from)];
            set(from, attempt.random.chance(50) ? kFloor : attempt.pickBlocker());
            set(to, moved.type, moved.carryProp);
        }
        break;
    }
    default: { // two neighbouring plain places swap
        const int a = randomPlaceOf(out, attempt, isPlain);
        if (a >= 0) {
            const int column = a % out.width + (attempt.random.chance(50) ? 1 : 0);
            const int row = a / out.width + (column == a % out.width ? 1 : 0);
            if (out.isInside(column, row) && !attempt.isFixed(out.getIndex(column, row))) {
                std::swap(out.cells[static_cast<size_t>(a)], out.cells[static_cast<size_t>(out.getIndex(column, row))]);
            }
        }
        break;
    }
    }
    return out;
}

bool hasPlannedCells(const MazeMap& map, const LevelPlan& plan) {
    return map.countType(kDouble) == plan.doubles && map.countType(kJumpPad) == plan.jumpPads &&
           map.countType(kTeleport) == 2 * plan.teleportPairs;
}

double getTarget(const LevelPlan& plan) {
    return (plan.minDifficulty + std::min(plan.maxDifficulty, plan.minDifficulty + 50.0)) / 2;
}

// One walk and its climb; `found` when it ends with the planned cells, in the band, unlike
// every taken level.
struct AttemptResult {
    bool found = false;
    MazeMap map;
    SolveResult solve;
};

AttemptResult climb(const LevelPlan& plan, const std::vector<int>& fixed, uint64_t seed, const LookAlikes& taken,
                    const GenerateOptions& options) {
    Attempt attempt{plan, fixed, PlanRandom(seed)};
    AttemptResult result;
    const double target = getTarget(plan);
    MazeMap current = walkMap(attempt);
    Evaluation here = evaluate(current, plan, options.maxStates);
    if (!here.fits) {
        return result; // the walk itself always wins; a too hard walk is dropped
    }
    for (int step = 0; step < options.climbSteps; ++step) {
        MazeMap candidate = mutate(current, attempt);
        const bool planned = hasPlannedCells(candidate, plan);
        Evaluation there = evaluate(candidate, plan, options.maxStates);
        if (!there.fits) {
            continue;
        }
        // Special cells are placed first; after that the climb goes toward harder maps.
        const bool wasPlanned = hasPlannedCells(current, plan);
        if ((planned && !wasPlanned) ||
            (planned == wasPlanned && there.solve.difficulty >= here.solve.difficulty)) {
            current = candidate;
            here = there;
        }
        if (planned && here.solve.difficulty >= target) {
            break;
        }
    }
    if (!hasPlannedCells(current, plan) || here.solve.difficulty < plan.minDifficulty ||
        taken.isTaken(current, here.solve.solution)) {
        return result;
    }
    result.found = true;
    result.map = current;
    result.solve = here.solve;
    return result;
}

// Climbs attempts [first, last) on `threads` workers; each result lands at its own index.
void climbBatch(const LevelPlan& plan, const std::vector<int>& fixed, const std::vector<uint64_t>& seeds,
                size_t first, size_t last, const LookAlikes& taken, const GenerateOptions& options,
                std::vector<AttemptResult>& results) {
    std::atomic<size_t> next{first};
    auto work = [&]() {
        for (size_t i = next++; i < last; i = next++) {
            results[i] = climb(plan, fixed, seeds[i], taken, options);
        }
    };
    const int workers = std::max(1, std::min(options.threads, static_cast<int>(last - first)));
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

} // namespace

bool generateLevel(const LevelPlan& plan, const std::vector<MazeMap>& taken, PlanRandom& random,
                   const GenerateOptions& options, GeneratedLevel& out) {
    LookAlikes lookAlikes;
    lookAlikes.maps = taken;
    return generateUnlikeLevel(plan, lookAlikes, random, options, out);
}

bool generateUnlikeLevel(const LevelPlan& plan, const LookAlikes& taken, PlanRandom& random,
                   const GenerateOptions& options, GeneratedLevel& out) {
    if (plan.width < 1 || plan.height < 1 || !isFrameValid(plan) || options.attempts < 1) {
        return false;
    }
    const std::vector<int> fixed = getFixedPlaces(plan);
    // Each attempt has its own numbers, drawn up front, and batches are judged in attempt order:
    // the level comes out the same whatever the number of threads.
    std::vector<uint64_t> seeds;
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        seeds.push_back((static_cast<uint64_t>(random.next()) << 32) | random.next());
    }
    constexpr size_t kBatch = 8;
    const double target = getTarget(plan);
    std::vector<AttemptResult> results(seeds.size());
    bool found = false;
    double bestDistance = 1e18;
    for (size_t first = 0; first < seeds.size(); first += kBatch) {
        const size_t last = std::min(seeds.size(), first + kBatch);
        climbBatch(plan, fixed, seeds, first, last, taken, options, results);
        for (size_t i = first; i < last; ++i) {
            if (!results[i].found) {
                continue;
            }
            const double distance = std::abs(results[i].solve.difficulty - target);
            if (distance < bestDistance) {
                bestDistance = distance;
                out.map = results[i].map;
                out.solve = results[i].solve;
                found = true;
            }
        }
        if (found && bestDistance < options.closeEnough) {
            break;
        }
    }
    if (found) {
        out.solve = solveMap(out.map); // the kept map, measured in full
    }
    return found;
}

double getCurveTarget(int level) {
    // 16.4 bits at level 33, then a climb of 0.18 bits a level that halves every 17 levels:
    // about 20.8 bits at level 119. Harder boards of 10 x 10 take the search past what the build
    // can prove in its budget, so the curve levels out below that.
    constexpr double kStart = 16.4;
    constexpr double kRise = 4.5;
    constexpr double kScale = 25.0;
    return kStart + kRise * (1.0 - std::exp(-(level - 33) / kScale));
}

namespace {

// Hand-drawn set pieces: the blockers they keep ('0' empty, '3' or '8' solid) and '.' for the
// places the generator fills. They break up the run of free boards with a shape to play around.
struct SetPiece {
    const char* name;
    std::vector<std::string> rows;
};

const SetPiece& getSetPiece(int n) {
    static const SetPiece pieces[] = {
        {"ring", {"..........", "..........", "..333333..", "..3....3..", "..3.00.3..", "..3.00.3..",
                  "..3....3..", "..33..33..", "..........", ".........."}},
        {"cross", {".........", ".........", "....0....", "....0....", "..00000..", "....0....",
                   "....0....", ".........", "........."}},
        {"four rooms", {"....3.....", "....3.....", "..........", "....3.....", "33.333.333", "....3.....",
                        "..........", "....3.....", "....3.....", "....3....."}},
        {"spiral", {".........", ".3333333.", ".3.....3.", ".3.333.3.", ".3.3...3.", ".3.3.333.",
                    ".3.3.....", ".3.33333.", "........."}},
        {"heart", {"0000..0000", "000....000", "00......00", "0........0", "..........", "..........",
                   "..........", "....00....", "0..0000..0", "0000000000"}},
        {"diagonal", {"8.........", ".8........", "..8.......", "...8......", "..........", "..........",
                      "......8...", ".......8..", "........8.", ".........8"}},
        {"islands", {".........", ".00...00.", ".00...00.", ".........", "....3....", ".........",
                     ".00...00.", ".00...00.", "........."}},
        {"comb", {"..........", ".3.3.3.3.3", ".3.3.3.3.3", "..........", "..........", "..........",
                  "..........", "3.3.3.3.3.", "3.3.3.3.3.", ".........."}},
    };
    return pieces[n];
}

} // namespace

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
    // From level 34: the mixes take turns (no two neighbours alike, a single-kind board now and
    // then), most boards are 10 x 10 with a 9 x 9 one every fifth level, and every eleventh level
    // is a set piece of its own size.
    struct Mix { int d, j, t; };
    static const Mix mixes[] = {
        {2, 2, 2}, {4, 1, 1}, {1, 3, 2}, {5, 0, 0}, {3, 2, 1}, {2, 1, 3}, {3, 3, 2},
        {4, 2, 1}, {0, 4, 0}, {1, 2, 3}, {3, 1, 2}, {2, 3, 1}, {0, 0, 3}, {4, 2, 2},
    };
    constexpr int kMixes = static_cast<int>(sizeof(mixes) / sizeof(mixes[0]));
    constexpr int kLastLevel = 119;
    int piece = 0;
    for (int level = static_cast<int>(plans.size()); level <= kLastLevel; ++level) {
        const int n = level - 34;
        const Mix& mix = mixes[n % kMixes];
        LevelPlan plan;
        // The step up to 10 x 10 comes after a few 9 x 9 boards.
        plan.width = plan.height = n < 4 || n % 5 == 2 ? 9 : 10;
        plan.doubles = mix.d;
        plan.jumpPads = mix.j;
        plan.teleportPairs = mix.t;
        plan.altSolids = n % 4 == 2;
        if (n % 11 == 5 && piece < 8) {
            const SetPiece& setPiece = getSetPiece(piece++);
            plan.frame = setPiece.rows;
            plan.pieceName = setPiece.name;
            plan.width = static_cast<int>(setPiece.rows[0].size());
            plan.height = static_cast<int>(setPiece.rows.size());
        }
        const double target = getCurveTarget(level);
        plan.minDifficulty = target - 0.45;
        plan.maxDifficulty = target + 0.45;
        plans.push_back(plan);
    }
    return plans;
}

} // namespace maze
