// The shape of a winning record: its moves as direction letters, and the same shape up to the
// board's turns and mirror images, so that records a player would find alike compare equal.
#include "tools/mazerules/MazeRecordShape.h"

#include <algorithm>

namespace maze {

namespace {

char letterOf(int code) {
    switch (code) {
    case kUp: return 'U';
    case kDown: return 'D';
    case kLeft: return 'L';
    case kRight: return 'R';
    default: return '?';
    }
}

// The direction a move takes once the board is mirrored across columns and/or rows and then
// transposed; these three switches make up the eight symmetries of a square.
int transformCode(int code, bool flipColumns, bool flipRows, bool transpose) {
    if (code < kUp || code > kRight) {
        return code;
    }
    int column = getColumnStep(static_cast<Direction>(code));
    int row = getRowStep(static_cast<Direction>(code));
    if (flipColumns) {
        column = -column;
    }
    if (flipRows) {
        row = -row;
    }
    if (transpose) {
        std::swap(column, row);
    }
    if (column != 0) {
        return column > 0 ? kRight : kLeft;
    }
    return row > 0 ? kUp : kDown;
}

} // namespace

std::string getMoveString(const std::vector<MazeStep>& steps) {
    std::string text;
    for (const MazeStep& step : steps) {
        if (step.code != kStartCode) {
            text += letterOf(step.code);
        }
    }
    return text;
}

std::string getCanonicalMoveString(const std::vector<MazeStep>& steps) {
    std::string best;
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
        std::string text;
        for (const MazeStep& step : steps) {
            if (step.code != kStartCode) {
                text += letterOf(transformCode(step.code, (symmetry & 1) != 0, (symmetry & 2) != 0,
                                               (symmetry & 4) != 0));
            }
        }
        if (symmetry == 0 || text < best) {
            best = text;
        }
    }
    return best;
}

} // namespace maze
