// Proves a pattern catalogue fair and measures each pattern.
#include "tools/patterncheck/CatalogueChecker.h"

#include "tools/patterncheck/TrackGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace patterncheck {

// Any pattern may be followed by the checkpoint, except the checkpoint itself, and by every
// pattern from index 2 on, including itself. The start never follows anything. The loop runs to
// the end of the catalogue, so crossings into the spare are proved too. With 13 patterns an
// ordinary one has 1 + 11 = 12 successors.
std::vector<int> getSuccessors(const Catalogue& catalogue, int index) {
    std::vector<int> next;
    if (index != kCheckpointIndex) {
        next.push_back(kCheckpointIndex);
    }
    for (int i = kFirstDrawnIndex; i < catalogue.getCount(); ++i) {
        next.push_back(i);
    }
    return next;
}

// Pairs of pattern index and probability, with each table summing to 1. Level 0 draws indexes 2 to
// 10, and later levels slide a window of ten, level + 1 to level + 10, until it would touch the
// spare. With 20 patterns level 8 still slides and draws 9 to 18; from level 9 on the same 9 to 18
// are drawn with equal weight.
std::vector<std::pair<int, double>> getDrawWeights(int level, int count) {
    std::vector<std::pair<int, double>> weights;
    if (level == 0) {
        const double w[] = {0.28, 0.16, 0.14, 0.12, 0.10, 0.08, 0.06, 0.04, 0.02};
        for (int i = 0; i < 9; ++i) {
            weights.push_back({kFirstDrawnIndex + i, w[i]});
        }
    } else if (level + 10 < count - 1) {
        const double w[] = {0.10, 0.15, 0.30, 0.14, 0.10, 0.06, 0.05, 0.04, 0.03, 0.03};
        for (int i = 0; i < 10; ++i) {
            weights.push_back({level + 1 + i, w[i]});
        }
    } else {
        for (int i = 0; i < 10; ++i) {
            weights.push_back({count - 11 + i, 0.1});
        }
    }
    return weights;
}

namespace {

// Rows are stored doubled so that a place between two rows is still an integer: halfRow 6 is row
// 3, and 7 lies between rows 3 and 4.
std::string describePlace(const Place& p) {
    char text[96];
    if (p.halfRow % 2 == 0) {
        std::snprintf(text, sizeof text, "column %d row %d", p.column, p.halfRow / 2);
    } else {
        std::snprintf(text, sizeof text, "column %d between rows %d and %d", p.column, p.halfRow / 2,
                      p.halfRow / 2 + 1);
    }
    return text;
}

/// A pattern after which every landing has ground: the neutral successor for the measures.
PatternRecord makePavedPattern() {
    PatternRecord paved;
    paved.name = "paved";
    // The open type closes neither side, so this successor adds no side limit of its own to the
    // measures.
    paved.patternType = kOpenType;
    for (int row = 0; row < kRowsPerPattern; ++row) {
        for (int column = kMinColumn; column <= kMaxColumn; ++column) {
            CellRecord cell;
            cell.modelName = "terrain1";
            cell.position = {kGridStep * column, 0.0f, getRowPosZ(false, row)};
            paved.cells.push_back(cell);
        }
    }
    return paved;
}

// The steps of run build on each other. findEntries fills m_entries and m_memo, which the three
// steps after it read, and checkBands needs the difficulties that measure puts into the report.
// The catalogue is held by reference and must outlive the prover.
class Prover {
public:
    Prover(const Catalogue& catalogue, CheckOptions options)
        : m_catalogue(catalogue), m_options(options), m_entries(catalogue.getCount()) {}

    void run(CheckReport& report) {
        findEntries();
        proveCrossings(report);
        checkDecoratedCells(report.breaks);
        measure(report);
        checkBands(report);
    }

private:
    // Looks up or computes the crossing from one entry place of a pattern into one successor. The
    // returned reference stays valid while later searches add results, because inserting into a
    // std::map does not move its elements.
    const CrossingResult& search(int current, int next, const Place& entry) {
        auto key = std::make_tuple(current, next, entry.column, entry.halfRow);
        auto it = m_memo.find(key);
        if (it != m_memo.end()) {
            return it->second;
        }
        TrackSection section(m_catalogue.patterns[current], current == kStartIndex, &m_catalogue.patterns[next]);
        return m_memo.emplace(key, searchCrossing(section, entry)).first->second;
    }

