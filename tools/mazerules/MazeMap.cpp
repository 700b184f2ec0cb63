// The maze map as the rules see it: a grid of cell types with teleport pairing numbers.
#include "tools/mazerules/MazeMap.h"

#include <algorithm>
#include <map>

namespace maze {

// Supplies the direction steps and cell type tests that play relies on, and converts, checks and
// compares maps. Text rows become a grid of cells and can be written back as text, and a separate
// check lists what is wrong with a grid instead of stopping play. For comparing boards, a grid is
// turned and mirrored into its possible forms, each form is normalised, and the smallest in a
// fixed order stands for them all. Rows count upwards: up adds 1 to the row and down takes 1 away.
int getColumnStep(Direction d) { return d == kLeft ? -1 : (d == kRight ? 1 : 0); }
int getRowStep(Direction d) { return d == kDown ? -1 : (d == kUp ? 1 : 0); }

const char* getDirectionName(Direction d) {
    switch (d) {
    case kUp: return "up";
    case kDown: return "down";
    case kLeft: return "left";
    case kRight: return "right";
    }
    return "?";
}

// Special cells count as walkable, so they neither block a hop nor leave the player stuck; empty,
// flipped and solid cells do both.
bool isWalkType(int type) {
    return type == kFloor || type == kDouble || isSpecialType(type);
}

bool isSpecialType(int type) {
    return type == kSpecialBare || type == kTeleport || type == kJumpPad;
}

int MazeMap::countType(int type) const {
    return static_cast<int>(std::count_if(cells.begin(), cells.end(),
                                          [type](const MazeCell& c) { return c.type == type; }));
}

bool MazeMap::operator==(const MazeMap& other) const {
    if (width != other.width || height != other.height || cells.size() != other.cells.size()) {
        return false;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].type != other.cells[i].type || cells[i].carryProp != other.cells[i].carryProp) {
            return false;
        }
    }
    return true;
}

// The first string is row 0, the row that moves down lead towards. Its length sets the width, and
// a row of another length or an unknown character discards everything read so far. The letter 'c'
// gives a teleport with carry prop 2. The digit 9 is accepted here and left for checkMap to
// report.
MazeMap makeMap(const std::vector<std::string>& rows) {
    MazeMap map;
    if (rows.empty() || rows[0].empty()) {
        return map;
    }
    const int width = static_cast<int>(rows[0].size());
    for (const std::string& row : rows) {
        if (static_cast<int>(row.size()) != width) {
            return MazeMap();
        }
        for (char ch : row) {
            MazeCell cell;
            if (ch >= '0' && ch <= '9') {
                cell.type = ch - '0';
            } else if (ch >= 'a' && ch <= 'z') {
                cell.type = kTeleport;
                cell.carryProp = ch - 'a';
            } else {
                return MazeMap();
            }
            map.cells.push_back(cell);
        }
    }
    map.width = width;
    map.height = static_cast<int>(rows.size());
    return map;
}

