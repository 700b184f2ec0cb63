// Small hand-made patterns and catalogues for the checker's tests, drawn as in the authored source.
#pragma once

#include "tools/patterncheck/Catalogue.h"
#include "tools/patterncheck/PatternSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace patterncheck {

/// Source lines for five rows of seven letters given as strings (".bbbbb.").
inline std::string writeRows(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        for (char c : row) {
            text += c;
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

/// The last pattern parsed from a source text.
inline PatternRecord parseLastPattern(const std::string& source) {
    Catalogue catalogue;
    std::vector<std::string> errors;
    EXPECT_TRUE(parsePatternSource(source, catalogue, errors)) << (errors.empty() ? "" : errors[0]);
    return catalogue.patterns.empty() ? PatternRecord{} : catalogue.patterns.back();
}

/// One drawn pattern from five rows of seven letters (farthest row first), as the source writes
/// them; it is parsed as the second pattern of a source, so that it is laid like any drawn one.
inline PatternRecord makePattern(int patternType, const std::vector<std::string>& rows, int fadeInType = 1) {
    return parseLastPattern("pattern start type=0 fade=0\n" + writeRows({".......", ".......", ".......", ".......", "......."}) +
                            "pattern test type=" + std::to_string(patternType) + " fade=" + std::to_string(fadeInType) +
                            "\n" + writeRows(rows));
}

/// A start pattern (laid at z = 0, rows at PosZ 24 … -8) from five rows of seven letters.
inline PatternRecord makeStartPattern(const std::vector<std::string>& rows) {
    return parseLastPattern("pattern start type=0 fade=0\n" + writeRows(rows));
}

inline PatternRecord makeFullPattern(int patternType, int fadeInType = 1) {
    return makePattern(patternType, {".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb."}, fadeInType);
}

/// A catalogue of the smallest size: a full start, a full checkpoint, the pattern under test at
/// index 2 and copies of filler after it (full plain patterns unless given; the last is the spare).
inline Catalogue makeCatalogueAround(const PatternRecord& tested, const PatternRecord& filler = makeFullPattern(kOrdinaryType)) {
    Catalogue catalogue;
    catalogue.patterns.push_back(makeStartPattern({".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb.", ".bbbbb."}));
    catalogue.patterns.push_back(makeFullPattern(kCheckpointType));
    catalogue.patterns.push_back(tested);
    while (catalogue.getCount() < kMinimumPatterns) {
        catalogue.patterns.push_back(filler);
    }
    return catalogue;
}

}  // namespace patterncheck