    // Every place where the runner can land when it enters each pattern, over every predecessor
    // and every way across it: grown until nothing changes.
    void findEntries() {
        // The one entry known beforehand: column 0 on the start row, doubled because places count
        // in half rows. Every other entry is derived from this one.
        m_entries[kStartIndex].insert({0, 2 * kStartRow});
        std::vector<int> work{kStartIndex};
        std::vector<bool> queued(m_catalogue.getCount(), false);
        queued[kStartIndex] = true;
        while (!work.empty()) {
            int current = work.back();
            work.pop_back();
            // Cleared before the work is done, because a pattern can follow itself: if this pass
            // finds new entries for the current pattern, it has to be queued again.
            queued[current] = false;
            // A copy, since the loop below may insert into this very set when next equals current.
            // Places added meanwhile wait for the next pass, and those already searched are
            // answered from the memo.
            std::set<Place> entries = m_entries[current];
            for (int next : getSuccessors(m_catalogue, current)) {
                bool grew = false;
                for (const Place& entry : entries) {
                    for (const Place& exit : search(current, next, entry).exits) {
                        if (m_entries[next].insert(exit).second) {
                            // Reached only when the place is new, so the recorded source is the
                            // first predecessor found. It serves the messages of proveCrossings
                            // and has no part in the proof.
                            m_entrySource.emplace(std::make_tuple(next, exit.column, exit.halfRow), current);
                            grew = true;
                        }
                    }
                }
                // A successor is queued only if it gained a place, so the loop ends once a full
                // round adds nothing. The order of work does not change the final sets.
                if (grew && !queued[next]) {
                    queued[next] = true;
                    work.push_back(next);
                }
            }
        }
    }

    // Requires an exit for every entry place of a pattern into every possible successor.
    // findEntries has already searched all these combinations, so the results come from the memo.
    void proveCrossings(CheckReport& report) {
        std::vector<RuleBreak>& breaks = report.breaks;
        for (int current = 0; current < m_catalogue.getCount(); ++current) {
            report.entryPlaces += static_cast<int>(m_entries[current].size());
            // Without entries the loops below would find nothing to fail and the pattern would
            // pass unnoticed, so it is reported here and its pairs are not counted.
            if (m_entries[current].empty() && current != kStartIndex) {
                breaks.push_back({current, -1, "the runner can never enter this pattern: no way across any pattern "
                                               "before it lands on its cells"});
                continue;
            }
            int reported = 0;
            for (int next : getSuccessors(m_catalogue, current)) {
                ++report.pairs;
                for (const Place& entry : m_entries[current]) {
                    if (!search(current, next, entry).exits.empty()) {
                        ++report.crossings;
                        continue;
                    }
                    // Only the first three failures of a pattern are spelled out, but the counter
                    // runs on: five failures give three messages and then "2 more entries without
                    // a way across".
                    if (reported++ < 3) {
                        std::string from;
                        auto source = m_entrySource.find(std::make_tuple(current, entry.column, entry.halfRow));
                        // The runner's first place on the start pattern has no predecessor, so its
                        // message leaves this part out.
                        if (source != m_entrySource.end()) {
                            from = " (coming from pattern " + std::to_string(source->second) + ")";
                        }
                        breaks.push_back({current, -1, "entered at " + describePlace(entry) + from +
                                                           ", there is no way across in time into pattern " +
                                                           std::to_string(next)});
                    }
                }
            }
            if (reported > 3) {
                breaks.push_back({current, -1, std::to_string(reported - 3) + " more entries without a way across"});
            }
        }
    }

    // A pick-up on a type-2 cell must be takeable: the pattern places decorators, and somewhere the
    // runner can stand in time its box meets the pick-up's.
    void checkDecoratedCells(std::vector<RuleBreak>& breaks) {
        for (int index = 0; index < m_catalogue.getCount(); ++index) {
            const PatternRecord& pattern = m_catalogue.patterns[index];
            // Gathers the places reached on this pattern over all entries and all successors; one
            // of them meeting the pick-up is enough.
            std::set<Place> reached;
            for (const auto& [key, result] : m_memo) {
                if (std::get<0>(key) == index) {
                    reached.insert(result.reached.begin(), result.reached.end());
                }
            }
            TrackSection section(pattern, index == kStartIndex, nullptr);
            for (size_t c = 0; c < pattern.cells.size(); ++c) {
                const CellRecord& cell = pattern.cells[c];
                if (cell.cellType != kDecoratedCellType) {
                    continue;
                }
                if (!pattern.placesDecorators()) {
                    breaks.push_back({index, static_cast<int>(c),
                                      "CellType 2 in a pattern that places no decorators (start, checkpoint or "
                                      "fade-in type 0)"});
                    continue;
                }
                Box cellBox = section.getCurrentCellWorldBox(static_cast<int>(c));
                // Only fade-in type 1 gets past placesDecorators above, so the pick-up's height
                // follows kFadeInScale and not the cell's own scale.
                float scale = pattern.fadeInType == 1 ? kFadeInScale : cell.scale.y;
                glm::vec3 centre((cellBox.min.x + cellBox.max.x) / 2, cell.position.y + scale * kPickupLocalY,
                                 (cellBox.min.z + cellBox.max.z) / 2);
                Box pickup{centre - glm::vec3(kPickupHalfSize), centre + glm::vec3(kPickupHalfSize)};
                bool takeable = false;
                for (const Place& p : reached) {
                    takeable = takeable || section.getRunnerBox(p).meets(pickup);
                }
                if (!takeable) {
                    breaks.push_back({index, static_cast<int>(c),
                                      "CellType 2 where the runner can never take a pick-up"});
                }
            }
        }
    }

