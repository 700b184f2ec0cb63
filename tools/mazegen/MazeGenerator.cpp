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
    // Where the current map's record lands, each with the direction of its move: special cells
    // put there are met by the record, so far more of them keep every special cell in use.
    std::vector<std::pair<int, Direction>> recordLandings;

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
// The walk also plants the plan's special cells where its own moves meet them, so its record
// uses every one: a double where a slide crosses a floor it turned before (when no slide has
// stopped in front of that floor since), a jump pad inside the board with the landing two places
// on, and a teleport pair that ends a slide and carries the walk to another unknown place.
class Walk {
public:
    explicit Walk(Attempt& attempt)
        : m_attempt(&attempt), m_width(attempt.plan.width), m_height(attempt.plan.height),
          m_grid(attempt.fixed), m_stopper(m_grid.size(), false), m_carried(m_grid.size(), false),
          m_solidOnly(m_grid.size(), false),
          m_carryProps(m_grid.size(), -1) {}

    /// The start, on a random free place, and how many floors the walk is to turn.
    void begin() {
        std::vector<int> freePlaces;
        for (size_t i = 0; i < m_grid.size(); ++i) {
            if (m_grid[i] == kUnknown) {
                freePlaces.push_back(static_cast<int>(i));
            }
        }
        const int first = freePlaces[static_cast<size_t>(random().below(static_cast<int>(freePlaces.size())))];
        m_current = first;
        m_start = first;
        m_grid[static_cast<size_t>(first)] = kFloor;
        m_wanted = static_cast<int>(freePlaces.size()) * (55 + random().below(25)) / 100;
        m_floors = 1;
        m_record.assign(1, {first, kStartCode});
    }

    /// The walk's own moves, start step first: a winning record of the map it leaves.
    const std::vector<MazeStep>& getRecord() const { return m_record; }

    /// One move of the walk; false when it is done (enough floors, or stuck).
    bool step() {
        if (m_floors >= m_wanted) {
            return false;
        }
        std::vector<Option> options = getSlides();
        std::vector<Option> specials = getSpecialMoves();
        if (options.empty() && specials.empty()) {
            return false;
        }
        const bool special = !specials.empty() && (options.empty() || random().chance(35));
        const std::vector<Option>& pool = special ? specials : options;
        const Option& option = pool[static_cast<size_t>(random().below(static_cast<int>(pool.size())))];
        m_record.push_back({m_current, option.d});
        m_floors += take(option);
        return true;
    }

    /// The map the walk leaves behind: every place it did not reach becomes a blocker.
    MazeMap finish() {
        MazeMap map;
        map.width = m_width;
        map.height = m_height;
        map.cells.resize(m_grid.size());
        for (size_t i = 0; i < m_grid.size(); ++i) {
            const int type = m_grid[i];
            map.cells[i].type = type == kUnknown ? blockerFor(static_cast<int>(i)) : type;
            map.cells[i].carryProp = type == kTeleport ? m_carryProps[i] : -1;
        }
        return map;
    }

private:
    enum class Kind { kSlide, kCross, kJump, kTeleport };
    struct Option {
        Kind kind = Kind::kSlide;
        Direction d = kUp;
        int length = 0;  // places hopped onto in direction d (the crossed floor included)
        int target = -1; // the crossed floor, the pad or the first teleport
        int partner = -1;
    };

    PlanRandom& random() { return m_attempt->random; }
    int at(int column, int row) const { return m_grid[static_cast<size_t>(row * m_width + column)]; }
    bool isInside(int column, int row) const { return column >= 0 && column < m_width && row >= 0 && row < m_height; }
    bool isUnknown(int column, int row) const { return isInside(column, row) && at(column, row) == kUnknown; }
    int index(int column, int row) const { return row * m_width + column; }
    int column(int place) const { return place % m_width; }
    int row(int place) const { return place / m_width; }

    int blockerFor(int place) {
        const int blocker = m_attempt->pickBlocker();
        return blocker == kEmpty && m_solidOnly[static_cast<size_t>(place)] ? kSolid : blocker;
    }