std::vector<std::string> describeMap(const MazeMap& map) {
    std::vector<std::string> rows;
    for (int r = 0; r < map.height; ++r) {
        std::string row;
        for (int c = 0; c < map.width; ++c) {
            const MazeCell& cell = map.cells[map.getIndex(c, r)];
            // Only carry props 0 to 25 have a letter. A teleport with another number falls through
            // to its type digit, so its pairing is lost in the text.
            if (cell.type == kTeleport && cell.carryProp >= 0 && cell.carryProp < 26) {
                row += static_cast<char>('a' + cell.carryProp);
            } else if (cell.type >= 0 && cell.type <= 9) {
                row += static_cast<char>('0' + cell.type);
            } else {
                row += '?';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

const char* getMapProblemName(MapProblem problem) {
    switch (problem) {
    case MapProblem::kNone: return "none";
    case MapProblem::kBadSize: return "object count is not width x height";
    case MapProblem::kUnknownType: return "cell type outside 0..8";
    case MapProblem::kBareSpecial: return "type 4 cell (no model)";
    case MapProblem::kNoFloor: return "no floor cell to start on";
    case MapProblem::kLoneTeleport: return "teleport without a partner";
    case MapProblem::kCrowdedCarryProp: return "carry prop on more than two teleports";
    }
    return "?";
}

std::vector<MapIssue> checkMap(const MazeMap& map) {
    std::vector<MapIssue> issues;
    // The sign tests come first so that the casts see only positive sizes. Nothing else is checked
    // after a bad size, as places would have no reliable meaning.
    if (map.width < 1 || map.height < 1 ||
        map.cells.size() != static_cast<size_t>(map.width) * static_cast<size_t>(map.height)) {
        issues.push_back({MapProblem::kBadSize, -1});
        return issues;
    }
    std::map<int, std::vector<int>> teleports; // carry prop -> places
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const int type = map.cells[i].type;
        const int index = static_cast<int>(i);
        if (type < kEmpty || type > kSolidAlt) {
            issues.push_back({MapProblem::kUnknownType, index});
        } else if (type == kSpecialBare) {
            issues.push_back({MapProblem::kBareSpecial, index});
        } else if (type == kTeleport) {
            teleports[map.cells[i].carryProp].push_back(index);
        }
    }
    // Doubles do not help here, because placeStart accepts nothing but a floor cell.
    if (map.countType(kFloor) == 0) {
        issues.push_back({MapProblem::kNoFloor, -1});
    }
    // Exactly two places per prop is the valid case. For the row "aab", prop 0 has two teleports
    // and passes, while prop 1 has one and is reported at place 2. A crowded prop is reported
    // once, at its first place.
    for (const auto& [prop, places] : teleports) {
        if (places.size() == 1) {
            issues.push_back({MapProblem::kLoneTeleport, places[0]});
        } else if (places.size() > 2) {
            issues.push_back({MapProblem::kCrowdedCarryProp, places[0]});
        }
    }
    return issues;
}

namespace {

// Renumbers carry props by first appearance so that pairings compare by shape, not by number,
// and writes both solid types as one.
void normaliseCarryProps(MazeMap& map) {
    std::map<int, int> renumber;
    for (MazeCell& cell : map.cells) {
        if (cell.type == kSolidAlt) {
            cell.type = kSolid; // the two solid types follow the same rules
        }
        if (cell.type != kTeleport) {
            continue;
        }
        auto it = renumber.find(cell.carryProp);
        if (it == renumber.end()) {
            // The size is read before the new entry goes in, so numbering starts at 0: props 7, 3,
            // 7 become 0, 1, 0.
            it = renumber.emplace(cell.carryProp, static_cast<int>(renumber.size())).first;
        }
        cell.carryProp = it->second;
    }
}

// Expects both maps to have the same number of cells, as the forms of one map do; the loop indexes
// b by the size of a. Equal maps give false, so a tie keeps the earlier form.
bool isLess(const MazeMap& a, const MazeMap& b) {
    if (a.width != b.width) {
        return a.width < b.width;
    }
    for (size_t i = 0; i < a.cells.size(); ++i) {
        if (a.cells[i].type != b.cells[i].type) {
            return a.cells[i].type < b.cells[i].type;
        }
        if (a.cells[i].carryProp != b.cells[i].carryProp) {
            return a.cells[i].carryProp < b.cells[i].carryProp;
        }
    }
    return false;
}

} // namespace

// The three bits of symmetry choose column flip, row flip and transpose. A map that is not square
// skips the transposes and has four forms, so its width and height stay as they are. Flips come
// before the swap: on a 3 x 3 map with symmetry 5, column 0 row 1 becomes column 2 row 1, then
// column 1 row 2.
MazeMap getCanonicalMap(const MazeMap& map) {
    MazeMap best;
    bool haveBest = false;
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
        const bool transpose = (symmetry & 4) != 0;
        if (transpose && map.width != map.height) {
            continue;
        }
        const bool flipColumns = (symmetry & 1) != 0;
        const bool flipRows = (symmetry & 2) != 0;
        MazeMap out;
        out.width = transpose ? map.height : map.width;
        out.height = transpose ? map.width : map.height;
        out.cells.resize(map.cells.size());
        for (int r = 0; r < map.height; ++r) {
            for (int c = 0; c < map.width; ++c) {
                int column = flipColumns ? map.width - 1 - c : c;
                int row = flipRows ? map.height - 1 - r : r;
                if (transpose) {
                    std::swap(column, row);
                }
                out.cells[out.getIndex(column, row)] = map.cells[map.getIndex(c, r)];
            }
        }
        // Renumbering has to follow the turn, since first appearance depends on the cell order.
        // The row "ab" mirrored reads "ba", and both come out as props 0, 1.
        normaliseCarryProps(out);
        if (!haveBest || isLess(out, best)) {
            best = out;
            haveBest = true;
        }
    }
    return best;
}

} // namespace maze