    // Counts routes against the paved successor, so that a pattern's figures do not depend on what
    // happens to follow it. Needs and margins keep the worst entry, routes are summed and the
    // difficulty is averaged.
    void measure(CheckReport& report) {
        // Built once and kept for the whole run of the program, so the pointer given to each
        // section stays valid.
        static const PatternRecord paved = makePavedPattern();
        for (int index = 0; index < m_catalogue.getCount(); ++index) {
            const PatternRecord& pattern = m_catalogue.patterns[index];
            PatternStats s;
            s.index = index;
            s.name = pattern.name;
            s.patternType = pattern.patternType;
            s.fadeInType = pattern.fadeInType;
            s.cells = static_cast<int>(pattern.cells.size());
            s.entries = static_cast<int>(m_entries[index].size());
            TrackSection section(pattern, index == kStartIndex, &paved);
            float difficultySum = 0.0f;
            for (const Place& entry : m_entries[index]) {
                RouteStats routes = countRoutes(section, entry);
                if (routes.fewestMoves < 0) {
                    continue;
                }
                if (s.example.empty()) {
                    s.example = routes.example;
                    s.exampleEntry = entry;
                }
                s.routes += routes.routes;
                s.movesNeeded = std::max(s.movesNeeded, routes.fewestMoves);
                s.sideNeeded = s.sideNeeded || routes.fewestSideways > 0;
                s.superNeeded = s.superNeeded || routes.fewestSuperJumps > 0;
                float pressure = 0.0f;
                if (pattern.collapses()) {
                    float margin = getWaitMargin(section, entry, 2.0f);
                    // A negative waitMargin means that none has been stored yet, so the first
                    // margin is taken as it is and later ones can only lower it.
                    s.waitMargin = s.waitMargin < 0 ? margin : std::min(s.waitMargin, margin);
                    // The small tolerance lets a margin pass that equals the minimum but for float
                    // rounding.
                    if (margin >= 0.0f && margin + 1e-4f < kMinimumSpareSeconds) {
                        char text[160];
                        std::snprintf(text, sizeof text,
                                      "entered at %s, the way across leaves only %.2f s to spare (at least %.2f s)",
                                      describePlace(entry).c_str(), margin, kMinimumSpareSeconds);
                        report.breaks.push_back({index, -1, text});
                    }
                    // Maps the margin onto 1 for no time to spare down to 0 at two seconds, the
                    // limit passed to getWaitMargin; 0.5 s gives 0.75. Patterns that never
                    // collapse keep 0.
                    pressure = 1.0f - std::max(margin, 0.0f) / 2.0f;
                }
                // Harder: more sideways hops and super jumps that cannot be avoided, less time to
                // spare at the entry, fewer routes to choose from.
                difficultySum += routes.fewestSideways + 2.0f * routes.fewestSuperJumps + 3.0f * pressure +
                                 3.0f / (1.0f + std::log2(static_cast<float>(routes.routes)));
            }
            // Unlike the figures above, this looks at crossings into the real successors, not into
            // the paved one.
            for (const auto& [key, result] : m_memo) {
                if (std::get<0>(key) != index) {
                    continue;
                }
                for (const Place& p : result.reached) {
                    s.usesOpenSide = s.usesOpenSide || std::abs(p.column) > kClosedSideColumn;
                }
            }
            s.difficulty = s.entries > 0 ? difficultySum / s.entries : 0.0f;
            // Added in index order for every pattern, even one without entries, because checkBands
            // uses the pattern index to find its stats.
            report.stats.push_back(s);
        }
    }

