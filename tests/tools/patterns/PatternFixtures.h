// Small hand-made patterns and catalogues for the checker's tests, drawn as in the authored source.
#pragma once

#include "tools/patterncheck/Catalogue.h"
#include "tools/patterncheck/PatternSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace patterncheck {

/// One pattern from five rows of seven letters (farthest row first), as the source writes them.
inline PatternRecord makePattern(int patternType, const std::vector<std::string>& rows, int fadeInType = 1) {
    std::string text = "pattern test type=" + std::to_string(patternType) + " fade=" + std::to_string(fadeInType) + "\n";
    for (const std::string& row : rows) {
        for (char c : row) {
            text += c;
            text += ' ';
        }
        text += '\n';
    }
    // Parsed as the second pattern of a two-pattern source, so that it is laid like any drawn one.
    std::string source = "pattern start type=0 fade=0\n. . . . . . .\n. . . . . . .\n. . . . . . .\n"
                         ". . . . . . .\n. . . . . . .\n" + text;
    Catalogue catalogue;
    std::vector<std::string> errors;
    EXPECT_TRUE(parsePatternSource(source, catalogue, errors)) << (errors.empty() ? "" : errors[0]);
    return catalogue.patterns.empty() ? PatternRecord{} : catalogue.patterns.back();
}

/// A start pattern (laid at z = 0, rows at PosZ 24 … -8) from five rows of seven letters.
inline PatternRecord makeStartPattern(const std::vector<std::string>& rows) {
    std::string source = "pattern start type=0 fade=0\n";
    for (const std::string& row : rows) {
        for (char c : row) {
            source += c;
            source += ' ';
        }
        source += '\n';
    }
    Catalogue catalogue;
    std::vector<std::string> errors;
    EXPECT_TRUE(parsePatternSource(source, catalogue, errors)) << (errors.empty() ? "" : errors[0]);
    return catalogue.patterns.empty() ? PatternRecord{} : catalogue.patterns[0];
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
