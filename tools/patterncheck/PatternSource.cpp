// Reads the authored form of the catalogue into records.
#include "tools/patterncheck/PatternSource.h"

#include "tools/patterncheck/TrackGeometry.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>

namespace patterncheck {

namespace {

struct CellLetter {
    char letter;
    const char* model;
    float turn;  // degrees about y
};

// The letters n and h share a model and differ only in turn, so a lookup by model has to compare
// the turn as well.
const CellLetter kLetters[] = {{'b', "terrain1", 0.0f}, {'v', "terrain2", 0.0f}, {'n', "terrain3", 0.0f},
                               {'h', "terrain3", 90.0f}, {'i', "terrain4", 0.0f}};

const CellLetter* findLetter(char letter) {
    for (const CellLetter& l : kLetters) {
        if (l.letter == std::tolower(static_cast<unsigned char>(letter))) {
            return &l;
        }
    }
    return nullptr;
}

// Accepts only KEY=DIGITS: with key "type", the word "type=3" yields 3, while "type=" and
// "type=-1" are refused. On refusal value keeps what it held.
bool readSetting(const std::string& word, const char* key, int& value) {
    size_t n = std::strlen(key);
    if (word.compare(0, n, key) != 0 || word.size() <= n || word[n] != '=') {
        return false;
    }
    std::string digits = word.substr(n + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoi(digits);
    return true;
}

}  // namespace

char getCellLetter(const CellRecord& cell) {
    // Quarter turns either way count alike: -90 and 270 both reduce to 90. The comparison is
    // exact, and a turned model without a turned entry in kLetters, such as terrain1, ends as '?'.
    bool turned = std::fmod(std::fabs(cell.rotation.y), 180.0f) == 90.0f;
    for (const CellLetter& l : kLetters) {
        if (cell.modelName == l.model && turned == (l.turn == 90.0f)) {
            return cell.cellType == kDecoratedCellType ? static_cast<char>(std::toupper(l.letter)) : l.letter;
        }
    }
    return '?';
}

bool parsePatternSource(const std::string& text, Catalogue& out, std::vector<std::string>& errors) {
    constexpr int kColumns = kMaxColumn - kMinColumn + 1;
    // The caller's list may already hold messages, so success is judged by whether this call added
    // one.
    size_t errorsBefore = errors.size();
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    PatternRecord* pattern = nullptr;
    std::vector<std::string> rows;  // farthest first
    auto fail = [&](const std::string& message) { errors.push_back("line " + std::to_string(lineNumber) + ": " + message); };
    auto finishPattern = [&]() {
        if (!pattern) {
            return;
        }
        if (rows.size() != kRowsPerPattern) {
            fail("pattern \"" + pattern->name + "\" has " + std::to_string(rows.size()) + " rows, not 5");
        }
        // The start pattern has its own row positions and is recognised as the first in out, so
        // out should be empty at the call. This works because finishPattern runs before the next
        // pattern is appended.
        bool isStart = out.patterns.size() == 1;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            // Source rows come farthest first while row 0 is the nearest, so with five rows, row 0
            // reads rows[4], the last line of the block.
            const std::string& letters = rows[rows.size() - 1 - row];
            for (int i = 0; i < kColumns; ++i) {
                const CellLetter* letter = findLetter(letters[i]);
                if (!letter) {
                    continue;
                }
                CellRecord cell;
                cell.modelName = letter->model;
                cell.rotation.y = letter->turn;
                cell.cellType = std::isupper(static_cast<unsigned char>(letters[i])) ? kDecoratedCellType : 1;
                cell.position = {kGridStep * (kMinColumn + i), kCellPosY, getRowPosZ(isStart, row)};
                pattern->cells.push_back(cell);
            }
        }
        pattern = nullptr;
        rows.clear();
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) {
            tokens.push_back(w);
        }
        if (tokens.empty()) {
            continue;
        }
        if (tokens[0] == "pattern") {
            // Closes the previous block before emplace_back may move the records and leave the
            // pattern pointer dangling. If the header then has the wrong number of words, no
            // pattern is open and the rows under it are reported too.
            finishPattern();
            if (tokens.size() != 4) {
                fail("a pattern line reads: pattern NAME type=T fade=F");
                continue;
            }
            out.patterns.emplace_back();
            pattern = &out.patterns.back();
            pattern->name = tokens[1];
            // A bad setting is reported but the pattern stays open, so its rows are still read and
            // checked.
            if (!readSetting(tokens[2], "type", pattern->patternType) ||
                !readSetting(tokens[3], "fade", pattern->fadeInType)) {
                fail("a pattern line reads: pattern NAME type=T fade=F");
            }
            continue;
        }
        if (!pattern) {
            fail("cells before the first pattern line");
            continue;
        }
        std::string letters;
        for (const std::string& t : tokens) {
            if (t.size() != 1 || (t[0] != '.' && !findLetter(t[0]))) {
                fail("unknown cell letter \"" + t + "\"");
            }
            // Takes one letter even from a bad word, so "bb" fills a single cell and the cells
            // after it keep their columns.
            letters += t[0];
        }
        if (letters.size() != kColumns) {
            fail("a row has " + std::to_string(letters.size()) + " cells, not 7");
            // Pads or cuts the row to seven letters, because finishPattern indexes all seven
            // without checking the length.
            letters.resize(kColumns, '.');
        }
        if (rows.size() == kRowsPerPattern) {
            fail("pattern \"" + pattern->name + "\" has more than 5 rows");
            continue;
        }
        rows.push_back(letters);
    }
    // No header follows the last pattern, so its cells are placed here.
    finishPattern();
    return errors.size() == errorsBefore;
}

}  // namespace patterncheck