    // Ordinary slides over unknown places, and slides through one floor turned before that can
    // become a double (its first visit left it walkable, so nothing may have stopped before it).
    std::vector<Option> getSlides() const {
        std::vector<Option> options;
        const bool wantDouble = m_doubles < m_attempt->plan.doubles;
        for (Direction d : {kUp, kDown, kLeft, kRight}) {
            int c = column(m_current), r = row(m_current);
            int length = 0;
            while (isUnknown(c + getColumnStep(d), r + getRowStep(d))) {
                c += getColumnStep(d);
                r += getRowStep(d);
                options.push_back({Kind::kSlide, d, ++length, -1, -1});
            }
            const int xc = c + getColumnStep(d), xr = r + getRowStep(d);
            if (!wantDouble || !isInside(xc, xr)) {
                continue;
            }
            const int x = index(xc, xr);
            if (at(xc, xr) != kFloor || x == m_start || m_stopper[static_cast<size_t>(x)] ||
                m_carried[static_cast<size_t>(x)] || x == m_current) {
                continue;
            }
            options.push_back({Kind::kCross, d, length + 1, x, -1}); // and rest on the double
            int bc = xc, br = xr, beyond = length + 1;
            while (isUnknown(bc + getColumnStep(d), br + getRowStep(d))) {
                bc += getColumnStep(d);
                br += getRowStep(d);
                options.push_back({Kind::kCross, d, ++beyond, x, -1});
            }
        }
        return options;
    }

    // True when a pad at (c, r), taken from some side, would land on an empty place.
    bool hasEmptyLanding(int c, int r) const {
        for (Direction d : {kUp, kDown, kLeft, kRight}) {
            const int lc = c + 2 * getColumnStep(d), lr = r + 2 * getRowStep(d);
            if (isInside(lc, lr) && at(lc, lr) == kEmpty) {
                return true;
            }
        }
        return false;
    }

    // Slides that end on a jump pad (inside the board, landing two places on) or a teleport.
    std::vector<Option> getSpecialMoves() const {
        std::vector<Option> options;
        const bool wantPad = m_pads < m_attempt->plan.jumpPads;
        const bool wantPair = m_pairs < m_attempt->plan.teleportPairs;
        if (!wantPad && !wantPair) {
            return options;
        }
        std::vector<int> unknown;
        for (size_t i = 0; i < m_grid.size(); ++i) {
            if (m_grid[i] == kUnknown) {
                unknown.push_back(static_cast<int>(i));
            }
        }
        for (Direction d : {kUp, kDown, kLeft, kRight}) {
            int c = column(m_current), r = row(m_current);
            int length = 0;
            while (isUnknown(c + getColumnStep(d), r + getRowStep(d))) {
                c += getColumnStep(d);
                r += getRowStep(d);
                ++length;
                const int place = index(c, r);
                // A pad away from the edge, so that no way onto it has its next place off the board.
                const bool inner = c > 0 && r > 0 && c < m_width - 1 && r < m_height - 1;
                if (wantPad && inner && isUnknown(c + 2 * getColumnStep(d), r + 2 * getRowStep(d)) &&
                    !hasEmptyLanding(c, r)) {
                    options.push_back({Kind::kJump, d, length, place, index(c + 2 * getColumnStep(d), r + 2 * getRowStep(d))});
                }
                if (wantPair && unknown.size() > static_cast<size_t>(length) + 1) {
                    options.push_back({Kind::kTeleport, d, length, place, -1});
                }
            }
        }
        return options;
    }