    // The drawn bands must not get easier as the level rises: the expected difficulty of a draw
    // at each level is at least that of the level before.
    void checkBands(CheckReport& report) {
        int count = m_catalogue.getCount();
        // The bands need the minimum count to stay clear of the fixed patterns, so a smaller
        // catalogue gets no level figures.
        if (count < kMinimumPatterns) {
            return;
        }
        for (int level = 0;; ++level) {
            double expected = 0.0;
            for (auto [index, weight] : getDrawWeights(level, count)) {
                expected += weight * report.stats[index].difficulty;
            }
            report.levelDifficulty.push_back(static_cast<float>(expected));
            // The same limit at which getDrawWeights switches to its top band. All higher levels
            // draw alike, so one of them is enough: 13 patterns give levels 0 to 2, 20 patterns
            // give 0 to 9.
            if (level + 10 >= count - 1) {
                break;
            }
        }
        // Turning the option off only drops the rejection; the figures are still recorded for the
        // report.
        for (size_t level = 1; m_options.checkBands && level < report.levelDifficulty.size(); ++level) {
            // Drops of up to about 0.01 are tolerated: after 4.00, 3.995 passes and 3.98 is
            // rejected.
            if (report.levelDifficulty[level] + 0.01f < report.levelDifficulty[level - 1]) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "level %zu draws easier patterns than level %zu (expected difficulty %.2f < %.2f)",
                              level, level - 1, report.levelDifficulty[level], report.levelDifficulty[level - 1]);
                report.breaks.push_back({-1, -1, text});
            }
        }
    }

    const Catalogue& m_catalogue;
    CheckOptions m_options;
    std::vector<std::set<Place>> m_entries;
    // Keyed by pattern, column and half row; the value is the index of the predecessor.
    std::map<std::tuple<int, int, int>, int> m_entrySource;
    // Keyed by current pattern, next pattern, entry column and entry half row.
    std::map<std::tuple<int, int, int, int>, CrossingResult> m_memo;
};

}  // namespace

// Reports only what the prover finds. Format breaks stay in the list given to readCatalogue, so a
// caller has to look at both.
CheckReport checkCatalogue(const Catalogue& catalogue, CheckOptions options) {
    CheckReport report;
    Prover(catalogue, options).run(report);
    return report;
}

std::string formatReport(const CheckReport& report) {
    std::string out;
    char line[256];
    // The widths match those of the row format below and must be changed together with them.
    std::snprintf(line, sizeof line, "%-5s %-22s %4s %4s %5s %7s %5s %5s %5s %4s %8s %6s %6s  %s\n", "index", "name",
                  "type", "fade", "cells", "entries", "moves", "side", "super", "open", "routes", "margin", "diff",
                  "example route");
    out += line;
    for (const PatternStats& s : report.stats) {
        std::string route = describePlace(s.exampleEntry) + ":";
        for (Move m : s.example) {
            route += std::string(" ") + getMoveName(m);
        }
        char margin[16];
        // Negative means that no margin was measured, as for a pattern that never collapses, so a
        // dash is shown and not a number.
        if (s.waitMargin < 0) {
            std::snprintf(margin, sizeof margin, "-");
        } else {
            std::snprintf(margin, sizeof margin, "%.2f", s.waitMargin);
        }
        std::snprintf(line, sizeof line, "%-5d %-22s %4d %4d %5d %7d %5d %5s %5s %4s %8ld %6s %6.2f  %s\n", s.index,
                      s.name.substr(0, 22).c_str(), s.patternType, s.fadeInType, s.cells, s.entries, s.movesNeeded,
                      s.sideNeeded ? "yes" : "no", s.superNeeded ? "yes" : "no", s.usesOpenSide ? "yes" : "no",
                      s.routes, margin, s.difficulty, route.c_str());
        out += line;
    }
    out += "\nexpected difficulty drawn per level:";
    for (size_t level = 0; level < report.levelDifficulty.size(); ++level) {
        std::snprintf(line, sizeof line, " %zu:%.2f", level, report.levelDifficulty[level]);
        out += line;
    }
    out += "\n";
    std::snprintf(line, sizeof line, "proven: %d pairs of patterns, %d entry places, %d crossings\n", report.pairs,
                  report.entryPlaces, report.crossings);
    out += line;
    // Breaks of any kind hold this sentence back, including one about pick-ups or level
    // difficulty.
    if (report.breaks.empty()) {
        out += "every pair of patterns can be crossed\n";
    }
    for (const RuleBreak& b : report.breaks) {
        out += "REJECTED " + b.describe() + "\n";
    }
    return out;
}

}  // namespace patterncheck