    // Carries out the move; returns how many floors (and specials) it turned.
    int take(Option option) {
        const Direction d = option.d;
        int c = column(m_current), r = row(m_current);
        int turned = 0;
        for (int step = 1; step <= option.length; ++step) {
            c += getColumnStep(d);
            r += getRowStep(d);
            const int place = index(c, r);
            if (option.kind == Kind::kCross && place == option.target) {
                m_grid[static_cast<size_t>(place)] = kDouble;
                ++m_doubles;
            } else if (option.kind == Kind::kJump && place == option.target) {
                m_grid[static_cast<size_t>(place)] = kJumpPad;
                ++m_pads;
                // Whatever way the pad is taken, its landing must not be an empty place.
                for (Direction other : {kUp, kDown, kLeft, kRight}) {
                    const int lc = c + 2 * getColumnStep(other), lr = r + 2 * getRowStep(other);
                    if (isInside(lc, lr)) {
                        m_solidOnly[static_cast<size_t>(index(lc, lr))] = true;
                    }
                }
                m_grid[static_cast<size_t>(option.partner)] = kFloor;
                m_carried[static_cast<size_t>(option.partner)] = true;
                m_current = option.partner;
                return turned + 2;
            } else if (option.kind == Kind::kTeleport && place == option.target) {
                std::vector<int> unknown;
                for (size_t i = 0; i < m_grid.size(); ++i) {
                    if (m_grid[i] == kUnknown && static_cast<int>(i) != place) {
                        unknown.push_back(static_cast<int>(i));
                    }
                }
                const int partner = unknown[static_cast<size_t>(random().below(static_cast<int>(unknown.size())))];
                m_grid[static_cast<size_t>(place)] = kTeleport;
                m_grid[static_cast<size_t>(partner)] = kTeleport;
                m_carryProps[static_cast<size_t>(place)] = m_pairs;
                m_carryProps[static_cast<size_t>(partner)] = m_pairs;
                m_carried[static_cast<size_t>(partner)] = true;
                ++m_pairs;
                m_current = partner;
                return turned + 2;
            } else {
                m_grid[static_cast<size_t>(place)] = kFloor;
                ++turned;
            }
        }
        m_current = index(c, r);
        // The place ahead stops the slide: an unknown one becomes a blocker, a turned one now
        // stands as a stopper and may not become a double later.
        const int nc = c + getColumnStep(d), nr = r + getRowStep(d);
        if (isInside(nc, nr)) {
            const int ahead = index(nc, nr);
            if (m_grid[static_cast<size_t>(ahead)] == kUnknown) {
                m_grid[static_cast<size_t>(ahead)] = blockerFor(ahead);
            } else {
                m_stopper[static_cast<size_t>(ahead)] = true;
            }
        }
        return turned;
    }

    Attempt* m_attempt;
    int m_width;
    int m_height;
    std::vector<int> m_grid;
    std::vector<bool> m_stopper;   // turned floors that stopped a slide since: no double there
    std::vector<bool> m_carried;   // reached by a jump or a teleport: turned at once, no double there
    std::vector<bool> m_solidOnly; // landings of pads: a blocker there is solid, never empty
    std::vector<int> m_carryProps;
    int m_current = -1;
    int m_start = -1;
    int m_doubles = 0;
    int m_pads = 0;
    int m_pairs = 0;
    int m_floors = 0;
    int m_wanted = 0;
    std::vector<MazeStep> m_record;
};

int countSpecials(const MazeMap& map) {
    return map.countType(kDouble) + map.countType(kJumpPad) + map.countType(kTeleport);
}

// The bits a random player needs to follow the walk's own record on its map: the start among
// every floor, then one of the moves open at each rest. The map's difficulty is at most this
// (other wins only make it easier), and it costs no search, so many walks can be weighed.
double getRecordBits(const MazeMap& map, const std::vector<MazeStep>& record) {
    MazeBoard board(map);
    double bits = std::log2(static_cast<double>(std::max(1, map.countType(kFloor))));
    for (const MazeStep& step : record) {
        if (step.code != kStartCode) {
            bits += std::log2(static_cast<double>(std::max<size_t>(1, board.getPossibleMoves().size())));
        }
        if (!board.applyStep(step.position, step.code)) {
            return 0.0;
        }
    }
    return board.getStatus() == BoardStatus::kWon ? bits : 0.0;
}

// Most walks get stuck early; the ones with the most special cells planted, then the most bits
// on their own records, make fuller boards to climb from: the best few of many, best first.
std::vector<MazeMap> walkMaps(Attempt& attempt, int walks, size_t keep) {
    std::vector<std::pair<double, MazeMap>> scored;
    for (int walk = 0; walk < walks; ++walk) {
        Walk walker(attempt);
        walker.begin();
        while (walker.step()) {
        }
        MazeMap map = walker.finish();
        const double score = 1000.0 * countSpecials(map) + getRecordBits(map, walker.getRecord());
        scored.emplace_back(score, std::move(map));
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<MazeMap> best;
    for (size_t i = 0; i < scored.size() && i < keep; ++i) {
        best.push_back(std::move(scored[i].second));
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

void noteRecordLandings(const MazeMap& map, const std::vector<MazeStep>& record, Attempt& attempt) {
    attempt.recordLandings.clear();
    MazeBoard board(map);
    for (const MazeStep& step : record) {
        if (!board.applyStep(step.position, step.code)) {
            break;
        }
        if (step.code != kStartCode) {
            for (int landing : board.getLastLandings()) {
                attempt.recordLandings.push_back({landing, static_cast<Direction>(step.code)});
            }
        }
    }
}

// A floor the record slides over where a jump pad would launch it onto a cell (not into an empty
// place, not off the board); -1 when there is none or by chance, to leave room for the unexpected.
int pickPadOnRecord(const MazeMap& map, Attempt& attempt) {
    std::vector<int> places;
    for (const auto& [index, d] : attempt.recordLandings) {
        const int column = index % map.width;
        const int row = index / map.width;
        const int landColumn = column + 2 * getColumnStep(d);
        const int landRow = row + 2 * getRowStep(d);
        if (!attempt.isFixed(index) && map.cells[static_cast<size_t>(index)].type == kFloor &&
            map.isInside(landColumn, landRow) &&
            map.cells[static_cast<size_t>(map.getIndex(landColumn, landRow))].type != kEmpty) {
            places.push_back(index);
        }
    }
    if (places.empty() || attempt.random.chance(25)) {
        return -1;
    }
    return places[static_cast<size_t>(attempt.random.below(static_cast<int>(places.size())))];
}

// A floor the record lands on, for one end of a teleport pair; -1 when there is none or by chance.
int pickFloorOnRecord(const MazeMap& map, Attempt& attempt) {
    std::vector<int> places;
    for (const auto& landing : attempt.recordLandings) {
        if (!attempt.isFixed(landing.first) && map.cells[static_cast<size_t>(landing.first)].type == kFloor) {
            places.push_back(landing.first);
        }
    }
    if (places.empty() || attempt.random.chance(25)) {
        return -1;
    }
    return places[static_cast<size_t>(attempt.random.below(static_cast<int>(places.size())))];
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
        const int onRecord = pickPadOnRecord(out, attempt);
        set(onRecord >= 0 ? onRecord : randomPlaceOf(out, attempt, isPlain), kJumpPad);
        return out;
    }
    if (pairsMissing > 0) {
        const int prop = nextCarryProp(out);
        const int onRecord = pickFloorOnRecord(out, attempt);
        set(onRecord >= 0 ? onRecord : randomPlaceOf(out, attempt, isPlain), kTeleport, prop);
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

// Special cells are placed first; after that the climb goes toward harder maps.
bool isBetter(const MazeMap& candidate, const Evaluation& there, const MazeMap& current, const Evaluation& here,
              const LevelPlan& plan) {
    const bool planned = hasPlannedCells(candidate, plan);
    const bool wasPlanned = hasPlannedCells(current, plan);
    return (planned && !wasPlanned) || (planned == wasPlanned && there.solve.difficulty >= here.solve.difficulty);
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
    Attempt attempt{plan, fixed, PlanRandom(seed), {}};
    AttemptResult result;
    const double target = getTarget(plan);
    // The walk itself always wins, but other ways through its map may reach an undefined case or
    // take the search past its budget: the best walk that fits is climbed from.
    MazeMap current;
    Evaluation here;
    for (MazeMap& walked : walkMaps(attempt, options.walks, options.walksJudged)) {
        here = evaluate(walked, plan, options.maxStates);
        if (here.fits) {
            current = std::move(walked);
            break;
        }
    }
    if (!here.fits) {
        return result;
    }
    noteRecordLandings(current, here.solve.solution, attempt);
    for (int step = 0; step < options.climbSteps; ++step) {
        MazeMap candidate = mutate(current, attempt);
        Evaluation there = evaluate(candidate, plan, options.maxStates);
        if (!there.fits) {
            continue;
        }
        if (isBetter(candidate, there, current, here, plan)) {
            current = candidate;
            here = there;
            noteRecordLandings(current, here.solve.solution, attempt);
        }
        if (hasPlannedCells(current, plan) && here.solve.difficulty >= target) {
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
    // 16.4 bits at level 33, then a climb of 0.04 bits a level that slows to a little over a
    // third of that by level 119 (about 18.6 bits there): every ten levels are clearly harder than
    // the ten before, and the search that proves the hardest ones stays within the build's budget.
    constexpr double kStart = 16.4;
    constexpr double kRise = 3.5;
    constexpr double kScale = 90.0;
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
        {"octagon", {"00.....00", "0.......0", ".........", ".........", ".........", ".........", ".........",
                     "0.......0", "00.....00"}},
        {"heart", {"0000..0000", "000....000", "00......00", "0........0", "..........", "..........",
                   "..........", "....00....", "0..0000..0", "0000000000"}},
        {"diagonal", {"8.........", ".8........", "..8.......", "...8......", "..........", "..........",
                      "......8...", ".......8..", "........8.", ".........8"}},
        {"chevron", {".........", ".8.....8.", "..8...8..", "...8.8...", "....8....", ".........", ".........",
                     ".........", "........."}},
        {"wide chevron", {"..........", ".8......8.", "..8....8..", "...8..8...", "....88....", "..........",
                          "..........", "..........", "..........", ".........."}},
        {"stairs", {"..........", ".3........", ".33.......", "...3......", "....33....", ".....3....",
                    "......33..", ".......3..", "........3.", ".........."}},
        {"towers", {"33......33", "3........3", "..........", "..........", "..........", "..........",
                    "..........", "..........", "3........3", "33......33"}},
        {"hourglass", {"..........", "..0....0..", "...0..0...", "..........", "..........", "..........",
                       "..........", "...0..0...", "..0....0..", ".........."}},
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
    // From level 34: the mixes take turns (no two neighbours alike). Boards are 9 x 9 with a
    // 10 x 10 one every fourth level up to level 59; later levels need the room of 10 x 10 boards
    // to keep climbing (a 9 x 9 one every fourth level up to level 79). Every eighth level from
    // level 38 on is a set piece of its own size, the 9 x 9 ones first.
    struct Mix { int d, j, t; };
    static const Mix mixes[] = {
        {2, 2, 2}, {1, 3, 2}, {2, 3, 1}, {1, 2, 3}, {3, 2, 2}, {2, 3, 3}, {1, 4, 2},
        {3, 3, 1}, {2, 2, 3}, {0, 4, 2}, {3, 1, 2}, {2, 4, 1}, {1, 3, 3}, {0, 3, 3},
    };
    constexpr int kMixes = static_cast<int>(sizeof(mixes) / sizeof(mixes[0]));
    constexpr int kLastLevel = 119;
    static const int pieceOrder[] = {1, 3, 6, 0, 2, 8, 4, 9, 5, 7, 10};
    constexpr int kPieces = static_cast<int>(sizeof(pieceOrder) / sizeof(pieceOrder[0]));
    for (int level = static_cast<int>(plans.size()); level <= kLastLevel; ++level) {
        const int n = level - 34;
        const Mix& mix = mixes[n % kMixes];
        LevelPlan plan;
        const bool large = level < 60 ? n % 4 == 3 : level >= 80 || n % 4 != 1;
        plan.width = plan.height = large ? 10 : 9;
        plan.doubles = mix.d;
        plan.jumpPads = mix.j;
        plan.teleportPairs = mix.t;
        plan.altSolids = n % 4 == 2;
        const int piece = (level - 38) / 8;
        if (level >= 38 && (level - 38) % 8 == 0 && piece < kPieces) {
            const SetPiece& setPiece = getSetPiece(pieceOrder[piece]);
            plan.frame = setPiece.rows;
            plan.pieceName = setPiece.name;
            plan.width = static_cast<int>(setPiece.rows[0].size());
            plan.height = static_cast<int>(setPiece.rows.size());
        }
        // Narrow bands around a rising aim: the floor of each band stays above the band before
        // it, and the tens of levels stay apart by more than their spread.
        const double target = getCurveTarget(level);
        plan.minDifficulty = target - 0.35;
        plan.maxDifficulty = target + 0.35;
        plans.push_back(plan);
    }
    return plans;
}

} // namespace maze
